// Report set files: a segment set or a statement set written as a text file, so that a
// set made in one company can be read into another.
//
// The file is UTF-8 text in sections:
//
//   [Mirabook Report Set]
//   Kind=statement                     statement or segment
//   Name=Board Set
//   Description=For the board          statement sets
//   ReportType=0                       statement sets: 0, 1 or 2
//   [Tree]                             statement sets: the TreeData lines as stored
//   2|1|-1|Funds
//   ...
//   [Groupings]                        segment sets: one grouping entry per line
//   hSegment=object:6100,hAlias=object:6010,"LongName=Personnel costs",ShortName=
//   [Exclusions]                       segment sets: one segment per line
//   fund:02
//
// Segments are named by level and number (fund, cc1, cc2, cc3, object, or sub with its
// object code: sub:6100/01) rather than by handle, since handles differ between
// companies; cost-centre-group keys ("[...") are written as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/prompts.h"
#include "reports/sets/segment_sets.h"
#include "store/database.h"

namespace mb::reports::sets {

struct SetFile {
  enum class Kind { Segment, Statement };
  Kind kind = Kind::Statement;
  std::string name;
  std::string description;
  int reportType = 0;
  std::string treeData;
  std::vector<GroupingEntry> groupings;  // segments by reference
  std::vector<std::string> exclusions;   // segment references
};

std::string WriteSetFile(const SetFile& file);
// Throws mb::Error "Set file line %d: ..." for a file it cannot read.
SetFile ReadSetFile(std::string_view text);

// A segment's reference ("object:6100"); "" for a handle the chart does not hold.
std::string SegmentRef(store::Database& books, int64_t handle);
// The handle of a reference; nullopt when the chart has no such segment or the reference
// is not one.
std::optional<int64_t> ResolveSegmentRef(store::Database& books, std::string_view ref);

// The stored set of that name (case ignored) as a file; nullopt when there is none.
std::optional<SetFile> ExportSegmentSet(store::Database& books, std::string_view name);
std::optional<SetFile> ExportStatementSet(store::Database& books, std::string_view name);

// Stores a set read from a file under its own name (or newName). A name in use is refused
// with the saving rules' message unless replace is set. Segment sets: references this
// chart does not have are left out with "This set refers to segments that no longer
// exist." Returns false (nothing stored) when refused.
bool ImportSetFile(store::Database& books, const SetFile& file, Prompts& prompts,
                   const std::optional<std::string>& newName = std::nullopt, bool replace = false);

}  // namespace mb::reports::sets
