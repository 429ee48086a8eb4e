/*
 * Turns Segments rows and segment handles into account numbers and list names. SegmentLookup::Load
 * reads every Segments row into a map keyed by handle, and Load must run before Find returns
 * anything. DisplayedAccountNumber and AccountNameInList look each handle up there.
 * DisplayedAccountNumber falls back to the company's system object codes through SegmentNumberOf
 * when a handle has no row. StoredAccountNumber works from segment numbers already known, not from
 * handles.
 */
#include "accounts/account_numbers.h"

#include "store/query.h"
#include "store/schema.h"

namespace mb::accounts {

// Reads by column name from the dataset's current row and never moves its cursor, so the caller
// does the stepping. The "Allocate Salaries" column goes into designator.
SegmentRow ReadSegmentRow(const store::Dataset& q) {
  SegmentRow r;
  r.handle = q.FieldByName("PKey_Segment").AsInteger();
  r.parent = q.FieldByName("FKey_Parent").AsInteger();
  r.level = static_cast<int>(q.FieldByName("Segment").AsInteger());
  r.number = q.FieldByName("SegmentNumber").AsInteger();
  r.name = q.FieldByName("Name").AsString();
  r.shortName = q.FieldByName("Short Name").AsString();
  r.suppressDetail = q.FieldByName("Supress Detail Printing").AsBool();
  r.fasb117 = q.FieldByName("FASB-117 Account").AsBool();
  r.controlsJournal = static_cast<int>(q.FieldByName("Controls Journal").AsInteger());
  r.lastRefNumUsed = q.FieldByName("Last Ref Num Used").AsInteger();
  r.designator = q.FieldByName("Allocate Salaries").AsInteger();
  r.excludeFromAllocations = q.FieldByName("Exclude From Allocations").AsBool();
  r.isControlJournal = q.FieldByName("IsControlJournal").AsBool();
  return r;
}

void SegmentLookup::Load(store::Database& company) {
  // Clearing first makes a second Load replace the old rows rather than merge with them. A company
  // with no Segments table ends with an empty lookup and no error.
  rows_.clear();
  if (!company.TableExists(schema::kSegments)) return;
  store::Query q(company, "SELECT * FROM \"Segments\"");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    SegmentRow r = ReadSegmentRow(q);
    // When a handle repeats, the later row overwrites the earlier one.
    rows_[r.handle] = r;
  }
}

const SegmentRow* SegmentLookup::Find(int64_t handle) const {
  auto it = rows_.find(handle);
  // The pointer points into rows_ and stays valid only until the next Load clears the map.
  return it == rows_.end() ? nullptr : &it->second;
}

std::string StoredAccountNumber(const std::array<SegmentDef, 6>& defs,
                                const std::array<std::optional<int64_t>, 6>& numbers) {
  // Example with sizes 2, 4 and 2 for fund, object code and sub account, numbers 1 and 1010, and
  // no sub account number: "01" + "1010" + "00" gives "01101000".
  std::string out;
  for (int i = 0; i < 6; ++i) {
    if (!defs[i].used) continue;
    if (numbers[i]) {
      out += defs[i].Format(*numbers[i]);
    } else {
      out += defs[i].mask;
    }
  }
  return out;
}

int64_t SegmentNumberOf(int64_t handle, const SegmentLookup& segments,
                        const StaticAccountDefinitions& defs) {
  // A real Segments row wins. Only a handle with no row is tested against the system account
  // handle ranges, and an unknown ordinary handle gives 0.
  if (const SegmentRow* r = segments.Find(handle)) return r->number;
  switch (system_accounts::TypeOf(handle)) {
    case system_accounts::kDueToDueFrom: return defs.DueToDueFromCode();
    case system_accounts::kNetAssetClosing: return defs.NetAssetClosingCode();
    case system_accounts::kUndepositedFunds: return defs.UndepositedFundsCode();
    default: return 0;
  }
}

std::string DisplayedAccountNumber(const AccountSegments& account, const SegmentLookup& segments,
                                   const StaticAccountDefinitions& defs) {
  std::string out;
  const auto& levels = defs.SegmentDefs();
  for (int i = 0; i < 6; ++i) {
    const int64_t h = account.handles[i];
    if (h < 0 || !levels[i].used) continue;
    // A hyphen goes in only between parts, so skipped levels leave no stray "-". An unknown handle
    // still shows as zeros of its level's size.
    if (!out.empty()) out += "-";
    out += levels[i].Format(SegmentNumberOf(h, segments, defs));
  }
  return out;
}

std::string AccountNameInList(int64_t accountHandle, const AccountSegments& account,
                              const SegmentLookup& segments, bool shortNames) {
  const int type = system_accounts::TypeOf(accountHandle);
  // System accounts show only their type name and ignore their segments.
  if (type != system_accounts::kOrdinary) return system_accounts::TypeName(type);
  std::string name;
  if (const SegmentRow* oc = segments.Find(account.ObjectCode()))
    name = shortNames ? oc->shortName : oc->name;
  // A sub account handle of 0 or below counts as none. A missing object code row leaves the name
  // empty, and a missing sub account row shows "UNKNOWN" after " - ".
  if (account.SubAccount() > 0) {
    const SegmentRow* sub = segments.Find(account.SubAccount());
    name += " - " + (sub ? (shortNames ? sub->shortName : sub->name) : std::string("UNKNOWN"));
  }
  return name;
}

std::string StripHyphens(std::string_view typed) {
  std::string out;
  // Only '-' is removed and spaces are kept: "01-1010" becomes "011010".
  for (char c : typed)
    if (c != '-') out += c;
  return out;
}

}  // namespace mb::accounts
