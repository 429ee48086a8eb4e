/*
 * Provides a cursor over one SQLite table that holds only the current row and a small read-ahead
 * buffer, never a whole result set. Opening describes the table, builds the data fields and picks
 * an order: a named index, a field list, or the primary index. The rowid is always appended as the
 * last key so that every row has exactly one position. Each move builds SELECT SQL from that
 * order: RangeSql limits rows to the range, AfterSql asks for the rows after or before the current
 * key, and Fetch reads them through a borrowed statement. Forward moves buffer further rows in
 * ahead_ and use them only while the database change stamp still equals the one taken when they
 * were fetched.
 */
#include "store/table.h"

#include <algorithm>

#include "core/format.h"
#include "core/text.h"
#include "store/borrowed_statement.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::store {

namespace {

// Number of rows fetched by a forward query. The first becomes current and up to 63 wait in the
// read-ahead buffer.
constexpr int kReadAhead = 64;

// A key holding an empty value cannot go into a row-value comparison, because a NULL inside the
// tuple makes the comparison NULL and drops every row.
bool AnyEmpty(const std::vector<Value>& v, size_t count) {
  for (size_t i = 0; i < count && i < v.size(); ++i)
    if (v[i].IsEmpty()) return true;
  return false;
}

}  // namespace

// Both the dataset and tableName_ take the base table name. Db() throws once db_ is null.
Table::Table(Database& db, std::string_view tableName)
    : Dataset(Database::BaseTableName(tableName)),
      db_(&db),
      tableName_(Database::BaseTableName(tableName)) {
  db_->Register(this);
}

// Errors from Close are swallowed because a destructor must not throw.
Table::~Table() {
  try {
    Close();
  } catch (...) {
  }
  if (db_) db_->Unregister(this);
}

Database& Table::Db() const {
  if (!db_) throw StoreError(Sprintf("The database of table %s is gone", tableName_));
  return *db_;
}

bool Table::Exists() const { return Db().TableExists(tableName_); }

std::string Table::QuotedName() const { return QuoteIdent(def_.name); }

// The database must already hold the exclusive scope. exclusive_ is cleared again when Open
// throws, so a failed open does not leave the flag set.
void Table::OpenExclusive() {
  if (!Db().HoldsExclusive())
    throw StoreError(
        Sprintf("Table %s can only be opened exclusively inside an exclusive scope", tableName_));
  if (Active()) Close();
  exclusive_ = true;
  try {
    Open();
  } catch (...) {
    exclusive_ = false;
    throw;
  }
}

// tableName_ is replaced with the name as Describe reports it.
void Table::DoOpen() {
  if (tableName_.empty()) throw StoreError("You have not assigned the table name");
  def_ = Db().Describe(tableName_);
  tableName_ = def_.name;
  // The books' orders without an index in the file are still orders a cursor may ask for
  // by name; they are read sorted.
  if (const TableDef* known = schema::FindTable(tableName_))
    for (const auto& idx : known->indexes)
      if (idx.orderOnly && !def_.FindIndex(idx.name)) def_.indexes.push_back(idx);
  // Data fields are defined once; a changed structure defines them again.
  bool same = true;
  // The existing fields are kept only when the data fields match the definition in count, order,
  // name (case ignored), type and size. Any difference clears and rebuilds them.
  std::vector<const Field*> data;
  for (int i = 0; i < FieldCount(); ++i)
    if (FieldAt(i).IsData()) data.push_back(&FieldAt(i));
  if (data.size() != def_.fields.size()) {
    same = false;
  } else {
    for (size_t i = 0; i < data.size() && same; ++i)
      same = EqualsNoCase(data[i]->Name(), def_.fields[i].name) &&
             data[i]->Type() == def_.fields[i].type && data[i]->Size() == def_.fields[i].size;
  }
  if (!same) {
    ClearFields();
    for (const auto& f : def_.fields) AddDataField(f);
  }
  // fieldOfDef_ maps each definition position to the record's field index. LoadRow, CheckWidths
  // and DoPost read current_ through this map.
  fieldOfDef_.clear();
  for (const auto& f : def_.fields) fieldOfDef_.push_back(FieldByName(f.name).Index());

  // With a field list, the first index whose leading fields equal the list (case ignored) wins;
  // for example, a list of Account and Month matches an index on Account, Month, Date. Without a
  // match, an ad hoc order on those fields is used. Without a list, the named index is used (and
  // throws if missing), else the primary index.
  const IndexDef* chosen = nullptr;
  if (!indexFieldList_.empty()) {
    const auto wanted = SplitFieldList(indexFieldList_);
    for (const auto& idx : def_.indexes) {
      if (idx.fields.size() < wanted.size()) continue;
      bool match = true;
      for (size_t i = 0; i < wanted.size() && match; ++i)
        match = EqualsNoCase(idx.fields[i], wanted[i]);
      if (match) {
        chosen = &idx;
        break;
      }
    }
    if (!chosen) {
      // Any field list may order the rows, indexed or not.
      IndexDef adhoc;
      adhoc.name = indexFieldList_;
      adhoc.fields = wanted;
      ApplyIndex(adhoc);
    }
  } else {
    chosen = indexName_.empty() ? nullptr : def_.FindIndex(indexName_);
    if (!indexName_.empty() && !chosen)
      throw StoreError(Sprintf("Index %s not found in table %s", indexName_, tableName_));
    if (!chosen)
      for (const auto& idx : def_.indexes)
        if (idx.primary) chosen = &idx;
  }
  // When a field list found no index, its ad hoc order is already applied. With no list and no
  // index, the empty IndexDef orders the rows by rowid alone.
  if (chosen) {
    ApplyIndex(*chosen);
  } else if (indexFieldList_.empty()) {
    ApplyIndex(IndexDef{});
  }
  hasCur_ = false;
  DropReadAhead();
}

void Table::DoClose() {
  hasCur_ = false;
  DropReadAhead();
  // The hold belongs to the ExclusiveScope: closing the table neither commits nor ends it.
  exclusive_ = false;
}

// Each index field becomes one order column carrying its definition position, which KeyOf uses,
// and the case rule, which adds COLLATE NOCASE. An unknown field throws.
void Table::ApplyIndex(const IndexDef& idx) {
  index_ = idx;
  order_.clear();
  for (const auto& name : idx.fields) {
    const FieldDef* f = def_.FindField(name);
    if (!f) throw StoreError(Sprintf("Field '%s' not found in table %s", name, tableName_));
    OrderCol c;
    c.name = f->name;
    c.defIndex = static_cast<int>(f - def_.fields.data());
    c.nocase = idx.caseInsensitive;
    order_.push_back(c);
  }
  // The row id breaks ties so every row has one place in the order.
  order_.push_back(OrderCol{});
}

// The index name and the field list exclude each other. An active table must be in browse mode.
// The range is dropped because its bounds were coerced for the old order.
void Table::SetIndexName(std::string_view name) {
  indexName_ = std::string(name);
  indexFieldList_.clear();
  if (Active()) {
    CheckBrowseMode();
    const IndexDef* idx = indexName_.empty() ? nullptr : def_.FindIndex(indexName_);
    if (!indexName_.empty() && !idx)
      throw StoreError(Sprintf("Index %s not found in table %s", indexName_, tableName_));
    if (!idx)
      for (const auto& i : def_.indexes)
        if (i.primary) idx = &i;
    ApplyIndex(idx ? *idx : IndexDef{});
    rangeStart_.clear();
    rangeEnd_.clear();
    DropReadAhead();
    // Stay on the same row in the new order.
    if (hasCur_) ResyncCurrent(LoadByRowid(cur_.rowid));
  }
}

// A matching index is adopted whole, so its extra fields and its case rule also order the rows.
void Table::SetIndexFieldNames(std::string_view fieldList) {
  indexFieldList_ = std::string(fieldList);
  indexName_.clear();
  if (Active()) {
    CheckBrowseMode();
    const auto wanted = SplitFieldList(indexFieldList_);
    IndexDef adhoc;
    adhoc.name = indexFieldList_;
    adhoc.fields = wanted;
    for (const auto& idx : def_.indexes) {
      if (idx.fields.size() < wanted.size()) continue;
      bool match = true;
      for (size_t i = 0; i < wanted.size() && match; ++i)
        match = EqualsNoCase(idx.fields[i], wanted[i]);
      if (match) {
        adhoc = idx;
        break;
      }
    }
    ApplyIndex(adhoc);
    rangeStart_.clear();
    rangeEnd_.clear();
    DropReadAhead();
    if (hasCur_) ResyncCurrent(LoadByRowid(cur_.rowid));
  }
}

// rowid comes first, so definition field i is result column i + 1, as Fetch reads it.
std::string Table::SelectList() const {
  std::string s = "rowid";
  for (const auto& f : def_.fields) s += ", " + QuoteIdent(f.name);
  return s;
}

std::string Table::ColExpr(const OrderCol& c) const {
  if (c.name.empty()) return "rowid";
  return QuoteIdent(c.name) + (c.nocase ? " COLLATE NOCASE" : "");
}

std::string Table::OrderBy(bool forward) const {
  std::string s = " ORDER BY ";
  for (size_t i = 0; i < order_.size(); ++i) {
    if (i) s += ", ";
    s += ColExpr(order_[i]) + (forward ? "" : " DESC");
  }
  return s;
}

// Example: with the order Account, Month, rowid, a start of {1010, 202301} and an end of {1010,
// 202312}, Account is equal in both bounds and gives "Account" = ? with 1010. At i = 1 the months
// differ, so the loop stops, and bound adds ("Month") >= (?) and ("Month") <= ?.
void Table::RangeSql(std::string& where, std::vector<Value>& params) const {
  const size_t n = std::max(rangeStart_.size(), rangeEnd_.size());
  if (n == 0) return;
  size_t i = 0;
  // Leading fields with equal bounds are equalities.
  for (; i < n && i + 1 < order_.size(); ++i) {
    const bool hasStart = i < rangeStart_.size(), hasEnd = i < rangeEnd_.size();
    if (!hasStart || !hasEnd) break;
    if (Value::Compare(rangeStart_[i], rangeEnd_[i], order_[i].nocase) != 0) break;
    where += where.empty() ? " WHERE " : " AND ";
    if (rangeStart_[i].IsEmpty()) {
      where += QuoteIdent(order_[i].name) + " IS NULL";
    } else {
      where += ColExpr(order_[i]) + " = ?";
      params.push_back(rangeStart_[i]);
    }
  }
  if (i >= n || i + 1 >= order_.size()) return;
  // The rest: the key tuple between the bounds.
  auto bound = [&](const std::vector<Value>& b, const char* op) {
    if (b.size() <= i) return;
    const size_t k = std::min(b.size(), order_.size() - 1);
    where += where.empty() ? " WHERE " : " AND ";
    // When the bound holds an empty value, only the field at i is compared on its own. An empty
    // value at i puts no limit on that side.
    if (AnyEmpty(b, k)) {
      if (b[i].IsEmpty()) {
        where += "1 = 1";
        return;
      }
      where += ColExpr(order_[i]) + " " + op + " ?";
      params.push_back(b[i]);
      return;
    }
    std::string lhs = "(", rhs = "(";
    for (size_t j = i; j < k; ++j) {
      lhs += (j > i ? ", " : "") + ColExpr(order_[j]);
      rhs += (j > i ? ", ?" : "?");
      params.push_back(b[j]);
    }
    where += lhs + ") " + op + " " + rhs + ")";
  };
  bound(rangeStart_, ">=");
  bound(rangeEnd_, "<=");
}

// Selects rows strictly after (or before) the current key in the full order, rowid included, so
// rows with equal field values are neither repeated nor skipped. Without empty values, one
// row-value comparison does the job.
void Table::AfterSql(const std::vector<Value>& key, bool forward, std::string& where,
                     std::vector<Value>& params) const {
  where += where.empty() ? " WHERE " : " AND ";
  if (!AnyEmpty(key, key.size())) {
    std::string lhs = "(", rhs = "(";
    for (size_t j = 0; j < order_.size(); ++j) {
      lhs += (j ? ", " : "") + ColExpr(order_[j]);
      rhs += j ? ", ?" : "?";
      params.push_back(key[j]);
    }
    where += lhs + ") " + (forward ? ">" : "<") + " " + rhs + ")";
    return;
  }
  // Some key value is empty (NULL sorts first): spell the comparison out.
  std::string any;
  for (size_t i = 0; i < order_.size(); ++i) {
    std::string term;
    for (size_t j = 0; j < i; ++j) {
      term += ColExpr(order_[j]) + " IS ? AND ";
      params.push_back(key[j]);
    }
    if (forward) {
      if (key[i].IsEmpty()) {
        term += ColExpr(order_[i]) + " IS NOT NULL";
      } else {
        term += ColExpr(order_[i]) + " > ?";
        params.push_back(key[i]);
      }
    } else {
      if (key[i].IsEmpty()) {
        // Nothing sorts before an empty value; drop this term's parameters.
        for (size_t j = 0; j < i; ++j) params.pop_back();
        continue;
      }
      term += "(" + ColExpr(order_[i]) + " < ? OR " + ColExpr(order_[i]) + " IS NULL)";
      params.push_back(key[i]);
    }
    any += (any.empty() ? "(" : " OR (") + term + ")";
  }
  where += any.empty() ? "0 = 1" : "(" + any + ")";
}

std::vector<Value> Table::KeyOf(const RowData& r) const {
  std::vector<Value> key;
  for (const auto& c : order_)
    key.push_back(c.name.empty() ? Value(r.rowid) : r.values[c.defIndex]);
  return key;
}

// Parameters bind by position in the order they were pushed. Each value is converted by its
// definition field's type.
std::vector<Table::RowData> Table::Fetch(const std::string& where, const std::vector<Value>& params,
                                         bool forward, int limit) {
  const std::string sql = "SELECT " + SelectList() + " FROM " + QuotedName() + where +
                          OrderBy(forward) + " LIMIT " + std::to_string(limit);
  BorrowedStatement s(Db(), sql);
  for (size_t i = 0; i < params.size(); ++i) s->Bind(static_cast<int>(i + 1), params[i]);
  std::vector<RowData> rows;
  while (s->Step()) {
    RowData r;
    r.rowid = s->ColumnInt(0);
    r.values.reserve(def_.fields.size());
    for (size_t i = 0; i < def_.fields.size(); ++i)
      r.values.push_back(s->Column(static_cast<int>(i + 1), def_.fields[i].type));
    rows.push_back(std::move(r));
  }
  return rows;
}

// current_ starts from a blank record, so fields outside the definition are empty. cur_ keeps the
// row as read, and DoPost compares against it.
bool Table::LoadRow(const RowData& r) {
  cur_ = r;
  hasCur_ = true;
  current_ = BlankRecord();
  for (size_t i = 0; i < def_.fields.size(); ++i) current_[fieldOfDef_[i]] = r.values[i];
  return true;
}

// The buffered rows belong to the old position, so they are dropped.
bool Table::LoadByRowid(int64_t rowid) {
  auto rows = Fetch(" WHERE rowid = ?", {Value(rowid)}, true, 1);
  DropReadAhead();
  if (rows.empty()) return false;
  return LoadRow(rows[0]);
}

// The first row in the range becomes current, and up to 63 following rows are buffered with the
// current change stamp.
bool Table::DoFirst() {
  std::string where;
  std::vector<Value> params;
  RangeSql(where, params);
  auto rows = Fetch(where, params, true, kReadAhead);
  DropReadAhead();
  if (rows.empty()) {
    hasCur_ = false;
    return false;
  }
  aheadStamp_ = Db().ChangeStamp();
  for (size_t i = 1; i < rows.size(); ++i) ahead_.push_back(std::move(rows[i]));
  return LoadRow(rows[0]);
}

// Moving backward reads one row at a time, so nothing is buffered here.
bool Table::DoLast() {
  std::string where;
  std::vector<Value> params;
  RangeSql(where, params);
  auto rows = Fetch(where, params, false, 1);
  DropReadAhead();
  if (rows.empty()) {
    hasCur_ = false;
    return false;
  }
  return LoadRow(rows[0]);
}

// A forward move takes a buffered row only while the change stamp is unchanged; otherwise it
// queries after the current key. A backward move always queries one row. When no row follows, cur_
// stays where it was and the call returns false.
bool Table::Step(bool forward) {
  if (!hasCur_) return false;
  if (forward && !ahead_.empty() && Db().ChangeStamp() == aheadStamp_) {
    RowData r = std::move(ahead_.front());
    ahead_.pop_front();
    return LoadRow(r);
  }
  DropReadAhead();
  std::string where;
  std::vector<Value> params;
  RangeSql(where, params);
  AfterSql(KeyOf(cur_), forward, where, params);
  auto rows = Fetch(where, params, forward, forward ? kReadAhead : 1);
  if (rows.empty()) return false;
  if (forward) {
    aheadStamp_ = Db().ChangeStamp();
    for (size_t i = 1; i < rows.size(); ++i) ahead_.push_back(std::move(rows[i]));
  }
  return LoadRow(rows[0]);
}

bool Table::DoNext() { return Step(true); }
bool Table::DoPrior() { return Step(false); }

// A bookmark is the rowid. Without a current row it is the default Bookmark.
Bookmark Table::DoGetBookmark() const {
  if (!hasCur_) return Bookmark{};
  return Bookmark{cur_.rowid, true};
}

bool Table::DoGotoBookmark(const Bookmark& b) { return LoadByRowid(b.rowId); }

// Takes 1 to order_.size() - 1 values, so the rowid can never be part of the key. Each value is
// coerced to its field's type before binding, and an empty value matches NULL. Without a match the
// cursor does not move.
bool Table::FindKey(const std::vector<Value>& key) {
  if (key.empty() || key.size() > order_.size() - 1)
    throw StoreError(Sprintf("FindKey on table %s needs 1 to %d key values", tableName_,
                             static_cast<int>(order_.size() - 1)));
  return Reposition([&] {
    std::string where;
    std::vector<Value> params;
    RangeSql(where, params);
    for (size_t i = 0; i < key.size(); ++i) {
      where += where.empty() ? " WHERE " : " AND ";
      const OrderCol& c = order_[i];
      if (key[i].IsEmpty()) {
        where += ColExpr(c) + " IS NULL";
      } else {
        where += ColExpr(c) + " = ?";
        const FieldType t = c.name.empty() ? FieldType::Integer : def_.fields[c.defIndex].type;
        params.push_back(CoerceToField(key[i], t));
      }
    }
    auto rows = Fetch(where, params, true, 1);
    if (rows.empty()) return false;
    DropReadAhead();
    return LoadRow(rows[0]);
  });
}

// Moves to the first row whose key is at or after the given values. When any value is empty, no
// key condition is added, and the first row of the range is taken.
bool Table::FindNearest(const std::vector<Value>& key) {
  return Reposition([&] {
    std::string where;
    std::vector<Value> params;
    RangeSql(where, params);
    const size_t k = std::min(key.size(), order_.size());
    if (k > 0 && !AnyEmpty(key, k)) {
      where += where.empty() ? " WHERE " : " AND ";
      std::string lhs = "(", rhs = "(";
      for (size_t j = 0; j < k; ++j) {
        lhs += (j ? ", " : "") + ColExpr(order_[j]);
        rhs += j ? ", ?" : "?";
        const FieldType t =
            order_[j].name.empty() ? FieldType::Integer : def_.fields[order_[j].defIndex].type;
        params.push_back(CoerceToField(key[j], t));
      }
      where += lhs + ") >= " + rhs + ")";
    }
    auto rows = Fetch(where, params, true, 1);
    DropReadAhead();
    if (rows.empty()) return false;
    return LoadRow(rows[0]);
  });
}

// Each bound is coerced per order column, and values past the order's length are dropped. The
// cursor then moves to the first row in the range.
void Table::SetRange(const std::vector<Value>& start, const std::vector<Value>& end) {
  if (!Active()) throw StoreError(Sprintf("Table %s is not open", tableName_));
  CheckBrowseMode();
  auto coerce = [&](const std::vector<Value>& in) {
    std::vector<Value> out;
    for (size_t i = 0; i < in.size() && i < order_.size(); ++i) {
      const FieldType t =
          order_[i].name.empty() ? FieldType::Integer : def_.fields[order_[i].defIndex].type;
      out.push_back(CoerceToField(in[i], t));
    }
    return out;
  };
  rangeStart_ = coerce(start);
  rangeEnd_ = coerce(end);
  DropReadAhead();
  First();
}

void Table::CancelRange() {
  if (!HasRange()) return;
  rangeStart_.clear();
  rangeEnd_.clear();
  DropReadAhead();
  if (Active()) First();
}

// The count respects the range. A closed table counts 0.
int Table::RecordCount() {
  if (!Active()) return 0;
  std::string where;
  std::vector<Value> params;
  RangeSql(where, params);
  Statement s(Db(), "SELECT COUNT(*) FROM " + QuotedName() + where);
  for (size_t i = 0; i < params.size(); ++i) s.Bind(static_cast<int>(i + 1), params[i]);
  s.Step();
  return static_cast<int>(s.ColumnInt(0));
}

// Re-reads the current row by rowid and falls back to the first row when it is gone.
void Table::Refresh() {
  if (!Active()) return;
  CheckBrowseMode();
  DropReadAhead();
  if (hasCur_ && LoadByRowid(cur_.rowid)) {
    ResyncCurrent(true);
  } else {
    ResyncCurrent(DoFirst());
  }
}

void Table::FlushBuffers() { Db().Flush(); }

Value Table::PrepareFieldValue(const Field& f, const Value& v) {
  return CoerceToField(v, f.Type());
}

// Length is counted in UTF-8 characters, not bytes, so "café" is 4. The throw comes before any SQL
// runs, so nothing is written.
void Table::CheckWidths() const {
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    const FieldDef& f = def_.fields[i];
    if (f.type != FieldType::Text) continue;
    const Value& v = current_[fieldOfDef_[i]];
    if (v.IsEmpty()) continue;
    const size_t len = Utf8Length(v.AsString());
    const int width = EffectiveWidth(f);
    if (len > static_cast<size_t>(width))
      throw StoreError(Sprintf("The text for %s.%s is %d characters long; the field holds %d",
                               def_.name, f.name, static_cast<int>(len), width));
  }
}

// Binds the parameters by position, runs the SQL and returns the number of rows changed.
int64_t Table::RunCached(const std::string& sql, const std::vector<Value>& params) {
  BorrowedStatement s(Db(), sql);
  for (size_t i = 0; i < params.size(); ++i) s->Bind(static_cast<int>(i + 1), params[i]);
  return s->Run();
}

// On insert, an empty AutoInc field is left out so SQLite assigns the value. A row with no columns
// at all uses DEFAULT VALUES. The written row is rebuilt from the bound values plus the insert's
// rowid, not read back.
void Table::DoPost(bool inserting, const Bookmark&) {
  CheckWidths();
  Database& db = Db();
  if (inserting) {
    std::string cols, marks;
    std::vector<Value> params;
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      const Value& v = current_[fieldOfDef_[i]];
      if (def_.fields[i].type == FieldType::AutoInc && v.IsEmpty()) continue;
      cols += (cols.empty() ? "" : ", ") + QuoteIdent(def_.fields[i].name);
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(CoerceToField(v, def_.fields[i].type));
    }
    const std::string sql =
        cols.empty() ? "INSERT INTO " + QuotedName() + " DEFAULT VALUES"
                     : "INSERT INTO " + QuotedName() + " (" + cols + ") VALUES (" + marks + ")";
    RunCached(sql, params);
    // The row as written: the values just bound, with the auto-increment key filled in.
    RowData written;
    written.rowid = sqlite3_last_insert_rowid(db.Raw());
    written.values.resize(def_.fields.size());
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      written.values[i] =
          def_.fields[i].type == FieldType::AutoInc && current_[fieldOfDef_[i]].IsEmpty()
              ? Value(written.rowid)
              : CoerceToField(current_[fieldOfDef_[i]], def_.fields[i].type);
    }
    DropReadAhead();
    LoadRow(written);
    return;
  }
  // On update, only fields whose value differs from cur_ go into SET. If the update changes no
  // row, the row is gone and the call throws. The row is then reloaded by rowid.
  std::string sets;
  std::vector<Value> params;
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    const Value& v = current_[fieldOfDef_[i]];
    const Value& old = cur_.values[i];
    // Emptiness, comparison and kind must all agree for a field to be skipped, so a change of kind
    // alone is still written.
    if (v.IsEmpty() == old.IsEmpty() && Value::Compare(v, old) == 0 && v.Kind() == old.Kind())
      continue;
    sets += (sets.empty() ? "" : ", ") + QuoteIdent(def_.fields[i].name) + " = ?";
    params.push_back(CoerceToField(v, def_.fields[i].type));
  }
  if (!sets.empty()) {
    params.push_back(Value(cur_.rowid));
    if (RunCached("UPDATE " + QuotedName() + " SET " + sets + " WHERE rowid = ?", params) == 0)
      throw StoreError("Record/Key deleted.");
  }
  if (!LoadByRowid(cur_.rowid)) throw StoreError("Record/Key deleted.");
}

// Stepping works from the deleted row's key, not from its existence, so the move lands on the next
// row or, failing that, the previous one. Before stepping back, cur_ and hasCur_ are set again
// from the saved row.
bool Table::DoDelete() {
  const RowData gone = cur_;
  RunCached("DELETE FROM " + QuotedName() + " WHERE rowid = ?", {Value(gone.rowid)});
  DropReadAhead();
  // The row after the deleted one, else the one before it.
  if (Step(true)) return true;
  cur_ = gone;
  hasCur_ = true;
  if (Step(false)) return true;
  hasCur_ = false;
  return false;
}

// The table must be open and exclusive. The name is kept from the current definition. DoOpen then
// reads the new structure while exclusive_ is left untouched.
void Table::Restructure(const TableDef& newDef) {
  if (!Active()) throw StoreError("Table must be opened to restructure");
  if (!exclusive_) throw StoreError("Table must be opened exclusively to restructure");
  TableDef def = newDef;
  def.name = def_.name;
  Db().RestructureTable(def);
  // Re-read the definition and the fields, staying exclusive.
  DropReadAhead();
  DoOpen();
  ResyncCurrent(DoFirst());
}

// Only rows inside the range are deleted, or every row when there is no range. Afterwards there is
// no current row.
void Table::EmptyTable() {
  if (!Active()) throw StoreError(Sprintf("Table %s is not open", tableName_));
  CheckBrowseMode();
  std::string where;
  std::vector<Value> params;
  RangeSql(where, params);
  Statement s(Db(), "DELETE FROM " + QuotedName() + where);
  for (size_t i = 0; i < params.size(); ++i) s.Bind(static_cast<int>(i + 1), params[i]);
  s.Run();
  DropReadAhead();
  hasCur_ = false;
  ResyncCurrent(false);
}

}  // namespace mb::store
