/*
 * Writes a year's budget lines as a comma-separated spreadsheet and reads one back into the budget
 * data module. WriteBudgetCsv emits a title row, one row per line and a closing totals row.
 * ReadCsvLines splits text into rows of fields and honours quotes. ImportBudgetCsv runs that
 * splitter and checks every row against the open year of TdmBudgets, collecting faults as it goes.
 * It calls SetMonths only when no row failed, so a bad file leaves the grid untouched.
 */
#include "budget/budget_csv.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>

#include "budget/budget_messages.h"
#include "core/errors.h"
#include "core/format.h"

namespace mb::budget {

namespace {

// Doubling each inner quote is how ReadCsvLines reads it back: He said "hi" becomes "He said
// ""hi""".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr int kNumberColumn = 0;
constexpr int kFirstMonthColumn = 2;
// With twelve months the total is column 14 counting from zero, the fifteenth column of the file.
constexpr int kTotalColumn = kFirstMonthColumn + kMonths;

}  // namespace

void WriteBudgetCsv(const std::vector<BudgetLine>& lines,
                    const std::vector<std::string>& monthTitles, std::ostream& out) {
  out << Quoted("Account Number") << ',' << Quoted("Account Name");
  for (const auto& t : monthTitles) out << ',' << Quoted(t);
  out << ',' << Quoted("Total") << "\r\n";
  // Per-month sums and the grand total accumulate over the lines for the closing "Grand Totals:"
  // row, whose name cell is left empty.
  std::array<Money, kMonths> sums{};
  Money grand;
  for (const auto& l : lines) {
    out << Quoted(l.accountNumber) << ',' << Quoted(l.accountName);
    for (size_t i = 0; i < kMonths; ++i) {
      out << ',' << l.months[i].ToString();
      sums[i] += l.months[i];
    }
    out << ',' << l.Total().ToString() << "\r\n";
    grand += l.Total();
  }
  out << Quoted(messages::kGrandTotals) << ',' << Quoted("");
  for (Money m : sums) out << ',' << m.ToString();
  out << ',' << grand.ToString() << "\r\n";
}

std::vector<std::vector<std::string>> ReadCsvLines(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  int line = 1, quoteLine = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes a doubled quote is one literal quote and a lone quote ends quoting. Commas and
    // newlines are kept as text, though a newline still advances the line counter used for the
    // unclosed-quote error.
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
      quoteLine = line;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++line;
    } else if (c != '\r') {
      field += c;
    }
  }
  if (quoted) throw Error(Sprintf("Line %d: a quote is never closed.", quoteLine));
  // A last row without a final newline is still taken; a file ending in a newline adds no empty
  // row.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> ImportBudgetCsv(TdmBudgets& dm, std::string_view text) {
  std::vector<std::string> faults;
  if (dm.Year() == 0) return {std::string(messages::kNoYearLoaded)};
  std::vector<std::vector<std::string>> rows;
  try {
    rows = ReadCsvLines(text);
  } catch (const Error& e) {
    return {e.what()};
  }
  std::vector<std::string> captions{"Account Number", "Account Name"};
  for (int i = 0; i < kMonths; ++i) captions.push_back(dm.MonthTitle(i));
  captions.emplace_back("Total");
  auto fault = [&](size_t row, int column, const std::string& what) {
    faults.push_back(Sprintf("Line %d, column %d (%s): %s", static_cast<int>(row + 1), column + 1,
                             captions.at(static_cast<size_t>(column)), what));
  };

  // The header check ignores case and surrounding spaces, but only the first title is checked.
  if (rows.empty() || rows[0].empty() || Lower(Trim(rows[0][0])) != "account number")
    return {
        "Line 1: the first line must be the column titles, beginning with "
        "\"Account Number\"."};
  // The Total column may be absent from the header, so only the fourteen columns through the last
  // month are required.
  if (rows[0].size() < static_cast<size_t>(kTotalColumn))
    return {
        Sprintf("Line 1: %d columns are needed (account number, name and twelve months); "
                "there are %d.",
                kTotalColumn, static_cast<int>(rows[0].size()))};

  struct Parsed {
    int64_t account;
    std::array<Money, kMonths> months;
  };
  std::vector<Parsed> parsed;
  std::map<int64_t, size_t> firstLine;
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& cells = rows[r];
    // A blank line arrives as a row of one empty field and is skipped here, along with any row of
    // only spaces.
    const bool blank = std::all_of(cells.begin(), cells.end(),
                                   [](const std::string& c) { return Trim(c).empty(); });
    if (blank) continue;
    const std::string number = Trim(cells[kNumberColumn]);
    // The footer that WriteBudgetCsv writes is skipped by its exact text, so an exported file
    // imports without a fault.
    if (number == messages::kGrandTotals) continue;
    if (cells.size() < static_cast<size_t>(kTotalColumn) || cells.size() > captions.size()) {
      faults.push_back(Sprintf("Line %d: %d columns are needed; there are %d.",
                               static_cast<int>(r + 1), kTotalColumn + 1,
                               static_cast<int>(cells.size())));
      continue;
    }
    Parsed p{0, {}};
    bool good = true;
    if (const auto account = dm.FindAccount(number)) {
      p.account = *account;
      // The map keeps the first row that named each account, so a later duplicate is reported with
      // that row's number.
      auto [it, fresh] = firstLine.emplace(*account, r);
      if (!fresh) {
        fault(r, kNumberColumn,
              Sprintf("%s appears again (first on line %d).", number,
                      static_cast<int>(it->second + 1)));
        good = false;
      }
    } else {
      fault(r, kNumberColumn,
            number.empty() ? std::string("the account number is missing.")
                           : Sprintf("%s is not an active revenue or expense account.", number));
      good = false;
    }
    Money sum;
    for (int i = 0; i < kMonths; ++i) {
      const int column = kFirstMonthColumn + i;
      const std::string cell = Trim(cells[static_cast<size_t>(column)]);
      std::string error;
      const auto m = ParseBudgetAmount(captions[static_cast<size_t>(column)], cell, &error);
      // ParseBudgetAmount fails both for unreadable text and for amounts out of range, and
      // reparsing with Money::Parse tells the two apart for the message. An empty cell is read as
      // zero.
      if (!m) {
        fault(
            r, column,
            Money::Parse(cell) ? "the amount is too large." : "\"" + cell + "\" is not an amount.");
        good = false;
        continue;
      }
      p.months[static_cast<size_t>(i)] = *m;
      sum += *m;
    }
    if (cells.size() > static_cast<size_t>(kTotalColumn)) {
      const std::string cell = Trim(cells[kTotalColumn]);
      if (!cell.empty()) {
        const auto total = Money::Parse(cell);
        if (!total) {
          fault(r, kTotalColumn, "\"" + cell + "\" is not an amount.");
          good = false;
        } else if (good && *total != sum) {
          fault(r, kTotalColumn,
                Sprintf("%s is not the sum of the months (%s).", total->Format(), sum.Format()));
          good = false;
        }
      }
    }
    if (good) parsed.push_back(p);
  }
  // A fault in any row stops the whole import before any SetMonths call.
  if (!faults.empty()) return faults;
  for (const auto& p : parsed) dm.SetMonths(p.account, p.months);
  return faults;
}

}  // namespace mb::budget
