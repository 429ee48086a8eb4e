// A bare SQLite connection on one file, for the maintenance work that goes around the
// table store: page-level copies through the online backup, integrity checks of files that
// are not open as books yet.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace mb::maintenance {

class SqliteFile {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };
  SqliteFile(const std::filesystem::path& file, Mode mode);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;
  sqlite3* Raw() const { return db_; }

  // Copies this whole database into `target` (created or overwritten) through the online
  // backup: a consistent snapshot even while other connections write.
  void CopyTo(const std::filesystem::path& target);

 private:
  sqlite3* db_ = nullptr;
};

// SQLite's integrity check on a connection; empty when sound.
std::vector<std::string> CheckIntegrity(sqlite3* db);

// The file starts with SQLite's header.
bool IsSqliteFile(const std::filesystem::path& file);

}  // namespace mb::maintenance
