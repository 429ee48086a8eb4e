// Importing names: comma-separated values with a header row naming the columns (in any
// order, case ignored):
//   type, number, name, address (or address1 ... address4), contact, phone, email,
//   ap-account, terms, 1099-box, indiv-corp, tax-id, receivable-account, default-account,
//   inactive
// Only type and name must be present. Each row is one new vendor, client or other name
// ("vendor", "client", "other"). Accounts are given by their shown or stored number; a
// client's receivable accounts, one per receivable type, are separated by ";". Terms by
// label or id, the 1099 box by number or description (a vendor with a box receives a
// 1099). The whole file is checked first, every problem named with its line; only a file
// without problems is written, in one write scope.
#pragma once

#include <string_view>
#include <vector>

#include "company/company_services.h"
#include "journal/posting.h"

namespace mb::names {

struct NamesImportResult {
  size_t vendors = 0;
  size_t clients = 0;
  size_t others = 0;
  std::vector<journal::PostProblem> problems;  // when not empty, nothing was stored
};

NamesImportResult ImportNames(company::CompanyServices& services, std::string_view text);

}  // namespace mb::names
