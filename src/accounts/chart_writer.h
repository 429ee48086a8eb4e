// Writing accounts into the chart: a new account with a new handle, and the three system
// accounts every fund with an account receives (net asset closing, due to / due from other
// funds, undeposited funds). Also the rule deciding whether an account may be removed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "core/prompts.h"
#include "store/database.h"

namespace mb::accounts {

struct NewAccount {
  AccountSegments segments;  // -1 for unused levels; sub account 0 when used but not chosen
  std::string number;        // stored account number
  std::string name;
  std::string shortName;
};

class ChartWriter {
 public:
  ChartWriter(store::Database& company, const StaticAccountDefinitions& defs, Prompts& prompts);

  // Inserts the account with a new handle and ensures its fund's system accounts. A number
  // already in the chart shows "Duplicate Account Number: %s %d" and returns 0 (the fund's
  // system accounts are still ensured).
  int64_t AddAccount(const NewAccount& account);
  // Writes each of the fund's three system accounts that does not exist yet; a failure
  // shows "Cannot add this account" and is otherwise ignored.
  void EnsureSystemAccounts(int64_t fundHandle);
  // The stored number of a fund's system account: the fund's number, zeros for the cost
  // centres, the company's system object code, zeros for the sub account.
  std::string SystemAccountNumber(int64_t fundHandle, int type);
  // True when no such account exists, or it has no journal rows, no nonzero budget total
  // and no beginning balance.
  bool CanDeleteAccount(const AccountSegments& account);
  // The handle of the account with these segments, or 0.
  int64_t FindAccount(const AccountSegments& account);

 private:
  store::Database& db_;
  const StaticAccountDefinitions& defs_;
  Prompts& prompts_;
};

}  // namespace mb::accounts
