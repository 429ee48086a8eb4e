#include "maintenance/sqlite_file.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>

#include "core/errors.h"
#include "core/format.h"

namespace mb::maintenance {

namespace {

constexpr int kBusyTimeoutMs = 10000;

}  // namespace

SqliteFile::SqliteFile(const std::filesystem::path& file, Mode mode) {
  // NOMUTEX gives the connection no mutex of its own, so one SqliteFile must not be used from two
  // threads at once.
  int flags = SQLITE_OPEN_NOMUTEX;
  flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // Only Create may make a new file; ReadOnly and ReadWrite fail on a missing one.
  if (mode == Mode::Create) flags |= SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle holding the message, which must be closed too;
    // without a handle only the code's text is left.
    const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(Sprintf("Cannot open %s: %s", file.string(), why));
  }
  // Waits up to 10 seconds on another connection's lock before a call gives up with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteFile::~SqliteFile() { sqlite3_close(db_); }

void SqliteFile::CopyTo(const std::filesystem::path& target) {
  std::error_code ec;
  // An old target is deleted so the copy starts from an empty new file; a missing target is
  // ignored through ec.
  std::filesystem::remove(target, ec);
  SqliteFile dest(target, Mode::Create);
  sqlite3_backup* b = sqlite3_backup_init(dest.Raw(), "main", db_, "main");
  if (!b) throw Error(Sprintf("Cannot copy the books: %s", sqlite3_errmsg(dest.Raw())));
  int rc;
  // Busy and locked steps are retried: another program holds a write for a moment.
  do {
    // -1 copies every remaining page in one step.
    rc = sqlite3_backup_step(b, -1);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) throw Error(Sprintf("Cannot copy the books: %s", sqlite3_errstr(rc)));
}

std::vector<std::string> CheckIntegrity(sqlite3* db) {
  std::vector<std::string> problems;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
    problems.push_back(sqlite3_errmsg(db));
    return problems;
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const std::string line = text ? text : "";
    // A sound database yields one row reading "ok", so the list stays empty.
    if (line != "ok") problems.push_back(line);
  }
  if (rc != SQLITE_DONE) problems.push_back(sqlite3_errmsg(db));
  sqlite3_finalize(s);
  return problems;
}

bool IsSqliteFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  // The 16 bytes include the literal's terminating NUL; a file shorter than 16 bytes is never
  // taken for SQLite.
  return in.gcount() == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

}  // namespace mb::maintenance
