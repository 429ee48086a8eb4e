// Rebuilding fund balancing: for the whole company (the RebalanceFunds program and
// "mirabook-cli rebalance-funds"), and for one transaction (the Debug menu's "Test Rebuild").
//
// After a company rebalance every transaction other than fund-balancing transactions has
// exactly the fund-balancing transaction its rows call for (none when its rows stay within
// one fund or when it was accepted out of balance, as the engine decides), and no fund-balancing
// rows point at a transaction that is gone. A transaction whose fund balancing is already right is
// left alone, so a second run changes nothing; one that is rebuilt keeps the reference of its old
// fund-balancing rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "journal/src_jrnl.h"

namespace mb::journal {

struct RebalanceResult {
  int64_t transactions = 0;           // transactions looked at
  int64_t rebuilt = 0;                // whose fund balancing was written anew
  int64_t removed = 0;                // whose fund balancing was removed, none being due
  int64_t orphansRemoved = 0;         // fund-balancing transactions pointing at nothing
  int64_t periodMonthsCorrected = 0;  // account-months of period balances written anew
  std::vector<std::string> messages;  // accounts that could not be balanced
};

// Rebalances the open company in one write scope through the given engine (opened).
RebalanceResult RebalanceFunds(TqxSrcJrnl& engine, Progress& progress);

// "Test Rebuild" of the Debug menu: the typed text is a transaction number (-1 when it is
// not a number). The transaction's fund-balancing rows are replaced by freshly built ones in
// one write scope. A number with no rows, or one of a fund-balancing transaction, is refused
// with a message and changes nothing; returns whether anything was rebuilt.
bool TestRebuild(company::CompanyServices& services, std::string_view typedNumber);

}  // namespace mb::journal
