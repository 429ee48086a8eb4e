// The print-group tree of a statement set: which funds, cost-centre groups and object
// codes a statement prints, in which order, and which object codes are gathered into
// accumulators.
//
// Every node has a text, a check state, an order number and a kind (the k*Node values).
// Siblings stand in the order of their order numbers. An object-code node's text is its
// number, a blank and its name; its number is the text before the first blank.
//
// TreeData, the stored form: one line per node in tree order (a parent before its
// children), each made of one tab per level of depth, then check state, "|", order
// number, "|", kind, "|" and the node's text, ending with CR LF. Reading counts leading
// tabs and blanks as the depth, reads a missing number as -1 and refuses a line more than
// one level deeper than the line before it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mb::reports::sets {

enum NodeKind : int {
  kObjectCodesNode = -2,  // the top node "Object Codes"
  kSegmentNode = -1,      // segment nodes a statement screen makes itself
  kMemberNode = 0,        // a fund, cost-centre group or object code; an account
  kGroupNode = 10,        // a class group or "Cash Flow Accumulators"
  kRollUpNode = 20,       // an accumulator totalled on one line
  kSubTotalNode = 21,     // an accumulator showing its children and a sub-total
  kOwnEntryNode = 99,     // an object code's own entry while a new tree is built
};

enum CheckState : int { kUnchecked = 1, kChecked = 2, kPartlyChecked = 3 };

inline constexpr std::string_view kFundsNode = "Funds";
inline constexpr std::string_view kCostCenterGroupsNode = "Cost Center Groups";
inline constexpr std::string_view kObjectCodesText = "Object Codes";
inline constexpr std::string_view kCashFlowAccumulatorsNode = "Cash Flow Accumulators";

// The class groups by account type 0-8 ("Other Liabilities", type 5, never has a group).
inline constexpr std::array<std::string_view, 9> kClassGroups = {"Current Assets",
                                                                 "Fixed Assets",
                                                                 "Other Assets",
                                                                 "Current Liabilities",
                                                                 "Long Term Liabilities",
                                                                 "Other Liabilities",
                                                                 "Net Assets",
                                                                 "Revenue",
                                                                 "Expense"};

// The cash-flow accumulators of a new "Cash Flow" set, numbered 1 to 14 in this order.
inline constexpr std::array<std::string_view, 14> kCashFlowAccumulators = {
    "Depreciation",          "Receivables",
    "Prepaid Expenses",      "Inventory",
    "Other Current Assets",  "Accounts Payable",
    "Accrued Liabilities",   "Other Current Liabilities",
    "Fixed Asset Purchases", "Other Assets",
    "Long Term Borrowings",  "Other Long Term Liabilities",
    "Changes in Net Assets", "Cash Beginning Balance"};

struct PrintGroupNode {
  std::string text;
  int check = kChecked;
  int order = 0;
  int kind = kMemberNode;
  PrintGroupNode* parent = nullptr;
  std::vector<std::unique_ptr<PrintGroupNode>> children;

  bool IsAccumulator() const { return kind == kRollUpNode || kind == kSubTotalNode; }
  bool IsChecked() const { return check == kChecked || check == kPartlyChecked; }
  // The text before the first blank (the whole text when it has none).
  std::string Number() const;
  // The text after the first blank ("" when it has none).
  std::string Name() const;
  int Depth() const;
  int IndexInParent() const;  // -1 for a top node

  // Appends (or inserts at index) a child and returns it.
  PrintGroupNode& Add(std::string text, int check, int order, int kind);
  PrintGroupNode& Insert(size_t index, std::string text, int check, int order, int kind);
  // Detaches a child and hands it over.
  std::unique_ptr<PrintGroupNode> Take(PrintGroupNode& child);
  // The first child with this text (case ignored), or nullptr.
  PrintGroupNode* Child(std::string_view childText) const;
  // Stable sort of the children by order number.
  void SortChildren();
};

class PrintGroupTree {
 public:
  PrintGroupTree();
  PrintGroupTree(PrintGroupTree&&) noexcept;
  PrintGroupTree& operator=(PrintGroupTree&&) noexcept;
  ~PrintGroupTree();

  // The top nodes live under an invisible root.
  PrintGroupNode& Root() { return *root_; }
  const PrintGroupNode& Root() const { return *root_; }
  const std::vector<std::unique_ptr<PrintGroupNode>>& Tops() const { return root_->children; }
  PrintGroupNode* Top(std::string_view text) const { return root_->Child(text); }
  PrintGroupNode* ObjectCodes() const;  // the kObjectCodesNode top node
  bool Empty() const { return root_->children.empty(); }
  void Clear();

  // Every node in tree order.
  void ForEach(const std::function<void(PrintGroupNode&, int depth)>& visit) const;
  // The first node whose number (text before the first blank) equals number.
  PrintGroupNode* FindNumber(std::string_view number) const;
  PrintGroupTree Clone() const;

  std::string ToTreeData() const;
  // Throws mb::Error "Invalid TreeData line %d: ..." for a line that goes more than one
  // level deeper than the one before it.
  static PrintGroupTree FromTreeData(std::string_view data);

  // Sets a node's check and carries it to its children and up to its parents (a parent
  // whose children are mixed becomes partly checked).
  static void SetCheck(PrintGroupNode& node, bool checked);

 private:
  std::unique_ptr<PrintGroupNode> root_;
};

}  // namespace mb::reports::sets
