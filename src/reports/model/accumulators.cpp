/*
 * Implements the date-rule list, the accumulator registry and the per-account accumulator sets.
 * Registry lines are found by a case-insensitive linear scan, and a line's number is always its
 * index in lines_. Sets keep their items sorted by line number. GetAccumulator, AddToLine and
 * MovePercentage create missing items; Find and ValueOfLine never do. Moves take their share of
 * MoveBase, so BeginAllocationStep has to run before a step's moves for all of them to share one
 * base.
 */
#include "reports/model/accumulators.h"

#include <algorithm>
#include <charconv>

#include "core/errors.h"
#include "core/format.h"

namespace mb::reports::model {

namespace {

// Compares upper-cased copies, so "cash" and "Bank" sort as BANK before CASH; each comparison
// builds two new strings.
bool LessUpper(std::string_view a, std::string_view b) { return ToUpper(a) < ToUpper(b); }

}  // namespace

// --- TAccumRuleList ---------------------------------------------------------------------

void TAccumRuleList::Add(std::string_view name, Date start, Date end) {
  // The binary search keeps rules_ sorted by name; names are compared case-sensitively here,
  // unlike the registry's names.
  auto it = std::lower_bound(rules_.begin(), rules_.end(), name,
                             [](const auto& item, std::string_view n) { return item.first < n; });
  // An existing name only takes the new dates, so a name never appears twice.
  if (it != rules_.end() && it->first == name) {
    it->second = {start, end};
    return;
  }
  rules_.insert(it, {std::string(name), TBaseAccumRule{start, end}});
}

// A linear scan that does not rely on the sorted order.
bool TAccumRuleList::Contains(std::string_view name) const {
  return std::any_of(rules_.begin(), rules_.end(), [&](const auto& r) { return r.first == name; });
}

TBaseAccumRule TAccumRuleList::Rule(std::string_view name) const {
  for (const auto& [n, rule] : rules_)
    if (n == name) return rule;
  // An unknown name throws rather than yielding a default rule.
  throw Error(Sprintf("Unknown KeyValue %s in TAccumRuleList.getRule", std::string(name)));
}

std::string TAccumRuleList::Summary() const {
  if (rules_.empty()) return "  No range set  ";
  // Seeding from the first rule keeps the empty date out of the min and max. The start and end may
  // come from different rules: Jan 1–Mar 31 and Feb 1–Jun 30 give Jan 1 to Jun 30.
  Date first = rules_.front().second.start, last = rules_.front().second.end;
  for (const auto& [n, rule] : rules_) {
    first = std::min(first, rule.start);
    last = std::max(last, rule.end);
  }
  return Sprintf(" %s to %s  ", first.ToUs(), last.ToUs());
}

// --- TNewAccumulatorController ----------------------------------------------------------

TNewAccumulatorController::Line* TNewAccumulatorController::Find(std::string_view name) {
  // Returns the first line whose name matches, ignoring case.
  for (auto& l : lines_)
    if (EqualsNoCase(l.name, name)) return &l;
  return nullptr;
}

const TNewAccumulatorController::Line* TNewAccumulatorController::Find(
    std::string_view name) const {
  // The const overload reuses the non-const search, which changes nothing.
  return const_cast<TNewAccumulatorController*>(this)->Find(name);
}

int TNewAccumulatorController::Register(std::string_view name, TBaseAccumRule rule, bool hidden) {
  // Re-registering keeps the line's number and its enabled flag; only the rule and the hidden flag
  // change.
  if (Line* l = Find(name)) {
    l->rule = rule;
    l->hidden = hidden;
    return l->number;
  }
  // Lines are only appended and Clear empties them all, so the number equals the index, which
  // LineAt and IsEnabled depend on.
  const int number = static_cast<int>(lines_.size());
  lines_.push_back({std::string(name), number, true, hidden, rule});
  return number;
}

// Sets filled under the old registry may hold line numbers past the new size; ResetEnabled,
// CopyAdd, MovePercentage and ForEachVisible check for such lines.
void TNewAccumulatorController::Clear() {
  lines_.clear();
  current_ = -1;
}

void TNewAccumulatorController::SetCurrentAccumulator(std::string_view name) {
  const Line* l = Find(name);
  if (!l) throw Error("Unknown AccumulatorKey in TNewAccumulatorController.SetCurrentAccumulator");
  current_ = l->number;
}

std::string TNewAccumulatorController::GetAccumulatorKey(std::string_view lineText) const {
  int number = -1;
  // The whole text must parse as an int: "3a" and "" are rejected here, and "-1" parses but fails
  // the range check.
  const auto [p, ec] = std::from_chars(lineText.data(), lineText.data() + lineText.size(), number);
  if (ec != std::errc() || p != lineText.data() + lineText.size() || number < 0 ||
      number >= static_cast<int>(lines_.size()))
    throw Error("Unknown hash code in TNewAccumulatorController.GetAccumulatorKey");
  return lines_[number].name;
}

void TNewAccumulatorController::DisableAccumulator(std::string_view name) {
  Line* l = Find(name);
  if (!l) throw Error("Unknown AccumulatorKey in TNewAccumulatorController.DisableAccumulator");
  l->enabled = false;
}

void TNewAccumulatorController::EnableAccumulator(std::string_view name) {
  Line* l = Find(name);
  if (!l) throw Error("Unknown AccumulatorKey in TNewAccumulatorController.EnableAccumulator");
  l->enabled = true;
}

int TNewAccumulatorController::LineOf(std::string_view name) const {
  const Line* l = Find(name);
  return l ? l->number : -1;
}

// For a registered name this is the text GetAccumulatorKey turns back into the name.
std::string TNewAccumulatorController::KeyOf(std::string_view name) const {
  return std::to_string(LineOf(name));
}

std::vector<std::string> TNewAccumulatorController::SortedNames() const {
  std::vector<std::string> names;
  for (const auto& l : lines_) names.push_back(l.name);
  std::sort(names.begin(), names.end(), LessUpper);
  return names;
}

// --- TNewAccumulators -------------------------------------------------------------------

Money PercentOf(Money amount, Money percent) {
  // percent is in ten-thousandths of a percent: amount x percent / (100 x 10000).
  return amount.MulDiv(percent.Raw(), 100 * Money::kScale);
}

// Inserting into items_ can invalidate references and pointers that callers hold into this set.
TNewAccumulator& TNewAccumulators::GetAccumulator(int line) {
  if (line < 0) throw Error("Invalid index for Get Accumulator");
  auto it = std::lower_bound(items_.begin(), items_.end(), line,
                             [](const TNewAccumulator& a, int l) { return a.line < l; });
  if (it == items_.end() || it->line != line) {
    TNewAccumulator a;
    a.line = line;
    it = items_.insert(it, a);
  }
  return *it;
}

const TNewAccumulator* TNewAccumulators::Find(int line) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), line,
                             [](const TNewAccumulator& a, int l) { return a.line < l; });
  return it != items_.end() && it->line == line ? &*it : nullptr;
}

Money TNewAccumulators::ValueOfLine(int line) const {
  const TNewAccumulator* a = Find(line);
  return a ? a->Value() : Money();
}

// An unknown name throws, but a known line the set has never touched reads as 0.
Money TNewAccumulators::ValueByName(const TNewAccumulatorController& registry,
                                    std::string_view name) const {
  const int line = registry.LineOf(name);
  if (line < 0) throw Error("Invalid index for Get Accumulator");
  return ValueOfLine(line);
}

// copyOfAmount follows amount after every add.
void TNewAccumulators::AddToLine(int line, Money amount) {
  TNewAccumulator& a = GetAccumulator(line);
  a.amount += amount;
  a.copyOfAmount = a.amount;
}

// An unknown name gives line -1, which makes GetAccumulator throw.
void TNewAccumulators::Add(const TNewAccumulatorController& registry, std::string_view name,
                           Money amount) {
  AddToLine(registry.LineOf(name), amount);
}

// Items stay in the set with their line numbers; only their values are zeroed.
void TNewAccumulators::Reset() {
  for (auto& a : items_)
    a.amount = a.copyOfAmount = a.allocatedOut = a.allocatedOutBeforeStep = Money();
}

// Lines past the registry's size are zeroed too; disabled lines keep their values.
void TNewAccumulators::ResetEnabled(const TNewAccumulatorController& registry) {
  for (auto& a : items_)
    if (a.line >= static_cast<int>(registry.Lines().size()) || registry.IsEnabled(a.line))
      a.amount = a.copyOfAmount = a.allocatedOut = a.allocatedOutBeforeStep = Money();
}

// Uses Value, so an account whose money was all allocated out reads as zero.
bool TNewAccumulators::AnyNonZero() const {
  return std::any_of(items_.begin(), items_.end(),
                     [](const TNewAccumulator& a) { return !a.Value().IsZero(); });
}

// Example: amount 1000, allocatedOut 0. Two 25 % moves in one step each take 250 of the base of
// 1000, leaving a value of 500. The next step's base is 500.
void TNewAccumulators::BeginAllocationStep() {
  for (auto& a : items_) a.allocatedOutBeforeStep = a.allocatedOut;
}

void TNewAccumulators::CopyAdd(const TNewAccumulatorController& registry,
                               const TNewAccumulators& other) {
  // Disabled lines and lines past the registry are skipped; Value is added, so money allocated out
  // is not copied.
  for (const auto& a : other.items_) {
    if (a.line >= static_cast<int>(registry.Lines().size()) || !registry.IsEnabled(a.line))
      continue;
    AddToLine(a.line, a.Value());
  }
}

void TNewAccumulators::MovePercentage(const TNewAccumulatorController& registry,
                                      TNewAccumulators& source, TNewAccumulators& target,
                                      Money percent, bool enabledOnly,
                                      const std::function<void(const MoveRecord&)>& report) {
  // For the same set nothing changes, but each visible line is still reported with a moved amount
  // of 0.
  const bool same = &source == &target;
  // Copy the line numbers first: creating a target line may move the source's storage
  // when both are the same set.
  std::vector<int> lines;
  for (const auto& a : source.items_) lines.push_back(a.line);
  for (int line : lines) {
    // Lines the registry does not know are moved even when enabledOnly is set, but they are never
    // reported.
    const bool known = line < static_cast<int>(registry.Lines().size());
    if (enabledOnly && known && !registry.IsEnabled(line)) continue;
    // The source item is looked up again after each target insert, because an insert may relocate
    // items_.
    const Money moved = PercentOf(source.GetAccumulator(line).MoveBase(), percent);
    TNewAccumulator& t = target.GetAccumulator(line);
    // Taken before the add, so the report shows the target's value before and after the move.
    const Money before = t.Value();
    if (!same) {
      t.amount += moved;
      t.copyOfAmount = t.amount;
      // The source keeps its amount: the move counts in allocatedOut, which lowers Value but
      // leaves MoveBase for this step unchanged.
      source.GetAccumulator(line).allocatedOut += moved;
    }
    // Hidden lines and lines the registry does not know are not reported.
    if (report && known && !registry.LineAt(line).hidden)
      report({std::to_string(line), registry.LineAt(line).name, before, same ? Money() : moved,
              target.GetAccumulator(line).Value()});
  }
}

void TNewAccumulators::ForEachVisible(
    const TNewAccumulatorController& registry,
    const std::function<void(const std::string& name, Money value)>& fn) const {
  for (const auto& a : items_) {
    // Lines past the registry are skipped; the rest are visited in line order because items_ is
    // sorted.
    if (a.line >= static_cast<int>(registry.Lines().size())) continue;
    const auto& l = registry.LineAt(a.line);
    if (!l.hidden) fn(l.name, a.Value());
  }
}

}  // namespace mb::reports::model
