// The chart-of-accounts screen's data module: the list of every account ("Account Number
// and Name"), the "Inactive Accts Only" switch and deactivating and activating accounts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/account_listing.h"
#include "core/prompts.h"

namespace mb::accounts {

class TdmChartOfAccounts {
 public:
  TdmChartOfAccounts(ChartCache& cache, store::Database& books,
                     const StaticAccountDefinitions& defs, Prompts& prompts);

  // "Inactive Accts Only": the list shows the inactive accounts alone, and the command
  // becomes "Activate".
  void SetInactiveOnly(bool on);
  bool InactiveOnly() const { return inactiveOnly_; }
  // "Deactivate" or "Activate".
  std::string CommandCaption() const { return inactiveOnly_ ? "Activate" : "Deactivate"; }

  // The grid's accounts, sorted by "number name".
  const std::vector<ChartEntry>& Accounts() const { return accounts_; }
  // Re-reads the list from the cached chart.
  void Refresh();
  // Marks every cached account list stale and re-reads (after the builder closes).
  void Rebuild();

  // The command of the screen on the selected accounts: asks for confirmation, then
  // deactivates (or activates, with "Inactive Accts Only") them. False when nothing was
  // selected or the user said No.
  bool RunCommand(const std::vector<int64_t>& selected);
  // Sets or clears IsInActive of the accounts without asking; marks the lists stale.
  // Returns the number of accounts changed.
  int SetInactive(const std::vector<int64_t>& accounts, bool inactive);

  static std::string NothingSelectedText(const std::string& command);
  static std::string ConfirmationText(bool deactivate, size_t count);

 private:
  ChartCache& cache_;
  store::Database& books_;
  const StaticAccountDefinitions& defs_;
  Prompts& prompts_;
  bool inactiveOnly_ = false;
  std::vector<ChartEntry> accounts_;
};

}  // namespace mb::accounts
