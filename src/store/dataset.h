// Dataset: a cursor over rows with named fields, an edit buffer and events.
//
// Stored tables (Table) and in-memory tables (MemTable) share this base. It owns the
// record buffer of the current row, the state machine and the events the data modules
// put their rules into:
//
//   Inactive --Open--> Browse --Edit--> Edit   --Post/Cancel--> Browse
//                         \--Append/Insert--> Insert --Post/Cancel--> Browse
//
// Event order: Append/Insert: BeforeInsert, OnNewRecord, AfterInsert. Edit: BeforeEdit,
// AfterEdit. Post: BeforePost, (write), AfterPost. Cancel: BeforeCancel, AfterCancel.
// Delete: BeforeDelete, (remove), AfterDelete, AfterScroll. Moves: BeforeScroll, (move),
// AfterScroll. An exception thrown by a Before... handler stops the operation; throw
// mb::AbortError to stop it silently.
//
// Setting a field runs its OnValidate (which may throw to refuse the value; the old value
// stays), stores the value, runs its OnChange and recomputes calculated fields.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "store/field_def.h"

namespace mb::store {

class Dataset;

enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };
enum class FieldKind { Data, Calculated, Lookup };

class Field {
 public:
  Field(Dataset& owner, int index, FieldDef def, FieldKind kind);

  const std::string& Name() const { return def_.name; }
  FieldType Type() const { return def_.type; }
  int Size() const { return def_.size; }
  FieldKind Kind() const { return kind_; }
  int Index() const { return index_; }
  const FieldDef& Def() const { return def_; }
  Dataset& Owner() const { return owner_; }
  bool IsData() const { return kind_ == FieldKind::Data; }

  // The value in the active record.
  Value Get() const;
  // Sets the value in the active record (the dataset must be editing, or computing
  // calculated fields for a calculated field).
  void Set(const Value& v);
  void Clear() { Set(Value()); }
  // Stores text the user typed into an editor bound to the field: through OnSetText when a
  // data module attached one (the automatic decimal point of amounts), otherwise read as
  // the field's kind, empty text clearing any field that does not hold text. Throws
  // mb::Error when the text cannot be read; the field keeps its value then.
  void SetText(std::string_view text);

  bool IsNull() const { return Get().IsEmpty(); }
  int64_t AsInteger() const { return Get().AsInteger(); }
  Money AsMoney() const { return Get().AsMoney(); }
  double AsDouble() const { return Get().AsDouble(); }
  Date AsDate() const { return Get().AsDate(); }
  DateTime AsDateTime() const { return Get().AsDateTime(); }
  bool AsBool() const { return Get().AsBool(); }
  std::string AsString() const { return Get().AsString(); }

  // Attributes the screens and the required-field checks use.
  std::string displayLabel;
  std::string displayFormat;  // numeric mask for money, date mask for dates
  bool required = false;
  bool readOnly = false;
  bool visible = true;

  // Runs after the value is stored.
  std::function<void(Field&)> OnChange;
  // Runs before the value is stored; throw to refuse it.
  std::function<void(Field&, const Value& proposed)> OnValidate;
  // Reads typed text into the field (see SetText); must end in Set.
  std::function<void(Field&, std::string_view text)> OnSetText;

  // Lookup fields: the value is the lookupResultField of the row of lookupDataset whose
  // lookupKeyFields equal this dataset's keyFields.
  Dataset* lookupDataset = nullptr;
  std::vector<std::string> keyFields;
  std::vector<std::string> lookupKeyFields;
  std::string lookupResultField;

  // The display label, or the name when there is none.
  std::string Caption() const { return displayLabel.empty() ? def_.name : displayLabel; }

 private:
  Dataset& owner_;
  int index_;
  FieldDef def_;
  FieldKind kind_;
};

// Identifies a row so a cursor can return to it.
struct Bookmark {
  int64_t rowId = 0;
  bool valid = false;
  bool operator==(const Bookmark&) const = default;
};

// What observers (grid models) are told.
enum class DataChange {
  Reset,           // structure, order, filter or whole content changed; re-read everything
  RowChanged,      // a posted row's values changed (row = its position)
  RowInserted,     // a row was posted as new at row
  RowDeleted,      // the row at row was removed
  CurrentChanged,  // the cursor moved to row
  StateChanged,    // browse/edit/insert changed
  FieldChanged,    // a field of the current record changed while editing (field = its index)
  Destroyed,       // the dataset is going away: forget it, touch nothing, no RemoveObserver
};

struct DataChangeEvent {
  DataChange change;
  int row = -1;    // 0-based position among the visible rows, -1 when unknown
  int field = -1;  // field index for FieldChanged
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // text values match when the field starts with the given text
};

using DatasetHandler = std::function<void(Dataset&)>;

class Dataset {
 public:
  using Record = std::vector<Value>;

  explicit Dataset(std::string name = {});
  virtual ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  const std::string& Name() const { return name_; }

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& FieldAt(int index) const { return *fields_.at(index); }
  Field* FindField(std::string_view name) const;
  // Throws mb::Error "Field '%s' not found" when missing.
  Field& FieldByName(std::string_view name) const;
  // Calculated and lookup fields may be added at any time before Open.
  Field& AddCalculatedField(const FieldDef& def);
  Field& AddLookupField(const FieldDef& def, Dataset& lookup, std::string_view keyFields,
                        std::string_view lookupKeyFields, std::string_view resultField);

  // State.
  void Open();
  void Close();
  bool Active() const { return state_ != DatasetState::Inactive; }
  DatasetState State() const { return state_; }
  bool Editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
  // A field of the current record was set since Edit/Append/Insert.
  bool Modified() const { return modified_; }

  // Moves.
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by n rows (negative: backwards); returns how many rows were moved.
  int MoveBy(int n);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty();
  // Rows in the current view (range/filter applied).
  virtual int RecordCount() = 0;
  // 1-based position among the visible rows, or -1 when the dataset cannot tell.
  virtual int RecNo() const { return -1; }
  // True for datasets whose rows cannot be changed (query results).
  virtual bool ReadOnlyDataset() const { return false; }

  // Changes.
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a modified record, cancels an unmodified one; does nothing in browse state.
  void CheckBrowseMode();

  Bookmark GetBookmark() const;
  // Returns false when the row no longer exists (the cursor is then unchanged).
  bool GotoBookmark(const Bookmark& b);

  // Moves to the first row whose fields equal the values; false (cursor unchanged) when
  // there is none.
  bool Locate(std::string_view fieldList, const std::vector<Value>& values,
              LocateOptions options = {});
  // The resultField of the first row whose key fields equal the values, without moving.
  virtual Value Lookup(std::string_view keyFieldList, const std::vector<Value>& values,
                       std::string_view resultField);

  // While the counter is above zero observers hear nothing; the last EnableControls tells
  // them to re-read everything.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  using Observer = std::function<void(const DataChangeEvent&)>;
  int AddObserver(Observer o);
  void RemoveObserver(int id);

  // Events.
  DatasetHandler BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  DatasetHandler BeforeInsert, AfterInsert, OnNewRecord;
  DatasetHandler BeforeEdit, AfterEdit;
  DatasetHandler BeforePost, AfterPost;
  DatasetHandler BeforeCancel, AfterCancel;
  DatasetHandler BeforeDelete, AfterDelete;
  DatasetHandler BeforeScroll, AfterScroll;
  DatasetHandler OnCalcFields;

  // Read by Field; the record the fields currently refer to.
  const Record& ActiveRecord() const { return *active_; }

 protected:
  // Implementations load the row into current_ (data fields only) and report success.
  virtual void DoOpen() = 0;
  virtual void DoClose() = 0;
  virtual bool DoFirst() = 0;
  virtual bool DoLast() = 0;
  // Moves one row; false at the end (the position stays on the current row).
  virtual bool DoNext() = 0;
  virtual bool DoPrior() = 0;
  // Writes current_; positions on the written row and reloads it into current_.
  // insertBefore is the bookmark of the row the cursor was on when Insert was called
  // (invalid for Append).
  virtual void DoPost(bool inserting, const Bookmark& insertBefore) = 0;
  // Removes the current row; positions on the next row, else the prior one; returns false
  // when no row remains.
  virtual bool DoDelete() = 0;
  virtual Bookmark DoGetBookmark() const = 0;
  virtual bool DoGotoBookmark(const Bookmark& b) = 0;
  // Default: scans from the first row with the base's comparison.
  virtual bool DoLocate(const std::vector<int>& fields, const std::vector<Value>& values,
                        LocateOptions options);
  // Called when a data field is being set; implementations may coerce or check it.
  virtual Value PrepareFieldValue(const Field& f, const Value& v);

  // For implementations: define a data field (before or during DoOpen).
  Field& AddDataField(const FieldDef& def);
  void ClearFields();
  bool HasCalculatedFields() const;
  // Runs OnCalcFields and the lookups for the given record, storing the results in it.
  void CalculateFields(Record& record);
  // The base's own values for a new record: empty data fields.
  Record BlankRecord() const;
  void Notify(DataChange change, int row = -1, int field = -1);
  // Tells observers the dataset's content changed as a whole.
  void NotifyReset() { Notify(DataChange::Reset); }
  // After an implementation changes the current row outside a move (refresh, sort).
  void ResyncCurrent(bool hasRow);
  // Runs a positioning step of an implementation (a key search) as a move: pending edits
  // are posted, the scroll events run and, when positioner finds a row, the cursor is on it.
  // Returns what positioner returned; on false the implementation must have kept its row.
  bool Reposition(const std::function<bool()>& positioner);
  static bool ValuesMatch(const Value& fieldValue, const Value& wanted, const LocateOptions& o);

  Record current_;
  Record* active_ = &current_;

 private:
  friend class Field;
  void SetFieldValue(Field& f, const Value& v);
  void AfterMove(bool hasRow);
  void RecalcCurrent();
  void SetState(DatasetState s);
  void CheckActive() const;
  void CheckCanModify() const;
  void FireScroll(bool before);
  // Append (a new row at the end) and Insert (before the current row) differ only in where
  // the row will be posted.
  void StartInsert(bool beforeCurrent);

  std::string name_;
  std::vector<std::unique_ptr<Field>> fields_;
  DatasetState state_ = DatasetState::Inactive;
  bool eof_ = true, bof_ = true;
  bool modified_ = false;
  bool hasRow_ = false;
  Record oldRecord_;
  Bookmark insertFrom_;
  int disableCount_ = 0;
  bool pendingReset_ = false;
  int nextObserverId_ = 1;
  std::vector<std::pair<int, Observer>> observers_;
};

// Saves the cursor position and restores it when leaving scope.
class BookmarkKeeper {
 public:
  explicit BookmarkKeeper(Dataset& d) : d_(d), b_(d.GetBookmark()) {}
  ~BookmarkKeeper() {
    if (b_.valid && d_.Active()) d_.GotoBookmark(b_);
  }
  BookmarkKeeper(const BookmarkKeeper&) = delete;
  BookmarkKeeper& operator=(const BookmarkKeeper&) = delete;

 private:
  Dataset& d_;
  Bookmark b_;
};

// Disables controls for the scope.
class ControlsDisabler {
 public:
  explicit ControlsDisabler(Dataset& d) : d_(d) { d_.DisableControls(); }
  ~ControlsDisabler() { d_.EnableControls(); }
  ControlsDisabler(const ControlsDisabler&) = delete;
  ControlsDisabler& operator=(const ControlsDisabler&) = delete;

 private:
  Dataset& d_;
};

}  // namespace mb::store
