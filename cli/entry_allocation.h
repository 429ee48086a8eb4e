// --allocate SET:AMOUNT on the enter commands: AMOUNT spread over a point-of-entry
// allocation set's accounts as "Cost Allocations" of the entry windows spreads it (cents
// rounded ties to even, the last line taking the rest). A set that does not total 100 % is
// used only when the question is answered Yes (--yes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "core/money.h"

namespace mb::cli {

struct AllocateArg {
  std::string set;
  Money amount;
};

// The option's help line, for Args::Option("allocate", ...).
inline constexpr const char* kAllocateValue = "SET:AMOUNT";
inline constexpr const char* kAllocateHelp =
    "lines of the point-of-entry allocation set SET sharing AMOUNT by its percentages";

// Parses every --allocate value (the set name may hold colons: the amount follows the last
// one). Negative amounts only when allowNegative. Throws UsageError naming the option.
std::vector<AllocateArg> ParseAllocateArgs(const Args& args, bool allowNegative);

// The lines of every --allocate, in order: each set's accounts with their shares. The set
// must exist, and the entry's own account search (`find`, by shown number, as for --line)
// must find each of its accounts; `what` ends the refusal ("a check may be distributed
// to"). Refusals are Error / Refused as for --line. Needs the company open.
std::vector<std::pair<int64_t, Money>> AllocatedLines(
    Session& s, const std::vector<AllocateArg>& allocations,
    const std::function<int64_t(const std::string& number)>& find, const std::string& what);

}  // namespace mb::cli
