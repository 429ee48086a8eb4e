/*
 * Turns repeated --allocate SET:AMOUNT options into amounts, then expands each through its
 * point-of-entry allocation set into account lines: ParseAllocateArgs checks the text, and
 * AllocatedLines finds each set, asks to confirm its use, splits the amount into shares and checks
 * every share's account with the caller's lookup.
 */
#include "cli/entry_allocation.h"

#include "core/format.h"
#include "entry/point_of_entry_sets.h"

namespace mb::cli {

std::vector<AllocateArg> ParseAllocateArgs(const Args& args, bool allowNegative) {
  std::vector<AllocateArg> out;
  for (const std::string& value : args.All("allocate")) {
    // The last colon splits, so "Rent:A:100" gives set "Rent:A" and amount "100"; a leading colon
    // means an empty set name and is rejected. Zero is always refused, and a negative amount only
    // when allowNegative is false.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
      throw UsageError("--allocate '" + value + "' must be SET:AMOUNT");
    AllocateArg a;
    a.set = Trim(value.substr(0, colon));
    const std::string amount = Trim(value.substr(colon + 1));
    const EnteredAmount parsed = ParseEnteredAmount(amount);
    if (!parsed.amount)
      throw UsageError("--allocate: " + EnteredAmountMessage(parsed.problem, "Amount", amount));
    if (parsed.amount->IsZero())
      throw UsageError("--allocate: the Amount to distribute cannot be 0.");
    if (parsed.amount->IsNegative() && !allowNegative)
      throw UsageError("--allocate: the Amount to distribute cannot be negative.");
    a.amount = *parsed.amount;
    out.push_back(a);
  }
  return out;
}

std::vector<std::pair<int64_t, Money>> AllocatedLines(
    Session& s, const std::vector<AllocateArg>& allocations,
    const std::function<int64_t(const std::string& number)>& find, const std::string& what) {
  std::vector<std::pair<int64_t, Money>> lines;
  // With no allocations, an empty list returns without building the set table.
  if (allocations.empty()) return lines;
  entry::TdmPreCostAllocations sets(s.Services());
  for (const AllocateArg& a : allocations) {
    const auto hSet = sets.FindSet(a.set);
    if (!hSet)
      throw Error("--allocate: there is no point-of-entry allocation set '" + a.set + "'.");
    if (!sets.ConfirmUse(*hSet)) throw Refused();
    for (const entry::PointOfEntryShare& share : sets.Shares(*hSet, a.amount)) {
      // find maps an account number back to an account handle; a share whose number does not lead
      // to the same handle stops the command, with what completing the message.
      if (find(sets.AccountNumber(share.hAccount)) != share.hAccount)
        throw Error(Sprintf("--allocate: the set '%s' holds %s, which is not an account %s.", a.set,
                            sets.AccountText(share.hAccount), what));
      lines.emplace_back(share.hAccount, share.amount);
    }
  }
  return lines;
}

}  // namespace mb::cli
