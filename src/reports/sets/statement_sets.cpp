/*
 * Statement sets are print-group trees of funds, cost-centre groups and object codes, stored as
 * tree text in the set list table with a name, description and report type. ReadChartForSets
 * gathers the chart members, NewStatementTree builds a checked tree from them, and ReconcileTree
 * adds members a stored tree lacks. tree_edit holds the accumulator, unlink and drag-and-drop
 * rules, and StatementSetStore reads and writes rows. TdmStatementSetManager keeps the set being
 * edited with a changed flag, which ConfirmLeave checks before unsaved work is dropped.
 */
#include "reports/sets/statement_sets.h"

#include <algorithm>
#include <set>

#include "accounts/account_structure.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "reports/model/account_list.h"
#include "reports/report_format.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports::sets {

// Returns an empty view for an unknown type; the listing report prints it as it is.
std::string_view StatementSetTypeCaption(int type) {
  switch (type) {
    case kRevenueExpenses:
      return "Revenue and Expenses";
    case kFunctionalExpenditures:
      return "Functional Expenditures";
    case kCashFlow:
      return "Cash Flow";
    default:
      return {};
  }
}

namespace {

// Due to / due from (type 9) prints among the current liabilities.
int GroupClass(int accountClass) { return accountClass == 9 ? 3 : accountClass; }

// The class groups a report type prints, in their order.
std::vector<int> ClassesOf(int reportType) {
  switch (reportType) {
    case kRevenueExpenses:
      return {7, 8};
    case kFunctionalExpenditures:
      return {8};
    case kCashFlow:
      return {0, 1, 2, 3, 4, 6};
    default:
      return {};
  }
}

// Maps through GroupClass first, so a type-9 code counts as class 3 and belongs to any report that
// prints class 3.
bool UsesClass(int reportType, int accountClass) {
  const auto classes = ClassesOf(reportType);
  return std::find(classes.begin(), classes.end(), GroupClass(accountClass)) != classes.end();
}

// Caption order ignoring case, used for every member list.
bool TextLess(const ChartMember& a, const ChartMember& b) {
  return ToUpper(a.text) < ToUpper(b.text);
}

// "6100 Salaries" gives "6100", and text without a blank is returned whole; ReconcileTree uses
// this to decide whether a member is already in a tree.
std::string NumberOf(const std::string& text) {
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? text : text.substr(0, blank);
}

// Child orders become 1..n in their current sequence.
void Renumber(PrintGroupNode& parent) {
  int n = 0;
  for (auto& c : parent.children) c->order = ++n;
}

// Checks every descendant; the node passed in keeps its own check.
void SetAllChecked(PrintGroupNode& node) {
  for (auto& c : node.children) {
    c->check = kChecked;
    SetAllChecked(*c);
  }
}

// Runs after SetAllChecked, so each object code's own-entry line under a sub-account parent ends
// as an unchecked plain member, while its sub-accounts stay checked.
void FinishOwnEntries(PrintGroupNode& node) {
  for (auto& c : node.children) {
    if (c->kind == kOwnEntryNode) {
      c->kind = kMemberNode;
      c->check = kUnchecked;
    }
    FinishOwnEntries(*c);
  }
}

// A child of the root.
bool IsTop(const PrintGroupNode& n) { return n.parent && !n.parent->parent; }

}  // namespace

// --- reading the chart ----------------------------------------------------------------------

ChartForSets ReadChartForSets(company::CompanyServices& services) {
  // Segments load before accounts. Funds, object codes with their sub-account lines, and
  // cost-centre groups are then collected, and each list is sorted by caption.
  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  list.LoadAccounts();
  ChartForSets chart;
  const auto& defs = services.Definitions();
  // Sub-accounts count as in use when the sub-account segment has a nonzero size.
  chart.usesSubAccounts = defs.Segment(accounts::kSubAccountLevel).size > 0;

  std::map<int64_t, std::set<std::string>> subTexts;
  std::set<int64_t> groupHandles;
  for (const auto& a : list.Accounts()) {
    const auto& sub = a->SubAccount();
    // Sub-account lines are keyed by their object code's handle; the set drops duplicates and
    // keeps the lines in text order.
    if (chart.usesSubAccounts && sub.OwnHandle() > 0 && !sub.OwnNumberText().empty())
      subTexts[a->ObjectCode().OwnHandle()].insert(a->AccountNumberText() + " " + a->AccountName());
  }
  std::set<std::pair<int, std::string>> seenSegments;
  for (const model::TMirabookSegment* s : list.Segments().InLoadOrder()) {
    if (s->OwnNumberText().empty()) continue;
    // The model keeps the system object codes of each fund as segments of their own.
    if (!seenSegments.insert({s->Level(), s->OwnNumberText()}).second) continue;
    ChartMember m;
    m.text = s->OwnNumberText() + " " + s->OwnName();
    m.handle = s->OwnHandle();
    if (s->Level() == accounts::kFundLevel) {
      chart.funds.push_back(std::move(m));
    } else if (s->Level() == accounts::kObjectCodeLevel && s->ObjectCodeType() >= 0) {
      m.accountClass = s->ObjectCodeType();
      m.designator = s->Designator();
      if (auto it = subTexts.find(s->OwnHandle()); it != subTexts.end())
        m.subAccountTexts.assign(it->second.begin(), it->second.end());
      chart.objectCodes.push_back(std::move(m));
    }
  }
  std::set<std::string> seen;
  for (const auto& g : list.Segments().Groups()) {
    // Fund system accounts carry empty cost centres: no group of the chart.
    if (g->NumberText().empty() || Trim(g->Name()).empty()) continue;
    ChartMember m;
    m.text = g->NumberNameText();
    m.handle = g->Handle();
    // A group caption already seen is listed only once, keeping the first.
    if (seen.insert(m.text).second) chart.costCenterGroups.push_back(std::move(m));
  }
  std::stable_sort(chart.funds.begin(), chart.funds.end(), TextLess);
  std::stable_sort(chart.costCenterGroups.begin(), chart.costCenterGroups.end(), TextLess);
  std::stable_sort(chart.objectCodes.begin(), chart.objectCodes.end(), TextLess);
  return chart;
}

// --- a new tree -----------------------------------------------------------------------------

PrintGroupTree NewStatementTree(const ChartForSets& chart, int reportType,
                                std::optional<int> subAccountKind) {
  // Top-level nodes come in the order Funds, cost-centre groups (not for cash flow), then Object
  // Codes. An empty member list adds no top node. Every node ends checked except own-entry lines.
  PrintGroupTree tree;
  PrintGroupNode& root = tree.Root();
  int topOrder = 0;
  auto addMembers = [&](std::string_view caption, const std::vector<ChartMember>& members) {
    if (members.empty()) return;
    PrintGroupNode& top = root.Add(std::string(caption), kChecked, ++topOrder, kSegmentNode);
    std::vector<ChartMember> sorted = members;
    std::stable_sort(sorted.begin(), sorted.end(), TextLess);
    int n = 0;
    for (const ChartMember& m : sorted) top.Add(m.text, kChecked, ++n, kMemberNode);
  };
  addMembers(kFundsNode, chart.funds);
  if (reportType != kCashFlow) addMembers(kCostCenterGroupsNode, chart.costCenterGroups);

  PrintGroupNode& codes =
      root.Add(std::string(kObjectCodesText), kChecked, ++topOrder, kObjectCodesNode);
  int codeOrder = 0;
  // For cash flow, the accumulator group is the first child of Object Codes, which is where
  // CashFlowAccumulators looks for it.
  if (reportType == kCashFlow) {
    PrintGroupNode& cf =
        codes.Add(std::string(kCashFlowAccumulatorsNode), kChecked, ++codeOrder, kGroupNode);
    int n = 0;
    for (std::string_view a : kCashFlowAccumulators)
      cf.Add(std::string(a), kChecked, ++n, kRollUpNode);
  }
  auto addObjectCode = [&](PrintGroupNode& parent, const ChartMember& m, int order) {
    // With a sub-account kind and sub-accounts, the code becomes a parent captioned with its name
    // part. For example, "6100 Salaries" gives "Salaries", with child "6100 Salaries" at order 1
    // and its sub-accounts from order 2. Otherwise the code is a plain member.
    if (subAccountKind && !m.subAccountTexts.empty()) {
      PrintGroupNode& acc =
          parent.Add(NumberOf(m.text) == m.text ? m.text : m.text.substr(m.text.find(' ') + 1),
                     kChecked, order, *subAccountKind);
      acc.Add(m.text, kChecked, 1, kOwnEntryNode);
      int n = 1;
      for (const std::string& t : m.subAccountTexts) acc.Add(t, kChecked, ++n, kMemberNode);
    } else {
      parent.Add(m.text, kChecked, order, kMemberNode);
    }
  };
  for (int cls : ClassesOf(reportType)) {
    std::vector<const ChartMember*> members;
    for (const ChartMember& m : chart.objectCodes)
      if (GroupClass(m.accountClass) == cls && !(reportType == kCashFlow && m.designator == 2))
        members.push_back(&m);
    if (members.empty()) continue;
    std::stable_sort(members.begin(), members.end(),
                     [](const auto* a, const auto* b) { return TextLess(*a, *b); });
    // Class groups follow the ClassesOf order and are skipped when no code falls in them.
    PrintGroupNode& group = codes.Add(std::string(kClassGroups[static_cast<size_t>(cls)]), kChecked,
                                      ++codeOrder, kGroupNode);
    int n = 0;
    for (const ChartMember* m : members) addObjectCode(group, *m, ++n);
  }
  if (reportType == kCashFlow) {
    std::vector<const ChartMember*> designated;
    for (const ChartMember& m : chart.objectCodes)
      if (m.designator == 2) designated.push_back(&m);
    std::stable_sort(designated.begin(), designated.end(),
                     [](const auto* a, const auto* b) { return TextLess(*a, *b); });
    // The designator-2 codes then go straight under Object Codes, after the class groups.
    for (const ChartMember* m : designated) addObjectCode(codes, *m, ++codeOrder);
  }
  // SetAllChecked must run before FinishOwnEntries, or the own entries would end checked.
  SetAllChecked(root);
  FinishOwnEntries(root);
  return tree;
}

// Adds chart members a stored tree lacks and returns how many were added; nothing is removed or
// moved. Presence is tested by comparing every node's Number() with the member's number text.
int ReconcileTree(PrintGroupTree& tree, const ChartForSets& chart, int reportType) {
  std::set<std::string> numbers;
  tree.ForEach([&](PrintGroupNode& n, int) { numbers.insert(n.Number()); });
  int added = 0;
  auto addFirst = [&](std::string_view topText, const std::vector<ChartMember>& members) {
    PrintGroupNode* top = tree.Top(topText);
    // Members are walked in reverse and each is inserted at index 0, so new ones end at the top in
    // ascending order. Their orders count down from the first child's: with a first order of 1,
    // two new members get 0 and then -1.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
      if (numbers.count(NumberOf(it->text))) continue;
      if (!top) {
        // A missing top node is put first among the root's children, and the root is renumbered.
        top = &tree.Root().Insert(0, std::string(topText), kChecked, 0, kSegmentNode);
        Renumber(tree.Root());
      }
      const int order = top->children.empty() ? 1 : top->children.front()->order - 1;
      top->Insert(0, it->text, kChecked, order, kMemberNode);
      numbers.insert(NumberOf(it->text));
      ++added;
    }
  };
  addFirst(kFundsNode, chart.funds);
  if (reportType != kCashFlow) addFirst(kCostCenterGroupsNode, chart.costCenterGroups);

  PrintGroupNode* codes = tree.ObjectCodes();
  for (const ChartMember& m : chart.objectCodes) {
    // Only codes of classes this report type prints are added, each at the end of its class group.
    if (!UsesClass(reportType, m.accountClass) || numbers.count(NumberOf(m.text))) continue;
    if (!codes) {
      codes = &tree.Root().Add(std::string(kObjectCodesText), kChecked,
                               static_cast<int>(tree.Root().children.size()) + 1, kObjectCodesNode);
    }
    const std::string_view groupText =
        kClassGroups[static_cast<size_t>(GroupClass(m.accountClass))];
    PrintGroupNode* group = codes->Child(groupText);
    if (!group) {
      // A missing class group goes after the last existing one, and codes follow the last existing
      // order.
      const int order = codes->children.empty() ? 1 : codes->children.back()->order + 1;
      group = &codes->Add(std::string(groupText), kChecked, order, kGroupNode);
    }
    const int order = group->children.empty() ? 1 : group->children.back()->order + 1;
    group->Add(m.text, kChecked, order, kMemberNode);
    numbers.insert(NumberOf(m.text));
    ++added;
  }
  return added;
}

// --- editing --------------------------------------------------------------------------------

namespace tree_edit {

// Only a direct child of an accumulator can be unlinked.
bool CanUnlink(const PrintGroupNode& node) { return node.parent && node.parent->IsAccumulator(); }

// Not allowed on the root, a top-level node or a node inside an accumulator.
bool CanAddAccumulator(const PrintGroupNode& node) {
  return node.parent && !IsTop(node) && !CanUnlink(node);
}

PrintGroupNode& AddAccumulator(PrintGroupNode& selected, int kind) {
  // An unknown kind falls back to a roll-up.
  if (kind != kRollUpNode && kind != kSubTotalNode) kind = kRollUpNode;
  PrintGroupNode* made = nullptr;
  // On a top-level node or a group, the accumulator becomes the first child; otherwise it goes
  // just before the selected node among its siblings. Renumbering then replaces the order 0 it was
  // given.
  if (IsTop(selected) || selected.kind == kGroupNode) {
    made = &selected.Insert(0, "New Accumulator", kChecked, 0, kind);
    Renumber(selected);
  } else {
    PrintGroupNode& parent = *selected.parent;
    made = &parent.Insert(static_cast<size_t>(selected.IndexInParent()), "NewAccumulator", kChecked,
                          0, kind);
    Renumber(parent);
  }
  return *made;
}

void DeleteAccumulator(PrintGroupNode& accumulator) {
  if (!accumulator.IsAccumulator() || !accumulator.parent) return;
  PrintGroupNode& parent = *accumulator.parent;
  // The accumulator's children move to the end of its parent, the accumulator is removed, and the
  // parent's SortChildren orders the result.
  while (!accumulator.children.empty()) {
    auto child = accumulator.Take(*accumulator.children.front());
    child->parent = &parent;
    parent.children.push_back(std::move(child));
  }
  parent.Take(accumulator);
  parent.SortChildren();
}

// Moves each unlinkable node up to its accumulator's parent and skips the others; the parent is
// sorted once after all the moves.
void Unlink(const std::vector<PrintGroupNode*>& nodes) {
  PrintGroupNode* grand = nullptr;
  for (PrintGroupNode* n : nodes) {
    if (!CanUnlink(*n)) continue;
    PrintGroupNode& acc = *n->parent;
    grand = acc.parent;
    auto owned = acc.Take(*n);
    owned->parent = grand;
    grand->children.push_back(std::move(owned));
  }
  if (grand) grand->SortChildren();
}

bool CanChangeAccumulatorType(const PrintGroupNode& node) {
  // Only an accumulator sitting directly in a group node.
  return node.IsAccumulator() && node.parent && node.parent->kind == kGroupNode;
}

bool CanRename(const PrintGroupNode& node) {
  // Group nodes, the root, top-level nodes and nodes with a negative kind keep their captions.
  return node.kind >= 0 && node.kind != kGroupNode && node.parent && !IsTop(node);
}

// All dragged nodes must share one parent, none may be top-level, and the target may not lie in
// any dragged branch. The drop is then allowed onto the shared parent, onto a non-top sibling or
// onto any accumulator.
bool CanDrop(const std::vector<PrintGroupNode*>& dragged, const PrintGroupNode& target) {
  if (dragged.empty()) return false;
  const PrintGroupNode* from = dragged.front()->parent;
  for (const PrintGroupNode* d : dragged) {
    if (d->parent != from || IsTop(*d)) return false;
    for (const PrintGroupNode* t = &target; t; t = t->parent)
      if (t == d) return false;  // onto itself or into its own branch
  }
  if (&target == from) return true;
  if (target.parent == from && !IsTop(target)) return true;
  return target.IsAccumulator();
}

// Does nothing unless CanDrop allows it. The dragged nodes are taken out first and placed in one
// of three ways; then the source and, if different, the destination are renumbered.
void Drop(const std::vector<PrintGroupNode*>& dragged, PrintGroupNode& target) {
  if (!CanDrop(dragged, target)) return;
  PrintGroupNode& from = *dragged.front()->parent;
  bool anyAccumulator = false;
  for (const PrintGroupNode* d : dragged) anyAccumulator |= d->IsAccumulator();

  std::vector<std::unique_ptr<PrintGroupNode>> moving;
  for (PrintGroupNode* d : dragged) moving.push_back(from.Take(*d));

  PrintGroupNode* newParent = nullptr;
  // Into an accumulator (when no accumulator is dragged) or into a top-level node: the nodes are
  // appended, and the target's check is copied to each moved node and its direct children, with
  // partly checked counting as checked.
  if ((target.IsAccumulator() && !anyAccumulator) || IsTop(target)) {
    const int check = target.check == kUnchecked ? kUnchecked : kChecked;
    for (auto& m : moving) {
      m->parent = &target;
      m->check = check;
      for (auto& c : m->children) c->check = check;
      target.children.push_back(std::move(m));
    }
    newParent = &target;
  } else if (target.kind > 0 && !(target.IsAccumulator() && anyAccumulator)) {
    size_t i = 0;
    for (auto& m : moving) {
      m->parent = &target;
      target.children.insert(target.children.begin() + static_cast<std::ptrdiff_t>(i++),
                             std::move(m));
    }
    newParent = &target;
  } else {
    PrintGroupNode& parent = *target.parent;
    size_t at = static_cast<size_t>(target.IndexInParent());
    for (auto& m : moving) {
      m->parent = &parent;
      parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at++),
                             std::move(m));
    }
    newParent = &parent;
  }
  Renumber(from);
  if (newParent != &from) Renumber(*newParent);
}

}  // namespace tree_edit

// --- the store ------------------------------------------------------------------------------

namespace {

// Tree text may arrive as a blob or as plain text; null gives "".
std::string TreeText(const Value& v) {
  if (v.IsEmpty()) return {};
  if (const Blob* b = v.Get<Blob>()) return std::string(b->bytes.begin(), b->bytes.end());
  return v.AsString();
}

// Tree text is written as blob bytes.
Value TreeBlob(const std::string& text) {
  Blob b;
  b.bytes.assign(text.begin(), text.end());
  return Value(std::move(b));
}

StatementSetRow ReadRow(store::Query& q) {
  StatementSetRow r;
  r.name = q.FieldByName("SetName").AsString();
  r.description = q.FieldByName("SetDesc").AsString();
  // A null LastUpdate becomes the default DateTime, which LastUpdateText shows as "New".
  r.lastUpdate =
      q.FieldByName("LastUpdate").IsNull() ? DateTime() : q.FieldByName("LastUpdate").AsDateTime();
  r.reportType = static_cast<int>(q.FieldByName("ReportType").AsInteger());
  r.treeData = TreeText(q.FieldByName("TreeData").Get());
  return r;
}

}  // namespace

StatementSetStore::StatementSetStore(store::Database& books) : books_(books) {}

// On a closed or read-only database it only reports whether the table exists; otherwise it creates
// the table when missing.
bool StatementSetStore::Open() {
  if (!books_.IsOpen() || books_.ReadOnly())
    return books_.IsOpen() && books_.TableExists(schema::kSetList);
  if (books_.TableExists(schema::kSetList)) return true;
  store::WriteScope w(books_);
  schema::CreateTableIfNeeded(&books_, schema::kSetList);
  w.Commit();
  return true;
}

std::vector<StatementSetRow> StatementSetStore::List(std::optional<int> reportType) {
  std::vector<StatementSetRow> out;
  // No table means no sets, not an error.
  if (!books_.TableExists(schema::kSetList)) return out;
  store::Query q(books_, "SELECT * FROM \"qxSetList\"");
  for (q.Open(); !q.Eof(); q.Next()) {
    StatementSetRow r = ReadRow(q);
    if (!reportType || r.reportType == *reportType) out.push_back(std::move(r));
  }
  // Sorted by name ignoring case; the optional argument keeps only one report type.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return ToUpper(a.name) < ToUpper(b.name); });
  return out;
}

std::optional<StatementSetRow> StatementSetStore::Find(std::string_view name) {
  // Reads and scans every row, matching the name ignoring case.
  for (StatementSetRow& r : List())
    if (EqualsNoCase(r.name, name)) return std::move(r);
  return std::nullopt;
}

// Returns false and writes nothing when the name (case ignored) is already taken.
bool StatementSetStore::Insert(const StatementSetRow& row) {
  Open();
  store::WriteScope w(books_);
  // Looked for inside the write transaction so that two programs cannot both insert it.
  if (Find(row.name)) return false;
  books_.Execute(
      "INSERT INTO \"qxSetList\" (\"SetName\", \"SetDesc\", \"LastUpdate\", \"TreeData\", "
      "\"ReportType\") VALUES (:n, :d, :u, :t, :r)",
      {{"n", Value(row.name)},
       {"d", Value(row.description)},
       {"u", Value(row.lastUpdate)},
       {"t", TreeBlob(row.treeData)},
       {"r", Value(row.reportType)}});
  w.Commit();
  books_.Flush();
  return true;
}

// Finds the row ignoring case and keys the update on the stored spelling, so the name itself never
// changes; returns false when no row matches.
bool StatementSetStore::Update(const StatementSetRow& row) {
  Open();
  store::WriteScope w(books_);
  auto found = Find(row.name);
  if (!found) return false;
  books_.Execute(
      "UPDATE \"qxSetList\" SET \"SetDesc\" = :d, \"LastUpdate\" = :u, \"TreeData\" = :t, "
      "\"ReportType\" = :r WHERE \"SetName\" = :n",
      {{"n", Value(found->name)},
       {"d", Value(row.description)},
       {"u", Value(row.lastUpdate)},
       {"t", TreeBlob(row.treeData)},
       {"r", Value(row.reportType)}});
  w.Commit();
  books_.Flush();
  return true;
}

// Deletes by the stored spelling of the name; returns false when no set matches.
bool StatementSetStore::Delete(std::string_view name) {
  auto found = Find(name);
  if (!found) return false;
  store::WriteScope w(books_);
  books_.Execute("DELETE FROM \"qxSetList\" WHERE \"SetName\" = :n", {{"n", Value(found->name)}});
  w.Commit();
  return true;
}

std::optional<LoadedStatementSet> LoadStatementSet(store::Database& books, std::string_view name,
                                                   const ChartForSets& chart) {
  StatementSetStore store(books);
  auto row = store.Find(name);
  if (!row) return std::nullopt;
  // The stored tree is reconciled with the current chart before it is returned.
  LoadedStatementSet out{*row, PrintGroupTree::FromTreeData(row->treeData)};
  ReconcileTree(out.tree, chart, out.row.reportType);
  return out;
}

// Covers each accumulator directly in the group, listing only its checked members' captions.
std::vector<AccumulatorContent> AccumulatorsOf(const PrintGroupNode& group) {
  std::vector<AccumulatorContent> out;
  for (const auto& c : group.children) {
    if (!c->IsAccumulator()) continue;
    AccumulatorContent a;
    a.caption = c->text;
    a.kind = c->kind;
    a.checked = c->IsChecked();
    for (const auto& m : c->children)
      if (m->IsChecked()) a.members.push_back(m->text);
    out.push_back(std::move(a));
  }
  return out;
}

// Reads the accumulators of the first child of Object Codes, where NewStatementTree puts the cash
// flow group, and returns them in kCashFlowAccumulators order, matching captions ignoring case.
// Any one missing, for example after a rename or delete, throws.
std::vector<AccumulatorContent> CashFlowAccumulators(const PrintGroupTree& tree) {
  const PrintGroupNode* codes = tree.ObjectCodes();
  const PrintGroupNode* first =
      codes && !codes->children.empty() ? codes->children.front().get() : nullptr;
  std::vector<AccumulatorContent> all =
      first ? AccumulatorsOf(*first) : std::vector<AccumulatorContent>{};
  std::vector<AccumulatorContent> out;
  for (std::string_view name : kCashFlowAccumulators) {
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const auto& a) { return EqualsNoCase(a.caption, name); });
    if (it == all.end()) throw Error("An error has occurred with this Set.  Please try another.");
    out.push_back(*it);
  }
  return out;
}

// --- the set manager window's data ----------------------------------------------------------

TdmStatementSetManager::TdmStatementSetManager(store::Database& books, ChartForSets chart,
                                               Prompts& prompts)
    : store_(books), chart_(std::move(chart)), prompts_(prompts) {}

// Exceptions from opening are caught, so the user sees one message and the call returns false.
bool TdmStatementSetManager::Open() {
  bool ok = false;
  try {
    ok = store_.Open();
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) prompts_.Error("Unable to open the SetManager table.");
  return ok;
}

// Builds a fresh tree from the chart with the name cleared and the description "New Set"; changed_
// starts false, so ConfirmLeave does not ask until an edit sets it.
void TdmStatementSetManager::NewSet(int reportType, std::optional<int> subAccountKind) {
  reportType_ = reportType;
  tree_ = NewStatementTree(chart_, reportType, subAccountKind);
  name_.clear();
  description_ = "New Set";
  lastUpdate_ = DateTime();
  changed_ = false;
}

bool TdmStatementSetManager::LoadExisting(std::string_view name) {
  auto row = store_.Find(name);
  if (!row) return false;
  tree_ = PrintGroupTree::FromTreeData(row->treeData);
  reportType_ = row->reportType;
  // Reconciled after loading; members added this way are not counted as a change.
  ReconcileTree(tree_, chart_, reportType_);
  name_ = row->name;
  description_ = row->description;
  lastUpdate_ = row->lastUpdate;
  changed_ = false;
  return true;
}

// Copies the tree, type and description without reconciling; the name is cleared, and changed_ is
// set so ConfirmLeave asks to save the copy.
bool TdmStatementSetManager::CopyExisting(std::string_view name) {
  auto row = store_.Find(name);
  if (!row) return false;
  tree_ = PrintGroupTree::FromTreeData(row->treeData);
  reportType_ = row->reportType;
  name_.clear();
  description_ = row->description;
  lastUpdate_ = DateTime();
  changed_ = true;
  return true;
}

// For a new set, ask supplies the name and description; cancelling, a blank name, text over the
// widths or a taken name each show a message and return false with nothing stored. An existing set
// is updated under its own name.
bool TdmStatementSetManager::Save(const AskNameAndDescription& ask) {
  StatementSetRow row;
  row.reportType = reportType_;
  row.treeData = tree_.ToTreeData();
  row.lastUpdate = DateTime::Now();
  if (IsNew()) {
    // A null ask counts as cancelling.
    auto answer = ask ? ask() : std::nullopt;
    if (!answer) {
      prompts_.Information("The current set was NOT saved.");
      return false;
    }
    row.name = Trim(answer->first);
    row.description = Trim(answer->second);
    if (row.name.empty()) {
      prompts_.Error("You must enter a name before saving this set.  Please try again.");
      return false;
    }
    for (auto [field, text, width] : {std::tuple<const char*, const std::string*, int>{
                                          "Set Name", &row.name, kStatementSetNameWidth},
                                      {"Description", &row.description, kStatementSetDescWidth}}) {
      if (auto m = CheckText(field, *text, static_cast<size_t>(width))) {
        prompts_.Error(*m);
        return false;
      }
    }
    if (!store_.Insert(row)) {
      prompts_.Error("You have saved a set previously with the name: " + row.name + ".  " +
                     "Please try again and use a different name.");
      return false;
    }
    name_ = row.name;
    description_ = row.description;
  } else {
    row.name = name_;
    row.description = description_;
    if (!store_.Update(row)) {
      prompts_.Error("Error when attempting to locate existing record.");
      return false;
    }
  }
  // Only a successful write clears changed_.
  lastUpdate_ = row.lastUpdate;
  changed_ = false;
  return true;
}

bool TdmStatementSetManager::ConfirmLeave(const AskNameAndDescription& ask) {
  if (!changed_) return true;
  // Yes saves and allows leaving only if saving succeeds; No drops the changes; Cancel or any
  // other answer stays.
  switch (prompts_.YesNoCancel(
      "You have made changes to the current set and those changes haven't been saved yet.  "
      "Save them now?")) {
    case Answer::Yes:
      return Save(ask);
    case Answer::No:
      changed_ = false;
      return true;
    default:
      return false;
  }
}

bool TdmStatementSetManager::DeleteSet(std::string_view name) {
  if (!prompts_.YesNo("Are you sure you want to delete this set?")) return false;
  // Decided before the delete; deleting the set being edited starts a new set of the same report
  // type.
  const bool current = !name_.empty() && EqualsNoCase(name_, name);
  if (!store_.Delete(name)) return false;
  if (current) NewSet(reportType_);
  return true;
}

std::string TdmStatementSetManager::LastUpdateText() const {
  if (IsNew() || lastUpdate_ == DateTime()) return "New";
  // A stored set with a date shows it as month/day/year with 12-hour time.
  return FormatValue(Value(lastUpdate_), "mm/dd/yyyy hh:nn am/pm");
}

std::string TdmStatementSetManager::Caption() const {
  return IsNew() ? "Set Manager: <New Set>" : "Set Manager:   <" + name_ + ">";
}

}  // namespace mb::reports::sets
