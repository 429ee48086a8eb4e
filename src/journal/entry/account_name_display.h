// TAccountNameDisplayManager: shows each line's account as "number name" in a calculated
// field of the lines dataset, from the program's cached chart of accounts.
//
// Initialize in the data module's constructor; call UpdateDisplay from the lines dataset's
// OnCalcFields.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "accounts/account_listing.h"
#include "company/company_services.h"
#include "store/dataset.h"

namespace mb::journal {

class TAccountNameDisplayManager {
 public:
  explicit TAccountNameDisplayManager(company::CompanyServices& services) : services_(services) {}

  void Initialize(store::Dataset& lines, std::string nameField, std::string accountField);
  // Throws mb::Error when Initialize was not called; does something only while the lines
  // dataset computes its calculated fields.
  void UpdateDisplay();
  // The "number name" text of an account, "" when the chart does not know it.
  std::string DisplayText(int64_t account);

 private:
  company::CompanyServices& services_;
  store::Dataset* lines_ = nullptr;
  std::string nameField_;
  std::string accountField_;
  std::unordered_map<int64_t, std::string> texts_;
  uint64_t generation_ = 0;
  bool loaded_ = false;
};

}  // namespace mb::journal
