// Creating a company without the wizard (the command line): the wizard's defaults, least
// sizes and rules, checked before anything is written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "company/company_services.h"
#include "core/date.h"

namespace mb::company {

struct NewCompanyOptions {
  std::string name;
  std::optional<std::string> subDirectory;
  // Fund, cost centres 1-3, object code, sub account.
  std::array<std::optional<int>, 6> sizes;
  std::array<std::optional<std::string>, 3> costCenterNames;
  std::optional<int> fiscalStartMonth;
  std::optional<Date> booksClosed;
  std::optional<std::array<int64_t, 8>> classStarts;
  std::optional<int64_t> netAssetClosing;
  std::optional<int64_t> dueToDueFrom;
  std::optional<int64_t> undepositedFunds;
};

struct NewCompany {
  int64_t handle = 0;
  std::string subDirectory;
};

// Checks the options; on a refusal tells the user through the prompts and returns nullopt
// with nothing written. Otherwise adds the company's row, creates its directory from the
// template and opens it.
std::optional<NewCompany> CreateCompany(CompanyServices& services, const NewCompanyOptions& o,
                                        Date today);

}  // namespace mb::company
