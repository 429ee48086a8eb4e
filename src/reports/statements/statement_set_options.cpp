/*
 * Turns a named report set into statement options. A statement set's tree is matched against the
 * chart by leading number and becomes fund handles, cost-centre numbers, and either cash-flow
 * accumulator groups or class-group arrangements of object codes. A segment set found under the
 * same name adds cost-centre groupings or only its name, depending on the statement kind.
 * ApplyReportSet decides which sets apply and calls ApplyStatementSet for the statement part.
 * ReportSetNames merges both kinds of set names for a picker.
 */
#include "reports/statements/statement_set_options.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "reports/sets/segment_sets.h"
#include "reports/sets/statement_sets.h"
#include "store/schema.h"

namespace mb::reports::statements {

namespace {

// Takes the text before the first space as the item's number, so "1010 Cash" gives "1010". Text
// without a space comes back whole, because find returns npos and substr then keeps everything.
std::string NumberOf(const std::string& text) { return text.substr(0, text.find(' ')); }

}  // namespace

void ApplyStatementSet(company::CompanyServices& services, const std::string& name,
                       StatementOptions& o) {
  // The chart is read once here and is used both for loading the set and for the number-to-handle
  // maps built below.
  const sets::ChartForSets chart = sets::ReadChartForSets(services);
  auto loaded = sets::LoadStatementSet(services.CompanyDb(), name, chart);
  if (!loaded) throw StatementMessage("There is no report set named \"" + name + "\".");
  const sets::PrintGroupTree& tree = loaded->tree;
  const sets::PrintGroupNode* codes = tree.ObjectCodes();
  if (!codes)
    throw StatementMessage(
        "The Object Code group has not been found.  Please report this to the Support "
        "Department.  This set will not be used.");
  // A checked Object Codes group is required because every later branch takes its codes from under
  // this node.
  if (!codes->IsChecked())
    throw StatementMessage(
        "If the Object Codes group is unchecked you will not be able to print any reports.");

  // These maps key each chart entry by its number so that tree nodes, which carry only numbers,
  // can be resolved to handles.
  std::map<std::string, int64_t> funds, objectCodes, accountCodes;
  for (const auto& m : chart.funds) funds[NumberOf(m.text)] = m.handle;
  for (const auto& m : chart.objectCodes) {
    objectCodes[NumberOf(m.text)] = m.handle;
    // A sub account's number maps to its parent object code's handle. Selecting a sub account
    // therefore selects the whole object code for the query.
    for (const std::string& account : m.subAccountTexts) accountCodes[NumberOf(account)] = m.handle;
  }

  // The fund list is replaced only when the tree has a Funds node; without one, the funds already
  // in o are left alone.
  if (const sets::PrintGroupNode* top = tree.Top(sets::kFundsNode)) {
    o.funds.clear();
    for (const auto& child : top->children)
      if (child->IsChecked()) {
        auto it = funds.find(child->Number());
        if (it != funds.end()) o.funds.push_back(it->second);
      }
    if (o.funds.empty()) o.funds.push_back(-2);  // none of them: print no fund
  }
  if (const sets::PrintGroupNode* top = tree.Top(sets::kCostCenterGroupsNode)) {
    o.costCenterNumbers.clear();
    for (const auto& child : top->children)
      if (child->IsChecked()) o.costCenterNumbers.push_back(child->Number());
    // As with funds, an all-unchecked group still leaves one entry, so the list is never empty
    // once a Cost Center Groups node exists.
    if (o.costCenterNumbers.empty()) o.costCenterNumbers.push_back("");
  }

  if (o.kind == StatementKind::CashFlow) {
    std::vector<sets::AccumulatorContent> accumulators;
    try {
      // Errors from reading the accumulators are rethrown as StatementMessage, so callers only
      // need to catch one exception type.
      accumulators = sets::CashFlowAccumulators(tree);
    } catch (const Error& e) {
      throw StatementMessage(e.what());
    }
    CashFlowGroups groups;
    // Accumulator i fills cash-flow group i. Accumulators beyond kCashFlowGroupCount are ignored,
    // and a set with fewer leaves the later groups empty. Members whose number is not an object
    // code are skipped.
    for (int i = 0; i < kCashFlowGroupCount && i < static_cast<int>(accumulators.size()); ++i)
      for (const std::string& member : accumulators[i].members) {
        auto it = objectCodes.find(NumberOf(member));
        if (it != objectCodes.end()) groups.objectCodes[i].push_back(it->second);
      }
    o.cashFlow = std::move(groups);
  } else {
    o.objectCodes.clear();
    o.arrangement.clear();
    // A checked node of a class group as the statement prints it; nullopt for a node that
    // names nothing of the chart.
    std::function<std::optional<ArrangedLine>(const sets::PrintGroupNode&)> arrange =
        [&](const sets::PrintGroupNode& node) -> std::optional<ArrangedLine> {
      ArrangedLine line;
      // An accumulator node keeps only the checked children that resolve to something. For
      // example, a subtotal whose children all name nothing of the chart yields nullopt and
      // disappears from the arrangement.
      if (node.IsAccumulator()) {
        line.kind = node.kind == sets::kRollUpNode ? ArrangedLine::RollUp : ArrangedLine::SubTotal;
        line.caption = node.text;
        for (const auto& child : node.children)
          if (child->IsChecked())
            if (auto member = arrange(*child)) line.members.push_back(std::move(*member));
        if (line.members.empty()) return std::nullopt;
        return line;
      }
      // Object codes are tried before sub accounts, so a number present in both maps is arranged
      // as an object code line.
      if (auto it = objectCodes.find(node.Number()); it != objectCodes.end()) {
        line.objectCode = it->second;
        // Every resolved leaf is also appended to o.objectCodes, which is the flat list the
        // statement selects by, whatever the node's place in the tree.
        o.objectCodes.push_back(it->second);
        return line;
      }
      if (auto it = accountCodes.find(node.Number()); it != accountCodes.end()) {
        line.kind = ArrangedLine::Account;
        line.account = node.Number();
        o.objectCodes.push_back(it->second);
        return line;
      }
      return std::nullopt;
    };
    for (const auto& group : codes->children) {
      if (!group->IsChecked()) continue;
      if (group->kind != sets::kGroupNode) {
        // For a node directly under Object Codes, arrange still records its code in o.objectCodes,
        // but the line is not placed in any class list.
        if (auto line = arrange(*group)) (void)line;  // an object code directly under the top
        continue;
      }
      // A group's position in kClassGroups, found by its caption, is the key into o.arrangement.
      // Groups with any other caption are skipped entirely, and their codes are not counted.
      const auto cls = std::find(sets::kClassGroups.begin(), sets::kClassGroups.end(), group->text);
      if (cls == sets::kClassGroups.end()) continue;
      std::vector<ArrangedLine>& lines =
          o.arrangement[static_cast<int>(cls - sets::kClassGroups.begin())];
      for (const auto& child : group->children)
        if (child->IsChecked())
          if (auto line = arrange(*child)) lines.push_back(std::move(*line));
    }
    // This also fires when every checked node fails to match the chart.
    if (o.objectCodes.empty()) throw StatementMessage("List of object codes returned 0");
  }
  // The stored row's name is used rather than the argument, so o keeps the set's own spelling even
  // though the lookup ignores case.
  o.setName = loaded->row.name;
  o.statementSet = true;
}

namespace {

bool IsAccountModelKind(StatementKind k) {
  return k == StatementKind::BalanceSheet || k == StatementKind::FundBalance ||
         k == StatementKind::ChangesInNetAssets;
}

}  // namespace

void ApplyReportSet(company::CompanyServices& services, const std::string& name,
                    StatementOptions& o) {
  store::Database& books = services.CompanyDb();
  sets::StatementSetStore statementSets(books);
  // Only existence is tested here; ApplyStatementSet loads the set again if it applies.
  const bool statement = statementSets.Find(name).has_value();
  std::optional<sets::SegmentSetState> segment;
  // Segment sets are looked for only when their table exists; otherwise segment stays empty.
  if (books.TableExists(schema::kSetManager)) {
    sets::TdmSetManager segmentSets(books, services.GetPrompts());
    if (segmentSets.LoadByName(name)) segment = segmentSets.State();
  }
  // Only the balance sheet of the account-model statements takes a statement set.
  const bool takesStatement =
      statement && (!IsAccountModelKind(o.kind) || o.kind == StatementKind::BalanceSheet);
  // A statement set that exists but does not apply gives its own message, which is kept apart from
  // the no-such-set case. For example, a FundBalance run with only a statement set of that name
  // throws "does not apply".
  if (!takesStatement && !segment)
    throw StatementMessage(statement
                               ? "The statement set \"" + name + "\" does not apply to this report."
                               : "There is no report set named \"" + name + "\".");
  if (takesStatement) ApplyStatementSet(services, name, o);
  if (!segment) return;
  // For account-model kinds this overwrites any name that ApplyStatementSet set, so a balance
  // sheet with both sets ends up carrying the segment set's name.
  if (IsAccountModelKind(o.kind))
    o.setName = segment->name;  // loaded when the statement runs
  else
    for (const auto& g : sets::CostCenterGroupGroupings(segment->text))
      o.costCenterGroups.push_back({g.caption, g.members});
  // This keeps the statement set's name when one was applied, and otherwise falls back to the
  // segment set's.
  if (o.setName.empty()) o.setName = segment->name;
}

std::vector<std::string> ReportSetNames(company::CompanyServices& services,
                                        std::optional<int> statementSetType) {
  store::Database& books = services.CompanyDb();
  std::vector<std::string> names;
  // Statement set names are added before segment set names. The stable sort below keeps that order
  // among names that are equal ignoring case.
  for (const auto& row : sets::StatementSetStore(books).List(statementSetType))
    names.push_back(row.name);
  if (books.TableExists(schema::kSetManager))
    for (const auto& [name, handle] : sets::TdmSetManager(books, services.GetPrompts()).List())
      names.push_back(name);
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return ToUpper(a) < ToUpper(b); });
  // unique keeps the first of each case-insensitive run, so a name found in both stores shows with
  // the statement set's spelling.
  names.erase(std::unique(names.begin(), names.end(),
                          [](const auto& a, const auto& b) { return EqualsNoCase(a, b); }),
              names.end());
  return names;
}

}  // namespace mb::reports::statements
