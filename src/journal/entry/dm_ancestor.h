// TdmAncestor: the base of every transaction-entry data module (checks, bills, payments,
// billing, receipts, deposits, journal entries).
//
// The module owns the posting engine and the rules around it; a descendant owns its header
// ("control") and lines datasets, binds the engine to them, and calls the checks below from
// its own field handlers. The window (TfrmAncestor, ui/entry) only forwards clicks.
//
// Writing a descendant:
//
//   class TdmWriteChecks : public TdmAncestor {
//    public:
//     explicit TdmWriteChecks(company::CompanyServices& s) : TdmAncestor(s) {
//       header_.AddField("hThisTransaction", FieldType::Integer);  ... the other fields
//       lines_.AddField("hThisEntry", FieldType::Integer);  ...
//       lines_.AddCalculatedField({"AccountName", FieldType::Text, 80});
//       auto& e = SrcJrnl();
//       e.DataSets = {&header_, &lines_};
//       e.ControlFields.AccountNumber = "hBank";   // ... Amount, hName, DateOfTransaction
//       e.ControlFields.AccountNumberType = TisDBCR::isCredit;
//       e.ControlFields.SetJournalClass(TJrnlEnum::jeCDCHECK);
//       e.DetailFields.AccountNumber = "hAccount";  // ... Amount, Description
//       e.LinkingFields.hThisEntry = "hThisEntry";  // ... hThisTransaction
//       e.SetAllowAddNew(true);
//       AccountNames().Initialize(lines_, "AccountName", "hAccount");
//       lines_.OnCalcFields = [this](Dataset&) { AccountNames().UpdateDisplay(); };
//       header_.FieldByName("DateOfTransaction").OnChange = [this](Field& f) {
//         if (Interactive) ValidateTransactionDate(f);
//       };
//       lines_.FieldByName("hAccount").OnChange = [this](Field&) {
//         if (Interactive) FillRemainder(lines_.FieldByName("Amount"), HeaderAmount());
//       };
//       header_.OnNewRecord = [this](Dataset& d) { ... CurrentControlAccount() as the bank };
//       header_.Open();
//       lines_.Open();
//     }
//     bool CanSave(bool isExisting) override { ... duplicate check-number question ... }
//    private:
//     store::MemTable header_{"Control"}, lines_{"Detail"};
//   };
//
// Change tracking is wired by the base: every field change of the two bound datasets goes
// to TModifiedTest. Amount fields of the bound datasets (and of any RegisterDataset) read
// typed text with the automatic decimal point once ShowTransaction has run.
//
// The flow of a screen:
//   open          ShowTransaction(h): h > 0 shows it, else (empty header) NavigateNext
//   New           NavigateNew: SaveIfNeeded, then a new transaction
//   Next/Prior    NavigateNext / NavigatePrior: SaveIfNeeded, then the engine moves
//   OK            SaveIfNeeded
//   Cancel        CancelChanges (nothing is saved)
//   Delete        DeleteCurrentTransaction
// SaveIfNeeded saves when the transaction is modified, and saves a stored transaction again
// on leaving; a new transaction never modified is dropped. After CancelChanges nothing of
// the shown transaction is saved (its pending line deletions are gone, so saving what the
// datasets hold would no longer match them).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/money.h"
#include "journal/entry/account_name_display.h"
#include "journal/entry/modified_test.h"
#include "journal/src_jrnl.h"

namespace mb::journal {

class TdmAncestor;

// What the point-of-entry allocation window is handed: the form's account and amount fields
// of the lines, the amount to distribute, and the module whose lines receive the shares
// (through AppendPointOfEntryLines).
struct PointOfEntryRequest {
  store::Field* accountField = nullptr;
  store::Dataset* lines = nullptr;
  store::Field* amountField = nullptr;
  Money total;
  TdmAncestor* module = nullptr;
};

// What a data module reaches of the window around it (the main window, in the program).
class EntryShell {
 public:
  virtual ~EntryShell() = default;
  // Every open register re-reads its rows.
  virtual void RefreshRegisters() = 0;
  // Asks, then closes every child window; true when none is left open.
  virtual bool CloseAllChildWindows() = 0;
  // The hourglass while a navigation runs.
  virtual void ShowBusy(bool /*busy*/) {}
  // The point-of-entry allocation window, when the program has one.
  virtual bool HasPointOfEntryWindow() const { return false; }
  virtual void OpenPointOfEntryWindow(const PointOfEntryRequest& /*request*/) {}
};

namespace entry_text {
inline constexpr std::string_view kMustDistribute =
    "You must distribute this transaction before saving";
inline constexpr std::string_view kAssignAccounts =
    "You must assign an account number to both the control and distribution lines";
inline constexpr std::string_view kMustBalance =
    "The transaction must be in balance in order to proceed.";
inline constexpr std::string_view kConfirmDelete =
    "Are you sure you want to delete this transaction?";
inline constexpr std::string_view kLinked =
    "This transaction is linked to others.  You must first delete the linked transaction "
    "before you \r\ncan delete this transaction.";
inline constexpr std::string_view kDeleteLine = "Delete this transaction line?";
inline constexpr std::string_view kBeforeBooksClose = "Date cannot be before books close date: ";
inline constexpr std::string_view kTooManyMonths =
    "You cannot have more than 24 months open at once.  Go to the Activities Menu -> Books "
    "Closing";
inline constexpr std::string_view kClosedPeriod =
    "You cannot delete, modify or add transactions prior to the books close date.";
inline constexpr std::string_view kCleared =
    "This transaction has been cleared. You cannot delete it. Only Account Distribution can be "
    "edited.";
inline constexpr std::string_view kFundRaising =
    "This transaction must be deleted from Mirabook Raising.";
inline constexpr std::string_view kNothingToDistribute =
    "You haven't entered an amount to distribute yet.";
inline constexpr std::string_view kRemoveDistribution =
    "Activating Point of Entry Cost Allocations requires removing all current \r\n"
    "disbursements.  Do you wish to continue?";
}  // namespace entry_text

class TdmAncestor {
 public:
  explicit TdmAncestor(company::CompanyServices& services);
  virtual ~TdmAncestor();
  TdmAncestor(const TdmAncestor&) = delete;
  TdmAncestor& operator=(const TdmAncestor&) = delete;

  // --- Components ----------------------------------------------------------------------
 private:
  TqxSrcJrnl srcJrnl_;  // declared first: the members built on it come later

 public:
  // The module's posting engine (the design's qxSrcJrnl component).
  TqxSrcJrnl& SrcJrnl() { return srcJrnl_; }
  TAccountNameDisplayManager& AccountNames() { return accountNames_; }
  TModifiedTest& ModifiedTest() { return modifiedTest_; }
  company::CompanyServices& Services() { return services_; }
  store::Database& Books() { return services_.CompanyDb(); }
  Prompts& GetPrompts() { return services_.GetPrompts(); }
  // The window around the module (null: none, as in tests of the module alone).
  void SetShell(EntryShell* shell) { shell_ = shell; }
  EntryShell* Shell() const { return shell_; }

  // --- State ---------------------------------------------------------------------------
  // False while a base operation runs; descendants' change handlers act only while true.
  bool Interactive = true;
  // Set by EnableUpdates, cleared by DisableUpdates; for descendants' own recomputations.
  bool UpdatesEnabled = false;
  bool Modified() const { return modifiedTest_.Modified(); }
  // Not modified, tracking on; a cancel of the transaction shown before is forgotten.
  void ResetModified() {
    modifiedTest_.ResetModified();
    cancelled_ = false;
  }
  bool CanClose() const { return canClose_; }
  bool Busy() const { return busy_; }
  bool Cancelled() const { return cancelled_; }
  bool JustStarted() const { return justStarted_; }
  Date DefaultDate() const { return defaultDate_; }
  int64_t CurrentControlAccount() const { return currentControlAccount_; }
  int64_t PreviousControlAccount() const { return previousControlAccount_; }
  // Fired with 0 after every successful save.
  std::function<void(int64_t)> OnTransactionSaved;
  // Fired after StartNewTransaction appended the header row.
  std::function<void()> OnNewControlRow;

  // --- Virtual operations ----------------------------------------------------------------
  // SaveIfNeeded found the transaction unmodified (give back a reserved reference).
  virtual void AbandonUnmodified() {}
  // The header's control account and the current line's account are both chosen.
  virtual bool ValidateAccounts();
  // The last word before saving (duplicate-reference questions).
  virtual bool CanSave(bool isExisting);
  // "Cost &Allocations": a descendant that distributes by point-of-entry sets calls
  // OpenPointOfEntryAllocation with its own fields, and says so in
  // OffersPointOfEntryAllocation (the command is shown only then).
  virtual void StartPointOfEntryAllocation() {}
  virtual bool OffersPointOfEntryAllocation() const { return false; }
  virtual void ShowTransaction(int64_t hTransaction);

  // --- Operations --------------------------------------------------------------------------
  void DisplayTransaction(int64_t hTransaction);
  void StartNewTransaction();
  bool SaveIfNeeded();
  bool SaveTransaction();
  bool NavigatePrior();
  bool NavigateNext();
  bool NavigateNew();
  bool IsFirstTransaction();
  // Asks, then deletes the shown transaction; true when it was deleted.
  bool DeleteCurrentTransaction();
  bool CancelChanges();
  void MarkEntryDeleted(int64_t hEntry);
  bool ConfirmDeleteLine(int64_t hEntry, std::string_view message = entry_text::kDeleteLine);
  void ClearDistribution(store::Field& entryHandleField);
  Money FillRemainder(store::Field& amountField, Money total);
  void SetControlAccount(int64_t hAccount);
  int64_t GetControlAccount() const;
  std::string GetReference() const;
  Date GetTransactionDate() const;
  TJrnlEnum JournalClass() const { return srcJrnl_.ControlFields.JournalClass(); }
  void SetJournalClass(TJrnlEnum c);
  bool ValidateTransactionDate(store::Field& dateField);
  bool CheckOpenPeriod(Date d);
  bool IsEntryInClosedPeriod(int64_t hEntry);
  bool IsTransactionInClosedPeriod(int64_t hTransaction);
  bool IsTransactionCleared(int64_t hTransaction);
  bool IsFundRaisingTransaction(int64_t hTransaction);
  bool ReferenceUsedForName(int64_t hName, int64_t hTransaction, const std::string& reference);
  bool ReferenceUsedForAccount(int64_t hAccount, int64_t hTransaction,
                               const std::string& reference);
  void OpenPointOfEntryAllocation(store::Field& entryHandleField, store::Field& accountField,
                                  store::Dataset& lines, store::Field& amountField, Money total);
  bool HasPointOfEntryAllocation() const {
    return OffersPointOfEntryAllocation() && shell_ && shell_->HasPointOfEntryWindow();
  }
  // Appends one line per share (account, amount) to the request's lines, in order, without
  // the remainder filling of a typed line; the transaction becomes modified.
  void AppendPointOfEntryLines(const PointOfEntryRequest& request,
                               const std::vector<std::pair<int64_t, Money>>& shares);
  void ShowInfo(std::string_view message) { GetPrompts().Information(message); }
  void DisableUpdates() { UpdatesEnabled = false; }
  void EnableUpdates() { UpdatesEnabled = true; }

  // The engine's handler of a refused deletion: a transaction others were made from stays;
  // one made from another may go.
  void qxSrcJrnlDeleteFail(bool& deleteAnyway, int64_t hTransaction, int64_t backLink,
                           int64_t forwardLink, TFailureType failureType);

  // Another dataset of the module whose amount fields take the automatic decimal point.
  void RegisterDataset(store::Dataset& dataset);
  // The handle of the shown transaction (0 for a new one).
  int64_t ThisTransaction() const;
  // The header's total.
  Money HeaderAmount() const;
  // Today as the engine sees it; SetClock fixes it (and DefaultDate) for tests.
  Date Today() const { return srcJrnl_.Today(); }
  void SetClock(std::function<Date()> today);

 protected:
  store::Dataset* Header() const { return srcJrnl_.DataSets.Control; }
  store::Dataset* Lines() const { return srcJrnl_.DataSets.Detail; }
  // Field of the header by name, falling back to the lines (the general journal binds the
  // control account to a line field); null when unbound or missing.
  store::Field* ControlField(const std::string& name) const;
  store::Field* DetailField(const std::string& name) const;

 private:
  class Flag;
  void Watch();
  void AttachAutoDecimal();
  bool DuplicateCheck(const std::string& sql, const store::Params& params);
  // Whether the first row the query (one handle as :h) finds is dated on or before the books
  // closed date; says so to the user when it is.
  bool StoredDateInClosedPeriod(std::optional<Date> stored);

  company::CompanyServices& services_;
  TAccountNameDisplayManager accountNames_;
  TModifiedTest modifiedTest_;
  EntryShell* shell_ = nullptr;
  bool canClose_ = true;
  bool busy_ = false;
  bool cancelled_ = false;
  bool justStarted_ = false;
  Date defaultDate_;
  int64_t currentControlAccount_ = 0;
  int64_t previousControlAccount_ = -1;
  struct Watched {
    store::Dataset* dataset;
    int observer;
  };
  std::vector<std::shared_ptr<Watched>> watched_;
  std::vector<store::Dataset*> amountDatasets_;
};

}  // namespace mb::journal
