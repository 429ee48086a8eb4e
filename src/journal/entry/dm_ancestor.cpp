/*
 * TdmAncestor drives a journal entry screen around the engine srcJrnl_ and the header and lines
 * datasets that Header() and Lines() give it. The constructor configures the engine and opens the
 * journal. ShowTransaction hooks change tracking and amount entry onto the datasets, then shows a
 * transaction. Each navigation first saves through SaveIfNeeded, then moves the engine, and starts
 * a blank transaction when the engine reports it is adding. busy_ blocks re-entry, canClose_ is
 * false while a save or move runs, modifiedTest_ holds the modified state, and queued line
 * deletions are cleared once each navigation ends.
 */
#include "journal/entry/dm_ancestor.h"

#include "core/errors.h"
#include "core/format.h"
#include "journal/auto_decimal.h"
#include "journal/balance_check.h"
#include "store/query.h"

namespace mb::journal {

// Sets a flag for a scope and puts back what it was.
class TdmAncestor::Flag {
 public:
  // The previous value is saved, so nested flags unwind in order. NavigatePrior sets busy_ true,
  // SaveIfNeeded sets it true again and puts back true, and NavigatePrior then puts back the
  // original value.
  Flag(bool& slot, bool value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Flag() { slot_ = saved_; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& slot_;
  bool saved_;
};

namespace {

// CanClose is false while a save or navigation runs and true again at its end, however it
// ends.
class ClosingHeld {
 public:
  explicit ClosingHeld(bool& canClose) : canClose_(canClose) { canClose_ = false; }
  ~ClosingHeld() { canClose_ = true; }
  ClosingHeld(const ClosingHeld&) = delete;
  ClosingHeld& operator=(const ClosingHeld&) = delete;

 private:
  bool& canClose_;
};

class BusyShown {
 public:
  // A null shell is allowed; no busy state is shown then.
  explicit BusyShown(EntryShell* shell) : shell_(shell) {
    if (shell_) shell_->ShowBusy(true);
  }
  ~BusyShown() {
    if (shell_) shell_->ShowBusy(false);
  }
  BusyShown(const BusyShown&) = delete;
  BusyShown& operator=(const BusyShown&) = delete;

 private:
  EntryShell* shell_;
};

}  // namespace

// --- Creation -----------------------------------------------------------------------------

TdmAncestor::TdmAncestor(company::CompanyServices& services)
    : srcJrnl_(services), services_(services), accountNames_(services), modifiedTest_(srcJrnl_) {
  // The engine as every entry module starts it; descendants change what they need.
  srcJrnl_.SetAllowAddNew(false);
  srcJrnl_.AllowZeroAmount = false;
  srcJrnl_.ReverseNegatives = false;
  srcJrnl_.ReversingEntry = false;
  srcJrnl_.SetUseJrnlClassToNavigate(false);
  srcJrnl_.ControlFields.AccountNumberType = TisDBCR::isDebit;
  srcJrnl_.DetailFields.AccountNumberType = TisDBCR::isDebit;
  srcJrnl_.ControlFields.SetJournalClass(TJrnlEnum::jeINVALID);
  // Engine delete failures are routed to qxSrcJrnlDeleteFail, which decides whether a linked
  // transaction is deleted anyway.
  srcJrnl_.OnDeleteFail = [this](bool& deleteAnyway, int64_t h, int64_t back, int64_t forward,
                                 TFailureType type) {
    qxSrcJrnlDeleteFail(deleteAnyway, h, back, forward, type);
  };
  modifiedTest_.SetModified(false);
  busy_ = false;
  srcJrnl_.SetIsAdding(false);

  // canClose_ stays false while setup runs and turns true only when the constructor completes.
  canClose_ = false;
  if (!services_.CompanyOpen()) throw Error("No company is open");
  previousControlAccount_ = -1;
  srcJrnl_.OpenJournal();
  const Date booksClosed = services_.PostingLockDate();
  // The engine gets the posting lock date only when one is set.
  if (!booksClosed.IsEmpty()) srcJrnl_.SetBooksClosedDate(booksClosed);
  // The default date is taken after the books-closed date is given to the engine.
  // ValidateTransactionDate corrects bad dates toward it.
  defaultDate_ = srcJrnl_.DefaultTransactionDate();
  srcJrnl_.ControlFields.UserId = services_.UserId().Value();
  canClose_ = true;
}

// Observers are removed only from datasets still alive; a Destroyed event has already nulled the
// others.
TdmAncestor::~TdmAncestor() {
  for (const auto& w : watched_)
    if (w->dataset) w->dataset->RemoveObserver(w->observer);
}

// The default date comes from the engine's clock, so it is recomputed whenever the clock is
// replaced.
void TdmAncestor::SetClock(std::function<Date()> today) {
  srcJrnl_.SetClock(std::move(today));
  defaultDate_ = srcJrnl_.DefaultTransactionDate();
}

// Every field change of the bound datasets goes to the change tracker.
void TdmAncestor::Watch() {
  // Repeated calls from ShowTransaction and StartNewTransaction add no second observer to a
  // dataset that is already watched.
  for (store::Dataset* ds : {Header(), Lines()}) {
    if (!ds) continue;
    bool known = false;
    for (const auto& w : watched_) known = known || w->dataset == ds;
    if (known) continue;
    auto entry = std::make_shared<Watched>(Watched{ds, 0});
    // The callback holds the entry weakly, so it does nothing once watched_ no longer owns the
    // entry.
    std::weak_ptr<Watched> weak = entry;
    entry->observer = ds->AddObserver([this, weak](const store::DataChangeEvent& e) {
      auto w = weak.lock();
      if (!w || !w->dataset) return;
      if (e.change == store::DataChange::Destroyed) {
        w->dataset = nullptr;
      } else if (e.change == store::DataChange::FieldChanged && e.field >= 0 &&
                 e.field < w->dataset->FieldCount()) {
        modifiedTest_.TrackChange(*w->dataset, &w->dataset->FieldAt(e.field));
      }
    });
    watched_.push_back(entry);
  }
}

void TdmAncestor::RegisterDataset(store::Dataset& dataset) { amountDatasets_.push_back(&dataset); }

// This runs on every ShowTransaction and replaces each money or BCD data field's OnSetText. Fields
// of the registered datasets, the header and the lines all get the entry-module rule.
void TdmAncestor::AttachAutoDecimal() {
  Registry& registry = services_.Context().registry;
  std::vector<store::Dataset*> all = amountDatasets_;
  all.push_back(Header());
  all.push_back(Lines());
  for (store::Dataset* ds : all) {
    if (!ds) continue;
    for (int i = 0; i < ds->FieldCount(); ++i) {
      store::Field& f = ds->FieldAt(i);
      if (!f.IsData() || !TakesAmountEntryRule(f)) continue;
      // The registry is captured by reference and read at each entry, so a changed switch applies
      // without reattaching.
      f.OnSetText = [&registry](store::Field& field, std::string_view text) {
        EnterAmountText(field, text, registry, AmountEntryKind::EntryModule);
      };
    }
  }
}

// --- Fields -------------------------------------------------------------------------------

store::Field* TdmAncestor::ControlField(const std::string& name) const {
  // The header is searched first, so a name present in both datasets resolves to the header field.
  // An inactive header falls through to the lines.
  if (name.empty()) return nullptr;
  if (store::Dataset* h = Header(); h && h->Active())
    if (store::Field* f = h->FindField(name)) return f;
  return DetailField(name);
}

store::Field* TdmAncestor::DetailField(const std::string& name) const {
  if (name.empty()) return nullptr;
  store::Dataset* l = Lines();
  return l && l->Active() ? l->FindField(name) : nullptr;
}

int64_t TdmAncestor::ThisTransaction() const {
  // A missing field gives 0, which SaveIfNeeded treats as a transaction not yet stored.
  store::Field* f = ControlField(srcJrnl_.LinkingFields.hThisTransaction);
  return f ? f->AsInteger() : 0;
}

Money TdmAncestor::HeaderAmount() const {
  store::Field* f = ControlField(srcJrnl_.ControlFields.Amount);
  return f ? f->AsMoney() : Money();
}

int64_t TdmAncestor::GetControlAccount() const { return srcJrnl_.NavigationAccount(); }

std::string TdmAncestor::GetReference() const {
  store::Field* f = ControlField(srcJrnl_.ControlFields.Reference);
  return f ? f->AsString() : std::string();
}

Date TdmAncestor::GetTransactionDate() const {
  store::Field* f = ControlField(srcJrnl_.ControlFields.DateOfTransaction);
  return f ? f->AsDate() : Date();
}

void TdmAncestor::SetJournalClass(TJrnlEnum c) {
  if (c == srcJrnl_.ControlFields.JournalClass()) return;
  srcJrnl_.ControlFields.SetJournalClass(c);
}

// --- Virtual operations -----------------------------------------------------------------

bool TdmAncestor::ValidateAccounts() {
  store::Field* control = ControlField(srcJrnl_.ControlFields.AccountNumber);
  store::Field* line = DetailField(srcJrnl_.DetailFields.AccountNumber);
  // Only the current line is checked, and both accounts must be positive handles.
  return control && line && control->AsInteger() > 0 && line->AsInteger() > 0;
}

bool TdmAncestor::CanSave(bool /*isExisting*/) { return true; }

void TdmAncestor::ShowTransaction(int64_t hTransaction) {
  Watch();
  AttachAutoDecimal();
  // A positive handle is shown. Otherwise, a header with a zero amount moves on through
  // NavigateNext, which returns at once when the engine is adding, because ResetModified has just
  // cleared the modified state.
  if (hTransaction > 0) {
    DisplayTransaction(hTransaction);
  } else if (HeaderAmount().IsZero()) {
    ResetModified();
    NavigateNext();
  }
}

// --- Showing and starting -----------------------------------------------------------------

void TdmAncestor::DisplayTransaction(int64_t hTransaction) {
  // Modified is reset after the load, so values the engine writes while loading do not count as
  // edits.
  ClosingHeld held(canClose_);
  srcJrnl_.GotoTransaction(hTransaction);
  ResetModified();
}

void TdmAncestor::StartNewTransaction() {
  Watch();
  store::Dataset* header = Header();
  store::Dataset* lines = Lines();
  if (!header || !lines) throw Error("The entry module has not bound its datasets to the engine");
  // Deletions queued for the previous transaction must not carry over to the new one.
  srcJrnl_.ClearQueuedDeletions();
  header->Close();
  lines->Close();
  srcJrnl_.ReversingEntry = false;

  header->Open();
  header->Append();
  // Defaults filled by OnNewControlRow are posted, then ResetModified keeps them from counting as
  // edits. The lines open only after the engine starts the transaction.
  if (OnNewControlRow) OnNewControlRow();
  if (header->Editing()) header->Post();
  ResetModified();

  srcJrnl_.NewTransaction();
  justStarted_ = true;
  lines->Open();
}

// --- Saving -------------------------------------------------------------------------------

bool TdmAncestor::SaveIfNeeded() {
  ClosingHeld held(canClose_);
  Flag busy(busy_, true);
  if (!Modified()) AbandonUnmodified();
  bool result = true;
  const int64_t hThis = ThisTransaction();
  // A new transaction that was never modified, or any transaction after CancelChanges, is not
  // saved. An existing one (hThis > 0) goes through the save even when unmodified.
  if (!cancelled_ && (Modified() || hThis > 0)) {
    if (CanSave(hThis != 0)) {
      result = SaveTransaction();
      if (result) {
        if (shell_) shell_->RefreshRegisters();
        if (OnTransactionSaved) OnTransactionSaved(0);
      }
    } else {
      result = false;
    }
  }
  // justStarted_ is cleared whatever the outcome, which is why NavigateNext reads it beforehand.
  justStarted_ = false;
  return result;
}

bool TdmAncestor::SaveTransaction() {
  Flag interactive(Interactive, false);
  store::Dataset* lines = Lines();
  if (!lines) throw Error("The entry module has not bound its datasets to the engine");
  // A line still being typed counts.
  if (lines->Active()) lines->CheckBrowseMode();
  if (!lines->Active() || lines->IsEmpty()) {
    ShowInfo(entry_text::kMustDistribute);
    return false;
  }
  // General journal entries skip the account check.
  if (JournalClass() != TJrnlEnum::jeGENJRNL && !ValidateAccounts()) {
    ShowInfo(entry_text::kAssignAccounts);
    return false;
  }
  try {
    return srcJrnl_.SaveTransaction();
  } catch (const AbortError&) {
    throw;
  } catch (const TSrcJrnlException& e) {
    // Out of balance is the one engine error turned into a message and a false result. Any other
    // error is wrapped with the method name, and aborts pass through unchanged.
    if (e.ErrorNumber() == src_jrnl_error::kOutOfBalance) {
      ShowInfo(entry_text::kMustBalance);
      if (lines->Active()) lines->First();
      return false;
    }
    throw Error(Sprintf("An exception %s was raised in %s", std::string(e.what()),
                        "TdmAncestor.SaveTransaction"));
  } catch (const std::exception& e) {
    throw Error(Sprintf("An exception %s was raised in %s", std::string(e.what()),
                        "TdmAncestor.SaveTransaction"));
  }
}

// This always returns true; it only marks the changes cancelled when there are any.
bool TdmAncestor::CancelChanges() {
  if (Modified()) {
    srcJrnl_.ClearQueuedDeletions();
    cancelled_ = true;
  }
  return true;
}

// --- Navigation ---------------------------------------------------------------------------

bool TdmAncestor::NavigatePrior() {
  // A call made while busy reports success without moving; NavigateNew reports false in the same
  // case.
  if (busy_) return true;
  ClosingHeld held(canClose_);
  BusyShown cursor(shell_);
  Flag busy(busy_, true);
  bool result = false;
  try {
    result = SaveIfNeeded();
    if (result) {
      srcJrnl_.ReversingEntry = false;
      result = srcJrnl_.PriorTransaction();
      ResetModified();
      if (srcJrnl_.IsAdding()) StartNewTransaction();
    }
  } catch (...) {
    srcJrnl_.ClearQueuedDeletions();
    throw;
  }
  srcJrnl_.ClearQueuedDeletions();
  return result;
}

bool TdmAncestor::NavigateNext() {
  if (busy_) return true;
  // Already on a blank new transaction with nothing typed: there is nothing to save or move to.
  if (srcJrnl_.IsAdding() && !Modified()) return true;
  ClosingHeld held(canClose_);
  BusyShown cursor(shell_);
  Flag busy(busy_, true);
  bool result = false;
  try {
    const bool wasJustStarted = justStarted_;
    result = SaveIfNeeded();
    if (result) {
      srcJrnl_.ReversingEntry = false;
      // A transaction just started and now saved stays shown.
      if (!wasJustStarted) result = srcJrnl_.NextTransaction();
      ResetModified();
      if (srcJrnl_.IsAdding()) {
        StartNewTransaction();
      } else {
        justStarted_ = false;
      }
    }
  } catch (...) {
    srcJrnl_.ClearQueuedDeletions();
    throw;
  }
  srcJrnl_.ClearQueuedDeletions();
  return result;
}

bool TdmAncestor::NavigateNew() {
  if (busy_) return false;
  ClosingHeld held(canClose_);
  Flag busy(busy_, true);
  const bool result = SaveIfNeeded();
  if (result) {
    srcJrnl_.NewTransaction();
    StartNewTransaction();
  }
  return result;
}

bool TdmAncestor::IsFirstTransaction() { return srcJrnl_.Navigator().IsFirst(); }

// --- Deleting -----------------------------------------------------------------------------

bool TdmAncestor::DeleteCurrentTransaction() {
  Flag interactive(Interactive, false);
  // Declining the prompt changes nothing and returns false.
  if (!GetPrompts().YesNo(entry_text::kConfirmDelete)) return false;
  // A refused deletion leaves the shown transaction, its pending line deletions included,
  // as it was.
  if (!srcJrnl_.DeleteTransaction()) return false;
  srcJrnl_.ClearQueuedDeletions();
  if (srcJrnl_.IsAdding()) StartNewTransaction();
  ResetModified();
  if (shell_) shell_->RefreshRegisters();
  return true;
}

void TdmAncestor::qxSrcJrnlDeleteFail(bool& deleteAnyway, int64_t /*hTransaction*/,
                                      int64_t backLink, int64_t forwardLink,
                                      TFailureType failureType) {
  // Only linked failures are handled. A forward link refuses the deletion with a message, a back
  // link alone allows it, and with neither link deleteAnyway stays as the engine set it.
  if (failureType != TFailureType::ftLinked) return;
  if (forwardLink != 0) {
    ShowInfo(entry_text::kLinked);
    deleteAnyway = false;
  } else if (backLink != 0) {
    deleteAnyway = true;
  }
}

void TdmAncestor::MarkEntryDeleted(int64_t hEntry) {
  // A line never stored (handle 0 or below) queues nothing but still marks the transaction
  // modified.
  if (hEntry > 0) srcJrnl_.QueueEntryDeletion(hEntry);
  modifiedTest_.SetModified(true);
}

bool TdmAncestor::ConfirmDeleteLine(int64_t hEntry, std::string_view message) {
  Flag interactive(Interactive, false);
  if (!GetPrompts().YesNo(message.empty() ? entry_text::kDeleteLine : message)) return false;
  MarkEntryDeleted(hEntry);
  return true;
}

void TdmAncestor::ClearDistribution(store::Field& entryHandleField) {
  store::Dataset& lines = entryHandleField.Owner();
  if (!lines.Active()) return;
  // An unposted inserted row is cancelled rather than queued, and an edited row is posted. Rows
  // are then deleted from the first, each with its stored handle queued.
  store::ControlsDisabler quiet(lines);
  if (lines.State() == store::DatasetState::Insert) lines.Cancel();
  if (lines.Editing()) lines.Post();
  lines.First();
  while (lines.RecordCount() > 0 && !lines.IsEmpty()) {
    MarkEntryDeleted(entryHandleField.AsInteger());
    lines.Delete();
  }
}

// --- Amounts ------------------------------------------------------------------------------

Money TdmAncestor::FillRemainder(store::Field& amountField, Money total) {
  Flag interactive(Interactive, false);
  // While the engine loads a transaction, line amounts are left alone and zero is returned.
  if (modifiedTest_.EngineLoading()) return Money();
  store::Dataset& lines = amountField.Owner();
  store::Dataset* header = Header();
  if (!header || !lines.Active()) return Money();
  // What the line held before: a line that already has an amount keeps it.
  const Money before = amountField.AsMoney();
  const bool wasEditing = lines.Editing();
  const bool inserting = lines.State() == store::DatasetState::Insert;
  // InBalance runs for its effect: an editing line is posted with amount 0, so DetailTotal then
  // sums only the other lines. With a header of 100 and other lines of 30 and 20, remainder is 50.
  // An empty line receives 50, while a line that held 40 keeps 40 and 50 is still returned.
  TBalanceCheck check(*header, lines, srcJrnl_.ControlFields.Amount, amountField.Name());
  check.InBalance();
  const Money others = check.DetailTotal();
  const Money remainder = total.IsZero() ? others : total - others;
  const Money wanted = before > Money() ? before : remainder;
  // An editing or inserting line had its amount zeroed by the check, so it is written back even
  // when the wanted value matches.
  if (wasEditing || inserting || amountField.AsMoney() != wanted) {
    if (!lines.Editing()) lines.Edit();
    amountField.Set(Value(wanted));
  }
  if (lines.Editing()) lines.Post();
  return remainder;
}

// --- Control account ----------------------------------------------------------------------

void TdmAncestor::SetControlAccount(int64_t hAccount) {
  // Zero is ignored. With the engine navigating 5, setting 7 gives previous 5 and current 7; when
  // the engine reports -1, previous becomes 7 as well.
  if (hAccount == 0) return;
  const int64_t navigating = srcJrnl_.NavigationAccount();
  previousControlAccount_ = navigating == -1 ? hAccount : navigating;
  currentControlAccount_ = hAccount;
  srcJrnl_.SetNavigationAccount(hAccount);
}

// --- Dates --------------------------------------------------------------------------------

bool TdmAncestor::ValidateTransactionDate(store::Field& dateField) {
  const Date d = dateField.AsDate();
  if (d.IsEmpty() || modifiedTest_.EngineLoading()) return true;
  // The corrections below must not run the field's own handlers again.
  auto validate = std::exchange(dateField.OnValidate, nullptr);
  auto change = std::exchange(dateField.OnChange, nullptr);
  struct Restore {
    store::Field& f;
    std::function<void(store::Field&, const Value&)>& v;
    std::function<void(store::Field&)>& c;
    ~Restore() {
      f.OnValidate = std::move(v);
      f.OnChange = std::move(c);
    }
  } restore{dateField, validate, change};
  auto correct = [&](Date to) {
    store::Dataset& ds = dateField.Owner();
    if (!ds.Editing()) ds.Edit();
    dateField.Set(Value(to));
  };
  const Date closed = srcJrnl_.BooksClosedDate();
  // A date after the closed date fails only when too far ahead, and is then corrected to the
  // earlier of today and the default date.
  if (d > closed) {
    const bool ok = CheckOpenPeriod(d);
    if (!ok) {
      const Date today = Today();
      correct(today > defaultDate_ ? defaultDate_ : today);
    }
    return ok;
  }
  ShowInfo(std::string(entry_text::kBeforeBooksClose) + closed.ToUs());
  // A date on or before the closed date becomes the default date when that is later, otherwise the
  // day after the closed date.
  correct(defaultDate_ > closed ? defaultDate_ : closed.AddDays(1));
  return false;
}

bool TdmAncestor::CheckOpenPeriod(Date d) {
  // Every check result other than TooFarAhead passes.
  if (srcJrnl_.CheckDate(d) != TqxSrcJrnl::DateCheck::TooFarAhead) return true;
  ShowInfo(entry_text::kTooManyMonths);
  return false;
}

// --- Checks on stored transactions ----------------------------------------------------------

bool TdmAncestor::IsEntryInClosedPeriod(int64_t hEntry) {
  return StoredDateInClosedPeriod(srcJrnl_.Store().EntryDate(hEntry));
}

bool TdmAncestor::IsTransactionInClosedPeriod(int64_t hTransaction) {
  return StoredDateInClosedPeriod(srcJrnl_.Store().TransactionDate(hTransaction));
}

bool TdmAncestor::StoredDateInClosedPeriod(std::optional<Date> stored) {
  // The engine's date window decides; a row that is gone is in no period.
  if (!stored || srcJrnl_.CheckDate(*stored) != TqxSrcJrnl::DateCheck::OnOrBeforeBooksClosed)
    return false;
  ShowInfo(entry_text::kClosedPeriod);
  return true;
}

bool TdmAncestor::IsFundRaisingTransaction(int64_t hTransaction) {
  // The class of the transaction's first row in key order decides.
  const Value cls = Books().ScalarValue(
      "SELECT \"Hkey_JournalClass\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :hTrans "
      "ORDER BY \"Key_Transaction\", \"Pkey_Journal\" LIMIT 1",
      {{"hTrans", Value(hTransaction)}});
  if (cls.IsEmpty()) return false;
  const TJrnlEnum member = JrnlClassOfNumber(cls.AsInteger());
  return member == TJrnlEnum::jePLEDGEPAYMENT || member == TJrnlEnum::jeCASHGIFT;
}

bool TdmAncestor::IsTransactionCleared(int64_t hTransaction) {
  store::Query q(Books(),
                 "SELECT * FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = "
                 ":hTransaction");
  q.SetParam("hTransaction", Value(hTransaction));
  q.Open();
  bool cleared = false;
  if (!q.IsEmpty()) {
    // A cleared date on the debit side, or either cleared flag, counts as cleared.
    cleared = !q.FieldByName("DebitDateCleared").IsNull() ||
              q.FieldByName("DebitIsCleared").AsBool() || q.FieldByName("CreditIsCleared").AsBool();
  }
  q.Close();
  const bool fundRaising = IsFundRaisingTransaction(hTransaction);
  // A cleared fund-raising transaction gets only the fund-raising message. An uncleared one is
  // still refused, with no message.
  if (cleared && fundRaising) {
    ShowInfo(entry_text::kFundRaising);
    return true;
  }
  if (cleared) {
    ShowInfo(entry_text::kCleared);
    return true;
  }
  return fundRaising;
}

// --- Duplicate references -----------------------------------------------------------------

bool TdmAncestor::DuplicateCheck(const std::string& sql, const store::Params& params) {
  // The reference is a bound value: whatever the user typed is compared, never run.
  return Books().ScalarValue(sql, params).AsString() == "1";
}

namespace {

// The same reference, letter case included. The first comparison, in the collation of the
// case-insensitive ReferenceIdx, lets that index find the few rows holding the reference;
// the second keeps only those whose case matches too.
constexpr std::string_view kSameReference =
    "\"Reference\" = :reference COLLATE NOCASE AND \"Reference\" = :reference";

}  // namespace

bool TdmAncestor::ReferenceUsedForName(int64_t hName, int64_t hTransaction,
                                       const std::string& reference) {
  // The transaction's own rows are excluded, so saving it again does not find its own reference.
  return DuplicateCheck("SELECT '1' FROM \"qxJournal_V1\" WHERE (\"Fkey_Name\" = :hName) AND " +
                            std::string(kSameReference) +
                            " AND \"Key_Transaction\" <> :hTransaction",
                        {{"hName", Value(hName)},
                         {"reference", Value(reference)},
                         {"hTransaction", Value(hTransaction)}});
}

bool TdmAncestor::ReferenceUsedForAccount(int64_t hAccount, int64_t hTransaction,
                                          const std::string& reference) {
  // The account may sit on either the debit or the credit side of a row.
  return DuplicateCheck(
      "SELECT '1' FROM \"qxJournal_V1\" WHERE ((\"FKey_AccountNumber_Debit\" = :hAccount) OR "
      "(\"FKey_AccountNumber_Credit\" = :hAccount)) AND " +
          std::string(kSameReference) + " AND \"Key_Transaction\" <> :hTransaction",
      {{"hAccount", Value(hAccount)},
       {"reference", Value(reference)},
       {"hTransaction", Value(hTransaction)}});
}

// --- Point-of-entry allocation --------------------------------------------------------------

void TdmAncestor::OpenPointOfEntryAllocation(store::Field& entryHandleField,
                                             store::Field& accountField, store::Dataset& lines,
                                             store::Field& amountField, Money total) {
  // A zero total leaves the existing distribution untouched.
  if (total.IsZero()) {
    ShowInfo(entry_text::kNothingToDistribute);
    return;
  }
  // Declining removal keeps the existing lines and opens nothing.
  if (lines.Active() && !lines.IsEmpty() && !GetPrompts().YesNo(entry_text::kRemoveDistribution))
    return;
  ClearDistribution(entryHandleField);
  // Without a point-of-entry window, the distribution is still cleared but nothing is opened.
  if (shell_ && shell_->HasPointOfEntryWindow())
    shell_->OpenPointOfEntryWindow(
        PointOfEntryRequest{&accountField, &lines, &amountField, total, this});
}

void TdmAncestor::AppendPointOfEntryLines(const PointOfEntryRequest& request,
                                          const std::vector<std::pair<int64_t, Money>>& shares) {
  if (!request.lines || !request.accountField || !request.amountField)
    throw Error("A point-of-entry distribution needs the lines, account and amount fields");
  store::Dataset& lines = *request.lines;
  Flag quiet(Interactive, false);
  if (!lines.Active()) lines.Open();
  // Any pending line edit is finished before the first append.
  lines.CheckBrowseMode();
  // Each share becomes one posted line in the given order, with the amount set before the account.
  // The lines end on their first row.
  for (const auto& [account, amount] : shares) {
    lines.Append();
    request.amountField->Set(Value(amount));
    request.accountField->Set(Value(account));
    lines.Post();
  }
  lines.First();
}

}  // namespace mb::journal
