// Checks a command makes before it opens its screen, each with the message shown when it
// fails. They tell the user through the company services' prompts and return false.
#pragma once

#include <string_view>

#include "company/company_services.h"

namespace mb::shell {

inline constexpr std::string_view kNeedChart =
    "You must create a chart of accounts before you can use this section.";
inline constexpr std::string_view kNoActivity = "There is no activity to report";

// A company is open and qxCOAInfo_V1 exists and holds a row.
bool RequireChartOfAccounts(company::CompanyServices& services);
// A company is open and the table exists among its tables; otherwise `message` is shown
// as an information box.
bool RequireTable(company::CompanyServices& services, std::string_view table,
                  std::string_view message);

}  // namespace mb::shell
