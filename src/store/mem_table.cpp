/*
 * Keeps an in-memory table as rows owned by rows_ in physical order (which sorting changes). view_
 * holds raw pointers to the rows that pass the filter, and byId_ maps row ids to rows. pos_ is the
 * cursor's index in view_, or -1 for none. The Dataset base drives the Do... overrides, and every
 * successful move copies the row into current_ through Load. Sorting and filtering rebuild view_
 * from rows_ and keep the same row id when it is still visible, otherwise the first row. Row ids
 * come from nextId_, which only grows, so bookmarks hold ids rather than positions.
 */
#include "store/mem_table.h"

#include <algorithm>

#include "core/errors.h"
#include "core/format.h"

namespace mb::store {

MemTable::MemTable(std::string name) : Dataset(std::move(name)) {}

MemTable::~MemTable() = default;

Field& MemTable::AddField(const FieldDef& def) {
  // The structure is fixed while open, because stored records are vectors indexed by field.
  if (Active()) throw Error("Cannot add a field to an open dataset");
  return AddDataField(def);
}

Field& MemTable::AddField(std::string name, FieldType type, int size, bool required) {
  return AddField(FieldDef{std::move(name), type, size, required});
}

void MemTable::DefineFrom(const TableDef& def) {
  for (const auto& f : def.fields) AddField(f);
}

void MemTable::CopyStructure(const Dataset& other) {
  for (int i = 0; i < other.FieldCount(); ++i) {
    const Field& f = other.FieldAt(i);
    // Only data fields are copied; calculated and lookup fields are left to the caller.
    if (f.IsData()) AddField(f.Def());
  }
}

// nextId_ is not reset here or in DoClose, so ids keep growing across reopening.
void MemTable::DoOpen() {
  rows_.clear();
  view_.clear();
  byId_.clear();
  pos_ = -1;
}

void MemTable::DoClose() {
  rows_.clear();
  view_.clear();
  byId_.clear();
  pos_ = -1;
}

// Load is the single place that moves pos_ and fills current_. An out-of-range position returns
// false and leaves both untouched, which keeps the row at the end as the base requires of DoNext.
bool MemTable::Load(int pos) {
  if (pos < 0 || pos >= static_cast<int>(view_.size())) return false;
  pos_ = pos;
  current_ = view_[pos]->values;
  return true;
}

bool MemTable::DoFirst() { return Load(0); }
bool MemTable::DoLast() { return Load(static_cast<int>(view_.size()) - 1); }
bool MemTable::DoNext() { return Load(pos_ + 1); }
// The guard makes Prior fail without touching the cursor when it is on the first row or on no row.
bool MemTable::DoPrior() { return pos_ > 0 && Load(pos_ - 1); }

int MemTable::ViewIndexOf(int64_t id) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == id) return static_cast<int>(i);
  return -1;
}

void MemTable::DoPost(bool inserting, const Bookmark& insertBefore) {
  // Calculated values are computed into the record before it is stored, so stored rows carry them.
  CalculateFields(current_);
  if (!inserting) {
    // An edit overwrites the row in place without re-sorting or re-filtering, so the row may break
    // the current order or filter until SortOn or Refilter runs.
    Row* r = view_.at(pos_);
    r->values = current_;
    return;
  }
  auto row = std::make_unique<Row>(Row{nextId_++, current_});
  Row* raw = row.get();
  byId_[raw->id] = raw;
  // The new row goes before the bookmarked row in both rows_ and view_. With view ids [3,5,7],
  // inserting before 5 gives [3,new,5,7] and pos_ 1. If that row is filtered out, the new row goes
  // to the view's end. Append, or a row deleted meanwhile, goes to the end of both.
  if (insertBefore.valid && byId_.count(insertBefore.rowId)) {
    const auto physical = std::find_if(rows_.begin(), rows_.end(),
                                       [&](const auto& r) { return r->id == insertBefore.rowId; });
    rows_.insert(physical, std::move(row));
    const int v = ViewIndexOf(insertBefore.rowId);
    view_.insert(view_.begin() + (v < 0 ? static_cast<long>(view_.size()) : v), raw);
    pos_ = v < 0 ? static_cast<int>(view_.size()) - 1 : v;
  } else {
    rows_.push_back(std::move(row));
    view_.push_back(raw);
    pos_ = static_cast<int>(view_.size()) - 1;
  }
}

bool MemTable::DoDelete() {
  Row* r = view_.at(pos_);
  const int64_t id = r->id;
  view_.erase(view_.begin() + pos_);
  byId_.erase(id);
  std::erase_if(rows_, [id](const auto& p) { return p->id == id; });
  if (view_.empty()) {
    pos_ = -1;
    return false;
  }
  // Deleting the last row moves to the new last row; otherwise the same index now holds the next
  // row. In a view of 3, deleting at pos 2 leaves pos 1.
  if (pos_ >= static_cast<int>(view_.size())) pos_ = static_cast<int>(view_.size()) - 1;
  return Load(pos_);
}

Bookmark MemTable::DoGetBookmark() const {
  if (pos_ < 0 || pos_ >= static_cast<int>(view_.size())) return Bookmark{};
  return Bookmark{view_[pos_]->id, true};
}

bool MemTable::DoGotoBookmark(const Bookmark& b) {
  const int v = ViewIndexOf(b.rowId);
  // An id that is not in the view, because it was filtered out or deleted, fails and leaves the
  // cursor unchanged.
  return v >= 0 && Load(v);
}

bool MemTable::DoLocate(const std::vector<int>& fields, const std::vector<Value>& values,
                        LocateOptions options) {
  // Only visible rows are searched, so a row hidden by the filter is never found.
  for (size_t i = 0; i < view_.size(); ++i) {
    bool all = true;
    for (size_t k = 0; k < fields.size() && all; ++k)
      all = ValuesMatch(view_[i]->values[fields[k]], values[k], options);
    if (all) return Load(static_cast<int>(i));
  }
  return false;
}

// Matches by exact Compare with no options and does not move the cursor. Returns an empty Value
// when no row matches, and throws when the counts differ or a name is unknown.
Value MemTable::Lookup(std::string_view keyFieldList, const std::vector<Value>& values,
                       std::string_view resultField) {
  const auto names = SplitFieldList(keyFieldList);
  if (names.size() != values.size()) throw Error("Lookup needs one value per field");
  std::vector<int> idx;
  idx.reserve(names.size());
  for (const auto& n : names) idx.push_back(FieldByName(n).Index());
  const int result = FieldByName(resultField).Index();
  for (Row* r : view_) {
    bool all = true;
    for (size_t k = 0; k < idx.size() && all; ++k)
      all = Value::Compare(r->values[idx[k]], values[k]) == 0;
    if (all) return r->values[result];
  }
  return Value();
}

int MemTable::RecordCount() { return static_cast<int>(view_.size()); }

int MemTable::RecNo() const {
  // A record being inserted has no position in the view yet.
  if (State() == DatasetState::Insert) return -1;
  return pos_ >= 0 && pos_ < static_cast<int>(view_.size()) ? pos_ + 1 : -1;
}

bool MemTable::MoveTo(int recNo) {
  if (recNo < 1 || recNo > static_cast<int>(view_.size())) return false;
  // Goes through the base's GotoBookmark rather than Load, so the base does its move handling.
  return GotoBookmark(Bookmark{view_[recNo - 1]->id, true});
}

const Value& MemTable::ValueAt(int row, int field) const {
  // The row under edit is read from the edit buffer, so a grid shows values that are not yet
  // posted.
  if (RowIsCurrent(row)) return current_.at(field);
  return view_.at(row)->values.at(field);
}

bool MemTable::RowIsCurrent(int row) const { return State() == DatasetState::Edit && row == pos_; }

void MemTable::EmptyTable() {
  if (!Active()) return;
  // A pending edit or insert is discarded, not posted.
  if (Editing()) Cancel();
  rows_.clear();
  view_.clear();
  byId_.clear();
  pos_ = -1;
  ResyncCurrent(false);
}

void MemTable::AppendRecord(const std::vector<Value>& values) {
  Append();
  int k = 0;
  // Values fill data fields in order, skipping calculated and lookup fields. With fields [Id,
  // Calc, Amount] and values {1, 2}, Id=1 and Amount=2. Extra values are ignored and missing ones
  // leave the field blank.
  for (int i = 0; i < FieldCount() && k < static_cast<int>(values.size()); ++i) {
    Field& f = FieldAt(i);
    if (!f.IsData()) continue;
    f.Set(values[k++]);
  }
  Post();
}

void MemTable::LoadFrom(Dataset& source) {
  if (!Active()) Open();
  if (Editing()) Cancel();
  rows_.clear();
  view_.clear();
  byId_.clear();
  pos_ = -1;
  // Our data fields are matched to source fields by name; a field the source lacks stays blank.
  std::vector<std::pair<int, int>> map;  // (source field, our field)
  for (int i = 0; i < FieldCount(); ++i) {
    const Field& f = FieldAt(i);
    if (!f.IsData()) continue;
    if (Field* s = source.FindField(f.Name())) map.emplace_back(s->Index(), i);
  }
  // The keeper restores the source's position when this function leaves, including by exception.
  BookmarkKeeper keep(source);
  for (source.First(); !source.Eof(); source.Next()) {
    auto row = std::make_unique<Row>(Row{nextId_++, BlankRecord()});
    for (auto [s, d] : map)
      row->values[d] = CoerceToField(source.FieldAt(s).Get(), FieldAt(d).Type());
    // Rows are built directly, so calculated fields are computed here and no insert or post events
    // run.
    CalculateFields(row->values);
    byId_[row->id] = row.get();
    rows_.push_back(std::move(row));
  }
  // Passing -1 applies the filter and puts the cursor on the first visible row, if any.
  RebuildView(-1);
  ResyncCurrent(Load(0));
}

void MemTable::SortOn(std::string_view fieldList, SortOptions options) {
  std::vector<std::pair<std::string, SortOptions>> keys;
  for (auto& n : SplitFieldList(fieldList)) keys.emplace_back(n, options);
  SortOn(keys);
}

void MemTable::SortOn(const std::vector<std::pair<std::string, SortOptions>>& keys) {
  if (!Active()) throw Error("Cannot sort a closed dataset");
  CheckBrowseMode();
  std::vector<std::pair<int, SortOptions>> idx;
  idx.reserve(keys.size());
  for (const auto& [name, opt] : keys) idx.emplace_back(FieldByName(name).Index(), opt);
  // stable_sort keeps rows with equal keys in their previous order, and descending flips each key
  // on its own. The rows are sorted in rows_ itself and the view is rebuilt afterwards.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
    for (const auto& [i, opt] : idx) {
      int c = Value::Compare(a->values[i], b->values[i], opt.caseInsensitive);
      if (c != 0) return opt.descending ? c > 0 : c < 0;
    }
    return false;
  });
  // The current row's id is taken before the rebuild so the cursor can stay on the same row.
  const int64_t keep = pos_ >= 0 && pos_ < static_cast<int>(view_.size()) ? view_[pos_]->id : -1;
  RebuildView(keep);
  ResyncCurrent(pos_ >= 0 && Load(pos_));
}

bool MemTable::PassesFilter(Row& r) {
  if (!filtered_ || !filter_) return true;
  // active_ points at the candidate row while the predicate runs, so Field::Get reads that row. It
  // is restored on both paths, so an exception leaves the fields on current_.
  Record* saved = active_;
  active_ = &r.values;
  bool ok = false;
  try {
    ok = filter_(*this);
  } catch (...) {
    active_ = saved;
    throw;
  }
  active_ = saved;
  return ok;
}

void MemTable::RebuildView(int64_t keepId) {
  view_.clear();
  for (auto& r : rows_)
    if (PassesFilter(*r)) view_.push_back(r.get());
  // If the kept row is no longer visible the cursor goes to the first row, or to -1 when the view
  // is empty.
  pos_ = keepId >= 0 ? ViewIndexOf(keepId) : -1;
  if (pos_ < 0 && !view_.empty()) pos_ = 0;
}

void MemTable::SetFilter(FilterFn predicate) {
  filter_ = std::move(predicate);
  // A new predicate takes effect at once only while filtering is on.
  if (filtered_ && Active()) Refilter();
}

void MemTable::SetFiltered(bool on) {
  if (filtered_ == on) return;
  filtered_ = on;
  if (Active()) Refilter();
}

void MemTable::Refilter() {
  if (!Active()) return;
  // A modified record is posted and an unmodified one cancelled before the view changes under it.
  CheckBrowseMode();
  const int64_t keep = pos_ >= 0 && pos_ < static_cast<int>(view_.size()) ? view_[pos_]->id : -1;
  RebuildView(keep);
  ResyncCurrent(pos_ >= 0 && Load(pos_));
}

}  // namespace mb::store
