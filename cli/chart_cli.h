// Helpers shared by the chart commands (segment, link, unlink, copy-links, accounts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace mb::cli::chart {

// "fund", "cc1", "cc2", "cc3", "object", "sub" -> levels 1-6 (UsageError otherwise).
int ParseLevel(const std::string& text);
// "N[,N...]" -> numbers (UsageError otherwise).
std::vector<int64_t> ParseNumbers(const std::string& option, const std::string& text);
// Refuses (mb::Error) a level the open company does not use.
void CheckLevelUsed(company::CompanyServices& services, int level);
// The handle of a segment by level and number; refuses (mb::Error) one that does not exist.
int64_t SegmentHandle(company::CompanyServices& services, int level, int64_t number,
                      int64_t parent = 0);
// The handles of "N[,N...]" at a level, or of every segment of the level for "all"
// (refuses a level without segments, a number that does not exist, or bad text).
std::vector<int64_t> SegmentHandles(company::CompanyServices& services, int level,
                                    const std::string& option, const std::string& text);

}  // namespace mb::cli::chart
