// The due to / due from audit: every fund-balancing transaction (class 991000) dated in a
// range, paired with the transaction it balances.
//
// Journal-entries mode lists the due to / due from accounts the balancing moves: a source
// row debiting Dr and crediting Cr gives a debit of the due to / due from account of Cr's
// fund and a credit of that of Dr's fund. Source-entries mode lists the source rows'
// own accounts (the bank and the expense of a check).
//
// A balancing transaction is listed when its own date lies in the range, whatever the date
// of the transaction it balances. A source row that caused no balancing (both sides in one
// fund, or the credit still the to-be-printed placeholder) is left out.
//
// Lines: a two-sided balancing row gives one line per side, each with one account; rows of
// the same transaction on the same account and side add up on one line, each source row
// counted once. A one-sided balancing row gives one line with both accounts (in source-
// entries mode one per source row).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/errors.h"
#include "core/money.h"
#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

enum class FundAuditMode { JournalEntries, SourceEntries };

// The window caption and the report title of a mode.
std::string FundAuditCaption(FundAuditMode mode);
std::string FundAuditTitle(FundAuditMode mode);

struct FundAuditLine {
  int64_t hEntry = 0;        // the source row
  int64_t hTransaction = 0;  // balancing (journal mode) or source (source mode) transaction
  Money amount;
  Date dateOfTransaction;  // of the balancing transaction
  std::string headerReference;
  std::string detailReference;
  int64_t hDebit = 0;
  int64_t hCredit = 0;
  Date srcDateOfTransaction;
  int64_t hName = 0;
  std::string memo;
  std::string name, number;   // of hName; empty when none
  std::string accountNumber;  // number and name of hDebit when set, else of hCredit
  Money DebitAmount() const { return hDebit >= 1 ? amount : Money(); }
  Money CreditAmount() const { return hDebit >= 1 ? Money() : amount; }
};

struct FundAudit {
  FundAuditMode mode = FundAuditMode::JournalEntries;
  Date from, to;
  std::vector<FundAuditLine> lines;
};

// An account of a result row that cannot be found. The text holds the reason and every
// field of the row, "name= value" one a line.
class FundAuditError : public Error {
 public:
  explicit FundAuditError(const std::string& text) : Error(text) {}
};

// The first day of the default range: the day after the books-closed date.
Date FundAuditDefaultStart(company::CompanyServices& services);

// Throws FundAuditError (see above) and mb::Error for a range that ends before it starts.
FundAudit BuildFundAudit(company::CompanyServices& services, FundAuditMode mode, Date from,
                         Date to);

// Writes a failure's text to "AuditError.RIP" in a directory (whole or not at all).
void WriteFundAuditError(const FundAuditError& e, const std::string& directory);

// The report's rows: hTransaction, HeaderReference, DateOfTransaction,
// SrcDateOfTransaction, DetailReference, Name, Number, AccountNumber, Memo, cDebitAmount,
// cCreditAmount (empty unless on that side).
std::shared_ptr<store::MemTable> FundAuditRows(const FundAudit& audit);
ReportDefinition FundAuditLayout(FundAuditMode mode);
// The report with its header labels: lCompanyName, DateRange ("From %s to %s") and Build.
std::shared_ptr<Report> FundAuditReport(company::CompanyServices& services, const FundAudit& audit);
std::shared_ptr<Report> FundAuditReport(company::CompanyServices& services, FundAuditMode mode,
                                        Date from, Date to);

}  // namespace mb::reports
