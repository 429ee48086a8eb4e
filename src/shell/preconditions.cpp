/*
 * Both checks pass only when a company is open and the data the command needs is present;
 * otherwise they show an information box and return false.
 */
#include "shell/preconditions.h"

namespace mb::shell {

bool RequireChartOfAccounts(company::CompanyServices& services) {
  if (services.CompanyOpen() && services.ChartOfAccountsNotEmpty()) return true;
  services.GetPrompts().Information(kNeedChart);
  return false;
}

bool RequireTable(company::CompanyServices& services, std::string_view table,
                  std::string_view message) {
  if (services.CompanyOpen() && services.CompanyDb().TableExists(table)) return true;
  services.GetPrompts().Information(message);
  return false;
}

}  // namespace mb::shell
