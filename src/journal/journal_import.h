// Reading a journal file: comma-separated values with a header row naming the columns
// txn,date,class,reference,name,memo,control,side,account,amount,description (in any
// order). Every row is one line; rows with the same txn make one transaction, whose header
// values come from its first row (a later row may leave them empty, not contradict them).
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "journal/posting.h"

namespace mb::journal {

struct JournalFile {
  std::vector<PostRequest> transactions;  // in order of first appearance
  std::vector<PostProblem> problems;      // with their line numbers
};

// CSV rows of fields: quoted fields may hold commas, quotes ("") and line breaks; a quote
// left open is reported with the line it opened on. Rows of blank fields are left out.
struct CsvRow {
  int line = 0;
  std::vector<std::string> fields;
};

// Reads rows one at a time from a stream, holding one row and a buffer of the text.
class CsvReader {
 public:
  explicit CsvReader(std::istream& in);
  // The next row; false at the end of the text or at a quote left open (Problem() says).
  bool Next(CsvRow& row);
  const std::optional<PostProblem>& Problem() const { return problem_; }

 private:
  bool Fill();
  int Get();
  int Peek();
  std::istream& in_;
  std::string buffer_;
  size_t pos_ = 0, size_ = 0;
  bool started_ = false;
  int line_ = 1;
  std::optional<PostProblem> problem_;
};

// Every row of a CSV text; none (and the problem) when a quote is left open.
std::vector<CsvRow> ParseCsv(std::string_view text, std::vector<PostProblem>& problems);

// The whole file in memory, transactions grouped (for small files and tests).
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
  // Called at the places inside the write scope where the engine would call it (tests stop
  // the importer there).
  std::function<void(WritePoint)> writePointHook;
  // Called once with every journal class the file names, after the file was read and
  // before anything is written; throwing refuses the import.
  std::function<void(const std::set<TJrnlEnum>&)> checkClasses;
};

// What identifies an imported transaction: its date, class, reference, name, control
// account and side, and each line's account and amount (descriptions and memo aside, so a
// corrected text does not make the same money new). A hex digest of those.
std::string ImportDigest(const PreparedPosting& p);

// Imports a journal file into the open company, all or nothing, in two passes over the
// stream (which must allow seeking back to its start) without holding the file:
//  1. the rows are read and checked for their shape (columns, field counts, txn);
//  2. in one write scope every transaction is checked against the books as the posting
//     engine checks a save and, while no problem has been found, written through the
//     journal store as the engine writes a new transaction (rows, memo, fund balancing).
//     Any problem anywhere leaves nothing stored; every problem is named with its line.
// Transactions are posted in the order of their first row; only a transaction whose rows
// are spread over the file is held until its last row is read.
//
// Every imported transaction leaves its digest in the books, in the same write scope.
// Unless duplicates are allowed, a transaction whose digest an earlier import left is
// skipped and counted: the n-th transaction of the file with a given digest is skipped
// when the books held at least n of it before this import. Progress counts the
// transactions of the file.
ImportResult ImportJournal(company::CompanyServices& services, std::istream& in, Progress& progress,
                           const ImportOptions& options = {});
ImportResult ImportJournal(company::CompanyServices& services, std::string_view text,
                           Progress& progress, const ImportOptions& options = {});

}  // namespace mb::journal
