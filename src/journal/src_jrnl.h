// TqxSrcJrnl: the posting engine, the only writer of journal rows.
//
// An entry module keeps the transaction being edited in two datasets, a header ("Control")
// row and its lines ("Detail"), and binds the engine to their fields by name. The engine
// validates the transaction, writes one qxJournal_V1 row per line, its memo, the automatic
// fund-balancing transaction and, for a reversing entry, the reversing copy with its own
// fund balancing; reads a stored transaction back into the datasets; deletes transactions;
// and keeps the register's navigator in step.
//
// SaveTransaction, step by step:
//   1. Stop with TSrcJrnlException 4100 while the books-closed date is unset or a required
//      binding is missing.
//   2. Load the account map; set the class component; start progress.
//   3. Every line's amount must lie within kLargestLineAmount. Unless the SuperAdmin
//      override is on (the supervisor in debug mode only): a new transaction must be dated inside
//      the window (after the books-closed date, at most 24 months after it), else the save returns
//      false; then the balance test (header and line totals truncated to cents must agree within
//      0.001) must pass.
//   4. For each header row decide, before anything is written, whether it may be written:
//      a new transaction, or an unchanged header outside the general journal, needs its date
//      in the window; a changed header or a stored journal entry needs the stored and the
//      new date in the window, no clearing, and for a linked transaction the consent of
//      OnSaveFail. Any refusal ends the save with false and nothing written.
//   5. In one write scope (one store transaction), for each header row:
//        a. of a stored transaction H: delete its reversing copy (with that copy's fund
//           balancing and memo), remember the reference of its fund-balancing rows and delete
//           them (with their memo);
//        b. take a new handle when H is 0; write one row per line (AddEntry), each put into
//           the fund-balancing accumulator; write the handles into the datasets;
//        c. write the memo; fire AfterSaveTransaction; fire OnReadyToCommit (Cancel rolls
//           the whole save back);
//        d. write the fund-balancing transaction, keeping the remembered reference; a
//           transaction the balance test let through out of balance gets none and is marked
//           as accepted out of balance instead (a re-save in balance drops the mark);
//        e. with ReversingEntry: write the reversing copy (reference "V..." dated the first
//           day of the next month, debit and credit exchanged, class 990000, back link H)
//           and its own fund-balancing transaction.
//      Then delete the queued rows and commit. Any failure rolls everything back and puts
//      the datasets' handles back as they were.
//   6. Tell the navigator; show the fund-balancing messages; end progress; return true.
//
// Invariants:
//   1. Every saved transaction with its fund-balancing rows nets to zero per fund (rows
//      crediting the "to be printed" placeholder and transactions accepted out of balance
//      excepted).
//   2. A transaction has at most one fund-balancing transaction (class 991000, FKey_Trans =
//      the transaction) and at most one reversing copy (class 990000); both go when the
//      transaction is re-saved or deleted.
//   3. A save, a copy, a rebuild or a deletion lands whole or not at all; what the
//      OnReadyToCommit handlers write is part of it.
//   4. A refused save or deletion changes nothing stored and leaves the datasets as they
//      were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/progress.h"
#include "journal/fund_balance.h"
#include "journal/journal_store.h"
#include "journal/jrnl_class.h"
#include "journal/navigator.h"
#include "store/dataset.h"

namespace mb::journal {

// The side the control account takes in every row.
enum class TisDBCR { isDebit, isCredit };
enum class TFailureType { ftLinked, ftDatabaseError };

// An engine error with its number and a second text.
class TSrcJrnlException : public Error {
 public:
  TSrcJrnlException(const std::string& message, int errorNumber, std::string secondText = {})
      : Error(message), errorNumber_(errorNumber), secondText_(std::move(secondText)) {}
  int ErrorNumber() const { return errorNumber_; }
  const std::string& SecondText() const { return secondText_; }

 private:
  int errorNumber_;
  std::string secondText_;
};

namespace src_jrnl_error {
inline constexpr int kWriteBeforeStart = 1001;
inline constexpr int kReadyToCommit = 3001;
inline constexpr int kEntryNotFound = 4001;
inline constexpr int kDetailClosed = 4020;
inline constexpr int kOutOfBalance = 4030;
inline constexpr int kProgramming = 4100;
inline constexpr int kSaveFailed = 4110;
inline constexpr int kAfterLoadEntry = 4300;
inline constexpr int kAfterLoadTransaction = 4400;
}  // namespace src_jrnl_error

// Messages the engine shows.
namespace src_jrnl_text {
inline constexpr std::string_view kBeforeBooksClosed =
    "You cannot delete, modify or add transactions prior to the books closing date.";
inline constexpr std::string_view kTooFarAhead =
    "You cannot delete, modify or add transactions more than two years in the future.";
inline constexpr std::string_view kCleared =
    "This transaction has been cleared.  You cannot modify it.";
inline constexpr std::string_view kZeroAmount = "You cannot post a zero amount in this register.";
inline constexpr std::string_view kNotInBalance = "Transaction not in balance";
// Amount of the line, largest amount a line may hold.
inline constexpr std::string_view kAmountTooLarge =
    "The amount %s is larger than the largest amount a line may hold (%s).";
}  // namespace src_jrnl_text

// How far past the books-closed date a transaction may be dated.
inline constexpr int kOpenPeriodMonths = 24;

// Places inside a save's write scope where a test can stop the writer.
enum class WritePoint {
  AfterRows,            // the transaction's journal rows are written
  BeforeFundBalancing,  // rows and memo written, fund balancing not yet
  BeforeCommit,         // everything written, the store transaction not yet committed
};

struct TOutOfBalanceMsg {
  Money HeaderAmount;
  Money DetailTotal;
  int64_t hThisTransaction = 0;
  int64_t hThisEntry = 0;
  int64_t hSourceEntry = 0;
  int64_t hSourceTransaction = 0;
  bool InBalance = false;
  std::string Message;
  int64_t JournalClass = 0;
  bool Raise = true;
};

// The reversing copy written by a save.
struct TReversingMsg {
  int64_t hReversedTransaction = 0;
  bool Reversing = false;
  std::string Reference;           // of the reversed transaction
  std::string ReversingReference;  // of its reversing copy
  int64_t hReversingTransaction = 0;
};

struct TJournalEvent {
  TJrnlEnum OldClass = TJrnlEnum::jeINVALID;
  TJrnlEnum NewClass = TJrnlEnum::jeINVALID;
};

class TqxSrcJrnl {
 public:
  using THandleEvent = std::function<void(int64_t transaction)>;
  using TEntryEvent = std::function<void(int64_t entry, int64_t transaction)>;
  using TNavigationEvent = std::function<void(bool isAdding, int64_t transaction)>;
  using TReadyToCommitEvent = std::function<void(bool& cancel, int64_t transaction)>;
  using TOutOfBalanceEvent = std::function<void(TOutOfBalanceMsg& msg)>;
  using TSaveFailEvent =
      std::function<void(bool& cont, int64_t transaction, int64_t backLink, int64_t forwardLink)>;
  using TDeleteFailEvent =
      std::function<void(bool& deleteAnyway, int64_t transaction, int64_t backLink,
                         int64_t forwardLink, TFailureType failureType)>;
  using TLinkbackDetectEvent =
      std::function<void(int64_t transaction, int64_t backLink, int64_t forwardLink)>;
  using TJournalClassEvent = std::function<void(const TJournalEvent& e)>;

  // The books-closed date of an engine nobody has set one for.
  static Date BooksClosedNotSet() { return Date::Ymd(2900, 1, 1); }

  explicit TqxSrcJrnl(company::CompanyServices& services);
  ~TqxSrcJrnl();
  TqxSrcJrnl(const TqxSrcJrnl&) = delete;
  TqxSrcJrnl& operator=(const TqxSrcJrnl&) = delete;

  // --- Bindings --------------------------------------------------------------------------
  struct TDataSets {
    store::Dataset* Control = nullptr;
    store::Dataset* Detail = nullptr;
  } DataSets;

  // Header bindings. A name the header dataset lacks is looked for among the lines' fields
  // (the general journal binds the control account and the name to line fields).
  class TControlFields {
   public:
    std::string AccountNumber;
    TisDBCR AccountNumberType = TisDBCR::isDebit;
    int64_t UserId = 0;
    std::string hName;
    std::string Amount;
    std::string DateOfTransaction;
    std::string Memo;       // optional
    std::string Reference;  // optional

    TJrnlEnum JournalClass() const { return journalClass_; }
    // A change sets the engine's class component, gives the navigator the class's range and
    // fires AfterJournalClassChange.
    void SetJournalClass(TJrnlEnum c);

   private:
    friend class TqxSrcJrnl;
    explicit TControlFields(TqxSrcJrnl& owner) : owner_(owner) {}
    TqxSrcJrnl& owner_;
    TJrnlEnum journalClass_ = TJrnlEnum::jeINVALID;
  } ControlFields;

  struct TDetailFields {
    std::string AccountNumber;
    TisDBCR AccountNumberType = TisDBCR::isDebit;  // kept with the binding, not used
    std::string Amount;
    std::string Description;  // optional
  } DetailFields;

  struct TLinkingFields {
    std::string hThisEntry;          // lines
    std::string hThisTransaction;    // header
    std::string hSourceEntry;        // lines, optional
    std::string hSourceTransaction;  // lines, optional
  } LinkingFields;

  // --- Flags -------------------------------------------------------------------------------
  bool AllowAddNew() const;
  void SetAllowAddNew(bool allow);
  bool AllowZeroAmount = false;
  // The store keeps its prepared statements whatever this says; kept for the modules that
  // set it.
  bool KeepOpen = false;
  bool ReverseNegatives = false;
  bool ReversingEntry = false;
  // Navigate over every transaction of the class range, ignoring the navigation account.
  bool UseJrnlClassToNavigate() const { return useClassToNavigate_; }
  void SetUseJrnlClassToNavigate(bool on);

  // --- Events (each fires only when assigned) -----------------------------------------------
  THandleEvent BeforeLoadTransaction;
  TEntryEvent AfterLoadEntry;
  THandleEvent AfterLoadTransaction;
  TLinkbackDetectEvent OnLinkbackDetect;
  std::function<void(int64_t entry)> BeforePostEntry;
  TEntryEvent AfterPostEntry;
  THandleEvent AfterSaveTransaction;
  TReadyToCommitEvent OnReadyToCommit;
  TOutOfBalanceEvent OnOutOfBalanceTest;
  TOutOfBalanceEvent OnOutOfBalanceError;
  TSaveFailEvent OnSaveFail;
  TDeleteFailEvent OnDeleteFail;
  THandleEvent BeforeDeleteTransaction;
  THandleEvent AfterDeleteTransaction;
  TEntryEvent BeforeDeleteEntry;
  TEntryEvent AfterDeleteEntry;
  TNavigationEvent AfterNavigation;
  TJournalClassEvent AfterJournalClassChange;
  std::function<void(TqxSrcJrnl& sender)> OnNewTransaction;
  // Assignable for the modules that set them; the engine never fires these two.
  std::function<void(TqxSrcJrnl& sender)> OnValidate;
  std::function<void(TqxSrcJrnl& sender)> OnAlreadyCleared;

  // --- Operations ------------------------------------------------------------------------
  // Connects the engine to the open company's books: creates the journal tables when
  // missing, takes the posting lock date as books-closed date and the user of the company
  // services, clears KeepOpen.
  bool OpenJournal();
  bool IsOpen() const { return open_; }

  Date BooksClosedDate() const { return booksClosed_; }
  void SetBooksClosedDate(Date d) { booksClosed_ = d; }
  // Today; the day after the books-closed date when today is not after it.
  Date DefaultTransactionDate() const;

  enum class DateCheck { InWindow, OnOrBeforeBooksClosed, TooFarAhead };
  DateCheck CheckDate(Date d) const;
  // True when the date may be written; otherwise shows the date message when asked to.
  bool DateInWindow(Date d, bool showMessage);

  void NewTransaction();
  bool SaveTransaction();
  // Deletes the navigator's current transaction; true when it was deleted.
  bool DeleteTransaction();
  void LoadTransaction(int64_t hTransaction);
  bool GotoTransaction(int64_t hTransaction);
  bool NextTransaction();
  bool PriorTransaction();
  // Restricts navigation to transactions whose rows carry this account on the control side.
  void SetNavigationAccount(int64_t account);
  int64_t NavigationAccount() const;

  bool IsAdding() const { return isAdding_; }
  void SetIsAdding(bool adding) { isAdding_ = adding; }

  void QueueEntryDeletion(int64_t pkeyJournal) { queuedDeletions_.push_back(pkeyJournal); }
  void ClearQueuedDeletions() { queuedDeletions_.clear(); }
  const std::vector<int64_t>& QueuedDeletions() const { return queuedDeletions_; }

  // Copies transaction `source` as a new transaction with the given reference and date,
  // stamped with `user`; its memo and fund balancing come along. False when OnReadyToCommit
  // cancelled (nothing is stored then).
  bool CopyTransaction(int64_t user, int64_t source, int64_t& newHandle,
                       const std::string& reference, Date date);
  // Writes a fund-balancing transaction for the stored rows of hTransaction with a new "D"
  // reference. Fund-balancing rows that already exist stay: the caller removes them first.
  void RebuildFundBalancing(int64_t hTransaction);
  // Deletes the fund-balancing transaction(s) of hTransaction with their memos, inside the
  // caller's write scope.
  void RemoveFundBalancing(int64_t hTransaction);

  int64_t GetRefValue(std::string_view key);
  void SetRefValue(std::string_view key, int64_t value);
  void StoreNextRefValue(std::string_view key, int64_t value);
  // Letter, month and year of the date, "-" and a running number of at least three digits:
  // "D0106-001". Takes the number from the counter of that name.
  std::string MakeReference(char letter, Date d);

  TMemNavSrcJrnlNavigator& Navigator() { return navigator_; }
  TJrnlClass& JrnlClass() { return jrnlClass_; }
  const TReversingMsg& LastReversing() const { return lastReversing_; }
  // The account map is brought up to date with the chart at the start of every save (read
  // again when an account was added, removed or moved), the SuperAdmin switch read. A batch
  // of saves inside one write scope, where nobody else can change the chart, reads them once.
  void SetBatch(bool batch);
  void SetProgress(Progress& progress) { progress_ = &progress; }
  // Called at each WritePoint of a save (tests stop a writer process there).
  void SetWritePointHook(std::function<void(WritePoint)> hook) {
    writePointHook_ = std::move(hook);
  }
  // Today's date as the engine sees it (tests fix it).
  void SetClock(std::function<Date()> today) { today_ = std::move(today); }
  Date Today() const;
  JournalStore& Store() { return store_; }
  // The date a stored transaction carries (nullopt when it has no rows).
  std::optional<Date> StoredDate(int64_t hTransaction);
  company::CompanyServices& Services() { return services_; }

 private:
  struct Bound;  // the resolved fields of the current bindings
  struct HandleUndo;

  bool SuperAdmin();
  Bound Resolve(bool forSave) const;
  void LoadAccountMap(bool force);
  bool CheckBalance(const Bound& b, bool& acceptedOutOfBalance);
  // Shows a message and answers false when a line's amount is past kLargestLineAmount.
  bool AmountsWithinLimit(const Bound& b);
  // Step 4: the header rows that may be written; false when the save ends here.
  bool DecideWrites(const Bound& b, bool superAdmin, std::vector<store::Bookmark>& toWrite);
  // Step 5: writes them in one write scope; false when OnReadyToCommit cancelled.
  bool WriteDecided(const Bound& b, const std::vector<store::Bookmark>& toWrite,
                    bool acceptedOutOfBalance, std::vector<int64_t>& saved);
  // Re-raises the error being handled as the engine's save failure (4110); with
  // wrapEngineErrors false the engine's own errors pass unchanged.
  [[noreturn]] static void RethrowAsSaveFailure(bool wrapEngineErrors);
  void ReachedWritePoint(WritePoint point);
  // Runs `write` in a write scope of its own with a transaction started; what it gathered
  // for the messages goes when it fails. Its answer: whether it wrote (and committed).
  bool WriteStarted(const std::function<bool(store::WriteScope&)>& write);
  // Writes h's fund balancing, or marks h as accepted out of balance.
  void FinishBalancing(int64_t h, bool acceptedOutOfBalance, bool stored,
                       const std::optional<std::string>& fbReference);
  bool HeaderChanged(const Bound& b) const;
  int64_t WriteTransaction(const Bound& b, int64_t h, bool acceptedOutOfBalance, HandleUndo& undo,
                           bool& cancelled);
  JournalRow BuildRow(const Bound& b, int64_t h, bool reversing, const std::string& reference,
                      Date reversingDate, int64_t reversedTransaction);
  // Fires OnReadyToCommit for transaction h; true when a handler cancelled. A failing
  // handler's error comes back wrapped with its number.
  bool ReadyToCommitCancelled(int64_t h);
  void PostRow(JournalRow& row, bool isNew, bool fireEvents);
  int64_t WriteFundBalancing(const std::optional<std::string>& reference);
  void RemoveReversingCopy(int64_t h);
  void ShowFundBalanceMessages();
  void FinishNavigation();
  void ClassChanged(TJrnlEnum oldClass, TJrnlEnum newClass);
  int NavigationMode() const;

  company::CompanyServices& services_;
  store::Database& db_;
  JournalStore store_;
  TMemNavSrcJrnlNavigator navigator_;
  TJrnlClass jrnlClass_;
  AccountFundMap accountMap_;
  FundBalanceAccumulator accumulator_;
  Progress* progress_;
  std::function<Date()> today_;
  std::function<void(WritePoint)> writePointHook_;

  bool open_ = false;
  Date booksClosed_ = BooksClosedNotSet();
  bool isAdding_ = false;
  bool started_ = false;
  int64_t startedHandle_ = 0;
  bool useClassToNavigate_ = false;
  bool batch_ = false;
  std::array<int64_t, 4> chartFingerprint_{};
  // When nothing has been written since the account map was last known to match the chart.
  using ChartStamp = std::pair<int64_t, int64_t>;
  std::optional<ChartStamp> chartStamp_;
  ChartStamp CurrentChartStamp();
  std::optional<bool> batchSuperAdmin_;
  std::vector<int64_t> queuedDeletions_;
  std::vector<std::string> pendingMessages_;
  TReversingMsg lastReversing_;
  // Header values remembered at load for the changed-header test.
  struct Remembered {
    Money amount;
    Date date;
    int64_t controlAccount = 0;
    int64_t name = 0;
  } remembered_;
};

}  // namespace mb::journal
