// The journal reports: the postings of one register over a date range, one report per
// register ("Revenue Journal", "Vendor Invoices Journal", "Cash Disbursements Journal",
// "Cash Receipts Journal", "General Journal").
//
// The first four list the rows of the register's class range whose control account (the
// receivables account of a bill to a client, the payables account of a vendor's bill, the
// bank of a check, the bank or undeposited-funds account of a receipt) is among the chosen
// accounts, grouped by that account and by transaction. A transaction of more than one line
// shows its total on its last line; when a page break falls inside a transaction, the part
// on the earlier page keeps its running total on its last line there. The cash receipts
// journal also lists every deposit as the receipts it took to the bank. A check voided to
// nothing (amount 0, no memo) shows "VOID".
//
// The general journal lists journal entries and their reversing copies one side per line,
// grouped by entry with its debit and credit totals and memo, narrowed by a reference or a
// range of references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/money.h"
#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

enum class JournalKind {
  Revenue = 1,
  VendorInvoices = 2,
  CashDisbursements = 3,
  CashReceipts = 4,
  General = 5,
};

// "Revenue Journal", ...: the window's caption and the report's title.
std::string JournalKindTitle(JournalKind kind);
// "Ref Total", or "Deposits" for the cash receipts journal.
std::string JournalLastColumnHeading(JournalKind kind);

// An account the start and end lists offer.
struct JournalAccount {
  int64_t handle = 0;
  std::string number;  // as shown, "01-100-1010"
  std::string text;    // "01-100-1010 Checking"
};

// The active control accounts of the kind, in list ("number name" text) order; none for
// the general journal.
std::vector<JournalAccount> JournalAccounts(company::CompanyServices& services, JournalKind kind);
// The accounts from the start account onwards, in list order, up to and including the end
// account; to the end of the list when the end account is not met after the start (it
// precedes it, or is 0). A start of 0 starts at the first account.
std::vector<int64_t> SelectJournalAccounts(const std::vector<JournalAccount>& list,
                                           int64_t startAccount, int64_t endAccount);

struct JournalReportOptions {
  JournalKind kind = JournalKind::Revenue;
  // Empty dates: from the first day of the fiscal year in which the books begin, to today.
  Date start, end;
  // Handles from JournalAccounts (0: the first, or the last, account of the list).
  int64_t startAccount = 0, endAccount = 0;
  // Blank start: every reference; blank end: the start reference only; otherwise the
  // references from start to end (upper case, text order, both included).
  std::string startReference, endReference;
};

// The first day of the fiscal year in which the books begin (the day after the books were
// last closed).
Date DefaultJournalStart(company::CompanyServices& services);
// Whether a reference passes the reference selection of the options.
bool ReferenceSelected(const JournalReportOptions& options, const std::string& reference);

// One line of the first four journals.
struct JournalLine {
  int64_t keyAccount = 0;      // the other-side account
  std::string keyAccountName;  // its number and name
  int64_t controlAccount = 0;  // the control-side account
  std::string controlAccountName;
  Date date;
  std::string reference;
  int64_t name = 0;
  std::string nameNumber, nameName;
  int64_t debitAccount = 0, creditAccount = 0;
  Money amount;
  int64_t journalClass = 0;
  std::string memo;
  int64_t transaction = 0;
};

// One side of a general journal row.
struct GeneralJournalLine {
  int64_t name = 0;
  int64_t transaction = 0;
  Date date;
  std::string reference;
  int64_t debitAccount = 0, creditAccount = 0;
  Money amount;
  int64_t journalClass = 0;
  std::string accountNumber;  // the account's number and name
  Money debitAmount, creditAmount;
  std::string memo;
};

// The options with their empty dates and accounts filled in the way a report reads them.
JournalReportOptions ResolveJournalOptions(company::CompanyServices& services,
                                           JournalReportOptions options);

// Lines of the revenue, vendor invoices, cash disbursements or cash receipts journal, in
// printing order (control account, date, transaction, reference).
std::vector<JournalLine> BuildJournalLines(company::CompanyServices& services,
                                           const JournalReportOptions& options);
// Lines of the general journal, in printing order (date, reference).
std::vector<GeneralJournalLine> BuildGeneralJournal(company::CompanyServices& services,
                                                    const JournalReportOptions& options);

std::shared_ptr<store::MemTable> JournalLineRows(const std::vector<JournalLine>& lines);
std::shared_ptr<store::MemTable> GeneralJournalRows(const std::vector<GeneralJournalLine>& lines);

// The report of the options' kind ready for the preview or an export (empty when nothing
// is selected: "There is nothing to print." is the caller's).
std::shared_ptr<Report> JournalReport(company::CompanyServices& services,
                                      const JournalReportOptions& options);

}  // namespace mb::reports
