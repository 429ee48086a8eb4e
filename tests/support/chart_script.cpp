/*
 * Gives the setup of Hope House as a list of command lines, one inner vector per program run, each
 * holding the arguments that follow the program name. The company is created first and the
 * segments follow. The two link commands come last and name only fund, department and object
 * numbers added above.
 */
#include "support/chart_script.h"

namespace mb::test {

std::vector<std::vector<std::string>> HopeHouseChartScript() {
  // Order matters to a runner that plays these one by one: each link names segment numbers (1, 2,
  // 100, 5010, 6100) that must already exist.
  return {
      {"company", "create", "--name", "Hope House", "--cost-center-1", "Department:3",
       "--books-closed", "2025-12-31"},
      {"segment", "add", "--level", "fund", "--number", "1", "--name", "General Fund", "--short",
       "General"},
      {"segment", "add", "--level", "fund", "--number", "2", "--name", "Restricted Fund", "--short",
       "Restricted"},
      {"segment", "add", "--level", "cc1", "--number", "100", "--name", "Administration", "--short",
       "Admin"},
      {"segment", "add", "--level", "object", "--number", "1010", "--name", "Checking", "--short",
       "Checking", "--controls", "bank", "--last-check", "1000"},
      {"segment", "add", "--level", "object", "--number", "1200", "--name", "Accounts Receivable",
       "--short", "AR", "--controls", "receivables", "--receivable-type", "E"},
      {"segment", "add", "--level", "object", "--number", "2010", "--name", "Accounts Payable",
       "--short", "AP", "--controls", "payables"},
      {"segment", "add", "--level", "object", "--number", "5010", "--name", "Contributions",
       "--short", "Contrib", "--fasb117"},
      {"segment", "add", "--level", "object", "--number", "6100", "--name", "Supplies", "--short",
       "Supplies", "--designator", "SALARIES"},
      {"link", "--type", "balance-sheet", "--funds", "1,2", "--cost-center-1", "100", "--objects",
       "all"},
      {"link", "--type", "revenue-expense", "--funds", "1", "--cost-center-1", "100", "--objects",
       "5010,6100"},
  };
}

}  // namespace mb::test
