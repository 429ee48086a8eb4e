// Statement sets: saved print-group trees of the financial statements screen (qxSetList),
// the rules that build, edit, save and load them, and what a statement reads from one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/prompts.h"
#include "reports/sets/print_group_tree.h"
#include "store/database.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::reports::sets {

// qxSetList.ReportType.
enum StatementSetType : int { kRevenueExpenses = 0, kFunctionalExpenditures = 1, kCashFlow = 2 };
// "Revenue and Expenses", "Functional Expenditures", "Cash Flow"; "" for another value.
std::string_view StatementSetTypeCaption(int type);

inline constexpr int kStatementSetNameWidth = 30;
inline constexpr int kStatementSetDescWidth = 100;
inline constexpr int kDisplayTitleWidth = 30;

// What the trees are built from: the chart's funds, cost-centre groups and object codes,
// each with its number-name text.
struct ChartMember {
  std::string text;  // number, a blank, name
  int64_t handle = -1;
  int accountClass = -1;                     // object codes: account type 0-9
  int64_t designator = 0;                    // object codes: Allocate Salaries
  std::vector<std::string> subAccountTexts;  // object codes: accounts with a sub account
};
struct ChartForSets {
  std::vector<ChartMember> funds;
  std::vector<ChartMember> costCenterGroups;
  std::vector<ChartMember> objectCodes;
  bool usesSubAccounts = false;
};
// Reads the open company's chart (segments and accounts), sorted by text.
ChartForSets ReadChartForSets(company::CompanyServices& services);

// A new tree for a report type. subAccountKind, when given (kRollUpNode or kSubTotalNode),
// turns every object code with sub accounts into an accumulator of that kind holding the
// object code's own entry and its accounts with sub accounts.
PrintGroupTree NewStatementTree(const ChartForSets& chart, int reportType,
                                std::optional<int> subAccountKind = std::nullopt);
// Adds every fund, cost-centre group and object code of the kinds the report type uses
// whose number no node holds: funds and groups as first children of their top node,
// object codes as last children of their class group (made when missing). Added nodes
// are checked. Returns how many were added.
int ReconcileTree(PrintGroupTree& tree, const ChartForSets& chart, int reportType);

// Editing the tree (the set manager window's operations).
namespace tree_edit {
// Whether "Add Accumulator" applies to the node (not a top node, not under an accumulator).
bool CanAddAccumulator(const PrintGroupNode& node);
// A checked accumulator of kind: "New Accumulator" as first child of a top node or group,
// else "NewAccumulator" before the node. Returns it.
PrintGroupNode& AddAccumulator(PrintGroupNode& selected, int kind);
// Moves the accumulator's children to its parent, removes it and re-sorts the parent.
void DeleteAccumulator(PrintGroupNode& accumulator);
bool CanUnlink(const PrintGroupNode& node);
// The nodes (children of one accumulator) become its siblings; siblings re-sorted.
void Unlink(const std::vector<PrintGroupNode*>& nodes);
// The accumulator type can change for an accumulator directly under a group.
bool CanChangeAccumulatorType(const PrintGroupNode& node);
// The display title is editable for nodes of kind 0 or above other than groups.
bool CanRename(const PrintGroupNode& node);
bool CanDrop(const std::vector<PrintGroupNode*>& dragged, const PrintGroupNode& target);
// Moves the dragged nodes (see CanDrop) and renumbers the old parent's children.
void Drop(const std::vector<PrintGroupNode*>& dragged, PrintGroupNode& target);
}  // namespace tree_edit

// A row of qxSetList.
struct StatementSetRow {
  std::string name;
  std::string description;
  DateTime lastUpdate;
  int reportType = kRevenueExpenses;
  std::string treeData;
};

// qxSetList: the statement sets of the company.
class StatementSetStore {
 public:
  explicit StatementSetStore(store::Database& books);
  // Whether the table is there (created when missing).
  bool Open();
  // Rows sorted by name (case ignored); only those of a type when given.
  std::vector<StatementSetRow> List(std::optional<int> reportType = std::nullopt);
  std::optional<StatementSetRow> Find(std::string_view name);  // case ignored
  // Inserts a new row; false when another row has the name (case ignored).
  bool Insert(const StatementSetRow& row);
  // Replaces the row of that name (case ignored); false when there is none.
  bool Update(const StatementSetRow& row);
  bool Delete(std::string_view name);

 private:
  store::Database& books_;
};

// A set as the financial statements screen prints with it: the row and its tree, reconciled
// with the chart.
struct LoadedStatementSet {
  StatementSetRow row;
  PrintGroupTree tree;
};
std::optional<LoadedStatementSet> LoadStatementSet(store::Database& books, std::string_view name,
                                                   const ChartForSets& chart);

// An accumulator and the object codes (or accounts) under it.
struct AccumulatorContent {
  std::string caption;
  int kind = kRollUpNode;
  bool checked = true;
  std::vector<std::string> members;  // the checked children's texts, in order
};
// The accumulators of a group node, in order.
std::vector<AccumulatorContent> AccumulatorsOf(const PrintGroupNode& group);
// The fourteen cash-flow accumulators of a "Cash Flow" set in their order (from its first
// group under "Object Codes"). Throws mb::Error "An error has occurred with this Set.
// Please try another." when the set does not hold them.
std::vector<AccumulatorContent> CashFlowAccumulators(const PrintGroupTree& tree);

// The statement set manager window's data (TfrmSetManager's rules): the set being edited,
// its changed flag, saving, loading and copying with every message.
class TdmStatementSetManager {
 public:
  // Asked when a set that was never saved is saved: name and description, or nullopt when
  // the dialog is cancelled.
  using AskNameAndDescription = std::function<std::optional<std::pair<std::string, std::string>>()>;

  TdmStatementSetManager(store::Database& books, ChartForSets chart, Prompts& prompts);
  // Opens qxSetList; shows "Unable to open the SetManager table." when it cannot.
  bool Open();

  // Starts a new set of a type (caption "Set Manager: <New Set>", description "New Set",
  // last update "New"), building its tree. subAccountKind as in NewStatementTree.
  void NewSet(int reportType, std::optional<int> subAccountKind = std::nullopt);
  // Loads a stored set and reconciles it with the chart; false when it is gone.
  bool LoadExisting(std::string_view name);
  // Loads a set's tree as a new set that was never saved (not reconciled).
  bool CopyExisting(std::string_view name);
  bool Save(const AskNameAndDescription& ask);
  // Before leaving a changed set: asks whether to save. False when the user cancels (or the
  // save fails), true when it is fine to go on.
  bool ConfirmLeave(const AskNameAndDescription& ask);
  bool DeleteSet(std::string_view name);

  PrintGroupTree& Tree() { return tree_; }
  const PrintGroupTree& Tree() const { return tree_; }
  int ReportType() const { return reportType_; }
  const std::string& Name() const { return name_; }  // "" for a new set
  const std::string& Description() const { return description_; }
  std::string LastUpdateText() const;  // "New" for a set never saved
  std::string Caption() const;
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  bool IsNew() const { return name_.empty(); }
  const ChartForSets& Chart() const { return chart_; }
  StatementSetStore& Store() { return store_; }

 private:
  StatementSetStore store_;
  ChartForSets chart_;
  Prompts& prompts_;
  PrintGroupTree tree_;
  int reportType_ = kRevenueExpenses;
  std::string name_, description_;
  DateTime lastUpdate_;
  bool changed_ = false;
};

}  // namespace mb::reports::sets
