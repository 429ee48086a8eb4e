/*
 * Reads payment terms and 1099 boxes from the company's template views and matches typed text to
 * one of them. Term queries share one column list and one row reader, so list and single-row
 * lookups fill the struct the same way. Text lookups load the whole list and compare in memory
 * before trying an id.
 */
#include "names/name_lookups.h"

#include <charconv>

#include "core/format.h"
#include "store/statement.h"

namespace mb::names {

namespace {

// Column positions must follow kTermColumns: 0 is the id, 1 the label, 2 the days to net.
PaymentTerm ReadTerm(store::Statement& s) {
  return {s.ColumnInt(0), s.ColumnRaw(1).AsString(), s.ColumnInt(2)};
}

constexpr std::string_view kTermColumns =
    "SELECT \"Pkey_ID\", \"TermType\", \"DaysToNet\" FROM \"qxVTerms_V1\"";

}  // namespace

std::vector<PaymentTerm> ListTerms(store::Database& books) {
  std::vector<PaymentTerm> out;
  store::Statement s(books, std::string(kTermColumns) + " ORDER BY \"TermType\", \"Pkey_ID\"");
  while (s.Step()) out.push_back(ReadTerm(s));
  return out;
}

std::vector<Box1099> List1099Boxes(store::Database& books) {
  std::vector<Box1099> out;
  store::Statement s(books,
                     "SELECT \"Pkey_ID\", \"BoxDesc\" FROM \"qxV1099_v1\" ORDER BY \"BoxDesc\"");
  while (s.Step()) out.push_back({s.ColumnRaw(0).AsString(), s.ColumnRaw(1).AsString()});
  return out;
}

std::optional<PaymentTerm> FindTerm(store::Database& books, int64_t id) {
  store::Statement s(books, std::string(kTermColumns) + " WHERE \"Pkey_ID\" = :id");
  s.Bind("id", Value(id));
  if (!s.Step()) return std::nullopt;
  return ReadTerm(s);
}

// A label match comes before an id match, so if a term is labeled "30", the text "30" finds that
// term and not the term with id 30. The id path accepts only text that from_chars reads
// completely, so "30 days" is not taken as 30.
std::optional<PaymentTerm> FindTermByText(store::Database& books, std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  for (auto& term : ListTerms(books))
    if (EqualsNoCase(term.termType, t)) return term;
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
  if (ec == std::errc() && end == t.data() + t.size()) return FindTerm(books, id);
  return std::nullopt;
}

std::optional<Box1099> Find1099Box(store::Database& books, std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  // The box number must match exactly, while the description is compared without case.
  for (auto& box : List1099Boxes(books))
    if (box.id == t || EqualsNoCase(box.description, t)) return box;
  return std::nullopt;
}

}  // namespace mb::names
