/*
 * Reads and writes grouping texts, gives cost-centre-group keys numeric handles, and moves
 * groupings between text and the model's segment list. It also keeps the ExclusionList and
 * SetManager tables and builds the segment set window's check tree. TdmSetManager stores a set's
 * name and grouping text. LoadSegmentSet finds a set by name and applies its text through
 * ApplyGroupingText, which decodes values with ReadGroupingHandle and a shared
 * CostCenterGroupKeys; it then reads the set's exclusions and cost-centre groupings.
 * TPendingExclusions holds exclusion edits over a TExclusionManager until Commit. TSetDataManager
 * edits groupings in the model, draws them with BuildTree and turns them back into text through
 * GroupingTextOf.
 */
#include "reports/sets/segment_sets.h"

#include <algorithm>
#include <map>
#include <set>

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "reports/model/account_list.h"
#include "reports/model/model_segments.h"
#include "reports/sets/comma_text.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports::sets {

// --- grouping text --------------------------------------------------------------------------

std::string WriteGroupingText(const std::vector<GroupingEntry>& entries) {
  std::vector<std::string> items;
  items.reserve(entries.size());
  // Each entry becomes an inner comma text of four name=value pairs, and that whole text is one
  // item of the outer text; ReadGroupingText splits twice to undo this.
  for (const GroupingEntry& e : entries)
    items.push_back(JoinCommaText({"hSegment=" + e.segment, "hAlias=" + e.alias,
                                   "LongName=" + e.longName, "ShortName=" + e.shortName}));
  return JoinCommaText(items);
}

// Items are counted from 1 including blank ones, so the number in the error is the item's position
// in the text.
std::vector<GroupingEntry> ReadGroupingText(std::string_view text) {
  std::vector<GroupingEntry> out;
  int n = 0;
  for (const std::string& item : SplitCommaText(text)) {
    ++n;
    // A blank item is skipped but has already been counted.
    if (Trim(item).empty()) continue;
    const std::vector<std::string> pairs = SplitCommaText(item);
    GroupingEntry e;
    auto segment = PairValue(pairs, "hSegment");
    // One item without hSegment fails the whole read; nothing is returned for the items before it.
    if (!segment || Trim(*segment).empty())
      throw Error(Sprintf("Grouping entry %d has no hSegment", n));
    // Segment and alias are trimmed because they are parsed as handles or keys; the two names are
    // kept exactly as written.
    e.segment = Trim(*segment);
    e.alias = Trim(PairValue(pairs, "hAlias").value_or(""));
    e.longName = PairValue(pairs, "LongName").value_or("");
    e.shortName = PairValue(pairs, "ShortName").value_or("");
    out.push_back(std::move(e));
  }
  return out;
}

// Linear search with exact comparison (case and blanks count, unlike SameCostCenterGroupKey); the
// handle is the base plus the key's index. Example: "[100" gets 110000000, then "[200" gets
// 110000001, and "[100" again returns 110000000.
int64_t CostCenterGroupKeys::HandleOf(std::string_view key) {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return kFirstCostCenterGroupHandle + static_cast<int64_t>(i);
  keys_.emplace_back(key);
  return kFirstCostCenterGroupHandle + static_cast<int64_t>(keys_.size()) - 1;
}

// Valid handles run from the base up to base + number of keys, exclusive.
bool CostCenterGroupKeys::IsValid(int64_t handle) const {
  return handle >= kFirstCostCenterGroupHandle &&
         handle < kFirstCostCenterGroupHandle + static_cast<int64_t>(keys_.size());
}

std::string CostCenterGroupKeys::KeyOf(int64_t handle) const {
  return IsValid(handle) ? keys_[static_cast<size_t>(handle - kFirstCostCenterGroupHandle)]
                         : std::string();
}

// A "[" value always yields a registry handle and registers the key if it is new; anything else
// must be an optional '-' followed by decimal digits.
int64_t ReadGroupingHandle(std::string_view value, CostCenterGroupKeys& keys) {
  const std::string v = Trim(value);
  if (!v.empty() && v[0] == '[') return keys.HandleOf(v);
  // Empty text, a lone "-" or any non-digit gives -1, which is also what the text "-1" gives.
  if (v.empty()) return -1;
  int64_t n = 0;
  size_t i = 0;
  bool neg = false;
  if (v[0] == '-') neg = true, i = 1;
  if (i >= v.size()) return -1;
  for (; i < v.size(); ++i) {
    // Stops with -1 once n passes 100000000000 before the next digit is added, so n * 10 cannot
    // overflow int64; "-42" builds 4, then 42, and returns -42.
    if (v[i] < '0' || v[i] > '9' || n > 100000000000LL) return -1;
    n = n * 10 + (v[i] - '0');
  }
  return neg ? -n : n;
}

void ApplyGroupingText(model::SegmentList& segments, std::string_view text,
                       CostCenterGroupKeys& keys) {
  // Every grouping and caption is cleared first, so the text replaces the model's groupings rather
  // than merging with them.
  for (const model::TMirabookSegment* s : segments.InLoadOrder())
    segments.FindForGrouping(s->OwnHandle())->SetGroupParent(nullptr, {}, {});
  std::vector<std::string> missing;
  for (const GroupingEntry& e : ReadGroupingText(text)) {
    const int64_t h = ReadGroupingHandle(e.segment, keys);
    // Every "[" segment gets a handle at or above the base from the registry, so cost-centre-group
    // entries always end here.
    if (h >= kFirstCostCenterGroupHandle && !e.segment.empty() && e.segment[0] == '[')
      continue;  // cost-centre groups keep their entry in the text only
    model::TMirabookSegment* seg = segments.FindForGrouping(h);
    // An empty alias means the segment is aliased to itself, which carries captions only.
    const int64_t a = e.alias.empty() ? h : ReadGroupingHandle(e.alias, keys);
    // Only a different alias is looked up, with Find rather than FindForGrouping.
    const model::TMirabookSegment* alias = a == h ? seg : segments.Find(a);
    // Missing segments are collected and the loop goes on, so every valid entry is applied before
    // the throw.
    if (!seg || !alias) {
      missing.push_back(e.segment);
      continue;
    }
    // A level mismatch is skipped silently and is not reported as missing.
    if (alias->Level() != seg->Level()) continue;
    // A self-alias stores no parent, only the captions.
    seg->SetGroupParent(alias == seg ? nullptr : alias, e.longName, e.shortName);
  }
  // The message starts with kMissingSegmentCode, which LoadSegmentSet and LoadGrouping search for
  // to tell this error from others.
  if (!missing.empty())
    throw Error(Sprintf("%s: the grouping names segments that do not exist (%s)",
                        std::string(kMissingSegmentCode), JoinCommaText(missing)));
}

std::string GroupingTextOf(const model::SegmentList& segments) {
  std::vector<GroupingEntry> entries;
  for (const model::TMirabookSegment* s : segments.InLoadOrder()) {
    const model::TMirabookSegment* parent = s->GroupParent();
    // Only segments with a parent or a caption produce an entry.
    if (!parent && s->GroupCaption().empty() && s->GroupNote().empty()) continue;
    GroupingEntry e;
    // Handles are written in decimal, so the resulting text never holds a "[" key.
    e.segment = std::to_string(s->OwnHandle());
    // An ungrouped but captioned segment is written as its own alias, which ApplyGroupingText
    // reads back as a caption-only entry.
    e.alias = std::to_string(parent ? parent->OwnHandle() : s->OwnHandle());
    e.longName = s->GroupCaption();
    e.shortName = s->GroupNote();
    entries.push_back(std::move(e));
  }
  return WriteGroupingText(entries);
}

std::string CostCenterGroupKey(const model::TqxCostCenterGroup& group) {
  // No closing "]" is added; BareKey ignores one when keys are compared.
  return "[" + group.NumberText();
}

namespace {

// Strips every leading blank or "[" and every trailing blank or "]"; "[ 100-20 ]" and "[100-20"
// both become "100-20", while inner blanks stay.
std::string_view BareKey(std::string_view key) {
  while (!key.empty() && (key.front() == ' ' || key.front() == '[')) key.remove_prefix(1);
  while (!key.empty() && (key.back() == ' ' || key.back() == ']')) key.remove_suffix(1);
  return key;
}

bool IsGroupKey(std::string_view v) {
  const std::string t = Trim(v);
  return !t.empty() && t[0] == '[';
}

}  // namespace

bool SameCostCenterGroupKey(std::string_view a, std::string_view b) {
  // Case is ignored once the bare keys are compared.
  return EqualsNoCase(BareKey(a), BareKey(b));
}

std::vector<CostCenterGroupGrouping> CostCenterGroupGroupings(std::string_view text) {
  std::vector<CostCenterGroupGrouping> out;
  // Linear search over the groupings built so far, using the loose key comparison.
  auto find = [&](std::string_view key) -> CostCenterGroupGrouping* {
    for (auto& g : out)
      if (SameCostCenterGroupKey(g.key, key)) return &g;
    return nullptr;
  };
  // Returns the existing group for a key, or starts one whose members hold only the key itself, so
  // the head is always listed first.
  auto head = [&](const std::string& key) -> CostCenterGroupGrouping& {
    if (CostCenterGroupGrouping* g = find(key)) return *g;
    out.push_back({key, {}, {key}});
    return out.back();
  };
  const std::vector<GroupingEntry> entries = ReadGroupingText(text);
  // Heads first, so that a member listed before its head still lands under it.
  for (const GroupingEntry& e : entries) {
    if (!IsGroupKey(e.segment)) continue;
    // A key entry with an empty alias, or an alias naming itself, is a head; a later head entry
    // with a LongName replaces an earlier caption.
    const bool own = e.alias.empty() || SameCostCenterGroupKey(e.alias, e.segment);
    if (own) {
      CostCenterGroupGrouping& g = head(e.segment);
      if (!e.longName.empty()) g.caption = e.longName;
    } else if (IsGroupKey(e.alias)) {
      head(e.alias);
    }
  }
  for (const GroupingEntry& e : entries) {
    // The second pass takes only member entries: a key grouped under a different key.
    if (!IsGroupKey(e.segment) || e.alias.empty() || SameCostCenterGroupKey(e.alias, e.segment) ||
        !IsGroupKey(e.alias))
      continue;
    // This lookup cannot fail, because the first pass created a head for every such alias.
    CostCenterGroupGrouping& g = *find(e.alias);
    bool listed = false;
    // A key listed more than once is added only once.
    for (const auto& m : g.members) listed = listed || SameCostCenterGroupKey(m, e.segment);
    if (!listed) g.members.push_back(e.segment);
    // A member's LongName only fills a caption that is still empty. For example, with "[1" under
    // "[2" captioned "A" and "[2" as its own head captioned "B", the caption is "B" whichever
    // entry comes first.
    if (g.caption.empty() && !e.longName.empty()) g.caption = e.longName;
  }
  return out;
}

// --- exclusions -----------------------------------------------------------------------------

TExclusionManager::TExclusionManager(store::Database& books) : books_(books) {}

// The table is created only when it is missing, in a write scope of its own.
void TExclusionManager::Ensure() {
  if (books_.TableExists(schema::kExclusionList)) return;
  store::WriteScope w(books_);
  schema::CreateTableIfNeeded(&books_, schema::kExclusionList);
  w.Commit();
}

void TExclusionManager::Add(int64_t hSet, int64_t hSegment) {
  Ensure();
  // The check keeps duplicate rows out, since Add is the only insert shown.
  if (Contains(hSet, hSegment)) return;
  store::WriteScope w(books_);
  books_.Execute("INSERT INTO \"ExclusionList\" (\"hSet\", \"hSegment\") VALUES (:s, :g)",
                 {{"s", Value(hSet)}, {"g", Value(hSegment)}});
  w.Commit();
}

void TExclusionManager::Remove(int64_t hSet, int64_t hSegment) {
  Ensure();
  store::WriteScope w(books_);
  books_.Execute("DELETE FROM \"ExclusionList\" WHERE \"hSet\" = :s AND \"hSegment\" = :g",
                 {{"s", Value(hSet)}, {"g", Value(hSegment)}});
  w.Commit();
}

void TExclusionManager::RemoveSet(int64_t hSet) {
  Ensure();
  store::WriteScope w(books_);
  books_.Execute("DELETE FROM \"ExclusionList\" WHERE \"hSet\" = :s", {{"s", Value(hSet)}});
  w.Commit();
}

void TExclusionManager::RemoveSegment(int64_t hSegment) {
  Ensure();
  store::WriteScope w(books_);
  books_.Execute("DELETE FROM \"ExclusionList\" WHERE \"hSegment\" = :g", {{"g", Value(hSegment)}});
  w.Commit();
}

// Reads never create the table; a missing table reads as no exclusions. The segments come back
// ordered by handle.
std::vector<int64_t> TExclusionManager::Segments(int64_t hSet) {
  std::vector<int64_t> out;
  if (!books_.TableExists(schema::kExclusionList)) return out;
  store::Query q(books_,
                 "SELECT \"hSegment\" FROM \"ExclusionList\" WHERE \"hSet\" = :s "
                 "ORDER BY \"hSegment\"");
  q.SetParam("s", Value(hSet));
  for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.FieldAt(0).AsInteger());
  return out;
}

// Count runs the full Segments query and counts the rows.
int TExclusionManager::Count(int64_t hSet) { return static_cast<int>(Segments(hSet).size()); }

bool TExclusionManager::Contains(int64_t hSet, int64_t hSegment) {
  if (!books_.TableExists(schema::kExclusionList)) return false;
  // ScalarValue is empty when no row matches, so any row at all means the pair is present.
  return !books_
              .ScalarValue(
                  "SELECT 1 FROM \"ExclusionList\" WHERE \"hSet\" = :s AND \"hSegment\" = :g",
                  {{"s", Value(hSet)}, {"g", Value(hSegment)}})
              .IsEmpty();
}

void TExclusionManager::DropTable() {
  if (!books_.TableExists(schema::kExclusionList)) return;
  store::WriteScope w(books_);
  books_.DropTable(schema::kExclusionList);
  w.Commit();
}

TPendingExclusions::TPendingExclusions(TExclusionManager& manager, int64_t hSet)
    : manager_(manager), hSet_(hSet) {
  // A handle of 0 or below (a new set is -1) starts with no entries and does not touch the
  // database.
  if (hSet > 0)
    for (int64_t s : manager_.Segments(hSet)) entries_.push_back({s, kStored});
}

bool TPendingExclusions::IsExcluded(int64_t hSegment) const {
  for (const Entry& e : entries_)
    if (e.segment == hSegment) return e.state == kStored || e.state == kAdded;
  return false;
}

bool TPendingExclusions::Toggle(int64_t hSegment) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->segment != hSegment) continue;
    switch (it->state) {
      case kStored:
        it->state = kMarkedForRemoval;
        return true;
      case kMarkedForRemoval:
        it->state = kStored;
        return false;
      case kAdded:
        // Returns right after the erase, so the invalidated iterator is never used again.
        entries_.erase(it);
        return true;
    }
  }
  // An unknown segment is added in state kAdded, and the result is false because it was not
  // excluded before.
  entries_.push_back({hSegment, kAdded});
  return false;
}

void TPendingExclusions::Commit() {
  // Walks backwards so erasing entry i does not shift the entries still to be visited. Rows go
  // under hSet_, so a newly saved set needs SetHandle before Commit.
  for (size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    if (e.state == kMarkedForRemoval) {
      // Each Add and Remove has its own write scope, so a failure partway leaves the earlier rows
      // written and the remaining entries still pending.
      manager_.Remove(hSet_, e.segment);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (e.state == kAdded) {
      manager_.Add(hSet_, e.segment);
      e.state = kStored;
    }
  }
}

std::vector<int64_t> TPendingExclusions::Excluded() const {
  std::vector<int64_t> out;
  for (const Entry& e : entries_)
    if (e.state != kMarkedForRemoval) out.push_back(e.segment);
  return out;
}

// --- the set store --------------------------------------------------------------------------

TdmSetManager::TdmSetManager(store::Database& books, Prompts& prompts)
    : books_(books), prompts_(prompts) {
  // The constructor creates SetManager when it is missing, so the other methods can query it
  // directly.
  if (!books_.TableExists(schema::kSetManager)) {
    store::WriteScope w(books_);
    schema::CreateTableIfNeeded(&books_, schema::kSetManager);
    w.Commit();
  }
}

std::vector<std::pair<std::string, int64_t>> TdmSetManager::List() {
  std::vector<std::pair<std::string, int64_t>> out;
  store::Query q(books_, "SELECT \"SetName\", \"hIndex\" FROM \"SetManager\"");
  for (q.Open(); !q.Eof(); q.Next())
    out.emplace_back(q.FieldAt(0).AsString(), q.FieldAt(1).AsInteger());
  // Sorted by upper-cased name; the stable sort keeps names that differ only in case in query
  // order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return ToUpper(a.first) < ToUpper(b.first);
  });
  return out;
}

bool TdmSetManager::Load(int64_t handle) {
  // Clearing first means a handle that is not found leaves the state of a new set.
  Clear();
  store::Query q(books_,
                 "SELECT \"hIndex\", \"SetName\", \"TextInfo\" FROM \"SetManager\" "
                 "WHERE \"hIndex\" = :h");
  q.SetParam("h", Value(handle));
  q.Open();
  if (q.Eof()) return false;
  state_.handle = q.FieldAt(0).AsInteger();
  state_.name = q.FieldAt(1).AsString();
  state_.text = q.FieldAt(2).AsString();
  return true;
}

bool TdmSetManager::LoadByName(std::string_view name) {
  // Returns the first case-insensitive match found in the sorted list.
  for (const auto& [n, h] : List())
    if (EqualsNoCase(n, name)) return Load(h);
  Clear();
  return false;
}

bool TdmSetManager::Save() {
  // The name is trimmed before every check and is stored trimmed.
  const std::string name = Trim(state_.name);
  if (name.empty()) {
    prompts_.Error("You must give a set name before saving.");
    return false;
  }
  // Checks run in order (empty, too long for the field, invalid grouping memo, duplicate) and the
  // first failure shows its message and stops the save.
  if (auto m = CheckText("Set Name", name, kSegmentSetNameWidth)) {
    prompts_.Error(*m);
    return false;
  }
  if (auto m = CheckText("Grouping", state_.text, 0, TextKind::kMemo)) {
    prompts_.Error(*m);
    return false;
  }
  for (const auto& [n, h] : List()) {
    // Comparing handles lets the loaded set keep its own name, even with a change of case.
    if (EqualsNoCase(n, name) && h != state_.handle) {
      prompts_.Error("You have already used this name.");
      return false;
    }
  }
  {
    store::WriteScope w(books_);
    if (state_.handle < 0) {
      const Value last = books_.ScalarValue("SELECT max(\"hIndex\") FROM \"SetManager\"");
      // A new handle is the highest existing one plus 1, read inside the write scope; an empty
      // table gives 1, and a highest of 7 gives 8.
      const int64_t handle = (last.IsEmpty() ? 0 : last.AsInteger()) + 1;
      books_.Execute(
          "INSERT INTO \"SetManager\" (\"hIndex\", \"SetName\", \"TextInfo\") VALUES (:h, :n, :t)",
          {{"h", Value(handle)}, {"n", Value(name)}, {"t", Value(state_.text)}});
      w.Commit();
      // The state takes the new handle only after the commit succeeds.
      state_.handle = handle;
    } else {
      const int64_t changed = books_.Execute(
          "UPDATE \"SetManager\" SET \"SetName\" = :n, \"TextInfo\" = :t WHERE \"hIndex\" = :h",
          {{"h", Value(state_.handle)}, {"n", Value(name)}, {"t", Value(state_.text)}});
      // No changed row means the loaded handle is not in the table; the throw leaves the scope
      // uncommitted.
      if (changed == 0) throw Error("Program error. Unknown hIndex in TdmSetManager.SaveSet");
      w.Commit();
    }
  }
  state_.name = name;
  // Flush runs after the write scope has closed.
  books_.Flush();
  return true;
}

void TdmSetManager::Delete(int64_t handle) {
  store::WriteScope w(books_);
  books_.Execute("DELETE FROM \"SetManager\" WHERE \"hIndex\" = :h", {{"h", Value(handle)}});
  // The exclusions are removed inside the same write scope as the set row, so both deletes commit
  // together.
  TExclusionManager(books_).RemoveSet(handle);
  w.Commit();
  // The loaded state is cleared only when it is the deleted set.
  if (state_.handle == handle) Clear();
}

bool TdmSetManager::IsEmpty() {
  return books_.ScalarValue("SELECT 1 FROM \"SetManager\" LIMIT 1").IsEmpty();
}

std::optional<LoadedSegmentSet> LoadSegmentSet(store::Database& books, std::string_view name,
                                               model::SegmentList& segments,
                                               CostCenterGroupKeys& keys, Prompts& prompts) {
  // Constructing the store also creates SetManager when it is missing.
  TdmSetManager store(books, prompts);
  if (!store.LoadByName(name)) return std::nullopt;
  LoadedSegmentSet out;
  out.handle = store.State().handle;
  out.name = store.State().name;
  try {
    ApplyGroupingText(segments, store.State().text, keys);
  } catch (const Error& e) {
    // Only the missing-segment error becomes a warning; what was applied is kept and loading goes
    // on, while any other error propagates.
    if (std::string_view(e.what()).find(kMissingSegmentCode) == std::string_view::npos) throw;
    prompts.Warning(kMissingSegmentsMessage);
  }
  out.excludedSegments = TExclusionManager(books).Segments(out.handle);
  out.costCenterGroups = CostCenterGroupGroupings(store.State().text);
  return out;
}

// --- the segment set window's data ------------------------------------------------------------

TSetDataManager::TSetDataManager(model::TMirabookAccountList& list, Prompts& prompts)
    : list_(list), prompts_(prompts) {}

namespace {

// Places the segments of one kind under a node, each under the segment it is grouped
// under (made first when needed), sorted by caption.
void PlaceSegments(SegmentTreeNode& node, std::vector<const model::TMirabookSegment*> segs,
                   const TPendingExclusions* pending) {
  // Sorts by upper-cased number text and name; the node texts below use OwnNumberText instead.
  std::stable_sort(segs.begin(), segs.end(), [](const auto* a, const auto* b) {
    return ToUpper(a->NumberText() + " " + a->OwnName()) <
           ToUpper(b->NumberText() + " " + b->OwnName());
  });
  // Indices are kept instead of pointers because push_back into node.children can move the
  // existing nodes.
  std::map<int64_t, size_t> at;  // segment -> index under node
  auto nodeFor = [&](const model::TMirabookSegment* s) -> SegmentTreeNode& {
    auto it = at.find(s->OwnHandle());
    if (it != at.end()) return node.children[it->second];
    SegmentTreeNode n;
    n.segment = s;
    n.text = s->OwnNumberText() + " " + s->OwnName();
    if (!s->GroupCaption().empty()) n.text += " (" + s->GroupCaption() + ")";
    // With no pending exclusions every node starts checked.
    n.checked = !(pending && pending->IsExcluded(s->OwnHandle()));
    node.children.push_back(std::move(n));
    at[s->OwnHandle()] = node.children.size() - 1;
    return node.children.back();
  };
  // Ungrouped segments get their nodes first, in sorted order.
  for (const auto* s : segs)
    if (!s->GroupParent()) nodeFor(s);
  for (const auto* s : segs) {
    const model::TMirabookSegment* p = s->GroupParent();
    if (!p) continue;
    SegmentTreeNode child;
    child.segment = s;
    child.text = s->OwnNumberText() + " " + s->OwnName();
    child.checked = !(pending && pending->IsExcluded(s->OwnHandle()));
    // A parent not yet placed gets its node here; grouped children never show a caption.
    nodeFor(p).children.push_back(std::move(child));
  }
}

}  // namespace

const std::vector<SegmentTreeNode>& TSetDataManager::BuildTree(const TPendingExclusions* pending) {
  // Rebuilds from scratch on each call; the returned reference stays valid until the next rebuild.
  tree_.clear();
  std::vector<const model::TMirabookSegment*> funds;
  std::map<int, std::vector<const model::TMirabookSegment*>> byType;
  std::set<std::pair<int, std::string>> seen;
  for (const model::TMirabookSegment* s : list_.Segments().InLoadOrder()) {
    // The model keeps the system object codes of each fund as segments of their own.
    if (!s->OwnNumberText().empty() && !seen.insert({s->Level(), s->OwnNumberText()}).second)
      continue;
    if (s->Level() == accounts::kFundLevel) funds.push_back(s);
    // Segments with a negative type are left out, and type 9 is listed together with type 3.
    if (s->Level() == accounts::kObjectCodeLevel && s->ObjectCodeType() >= 0)
      byType[s->ObjectCodeType() == 9 ? 3 : s->ObjectCodeType()].push_back(s);
  }
  SegmentTreeNode fundsNode{"Funds", nullptr, true, {}};
  PlaceSegments(fundsNode, funds, pending);
  tree_.push_back(std::move(fundsNode));

  SegmentTreeNode groupsNode{"Cost Center Groups", nullptr, true, {}};
  std::vector<std::string> groupTexts;
  // Groups with blank names are dropped; the remaining texts are sorted and deduplicated, and each
  // becomes a leaf with no segment.
  for (const auto& g : list_.Segments().Groups())
    if (!Trim(g->Name()).empty()) groupTexts.push_back(g->NumberNameText());
  std::sort(groupTexts.begin(), groupTexts.end());
  groupTexts.erase(std::unique(groupTexts.begin(), groupTexts.end()), groupTexts.end());
  for (auto& t : groupTexts) groupsNode.children.push_back({t, nullptr, true, {}});
  tree_.push_back(std::move(groupsNode));

  SegmentTreeNode codes{"Object Codes", nullptr, true, {}};
  static constexpr const char* kTypes[] = {"Current Assets",
                                           "Fixed Assets",
                                           "Other Assets",
                                           "Current Liabilities",
                                           "Long Term Liabilities",
                                           "",
                                           "Net Assets",
                                           "Revenue",
                                           "Expense"};
  // Only types 0 to 8 are shown: type 5 has an empty label and is never shown, types with no
  // segments get no node, and other types are dropped.
  for (int t = 0; t < 9; ++t) {
    auto it = byType.find(t);
    if (it == byType.end() || it->second.empty() || !*kTypes[t]) continue;
    SegmentTreeNode typeNode{kTypes[t], nullptr, true, {}};
    PlaceSegments(typeNode, it->second, pending);
    codes.children.push_back(std::move(typeNode));
  }
  tree_.push_back(std::move(codes));
  return tree_;
}

bool TSetDataManager::Group(int64_t segment, int64_t under) {
  // The segment being grouped is looked up with FindForGrouping and its new parent with Find.
  model::TMirabookSegment* s = list_.Segments().FindForGrouping(segment);
  const model::TMirabookSegment* p = list_.Segments().Find(under);
  // Refuses an unknown segment, grouping a segment under itself, or a parent of another level;
  // object codes must also share a type.
  if (!s || !p || s == p || s->Level() != p->Level()) return false;
  if (s->Level() == accounts::kObjectCodeLevel && s->ObjectCodeType() != p->ObjectCodeType())
    return false;
  // Grouping is one level deep: a group parent is never itself grouped.
  while (p->GroupParent()) p = p->GroupParent();
  // Refused when the head is s itself, which would make a cycle.
  if (p == s) return false;
  for (const model::TMirabookSegment* o : list_.Segments().InLoadOrder())
    if (o->GroupParent() == s) return false;  // s heads a group of its own
  // The segment's own captions are kept.
  s->SetGroupParent(p, s->GroupCaption(), s->GroupNote());
  return true;
}

void TSetDataManager::Unlink(int64_t segment) {
  if (model::TMirabookSegment* s = list_.Segments().FindForGrouping(segment))
    s->SetGroupParent(nullptr, s->GroupCaption(), s->GroupNote());
}

void TSetDataManager::EditCaption(int64_t segment, std::string caption, std::string note) {
  // The parent is kept; only the captions change.
  if (model::TMirabookSegment* s = list_.Segments().FindForGrouping(segment))
    s->SetGroupParent(s->GroupParent(), std::move(caption), std::move(note));
}

std::string TSetDataManager::GroupingText() const { return GroupingTextOf(list_.Segments()); }

bool TSetDataManager::LoadGrouping(std::string_view text) {
  try {
    // The grouping is applied through the window's own key registry.
    ApplyGroupingText(list_.Segments(), text, keys_);
  } catch (const Error& e) {
    if (std::string_view(e.what()).find(kMissingSegmentCode) == std::string_view::npos) throw;
    prompts_.Warning(kMissingSegmentsMessage);
    return false;
  }
  return true;
}

void TSetDataManager::ClearSet() {
  // Applying an empty text clears every grouping and caption, and the tree is rebuilt with every
  // segment checked.
  ApplyGroupingText(list_.Segments(), "", keys_);
  BuildTree(nullptr);
}

}  // namespace mb::reports::sets
