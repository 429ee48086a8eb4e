/*
 * Computes and checks a new company's setup values with free functions that hold no state beyond
 * two function-local static tables. ClassEnds derives each class's range from the starts and the
 * object-code size, and BringIntoClasses and CheckSystemCode both build on it, so they judge codes
 * by the same ranges.
 */
#include "company/setup_rules.h"

#include <algorithm>
#include <cctype>

#include "core/format.h"

namespace mb::company {

namespace {

// Taken when the exact path exists or any entry under the root matches the name without regard to
// case; errors land in ec, so a missing or unreadable root leaves every name free.
bool DirectoryTaken(const std::filesystem::path& root, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(root / name, ec)) return true;
  for (const auto& e : std::filesystem::directory_iterator(root, ec))
    if (EqualsNoCase(e.path().filename().string(), name)) return true;
  return false;
}

int64_t Pow10(int n) {
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

std::string ProposeSubdirectory(std::string_view companyName,
                                const std::filesystem::path& dataRoot) {
  std::string base;
  for (char c : companyName)
    if (std::isalnum(static_cast<unsigned char>(c)))
      base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  base = Trim(base.substr(0, std::min<size_t>(base.size(), 8)));
  if (base.empty()) return base;
  std::string candidate = base;
  // The stem is cut from base, not from the last candidate, so the length holds: ABCDEFGH tries
  // ABCDEFG1 and later ABCDEF10, and a base shorter than the number gives the bare number.
  for (int n = 1; DirectoryTaken(dataRoot, candidate); ++n) {
    const std::string num = std::to_string(n);
    const std::string stem =
        base.size() > num.size() ? base.substr(0, base.size() - num.size()) : "";
    candidate = stem + num;
  }
  return candidate;
}

int SizeFromText(std::string_view text) {
  return static_cast<int>(std::min<size_t>(text.size(), kMaxSegmentSize));
}

std::string SizeText(int size) { return std::string(std::clamp(size, 0, kMaxSegmentSize), '0'); }

const std::vector<std::string>& CostCenterNames() {
  static const std::vector<std::string> names = {"Contract",        "Cost Center",    "Department",
                                                 "Functional Area", "Funding Source", "Grant",
                                                 "Locality",        "Program",        "Site"};
  return names;
}

// Level 3 drops the names chosen for levels 1 and 2, compared without case; an empty choice drops
// nothing.
std::vector<std::string> CostCenterNameList(int level, const std::array<std::string, 3>& chosen) {
  std::vector<std::string> list = CostCenterNames();
  for (int above = 1; above < level; ++above) {
    const std::string& taken = chosen[above - 1];
    std::erase_if(list,
                  [&](const std::string& n) { return !taken.empty() && EqualsNoCase(n, taken); });
  }
  return list;
}

const std::array<std::string, 8>& ClassLabels() {
  static const std::array<std::string, 8> labels = {
      "Current Assets",        "Fixed Assets", "Other Assets", "Current Liabilities",
      "Long Term Liabilities", "Net Assets",   "Income",       "Expense"};
  return labels;
}

int64_t ScaledClassStart(int64_t defaultStart, int n) {
  // Zeros are appended before cutting, so 1500 gives 150 for n = 3 and 150000 for n = 6; n below 1
  // keeps one character.
  const std::string text = (std::to_string(defaultStart) + "0000000").substr(0, std::max(n, 1));
  return std::stoll(text);
}

int64_t ScaledSystemCode(int64_t defaultCode, int n) {
  const std::string d = std::to_string(defaultCode);
  // 2499 gives 249 for n = 3 and 249999 for n = 6.
  const std::string text = (d + std::string(6, d.back())).substr(0, std::max(n, 1));
  return std::stoll(text);
}

std::array<int64_t, 8> ClassEnds(const std::array<int64_t, 8>& starts, int n) {
  std::array<int64_t, 8> ends{};
  // With the default starts and n = 4, current assets run 1000 to 1499 and expense ends at 9999.
  for (int i = 0; i < 7; ++i) ends[i] = starts[i + 1] == 0 ? 0 : starts[i + 1] - 1;
  ends[7] = Pow10(n) - 1;
  return ends;
}

bool ShowsDigits(int64_t value, int n) { return value > 0 && value < Pow10(n); }

SystemCodes BringIntoClasses(SystemCodes c, const std::array<int64_t, 8>& starts, int n) {
  const auto ends = ClassEnds(starts, n);
  auto within = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
  if (!within(c.undepositedFunds, starts[0], ends[0])) c.undepositedFunds = starts[0];
  if (!within(c.netAssetClosing, starts[5], ends[5])) c.netAssetClosing = starts[5];
  // Bounds are inclusive. Due to / due from falls back to the class end: with the defaults and n =
  // 4 that is 2499, the default code.
  if (!within(c.dueToDueFrom, starts[3], ends[3])) c.dueToDueFrom = ends[3];
  return c;
}

std::string CheckClassStart(int classIndex, int64_t value, const std::array<int64_t, 8>& starts) {
  // Class 0 and a zero (empty) start always pass.
  if (classIndex > 0 && value != 0 && value <= starts[classIndex - 1])
    return "Value must be greater than proceeding range start";
  return {};
}

std::string CheckSystemCode(int which, int64_t value, const std::array<int64_t, 8>& starts, int n) {
  const auto ends = ClassEnds(starts, n);
  static const int classOf[3] = {5, 0, 3};
  static const char* labels[3] = {"Net Asset", "Current Asset", "Current Liability"};
  const int c = classOf[which];
  // A class whose next start is empty has end 0 and accepts any code.
  if (ends[c] == 0) return {};
  if (value < starts[c] || value > ends[c])
    return Sprintf("Must be a %s Account in range %d to %d", labels[which], starts[c], ends[c]);
  return {};
}

Date DefaultBooksClosed(Date today) { return Date::Ymd(today.Year() - 1, 12, 31); }

Date BooksClosedForFiscalMonth(int month, Date booksClosed, Date today) {
  // A date that already ends the month before the fiscal year's first month stays: for
  // January, 12/31/2004 is kept rather than moved back to 12/31/2003.
  if (!booksClosed.IsEmpty() && booksClosed.AddDays(1).Month() == month &&
      booksClosed.AddDays(1).Day() == 1)
    return booksClosed;
  // Otherwise the day before the first of the month in the chosen year: month 4 with 12/31/2004
  // gives 3/31/2004, and month 1 with 6/30/2004 gives 12/31/2003.
  const int year = booksClosed.IsEmpty() ? today.Year() : booksClosed.Year();
  return Date::Ymd(year, month, 1).AddDays(-1);
}

// The empty date stays empty; 3/15/2004 becomes 3/31/2004.
Date BooksClosedAsEntered(Date d) { return d.IsEmpty() ? d : d.EndOfMonth(); }

}  // namespace mb::company
