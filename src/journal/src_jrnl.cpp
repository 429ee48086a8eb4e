/*
 * Implements the journal engine that turns bound header and lines datasets into journal rows.
 * Resolve looks up the bound fields afresh for each operation. SaveTransaction checks line limits,
 * dates and balance, DecideWrites settles every header row before anything is written, and
 * WriteDecided writes them in one scope through WriteTransaction, which posts the rows, the memo,
 * the fund balancing and any reversing copy. Loading fills the datasets from stored rows and
 * remembers the header so a later save can tell whether it changed. A cached copy of the chart,
 * guarded by a change stamp and a fingerprint, is reused between saves; deleting, copying and
 * rebuilding share the same removal and balancing helpers.
 */
#include "journal/src_jrnl.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <sqlite3.h>

#include "core/format.h"
#include "core/settings.h"
#include "store/key_counters.h"
#include "store/mem_table.h"
#include "store/schema.h"

namespace mb::journal {

namespace {

using store::Dataset;
using store::Field;

// A bound field: in the header dataset, or (for a header binding the header lacks) in the
// lines, where it is read from the current line.
struct FieldRef {
  Field* field = nullptr;
  bool inLines = false;
  explicit operator bool() const { return field != nullptr; }
  // An unbound reference reads as an empty value and as 0, so optional bindings can be read
  // without a check.
  Value Get() const { return field ? field->Get() : Value(); }
  int64_t Int() const { return field ? field->Get().AsInteger() : 0; }
};

// An empty value matches only another empty one; for the rest, Compare decides.
bool SameValue(const Value& a, const Value& b) {
  return a.IsEmpty() == b.IsEmpty() && Value::Compare(a, b) == 0;
}

// Sets a field of the dataset's current row when its value differs, posting at once.
void SetAndPost(Dataset& ds, Field& f, const Value& v) {
  // An unchanged value writes nothing and never puts the row into edit state. A row the caller is
  // already editing is left in edit for the caller to post.
  if (SameValue(f.Get(), v)) return;
  const bool wasEditing = ds.Editing();
  if (!wasEditing) ds.Edit();
  f.Set(v);
  if (!wasEditing) ds.Post();
}

// Any pending edit is cancelled first. A MemTable is emptied at once; any other dataset is emptied
// row by row from its first row.
void EmptyDataset(Dataset& ds) {
  if (!ds.Active()) ds.Open();
  if (ds.Editing()) ds.Cancel();
  if (auto* mem = dynamic_cast<store::MemTable*>(&ds)) {
    mem->EmptyTable();
    return;
  }
  ds.First();
  while (!ds.IsEmpty()) ds.Delete();
}

// The number of rows of a dataset, or of those the predicate accepts at the current row.
int CountLines(Dataset& ds, const std::function<bool()>& accept = {}) {
  // Leaves the dataset at Eof, so callers must call First again before walking it.
  int n = 0;
  ds.First();
  while (!ds.Eof()) {
    if (!accept || accept()) ++n;
    ds.Next();
  }
  return n;
}

// Binding and setup mistakes are thrown with the programming error number rather than shown to the
// user.
[[noreturn]] void Programming(const std::string& message) {
  throw TSrcJrnlException(message, src_jrnl_error::kProgramming);
}

// Pauses the navigator for a scope.
class NavigatorPause {
 public:
  // Resume runs on every exit, exceptions included, so a failed load never leaves the navigator
  // paused.
  explicit NavigatorPause(TMemNavSrcJrnlNavigator& n) : n_(n) { n_.Pause(); }
  ~NavigatorPause() { n_.Resume(); }
  NavigatorPause(const NavigatorPause&) = delete;
  NavigatorPause& operator=(const NavigatorPause&) = delete;

 private:
  TMemNavSrcJrnlNavigator& n_;
};

}  // namespace

// The fields of the current bindings, looked up once per operation.
struct TqxSrcJrnl::Bound {
  Dataset* header = nullptr;
  Dataset* lines = nullptr;
  FieldRef controlAccount, name, amount, date, memo, reference;
  Field* lineAccount = nullptr;
  Field* lineAmount = nullptr;
  Field* description = nullptr;
  Field* hThisEntry = nullptr;
  Field* hThisTransaction = nullptr;
  Field* hSourceEntry = nullptr;
  Field* hSourceTransaction = nullptr;

  // A null handle field reads as 0, the value a save takes to mean a new transaction.
  int64_t HeaderHandle() const {
    return hThisTransaction && !hThisTransaction->IsNull() ? hThisTransaction->AsInteger() : 0;
  }
};

// The handles a save wrote into the datasets, to put back when the save does not land.
struct TqxSrcJrnl::HandleUndo {
  // One change made by a save: the dataset, the row's bookmark, the field and the value it held
  // before.
  struct Item {
    Dataset* ds;
    store::Bookmark where;
    Field* field;
    Value old;
  };
  std::vector<Item> items;

  // Only fields whose value actually changes are recorded, so Restore puts back exactly what the
  // save wrote.
  void Set(Dataset& ds, Field& f, const Value& v) {
    if (SameValue(f.Get(), v)) return;
    items.push_back({&ds, ds.GetBookmark(), &f, f.Get()});
    SetAndPost(ds, f, v);
  }
  void Restore() {
    // Restored newest first, so a field set twice ends with its oldest value.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      try {
        // A pending edit of the dataset is dropped before its row is sought and put back.
        if (it->ds->Editing()) it->ds->Cancel();
        if (it->ds->GotoBookmark(it->where)) SetAndPost(*it->ds, *it->field, it->old);
      } catch (const std::exception&) {
        // A row the caller removed meanwhile has nothing left to put back.
      }
    }
    items.clear();
  }
};

void TqxSrcJrnl::TControlFields::SetJournalClass(TJrnlEnum c) {
  // Setting the class it already has raises no notification.
  if (c == journalClass_) return;
  const TJrnlEnum old = journalClass_;
  journalClass_ = c;
  owner_.ClassChanged(old, c);
}

TqxSrcJrnl::TqxSrcJrnl(company::CompanyServices& services)
    : ControlFields(*this),
      services_(services),
      db_(services.CompanyDb()),
      store_(db_),
      navigator_(db_),
      accumulator_(accountMap_),
      progress_(&services.Context().progress) {
  // Navigation starts on the range of jeINVALID until a class is chosen.
  navigator_.SetClassRange(JrnlRangeStart(TJrnlEnum::jeINVALID),
                           JrnlRangeEnd(TJrnlEnum::jeINVALID));
}

TqxSrcJrnl::~TqxSrcJrnl() {
  // The datasets belong to the module; the engine leaves them as they are.
}

// Keeps the engine's class object, the navigator's range and any listener in step with the class
// set through ControlFields.
void TqxSrcJrnl::ClassChanged(TJrnlEnum oldClass, TJrnlEnum newClass) {
  jrnlClass_.SetJournalClass(newClass);
  navigator_.SetClassRange(JrnlRangeStart(newClass), JrnlRangeEnd(newClass));
  if (AfterJournalClassChange) AfterJournalClassChange(TJournalEvent{oldClass, newClass});
}

bool TqxSrcJrnl::AllowAddNew() const { return navigator_.AllowAddNew(); }
void TqxSrcJrnl::SetAllowAddNew(bool allow) { navigator_.SetAllowAddNew(allow); }

int TqxSrcJrnl::NavigationMode() const {
  // Class navigation, or a negative account meaning none, shows the whole range; otherwise the
  // account is matched on the side the control fields give.
  if (useClassToNavigate_ || navigator_.Account() < 0)
    return TSrcJrnlNavigatorDataSource::kAllOfRange;
  return ControlFields.AccountNumberType == TisDBCR::isDebit
             ? TSrcJrnlNavigatorDataSource::kAccountAsDebit
             : TSrcJrnlNavigatorDataSource::kAccountAsCredit;
}

void TqxSrcJrnl::SetUseJrnlClassToNavigate(bool on) {
  useClassToNavigate_ = on;
  navigator_.SetAccount(navigator_.Account(), NavigationMode());
}

// Makes the same choice as NavigationMode, but for the account being set rather than the current
// one.
void TqxSrcJrnl::SetNavigationAccount(int64_t account) {
  const int mode = useClassToNavigate_ || account < 0
                       ? TSrcJrnlNavigatorDataSource::kAllOfRange
                       : (ControlFields.AccountNumberType == TisDBCR::isDebit
                              ? TSrcJrnlNavigatorDataSource::kAccountAsDebit
                              : TSrcJrnlNavigatorDataSource::kAccountAsCredit);
  navigator_.SetAccount(account, mode);
}

int64_t TqxSrcJrnl::NavigationAccount() const { return navigator_.Account(); }

// The SuperAdmin answer is read afresh after any change; leaving batch mode also drops the cached
// chart so the next save reads it.
void TqxSrcJrnl::SetBatch(bool batch) {
  batch_ = batch;
  batchSuperAdmin_.reset();
  if (!batch) accountMap_.Clear();
}

bool TqxSrcJrnl::SuperAdmin() {
  // The override is a maintenance tool of the supervisor: it counts only in debug mode,
  // whatever a user writes into the settings.
  if (!services_.DebugMode()) return false;
  // In batch mode the setting is read once and reused until SetBatch is called again.
  if (batch_ && batchSuperAdmin_) return *batchSuperAdmin_;
  const bool on = services_.Context().registry.ReadBool(reg::kAccountingKey, "DebugOptions",
                                                        "SuperAdmin", false);
  if (batch_) batchSuperAdmin_ = on;
  return on;
}

Date TqxSrcJrnl::Today() const { return today_ ? today_() : Date::Today(); }

// Each open reads the lock date and the user again. With no lock date, booksClosed_ keeps its
// earlier value, and SaveTransaction refuses while that is still the not-set value.
bool TqxSrcJrnl::OpenJournal() {
  if (!db_.IsOpen()) Programming("The company's books are not open");
  store_.EnsureTables();
  open_ = true;
  KeepOpen = false;
  const Date lock = services_.PostingLockDate();
  if (!lock.IsEmpty()) booksClosed_ = lock;
  ControlFields.UserId = services_.UserId().Value();
  return true;
}

Date TqxSrcJrnl::DefaultTransactionDate() const {
  const Date today = Today();
  // A today on or before the lock date moves to the day after the lock, the first date a new entry
  // may take.
  if (booksClosed_ != BooksClosedNotSet() && today <= booksClosed_) return booksClosed_.AddDays(1);
  return today;
}

TqxSrcJrnl::DateCheck TqxSrcJrnl::CheckDate(Date d) const {
  // The window runs from the day after booksClosed_ to kOpenPeriodMonths months past it,
  // inclusive.
  if (d <= booksClosed_) return DateCheck::OnOrBeforeBooksClosed;
  if (d > booksClosed_.AddMonths(kOpenPeriodMonths)) return DateCheck::TooFarAhead;
  return DateCheck::InWindow;
}

bool TqxSrcJrnl::DateInWindow(Date d, bool showMessage) {
  const DateCheck c = CheckDate(d);
  if (c == DateCheck::InWindow) return true;
  if (showMessage) {
    services_.GetPrompts().Information(c == DateCheck::OnOrBeforeBooksClosed
                                           ? src_jrnl_text::kBeforeBooksClosed
                                           : src_jrnl_text::kTooFarAhead);
  }
  return false;
}

std::optional<Date> TqxSrcJrnl::StoredDate(int64_t hTransaction) {
  // Handles of 0 or below are unsaved and have no stored date.
  if (hTransaction <= 0) return std::nullopt;
  return store_.TransactionDate(hTransaction);
}

// Looks each bound name up every time. Control fields prefer the header and fall back to the
// lines; a missing required binding, or a name found in no allowed dataset, throws a programming
// error.
TqxSrcJrnl::Bound TqxSrcJrnl::Resolve(bool forSave) const {
  Bound b;
  b.header = DataSets.Control;
  b.lines = DataSets.Detail;
  if (!b.header) Programming("SrcJrnl.DataSets.Control has not been set");
  if (!b.lines) Programming("SrcJrnl.DataSets.Detail has not been set");
  if (!b.header->Active()) b.header->Open();
  // Only a save treats closed lines as an error; every other caller gets them opened.
  if (forSave && !b.lines->Active())
    throw TSrcJrnlException(
        Sprintf("Cannot save transaction: DataSet %s is closed", b.lines->Name()),
        src_jrnl_error::kDetailClosed);
  if (!b.lines->Active()) b.lines->Open();

  auto control = [&](const std::string& name, const char* designName, bool required) -> FieldRef {
    if (name.empty()) {
      if (required)
        Programming(
            Sprintf("A required field %s, has not been set in SrcJrnl.ControlFields", designName));
      return {};
    }
    // A control field the header lacks is read from the lines' current row and marked inLines.
    if (Field* f = b.header->FindField(name)) return {f, false};
    if (Field* f = b.lines->FindField(name)) return {f, true};
    Programming(Sprintf("The field %s of SrcJrnl.ControlFields is in neither dataset", name));
  };
  auto detail = [&](const std::string& name, const char* designName, bool required) -> Field* {
    if (name.empty()) {
      if (required)
        Programming(
            Sprintf("A required field %s, has not been set in SrcJrnl.DetailFields", designName));
      return nullptr;
    }
    if (Field* f = b.lines->FindField(name)) return f;
    Programming(Sprintf("The field %s of SrcJrnl.DetailFields is not in the lines dataset", name));
  };
  auto headerField = [&](const std::string& name, const char* what) -> Field* {
    if (name.empty()) return nullptr;
    if (Field* f = b.header->FindField(name)) return f;
    Programming(Sprintf("The field %s of SrcJrnl.LinkingFields.%s is not in the header dataset",
                        name, what));
  };

  b.name = control(ControlFields.hName, "FhName", true);
  b.controlAccount = control(ControlFields.AccountNumber, "FAccountNumber", true);
  b.amount = control(ControlFields.Amount, "FAmount", true);
  b.date = control(ControlFields.DateOfTransaction, "FDateOfTransaction", false);
  b.memo = control(ControlFields.Memo, "FMemo", false);
  b.reference = control(ControlFields.Reference, "FReference", false);
  b.lineAccount = detail(DetailFields.AccountNumber, "AccountNumber", true);
  b.lineAmount = detail(DetailFields.Amount, "Amount", true);
  b.description = detail(DetailFields.Description, "Description", false);
  b.hThisEntry = detail(LinkingFields.hThisEntry, "hThisEntry", true);
  b.hSourceEntry = detail(LinkingFields.hSourceEntry, "hSourceEntry", false);
  b.hSourceTransaction = detail(LinkingFields.hSourceTransaction, "hSourceTransaction", false);
  // hThisTransaction must be in the header, since it carries the handle that each header row is
  // saved under.
  b.hThisTransaction = headerField(LinkingFields.hThisTransaction, "hThisTransaction");
  if (!b.hThisTransaction)
    Programming("A required field hThisTransaction, has not been set in SrcJrnl.LinkingFields");
  return b;
}

namespace {

// Watches the rows this connection changes while a save writes, to tell whether the save
// touched the chart. The program sets no other update hook on a connection.
class ChartWriteWatch {
 public:
  // The hook is removed in the destructor, so it watches one save's writes only.
  explicit ChartWriteWatch(store::Database& db) : raw_(db.Raw()) {
    sqlite3_update_hook(raw_, &ChartWriteWatch::OnUpdate, this);
  }
  ~ChartWriteWatch() { sqlite3_update_hook(raw_, nullptr, nullptr); }
  ChartWriteWatch(const ChartWriteWatch&) = delete;
  ChartWriteWatch& operator=(const ChartWriteWatch&) = delete;
  bool Touched() const { return touched_; }

 private:
  static void OnUpdate(void* self, int, const char*, const char* table, sqlite3_int64) {
    // Any insert, update or delete on the chart table marks it touched.
    if (std::string_view(table) == schema::kCoa)
      static_cast<ChartWriteWatch*>(self)->touched_ = true;
  }
  sqlite3* raw_;
  bool touched_ = false;
};

}  // namespace

TqxSrcJrnl::ChartStamp TqxSrcJrnl::CurrentChartStamp() {
  // data_version moves when another connection commits; total_changes when this one writes.
  return {db_.ScalarValue("PRAGMA data_version").AsInteger(), sqlite3_total_changes64(db_.Raw())};
}

void TqxSrcJrnl::LoadAccountMap(bool force) {
  // In batch mode, a map once loaded is kept for the whole batch without any check.
  if (batch_ && !force && !accountMap_.Empty()) return;
  // Nothing written anywhere since the copy was last known to hold: it still holds.
  const ChartStamp stamp = CurrentChartStamp();
  if (!force && !accountMap_.Empty() && chartStamp_ && stamp == *chartStamp_) return;
  // Reading the whole chart costs more than the rest of a save; its fingerprint tells
  // whether the copy still holds.
  const auto fingerprint = store_.ChartFingerprint();
  // Only force, an empty map or a changed fingerprint reloads; otherwise the map stays and only
  // the stamps are refreshed.
  if (force || accountMap_.Empty() || fingerprint != chartFingerprint_) accountMap_.Load(db_);
  chartFingerprint_ = fingerprint;
  // Taken before the chart was read: any write since then shows as a different stamp.
  chartStamp_ = stamp;
}

// --- Balance --------------------------------------------------------------------------------

bool TqxSrcJrnl::CheckBalance(const Bound& b, bool& acceptedOutOfBalance) {
  acceptedOutOfBalance = false;
  TOutOfBalanceMsg msg;
  Money total;
  Dataset& lines = *b.lines;
  lines.First();
  while (!lines.Eof()) {
    const Money amount = b.lineAmount->AsMoney();
    // A zero line stops the check unless AllowZeroAmount is set; the save then returns false, with
    // no exception.
    if (amount.IsZero() && !AllowZeroAmount) {
      services_.GetPrompts().Information(src_jrnl_text::kZeroAmount);
      return false;
    }
    total += amount;
    // Only the last line's entry and source handles remain in the message.
    msg.hThisEntry = b.hThisEntry->AsInteger();
    msg.hSourceEntry = b.hSourceEntry ? b.hSourceEntry->AsInteger() : 0;
    msg.hSourceTransaction = b.hSourceTransaction ? b.hSourceTransaction->AsInteger() : 0;
    lines.Next();
  }
  // Both totals are cut to whole cents before they are compared.
  msg.HeaderAmount = b.amount.Get().AsMoney().TruncatedToCents();
  msg.DetailTotal = total.TruncatedToCents();
  msg.hThisTransaction = b.HeaderHandle();
  msg.JournalClass = JrnlClassNumber(ControlFields.JournalClass());
  msg.Raise = true;
  // Compared by absolute value, so a header of -100.00 balances lines totalling 100.00;
  // differences below 10 Raw units pass.
  msg.InBalance = (msg.HeaderAmount.Abs() - msg.DetailTotal.Abs()).Abs().Raw() < 10;
  const bool computed = msg.InBalance;
  // A test handler may flip InBalance either way. An error handler may also clear Raise, in which
  // case false is returned instead of an exception.
  if (OnOutOfBalanceTest) OnOutOfBalanceTest(msg);
  if (!msg.InBalance) {
    msg.Message = std::string(src_jrnl_text::kNotInBalance);
    if (OnOutOfBalanceError) OnOutOfBalanceError(msg);
    if (!msg.InBalance && msg.Raise)
      throw TSrcJrnlException(msg.Message, src_jrnl_error::kOutOfBalance);
  }
  // True only when the computed test failed and a handler then set InBalance. The save then marks
  // the transaction instead of balancing its funds.
  acceptedOutOfBalance = !computed && msg.InBalance;
  return msg.InBalance;
}

// Compares against what LoadTransaction remembered. The amount is compared by absolute value with
// the balance test's tolerance, the date only when it is bound, and the control account and name
// exactly.
bool TqxSrcJrnl::HeaderChanged(const Bound& b) const {
  const Money amount = b.amount.Get().AsMoney();
  if ((amount.Abs() - remembered_.amount.Abs()).Abs().Raw() >= 10) return true;
  const Date date = b.date ? b.date.Get().AsDate() : Date();
  if (b.date && date != remembered_.date) return true;
  if (b.controlAccount.Int() != remembered_.controlAccount) return true;
  if (b.name.Int() != remembered_.name) return true;
  return false;
}

// --- Saving ---------------------------------------------------------------------------------

bool TqxSrcJrnl::SaveTransaction() {
  // Saving needs booksClosed_ to have been set, which OpenJournal does when the company has a lock
  // date.
  if (booksClosed_ == BooksClosedNotSet())
    Programming("Programmer has not initialized the books closed date");
  if (ControlFields.AccountNumber.empty() || DetailFields.AccountNumber.empty() ||
      DetailFields.Amount.empty() || LinkingFields.hThisEntry.empty() ||
      LinkingFields.hThisTransaction.empty())
    Programming(
        "You must have debit, credit, detail amount, ThisEntry and ThisTransaction field "
        "assigned!");
  const Bound b = Resolve(true);

  // The fund-balance accumulator reads this chart copy when rows are posted, so the copy is
  // brought up to date before anything is written.
  LoadAccountMap(false);
  const TJrnlEnum savedClass = jrnlClass_.JournalClass();
  // The class object follows ControlFields for the save and is put back by RestoreClass on every
  // exit.
  jrnlClass_.SetJournalClass(ControlFields.JournalClass());
  struct RestoreClass {
    TJrnlClass& c;
    TJrnlEnum v;
    ~RestoreClass() { c.SetJournalClass(v); }
  } restoreClass{jrnlClass_, savedClass};

  if (!AmountsWithinLimit(b)) return false;
  const bool superAdmin = SuperAdmin();
  bool acceptedOutOfBalance = false;
  // A super administrator skips the date window and the balance test here, and the date, link and
  // cleared checks in DecideWrites.
  if (!superAdmin) {
    // This date check uses the first header row; the rows after it are checked one by one in
    // DecideWrites.
    b.header->First();
    const Date date = b.date ? b.date.Get().AsDate() : DefaultTransactionDate();
    // Only new transactions are refused here by date; an edit has both its stored date and its new
    // date checked in DecideWrites.
    if (isAdding_ && CheckDate(date) != DateCheck::InWindow) return false;
    if (!CheckBalance(b, acceptedOutOfBalance)) return false;
  }

  std::vector<store::Bookmark> toWrite;
  try {
    // Engine errors thrown while deciding pass through as they are; any other exception becomes a
    // save failure.
    if (!DecideWrites(b, superAdmin, toWrite)) return false;
  } catch (...) {
    RethrowAsSaveFailure(/*wrapEngineErrors=*/false);
  }

  std::vector<int64_t> saved;
  if (!WriteDecided(b, toWrite, acceptedOutOfBalance, saved)) return false;
  // Saved handles join the navigator, and queued deletions are dropped, only after a save that
  // landed.
  for (int64_t h : saved) navigator_.Add(h);
  navigator_.Refresh();
  queuedDeletions_.clear();
  ShowFundBalanceMessages();
  return true;
}

bool TqxSrcJrnl::AmountsWithinLimit(const Bound& b) {
  // The header total of many lines may pass the limit; a single row may not.
  Dataset& lines = *b.lines;
  lines.First();
  while (!lines.Eof()) {
    const Money amount = b.lineAmount->AsMoney();
    // The limit is on the absolute amount, so a large negative line is refused as well.
    if (amount.Abs() > kLargestLineAmount) {
      services_.GetPrompts().Information(Sprintf(std::string(src_jrnl_text::kAmountTooLarge),
                                                 amount.Format(), kLargestLineAmount.Format()));
      return false;
    }
    lines.Next();
  }
  return true;
}

bool TqxSrcJrnl::DecideWrites(const Bound& b, bool superAdmin,
                              std::vector<store::Bookmark>& toWrite) {
  // Every decision is taken before anything is written, so a refusal changes nothing and no
  // question is asked while the books are locked for writing.
  bool refused = false;
  b.lines->First();
  b.header->First();
  while (!b.header->Eof()) {
    const int64_t h = b.HeaderHandle();
    const Date date = b.date ? b.date.Get().AsDate() : DefaultTransactionDate();
    bool write = true;
    if (!superAdmin) {
      // New transactions, and unchanged headers outside the general journal, need only their date
      // in the window. Every other edit checks the stored date, the new date, links to other
      // transactions and clearing.
      if (isAdding_ ||
          (!HeaderChanged(b) && ControlFields.JournalClass() != TJrnlEnum::jeGENJRNL)) {
        write = DateInWindow(date, true);
      } else {
        // Both the stored and the new date must be in the window, so an edit can neither change a
        // closed transaction nor move one into a closed period.
        if (const auto stored = StoredDate(h)) write = DateInWindow(*stored, true);
        if (!DateInWindow(date, true)) write = false;
        if (write && h > 0) {
          const TransactionLinks links = store_.LinksOf(h);
          if (links.Any()) {
            bool cont = false;
            // A linked transaction stops the whole save unless the handler sets cont; nothing has
            // been written yet.
            if (OnSaveFail) OnSaveFail(cont, h, links.back, links.forward);
            if (!cont) return false;
          }
          if (store_.IsCleared(h)) {
            services_.GetPrompts().Information(src_jrnl_text::kCleared);
            write = false;
          }
        }
      }
    }
    if (write) {
      // Headers are kept by bookmark so WriteDecided can return to each one.
      toWrite.push_back(b.header->GetBookmark());
    } else {
      refused = true;
    }
    b.header->Next();
  }
  // One refused header refuses them all, and an empty header dataset counts as nothing to save.
  return !refused && !toWrite.empty();
}

bool TqxSrcJrnl::WriteDecided(const Bound& b, const std::vector<store::Bookmark>& toWrite,
                              bool acceptedOutOfBalance, std::vector<int64_t>& saved) {
  // The bar counts every line once for each header saved.
  ProgressScope progress(*progress_, "Saving Transaction...",
                         CountLines(*b.lines) * static_cast<int>(toWrite.size()));
  HandleUndo undo;
  pendingMessages_.clear();
  try {
    // Records whether this save opened the outermost write. Inside a caller's write, other writes
    // of that caller may touch the chart, so no stamp is trusted then.
    const bool outermost = !db_.InTransaction();
    store::WriteScope scope(db_);
    // When nothing was written since the chart was last known to match the copy, and this
    // save writes no account, the copy still holds after the save: the next save need not
    // read the chart again.
    std::optional<ChartWriteWatch> chartWatch;
    if (outermost && chartStamp_ && CurrentChartStamp() == *chartStamp_) chartWatch.emplace(db_);
    // Cleared at once, so any failure below makes the next save check the chart again.
    chartStamp_.reset();
    for (const auto& where : toWrite) {
      b.header->GotoBookmark(where);
      bool cancelled = false;
      const int64_t h =
          WriteTransaction(b, b.HeaderHandle(), acceptedOutOfBalance, undo, cancelled);
      // A cancel from OnReadyToCommit rolls back every header of this save and puts the dataset
      // handles back.
      if (cancelled) {
        scope.Rollback();
        undo.Restore();
        pendingMessages_.clear();
        return false;
      }
      saved.push_back(h);
    }
    // Deletions queued before the save run after all headers, inside the same write; the handlers
    // are given the first saved handle, or 0.
    for (int64_t entry : queuedDeletions_) {
      const int64_t h = saved.empty() ? 0 : saved.front();
      if (BeforeDeleteEntry) BeforeDeleteEntry(entry, h);
      store_.DeleteRow(entry);
      if (AfterDeleteEntry) AfterDeleteEntry(entry, h);
    }
    ReachedWritePoint(WritePoint::BeforeCommit);
    // Taken inside the write: no other connection can commit before it.
    std::optional<ChartStamp> stampAfter;
    // Kept only when the save wrote no chart row. The stamp then includes this save's own changes,
    // so the next save sees the chart as unchanged.
    if (chartWatch && !chartWatch->Touched()) stampAfter = CurrentChartStamp();
    chartWatch.reset();
    scope.Commit();
    chartStamp_ = stampAfter;
  } catch (...) {
    // Any exception puts back the dataset handles and drops the messages before it is rethrown as
    // a save failure.
    started_ = false;
    undo.Restore();
    pendingMessages_.clear();
    RethrowAsSaveFailure(/*wrapEngineErrors=*/true);
  }
  return true;
}

// Must be called inside a catch. Cancellation passes through unchanged, and engine errors pass
// through unless wrapping is asked for. An error already marked as a save failure is never wrapped
// twice; anything else becomes a save failure.
void TqxSrcJrnl::RethrowAsSaveFailure(bool wrapEngineErrors) {
  try {
    throw;
  } catch (const AbortError&) {
    throw;
  } catch (const TSrcJrnlException& e) {
    if (!wrapEngineErrors || e.ErrorNumber() == src_jrnl_error::kSaveFailed) throw;
    throw TSrcJrnlException(WrappedErrorText(e.what(), "Save Transaction"),
                            src_jrnl_error::kSaveFailed, "Save Transaction");
  } catch (const std::exception& e) {
    throw TSrcJrnlException(WrappedErrorText(e.what(), "Save Transaction"),
                            src_jrnl_error::kSaveFailed, "Save Transaction");
  }
}

void TqxSrcJrnl::ReachedWritePoint(WritePoint point) {
  if (writePointHook_) writePointHook_(point);
}

JournalRow TqxSrcJrnl::BuildRow(const Bound& b, int64_t h, bool reversing,
                                const std::string& reference, Date reversingDate,
                                int64_t reversedTransaction) {
  if (!started_)
    throw TSrcJrnlException("Attemped to write to field FKey_Trans before starting a transaction",
                            src_jrnl_error::kWriteBeforeStart);
  JournalRow r;
  r.Key_Transaction = h;
  const int64_t control = b.controlAccount.Int();
  const int64_t lineAccount = b.lineAccount->AsInteger();
  Money amount = b.lineAmount->AsMoney();
  // The control account takes the side given by AccountNumberType and the line account the other.
  // A debit control 1000 with line account 4000 gives debit 1000, credit 4000.
  int64_t debit = ControlFields.AccountNumberType == TisDBCR::isDebit ? control : lineAccount;
  int64_t credit = ControlFields.AccountNumberType == TisDBCR::isDebit ? lineAccount : control;
  // With ReverseNegatives, a negative line swaps the sides and posts the absolute amount. A -50
  // line under a debit control thus credits the control with 50.
  if (ReverseNegatives && amount.IsNegative()) {
    std::swap(debit, credit);
    amount = amount.Abs();
  }
  // A reversing row swaps the sides again and takes the reversing date, reference and class. Its
  // FKey_Trans is the reversed transaction, not the line's source.
  if (reversing) {
    std::swap(debit, credit);
    r.FKey_Trans = reversedTransaction;
    r.DateOfTransaction = reversingDate;
    r.Reference = reference;
    r.Hkey_JournalClass = kReversingClass;
  } else {
    r.FKey_Trans = b.hSourceTransaction ? b.hSourceTransaction->AsInteger() : 0;
    r.DateOfTransaction = b.date ? b.date.Get().AsDate() : DefaultTransactionDate();
    r.Reference = b.reference ? b.reference.Get().AsString() : std::string();
    r.Hkey_JournalClass = JrnlClassNumber(ControlFields.JournalClass());
  }
  r.FKey_AccountNumber_Debit = debit;
  r.FKey_AccountNumber_Credit = credit;
  r.Amount = amount;
  r.Fkey_Journal = b.hSourceEntry ? b.hSourceEntry->AsInteger() : 0;
  r.Fkey_Name = b.name.Int();
  r.Description = b.description ? b.description->AsString() : std::string();
  return r;
}

// Returns whether the handler asked to cancel. Its exceptions, except AbortError, are wrapped with
// the handler's name.
bool TqxSrcJrnl::ReadyToCommitCancelled(int64_t h) {
  if (!OnReadyToCommit) return false;
  bool cancel = false;
  try {
    OnReadyToCommit(cancel, h);
  } catch (const AbortError&) {
    throw;
  } catch (const std::exception& e) {
    throw TSrcJrnlException(WrappedErrorText(e.what(), "OnReadyToCommit"),
                            src_jrnl_error::kReadyToCommit, "OnReadyToCommit");
  }
  return cancel;
}

void TqxSrcJrnl::PostRow(JournalRow& row, bool isNew, bool fireEvents) {
  if (!started_)
    Programming("Programmer error: Cannot Start an entry until a Transaction has been Started");
  const Date today = Today();
  const int64_t user = ControlFields.UserId;
  // Posted-by and first-posted date are set only for new rows; modified-by and last-modified are
  // set on every write.
  if (isNew) {
    row.FKey_UserId_PostedBy = user;
    row.DateOriginallyPosted = today;
  }
  row.DateLastModified = today;
  row.FKey_UserId_ModifiedBy = user;
  // Every posted row passes through the accumulator, so the fund balancing can be written after
  // the last row.
  accumulator_.Update(row, row.Key_Transaction, user, today);
  if (fireEvents && BeforePostEntry) BeforePostEntry(row.Pkey_Journal);
  if (isNew) {
    store_.Insert(row);
  } else if (!store_.Update(row)) {
    throw TSrcJrnlException(Sprintf("Cannot find journal entry %d", row.Pkey_Journal),
                            src_jrnl_error::kEntryNotFound);
  }
  if (fireEvents && AfterPostEntry) AfterPostEntry(row.Pkey_Journal, row.Key_Transaction);
}

void TqxSrcJrnl::RemoveFundBalancing(int64_t h) {
  // The memos of the balancing transactions go first, while the back links that find them still
  // exist.
  for (int64_t fb : store_.TransactionsByBackLink(h, kFundBalanceClass)) store_.DeleteMemo(fb);
  store_.DeleteByBackLink(h, kFundBalanceClass);
}

void TqxSrcJrnl::RemoveReversingCopy(int64_t h) {
  // The copy's own fund balancing and memo go with it: left behind they would point at a
  // transaction that no longer exists and put its funds out of balance.
  for (int64_t copy : store_.TransactionsByBackLink(h, kReversingClass)) {
    RemoveFundBalancing(copy);
    store_.DeleteMemo(copy);
    store_.UnmarkAcceptedOutOfBalance(copy);
  }
  // The copy's own rows go last, after the helpers that find things through its handle.
  store_.DeleteByBackLink(h, kReversingClass);
}

// Takes the accumulator's rows and messages. With no rows, nothing is written and 0 is returned;
// otherwise all rows go under one new handle and reference, with the last row's description as
// memo.
int64_t TqxSrcJrnl::WriteFundBalancing(const std::optional<std::string>& reference) {
  std::vector<JournalRow> rows = accumulator_.Rows();
  for (auto& m : accumulator_.TakeMessages()) pendingMessages_.push_back(std::move(m));
  if (rows.empty()) return 0;
  const int64_t h = store_.NewTransactionHandle();
  int64_t key = store_.NewRowKeys(static_cast<int64_t>(rows.size()));
  // A kept reference wins; otherwise a new D reference is numbered for the month of the
  // accumulator's first date.
  const std::string ref = reference ? *reference : MakeReference('D', accumulator_.FirstDate());
  for (auto& r : rows) {
    r.Pkey_Journal = key++;
    r.Key_Transaction = h;
    r.Reference = ref;
    store_.Insert(r);
  }
  store_.WriteMemo(h, rows.back().Description);
  return h;
}

int64_t TqxSrcJrnl::WriteTransaction(const Bound& b, int64_t h, bool acceptedOutOfBalance,
                                     HandleUndo& undo, bool& cancelled) {
  cancelled = false;
  std::optional<std::string> fbReference, reversingFbReference;
  const bool stored = h != 0;
  // For a stored transaction, the references of its old balancing and of its reversing copy's
  // balancing are read before both are removed, so the rewrite keeps them.
  if (stored) {
    // Only the first copy that has a balancing reference supplies one.
    for (int64_t copy : store_.TransactionsByBackLink(h, kReversingClass))
      if (!reversingFbReference)
        reversingFbReference = store_.ReferenceByBackLink(copy, kFundBalanceClass);
    RemoveReversingCopy(h);
    fbReference = store_.ReferenceByBackLink(h, kFundBalanceClass);
    RemoveFundBalancing(h);
  }
  accumulator_.Clear();
  started_ = true;
  // A new transaction gets its handle only here, inside the write scope.
  if (h == 0) h = store_.NewTransactionHandle();
  startedHandle_ = h;

  Dataset& lines = *b.lines;
  // Keys are reserved only for lines without a stored entry (hThisEntry 0 or below). Lines with
  // entries 0, 17 and -1 reserve two keys, and 17 keeps its own.
  int64_t nextKey =
      store_.NewRowKeys(CountLines(lines, [&] { return b.hThisEntry->AsInteger() <= 0; }));
  lines.First();
  while (!lines.Eof()) {
    JournalRow row = BuildRow(b, h, false, {}, Date(), 0);
    const int64_t entry = b.hThisEntry->AsInteger();
    const bool isNew = entry <= 0;
    row.Pkey_Journal = isNew ? nextKey++ : entry;
    PostRow(row, isNew, true);
    // The written key and handle go back into the datasets and are recorded for undo, should the
    // save fail or be cancelled.
    undo.Set(lines, *b.hThisEntry, Value(row.Pkey_Journal));
    undo.Set(*b.header, *b.hThisTransaction, Value(h));
    progress_->Step();
    lines.Next();
  }
  ReachedWritePoint(WritePoint::AfterRows);
  const std::string reference = b.reference ? b.reference.Get().AsString() : std::string();
  const Date date = b.date ? b.date.Get().AsDate() : DefaultTransactionDate();
  if (b.memo) store_.WriteMemo(h, b.memo.Get().AsString());
  if (AfterSaveTransaction) AfterSaveTransaction(h);

  // A cancel returns before fund balancing and any reversing copy; WriteDecided rolls back what
  // was written.
  if (ReadyToCommitCancelled(h)) {
    cancelled = true;
    started_ = false;
    return h;
  }
  ReachedWritePoint(WritePoint::BeforeFundBalancing);
  FinishBalancing(h, acceptedOutOfBalance, stored, fbReference);

  lastReversing_ = TReversingMsg{};
  if (ReversingEntry) {
    // The copy takes back every line on the first day of the next month. The datasets keep
    // the entry's own handles, so saving them again rewrites the entry and replaces the copy.
    const Date reversingDate = date.StartOfMonth().AddMonths(1);
    const int64_t rh = store_.NewTransactionHandle();
    startedHandle_ = rh;
    const std::string reversingRef = MakeReference('V', reversingDate);
    // Cleared so the copy's balancing is built from the copy's rows alone.
    accumulator_.Clear();
    int64_t key = store_.NewRowKeys(CountLines(lines));
    lines.First();
    while (!lines.Eof()) {
      JournalRow row = BuildRow(b, rh, true, reversingRef, reversingDate, h);
      row.Pkey_Journal = key++;
      PostRow(row, true, true);
      lines.Next();
    }
    if (b.memo) store_.WriteMemo(rh, Sprintf("To reverse Journal Entry %s", reference));
    // The copy is always new, so it has no mark to clear. An entry accepted out of balance marks
    // its copy too.
    FinishBalancing(rh, acceptedOutOfBalance, false, reversingFbReference);
    lastReversing_ = TReversingMsg{h, true, reference, reversingRef, rh};
  }
  started_ = false;
  return h;
}

void TqxSrcJrnl::FinishBalancing(int64_t h, bool acceptedOutOfBalance, bool stored,
                                 const std::optional<std::string>& fbReference) {
  // A transaction let through out of balance gets no fund balancing; the mark says so to
  // the books check and to rebalancing, which cannot tell it from the rows.
  if (acceptedOutOfBalance) {
    store_.MarkAcceptedOutOfBalance(h, ControlFields.UserId, Today());
    return;
  }
  // A stored transaction that now balances loses any mark it had from before.
  if (stored) store_.UnmarkAcceptedOutOfBalance(h);
  WriteFundBalancing(fbReference);
}

void TqxSrcJrnl::ShowFundBalanceMessages() {
  std::vector<std::string> messages;
  // Swapped into a local first, so the pending list is already empty when the first prompt is
  // shown.
  messages.swap(pendingMessages_);
  for (const auto& m : messages) services_.GetPrompts().Information(m);
}

// --- Loading and navigation ---------------------------------------------------------------

void TqxSrcJrnl::LoadTransaction(int64_t hTransaction) {
  NavigatorPause pause(navigator_);
  Bound b;
  try {
    // Missing bindings make the load do nothing; no handler is called.
    b = Resolve(false);
  } catch (const TSrcJrnlException&) {
    return;  // not every binding is present: nothing to load into
  }
  if (BeforeLoadTransaction) BeforeLoadTransaction(hTransaction);
  Dataset& header = *b.header;
  Dataset& lines = *b.lines;
  // The lines' filter is switched off so that emptying and filling reach every row.
  if (auto* mem = dynamic_cast<store::MemTable*>(&lines)) mem->SetFiltered(false);
  EmptyDataset(header);
  EmptyDataset(lines);
  // Reset here and set again at the end from whatever the datasets then hold.
  remembered_ = Remembered{};
  if (hTransaction > 0) {
    const std::vector<JournalRow> rows = store_.ReadTransaction(hTransaction);
    ProgressScope progress(*progress_, "Loading Transaction...", static_cast<int>(rows.size()));
    // One header row carries the handle; each stored row becomes one line.
    header.Append();
    b.hThisTransaction->Set(Value(hTransaction));
    header.Post();
    // Header-bound fields are written for every row, so the last row's control account, name, date
    // and reference remain.
    auto setHeader = [&](const FieldRef& ref, const Value& v) {
      if (ref && !ref.inLines) SetAndPost(header, *ref.field, v);
    };
    auto setLine = [&](Field* f, const Value& v) {
      if (f && !SameValue(f->Get(), v)) f->Set(v);
    };
    Money total;
    for (const JournalRow& row : rows) {
      // Sides are read back with the current AccountNumberType, the reverse of BuildRow: the
      // control side gives the control account.
      const bool controlIsDebit = ControlFields.AccountNumberType == TisDBCR::isDebit;
      const int64_t control =
          controlIsDebit ? row.FKey_AccountNumber_Debit : row.FKey_AccountNumber_Credit;
      const int64_t account =
          controlIsDebit ? row.FKey_AccountNumber_Credit : row.FKey_AccountNumber_Debit;
      setHeader(b.controlAccount, Value(control));
      setHeader(b.name, Value(row.Fkey_Name));
      setHeader(b.date, row.DateOfTransaction.IsEmpty() ? Value() : Value(row.DateOfTransaction));
      setHeader(b.reference, Value(row.Reference));
      lines.Append();
      if (b.controlAccount.inLines) setLine(b.controlAccount.field, Value(control));
      if (b.name.inLines) setLine(b.name.field, Value(row.Fkey_Name));
      if (b.date.inLines) setLine(b.date.field, Value(row.DateOfTransaction));
      if (b.reference.inLines) setLine(b.reference.field, Value(row.Reference));
      setLine(b.lineAccount, Value(account));
      setLine(b.lineAmount, Value(row.Amount));
      setLine(b.hThisEntry, Value(row.Pkey_Journal));
      setLine(b.description, Value(row.Description));
      setLine(b.hSourceEntry, Value(row.Fkey_Journal));
      setLine(b.hSourceTransaction, Value(row.FKey_Trans));
      lines.Post();
      if (AfterLoadEntry) {
        try {
          AfterLoadEntry(row.Pkey_Journal, hTransaction);
        } catch (const AbortError&) {
          throw;
        } catch (const std::exception& e) {
          throw TSrcJrnlException(WrappedErrorText(e.what(), "AfterLoadEntry"),
                                  src_jrnl_error::kAfterLoadEntry, "AfterLoadEntry");
        }
      }
      total += row.Amount;
      progress.Step();
    }
    header.First();
    // The header amount is the sum of the stored row amounts.
    if (!b.amount.inLines) SetAndPost(header, *b.amount.field, Value(total));
    // Taken from the last row and set through ControlFields, so ClassChanged updates the
    // navigator's range and the listeners.
    if (!rows.empty())
      ControlFields.SetJournalClass(JrnlClassOfNumber(rows.back().Hkey_JournalClass));
    if (b.memo && !b.memo.inLines) {
      const auto memo = store_.Memo(hTransaction);
      SetAndPost(header, *b.memo.field, Value(memo.value_or(std::string())));
    }
    if (OnLinkbackDetect) {
      const TransactionLinks links = store_.LinksOf(hTransaction);
      if (links.Any()) OnLinkbackDetect(hTransaction, links.back, links.forward);
    }
    // Loading a stored transaction ends adding mode; loading nothing leaves the mode as it was.
    isAdding_ = false;
  }
  if (AfterLoadTransaction) {
    try {
      AfterLoadTransaction(hTransaction);
    } catch (const AbortError&) {
      throw;
    } catch (const std::exception& e) {
      throw TSrcJrnlException(WrappedErrorText(e.what(), "AfterLoadTransaction"),
                              src_jrnl_error::kAfterLoadTransaction, "AfterLoadTransaction");
    }
  }
  // What the changed-header test compares with.
  header.First();
  lines.First();
  if (!header.IsEmpty() || !lines.IsEmpty()) {
    remembered_.amount = b.amount.Get().AsMoney();
    remembered_.date = b.date ? b.date.Get().AsDate() : Date();
    remembered_.controlAccount = b.controlAccount.Int();
    remembered_.name = b.name.Int();
  }
}

void TqxSrcJrnl::FinishNavigation() {
  // A non-positive current handle loads empty datasets, and being at the new position turns on
  // adding mode.
  const int64_t current = navigator_.Current();
  LoadTransaction(current > 0 ? current : 0);
  if (navigator_.AtNew()) isAdding_ = true;
  if (AfterNavigation) AfterNavigation(isAdding_, current > 0 ? current : 0);
}

void TqxSrcJrnl::NewTransaction() {
  // Clearing the remembered header makes later comparisons start from zeros.
  remembered_ = Remembered{};
  navigator_.GoToNew();
  isAdding_ = true;
  if (OnNewTransaction) OnNewTransaction(*this);
  if (AfterNavigation) AfterNavigation(true, 0);
}

bool TqxSrcJrnl::GotoTransaction(int64_t hTransaction) {
  // Unknown or non-positive handles return false without moving or reloading.
  if (hTransaction <= 0 || !store_.TransactionExists(hTransaction)) return false;
  const bool moved = navigator_.GoToTransaction(hTransaction);
  FinishNavigation();
  // Also true when the navigator was already at the transaction.
  return moved || navigator_.Current() == hTransaction;
}

bool TqxSrcJrnl::NextTransaction() {
  const bool moved = navigator_.Next();
  FinishNavigation();
  return moved;
}

bool TqxSrcJrnl::PriorTransaction() {
  const bool moved = navigator_.Prior();
  FinishNavigation();
  return moved;
}

// --- Deleting -------------------------------------------------------------------------------

bool TqxSrcJrnl::DeleteTransaction() {
  const int64_t h = navigator_.Current();
  if (h <= 0) return false;
  const bool superAdmin = SuperAdmin();
  if (!superAdmin) {
    // Cleared transactions, and those dated outside the window, can be deleted only by a super
    // administrator.
    if (store_.IsCleared(h)) {
      services_.GetPrompts().Information(src_jrnl_text::kCleared);
      return false;
    }
    if (const auto stored = StoredDate(h); stored && !DateInWindow(*stored, true)) return false;
  }
  if (BeforeDeleteTransaction) BeforeDeleteTransaction(h);
  const TransactionLinks links = store_.LinksOf(h);
  if (!superAdmin && links.Any()) {
    bool deleteAnyway = false;
    if (OnDeleteFail)
      OnDeleteFail(deleteAnyway, h, links.back, links.forward, TFailureType::ftLinked);
    if (!deleteAnyway) return false;
  }
  try {
    // The rows, the reversing copy with its balancing, the own balancing, the memo and the mark
    // all go in one write scope.
    store::WriteScope scope(db_);
    store_.DeleteTransactionRows(h);
    RemoveReversingCopy(h);
    RemoveFundBalancing(h);
    store_.DeleteMemo(h);
    store_.UnmarkAcceptedOutOfBalance(h);
    scope.Commit();
  } catch (const AbortError&) {
    throw;
  } catch (const std::exception& e) {
    // The handler is told of the database failure, its answer is ignored, and the error is
    // rethrown.
    bool ignored = false;
    if (OnDeleteFail) OnDeleteFail(ignored, h, 0, 0, TFailureType::ftDatabaseError);
    throw TSrcJrnlException(std::string("Cannot delete transaction: ") + e.what(),
                            src_jrnl_error::kProgramming, "Cannot delete transaction");
  }
  // The navigator drops the deleted transaction, and the datasets are loaded for wherever it
  // lands.
  navigator_.DeleteCurrent();
  if (AfterDeleteTransaction) AfterDeleteTransaction(h);
  FinishNavigation();
  return true;
}

// --- Copying and rebuilding -----------------------------------------------------------------

bool TqxSrcJrnl::CopyTransaction(int64_t user, int64_t source, int64_t& newHandle,
                                 const std::string& reference, Date date) {
  // Copies the source rows with new keys, the given date and reference, posting them as the given
  // user; the user is put back on every exit.
  newHandle = 0;
  LoadAccountMap(false);
  const std::vector<JournalRow> rows = store_.ReadTransaction(source);
  const auto memo = store_.Memo(source);
  const int64_t savedUser = ControlFields.UserId;
  struct RestoreUser {
    int64_t& slot;
    int64_t v;
    ~RestoreUser() { slot = v; }
  } restoreUser{ControlFields.UserId, savedUser};
  ControlFields.UserId = user;
  pendingMessages_.clear();
  int64_t h = 0;
  // A cancel from OnReadyToCommit returns false before Commit, so newHandle stays 0.
  const bool written = WriteStarted([&](store::WriteScope& scope) {
    accumulator_.Clear();
    h = store_.NewTransactionHandle();
    int64_t key = store_.NewRowKeys(static_cast<int64_t>(rows.size()));
    for (const JournalRow& src : rows) {
      JournalRow r;
      r.Pkey_Journal = key++;
      r.Key_Transaction = h;
      r.Amount = src.Amount;
      r.FKey_AccountNumber_Debit = src.FKey_AccountNumber_Debit;
      r.FKey_AccountNumber_Credit = src.FKey_AccountNumber_Credit;
      r.DateOfTransaction = date;
      r.Reference = reference;
      r.Description = src.Description;
      r.Fkey_Name = src.Fkey_Name;
      r.Hkey_JournalClass = src.Hkey_JournalClass;
      r.Fkey_Journal = src.Fkey_Journal;
      r.FKey_Trans = src.FKey_Trans;
      PostRow(r, true, true);
    }
    if (memo) store_.WriteMemo(h, *memo);
    if (ReadyToCommitCancelled(h)) return false;
    // The copy's fund balancing is built from the copied rows, under a new reference.
    WriteFundBalancing(std::nullopt);
    scope.Commit();
    return true;
  });
  if (!written) return false;
  newHandle = h;
  navigator_.Add(h);
  ShowFundBalanceMessages();
  return true;
}

// Feeds the stored rows to the accumulator without writing them, then writes only new balancing.
// It does not remove existing balancing itself; TestRebuild does that first.
void TqxSrcJrnl::RebuildFundBalancing(int64_t hTransaction) {
  LoadAccountMap(false);
  accumulator_.Clear();
  pendingMessages_.clear();
  const Date today = Today();
  for (const JournalRow& row : store_.ReadTransaction(hTransaction))
    accumulator_.Update(row, hTransaction, ControlFields.UserId, today);
  WriteStarted([&](store::WriteScope& scope) {
    WriteFundBalancing(std::nullopt);
    scope.Commit();
    return true;
  });
  ShowFundBalanceMessages();
}

// Opens a write scope and marks a transaction started for the callback, which must commit it.
// started_ is cleared on every exit, and the messages are dropped on failure.
bool TqxSrcJrnl::WriteStarted(const std::function<bool(store::WriteScope&)>& write) {
  bool written = false;
  try {
    store::WriteScope scope(db_);
    started_ = true;
    written = write(scope);
  } catch (...) {
    started_ = false;
    pendingMessages_.clear();
    throw;
  }
  started_ = false;
  return written;
}

// --- References -----------------------------------------------------------------------------

std::string TqxSrcJrnl::MakeReference(char letter, Date d) {
  // The letter, the two-digit month and the two-digit year. Letter D in month 3 of a year ending
  // in 25 gives D0325, and number 7 then gives D0325-007.
  const std::string name = Sprintf("%c%02d%02d", letter, d.Month(), d.Year() % 100);
  // Inside a save the number is part of the save's own write scope.
  std::optional<store::WriteScope> scope;
  if (!db_.InTransaction()) scope.emplace(db_);
  const int64_t n = store_.TakeAtLeast(name, 1);
  if (scope) scope->Commit();
  return Sprintf("%s-%03d", name, n);
}

int64_t TqxSrcJrnl::GetRefValue(std::string_view key) { return store::RefStore(db_).Read(key); }

void TqxSrcJrnl::SetRefValue(std::string_view key, int64_t value) {
  store::RefStore(db_).Write(key, value);
}

// Stores the number after the one given: 41 stores 42.
void TqxSrcJrnl::StoreNextRefValue(std::string_view key, int64_t value) {
  store::RefStore(db_).Write(key, value + 1);
}

}  // namespace mb::journal
