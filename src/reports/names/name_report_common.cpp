/*
 * Helpers the name reports share: SQL text and bindings for a range of name numbers, the control
 * accounts of one side taken from the chart-of-accounts cache, a map from handle to text for the
 * whole chart, and the first day whose activity counts.
 */
#include "reports/names/name_report_common.h"

#include <algorithm>

#include "accounts/account_listing.h"
#include "accounts/control_account_types.h"

namespace mb::reports {

// Returns an empty string when both ends are empty. The parameter names must match the ones
// BindRange binds, so both calls take the same range. The comparison is the database's text
// comparison on column.
std::string RangeCondition(const NameRange& range, const std::string& column) {
  std::string s;
  if (!range.from.empty()) s += " AND " + column + " >= :rangeFrom";
  if (!range.to.empty()) s += " AND " + column + " <= :rangeTo";
  return s;
}

void BindRange(store::Statement& s, const NameRange& range) {
  if (!range.from.empty()) s.Bind("rangeFrom", Value(range.from));
  if (!range.to.empty()) s.Bind("rangeTo", Value(range.to));
}

// Returns an empty list when the company has no definitions. An entry is kept only when its
// controlsJournal is the side's register and it is neither inactive nor a super account.
// Receivables entries also need a type from 1 to 4. The sort compares shownNumber as text.
std::vector<ControlAccount> ControlAccounts(company::CompanyServices& services, NameSide side) {
  std::vector<ControlAccount> out;
  if (!services.HasDefinitions()) return out;
  const int wanted =
      side == NameSide::Payables ? accounts::kPayablesRegister : accounts::kReceivablesRegister;
  for (const auto& e : services.ChartOfAccountsCache().Entries(services.CompanyDb(),
                                                               services.Definitions(), false)) {
    if (e.controlsJournal != wanted || e.inactive || e.superAccount) continue;
    if (side == NameSide::Receivables && (e.receivableType < 1 || e.receivableType > 4)) continue;
    out.push_back({e.handle, e.accountNumberStr, e.name, e.receivableType});
  }
  std::sort(out.begin(), out.end(), [](const ControlAccount& a, const ControlAccount& b) {
    return a.shownNumber < b.shownNumber;
  });
  return out;
}

// Linear search. The returned pointer points into accounts and stays valid only while that vector
// is alive and unchanged.
const ControlAccount* FindControlAccount(const std::vector<ControlAccount>& accounts,
                                         int64_t handle) {
  for (const auto& a : accounts)
    if (a.handle == handle) return &a;
  return nullptr;
}

std::unordered_map<int64_t, std::string> AccountTexts(company::CompanyServices& services) {
  std::unordered_map<int64_t, std::string> out;
  if (!services.HasDefinitions()) return out;
  // emplace keeps the first text when a handle appears twice.
  for (const auto& e :
       services.ChartOfAccountsCache().Entries(services.CompanyDb(), services.Definitions(), false))
    out.emplace(e.handle, e.accountNumberStr + " " + e.name);
  return out;
}

Date ActivityStart(company::CompanyServices& services) {
  const Date b = services.BooksClosedDate();
  // Returns an empty Date when there is no books-closed date.
  return b.IsEmpty() ? Date() : b.AddDays(1);
}

}  // namespace mb::reports
