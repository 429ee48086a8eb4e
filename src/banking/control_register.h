// The control register: the check-book view of one account (a bank, receivables or
// payables account, or any account on request). One line per transaction touching the
// account, with the offset account, the debit and credit amounts, the cleared mark, the
// memo and a running balance; an opening line carries the account's beginning balance.
//
// Loading account A:
//   1. The journal rows after the books-closed date that debit or credit A, grouped by
//      transaction, date, reference, class and account pair (each side read through its own
//      account index), in transaction order.
//   2. Rows of one transaction (same handle, date and reference) fold into one line: an
//      amount with A on the line's first side is added, on the other side subtracted; Split
//      grows when a row's offset account differs from the line's (or, for a line crediting
//      A, when the row's amount is negative).
//   3. A beginning balance other than 0 adds the opening line (Split -1, transaction 0).
//   4. Lines are sorted by date and reference and completed: one-sided rows get Split -2,
//      a line crediting the to-be-printed account shows "<ToBePrtd>", negative amounts swap
//      sides, the amount goes to the column of A's side, the offset text, memo, cleared mark.
//   5. The running balance (debit minus credit) is summed over the lines shown, again after
//      every change of the filter.
//
// The window (TfrmRegister) binds to this module; the command line's register listing is
// meant to call the same operations.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "banking/intf_forms.h"
#include "core/date.h"
#include "core/money.h"
#include "store/mem_table.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::banking {

namespace register_messages {
inline constexpr std::string_view kShowingAll = "Showing all";
inline constexpr std::string_view kShowingControl = "Showing only control";
inline constexpr std::string_view kOpeningJournal = "Opening Journal...";
inline constexpr std::string_view kLoadingTransactions = "Loading Transactions...";
inline constexpr std::string_view kVerifying = "Verifying";
inline constexpr std::string_view kLoadError =
    "Load error - Query hTransaction Less than Memory Data";
inline constexpr std::string_view kCantFind = "Cant find: ";
inline constexpr std::string_view kOpeningBalanceLine =
    "You must change Beginning Balances from the Edit Beginning Balances Screen";
inline constexpr std::string_view kInvalidDateRange = "Invalid Date Range!";
inline constexpr std::string_view kCannotFindAccount = "Cannot find account handle %d";
inline constexpr std::string_view kCaption = "Register for %s";
inline constexpr std::string_view kPrintCaption = "Print Register ";
inline constexpr std::string_view kActivityReport = "Activity Report";
inline constexpr std::string_view kActivityReportFor = "Activity Report for %s-%s";
inline constexpr std::string_view kFromTo = "From %s to %s";
inline constexpr std::string_view kOpeningBalance = "Opening Balance";
inline constexpr std::string_view kGenJrnl = "<GENJRNL>";
inline constexpr std::string_view kGeneralJournal = "<General Journal>";
inline constexpr std::string_view kToBePrinted = "<To Be Printed>";
inline constexpr std::string_view kSplit = "<SPLIT>";
inline constexpr std::string_view kToBePrtdRef = "<ToBePrtd>";
inline constexpr std::string_view kAllNames = "<All>";
}  // namespace register_messages

// Split of the opening-balance line and of a one-sided journal-entry line.
inline constexpr int kOpeningSplit = -1;
inline constexpr int kOneSidedSplit = -2;

struct RegisterLine {
  Money amount;
  int split = 0;
  int64_t hTransaction = 0;
  int64_t hDebit = 0;
  int64_t hCredit = 0;
  Date dateOfTransaction;
  std::string reference;
  std::string theName;
  int64_t testNameLo = 0;
  int64_t testNameHi = 0;
  std::string displayName;
  int64_t hJournalClass = 0;
  std::string transType;
  Money debitAmount;
  Money creditAmount;
  std::string offsetAccount;
  Money runningBalance;
  std::string memo;
  bool isCleared = false;
};

// An account of the chooser.
struct RegisterAccount {
  int64_t handle = 0;
  std::string accountNumber;  // shown form
  std::string name;
  std::string listText;  // "number name"
  Money beginningBalance;
  int controlsJournal = 0;
};

// A name of the "For Name: " chooser; the first is "<All>" with handle -1.
struct RegisterName {
  int64_t handle = -1;
  std::string number;
  std::string name;
  int nameType = 0;
  std::string typeText;  // "Other", "Vendor", "Receivable", "Employee", "Donor", "All names"
};

// A class of the type chooser ("CD" 811000).
struct RegisterTypeChoice {
  std::string_view text;
  int64_t journalClass;
};
const std::vector<RegisterTypeChoice>& RegisterTypeChoices();
// The chooser's text of a name type.
std::string NameTypeText(int nameType);

struct RegisterFilter {
  Date from;                 // empty: no bound
  Date to;                   // empty: no bound
  std::string reference;     // contained, case ignored
  int64_t journalClass = 0;  // 0: any
};

class TdmRegister {
 public:
  explicit TdmRegister(company::CompanyServices& services);

  // The account chooser: control accounts only (default) or every account.
  void SetShowAll(bool all);
  bool ShowAll() const { return showAll_; }
  std::string_view AccountListMode() const;
  const std::vector<RegisterAccount>& Accounts();
  const RegisterAccount* FindAccount(int64_t handle);
  // The name chooser, "<All>" first, then by name.
  const std::vector<RegisterName>& Names();

  // Loads the register of an account; false (with "Cant find: " and the handle) when the
  // account is not in the chooser's list. Throws mb::Error on a broken query order.
  bool Load(int64_t account);
  // Loads the register with the filter applied, reading only the rows of the filter's dates:
  // the lines shown, their running balance and the current line are those of Load(account)
  // (with no filter before) followed by ApplyFilter(filter), at the cost of the range alone.
  // AllLines() then holds the range's lines; a later filter reaching outside the range, "Clear" and
  // PrintRows read the whole register again.
  bool Load(int64_t account, const RegisterFilter& filter);
  // Re-reads the current account (over the same dates), keeping the current transaction.
  bool Reload();
  int64_t Account() const { return account_; }
  // "Register for <name>"; "Register" before an account is loaded.
  std::string Caption() const;

  // Every loaded line and the lines shown (filter applied, running balance over them).
  const std::vector<RegisterLine>& AllLines() const { return lines_; }
  int ShownCount() const { return static_cast<int>(shown_.size()); }
  const RegisterLine& Shown(int i) const { return lines_[shown_.at(i)]; }
  // The current line's index among the shown lines, -1 when none.
  int Current() const { return current_; }
  void SetCurrent(int shownIndex);

  // The name filter (-1: all); applies at once with the other filter fields kept.
  void SetNameFilter(int64_t nameHandle);
  int64_t NameFilter() const { return nameFilter_; }
  // "Filter": the date, reference and type fields.
  void ApplyFilter(const RegisterFilter& filter);
  // "Clear": name "<All>", no type, everything shown.
  void ClearFilter();
  const RegisterFilter& Filter() const { return filter_; }

  // Double click on a shown line: the opening line answers with its message; any other
  // opens through the dispatcher with its class. True when a screen showed it.
  bool OpenLine(int shownIndex, TIntfForms& forms);

  // The print dialog's defaults: the books-closed date and today.
  Date DefaultPrintFrom() const;
  // Checks a print range: From on or before the books-closed date moves to it; From after
  // To answers "Invalid Date Range!" (nullopt).
  struct PrintRange {
    Date from, to;
  };
  std::optional<PrintRange> CheckPrintRange(Date from, Date to);
  // The lines of the range (and of the chosen name) for the report, with the running
  // balance carried forward from the lines before the range: RegisterLine's fields by name.
  std::shared_ptr<store::MemTable> PrintRows(const PrintRange& range);
  // "Activity Report" or "Activity Report for <number>-<name>".
  std::string PrintTitle() const;
  std::string PrintDateLine(const PrintRange& range) const;
  // The report's fields, for a table of print rows.
  static void DefinePrintTable(store::MemTable& table);

  // The date the register starts after (the books-closed date).
  Date BooksClosed() const;

 private:
  // asWhole: the current line is chosen as a load of every line followed by the filter
  // would choose it.
  bool LoadRange(int64_t account, Date from, Date to, bool asWhole = false);
  bool RangeCovers(Date from, Date to) const;
  // The transaction whose line the whole register would make current after a load: the one
  // kept when the account has a line of it, else the last line's (-1: no line).
  int64_t WholeRegisterKeep(int64_t account, int64_t keep);
  void Query(int64_t account);
  void Complete(int64_t account);
  void LoadSideTables(int64_t account);
  void Refilter(int64_t keepTransaction);
  bool Passes(const RegisterLine& l) const;
  std::string OffsetText(const RegisterLine& l, int64_t offset) const;

  company::CompanyServices& services_;
  bool showAll_ = false;
  bool accountsLoaded_ = false;
  std::vector<RegisterAccount> accounts_;
  bool namesLoaded_ = false;
  std::vector<RegisterName> names_;

  int64_t account_ = 0;
  std::string accountName_;
  std::vector<RegisterLine> lines_;
  std::vector<int> shown_;
  int current_ = -1;
  int64_t nameFilter_ = -1;
  RegisterFilter filter_;
  // The dates the loaded rows are restricted to (empty: no bound).
  Date rangeFrom_;
  Date rangeTo_;
};

}  // namespace mb::banking
