// Account numbers as stored and as shown, and account names in lists.
//
// Stored: the used segments' numbers, each zero-padded to its level's size, run together
// ("011010"). Shown: the same numbers joined by "-" ("01-1010").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "accounts/account_structure.h"
#include "store/database.h"
#include "store/dataset.h"

namespace mb::accounts {

// A Segments row.
struct SegmentRow {
  int64_t handle = 0;  // PKey_Segment
  int64_t parent = 0;  // FKey_Parent
  int level = 0;       // Segment
  int64_t number = 0;  // SegmentNumber
  std::string name;
  std::string shortName;
  bool suppressDetail = false;
  bool fasb117 = false;
  int controlsJournal = 0;
  int64_t lastRefNumUsed = 0;
  int64_t designator = 0;  // Allocate Salaries
  bool excludeFromAllocations = false;
  bool isControlJournal = false;
};

// Reads the current row of a dataset over Segments (SELECT * FROM "Segments").
SegmentRow ReadSegmentRow(const store::Dataset& row);

// Every Segments row of a company, by handle.
class SegmentLookup {
 public:
  void Load(store::Database& company);
  const SegmentRow* Find(int64_t handle) const;
  size_t Size() const { return rows_.size(); }

 private:
  std::unordered_map<int64_t, SegmentRow> rows_;
};

// The six segment handles of an account (-1 for a level not used).
struct AccountSegments {
  std::array<int64_t, 6> handles{-1, -1, -1, -1, -1, -1};
  int64_t Fund() const { return handles[0]; }
  int64_t ObjectCode() const { return handles[4]; }
  int64_t SubAccount() const { return handles[5]; }
};

// The stored form from segment numbers by level (levels not used are skipped; an unused
// sub account of a company with sub accounts writes the level's zeros).
std::string StoredAccountNumber(const std::array<SegmentDef, 6>& defs,
                                const std::array<std::optional<int64_t>, 6>& numbers);

// The number a segment handle shows: its SegmentNumber, or for a system object-code handle
// the company's system code; 0 when unknown.
int64_t SegmentNumberOf(int64_t handle, const SegmentLookup& segments,
                        const StaticAccountDefinitions& defs);

// "01-1010": the used segments' numbers joined by "-"; handles below 0 are skipped.
std::string DisplayedAccountNumber(const AccountSegments& account, const SegmentLookup& segments,
                                   const StaticAccountDefinitions& defs);

// The name of an account in lists: the object code's name (or short name), then
// " - <sub account name>" when the account has a sub account; system accounts show the
// name of their type.
std::string AccountNameInList(int64_t accountHandle, const AccountSegments& account,
                              const SegmentLookup& segments, bool shortNames);

// Typed account text compared with stored numbers: every "-" removed.
std::string StripHyphens(std::string_view typed);

}  // namespace mb::accounts
