// Accumulators of the account model: named running totals that a report run registers,
// each with a date rule, and the per-account sets that hold their values.
//
// A run registers its accumulators with one registry (AccumulatorController). Every line
// of the registry has a number (how many names were registered before it); an account
// keeps its totals in an AccumulatorSet keyed by that number. A message poured into an
// account adds its signed amount to every enabled line whose rule accepts the message's
// date. Amounts are ten-thousandths; sums are exact.
//
// The value of an accumulator is amount - allocated out, and the balance of an account is
// the value of its current accumulator: money an allocation moved out is gone once. A move
// takes its percentage of what the account held when the current allocation step began
// (BeginAllocationStep), so the shares of one step all come from the same base while a
// later step moves only what the earlier ones left.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/money.h"

namespace mb::reports::model {

// A date rule: accepts the empty date (opening balances) and every date from start to
// end inclusive.
struct TBaseAccumRule {
  Date start;
  Date end;
  bool Accepts(Date d) const { return d.IsEmpty() || (start <= d && d <= end); }
};
// The trial balance's rule behaves the same.
using TTrialBalanceRule = TBaseAccumRule;

// Named rules, sorted by name without duplicates.
class TAccumRuleList {
 public:
  // Adding an existing name replaces its dates.
  void Add(std::string_view name, Date start, Date end);
  bool Contains(std::string_view name) const;
  // A copy of the named rule; throws "Unknown KeyValue %s in TAccumRuleList.getRule".
  TBaseAccumRule Rule(std::string_view name) const;
  // " mm/dd/yyyy to mm/dd/yyyy  " with the earliest start and the latest end, or
  // "  No range set  " when empty.
  std::string Summary() const;
  int Count() const { return static_cast<int>(rules_.size()); }
  const std::vector<std::pair<std::string, TBaseAccumRule>>& Items() const { return rules_; }

 private:
  std::vector<std::pair<std::string, TBaseAccumRule>> rules_;
};

// The registry of a run's accumulators.
class TNewAccumulatorController {
 public:
  struct Line {
    std::string name;
    int number = 0;  // names registered before this one
    bool enabled = true;
    bool hidden = false;
    TBaseAccumRule rule;
  };

  // Adds a line. A name already registered (case ignored) keeps its number and takes the
  // new rule and hidden flag.
  int Register(std::string_view name, TBaseAccumRule rule, bool hidden = false);
  void Clear();

  // Throws "Unknown AccumulatorKey in TNewAccumulatorController.SetCurrentAccumulator".
  void SetCurrentAccumulator(std::string_view name);
  // The current line's number, or -1 when none is set.
  int CurrentLine() const { return current_; }
  // The name of a line-number text; throws "Unknown hash code in
  // TNewAccumulatorController.GetAccumulatorKey".
  std::string GetAccumulatorKey(std::string_view lineText) const;
  void DisableAccumulator(std::string_view name);
  void EnableAccumulator(std::string_view name);
  // The line-number text of a name, or "-1".
  std::string KeyOf(std::string_view name) const;
  // The line number of a name, or -1.
  int LineOf(std::string_view name) const;

  // Lines by number (index = number).
  const std::vector<Line>& Lines() const { return lines_; }
  const Line& LineAt(int number) const { return lines_.at(number); }
  bool IsEnabled(int number) const { return lines_.at(number).enabled; }
  // Names in sorted order (upper-cased comparison).
  std::vector<std::string> SortedNames() const;

 private:
  Line* Find(std::string_view name);
  const Line* Find(std::string_view name) const;
  std::vector<Line> lines_;
  int current_ = -1;
};

// One running total of one account (TNewAccumulator).
struct TNewAccumulator {
  Money amount;
  Money copyOfAmount;
  Money allocatedOut;
  Money allocatedOutBeforeStep;  // allocated out when the current allocation step began
  int line = -1;
  // What a move of the current step takes its percentage of.
  Money MoveBase() const { return amount - allocatedOutBeforeStep; }
  Money Value() const { return amount - allocatedOut; }
};

// What moving a percentage reports for each line that is not hidden.
struct MoveRecord {
  std::string key;  // line-number text
  std::string name;
  Money targetBefore;
  Money moved;
  Money targetAfter;
};

// The accumulators of one account or report line (TNewAccumulators), created on first use.
class TNewAccumulators {
 public:
  // The accumulator of a line-number, created when missing; throws "Invalid index for Get
  // Accumulator" for -1.
  TNewAccumulator& GetAccumulator(int line);
  // nullptr when the set has no accumulator of that line.
  const TNewAccumulator* Find(int line) const;

  // The value of a named line, 0 when the set has none; a name the registry does not
  // know raises "Invalid index for Get Accumulator".
  Money ValueByName(const TNewAccumulatorController& registry, std::string_view name) const;
  Money ValueOfLine(int line) const;
  // Adds to a named line (created when missing).
  void Add(const TNewAccumulatorController& registry, std::string_view name, Money amount);
  void AddToLine(int line, Money amount);
  // Every line (or only the registry's enabled ones) back to 0 with nothing allocated out.
  void Reset();
  void ResetEnabled(const TNewAccumulatorController& registry);
  bool AnyNonZero() const;
  // Starts an allocation step: later moves take their share of the values as they are now.
  void BeginAllocationStep();
  // Adds the values of other's enabled lines into this set.
  void CopyAdd(const TNewAccumulatorController& registry, const TNewAccumulators& other);
  // Moves percent (ten-thousandths of a percent: 25.0000 = 25 %) of every line of source
  // (only enabled lines when enabledOnly), taken of the line's value at the start of the
  // current allocation step, into target; when source and target are the same
  // set nothing moves. Calls report for every line that is not hidden.
  static void MovePercentage(const TNewAccumulatorController& registry, TNewAccumulators& source,
                             TNewAccumulators& target, Money percent, bool enabledOnly,
                             const std::function<void(const MoveRecord&)>& report);
  // The lines that are not hidden, with their values, in line order.
  void ForEachVisible(const TNewAccumulatorController& registry,
                      const std::function<void(const std::string& name, Money value)>& fn) const;
  const std::vector<TNewAccumulator>& Items() const { return items_; }

 private:
  std::vector<TNewAccumulator> items_;  // sorted by line
};

// The moved share of an amount: amount x percent x 0.01, rounded to the nearest
// ten-thousandth (ties to even).
Money PercentOf(Money amount, Money percent);

}  // namespace mb::reports::model
