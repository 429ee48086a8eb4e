// The general ledger activity report: account by account, every journal posting of a date
// range with the account's balance before the range (the opening line) and a running
// balance.
//
// Accounts are chosen by a range of account numbers (text comparison of "01-100-1010",
// both ends included) or by an object code (and optionally a sub account), and narrowed by
// a mask over the stored account number where "?" matches any character. The opening
// balances come from the trial-balance run as of the day before the start date. Postings
// are read through the journal's account indexes when the chosen accounts hold a small part
// of the range's rows, otherwise through its date index.
//
// Within one transaction the lines of a control account (a bank, receivables, payables)
// on the same side are added into one line, so a check with three expense lines shows one
// bank credit for the check's total beside three debits. Unprinted checks (credited to
// 909999999) are left out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/money.h"
#include "core/progress.h"
#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports {

// The pseudo account a check still to be printed is credited to.
inline constexpr int64_t kChecksToPrintAccount = 909999999;

enum class GlSelectBy { AccountRange, ObjectCode };

struct GlActivityOptions {
  Date start, end;
  GlSelectBy by = GlSelectBy::AccountRange;
  // Account numbers as shown ("01-100-1010"); an empty end means up to the last account,
  // an empty start from the first.
  std::string fromAccount, toAccount;
  // "6100" or "6100-01" (object code and sub account).
  std::string objectCode;
  // Over the stored account number; "" selects without a mask.
  std::string mask;
  // Filters; each is off when empty (0).
  int64_t journalClass = 0;
  std::string journalTypeText;  // the caption printed for the class filter
  std::string reference;
  std::string memo;
  int64_t name = 0;
  std::string nameText;  // the caption printed for the name filter
};

// One activity line (an opening line or a posting).
struct GlLine {
  int64_t account = 0;
  std::string keyAccountName;  // "01-100-1010 Checking"
  Date date;
  std::string reference;
  int64_t nameHandle = 0;  // -1 for the deposit classes
  std::string nameNumber, nameName;
  std::string journal;  // the class's short name; "BegBal" for an opening line
  int64_t journalClass = 0;
  int64_t debitAccount = 0, creditAccount = 0;
  int64_t transaction = 0;
  std::string memo;
  bool opening = false;
  bool debit = true;     // the column the amount goes to
  Money amount;          // the column's amount (never negative)
  Money openingBalance;  // debit-positive; opening lines only
  // What the line adds to the running balance.
  Money Net() const { return opening ? openingBalance : (debit ? amount : -amount); }
};

struct GlActivity {
  Date start, end;
  std::vector<GlLine> lines;  // account text, date, transaction, reference order
  int accountsSelected = 0;
};

// An account the launch screen and the command line choose from.
struct GlAccount {
  int64_t handle = 0;
  std::string number;  // "01-100-1010"
  std::string stored;  // as the chart stores it
  std::string name;
  int64_t objectCode = 0;
  int64_t subAccount = -1;  // -1 when the account has none
  bool control = false;     // its object code controls a register (bank, payables...)
  std::string ObjectCodeText() const;
};

// Every account of the open company in number order.
std::vector<GlAccount> GlAccounts(company::CompanyServices& services);
// Whether a stored account number matches a mask: same length, "?" matching any character.
bool MaskMatches(const std::string& mask, const std::string& stored);
// The accounts the options select, in number order.
std::vector<GlAccount> SelectGlAccounts(const std::vector<GlAccount>& all,
                                        const GlActivityOptions& options);

// The journal types the report filters on: caption and class number, in menu order.
struct GlJournalType {
  const char* caption;
  int64_t number;
};
const std::vector<GlJournalType>& GlJournalTypes();

// Builds the lines; progress shows "Generating" over the journal rows read.
GlActivity BuildGlActivity(company::CompanyServices& services, const GlActivityOptions& options,
                           Progress* progress = nullptr);

// The report's rows (the in-memory table the layout prints).
std::shared_ptr<store::MemTable> GlActivityRows(const GlActivity& gl);
ReportDefinition GlActivityLayout();
// Header and filter captions as the page header prints them.
std::string GlDateCaption(const GlActivityOptions& options);
std::string GlSelectionCaption(const GlActivityOptions& options);
std::vector<std::string> GlFilterCaptions(const GlActivityOptions& options);
// The report ready for the preview or an export. plainAmounts writes the amounts without
// thousands separators and parentheses (the text file the command line writes).
std::shared_ptr<Report> GlActivityReport(company::CompanyServices& services,
                                         const GlActivityOptions& options,
                                         Progress* progress = nullptr, bool plainAmounts = false);

}  // namespace mb::reports
