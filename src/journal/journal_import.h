// Reading a journal file: comma-separated values with a header row naming the columns
// txn,date,class,reference,name,memo,control,side,account,amount,description (in any
// order). Every row is one line; rows with the same txn make one transaction, whose header
// values come from its first row (a later row may leave them empty, not contradict them).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/posting.h"

namespace mb::journal {

struct JournalFile {
  std::vector<PostRequest> transactions;  // in order of first appearance
  std::vector<PostProblem> problems;      // with their line numbers
};

// Splits CSV text into rows of fields: quoted fields may hold commas, quotes ("") and line
// breaks; a quote left open is reported with the line it opened on.
struct CsvRow {
  int line = 0;
  std::vector<std::string> fields;
};
std::vector<CsvRow> ParseCsv(std::string_view text, std::vector<PostProblem>& problems);

JournalFile ReadJournalFile(std::string_view text);

struct ImportResult {
  size_t transactions = 0;            // posted
  size_t skipped = 0;                 // left out as already imported
  int64_t rows = 0;                   // journal rows written, fund balancing included
  std::vector<PostProblem> problems;  // when not empty, nothing was stored
};

struct ImportOptions {
  // Post transactions that an earlier import already brought in.
  bool allowDuplicates = false;
  // Handed to the engine (tests stop the importer inside its write scope).
  std::function<void(WritePoint)> writePointHook;
};

// What identifies an imported transaction: its date, class, reference, name, control
// account and side, and each line's account and amount (descriptions and memo aside, so a
// corrected text does not make the same money new). A hex digest of those.
std::string ImportDigest(const PreparedPosting& p);

// Imports a journal file into the open company: reads it, checks every transaction, then
// posts them all through the posting engine in one write scope (each transaction's own
// scope a savepoint inside it), so the file lands whole or not at all.
//
// Every imported transaction leaves its digest in the books, in the same write scope.
// Unless duplicates are allowed, a transaction whose digest an earlier import left is
// skipped and counted: the n-th transaction of the file with a given digest is skipped
// when the books hold at least n of it, so identical transactions within one file all
// count. Progress counts the transactions posted.
ImportResult ImportJournal(company::CompanyServices& services, std::string_view text,
                           Progress& progress, const ImportOptions& options = {});

}  // namespace mb::journal
