#include "store/key_counters.h"

#include "core/format.h"
#include "store/schema.h"

namespace mb::store {

KeyCounters::KeyCounters(Database& db) : db_(db) {}

void KeyCounters::SetRetryCount(int retries) {
  if (retries < 0) throw Error("Illegal retry value");
  retries_ = retries;
}

void KeyCounters::EnsureTable() {
  try {
    if (!db_.TableExists(schema::kHKeys)) schema::CreateTableIfNeeded(&db_, schema::kHKeys);
  } catch (const Error& e) {
    if (!db_.IsOpen()) throw Error(Sprintf("Cannot open the autoinc file in TAutoIncMgr.OpenDB_HKEYS. %s", e.what()));
    throw Error("TAutoIncMgr cannot create DB_HKEYS TAutoIncMgr.CreateDB_HKEYS");
  }
}

std::optional<int64_t> KeyCounters::Peek(std::string_view name) {
  EnsureTable();
  const Value v = db_.ScalarValue(
      "SELECT \"Value\" FROM \"DB_HKEYS\" WHERE \"HKEY\" = :name COLLATE NOCASE",
      {{"name", Value(std::string(name))}});
  if (v.IsEmpty()) return std::nullopt;
  return v.AsInteger();
}

int64_t KeyCounters::Take(std::string_view name, int64_t start, Mode mode, int64_t given) {
  if (!db_.IsOpen()) throw Error("Cannot open the autoinc file in TAutoIncMgr.OpenDB_HKEYS. The database is not open");
  EnsureTable();
  const Params key{{"name", Value(std::string(name))}};
  for (int attempt = 0; attempt <= retries_; ++attempt) {
    try {
      WriteScope w(db_);
      Value stored;
      try {
        stored = db_.ScalarValue(
            "SELECT \"Value\" FROM \"DB_HKEYS\" WHERE \"HKEY\" = :name COLLATE NOCASE", key);
      } catch (const StoreError&) {
        throw Error("TAutoIncMgr FindHKEY Failed");
      }
      int64_t result = 0;
      if (stored.IsEmpty()) {
        result = start;
        db_.Execute("INSERT INTO \"DB_HKEYS\" (\"HKEY\", \"Value\") VALUES (:name, :value)",
                    {{"name", Value(std::string(name))}, {"value", Value(result)}});
      } else {
        const int64_t current = stored.AsInteger();
        switch (mode) {
          case Mode::Increment: result = current + 1; break;
          case Mode::Set: result = given; break;
          case Mode::AtLeast: result = current < given ? given : current + 1; break;
        }
        db_.Execute("UPDATE \"DB_HKEYS\" SET \"Value\" = :value WHERE \"HKEY\" = :name COLLATE NOCASE",
                    {{"name", Value(std::string(name))}, {"value", Value(result)}});
      }
      w.Commit();
      return result;
    } catch (const StoreError& e) {
      if (!e.IsBusy()) throw;
    }
  }
  return 0;
}

void KeyCounters::GiveBack(std::string_view name, int64_t value) {
  EnsureTable();
  WriteScope w(db_);
  db_.Execute(
      "UPDATE \"DB_HKEYS\" SET \"Value\" = \"Value\" - 1 WHERE \"HKEY\" = :name COLLATE NOCASE "
      "AND \"Value\" = :value",
      {{"name", Value(std::string(name))}, {"value", Value(value)}});
  w.Commit();
}

RefStore::RefStore(Database& db) : db_(db) {}

int64_t RefStore::Read(std::string_view key) {
  schema::CreateTableIfNeeded(&db_, schema::kRefStore);
  const Value v = db_.ScalarValue("SELECT \"Value\" FROM \"RefStore\" WHERE \"Key\" = :key",
                                  {{"key", Value(std::string(key))}});
  return v.IsEmpty() ? 1 : v.AsInteger();
}

void RefStore::Write(std::string_view key, int64_t value) {
  schema::CreateTableIfNeeded(&db_, schema::kRefStore);
  WriteScope w(db_);
  const Params p{{"key", Value(std::string(key))}, {"value", Value(value)}};
  const bool exists = !db_.ScalarValue("SELECT 1 FROM \"RefStore\" WHERE \"Key\" = :key",
                                       {{"key", Value(std::string(key))}})
                           .IsEmpty();
  if (!exists) {
    db_.Execute("INSERT INTO \"RefStore\" (\"Key\", \"Value\") VALUES (:key, :value)", p);
  } else if (value != 0) {
    db_.Execute("UPDATE \"RefStore\" SET \"Value\" = :value WHERE \"Key\" = :key", p);
  }
  w.Commit();
}

}  // namespace mb::store
