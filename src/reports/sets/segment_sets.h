// Segment sets: named arrangements of the chart's segments for the fund balance reports.
//
// A segment set (a row of SetManager) says which segments are grouped under another
// segment of the same level and under which caption (its grouping text), and which
// segments are left out of the reports (rows of ExclusionList). The account model totals
// grouped segments as one and skips excluded ones.
//
// Grouping text: a comma text with one item per grouped or captioned segment; each item is
// itself a comma text of the pairs hSegment, hAlias, LongName and ShortName. hSegment and
// hAlias hold a segment handle, or for a cost-centre group its key text, which begins
// with "[".
//
// Pending exclusions are edited in memory and written when the set is saved. Each entry is
// in one of three states:
//   1 stored and excluded          --Toggle-->  2
//   2 stored, marked for removal   --Toggle-->  1      Commit: row deleted, entry dropped
//   3 added, not stored yet        --Toggle-->  gone   Commit: row inserted, becomes 1
// A segment is excluded while its entry is in state 1 or 3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/prompts.h"
#include "store/database.h"

namespace mb::reports::model {
class SegmentList;
class TMirabookSegment;
class TMirabookAccountList;
class TqxCostCenterGroup;
}  // namespace mb::reports::model

namespace mb::reports::sets {

inline constexpr int kSegmentSetNameWidth = 20;
inline constexpr int64_t kFirstCostCenterGroupHandle = 110000000;
// Part of the error the model raises when a grouping names a segment it does not hold.
inline constexpr std::string_view kMissingSegmentCode = "QXEC:10000";
inline constexpr std::string_view kMissingSegmentsMessage =
    "This set refers to segments that no longer exist.";

// One entry of a grouping text, values as written (a handle in decimal or a "[" key).
struct GroupingEntry {
  std::string segment;
  std::string alias;
  std::string longName;
  std::string shortName;
};

std::string WriteGroupingText(const std::vector<GroupingEntry>& entries);
// Throws mb::Error naming the entry when an item lacks hSegment.
std::vector<GroupingEntry> ReadGroupingText(std::string_view text);

// Cost-centre-group key texts and their handles: every distinct key gets a handle on
// first sight, kFirstCostCenterGroupHandle for the first, then one more for each.
class CostCenterGroupKeys {
 public:
  int64_t HandleOf(std::string_view key);
  bool IsValid(int64_t handle) const;
  // "" for a handle that is not valid.
  std::string KeyOf(int64_t handle) const;

 private:
  std::vector<std::string> keys_;
};

// A grouping value read back: a "[" key through the registry, anything else as an
// integer (-1 when it is not one).
int64_t ReadGroupingHandle(std::string_view value, CostCenterGroupKeys& keys);

// Applies a grouping text to the model's segments: each entry whose segment and alias are
// both loaded and of one level is grouped under its alias with its captions. Entries that
// name segments the model does not hold are skipped; when there were any, throws mb::Error
// whose message holds kMissingSegmentCode after applying the rest. Cost-centre-group
// entries are kept in the text but do not change the segments. Earlier groupings are
// cleared first.
void ApplyGroupingText(model::SegmentList& segments, std::string_view text,
                       CostCenterGroupKeys& keys);
// The grouping text of the segments' current groupings (in load order).
std::string GroupingTextOf(const model::SegmentList& segments);

// The key a grouping text names a cost-centre group by: "[" and the group's number text
// ("[100-20"). A closing "]" and blanks are ignored when keys are compared.
std::string CostCenterGroupKey(const model::TqxCostCenterGroup& group);
bool SameCostCenterGroupKey(std::string_view a, std::string_view b);

// Cost-centre groups gathered by a grouping text: a head group (an entry grouped under
// itself, or the alias other entries name) and the groups grouped under it, printed as one
// under the caption of the head's entry (else of the first member entry that has one).
struct CostCenterGroupGrouping {
  std::string key;                   // the head's key
  std::string caption;               // "" when no entry gives one
  std::vector<std::string> members;  // keys, the head first
};
// In the order the heads first appear. Entries that are not cost-centre-group keys, or
// that group a key under a segment handle, are left out.
std::vector<CostCenterGroupGrouping> CostCenterGroupGroupings(std::string_view text);

// ExclusionList: the segments each set leaves out. The table is created with its two
// fields when it is missing. Every change runs in its own write scope (a savepoint inside
// the caller's).
class TExclusionManager {
 public:
  explicit TExclusionManager(store::Database& books);
  void Add(int64_t hSet, int64_t hSegment);  // unless present
  void Remove(int64_t hSet, int64_t hSegment);
  void RemoveSet(int64_t hSet);
  void RemoveSegment(int64_t hSegment);
  std::vector<int64_t> Segments(int64_t hSet);
  int Count(int64_t hSet);
  bool Contains(int64_t hSet, int64_t hSegment);
  void DropTable();

 private:
  void Ensure();
  store::Database& books_;
};

class TPendingExclusions {
 public:
  enum State { kStored = 1, kMarkedForRemoval = 2, kAdded = 3 };
  struct Entry {
    int64_t segment = 0;
    State state = kAdded;
  };

  // Loads the set's stored segments in state 1 when hSet is above 0.
  TPendingExclusions(TExclusionManager& manager, int64_t hSet);
  bool IsExcluded(int64_t hSegment) const;
  // Returns whether the segment was excluded before the toggle.
  bool Toggle(int64_t hSegment);
  // Writes the pending changes under the set's handle (last entry first).
  void Commit();
  void SetHandle(int64_t hSet) { hSet_ = hSet; }
  int64_t Handle() const { return hSet_; }
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& Entries() const { return entries_; }
  // Segments excluded now (states 1 and 3).
  std::vector<int64_t> Excluded() const;

 private:
  TExclusionManager& manager_;
  int64_t hSet_;
  std::vector<Entry> entries_;
};

// The segment set being edited: handle (-1 for a new set), name, grouping text.
struct SegmentSetState {
  int64_t handle = -1;
  std::string name;
  std::string text;
};

// The set store over SetManager (TdmSetManager behind its reader-writer).
class TdmSetManager {
 public:
  TdmSetManager(store::Database& books, Prompts& prompts);

  // Every set as (name, handle), sorted by name (case ignored).
  std::vector<std::pair<std::string, int64_t>> List();
  // A set not found leaves the state of a new set; returns whether it was found.
  bool Load(int64_t handle);
  bool LoadByName(std::string_view name);  // case ignored
  // Refuses an empty name ("You must give a set name before saving."), a name another set
  // holds ("You have already used this name.") and a name too long for the field; inserts
  // a new set under the last handle + 1, or replaces name and text of the loaded one.
  bool Save();
  // Deletes the set and its exclusions.
  void Delete(int64_t handle);
  bool IsEmpty();
  void Clear() { state_ = SegmentSetState{}; }
  SegmentSetState& State() { return state_; }
  const SegmentSetState& State() const { return state_; }
  store::Database& Books() { return books_; }

 private:
  store::Database& books_;
  Prompts& prompts_;
  SegmentSetState state_;
};

// A segment set as the fund balance reports use it.
struct LoadedSegmentSet {
  int64_t handle = -1;
  std::string name;
  std::vector<int64_t> excludedSegments;
  std::vector<CostCenterGroupGrouping> costCenterGroups;
};

// Loads the named set (case ignored) into the model's segments: its groupings, and the
// segments it excludes. A grouping that names segments no longer in the chart shows
// kMissingSegmentsMessage and keeps the rest. nullopt when there is no such set.
std::optional<LoadedSegmentSet> LoadSegmentSet(store::Database& books, std::string_view name,
                                               model::SegmentList& segments,
                                               CostCenterGroupKeys& keys, Prompts& prompts);

// A node of the segment set window's check tree.
struct SegmentTreeNode {
  std::string text;
  const model::TMirabookSegment* segment = nullptr;  // nullptr for the top and type nodes
  bool checked = true;
  std::vector<SegmentTreeNode> children;
};

// The data behind the segment set window (TSetDataManager): the tree of segments, their
// groupings and captions, and the set's pending exclusions.
class TSetDataManager {
 public:
  TSetDataManager(model::TMirabookAccountList& list, Prompts& prompts);

  // "Funds", "Cost Center Groups", "Object Codes" (with one node per account type that has
  // segments), each segment under the one it is grouped under, checked unless excluded.
  const std::vector<SegmentTreeNode>& BuildTree(const TPendingExclusions* pending);
  const std::vector<SegmentTreeNode>& Tree() const { return tree_; }

  // Groups a segment under another of its level; false (nothing changed) otherwise.
  bool Group(int64_t segment, int64_t under);
  void Unlink(int64_t segment);
  void EditCaption(int64_t segment, std::string caption, std::string note = {});
  std::string GroupingText() const;
  // Applies a set's grouping; shows kMissingSegmentsMessage when it names segments that
  // no longer exist (what could be loaded is kept). Returns false then.
  bool LoadGrouping(std::string_view text);
  // Removes every grouping.
  void ClearSet();
  CostCenterGroupKeys& Keys() { return keys_; }

 private:
  model::TMirabookAccountList& list_;
  Prompts& prompts_;
  CostCenterGroupKeys keys_;
  std::vector<SegmentTreeNode> tree_;
};

}  // namespace mb::reports::sets
