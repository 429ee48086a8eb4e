// Bank statement import: reads the lines of a statement file (OFX or CSV) and ticks the
// items of a reconciliation's working lists that they match.
//
// A statement line's amount is signed from the account's side: money in (a deposit) is
// positive, money out (a check, a fee) negative. Matching, per line:
//   1. a line with a check number takes the listed item of its side whose reference is that
//      number (leading zeros ignored) and whose amount equals the line's;
//   2. any other line takes the unmatched item of its side with the same amount whose date
//      lies within a few days of the line's, the nearest date first.
// Each item is matched at most once. Matching only ticks in the reconciliation: nothing is
// stored until the reconciliation is left or finished.
//
// Reading is all or nothing: a file with a line that cannot be read gives one error that
// names the line and the field, and no lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "banking/bank_reconciliation.h"
#include "core/date.h"
#include "core/errors.h"
#include "core/money.h"

namespace mb::banking {

class StatementError : public Error {
 public:
  using Error::Error;
};

struct StatementLine {
  int line = 0;  // where it starts in the file
  Date date;
  Money amount;      // positive: money in
  std::string type;  // OFX TRNTYPE (CHECK, DEP, DEBIT...)
  std::string fitId;
  std::string checkNumber;
  std::string reference;
  std::string payee;
  std::string memo;
};

// Which columns of a CSV statement hold what: a column's 1-based number or its heading in
// the first line. The amount is one signed column, or a debit column (money out) and a
// credit column (money in); without an "Amount" heading the headings "Debit" and "Credit"
// are taken. Empty reference and payee columns are looked for by their usual
// headings ("Reference", "Check Number", "Payee", "Description") and otherwise left out.
struct CsvMapping {
  std::string date = "Date";
  std::string amount = "Amount";
  std::string debit;
  std::string credit;
  std::string reference;
  std::string payee;
  bool header = true;  // the first line holds headings
};

enum class StatementFormat { Auto, Ofx, Csv };

// OFX 1.x (SGML) and 2.x (XML): every STMTTRN with TRNTYPE, DTPOSTED, TRNAMT, FITID,
// CHECKNUM, REFNUM, NAME (or the NAME of a PAYEE), MEMO.
std::vector<StatementLine> ReadOfx(std::string_view text);
std::vector<StatementLine> ReadStatementCsv(std::string_view text, const CsvMapping& mapping);
// Reads a file; Auto chooses OFX by the extension (.ofx, .qfx) or an <OFX> tag, else CSV.
std::vector<StatementLine> ReadStatementFile(const std::filesystem::path& file,
                                             StatementFormat format = StatementFormat::Auto,
                                             const CsvMapping& mapping = {});

struct StatementMatch {
  StatementLine line;
  ReconSide side = ReconSide::Deposits;
  int64_t handle = 0;
};
struct StatementMatches {
  std::vector<StatementMatch> matched;
  std::vector<StatementLine> unmatched;
};

// Days a line's date may lie from an item's for a match by amount.
inline constexpr int kMatchDays = 4;

// Matches the lines to the loaded working lists and ticks the matched items.
StatementMatches MatchStatement(TdmReconcileBankAccount& reconciliation,
                                const std::vector<StatementLine>& lines, int days = kMatchDays);

}  // namespace mb::banking
