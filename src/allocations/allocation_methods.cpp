/*
 * Parameters run in three steps: journal methods first refresh each instruction's value from the
 * parameter's accumulator, then weights scale the values, then each instruction becomes a
 * percentage of the pool. Run takes a parameter through those steps and hands each share to the
 * account API, bracketed by Begin and End. The factory maps the six method names to their classes
 * and checks a method's total of values.
 */
#include "allocations/allocation_methods.h"

#include <cmath>

#include "core/format.h"

namespace mb::allocations {

const std::vector<std::string>& AreaTexts() {
  static const std::vector<std::string> texts{"Both Revenue and Expense", "Revenue Only",
                                              "Expense Only"};
  return texts;
}

// Area's numbers start at 1, so Both, Revenue and Expense take the texts at indexes 0, 1 and 2.
const char* AreaText(Area a) { return AreaTexts().at(static_cast<size_t>(a) - 1).c_str(); }

Area AreaFromText(std::string_view text) {
  const auto& texts = AreaTexts();
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) return static_cast<Area>(i + 1);
  throw Error(Sprintf("Invalid Adjustment Type %s", std::string(text)));
}

double TAbstractMethod::LargestWeight() const {
  double largest = -1;
  for (const auto& i : instructions)
    if (i.weight > largest) largest = i.weight;
  return largest;
}

Money TAbstractMethod::WeightedValue(const TAbstractAllocationInstruction& i) const {
  // A weight of 0 and an unset weight (negative) both leave the value as it is.
  const double largest = LargestWeight();
  // Weights are relative to the largest one: value 200 with weight 2 and value 100 with weight 1
  // give 200 and 100 × 1 / 2 = 50.
  if (i.weight <= 0 || largest <= 0) return i.value;
  const long double raw =
      static_cast<long double>(i.value.Raw()) * i.weight / static_cast<long double>(largest);
  return Money::FromRaw(static_cast<int64_t>(std::nearbyintl(raw)));
}

std::vector<Money> TAbstractMethod::Percentages() const {
  Money total;
  std::vector<Money> weighted;
  for (const auto& i : instructions) {
    weighted.push_back(WeightedValue(i));
    total += weighted.back();
  }
  std::vector<Money> out;
  // Fixed percentages are the shares themselves: a total below 100 leaves the rest in the
  // pool. Above 100 (refused by the validator, possible in a hand-edited file) they are
  // scaled to the total like any other values, so the pool never gives more than it has.
  if (Number() == 4 && total <= Money::FromUnits(100)) return weighted;
  for (Money w : weighted)
    out.push_back(total.IsZero() ? Money() : w.MulDiv(100 * Money::kScale, total.Raw()));
  return out;
}

void TAbstractMethod::Run(TPostCostAccountsAPI& api, const std::string& accumulatorKey) {
  // The bases have to be refreshed here, before the weighted total and the percentages are read
  // from the values.
  if (ComputesFromJournal()) {
    // Only method 5 limits its base to accounts carrying the instruction's designator; the other
    // journal methods pass an empty designator.
    const bool byDesignator = Number() == 5;
    for (auto& i : instructions)
      i.value = api.Base(fund, i.benefittingGroup, TypeFilter(),
                         byDesignator ? i.accountDesignator : std::string(), accumulatorKey);
  }
  totalOfBases = Money();
  for (const auto& i : instructions) totalOfBases += WeightedValue(i);
  const std::vector<Money> percentages = Percentages();
  api.Begin();
  for (size_t k = 0; k < instructions.size(); ++k)
    api.Distribute(description, fund, Number(), area, percentages[k],
                   instructions[k].benefittingGroup, poolGroup);
  api.End();
}

const std::vector<std::string>& TMethodFactory::MethodNames() {
  static const std::vector<std::string> names{
      kDirectCost,      kDirectRevenue,          kFixedNumericValue,
      kFixedPercentage, kTotalBySpecificAccount, kWeightedAverage};
  return names;
}

bool TMethodFactory::IsRegistered(std::string_view name) {
  for (const auto& n : MethodNames())
    if (n == name) return true;
  return false;
}

std::unique_ptr<TAbstractMethod> TMethodFactory::Make(std::string_view name) {
  if (name == kDirectCost) return std::make_unique<TDirectCostMethod>();
  if (name == kDirectRevenue) return std::make_unique<TDirectRevenueMethod>();
  if (name == kFixedNumericValue) return std::make_unique<TFixedNumericMethod>();
  if (name == kFixedPercentage) return std::make_unique<TFixedPercentageMethod>();
  if (name == kTotalBySpecificAccount) return std::make_unique<TTotalBySpecificAccountMethod>();
  if (name == kWeightedAverage) return std::make_unique<TWeightedAverageMethod>();
  // An empty or unknown MethodName from a set file stops the load here.
  throw EMethodFactoryException(Sprintf("Unregistered MethodName: \"%s\"", std::string(name)));
}

bool TMethodFactory::NeedsDesignator(std::string_view name) {
  return name == kTotalBySpecificAccount;
}

std::optional<std::string> TMethodFactory::Validate(std::string_view name, Money total) {
  if (name == kFixedPercentage && total > Money::FromUnits(100))
    return std::string("Total must be less than 100.0%");
  return std::nullopt;
}

}  // namespace mb::allocations
