// TdmJournal: the data module of the "General Journal Entry" screen (TfrmJrnlEntries).
//
// A journal entry is any number of one-sided lines, each posting a signed amount to one
// account: a positive AmountToDisplay debits the line's account, a negative one credits
// it with the absolute amount. The engine writes one row per line, the account on the
// debit side (hDebit, the engine's control account) or on the credit side (hCredit, its
// detail account), and balances the entry's funds.
//
// What the module adds to the entry base:
//   - the totals of the header (TotalDebits, TotalCredits, RunningBalance) after every line;
//   - the automatic entry number "J" + month + year + "-" + three digits (J0324-001),
//     reserved when a new entry gets its date and given back when the month changes, the
//     entry is dropped unchanged or cancelled, or the module goes away unsaved; a number
//     is given back only while it is still the latest of its key, so nobody's later
//     number is ever handed out twice;
//   - the out-of-balance question: an entry whose debits and credits differ is saved only
//     when the user says so; it then gets no fund balancing and a to-do item names it;
//   - the Reversing box (the engine writes a reversing copy dated the first of the next
//     month) and the Recurring mark (a qxRecurring row), both written inside the save;
//   - read-only entries: a reversing copy, and a stored entry dated on or before the
//     books-closed date, are shown but never saved again; moving away from them goes on
//     without saving.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "journal/entry/dm_ancestor.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace journal_text {
inline constexpr std::string_view kCaption = "General Journal Entry";
inline constexpr std::string_view kOutOfBalance =
    "This journal entry does not balance. Do you wish to save it anyway?\r\n"
    "If you save it, an item will be added to your to do list.";
inline constexpr std::string_view kToDoItem = "Journal entry %s is out of balance";
// The to-do item's description holds 40 characters, one fewer than the text above with an
// automatic number; a description that does not fit says the same in fewer words.
inline constexpr std::string_view kToDoItemShort = "Entry %s is out of balance";
inline constexpr int kToDoDescWidth = 40;
inline constexpr std::string_view kUnmarkRecurring =
    "Are you sure you want to unmark this item as a recurring entry";
inline constexpr std::string_view kReversingNoModify =
    "This is a reversing entry and cannot be modified.";
inline constexpr std::string_view kReversingNoDelete =
    "This is a reversing entry and cannot be deleted.";
inline constexpr std::string_view kDeleteOriginal =
    "This is a reversing entry.  You must delete the original entry instead.";
inline constexpr std::string_view kBooksClosedNoDelete = "Books closed and cannot be deleted.";
// A line without an account would be a row posting to nothing.
inline constexpr std::string_view kLineWithoutAccount = "Line %d has no account.";
}  // namespace journal_text

// "J0324" for a date in March 2024: the letter, the month and the year as two digits each.
std::string ReferenceKey(char letter, Date d);

class TdmJournal : public journal::TdmAncestor {
 public:
  // Adds a to-do item with the description; true when it was added.
  using ToDoAdder = std::function<bool(const std::string& description)>;

  explicit TdmJournal(company::CompanyServices& services);
  ~TdmJournal() override;

  store::MemTable& mdControl() { return header_; }
  store::MemTable& mdGeneralJournal() { return lines_; }
  // What a line may choose, filled by LoadLookups: the accounts (hAccount, AccountNumberName,
  // AccountName, AccountNumberStr, AccountNumber, ...) without payables and receivables
  // control, undeposited-funds, fund-balancing and inactive accounts; the vendors and
  // clients (hName, Name, PrefixedNumber "V12"/"R7", Type "Vendor"/"Client"), sorted by
  // type then name.
  store::MemTable& Accounts() { return accounts_; }
  store::MemTable& Names() { return names_; }
  void LoadLookups();
  // The handle of an account a line may take, by its shown or stored number; 0 when none.
  int64_t FindAccount(const std::string& number);

  // --- Entering ------------------------------------------------------------------------
  // A line as the user enters it: the account, the signed amount, the description and
  // the name (0: none). Appended and posted.
  void AddLine(int64_t account, Money signedAmount, const std::string& description = {},
               int64_t name = 0);
  // The current line's signed amount and account, as typed in the grid.
  void SetLineAmount(Money signedAmount);
  void SetLineAccount(int64_t account);
  // Asks, then deletes the current line; true when it went.
  bool DeleteLine();
  // Sets a header field as the user would (date, memo, Reversing, Recurring).
  void SetHeaderValue(const std::string& field, const Value& v);
  // A reference typed over the automatic one (the debug option, or given on the command
  // line): the reserved number goes back first.
  void SetReference(const std::string& reference);
  void RecalcTotals();

  Money TotalDebits() const;
  Money TotalCredits() const;
  Money RunningBalance() const;
  // Debits equal credits to the cent.
  bool InBalance() const;

  // --- Commands ------------------------------------------------------------------------
  // Cancel: nothing is saved and the reserved number goes back.
  bool CancelEntry();
  // Delete with the journal entry's refusals first; true when it was deleted.
  bool DeleteEntry();
  // Before OK: false (with the message) for an entry that may not be saved again.
  bool CheckCanSave();
  // Before New, Next and Previous: an entry that is never saved again is left without
  // saving.
  void PrepareToLeave();
  // Shows a stored transaction (0: a new entry, whatever entries exist); `reversing`: the
  // window was asked for a reversing copy.
  void OpenTransaction(int64_t hTransaction, bool reversing);

  // --- State ---------------------------------------------------------------------------
  // A reversing copy is shown: it cannot be changed or deleted here.
  bool ReversingMode() const { return reversingMode_; }
  // A stored entry dated on or before the books-closed date is shown.
  bool InClosedPeriod() const { return closedPeriod_; }
  bool ReadOnlyEntry() const { return reversingMode_ || closedPeriod_; }
  // The entry number may be typed over (the debug option); otherwise only the module sets
  // it. The fields of a read-only entry are read-only too, so no editor changes them.
  void SetReferenceEditable(bool editable);
  // The automatic number reserved for the entry being added ("" when none).
  const std::string& ReservedReference() const { return reserved_; }
  // The to-do description of an entry saved out of balance.
  static std::string ToDoText(const std::string& reference);
  // The handle of the entry saved last, its reference, and whether it went out of balance.
  int64_t LastSaved() const { return lastSaved_; }
  const std::string& LastSavedReference() const { return lastSavedReference_; }
  bool LastSavedOutOfBalance() const { return lastOutOfBalance_; }

  // Who adds the to-do item of an entry saved out of balance. Default: the company's to-do
  // list, item stored as described.
  void SetToDoAdder(ToDoAdder adder) { toDoAdder_ = std::move(adder); }
  // Fired with the handle after every successful save (the module keeps the base's
  // OnTransactionSaved for itself).
  std::function<void(int64_t)> OnEntrySaved;

  // Rows for printing the shown entry: AccountNumber, AccountName, Description, Debit,
  // Credit.
  std::shared_ptr<store::MemTable> PrintRows();

  // Base overrides.
  void AbandonUnmodified() override;
  bool ValidateAccounts() override;
  bool CanSave(bool isExisting) override;

 private:
  void DefineFields();
  void BindEngine();
  void LineChanged();
  void DateChanged(store::Field& f);
  void RecurringChanged(store::Field& f, const Value& proposed);
  void ReserveReference(Date d);
  void GiveBackReserved();
  void AfterLoad(int64_t hTransaction);
  void ReadyToCommit(bool& cancel, int64_t hTransaction);
  void OutOfBalance(journal::TOutOfBalanceMsg& msg);
  void Saved(int64_t hTransaction);
  void DeleteSideRows(int64_t hTransaction);
  void SetQuiet(store::Dataset& ds, const std::string& field, const Value& v);
  void SetFieldsReadOnly(bool entryReadOnly);
  // Sets the entry number, which the user may not be allowed to change.
  void WriteReference(const std::string& reference);

  store::MemTable header_{"mdControl"};
  store::MemTable lines_{"mdGeneralJournal"};
  store::MemTable accounts_{"Accounts"};
  store::MemTable names_{"Names"};
  std::string reservedKey_;
  int64_t reservedNumber_ = 0;
  Date nextDate_;
  int64_t pendingSaved_ = 0;
  std::string reserved_;
  bool loading_ = false;
  bool ownReference_ = false;
  bool referenceEditable_ = false;  // typed or given: no automatic number for this entry
  bool reversingMode_ = false;
  bool closedPeriod_ = false;
  bool acceptedOutOfBalance_ = false;
  int64_t lastSaved_ = 0;
  std::string lastSavedReference_;
  bool lastOutOfBalance_ = false;
  ToDoAdder toDoAdder_;
};

}  // namespace mb::entry
