// Database: a handle on the books of one directory, over one SQLite file.
//
// A directory holds one database file ("books.sqlite" for a company, "system.sqlite" for
// the data root). Several handles may point at one directory; each has its own connection
// and sees the others' committed rows. Pointing a handle at another directory closes every
// table opened through it.
//
// Rules of the store:
//  1. Every file is opened in WAL mode with a busy timeout, so readers never block writers
//     and running copies wait for each other instead of failing.
//  2. Every write that must land whole runs in a WriteScope: BEGIN IMMEDIATE on entry,
//     rolled back on leaving unless Commit() was called. Nested scopes are savepoints.
//     Work that needs the file to itself (restructuring, re-indexing) runs in an
//     ExclusiveScope, which is rolled back the same way: nothing commits on its way out of
//     a throw.
//  3. Outside values reach SQL only as bound parameters; SQL text is built from names in
//     our own code, each double-quoted.
//  4. Text fields are checked against their width on every write: a CHECK constraint in
//     the table, and a clear message from Table::Post before anything is written.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/value.h"
#include "store/field_def.h"

struct sqlite3;

namespace mb::store {

class Statement;
class Table;

using Params = std::vector<std::pair<std::string, Value>>;

// Double-quotes an identifier for SQL. Only for names from our own code (tables, fields);
// outside values always go in as bound parameters.
std::string QuoteIdent(std::string_view name);

inline constexpr std::string_view kBooksFile = "books.sqlite";
inline constexpr std::string_view kSystemFile = "system.sqlite";

// A store failure with the store's message.
class StoreError : public Error {
 public:
  explicit StoreError(const std::string& m, int code = 0) : Error(m), code_(code) {}
  int Code() const { return code_; }
  // A key or constraint violation (a duplicate in a unique index, a too-wide text).
  bool IsConstraint() const { return (code_ & 0xff) == 19; }
  // The database stayed locked by another program.
  bool IsBusy() const { return (code_ & 0xff) == 5 || (code_ & 0xff) == 6; }

 private:
  int code_;
};

class Database {
 public:
  enum class Mode { ReadWrite, ReadOnly };

  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating the file, not the directory) fileName in directory. An open handle is
  // first closed, with every table opened through it.
  void Open(const std::filesystem::path& directory, std::string_view fileName = kBooksFile,
            Mode mode = Mode::ReadWrite);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::filesystem::path& Directory() const { return directory_; }
  std::filesystem::path FilePath() const { return directory_ / fileName_; }
  bool ReadOnly() const { return mode_ == Mode::ReadOnly; }

  // Table names: ".db" is dropped and case is ignored.
  static std::string BaseTableName(std::string_view name);
  bool TableExists(std::string_view name);
  // The stored spelling of a table's name, or nullopt.
  std::optional<std::string> StoredTableName(std::string_view name);
  std::vector<std::string> TableNames();
  // Creates the table with its fields and indexes. Throws when it exists.
  void CreateTable(const TableDef& def);
  // Creates the table when it is missing; returns true when it was created.
  bool CreateTableIfNeeded(const TableDef& def);
  void DropTable(std::string_view name);
  // The table's fields and indexes as stored.
  TableDef Describe(std::string_view name);
  bool FieldExists(std::string_view table, std::string_view field);
  bool IndexExists(std::string_view table, std::string_view indexName);
  void AddIndex(std::string_view table, const IndexDef& index);
  // Appends a field (rows get an empty value).
  void AddField(std::string_view table, const FieldDef& field);
  // Rebuilds the table with the new definition, keeping every row's values in the fields
  // both definitions share (a widened field keeps its text). Runs in one write scope.
  void RestructureTable(const TableDef& newDef);

  // Runs a statement without a result; returns the number of rows changed.
  int64_t Execute(std::string_view sql, const Params& params = {});
  // Runs a query expected to give one value (the first column of the first row); empty
  // when there is no row.
  Value ScalarValue(std::string_view sql, const Params& params = {});

  // Transactions; see WriteScope.
  bool InTransaction() const { return depth_ > 0; }
  // Forces committed rows into the database file (a WAL checkpoint).
  void Flush();

  // Cached updates: changes made through the handle are held until applied together.
  void StartCachedUpdates();
  void ApplyUpdates();
  void CancelUpdates();
  bool CachingUpdates() const { return caching_; }

  // True inside an ExclusiveScope.
  bool HoldsExclusive() const { return exclusive_; }

  // A prepared statement from the handle's cache; the caller must Reset it when done.
  // Returns nullptr when the cached statement is in use (prepare a fresh one then).
  Statement* CachedStatement(std::string_view sql);
  void ReleaseCachedStatement(Statement* s);

  // Counts changes for cursor buffers: differs after any commit by any connection or any
  // write through this one.
  int64_t ChangeStamp();

  sqlite3* Raw() const { return db_; }
  [[noreturn]] void ThrowError(std::string_view what, int rc) const;

  // Tables register themselves so that re-pointing the handle can close them.
  void Register(Table* t) { tables_.insert(t); }
  void Unregister(Table* t) { tables_.erase(t); }
  // Dropped table definitions (after DDL).
  void ForgetDefinitions() { definitions_.clear(); }

 private:
  friend class WriteScope;
  friend class ExclusiveScope;
  void Begin(bool immediate);
  void BeginExclusive();
  void CommitLevel();
  void RollbackLevel();
  void Exec(std::string_view sql);

  sqlite3* db_ = nullptr;
  std::filesystem::path directory_;
  std::string fileName_;
  Mode mode_ = Mode::ReadWrite;
  int depth_ = 0;
  bool caching_ = false;
  bool exclusive_ = false;
  std::set<Table*> tables_;
  std::map<std::string, TableDef> definitions_;  // by lower-case name
  int64_t schemaVersion_ = -1;
  struct CacheEntry {
    std::unique_ptr<Statement> stmt;
    bool inUse = false;
  };
  std::map<std::string, CacheEntry, std::less<>> cache_;
};

// A write transaction: BEGIN IMMEDIATE (or a savepoint inside another scope) on entry;
// rolled back when left without Commit().
class WriteScope {
 public:
  explicit WriteScope(Database& db);
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  void Commit();
  void Rollback();

 private:
  Database& db_;
  bool done_ = false;
};

// The database held for this handle alone (BEGIN EXCLUSIVE): other programs wait until the
// scope ends. Rolled back when left without Commit(), like a WriteScope; WriteScopes inside
// it are savepoints. It cannot start inside another transaction.
class ExclusiveScope {
 public:
  explicit ExclusiveScope(Database& db);
  ~ExclusiveScope();
  ExclusiveScope(const ExclusiveScope&) = delete;
  ExclusiveScope& operator=(const ExclusiveScope&) = delete;
  void Commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace mb::store
