/*
 * Hands out and takes back named counters kept in DB_HKEYS, and reads and writes named integers in
 * RefStore. Each KeyCounters call first makes sure DB_HKEYS exists, once per object. It then reads
 * a counter case-insensitively through Stored and updates or inserts it through Store. Take wraps
 * the read and the write in its own write scope and retries while the store reports busy. RefStore
 * checks for its table on every call.
 */
#include "store/key_counters.h"

#include "core/format.h"
#include "store/borrowed_statement.h"
#include "store/schema.h"

namespace mb::store {

KeyCounters::KeyCounters(Database& db) : db_(db) {}

void KeyCounters::SetRetryCount(int retries) {
  if (retries < 0) throw Error("Illegal retry value");
  retries_ = retries;
}

void KeyCounters::EnsureTable() {
  // tableSeen_ is set only after success, so a failed creation is tried again on the next call.
  // The error raised depends on whether the database is open.
  if (tableSeen_) return;
  try {
    if (!db_.TableExists(schema::kHKeys)) schema::CreateTableIfNeeded(&db_, schema::kHKeys);
  } catch (const Error& e) {
    if (!db_.IsOpen())
      throw Error(
          Sprintf("Cannot open the autoinc file in TAutoIncMgr.OpenDB_HKEYS. %s", e.what()));
    throw Error("TAutoIncMgr cannot create DB_HKEYS TAutoIncMgr.CreateDB_HKEYS");
  }
  tableSeen_ = true;
}

std::optional<int64_t> KeyCounters::Stored(std::string_view name) {
  // COLLATE NOCASE makes names that differ only in case read the same counter row.
  BorrowedStatement s(db_, "SELECT \"Value\" FROM \"DB_HKEYS\" WHERE \"HKEY\" = ?1 COLLATE NOCASE");
  s->Bind(1, Value(std::string(name)));
  if (!s->Step()) return std::nullopt;
  return s->ColumnInt(0);
}

void KeyCounters::Store(std::string_view name, int64_t value, bool exists) {
  BorrowedStatement s(db_, exists
                               ? "UPDATE \"DB_HKEYS\" SET \"Value\" = ?2 WHERE \"HKEY\" = ?1 "
                                 "COLLATE NOCASE"
                               : "INSERT INTO \"DB_HKEYS\" (\"HKEY\", \"Value\") VALUES (?1, ?2)");
  s->Bind(1, Value(std::string(name)));
  s->Bind(2, Value(value));
  s->Run();
}

std::optional<int64_t> KeyCounters::Peek(std::string_view name) {
  EnsureTable();
  return Stored(name);
}

int64_t KeyCounters::Take(std::string_view name, int64_t start, Mode mode, int64_t given) {
  if (!db_.IsOpen())
    throw Error(
        "Cannot open the autoinc file in TAutoIncMgr.OpenDB_HKEYS. The database is not open");
  EnsureTable();
  // There are retries_ + 1 attempts, 6 with the default. A busy error goes to the outer catch and
  // the loop tries again, while other errors propagate. When every attempt is busy the result is
  // 0.
  for (int attempt = 0; attempt <= retries_; ++attempt) {
    try {
      WriteScope w(db_);
      std::optional<int64_t> stored;
      try {
        stored = Stored(name);
      } catch (const StoreError& e) {
        // A busy error is rethrown unchanged so the outer loop retries it; any other read failure
        // becomes a generic error.
        if (e.IsBusy()) throw;
        throw Error("TAutoIncMgr FindHKEY Failed");
      }
      // A missing counter returns and stores start. With 41 stored: Increment gives 42, Set gives
      // `given`, AtLeast with given 50 gives 50, and AtLeast with given 30 gives 42.
      int64_t result = start;
      if (stored) {
        switch (mode) {
          case Mode::Increment:
            result = *stored + 1;
            break;
          case Mode::Set:
            result = given;
            break;
          case Mode::AtLeast:
            result = *stored < given ? given : *stored + 1;
            break;
        }
      }
      // The existence flag picks UPDATE for a known counter and INSERT for a new one.
      Store(name, result, stored.has_value());
      w.Commit();
      return result;
    } catch (const StoreError& e) {
      if (!e.IsBusy()) throw;
    }
  }
  return 0;
}

int64_t KeyCounters::TakeBlock(std::string_view name, int64_t start, int64_t count) {
  // No retry loop or scope of its own: the caller's transaction already holds the lock. A count of
  // 0 or below returns 0 and writes nothing.
  if (!db_.InTransaction()) throw Error("Handles are taken only inside a write transaction");
  if (count <= 0) return 0;
  EnsureTable();
  const auto stored = Stored(name);
  // With 100 stored and count 3, the first value is 101 and 103 is stored. A missing counter with
  // start 10000 returns 10000 and stores 10002.
  const int64_t first = stored ? *stored + 1 : start;
  Store(name, first + count - 1, stored.has_value());
  return first;
}

void KeyCounters::GiveBack(std::string_view name, int64_t value) {
  EnsureTable();
  WriteScope w(db_);
  // The decrement is conditional. With 42 stored, giving back 42 leaves 41, but giving back 41
  // changes nothing, so a value handed out later is not handed out twice.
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
  // A missing row or a null value reads as 1.
  return v.IsEmpty() ? 1 : v.AsInteger();
}

void RefStore::Write(std::string_view key, int64_t value) {
  schema::CreateTableIfNeeded(&db_, schema::kRefStore);
  WriteScope w(db_);
  const Params p{{"key", Value(std::string(key))}, {"value", Value(value)}};
  // The existence check decides between INSERT and UPDATE. A new key is inserted even with value
  // 0, while 0 written to an existing key leaves it unchanged.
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
