// A year's budget as a comma-separated file: the spreadsheet export and the file that the
// command line imports.
//
//   "Account Number","Account Name","Jul 04",...,"Jun 05","Total"
//   "01-100-5010","Contributions",1000.00,...,1000.00,12000.00
//   ...
//   "Grand Totals:","",<the twelve month sums>,<the sum of the totals>
//
// Texts are written in double quotes with inner quotes doubled; amounts plainly, with two
// to four decimals ("-1234.50"). Lines end in CR LF.
//
// Reading checks the whole file before anything changes: a header line, then one line per
// account (by its shown number) with twelve amounts and an optional total that must be
// the sum of the months. Blank lines and the "Grand Totals:" line are skipped. Every fault
// is reported by line and column; without faults the amounts replace those of the accounts
// named (others keep theirs) in the open year of the data module, which the caller saves.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "budget/dm_budgets.h"

namespace mb::budget {

void WriteBudgetCsv(const std::vector<BudgetLine>& lines,
                    const std::vector<std::string>& monthTitles, std::ostream& out);

// The fields of each line of a comma-separated text (quotes as written above). Throws
// mb::Error naming the line of a quote that never closes.
std::vector<std::vector<std::string>> ReadCsvLines(std::string_view text);

// Checks the text against the open year of dm and, when every line is good, puts its
// amounts into dm's grid. Returns the faults ("Line 3, column 5 (Aug 04): ..."); none
// means the amounts were taken.
std::vector<std::string> ImportBudgetCsv(TdmBudgets& dm, std::string_view text);

}  // namespace mb::budget
