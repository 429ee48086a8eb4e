/*
 * Reads the rows of one SQL select as a streaming dataset. Opening takes a cached statement from
 * the database or makes its own, binds the stored parameters, steps the first row and defines the
 * fields from it. Later moves step the same statement forward; any move backwards resets it, binds
 * again and steps forward to the row wanted. pos_ is the 0-based index of the row the statement
 * stands on, and hasRow_ tells whether one is loaded. Posting and deleting throw, and RecordCount
 * runs a separate counting statement.
 */
#include "store/query.h"

#include "core/format.h"
#include "store/statement.h"

namespace mb::store {

Query::Query(Database& db, std::string sql) : Dataset("Query"), db_(db), sql_(std::move(sql)) {}

// Close may throw, so the destructor swallows the exception and never lets one leave.
Query::~Query() {
  try {
    Close();
  } catch (...) {
  }
}

void Query::SetSql(std::string sql) {
  Close();
  sql_ = std::move(sql);
}

// A leading colon is dropped and names match without case, so SetParam(":Id", 1) then
// SetParam("id", 2) leaves one entry, still named "Id", holding 2.
Query& Query::SetParam(std::string_view name, const Value& v) {
  std::string key(name);
  if (!key.empty() && key[0] == ':') key.erase(0, 1);
  for (auto& [n, value] : params_) {
    if (EqualsNoCase(n, key)) {
      value = v;
      return *this;
    }
  }
  params_.emplace_back(key, v);
  return *this;
}

void Query::SetFieldType(std::string_view column, FieldType type) {
  declared_[ToLower(column)] = type;
}

void Query::BindAll(Statement& s) {
  for (const auto& [name, v] : params_) s.BindIfPresent(name, v);
}

int64_t Query::ExecSql() {
  Close();
  Statement s(db_, sql_);
  BindAll(s);
  return s.Run();
}

void Query::DoOpen() {
  if (Trim(sql_).empty()) throw StoreError("The query has no SQL");
  cached_ = db_.CachedStatement(sql_);
  if (cached_) {
    stmt_ = cached_;
  } else {
    own_ = std::make_unique<Statement>(db_, sql_);
    stmt_ = own_.get();
  }
  BindAll(*stmt_);
  started_ = false;
  exhausted_ = false;
  pos_ = -1;
  hasRow_ = false;
  // Field types come from the declared column types, the caller's declarations, or the
  // first row's stored values.
  const bool first = stmt_->Step();
  // The first row is stepped before the column info is read, so the last type fallback has a
  // stored value to look at.
  exhausted_ = !first;
  started_ = true;
  const int n = stmt_->ColumnCount();
  // Fields are defined only when none exist yet, so fields already set up are kept and only typed_
  // is refreshed.
  const bool define = FieldCount() == 0;
  typed_.assign(n, true);
  for (int i = 0; i < n; ++i) {
    const std::string name = stmt_->ColumnName(i);
    FieldDef f;
    f.name = name;
    bool typed = false;
    if (auto it = declared_.find(ToLower(name)); it != declared_.end()) {
      f.type = it->second;
      typed = true;
    } else if (FieldTypeFromDecl(stmt_->ColumnDeclType(i), f.type, f.size)) {
      typed = true;
      if (f.type == FieldType::AutoInc) f.type = FieldType::Integer;
    } else {
      // With no first row, or a value of any other kind, the column becomes Memo.
      switch (first ? stmt_->ColumnRaw(i).Kind() : ValueKind::Empty) {
        case ValueKind::Integer:
          f.type = FieldType::Integer;
          break;
        case ValueKind::Float:
          f.type = FieldType::Float;
          break;
        case ValueKind::Blob:
          f.type = FieldType::Blob;
          break;
        default:
          f.type = FieldType::Memo;
          break;
      }
    }
    typed_[i] = typed;
    if (define) {
      // Duplicate column names (a join) keep the first; later ones get a suffix.
      std::string unique = f.name;
      // Two columns named Amount become Amount and Amount_1, and a third becomes Amount_2.
      for (int k = 1; FindField(unique); ++k) unique = f.name + "_" + std::to_string(k);
      f.name = unique;
      AddDataField(f);
    }
  }
  // current_ is not loaded here; DoFirst loads it while pos_ is still 0.
  if (first) {
    pos_ = 0;
    hasRow_ = true;
  }
}

void Query::LoadColumns() {
  current_ = BlankRecord();
  const int n = stmt_->ColumnCount();
  // Only columns that have a field are read, in case the fields kept from an earlier open differ
  // in count.
  for (int i = 0; i < n && i < FieldCount(); ++i)
    current_[i] = typed_[i] ? stmt_->Column(i, FieldAt(i).Type()) : stmt_->ColumnRaw(i);
}

void Query::DoClose() {
  // The statement is reset before a cached one is handed back to the database.
  if (stmt_) stmt_->Reset();
  if (cached_) db_.ReleaseCachedStatement(cached_);
  cached_ = nullptr;
  stmt_ = nullptr;
  own_.reset();
  hasRow_ = false;
  pos_ = -1;
  started_ = false;
}

bool Query::StepRow() {
  // A finished statement would start over if stepped again.
  if (exhausted_) return false;
  if (!stmt_->Step()) {
    exhausted_ = true;
    return false;
  }
  ++pos_;
  LoadColumns();
  hasRow_ = true;
  return true;
}

void Query::Restart() {
  stmt_->Reset();
  exhausted_ = false;
  BindAll(*stmt_);
  pos_ = -1;
  hasRow_ = false;
}

bool Query::MoveTo(int pos) {
  if (pos < 0) return false;
  if (pos == pos_ && hasRow_) return true;
  // Going back, or having no row, re-runs from the start: from pos_ 5, MoveTo(3) restarts and
  // steps four times to reach row 3.
  if (pos < pos_ || !hasRow_) Restart();
  while (pos_ < pos)
    if (!StepRow()) return false;
  return hasRow_;
}

bool Query::DoFirst() {
  // Right after opening, the statement still stands on its first row.
  if (hasRow_ && pos_ == 0 && !exhausted_) {
    LoadColumns();
    return true;
  }
  Restart();
  return StepRow();
}

bool Query::DoLast() {
  // With no row loaded, DoFirst starts over, and an empty result makes DoLast false.
  if (!hasRow_ && !DoFirst()) return false;
  // The last row read stays current once the statement is finished.
  while (StepRow()) {
  }
  return true;
}

bool Query::DoNext() { return StepRow(); }

bool Query::DoPrior() {
  if (pos_ <= 0) return false;
  return MoveTo(pos_ - 1);
}

void Query::DoPost(bool, const Bookmark&) { throw StoreError("Cannot modify a read-only dataset"); }

bool Query::DoDelete() { throw StoreError("Cannot modify a read-only dataset"); }

// The bookmark's row id is the 0-based row index, which DoGotoBookmark replays through MoveTo.
Bookmark Query::DoGetBookmark() const { return hasRow_ ? Bookmark{pos_, true} : Bookmark{}; }

bool Query::DoGotoBookmark(const Bookmark& b) { return MoveTo(static_cast<int>(b.rowId)); }

int Query::RecordCount() {
  // Counts by running the SQL again inside COUNT(*) with the same parameters, which leaves the
  // cursor where it is.
  Statement s(db_, "SELECT COUNT(*) FROM (" + sql_ + ")");
  BindAll(s);
  s.Step();
  return static_cast<int>(s.ColumnInt(0));
}

}  // namespace mb::store
