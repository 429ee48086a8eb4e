#include "store/database.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/format.h"
#include "core/settings.h"
#include "store/statement.h"
#include "store/table.h"

namespace mb::store {

namespace {

// SQLite waits up to a minute for another connection's lock before reporting busy.
constexpr int kBusyTimeoutMs = 60000;
constexpr int64_t kMmapBytes = int64_t{256} << 20;

// Index names carry the table and "$" in front, and a primary or unnamed index becomes "PRIMARY";
// Describe strips the prefix again. E.g. table "qxUsers" with index "UserNameIdx" gives
// "qxUsers$UserNameIdx".
std::string IndexSqlName(std::string_view table, const IndexDef& idx) {
  return std::string(table) + "$" + (idx.primary || idx.name.empty() ? "PRIMARY" : idx.name);
}

// A single-field primary key over an Integer or AutoInc field is the rowid itself, so no separate
// index is made for it.
bool IsRowidPrimary(const TableDef& def, const IndexDef& idx) {
  if (!idx.primary || idx.fields.size() != 1) return false;
  const FieldDef* f = def.FindField(idx.fields[0]);
  return f && (f->type == FieldType::Integer || f->type == FieldType::AutoInc);
}

// Each Text field gets a named CHECK on its length, so an over-long value fails with a constraint
// name saying which field and its limit, e.g. "qxUsers.UserName is at most w characters". NOT NULL
// is left off the rowid key, which SQLite fills itself.
std::string ColumnSql(std::string_view table, const FieldDef& f, bool rowidPrimary) {
  std::string sql = QuoteIdent(f.name) + " " + DeclForField(f);
  if (rowidPrimary) {
    sql += " PRIMARY KEY";
    if (f.type == FieldType::AutoInc) sql += " AUTOINCREMENT";
  }
  if (f.required && !rowidPrimary) sql += " NOT NULL";
  if (f.type == FieldType::Text) {
    const int w = EffectiveWidth(f);
    sql += " CONSTRAINT " +
           QuoteIdent(Sprintf("%s.%s is at most %d characters", std::string(table), f.name, w)) +
           " CHECK (length(" + QuoteIdent(f.name) + ") <= " + std::to_string(w) + ")";
  }
  return sql;
}

// With caseInsensitive set, every field of the index gets COLLATE NOCASE, so a unique index then
// refuses values differing only in case.
std::string CreateIndexSql(std::string_view table, const IndexDef& idx) {
  std::string sql = (idx.primary || idx.unique) ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
  sql += QuoteIdent(IndexSqlName(table, idx)) + " ON " + QuoteIdent(table) + " (";
  for (size_t i = 0; i < idx.fields.size(); ++i) {
    if (i) sql += ", ";
    sql += QuoteIdent(idx.fields[i]);
    if (idx.caseInsensitive) sql += " COLLATE NOCASE";
  }
  return sql + ")";
}

// An AutoInc field becomes the rowid key even over the primary index's field, matched by name
// without regard to case; other indexes are made separately, not in this SQL.
std::string CreateTableSql(std::string_view tableName, const TableDef& def) {
  const IndexDef* primary = nullptr;
  for (const auto& i : def.indexes)
    if (i.primary) primary = &i;
  std::string rowidField;
  if (primary && IsRowidPrimary(def, *primary)) rowidField = primary->fields[0];
  for (const auto& f : def.fields)
    if (f.type == FieldType::AutoInc) rowidField = f.name;
  std::string sql = "CREATE TABLE " + QuoteIdent(tableName) + " (";
  for (size_t i = 0; i < def.fields.size(); ++i) {
    if (i) sql += ", ";
    sql += ColumnSql(def.name, def.fields[i], EqualsNoCase(def.fields[i].name, rowidField));
  }
  return sql + ")";
}

}  // namespace

Database::Database() = default;

// Each Table still registered is told through DatabaseGone once the connection is closed.
Database::~Database() {
  Close();
  for (Table* t : tables_) t->DatabaseGone();
}

// Busy and locked codes get a plain sentence before SQLite's message; the code itself stays on the
// StoreError.
void Database::ThrowError(std::string_view what, int rc) const {
  std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    msg = "The books are in use by another program and could not be locked. " + msg;
  throw StoreError(Sprintf("%s (%s)", msg, std::string(what)), rc);
}

// Runs SQL without parameters through sqlite3_exec; the error text it allocates is freed before
// the throw.
void Database::Exec(std::string_view sql) {
  const std::string text(sql);
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
      msg = "The books are in use by another program and could not be locked. " + msg;
    throw StoreError(msg, rc);
  }
}

void Database::Open(const std::filesystem::path& directory, std::string_view fileName, Mode mode) {
  Close();
  std::error_code ec;
  // The error_code overloads keep filesystem failures from throwing; a missing directory gets its
  // own message.
  if (!std::filesystem::is_directory(directory, ec))
    throw StoreError(Sprintf("The directory %s does not exist", directory.string()));
  const std::filesystem::path file = directory / fileName;
  // The books and the users' password hashes are the user's alone: a new file is made
  // private before the store opens it, and its -wal and -shm files take its mode.
  if (mode == Mode::ReadWrite && !std::filesystem::exists(file, ec) && !CreatePrivateFile(file))
    throw StoreError(Sprintf("Cannot create %s", file.string()));
  // NOMUTEX opens the connection without SQLite's per-connection mutex.
  const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                            : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                    SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  // On failure sqlite3_open_v2 may still hand back a handle, which is closed after its message is
  // read.
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close(db);
    throw StoreError(Sprintf("Cannot open %s: %s", file.string(), msg), rc);
  }
  db_ = db;
  directory_ = directory;
  fileName_ = std::string(fileName);
  mode_ = mode;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  try {
    if (mode == Mode::ReadWrite) {
      Exec("PRAGMA journal_mode=WAL");
      // Each commit reaches the disk before it is reported: a bookkeeper's posted entry
      // must survive a power cut.
      Exec("PRAGMA synchronous=FULL");
    } else {
      Exec("PRAGMA query_only=1");
    }
    Exec("PRAGMA foreign_keys=OFF");
    // The journal carries many indexes; a larger page cache keeps their upper levels in
    // memory on books of a million rows.
    Exec("PRAGMA cache_size=-65536");
    // Temporary tables and sort indexes are kept in memory rather than in files.
    Exec("PRAGMA temp_store=MEMORY");
    // Reading the books through a memory map spares a fresh process the copy of every page
    // into the page cache: a ledger read cold is several times faster. The map is address
    // space; only the pages touched become resident.
    Exec("PRAGMA mmap_size=" + std::to_string(kMmapBytes));
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

void Database::Close() {
  // Tables opened through the handle close first; their statements belong to it.
  for (Table* t : std::set<Table*>(tables_)) t->Close();
  // Cached statements and table descriptions are dropped before the connection closes.
  cache_.clear();
  definitions_.clear();
  if (db_) {
    // A transaction still open at close is rolled back, so uncommitted work, cached updates
    // included, is lost.
    if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A handle that wrote leaves the planner's statistics up to date for the next one
    // (SQLite analyses only the tables whose statistics are missing or stale, on a bounded
    // sample). It never waits for another writer; a failure leaves the books as they are.
    if (mode_ == Mode::ReadWrite && sqlite3_total_changes64(db_) > 0) {
      sqlite3_busy_timeout(db_, 0);
      sqlite3_exec(db_, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
  // The transaction state is reset so a reopened handle starts at depth 0.
  depth_ = 0;
  caching_ = false;
  exclusive_ = false;
}

// A trailing ".db" in any case is dropped after trimming, so "Journal.DB" and "Journal" name one
// table; a name of exactly ".db" is kept.
std::string Database::BaseTableName(std::string_view name) {
  std::string n = Trim(name);
  if (n.size() > 3 && EqualsNoCase(std::string_view(n).substr(n.size() - 3), ".db"))
    n.resize(n.size() - 3);
  return n;
}

// Returns the name as stored, in its own case, for a match without regard to case; nullopt when no
// table has that name.
std::optional<std::string> Database::StoredTableName(std::string_view name) {
  if (!IsOpen()) throw StoreError("The database is not open");
  Statement s(*this,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)");
  s.Bind(1, Value(BaseTableName(name)));
  if (!s.Step()) return std::nullopt;
  return s.ColumnRaw(0).AsString();
}

bool Database::TableExists(std::string_view name) { return StoredTableName(name).has_value(); }

// Tables SQLite keeps for itself, named with the sqlite_ prefix, are left out.
std::vector<std::string> Database::TableNames() {
  Statement s(*this,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
              "ORDER BY name");
  std::vector<std::string> out;
  while (s.Step()) out.push_back(s.ColumnRaw(0).AsString());
  return out;
}

// Runs in its own write level, so a failed index creation removes the new table too, and the
// existence check happens under the write lock.
void Database::CreateTable(const TableDef& def) {
  if (Trim(def.name).empty()) throw StoreError("You have not assigned the table name");
  if (def.fields.empty()) throw StoreError(Sprintf("Table %s has no fields", def.name));
  const std::string name = BaseTableName(def.name);
  WriteScope w(*this);
  if (TableExists(name)) throw StoreError(Sprintf("Table %s already exists", name));
  Execute(CreateTableSql(name, def));
  for (const auto& idx : def.indexes) {
    if (IsRowidPrimary(def, idx) || idx.orderOnly) continue;
    Execute(CreateIndexSql(name, idx));
  }
  w.Commit();
  definitions_.erase(ToLower(name));
}

bool Database::CreateTableIfNeeded(const TableDef& def) {
  // A table that is there is seen without taking the write lock, so a reader never waits
  // for another program's writer; a missing one is looked for again inside the lock, so two
  // running copies never both create it.
  if (TableExists(def.name)) return false;
  WriteScope w(*this);
  if (TableExists(def.name)) return false;
  CreateTable(def);
  // Commits the outer level opened above; CreateTable's own level was a savepoint inside it.
  w.Commit();
  return true;
}

void Database::DropTable(std::string_view name) {
  auto stored = StoredTableName(name);
  if (!stored) throw StoreError(Sprintf("Table %s does not exist", std::string(name)));
  // Open Table objects on this table are closed before the DROP.
  for (Table* t : std::set<Table*>(tables_))
    if (EqualsNoCase(t->TableName(), *stored)) t->Close();
  Execute("DROP TABLE " + QuoteIdent(*stored));
  definitions_.erase(ToLower(*stored));
}

TableDef Database::Describe(std::string_view name) {
  auto stored = StoredTableName(name);
  if (!stored) throw StoreError(Sprintf("Table %s does not exist", BaseTableName(name)));
  const std::string key = ToLower(*stored);
  // Another connection may have changed the schema since the definition was read.
  const int64_t schema = ScalarValue("PRAGMA schema_version").AsInteger();
  if (schema != schemaVersion_) {
    definitions_.clear();
    schemaVersion_ = schema;
  }
  if (auto it = definitions_.find(key); it != definitions_.end()) return it->second;

  TableDef def;
  def.name = *stored;
  bool autoinc = false;
  {
    Statement s(*this, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.Bind(1, Value(*stored));
    // table_info does not report AUTOINCREMENT, so it is looked for in the table's CREATE text.
    if (s.Step())
      autoinc = ToUpper(s.ColumnRaw(0).AsString()).find("AUTOINCREMENT") != std::string::npos;
  }
  std::string rowidField;
  {
    Statement s(*this,
                "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid");
    s.Bind(1, Value(*stored));
    while (s.Step()) {
      FieldDef f;
      f.name = s.ColumnRaw(0).AsString();
      // A declared type FieldTypeFromDecl does not recognise is described as Memo with no size.
      if (!FieldTypeFromDecl(s.ColumnRaw(1).AsString(), f.type, f.size)) {
        f.type = FieldType::Memo;
        f.size = 0;
      }
      f.required = s.ColumnRaw(2).AsInteger() != 0;
      const bool pk = s.ColumnRaw(3).AsInteger() == 1;
      // An Integer primary-key column is taken as the rowid field, and as AutoInc when the CREATE
      // text had AUTOINCREMENT.
      if (pk && f.type == FieldType::Integer) {
        rowidField = f.name;
        if (autoinc) f.type = FieldType::AutoInc;
      }
      def.fields.push_back(f);
    }
  }
  // The rowid key has no index in SQLite, so its primary IndexDef is made here.
  if (!rowidField.empty()) def.indexes.push_back(IndexDef{"", {rowidField}, true, true, false});
  {
    Statement s(*this, "SELECT name, \"unique\" FROM pragma_index_list(?1) ORDER BY seq");
    s.Bind(1, Value(*stored));
    std::vector<std::pair<std::string, bool>> list;
    while (s.Step()) list.emplace_back(s.ColumnRaw(0).AsString(), s.ColumnRaw(1).AsInteger() != 0);
    std::reverse(list.begin(), list.end());  // creation order
    for (const auto& [sqlName, unique] : list) {
      // Indexes SQLite makes itself for UNIQUE or PRIMARY KEY constraints are skipped.
      if (StartsWithNoCase(sqlName, "sqlite_autoindex")) continue;
      IndexDef idx;
      const std::string prefix = *stored + "$";
      // The "table$" prefix from IndexSqlName is cut off, and "PRIMARY" turns back into an unnamed
      // primary index.
      idx.name = StartsWithNoCase(sqlName, prefix) ? sqlName.substr(prefix.size()) : sqlName;
      idx.unique = unique;
      if (idx.name == "PRIMARY") {
        idx.name.clear();
        idx.primary = true;
      }
      // key = 1 leaves out the rowid column index_xinfo adds after the keys; one NOCASE column
      // marks the whole index case-insensitive.
      Statement c(*this,
                  "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
      c.Bind(1, Value(sqlName));
      while (c.Step()) {
        idx.fields.push_back(c.ColumnRaw(0).AsString());
        if (EqualsNoCase(c.ColumnRaw(1).AsString(), "NOCASE")) idx.caseInsensitive = true;
      }
      // A primary index goes to the front of the list, ahead of the rowid entry if any.
      if (idx.primary) {
        def.indexes.insert(def.indexes.begin(), idx);
      } else {
        def.indexes.push_back(idx);
      }
    }
  }
  return definitions_[key] = std::move(def);
}

bool Database::FieldExists(std::string_view table, std::string_view field) {
  return Describe(table).FindField(field) != nullptr;
}

bool Database::IndexExists(std::string_view table, std::string_view indexName) {
  const TableDef def = Describe(table);
  for (const auto& i : def.indexes)
    if (EqualsNoCase(i.name, indexName)) return true;
  return false;
}

void Database::AddIndex(std::string_view table, const IndexDef& index) {
  // An order-only index exists only in the definition and is never created in SQLite.
  if (index.orderOnly) return;
  auto stored = StoredTableName(table);
  if (!stored) throw StoreError(Sprintf("Table %s does not exist", std::string(table)));
  Execute(CreateIndexSql(*stored, index));
  definitions_.erase(ToLower(*stored));
}

void Database::AddField(std::string_view table, const FieldDef& field) {
  auto stored = StoredTableName(table);
  if (!stored) throw StoreError(Sprintf("Table %s does not exist", std::string(table)));
  FieldDef f = field;
  f.required = false;  // existing rows have no value for it
  Execute("ALTER TABLE " + QuoteIdent(*stored) + " ADD COLUMN " + ColumnSql(*stored, f, false));
  definitions_.erase(ToLower(*stored));
  // Open tables on it are closed after the column is added.
  for (Table* t : std::set<Table*>(tables_))
    if (EqualsNoCase(t->TableName(), *stored)) t->Close();
}

// Rebuilds the table: creates table$restructure with the new fields, copies the columns both
// shapes share by name, drops the old table, renames the new one into its place and recreates the
// indexes. It is all one write level, so a failure leaves the old table as it was; fields only in
// the new shape start empty and fields only in the old one are lost.
void Database::RestructureTable(const TableDef& newDef) {
  auto stored = StoredTableName(newDef.name);
  if (!stored) throw StoreError(Sprintf("Table %s does not exist", newDef.name));
  const TableDef old = Describe(*stored);
  for (Table* t : std::set<Table*>(tables_))
    if (EqualsNoCase(t->TableName(), *stored) && !t->Exclusive()) t->Close();
  std::string common;
  for (const auto& f : newDef.fields) {
    if (old.FindField(f.name)) common += (common.empty() ? "" : ", ") + QuoteIdent(f.name);
  }
  const std::string temp = *stored + "$restructure";
  WriteScope w(*this);
  // The rowid key stays the rowid key (only the primary index shapes the table's SQL).
  Execute(CreateTableSql(temp, TableDef{*stored, newDef.fields, newDef.indexes}));
  if (!common.empty()) {
    Execute("INSERT INTO " + QuoteIdent(temp) + " (" + common + ") SELECT " + common + " FROM " +
            QuoteIdent(*stored));
  }
  Execute("DROP TABLE " + QuoteIdent(*stored));
  Execute("ALTER TABLE " + QuoteIdent(temp) + " RENAME TO " + QuoteIdent(*stored));
  for (const auto& idx : newDef.indexes) {
    if (IsRowidPrimary(newDef, idx) || idx.orderOnly) continue;
    Execute(CreateIndexSql(*stored, idx));
  }
  w.Commit();
  definitions_.erase(ToLower(*stored));
}

// Uses the cached statement for this SQL when free, otherwise a fresh one for this call; the
// Release guard resets and returns only the cached one, even when Bind or Run throws, and the
// fresh one is freed by its unique_ptr.
int64_t Database::Execute(std::string_view sql, const Params& params) {
  if (!IsOpen()) throw StoreError("The database is not open");
  Statement* cached = CachedStatement(sql);
  std::unique_ptr<Statement> own;
  Statement* s = cached;
  if (!s) {
    own = std::make_unique<Statement>(*this, sql);
    s = own.get();
  }
  struct Release {
    Database& db;
    Statement* s;
    ~Release() {
      if (s) {
        s->Reset();
        db.ReleaseCachedStatement(s);
      }
    }
  } release{*this, cached};
  for (const auto& [name, v] : params) s->Bind(name, v);
  return s->Run();
}

// Prepares a new statement each call rather than borrowing a cached one; returns the first column
// of the first row, or an empty Value when there is no row.
Value Database::ScalarValue(std::string_view sql, const Params& params) {
  Statement s(*this, sql);
  for (const auto& [name, v] : params) s.Bind(name, v);
  if (!s.Step()) return Value();
  return s.ColumnRaw(0);
}

// Prepares and stores the statement the first time its SQL is seen; nullptr means the cached one
// is lent out, for example to a statement still stepping, and the caller must prepare its own.
Statement* Database::CachedStatement(std::string_view sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    CacheEntry e;
    e.stmt = std::make_unique<Statement>(*this, sql);
    it = cache_.emplace(std::string(sql), std::move(e)).first;
  }
  if (it->second.inUse) return nullptr;
  it->second.inUse = true;
  return it->second.stmt.get();
}

// Finds the entry by pointer in a linear scan; a pointer not in the cache is ignored.
void Database::ReleaseCachedStatement(Statement* s) {
  for (auto& [sql, e] : cache_) {
    if (e.stmt.get() == s) {
      e.inUse = false;
      return;
    }
  }
}

// The data version moves when another connection commits and the total changes when this one
// writes; shifting the former up 40 bits and XORing the latter gives one number that moves on
// either.
int64_t Database::ChangeStamp() {
  if (!db_) return 0;
  unsigned int version = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return (static_cast<int64_t>(version) << 40) ^ sqlite3_total_changes64(db_);
}

// The outermost level runs BEGIN IMMEDIATE when asked, taking the write lock at once; inner levels
// are savepoints named by the depth before the increment, e.g. at depth 1 Begin runs SAVEPOINT
// mb_1 and depth becomes 2.
void Database::Begin(bool immediate) {
  if (!IsOpen()) throw StoreError("The database is not open");
  if (depth_ == 0) {
    Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  } else {
    const std::string sp = "SAVEPOINT mb_" + std::to_string(depth_);
    Exec(sp);
  }
  ++depth_;
}

void Database::CommitLevel() {
  // At depth 2 the savepoint released is mb_1, the one Begin made at depth 1.
  if (depth_ <= 0) throw StoreError("No transaction to commit");
  if (depth_ == 1) {
    Exec("COMMIT");
    exclusive_ = false;
  } else {
    const std::string sp = "RELEASE SAVEPOINT mb_" + std::to_string(depth_ - 1);
    Exec(sp);
  }
  --depth_;
}

void Database::RollbackLevel() {
  // With no open level this does nothing, and errors from the rollback statements are ignored, so
  // a scope's destructor does not throw here.
  if (depth_ <= 0) return;
  if (depth_ == 1) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    exclusive_ = false;
  } else {
    const std::string name = "mb_" + std::to_string(depth_ - 1);
    const std::string rollback = "ROLLBACK TO SAVEPOINT " + name;
    const std::string release = "RELEASE SAVEPOINT " + name;
    sqlite3_exec(db_, rollback.c_str(), nullptr, nullptr, nullptr);
    // ROLLBACK TO leaves the savepoint open, so it is released afterwards to leave the level
    // entirely.
    sqlite3_exec(db_, release.c_str(), nullptr, nullptr, nullptr);
  }
  --depth_;
  // The store's definitions may have changed inside the rolled-back work.
  definitions_.clear();
}

// Checkpoints the WAL into the main file only outside a transaction; PASSIVE does not wait for
// readers or writers.
void Database::Flush() {
  if (!IsOpen() || ReadOnly()) return;
  if (depth_ == 0)
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// Cached updates are one immediate transaction held open until ApplyUpdates commits it or
// CancelUpdates rolls it back; starting again while caching does nothing.
void Database::StartCachedUpdates() {
  if (caching_) return;
  if (depth_ > 0) throw StoreError("Cannot start cached updates inside a transaction");
  Begin(true);
  caching_ = true;
}

void Database::ApplyUpdates() {
  if (!caching_) return;
  CommitLevel();
  caching_ = false;
}

void Database::CancelUpdates() {
  if (!caching_) return;
  RollbackLevel();
  caching_ = false;
}

// Sets depth to 1 directly, so the exclusive transaction ends through the same CommitLevel and
// RollbackLevel as any outermost level.
void Database::BeginExclusive() {
  if (!IsOpen()) throw StoreError("The database is not open");
  if (depth_ > 0) throw StoreError("Cannot open exclusively inside a transaction");
  Exec("BEGIN EXCLUSIVE");
  depth_ = 1;
  exclusive_ = true;
}

// Opens a level that takes the write lock at once; the destructor rolls it back unless Commit or
// Rollback ran, so an exception leaves no partial write.
WriteScope::WriteScope(Database& db) : db_(db) { db_.Begin(true); }

WriteScope::~WriteScope() {
  if (!done_) db_.RollbackLevel();
}

void WriteScope::Commit() {
  if (done_) return;
  db_.CommitLevel();
  done_ = true;
}

void WriteScope::Rollback() {
  if (done_) return;
  db_.RollbackLevel();
  done_ = true;
}

// Needs depth 0, since BeginExclusive throws otherwise; uncommitted work is rolled back when the
// scope ends.
ExclusiveScope::ExclusiveScope(Database& db) : db_(db) { db_.BeginExclusive(); }

ExclusiveScope::~ExclusiveScope() {
  if (!done_) db_.RollbackLevel();
}

void ExclusiveScope::Commit() {
  if (done_) return;
  db_.CommitLevel();
  done_ = true;
}

}  // namespace mb::store
