/*
 * Builds a statement's print groups and tests accounts against them. PrintGroupsOf scans the
 * account list's segments for the funds, cost centres and cost-centre groups that have accounts,
 * filters them by the options' selections and appends one PrintGroup for each. Holds then places
 * each account in a group by its fund, its cost-centre segment and its cost-centre group.
 */
#include "reports/statements/print_groups.h"

#include <algorithm>
#include <map>

#include "accounts/account_structure.h"
#include "reports/sets/segment_sets.h"

namespace mb::reports::statements {

// Each test that is set must match: fund -1, a level below 2 and an empty group list each leave
// that test open, so the organisation totals group holds every account.
bool PrintGroup::Holds(const model::TAbstractMirabookAccount& a) const {
  if (fund != -1 && a.Fund().Handle() != fund) return false;
  if (level >= 2 && a.SegmentOfLevel(level).Handle() != center) return false;
  if (!centerGroups.empty() && std::find(centerGroups.begin(), centerGroups.end(),
                                         a.CostCenterGroup().Handle()) == centerGroups.end())
    return false;
  return true;
}

std::array<std::string, 3> CostCenterLevelNames(company::CompanyServices& services) {
  std::array<std::string, 3> names;
  // Without definitions all three names stay "". A level whose definition has size 0 also keeps
  // "", and PrintGroupsOf then skips that level.
  if (!services.HasDefinitions()) return names;
  const auto& defs = services.Definitions().SegmentDefs();
  for (int i = 0; i < 3; ++i)
    if (defs[i + 1].size > 0) names[i] = defs[i + 1].name;
  return names;
}

std::vector<PrintGroup> PrintGroupsOf(const model::TMirabookAccountList& list,
                                      const std::array<std::string, 3>& levelNames,
                                      const StatementOptions& o) {
  std::vector<PrintGroup> out;
  if (o.organizationTotals) out.push_back({"Organization Totals", "Total", -1, 0, -1});
  // An empty selection accepts every handle.
  auto wanted = [](const std::vector<int64_t>& sel, int64_t h) {
    return sel.empty() || std::find(sel.begin(), sel.end(), h) != sel.end();
  };
  // Members of a level that have accounts, by number.
  auto members = [&](int level) {
    // Keyed by number, so members come out sorted and each number appears once, although many
    // accounts share a segment; emplace keeps the first account's segment.
    std::map<int64_t, const model::TMirabookSegment*> byNumber;
    for (const auto& a : list.Accounts()) {
      const model::TMirabookSegment& s = a->SegmentOfLevel(level);
      // A handle of 0 or less, or a width of 0, marks a segment the account does not use.
      if (s.Handle() <= 0 || s.Width() <= 0) continue;
      byNumber.emplace(s.Number(), &s);
    }
    return byNumber;
  };
  if (o.byFund)
    for (const auto& [number, s] : members(accounts::kFundLevel))
      if (wanted(o.funds, s->Handle()))
        out.push_back({"Fund: " + s->NumberNameText(), s->NumberNameText(), s->Handle(), 0, -1});
  for (int i = 0; i < 3; ++i) {
    if (!o.byCostCenter[i] || levelNames[i].empty()) continue;
    const int level = accounts::kCostCenter1Level + i;
    // A cost centre must pass both the handle selection and the number-text selection.
    for (const auto& [number, s] : members(level))
      if (wanted(o.costCenters, s->Handle()) &&
          (o.costCenterNumbers.empty() ||
           std::find(o.costCenterNumbers.begin(), o.costCenterNumbers.end(), s->NumberText()) !=
               o.costCenterNumbers.end()))
        out.push_back({levelNames[i] + ": " + s->NumberNameText(), s->NumberNameText(), -1, level,
                       s->Handle()});
  }
  // Gatherings print whenever any level's flag is set, even a level whose name is empty.
  const bool centers =
      std::any_of(o.byCostCenter.begin(), o.byCostCenter.end(), [](bool b) { return b; });
  if (centers)
    for (const auto& gathering : o.costCenterGroups) {
      PrintGroup g;
      const model::TqxCostCenterGroup* head = nullptr;
      // Keys are tried in order, so the head is a group matching the first key that matches
      // anything. A group matched by two keys is listed once.
      for (const std::string& key : gathering.keys)
        for (const auto& group : list.Segments().Groups())
          if (sets::SameCostCenterGroupKey(sets::CostCenterGroupKey(*group), key)) {
            if (std::find(g.centerGroups.begin(), g.centerGroups.end(), group->Handle()) ==
                g.centerGroups.end())
              g.centerGroups.push_back(group->Handle());
            if (!head) head = group.get();
          }
      if (!head) continue;  // none of its groups has an account
      // fund, level and center keep their defaults, so Holds tests only the group list.
      g.column = gathering.caption.empty() ? head->NumberNameText() : gathering.caption;
      g.caption = g.column;
      out.push_back(std::move(g));
    }
  return out;
}

}  // namespace mb::reports::statements
