/*
 * Holds one loaded record for one company. Get reloads whenever the registry's LastCompany differs
 * from the company loaded.
 */
#include "accounts/account_defs_cache.h"

#include "store/schema.h"

namespace mb::accounts {

AccountDefsCache::AccountDefsCache(store::Database& system, Registry& registry)
    : system_(system), registry_(registry) {}

const AccountDefs2Rec& AccountDefsCache::Get() {
  const int64_t last = registry_.ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1);
  if (rec_.loaded && rec_.company == last) return rec_;
  rec_ = AccountDefs2Rec{};
  // On these early returns the record stays not loaded, so the next Get tries again.
  if (!system_.IsOpen() || !system_.TableExists(schema::kSysInfo)) return rec_;
  auto row = LoadCompanyRow(system_, last);
  if (!row) return rec_;
  rec_.company = last;
  rec_.segments = SegmentDefsOf(*row);
  // Each class runs from its start to one below the next class's start: starts 100000 and 200000
  // give the first class 100000–199999. The eighth class ends at kEndOfRanges.
  for (int i = 0; i < 8; ++i) {
    rec_.ranges[i].start = row->classStart[i];
    rec_.ranges[i].end = i < 7 ? row->classStart[i + 1] - 1 : kEndOfRanges;
  }
  rec_.netAssetClosing = row->netAssetClosing;
  rec_.undepositedFunds = row->undepositedFunds;
  rec_.dueToDueFrom = row->dueToDueFrom;
  rec_.loaded = true;
  return rec_;
}

}  // namespace mb::accounts
