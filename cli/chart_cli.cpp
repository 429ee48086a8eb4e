/*
 * Shared helpers for the chart commands. They turn level words into the accounts level constants
 * and comma lists into whole numbers, refuse levels the organization's segment definitions mark as
 * unused, and look up Segments rows by level, number and optionally parent. Segment definitions
 * are indexed by level - 1, so levels count from 1.
 */
#include "cli/chart_cli.h"

#include "accounts/account_structure.h"
#include "core/format.h"
#include "store/statement.h"

namespace mb::cli::chart {

// Leading and trailing spaces and case are ignored, so " Fund " is accepted.
int ParseLevel(const std::string& text) {
  const std::string t = ToLower(Trim(text));
  if (t == "fund") return accounts::kFundLevel;
  if (t == "cc1") return accounts::kCostCenter1Level;
  if (t == "cc2") return accounts::kCostCenter2Level;
  if (t == "cc3") return accounts::kCostCenter3Level;
  if (t == "object") return accounts::kObjectCodeLevel;
  if (t == "sub") return accounts::kSubAccountLevel;
  throw UsageError("--level must be fund, cc1, cc2, cc3, object or sub");
}

// "1, 2,3" gives 1, 2, 3. Because the loop also runs when start equals the text size, a trailing
// comma, an empty piece ("1,,2") or empty text reaches ParseIntArg as "" and is refused.
std::vector<int64_t> ParseNumbers(const std::string& option, const std::string& text) {
  std::vector<int64_t> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    out.push_back(ParseIntArg(option, Trim(text.substr(start, comma - start))));
    start = comma + 1;
  }
  return out;
}

void CheckLevelUsed(company::CompanyServices& services, int level) {
  const auto& d = services.Definitions().SegmentDefs()[level - 1];
  if (!d.used) {
    const std::string name =
        level == accounts::kSubAccountLevel ? "sub accounts" : Sprintf("cost center %d", level - 1);
    throw Error("This organization does not use " + name + ".");
  }
}

int64_t SegmentHandle(company::CompanyServices& services, int level, int64_t number,
                      int64_t parent) {
  std::string sql =
      "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND \"SegmentNumber\" = :n";
  store::Params p{{"l", Value(level)}, {"n", Value(number)}};
  // The parent is added to the query only when positive; a parent of zero or less matches the
  // number at any parent.
  if (parent > 0) {
    sql += " AND \"FKey_Parent\" = :p";
    p.emplace_back("p", Value(parent));
  }
  const Value h = services.CompanyDb().ScalarValue(sql, p);
  if (h.IsEmpty()) {
    const auto& d = services.Definitions().SegmentDefs()[level - 1];
    // The message uses the level's definition name and its formatting of the number.
    throw Error(Sprintf("There is no %s %s.", d.name, d.Format(number)));
  }
  return h.AsInteger();
}

std::vector<int64_t> SegmentHandles(company::CompanyServices& services, int level,
                                    const std::string& option, const std::string& text) {
  std::vector<int64_t> out;
  // "all" in any case, with surrounding spaces, lists every segment of the level in SegmentNumber
  // order. Any other text is a number list, kept in the order given, where each number must exist
  // at that level under any parent.
  if (ToLower(Trim(text)) != "all") {
    for (int64_t n : ParseNumbers(option, text)) out.push_back(SegmentHandle(services, level, n));
    return out;
  }
  store::Statement q(services.CompanyDb(),
                     "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l ORDER BY "
                     "\"SegmentNumber\"");
  q.Bind("l", Value(level));
  while (q.Step()) out.push_back(q.ColumnInt(0));
  // An empty level is refused rather than returned as an empty list.
  if (out.empty())
    throw Error(Sprintf("There is no %s.", services.Definitions().SegmentDefs()[level - 1].name));
  return out;
}

}  // namespace mb::cli::chart
