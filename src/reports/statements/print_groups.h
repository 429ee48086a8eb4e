// The print groups of a statement: the organisation's totals, each fund and each cost
// centre of the levels chosen, in that order, each a filter over the chart's accounts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "reports/model/account_list.h"
#include "reports/statements/statement.h"

namespace mb::reports::statements {

struct PrintGroup {
  std::string caption;  // "Organization Totals", "Fund: 01 General Fund", "Department: 100 ..."
  std::string column;   // the short column title: "Total", "01 General Fund", ...
  int64_t fund = -1;    // -1: every fund
  int level = 0;        // 2-4 for a cost centre, 0 otherwise
  int64_t center = -1;
  // A segment set's gathering of cost-centre groups: the groups' handles (empty: any).
  std::vector<int64_t> centerGroups;

  // Whether an account belongs to the group.
  bool Holds(const model::TAbstractMirabookAccount& a) const;
};

// The level names of the company's cost centres (levels 2-4; "" where a level is unused).
std::array<std::string, 3> CostCenterLevelNames(company::CompanyServices& services);

// Organisation totals (when asked), then every fund, then every cost centre of each chosen
// level that has accounts, sorted by number, then, when cost centres print, each gathering
// of cost-centre groups that has accounts; members outside the options' selections are
// left out.
std::vector<PrintGroup> PrintGroupsOf(const model::TMirabookAccountList& list,
                                      const std::array<std::string, 3>& levelNames,
                                      const StatementOptions& o);

}  // namespace mb::reports::statements
