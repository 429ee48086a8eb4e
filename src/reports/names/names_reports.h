// The result tables of the payables and receivables reports other than the aging
// (TdmNamesReports) and the client detail (TdmARDetailByClient). Nothing is written to the
// books; each call builds its table from scratch.
//
// Subsidiary ledger: each name of the control account starts at its stored opening
// balance, and every journal row after the books-closed date through the through date
// that posts to the control account moves it (payables: a credit raises what is owed, a
// debit lowers it; receivables the other way round). Rows that post to neither side of
// the control account leave the ledger alone, so its total proves the account.
//
// Vendor detail: per vendor its opening as of the start date and one line per
// transaction of the range with a running balance due; a check that paid several bills is
// one line, a check still to be printed is not shown.
//
// Billing summary: per client, what was billed to and received in the receivable accounts
// of one type in a period and in a year to date; a row outside the year-to-date dates
// counts in neither.
//
// Listings: vendors with their payables account and terms (a vendor whose account or
// terms row is missing is left out); clients with their four linked receivable accounts
// ("<<UNKNOWN>>" for an account that is not an active receivables control account).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "company/company_services.h"
#include "core/date.h"
#include "reports/names/name_report_common.h"
#include "store/mem_table.h"

namespace mb::reports {

// The "to be printed" account a check's credit stays on until it is printed.
inline constexpr int64_t kToBePrintedCheckAccount = 909999999;
inline constexpr const char* kOpeningBalanceRef = "OPENING BALANCE";
inline constexpr const char* kUnknownAccount = "<<UNKNOWN>>";

// A detail report: the names it prints (mdAPVendorInfo / mdARClientInfo) and their lines
// (mdAPVendorDetailData / mdARClientDetailData). Each line also carries its name's
// heading (NameNumber, NameName, Telephone, Contact, AccountNumber) so the report reads
// one table.
struct NameDetail {
  std::shared_ptr<store::MemTable> info;
  std::shared_ptr<store::MemTable> lines;
};

class TdmNamesReports {
 public:
  explicit TdmNamesReports(company::CompanyServices& services) : services_(services) {}

  // PKey_Name, Number, Name, Balance; sorted by Number, zero balances left out. Throws
  // "Invalid Receivable Account (%d)" for a receivables account that is not an active
  // receivables control account.
  std::shared_ptr<store::MemTable> SubsidiaryLedger(NameSide side, int64_t controlAccount,
                                                    Date through, const NameRange& range);
  // Detail by selected vendors; an empty end date means today.
  NameDetail VendorDetail(const NameRange& range, Date start, Date end);
  // PKey_Names, Number, Name, PeriodBilled, PeriodReceived, YTDBilled, YTDReceived. Throws
  // "Invalid Receivable Type Code {%s}" for a code other than R, E, C, M.
  std::shared_ptr<store::MemTable> BillingSummary(const NameRange& range, Date periodStart,
                                                  Date periodEnd, const std::string& typeCode,
                                                  Date ytdStart, Date ytdEnd);
  // Number, Name, Contact, Telephone, AccountNumber, Address, DaysToNet.
  std::shared_ptr<store::MemTable> VendorListing(const NameRange& range, bool byName);
  // Number, Name, Contact, Address, Telephone, FKey_AccountNumber_Reg/_Med/_Cust/_Edu,
  // AccountNumber_R, AccountNumber_M, AccountNumber_C, AccountNumber_E.
  std::shared_ptr<store::MemTable> ClientListing(const NameRange& range, bool byName);

 private:
  company::CompanyServices& services_;
};

// Detail by selected receivables, for one receivables control account.
class TdmARDetailByClient {
 public:
  explicit TdmARDetailByClient(company::CompanyServices& services) : services_(services) {}
  // Throws "Invalid Receivable Account (%d)" for an account that is not an active
  // receivables control account and "Error: %s.\r\nSQL: %s" when the store refuses the
  // statement.
  NameDetail Compute(const NameRange& range, Date start, Date end, int64_t controlAccount);

 private:
  company::CompanyServices& services_;
};

}  // namespace mb::reports
