// TdmPrintChecks: the data module of the "Print Checks" screen (TfrmPrintChecks).
//
// Checks saved "to be printed" (by the Cash Disbursements screen or by Pay Bills) credit the
// placeholder account 909999999 and carry no number. The module lists them, numbers the
// ones the user selects, hands them to the caller's printing (the check forms), asks whether
// they printed, and posts the ones that did: every row of such a check gets the bank account
// as credit account, the check number and the printing date, and the check's fund balancing
// is rebuilt since the credit side now belongs to the bank's fund. All postings of a run and
// the bank's next check number are written in one write scope.
//
// The module does not descend from the entry base: it never edits a check, it only moves
// finished checks onto a bank.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "store/mem_table.h"

namespace mb {
class Prompts;
}
namespace mb::company {
class CompanyServices;
}
namespace mb::journal {
class TqxSrcJrnl;
}

namespace mb::entry {

namespace print_checks_text {
inline constexpr std::string_view kCaption = "Print Checks";
inline constexpr std::string_view kNoChecks = "There are no checks to be printed";
inline constexpr std::string_view kDateClosed = "Date cannot be before date closing";
inline constexpr std::string_view kDateTooLate = "Date cannot be after two years from today";
inline constexpr std::string_view kNoneSelected = "You have not selected any checks to print.";
inline constexpr std::string_view kNoBank = "Please Select an Account Number for Printed Checks.";
inline constexpr std::string_view kStartCaption = "Starting Check Number";
inline constexpr std::string_view kStartPrompt = "Enter Starting Check Number.";
inline constexpr std::string_view kNotNumeric = "Starting Check Number Must be numeric.";
inline constexpr std::string_view kPrintedCorrectly = "Did All Checks Print Correctly?";
inline constexpr std::string_view kBadCaption = "Bad Check No";
inline constexpr std::string_view kBadPrompt = "Enter First Check Number That Did Not Print.";
inline constexpr std::string_view kPostOrCancel = "Post Selected Checks or Cancel";
inline constexpr std::string_view kMore = "------ MORE -------";
inline constexpr std::string_view kSplit = "<SPLIT>";
inline constexpr std::string_view kTooLarge = "Can't express more than 999,999,999 in words";
}  // namespace print_checks_text

// The account of the checks still to be printed.
inline constexpr int64_t kToBePrintedAccount = 909999999;
// Lines of a stub list before "------ MORE -------".
inline constexpr int kStubLines = 19;

// One entry of a stub list: a label (a bill's reference, an account number) and an amount.
struct StubEntry {
  std::string label;
  Money amount;
};

// The stub text: entries "%-15s\t%14.2m" three to a line, tab separated; an entry of 0 is
// left out but keeps its place; after 19 lines "------ MORE -------" ends the text.
std::string StubText(const std::vector<StubEntry>& entries);

class TdmPrintChecks {
 public:
  explicit TdmPrintChecks(company::CompanyServices& services);
  ~TdmPrintChecks();

  // Today as the module sees it (tests fix it).
  void SetClock(std::function<Date()> today) { today_ = std::move(today); }
  Date Today() const { return today_ ? today_() : Date::Today(); }
  // Where messages and questions go (default: the company services' prompts); the command
  // line answers the questions from its options.
  void SetPrompts(Prompts* prompts) { prompts_ = prompts; }
  Prompts& GetPrompts();

  // Loads the banks and the list; false (after "There are no checks to be printed") when
  // nothing waits to be printed.
  bool Open();
  // Reads the list of checks to print again (selection and numbers start afresh).
  void Load();

  // The list: Key_Transaction, DateOfTransaction, OriginalDateOfTransaction, Fkey_Name,
  // Number, Name, AccountNumber, DisplayAccountNumber, Split, TotalAmount, Reference,
  // Hkey_JournalClass, FKeyTrans, PayThis, CheckNo, PrintedOK, AmountInWords, InvoicesPaid,
  // DisplayDetails, Address, Memo.
  store::MemTable& Checks() { return checks_; }
  // The banks a check may be drawn on: hAccount, AccountNumberStr, AccountNumberName, ...
  store::MemTable& BankAccounts() { return banks_; }
  // A bank by shown or stored number; 0 when none.
  int64_t FindBank(std::string_view number);

  void SetBank(int64_t hBank) { bank_ = hBank; }
  int64_t Bank() const { return bank_; }
  void SetCheckDate(Date d) { date_ = d; }
  Date CheckDate() const { return date_; }
  void SetPrintDetails(bool on) { details_ = on; }
  bool PrintDetails() const { return details_; }

  // Selection: the current row toggles (Enter, Space, double click); all on or off; one
  // check by its transaction (false when it is not listed).
  void ToggleCurrent();
  void SelectAll(bool on);
  bool Select(int64_t hTransaction, bool on = true);
  int SelectedCount();
  // "Total To Pay:": the amounts of the selected checks.
  Money TotalToPay();
  // Sorts on a column's field ("DisplayAccountNumber" sorts on the account number).
  void SortBy(std::string_view field);

  // The bank's next check number (1 when the bank has none).
  int64_t NextCheckNumber(int64_t hBank);

  // Prints the selected checks: checks the date and the selection, asks the starting
  // number, numbers the checks, hands the numbered rows to `print` (false: not printed,
  // nothing is posted), asks how the printing went and posts. The list is loaded again
  // after a run that got that far. False when the run stopped before posting.
  using PrintFn = std::function<bool(std::shared_ptr<store::MemTable> rows, bool details)>;
  bool Print(const PrintFn& print);
  // Called when the bank is missing, so the window can put the focus there.
  std::function<void()> OnFocusBank;

  // Results of the last run: the checks posted and the next number stored.
  const std::vector<int64_t>& Posted() const { return posted_; }

  // The stub texts of one check.
  std::string InvoicesPaid(int64_t hTransaction);
  std::string AccountDetails(int64_t hTransaction, int64_t journalClass);

 private:
  void DefineFields();
  bool CheckDateAllowed();
  std::optional<int64_t> AskNumber(std::string_view caption, std::string_view prompt,
                                   int64_t proposed);
  void Number(int64_t start, int64_t& last);
  std::shared_ptr<store::MemTable> PrintedRows();
  void Unnumber(int64_t from);
  void PostRun(int64_t next);
  void PostCheck(int64_t hTransaction, const std::string& number, Date date);
  std::string ShownAccount(int64_t hAccount);

  company::CompanyServices& services_;
  std::unique_ptr<journal::TqxSrcJrnl> engine_;
  std::function<Date()> today_;
  Prompts* prompts_ = nullptr;
  store::MemTable checks_{"mdPrintChecks"};
  store::MemTable banks_{"BankAccounts"};
  int64_t bank_ = 0;
  Date date_;
  bool details_ = false;
  std::vector<int64_t> posted_;
};

}  // namespace mb::entry
