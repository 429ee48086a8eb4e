// The rules that shape a new company's settings, shared by the setup wizard and the
// command line: subdirectory names, segment sizes, cost-centre names, class starts, the
// system object codes and the fiscal dates.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace mb::company {

// The subdirectory proposed for a company name: its letters and digits, upper case, at
// most 8; while a directory of that name exists under the data root its last characters
// are replaced by a running number 1, 2, ... An empty name gives an empty text.
std::string ProposeSubdirectory(std::string_view companyName,
                                const std::filesystem::path& dataRoot);

// Segment sizes: least values and the largest size.
inline constexpr int kMaxSegmentSize = 6;
inline constexpr std::array<int, 6> kLeastSizes = {2, 3, 0, 0, 4, 0};
inline constexpr std::array<int, 6> kDefaultSizes = {2, 3, 0, 0, 4, 0};
// The size typed into a size box: the number of characters ("0000" is 4), at most 6.
int SizeFromText(std::string_view text);
// The text a size box shows: that many zeros ("" for 0).
std::string SizeText(int size);

// The names offered for cost centre 1; the lists of levels 2 and 3 leave out the names
// chosen above them.
const std::vector<std::string>& CostCenterNames();
std::vector<std::string> CostCenterNameList(int costCenterLevel,  // 1-3
                                            const std::array<std::string, 3>& chosen);

// Class starts: current assets, fixed assets, other assets, current liabilities,
// long-term liabilities, net assets, income, expense.
inline constexpr std::array<int64_t, 8> kDefaultClassStarts = {1000, 1500, 1700, 2000,
                                                               2500, 3000, 5000, 6000};
inline constexpr int64_t kDefaultNetAssetClosing = 3000;
inline constexpr int64_t kDefaultDueToDueFrom = 2499;
inline constexpr int64_t kDefaultUndepositedFunds = 1000;
const std::array<std::string, 8>& ClassLabels();

// The first n characters of a default start followed by zeros (1000 -> 10000 for n = 5).
int64_t ScaledClassStart(int64_t defaultStart, int objectCodeSize);
// The first n characters of a default system code followed by copies of its last digit
// (2499 -> 24999 for n = 5).
int64_t ScaledSystemCode(int64_t defaultCode, int objectCodeSize);
// The end of each class: the next start - 1 (0 when the next start is 0); the expense
// class ends at 10^n - 1.
std::array<int64_t, 8> ClassEnds(const std::array<int64_t, 8>& starts, int objectCodeSize);
// Whether a class start or system code shows exactly n digits under the object-code mask
// (n zeros): 500 shows "0500" under a 4-digit mask and is kept; 10000 shows five digits. A
// value of 0 is an empty start. The setup wizard resets every start that fails this to its
// default, and the command line refuses it, so both keep the same starts.
bool ShowsDigits(int64_t value, int objectCodeSize);

// The three system codes brought into their classes: undeposited funds into current assets
// (else its start), net-asset closing into net assets (else its start), due to / due from
// into current liabilities (else its end).
struct SystemCodes {
  int64_t netAssetClosing = 0;
  int64_t undepositedFunds = 0;
  int64_t dueToDueFrom = 0;
};
SystemCodes BringIntoClasses(SystemCodes codes, const std::array<int64_t, 8>& starts,
                             int objectCodeSize);

// The message refusing a start that does not exceed the preceding one; empty when fine.
std::string CheckClassStart(int classIndex, int64_t value, const std::array<int64_t, 8>& starts);
// The message refusing a system code outside its class; empty when fine.
// which: 0 net-asset closing, 1 undeposited funds, 2 due to / due from.
std::string CheckSystemCode(int which, int64_t value, const std::array<int64_t, 8>& starts,
                            int objectCodeSize);

// Fiscal dates.
Date DefaultBooksClosed(Date today);  // 31 December of the year before today's
// The books-closed date for fiscal month m: the day before day 1 of month m in the year
// of `booksClosed` (today's year when empty), unless `booksClosed` already is the last day
// of the month before m.
Date BooksClosedForFiscalMonth(int month, Date booksClosed, Date today);
// A books-closed date moves to the last day of its month.
Date BooksClosedAsEntered(Date d);
inline constexpr std::string_view kFutureDateHint = "Hint, the date you entered is in the future.";

}  // namespace mb::company
