/*
 * Runs upkeep on the open company's books: verifying, compacting and rebuilding indexes. Each task
 * throws when no company is open and reports its steps through a ProgressScope. The results carry
 * counts and problem lists, and their Summary methods turn them into text with one indented line
 * per problem. Verification runs SQLite's integrity check first, and the rebuild runs it last to
 * confirm its work.
 */
#include "maintenance/books_maintenance.h"

#include <sqlite3.h>

#include "core/format.h"
#include "journal/books_check.h"
#include "maintenance/sqlite_file.h"
#include "store/schema.h"

namespace mb::maintenance {

namespace fs = std::filesystem;

namespace {

// Sums the database file and its write-ahead log; a file that cannot be sized adds nothing, so
// 4096 bytes and no -wal file give 4096.
uint64_t BooksBytes(const fs::path& file) {
  std::error_code ec;
  uint64_t total = 0;
  // The empty suffix stands for the database file itself.
  for (const char* suffix : {"", "-wal"}) {
    fs::path p = file;
    p += suffix;
    const auto size = fs::file_size(p, ec);
    if (!ec) total += size;
  }
  return total;
}

// Every task starts here, so none runs without an open company.
store::Database& OpenBooks(company::CompanyServices& services) {
  if (!services.CompanyOpen()) throw Error("No company is open");
  return services.CompanyDb();
}

// Indents each line under the heading, e.g. Lines("Head:", {"a", "b"}) gives "Head:\n  a\n  b".
std::string Lines(const std::string& head, const std::vector<std::string>& lines) {
  std::string out = head;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

}  // namespace

std::vector<std::string> IntegrityProblems(store::Database& db) { return CheckIntegrity(db.Raw()); }

std::string VerifyResult::Summary() const {
  std::string out;
  out += integrityProblems.empty() ? "Store integrity: no problems found."
                                   : Lines(Sprintf("Store integrity: %d problems found:",
                                                   static_cast<int>(integrityProblems.size())),
                                           integrityProblems);
  out += "\n";
  out += booksProblems.empty()
             ? Sprintf("Books: checked %lld transactions and %lld journal rows, no problems found.",
                       static_cast<long long>(transactions), static_cast<long long>(rows))
             : Lines(Sprintf("Books: checked %lld transactions and %lld journal rows, %d problems "
                             "found:",
                             static_cast<long long>(transactions), static_cast<long long>(rows),
                             static_cast<int>(booksProblems.size())),
                     booksProblems);
  return out;
}

VerifyResult VerifyBooks(company::CompanyServices& services, Progress& progress) {
  store::Database& db = OpenBooks(services);
  // Two steps: the integrity check, then the books check.
  ProgressScope scope(progress, "Verifying " + services.CompanyName(), 2);
  VerifyResult r;
  r.integrityProblems = IntegrityProblems(db);
  scope.Step();
  // The books check reads through the store; on a damaged file it may fail outright.
  if (r.integrityProblems.empty()) {
    const journal::BooksCheckResult books = journal::CheckBooks(services);
    r.transactions = books.transactions;
    r.rows = books.rows;
    // A problem whose transaction is 0 is printed without a transaction number.
    for (const auto& p : books.problems)
      r.booksProblems.push_back(p.transaction
                                    ? Sprintf("%s, transaction %lld: %s", p.kind,
                                              static_cast<long long>(p.transaction), p.detail)
                                    : Sprintf("%s: %s", p.kind, p.detail));
  }
  scope.Step();
  return r;
}

std::string CompactResult::Summary() const {
  return Sprintf("Compacted the books from %llu to %llu bytes.",
                 static_cast<unsigned long long>(bytesBefore),
                 static_cast<unsigned long long>(bytesAfter));
}

CompactResult CompactBooks(company::CompanyServices& services, Progress& progress) {
  store::Database& db = OpenBooks(services);
  // SQLite refuses VACUUM inside an open transaction, so this is checked before any work.
  if (db.InTransaction()) throw Error("The books cannot be compacted during a transaction.");
  ProgressScope scope(progress, "Compacting " + services.CompanyName(), 2);
  CompactResult r;
  db.Flush();
  r.bytesBefore = BooksBytes(db.FilePath());
  char* message = nullptr;
  const int rc = sqlite3_exec(db.Raw(), "VACUUM", nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // SQLite's own message is preferred, with the generic text for the code as a fallback; freeing
    // a null message does nothing.
    const std::string why = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw Error(Sprintf("Cannot compact the books: %s", why));
  }
  scope.Step();
  // The rewritten pages went through the write-ahead log; fold it back so the file's size
  // tells what was gained.
  sqlite3_exec(db.Raw(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  r.bytesAfter = BooksBytes(db.FilePath());
  scope.Step();
  return r;
}

std::string ReindexResult::Summary() const {
  std::string out = Sprintf("Rebuilt %d indexes.", indexes);
  if (!recreated.empty()) out += "\n" + Lines("Re-created missing indexes:", recreated);
  out += "\n";
  out += integrityProblems.empty() ? std::string("Verified: no problems found.")
                                   : Lines(Sprintf("Verified: %d problems found:",
                                                   static_cast<int>(integrityProblems.size())),
                                           integrityProblems);
  return out;
}

// One step per schema table, one for the REINDEX and one for the closing integrity check.
ReindexResult RebuildIndexes(company::CompanyServices& services, Progress& progress) {
  store::Database& db = OpenBooks(services);
  const auto& tables = schema::CompanyTables();
  ProgressScope scope(progress, "Rebuilding the indexes of " + services.CompanyName(),
                      static_cast<int>(tables.size()) + 2);
  ReindexResult r;
  {
    store::ExclusiveScope exclusive(db);
    for (const store::TableDef& t : tables) {
      if (db.TableExists(t.name)) {
        for (const store::IndexDef& index : t.indexes) {
          // Only named indexes that are neither primary nor order-only can be re-created.
          if (index.primary || index.orderOnly || index.name.empty()) continue;
          if (db.IndexExists(t.name, index.name)) continue;
          db.AddIndex(t.name, index);
          r.recreated.push_back(t.name + "." + index.name);
        }
      }
      // Every table takes a step, present or not, so the steps match the count given to the scope.
      scope.Step();
    }
    db.Execute("REINDEX");
    // The exclusive scope is committed only after REINDEX succeeds; an exception in any earlier
    // step skips this call.
    exclusive.Commit();
  }
  scope.Step();
  // sqlite_master lists every index, the automatic ones behind unique and primary-key constraints
  // included, so this can exceed the schema's count.
  r.indexes = static_cast<int>(
      db.ScalarValue("SELECT count(*) FROM sqlite_master WHERE type = 'index'").AsInteger());
  r.integrityProblems = IntegrityProblems(db);
  scope.Step();
  return r;
}

}  // namespace mb::maintenance
