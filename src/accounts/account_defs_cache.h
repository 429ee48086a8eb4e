// The program-wide cached copy of the open company's account structure. Every read first
// compares the registry's LastCompany with the company it holds and reloads when they
// differ, so a change of company is seen on the next read.
#pragma once

#include <array>
#include <cstdint>

#include "accounts/account_structure.h"
#include "core/settings.h"
#include "store/database.h"

namespace mb::accounts {

struct AccountDefs2Rec {
  bool loaded = false;
  int64_t company = 0;
  // Current assets to expense, without other liabilities; the last ends at 999999.
  std::array<ClassRange, 8> ranges{};
  std::array<SegmentDef, 6> segments{};
  int64_t netAssetClosing = 0;
  int64_t undepositedFunds = 0;
  int64_t dueToDueFrom = 0;
};

class AccountDefsCache {
 public:
  AccountDefsCache(store::Database& system, Registry& registry);
  // Reads nothing while the system database has no qxSysInfo (the record is not loaded).
  const AccountDefs2Rec& Get();
  void Invalidate() { rec_ = AccountDefs2Rec{}; }

 private:
  store::Database& system_;
  Registry& registry_;
  AccountDefs2Rec rec_;
};

}  // namespace mb::accounts
