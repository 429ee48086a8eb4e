// Upkeep of a company's books: verifying, compacting and re-indexing. Each works on the
// open company of the services and reports what it found in a few lines for the window or
// the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/progress.h"

namespace mb::maintenance {

struct VerifyResult {
  std::vector<std::string> integrityProblems;  // SQLite's integrity check, "ok" left out
  std::vector<std::string> booksProblems;      // the books check: kind, transaction, detail
  int64_t transactions = 0;
  int64_t rows = 0;
  bool Clean() const { return integrityProblems.empty() && booksProblems.empty(); }
  std::string Summary() const;
};

// SQLite's integrity check of the books file, then the books check (every transaction and
// its fund balancing netting to zero per fund). Changes nothing.
VerifyResult VerifyBooks(company::CompanyServices& services, Progress& progress);

struct CompactResult {
  uint64_t bytesBefore = 0;
  uint64_t bytesAfter = 0;
  std::string Summary() const;
};

// Rewrites the books file without its free pages (VACUUM); waits for other programs.
CompactResult CompactBooks(company::CompanyServices& services, Progress& progress);

struct ReindexResult {
  int indexes = 0;                     // indexes of the books after the rebuild
  std::vector<std::string> recreated;  // indexes of the schema that were missing
  std::vector<std::string> integrityProblems;
  bool Clean() const { return integrityProblems.empty(); }
  std::string Summary() const;
};

// Re-creates every index the schema gives a table of the books that is missing, rebuilds
// every index (REINDEX) with the books held exclusively, then verifies them with SQLite's
// integrity check. The rebuild lands whole or not at all.
ReindexResult RebuildIndexes(company::CompanyServices& services, Progress& progress);

// SQLite's integrity check of a database; empty when it is sound.
std::vector<std::string> IntegrityProblems(store::Database& db);

}  // namespace mb::maintenance
