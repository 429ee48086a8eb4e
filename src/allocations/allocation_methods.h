// Allocation methods: how a parameter finds the base of each benefitting cost-centre group
// and turns the bases into percentages of the pool.
//
// A parameter's method holds the pool cost-centre group, the area it moves (revenue,
// expense or both) and one instruction per benefitting group. Running it:
//   1. journal methods set every instruction's value to its base, read from the
//      parameter's own accumulator (expense, revenue, or revenue and expense carrying a
//      designator); the other methods keep the values typed in;
//   2. an instruction with a positive weight has its value scaled by weight / the largest
//      weight (rounded); one without a weight keeps its value;
//   3. each instruction's percentage is its weighted value / the total x 100 (0 when the
//      total is 0) - for "Fixed Percentage" with a total of at most 100 the value itself,
//      so that a total below 100 leaves the rest in the pool - and the pool's accounts move
//      that share to the benefitting group.
// Every instruction moves its own rounded share, so rounding differences stay in the pool.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/money.h"

namespace mb::allocations {

inline constexpr const char* kDirectCost = "Direct Cost";
inline constexpr const char* kDirectRevenue = "Direct Revenue";
inline constexpr const char* kFixedNumericValue = "Fixed Numeric Value";
inline constexpr const char* kFixedPercentage = "Fixed Percentage";
inline constexpr const char* kTotalBySpecificAccount = "Total by Specific Account";
inline constexpr const char* kWeightedAverage = "Weighted Average";

// The accounts a parameter moves; the numbers are the type filters of the account model.
enum class Area { Both = 1, Revenue = 2, Expense = 3 };
// "Both Revenue and Expense", "Revenue Only", "Expense Only".
const std::vector<std::string>& AreaTexts();
const char* AreaText(Area a);
// Throws mb::Error "Invalid Adjustment Type %s" for any other text.
Area AreaFromText(std::string_view text);

// One benefitting cost-centre group of a parameter (TAbstractAllocationInstruction).
struct TAbstractAllocationInstruction {
  int64_t benefittingGroup = 0;  // handle of the group's key text
  std::string costCenterGroup;   // the group as shown
  std::string accountDesignator;
  Money value;
  double weight = -1;  // -1: not set
};

// What a method asks of the books it runs on.
class TPostCostAccountsAPI {
 public:
  virtual ~TPostCostAccountsAPI() = default;
  // The sum of the balances of the named accumulator over the accounts of a fund and
  // cost-centre group passing the type filter (and carrying the designator when given).
  virtual Money Base(int64_t fund, int64_t group, int typeFilter, const std::string& designator,
                     const std::string& accumulatorKey) = 0;
  virtual void Begin() = 0;
  // Moves percentage (25.0000 = 25 %) of the pool group's accounts of the area to the
  // benefitting group.
  virtual void Distribute(const std::string& description, int64_t fund, int methodNumber, Area area,
                          Money percentage, int64_t benefittingGroup, int64_t poolGroup) = 0;
  virtual void End() = 0;
};

class TAbstractMethod {
 public:
  virtual ~TAbstractMethod() = default;
  virtual const char* Name() const = 0;
  virtual int Number() const = 0;
  // Journal methods compute their bases; the type filter they read them with.
  virtual bool ComputesFromJournal() const { return false; }
  virtual int TypeFilter() const { return 0; }

  std::string description;
  int64_t poolGroup = 0;
  std::string allocatedCostCenter;
  Area area = Area::Both;
  int64_t fund = 0;
  Money totalOfBases;
  std::vector<TAbstractAllocationInstruction> instructions;

  // The largest positive weight of the instructions, or -1 when none has one.
  double LargestWeight() const;
  // The value scaled by weight / the largest weight when the instruction has a weight.
  Money WeightedValue(const TAbstractAllocationInstruction& i) const;
  // Step 3: the percentage of each instruction (0 each when the total is 0).
  std::vector<Money> Percentages() const;
  // Runs the method on the books: bases, weights, percentages, moves.
  void Run(TPostCostAccountsAPI& api, const std::string& accumulatorKey);
};

class TComputesFromJournalMethod : public TAbstractMethod {
 public:
  bool ComputesFromJournal() const override { return true; }
};

class TDirectCostMethod : public TComputesFromJournalMethod {
 public:
  const char* Name() const override { return kDirectCost; }
  int Number() const override { return 1; }
  int TypeFilter() const override { return 3; }
};
class TDirectRevenueMethod : public TComputesFromJournalMethod {
 public:
  const char* Name() const override { return kDirectRevenue; }
  int Number() const override { return 2; }
  int TypeFilter() const override { return 2; }
};
class TFixedNumericMethod : public TAbstractMethod {
 public:
  const char* Name() const override { return kFixedNumericValue; }
  int Number() const override { return 3; }
};
class TFixedPercentageMethod : public TAbstractMethod {
 public:
  const char* Name() const override { return kFixedPercentage; }
  int Number() const override { return 4; }
};
class TTotalBySpecificAccountMethod : public TComputesFromJournalMethod {
 public:
  const char* Name() const override { return kTotalBySpecificAccount; }
  int Number() const override { return 5; }
  int TypeFilter() const override { return 1; }
};
class TWeightedAverageMethod : public TAbstractMethod {
 public:
  const char* Name() const override { return kWeightedAverage; }
  int Number() const override { return 6; }
};

// The factory's refusal of a method name it does not know.
class EMethodFactoryException : public Error {
 public:
  using Error::Error;
};

class TMethodFactory {
 public:
  // The six names in their order.
  static const std::vector<std::string>& MethodNames();
  static std::string DefaultMethodName() { return kDirectCost; }
  // Throws EMethodFactoryException "Unregistered MethodName: %s" (name quoted).
  static std::unique_ptr<TAbstractMethod> Make(std::string_view name);
  static bool IsRegistered(std::string_view name);
  // Only "Total by Specific Account" asks for an account designator.
  static bool NeedsDesignator(std::string_view name);
  // The method's check of a total of values: the refusal text, or nullopt when accepted.
  // "Fixed Percentage" refuses a total above 100 with "Total must be less than 100.0%".
  static std::optional<std::string> Validate(std::string_view name, Money total);
};

}  // namespace mb::allocations
