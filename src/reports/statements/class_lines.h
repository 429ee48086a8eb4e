// The lines of one class of accounts (current assets, net assets, revenue, expense...) as
// the statements print them: every object code with one line per sub account under it, or,
// when a statement set arranges the class, the set's lines and accumulators. Both report
// screens use it; each hands over how it sums a line's accounts into its columns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reports/model/model_accounts.h"
#include "reports/statements/statement.h"

namespace mb::reports::statements {

using AccountRefs = std::vector<const model::TAbstractMirabookAccount*>;

class ClassLines {
 public:
  // A line's amounts, one per column, from the accounts it stands for.
  using SumFn = std::function<std::vector<std::optional<Money>>(const AccountRefs&)>;

  ClassLines(const StatementOptions& o, SumFn sum) : o_(o), sum_(std::move(sum)) {}

  // The class's lines at an indent. With the set's arrangement of the account type, its
  // lines print, then by object code the accounts of another type handed along (due to /
  // due from among the current liabilities) and, when keepUnnamed, the accounts of the type
  // the set does not name (a statement of position leaves nothing out); otherwise those
  // are left out. Without an arrangement every object code prints in number order.
  void Add(StatementPage& page, int indent, int category, int type, const AccountRefs& accounts,
           bool keepUnnamed = false) const;
  // An object code's line and, one indent deeper, a line per sub account its accounts carry.
  void AddObjectCode(StatementPage& page, int indent, int category,
                     const AccountRefs& accounts) const;
  // A line of the accounts' sum; unless always, a line whose amounts are all 0 is left out
  // when zero lines are not shown. Returns whether it was added.
  bool AddLine(StatementPage& page, LineStyle style, int indent, const std::string& caption,
               int category, const AccountRefs& accounts, bool always,
               int64_t objectCode = 0) const;
  // The object code's caption, with its number when numbers are shown.
  std::string Caption(const model::TAbstractMirabookAccount& a) const;

 private:
  // The accounts an arranged line (and its members) stands for.
  static void Gather(const ArrangedLine& line, const AccountRefs& accounts,
                     const std::set<std::string>& listed, AccountRefs& out);
  void AddArranged(StatementPage& page, int indent, int category, const ArrangedLine& line,
                   const AccountRefs& accounts, const std::set<std::string>& listed) const;

  const StatementOptions& o_;
  SumFn sum_;
};

// The sum of the lines printed at one indent from a line on (details and sub-totals, not
// sub-account lines): a class's total as its lines show it.
std::vector<Money> SumOfLinesAt(const StatementPage& page, size_t from, int indent, size_t columns);

}  // namespace mb::reports::statements
