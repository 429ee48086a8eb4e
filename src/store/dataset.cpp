/*
 * Runs a cursor over rows that an implementation supplies through Do* hooks (DoOpen, DoFirst,
 * DoNext, DoPrior, DoLast, DoPost, DoDelete, bookmarks), while this code keeps the current record,
 * the state, the bof/eof/hasRow flags, the Before/After handlers and the observer notices. Fields
 * hold no values of their own: they read and write a slot of the dataset's active record, which is
 * current_ except while CalculateFields points it at the record being computed. Changes follow
 * Edit or Insert/Append, then field sets, then Post or Cancel. Every move first calls
 * CheckBrowseMode, which posts a modified record or cancels an unmodified one.
 */
#include "store/dataset.h"

#include <algorithm>

#include "core/errors.h"
#include "core/format.h"

namespace mb::store {

// ---------------------------------------------------------------------------------------
// Field

Field::Field(Dataset& owner, int index, FieldDef def, FieldKind kind)
    : owner_(owner), index_(index), def_(std::move(def)), kind_(kind) {}

// Reads through the active record, so inside OnCalcFields this is the record being calculated; an
// index past its end, as on a closed dataset whose current_ was cleared, gives an empty Value.
Value Field::Get() const {
  const auto& rec = owner_.ActiveRecord();
  if (index_ >= static_cast<int>(rec.size())) return Value();
  return rec[index_];
}

void Field::Set(const Value& v) { owner_.SetFieldValue(*this, v); }

// An OnSetText handler takes over completely. Otherwise, for non-text fields, blank or all-space
// text stores an empty value. Dates are parsed from trimmed text and throw when that fails. Other
// types get trimmed text and leave conversion to Set, so "  12 " on an integer field arrives as
// "12". Text and Memo keep the text untrimmed.
void Field::SetText(std::string_view text) {
  if (OnSetText) {
    OnSetText(*this, text);
    return;
  }
  const bool holdsText = def_.type == FieldType::Text || def_.type == FieldType::Memo;
  if (!holdsText && Trim(text).empty()) {
    Set(Value());
    return;
  }
  if (def_.type == FieldType::Date) {
    const auto d = Date::Parse(Trim(text));
    if (!d) throw Error(Sprintf("'%s' is not a valid date", std::string(text)));
    Set(Value(*d));
    return;
  }
  Set(Value(holdsText ? std::string(text) : Trim(text)));
}

// ---------------------------------------------------------------------------------------
// Dataset

namespace {

// Switches a dataset's active record and state for the scope (calculated fields, filters).
class ActiveRecordSwap {
 public:
  // Restores the saved pointer in the destructor, so active_ returns to current_ even when a
  // calculation throws.
  ActiveRecordSwap(Dataset::Record*& slot, Dataset::Record& rec) : slot_(slot), saved_(slot) {
    slot_ = &rec;
  }
  ~ActiveRecordSwap() { slot_ = saved_; }
  ActiveRecordSwap(const ActiveRecordSwap&) = delete;
  ActiveRecordSwap& operator=(const ActiveRecordSwap&) = delete;

 private:
  Dataset::Record*& slot_;
  Dataset::Record* saved_;
};

void Fire(const DatasetHandler& h, Dataset& d) {
  if (h) h(d);
}

}  // namespace

Dataset::Dataset(std::string name) : name_(std::move(name)) {}

// The list is moved out before any call, so an observer that calls RemoveObserver while hearing
// Destroyed doesn't touch the list being walked.
Dataset::~Dataset() {
  // Widgets bound to the dataset may outlive it; they hear this and let go.
  const auto copy = std::move(observers_);
  observers_.clear();
  for (const auto& [id, o] : copy) o(DataChangeEvent{DataChange::Destroyed});
}

// Case-insensitive linear search; the first match wins.
Field* Dataset::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (EqualsNoCase(f->Name(), name)) return f.get();
  return nullptr;
}

Field& Dataset::FieldByName(std::string_view name) const {
  Field* f = FindField(name);
  if (!f) {
    throw Error(name_.empty() ? Sprintf("Field '%s' not found", std::string(name))
                              : Sprintf("%s: Field '%s' not found", name_, std::string(name)));
  }
  return *f;
}

Field& Dataset::AddDataField(const FieldDef& def) {
  if (FindField(def.name)) throw Error(Sprintf("Duplicate field name '%s'", def.name));
  // A field's index is its position in fields_ and also its slot in every Record.
  fields_.push_back(std::make_unique<Field>(*this, FieldCount(), def, FieldKind::Data));
  return *fields_.back();
}

Field& Dataset::AddCalculatedField(const FieldDef& def) {
  if (Active()) throw Error("Cannot add a field to an open dataset");
  if (FindField(def.name)) throw Error(Sprintf("Duplicate field name '%s'", def.name));
  fields_.push_back(std::make_unique<Field>(*this, FieldCount(), def, FieldKind::Calculated));
  return *fields_.back();
}

// keyFields name fields of this dataset and lookupKeyFields fields of lookup, paired by position;
// resultField is read from lookup.
Field& Dataset::AddLookupField(const FieldDef& def, Dataset& lookup, std::string_view keyFields,
                               std::string_view lookupKeyFields, std::string_view resultField) {
  if (Active()) throw Error("Cannot add a field to an open dataset");
  if (FindField(def.name)) throw Error(Sprintf("Duplicate field name '%s'", def.name));
  fields_.push_back(std::make_unique<Field>(*this, FieldCount(), def, FieldKind::Lookup));
  Field& f = *fields_.back();
  f.lookupDataset = &lookup;
  f.keyFields = SplitFieldList(keyFields);
  f.lookupKeyFields = SplitFieldList(lookupKeyFields);
  f.lookupResultField = std::string(resultField);
  if (f.keyFields.size() != f.lookupKeyFields.size() || f.keyFields.empty())
    throw Error(Sprintf("Lookup field '%s' needs matching key field lists", def.name));
  return f;
}

// Kept fields are rebuilt rather than moved because a field's index is fixed at construction. For
// example [A data, C calc, B data, L lookup] becomes [C at 0, L at 1], and data fields added
// afterwards take 2 onward. Every property must be copied across by hand here.
void Dataset::ClearFields() {
  // Calculated and lookup fields survive; data fields come from the implementation.
  std::vector<std::unique_ptr<Field>> keep;
  for (auto& f : fields_)
    if (!f->IsData()) keep.push_back(std::move(f));
  fields_.clear();
  for (auto& f : keep) {
    auto copy =
        std::make_unique<Field>(*this, static_cast<int>(fields_.size()), f->Def(), f->Kind());
    copy->displayLabel = f->displayLabel;
    copy->displayFormat = f->displayFormat;
    copy->required = f->required;
    copy->readOnly = f->readOnly;
    copy->visible = f->visible;
    copy->OnChange = f->OnChange;
    copy->OnValidate = f->OnValidate;
    copy->OnSetText = f->OnSetText;
    copy->lookupDataset = f->lookupDataset;
    copy->keyFields = f->keyFields;
    copy->lookupKeyFields = f->lookupKeyFields;
    copy->lookupResultField = f->lookupResultField;
    fields_.push_back(std::move(copy));
  }
}

bool Dataset::HasCalculatedFields() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return !f->IsData(); });
}

// One empty slot per field, calculated and lookup fields included.
Dataset::Record Dataset::BlankRecord() const { return Record(fields_.size()); }

void Dataset::CheckCanModify() const {
  CheckActive();
  if (ReadOnlyDataset()) throw Error("Cannot modify a read-only dataset");
}

void Dataset::CheckActive() const {
  if (!Active())
    throw Error(Sprintf("Cannot perform this operation on a closed dataset%s",
                        name_.empty() ? std::string() : " (" + name_ + ")"));
}

// Nothing is notified when the state is unchanged; RecNo() - 1 turns the record number into a
// zero-based row.
void Dataset::SetState(DatasetState s) {
  if (state_ == s) return;
  state_ = s;
  Notify(DataChange::StateChanged, RecNo() - 1);
}

// DoFirst loads current_ with the first row. bof is always true after opening, and eof only when
// there is no row. Observers get the reset before AfterScroll fires.
void Dataset::Open() {
  if (Active()) return;
  Fire(BeforeOpen, *this);
  DoOpen();
  current_ = BlankRecord();
  active_ = &current_;
  modified_ = false;
  state_ = DatasetState::Browse;
  const bool has = DoFirst();
  bof_ = true;
  eof_ = !has;
  hasRow_ = has;
  if (has) CalculateFields(current_);
  Fire(AfterOpen, *this);
  NotifyReset();
  Fire(AfterScroll, *this);
}

void Dataset::Close() {
  if (!Active()) return;
  Fire(BeforeClose, *this);
  DoClose();
  state_ = DatasetState::Inactive;
  current_.clear();
  active_ = &current_;
  modified_ = false;
  hasRow_ = false;
  eof_ = bof_ = true;
  Fire(AfterClose, *this);
  NotifyReset();
}

void Dataset::FireScroll(bool before) { Fire(before ? BeforeScroll : AfterScroll, *this); }

// Recomputes calculated and lookup fields for the row just loaded before observers hear about it.
void Dataset::AfterMove(bool hasRow) {
  hasRow_ = hasRow;
  if (hasRow) CalculateFields(current_);
  Notify(DataChange::CurrentChanged, RecNo() - 1);
}

void Dataset::First() {
  CheckActive();
  CheckBrowseMode();
  FireScroll(true);
  const bool has = DoFirst();
  bof_ = true;
  eof_ = !has;
  if (!has) current_ = BlankRecord();
  AfterMove(has);
  FireScroll(false);
}

void Dataset::Last() {
  CheckActive();
  CheckBrowseMode();
  FireScroll(true);
  const bool has = DoLast();
  eof_ = true;
  bof_ = !has;
  if (!has) current_ = BlankRecord();
  AfterMove(has);
  FireScroll(false);
}

void Dataset::Next() { MoveBy(1); }
void Dataset::Prior() { MoveBy(-1); }

// Steps one row at a time and stops at the first failed step, setting eof or bof. It returns the
// steps actually taken, with n's sign: MoveBy(3) with two rows after the current one succeeds
// twice, fails the third step, sets eof and returns 2. With eof already set, or with n = 0,
// nothing moves, but both scroll events still fire. CurrentChanged is sent only when at least one
// step was taken.
int Dataset::MoveBy(int n) {
  CheckActive();
  CheckBrowseMode();
  int moved = 0;
  FireScroll(true);
  if (n > 0 && !eof_) {
    while (moved < n) {
      if (!hasRow_ || !DoNext()) {
        eof_ = true;
        break;
      }
      ++moved;
    }
    if (moved > 0) bof_ = false;
  } else if (n < 0 && !bof_) {
    while (moved < -n) {
      if (!hasRow_ || !DoPrior()) {
        bof_ = true;
        break;
      }
      ++moved;
    }
    if (moved > 0) eof_ = false;
  }
  if (moved > 0) AfterMove(true);
  FireScroll(false);
  return n < 0 ? -moved : moved;
}

bool Dataset::IsEmpty() {
  CheckActive();
  // While inserting, hasRow_ still describes the row that was current before the insert began, so
  // the row count is also consulted.
  if (state_ == DatasetState::Insert) return !hasRow_ && RecordCount() == 0;
  return !hasRow_;
}

void Dataset::Append() { StartInsert(false); }

void Dataset::Insert() { StartInsert(true); }

// Insert remembers the current row's bookmark as the insert position, and DoPost receives it.
// Append, or an empty dataset, passes an invalid bookmark. If OnNewRecord throws, the old record
// and the Browse state come back and the exception propagates.
void Dataset::StartInsert(bool beforeCurrent) {
  CheckCanModify();
  CheckBrowseMode();
  Fire(BeforeInsert, *this);
  FireScroll(true);
  insertFrom_ = beforeCurrent && hasRow_ ? DoGetBookmark() : Bookmark{};
  oldRecord_ = current_;
  current_ = BlankRecord();
  state_ = DatasetState::Insert;
  try {
    Fire(OnNewRecord, *this);
  } catch (...) {
    current_ = oldRecord_;
    state_ = DatasetState::Browse;
    throw;
  }
  // Cleared after OnNewRecord, so defaults set there don't count as changes. A move straight after
  // Append then cancels the new row instead of posting it.
  modified_ = false;
  RecalcCurrent();
  Notify(DataChange::StateChanged, -1);
  Fire(AfterInsert, *this);
  FireScroll(false);
}

// With no row to edit, Edit starts an insert instead. oldRecord_ keeps the values that Cancel
// restores.
void Dataset::Edit() {
  CheckCanModify();
  if (Editing()) return;
  if (!hasRow_) {
    Insert();
    return;
  }
  Fire(BeforeEdit, *this);
  oldRecord_ = current_;
  modified_ = false;
  SetState(DatasetState::Edit);
  Fire(AfterEdit, *this);
}

void Dataset::Post() {
  CheckActive();
  if (!Editing()) return;
  // Only data fields are checked, and before BeforePost, so a missing value stops the post before
  // any handler or storage runs.
  for (const auto& f : fields_) {
    if (f->IsData() && f->required && current_[f->Index()].IsEmpty())
      throw Error(Sprintf("Field '%s' must have a value", f->Caption()));
  }
  Fire(BeforePost, *this);
  const bool inserting = state_ == DatasetState::Insert;
  // The implementation stores the row and leaves current_ positioned on it, so the cursor always
  // has a row afterwards.
  DoPost(inserting, insertFrom_);
  state_ = DatasetState::Browse;
  modified_ = false;
  hasRow_ = true;
  eof_ = bof_ = false;
  CalculateFields(current_);
  Notify(inserting ? DataChange::RowInserted : DataChange::RowChanged, RecNo() - 1);
  Notify(DataChange::StateChanged, RecNo() - 1);
  Fire(AfterPost, *this);
}

// For an insert, oldRecord_ is the row that was current before it, so cancelling returns the
// cursor to that row.
void Dataset::Cancel() {
  if (!Editing()) return;
  Fire(BeforeCancel, *this);
  current_ = oldRecord_;
  modified_ = false;
  SetState(DatasetState::Browse);
  Notify(DataChange::CurrentChanged, RecNo() - 1);
  Fire(AfterCancel, *this);
}

void Dataset::Delete() {
  CheckCanModify();
  // Deleting an unposted new row just discards it.
  if (state_ == DatasetState::Insert) {
    Cancel();
    return;
  }
  if (!hasRow_) throw Error("Cannot perform this operation on an empty dataset");
  Fire(BeforeDelete, *this);
  FireScroll(true);
  // The row number is taken before DoDelete, which moves the cursor; DoDelete returns whether any
  // row is current afterwards.
  const int row = RecNo() - 1;
  const bool remains = DoDelete();
  state_ = DatasetState::Browse;
  modified_ = false;
  hasRow_ = remains;
  if (!remains) {
    current_ = BlankRecord();
    eof_ = bof_ = true;
  } else {
    eof_ = bof_ = false;
    CalculateFields(current_);
  }
  Notify(DataChange::RowDeleted, row);
  Notify(DataChange::CurrentChanged, RecNo() - 1);
  Fire(AfterDelete, *this);
  FireScroll(false);
}

// Post can throw here (a required field, a store error), which stops the move that called this.
void Dataset::CheckBrowseMode() {
  if (!Editing()) return;
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

// An invalid bookmark is returned when closed, empty or inserting, since a new row has no stored
// position yet.
Bookmark Dataset::GetBookmark() const {
  if (!Active() || !hasRow_ || state_ == DatasetState::Insert) return Bookmark{};
  return DoGetBookmark();
}

bool Dataset::GotoBookmark(const Bookmark& b) {
  CheckActive();
  if (!b.valid) return false;
  CheckBrowseMode();
  FireScroll(true);
  if (!DoGotoBookmark(b)) return false;
  eof_ = bof_ = false;
  AfterMove(true);
  FireScroll(false);
  return true;
}

// With partialKey and text wanted, the field's string form must start with the wanted text. Typed
// text against a non-empty number, date or boolean field is converted to the field's kind, so
// searching an integer 42 with "42" matches. Text that fails to convert, such as "abc", is no
// match rather than an error.
bool Dataset::ValuesMatch(const Value& fieldValue, const Value& wanted, const LocateOptions& o) {
  if (o.partialKey && wanted.Kind() == ValueKind::Text) {
    const std::string have = fieldValue.AsString();
    const std::string& want = *wanted.Get<std::string>();
    return o.caseInsensitive ? StartsWithNoCase(have, want) : have.rfind(want, 0) == 0;
  }
  if (wanted.Kind() == ValueKind::Text && fieldValue.Kind() != ValueKind::Text &&
      !fieldValue.IsEmpty()) {
    // Searching a number or date field with typed text: compare in the field's kind.
    try {
      const std::string want = *wanted.Get<std::string>();
      switch (fieldValue.Kind()) {
        case ValueKind::Integer:
          return fieldValue.AsInteger() == wanted.AsInteger();
        case ValueKind::Money:
          return fieldValue.AsMoney() == wanted.AsMoney();
        case ValueKind::Date:
          return fieldValue.AsDate() == wanted.AsDate();
        case ValueKind::Boolean:
          return fieldValue.AsBool() == wanted.AsBool();
        default:
          return fieldValue.AsString() == want;
      }
    } catch (const Error&) {
      return false;
    }
  }
  return Value::Compare(fieldValue, wanted, o.caseInsensitive) == 0;
}

// Scans from the first row, and DoFirst/DoNext refill current_. A match leaves the cursor there.
// With no match, the earlier position and record are put back.
bool Dataset::DoLocate(const std::vector<int>& fields, const std::vector<Value>& values,
                       LocateOptions options) {
  const Bookmark saved = hasRow_ ? DoGetBookmark() : Bookmark{};
  const Record savedRecord = current_;
  for (bool has = DoFirst(); has; has = DoNext()) {
    bool all = true;
    for (size_t i = 0; i < fields.size() && all; ++i)
      all = ValuesMatch(current_[fields[i]], values[i], options);
    if (all) return true;
  }
  if (saved.valid) DoGotoBookmark(saved);
  current_ = savedRecord;
  return false;
}

bool Dataset::Locate(std::string_view fieldList, const std::vector<Value>& values,
                     LocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  const auto names = SplitFieldList(fieldList);
  if (names.size() != values.size()) throw Error("Locate needs one value per field");
  std::vector<int> idx;
  for (const auto& n : names) {
    Field& f = FieldByName(n);
    // Calculated and lookup slots are not recomputed during the scan, so matching on them would
    // compare stale values.
    if (!f.IsData()) throw Error(Sprintf("Cannot locate on the calculated field '%s'", n));
    idx.push_back(f.Index());
  }
  return Reposition([&] { return DoLocate(idx, values, options); });
}

// Shared by searches: the positioner reports whether it landed, and only then are flags reset and
// fields recalculated.
bool Dataset::Reposition(const std::function<bool()>& positioner) {
  CheckActive();
  CheckBrowseMode();
  FireScroll(true);
  if (!positioner()) return false;
  eof_ = bof_ = false;
  AfterMove(true);
  FireScroll(false);
  return true;
}

// Unlike Locate, this fires no scroll events, doesn't leave edit mode, compares exactly, and
// always restores the earlier position. It returns an empty Value when nothing matches.
// CalculateFields calls it on another dataset.
Value Dataset::Lookup(std::string_view keyFieldList, const std::vector<Value>& values,
                      std::string_view resultField) {
  CheckActive();
  const auto names = SplitFieldList(keyFieldList);
  if (names.size() != values.size()) throw Error("Lookup needs one value per field");
  std::vector<int> idx;
  for (const auto& n : names) idx.push_back(FieldByName(n).Index());
  const int result = FieldByName(resultField).Index();
  const Bookmark saved = hasRow_ ? DoGetBookmark() : Bookmark{};
  const Record savedRecord = current_;
  Value found;
  for (bool has = DoFirst(); has; has = DoNext()) {
    bool all = true;
    for (size_t i = 0; i < idx.size() && all; ++i)
      all = Value::Compare(current_[idx[i]], values[i]) == 0;
    if (all) {
      found = current_[result];
      break;
    }
  }
  if (saved.valid) DoGotoBookmark(saved);
  current_ = savedRecord;
  return found;
}

Value Dataset::PrepareFieldValue(const Field& f, const Value& v) {
  return CoerceToField(v, f.Type());
}

// In the CalcFields state only calculated or lookup fields may be set; the value goes into the
// record being calculated, with no validation or notice. Otherwise the dataset must be editing and
// the field writable data. OnValidate runs before the value is stored, so throwing there rejects
// it.
void Dataset::SetFieldValue(Field& f, const Value& v) {
  CheckActive();
  if (state_ == DatasetState::CalcFields) {
    if (f.IsData()) throw Error(Sprintf("Field '%s' cannot be modified", f.Name()));
    (*active_)[f.Index()] = CoerceToField(v, f.Type());
    return;
  }
  if (!Editing())
    throw Error(Sprintf("Dataset not in edit or insert mode (%s.%s)", name_, f.Name()));
  if (!f.IsData()) throw Error(Sprintf("Field '%s' cannot be modified", f.Name()));
  if (f.readOnly) throw Error(Sprintf("Field '%s' cannot be modified", f.Name()));
  Value value = PrepareFieldValue(f, v);
  if (f.OnValidate) f.OnValidate(f, value);
  current_[f.Index()] = std::move(value);
  modified_ = true;
  RecalcCurrent();
  if (f.OnChange) f.OnChange(f);
  Notify(DataChange::FieldChanged, RecNo() - 1, f.Index());
}

void Dataset::RecalcCurrent() {
  if (HasCalculatedFields()) CalculateFields(current_);
}

// Calculated slots are emptied before OnCalcFields runs. A lookup slot is filled only when at
// least one key is non-empty and the lookup dataset is open; otherwise it stays empty. The key
// names are joined with ";" for Lookup, which splits them again. The earlier state is restored
// even when a step throws.
void Dataset::CalculateFields(Record& record) {
  if (!HasCalculatedFields()) return;
  ActiveRecordSwap swap(active_, record);
  const DatasetState saved = state_;
  state_ = DatasetState::CalcFields;
  try {
    for (const auto& f : fields_) {
      if (f->Kind() == FieldKind::Calculated) {
        record[f->Index()] = Value();
      } else if (f->Kind() == FieldKind::Lookup) {
        std::vector<Value> keys;
        for (const auto& k : f->keyFields) keys.push_back(record[FieldByName(k).Index()]);
        Value result;
        const bool anyKey =
            std::any_of(keys.begin(), keys.end(), [](const Value& k) { return !k.IsEmpty(); });
        if (anyKey && f->lookupDataset && f->lookupDataset->Active()) {
          std::string keyList;
          for (const auto& k : f->lookupKeyFields) keyList += (keyList.empty() ? "" : ";") + k;
          result = f->lookupDataset->Lookup(keyList, keys, f->lookupResultField);
        }
        record[f->Index()] = CoerceToField(result, f->Type());
      }
    }
    if (OnCalcFields) OnCalcFields(*this);
  } catch (...) {
    state_ = saved;
    throw;
  }
  state_ = saved;
}

// For implementations that have just reloaded current_ themselves; observers get a full reset.
void Dataset::ResyncCurrent(bool hasRow) {
  hasRow_ = hasRow;
  if (!hasRow) {
    current_ = BlankRecord();
    eof_ = bof_ = true;
  } else {
    eof_ = bof_ = false;
    CalculateFields(current_);
  }
  NotifyReset();
}

// Calls nest. While the count is above zero, notices are held back.
void Dataset::DisableControls() { ++disableCount_; }

void Dataset::EnableControls() {
  if (disableCount_ == 0) return;
  // Only the final enable sends anything: one Reset stands for every notice held back. An extra
  // enable at zero is ignored.
  if (--disableCount_ == 0 && pendingReset_) {
    pendingReset_ = false;
    Notify(DataChange::Reset);
  }
}

// Returns the id that RemoveObserver takes; ids are never reused.
int Dataset::AddObserver(Observer o) {
  observers_.emplace_back(nextObserverId_, std::move(o));
  return nextObserverId_++;
}

void Dataset::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& p) { return p.first == id; });
}

void Dataset::Notify(DataChange change, int row, int field) {
  // With no observers, nothing is recorded, not even a pending reset.
  if (observers_.empty()) return;
  if (disableCount_ > 0) {
    pendingReset_ = true;
    return;
  }
  const DataChangeEvent e{change, row, field};
  // Observers may remove themselves while being told.
  const auto copy = observers_;
  for (const auto& [id, o] : copy) o(e);
}

}  // namespace mb::store
