// Reading a journal file: comma-separated values with a header row naming the columns
// txn,date,class,reference,name,memo,control,side,account,amount,description (in any
// order). Every row is one line; rows with the same txn make one transaction, whose header
// values come from its first row (a later row may leave them empty, not contradict them).
#pragma once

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
  size_t transactions = 0;
  int64_t rows = 0;                   // journal rows written, fund balancing included
  std::vector<PostProblem> problems;  // when not empty, nothing was stored
};

// Imports a journal file into the open company: reads it, checks every transaction, then
// posts them all through the posting engine in one write scope (each transaction's own
// scope a savepoint inside it), so the file lands whole or not at all. Progress counts the
// transactions posted.
ImportResult ImportJournal(company::CompanyServices& services, std::string_view text,
                           Progress& progress);

}  // namespace mb::journal
