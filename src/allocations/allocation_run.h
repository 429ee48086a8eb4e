// Applying an allocation set to the account model of a report run.
//
// A report run that allocates:
//   1. registers its own accumulators, then RegisterParameterAccumulators: one hidden
//      accumulator per parameter, named by the parameter's accumulator key, with the rule
//      stored under the parameter's name (none stops the run with kNoRuleMessage);
//   2. pours the opening balances and the journal (and budgets) into the accounts;
//   3. ApplyAllocationSet: the parameters' accumulators are disabled so that they are not
//      moved themselves, then every parameter runs in file order on the accounts as the
//      earlier ones left them; each move of a report accumulator becomes a worksheet row;
//   4. builds its lines from the accounts as the moves left them.
// Nothing is written to the books.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "allocations/allocation_set.h"
#include "reports/model/account_list.h"

namespace mb::allocations {

// One move of the worksheet report (a row of mdDetail).
struct WorksheetMove {
  std::string accumulatorName;
  std::string parameterName;
  std::string primary;  // the pool group's key
  bool revenue = false;
  std::string usingMethod;
  std::string benefittingCenter;  // the benefitting group's key
  Money percentage;
  int64_t objectCode = 0;  // number
  std::string objectCodeName;
  Money allocatedAmount;
  int64_t hFundBenefitting = 0;
  int64_t hCenterBenefitting = 0;
  Money sourceAmount;  // the source account's value before the move
  std::string benefittingCenterDisplay;
  std::string primaryCenterDisplay;
};

struct WorksheetReport {
  std::string setName;
  std::string periodText;
  std::vector<WorksheetMove> moves;
};

// Gives every parameter its rule from the list (by parameter name) and registers its hidden
// accumulator. Throws mb::Error kNoRuleMessage when a parameter has no rule.
void RegisterParameterAccumulators(TPostCostsSet& set, const model::TAccumRuleList& rules,
                                   model::TNewAccumulatorController& registry);

// The cost-centre group of a key text ("100", "100-20") in the model, created when the
// chart has its cost centres but no account of that combination yet; nullptr when a
// number is not a cost centre of the chart.
const model::TqxCostCenterGroup* GroupOfKey(model::TMirabookAccountList& list,
                                            const std::string& key);
// The key text of a group; "" for the group of empty cost centres (system accounts).
std::string KeyOfGroup(const model::TqxCostCenterGroup& g);

// The account API of a run (TPostCostAccountsAPI) over an account list.
class ModelAccountsApi final : public TPostCostAccountsAPI {
 public:
  ModelAccountsApi(model::TMirabookAccountList& list, const TPostCostsSet& set,
                   WorksheetReport& worksheet);
  Money Base(int64_t fund, int64_t group, int typeFilter, const std::string& designator,
             const std::string& accumulatorKey) override;
  void Begin() override;
  void Distribute(const std::string& description, int64_t fund, int methodNumber, Area area,
                  Money percentage, int64_t benefittingGroup, int64_t poolGroup) override;
  void End() override {}

 private:
  // Throws mb::Error naming the key when it is not a group of the chart.
  const model::TqxCostCenterGroup& Group(int64_t handle);
  model::TMirabookAccountList& list_;
  const TPostCostsSet& set_;
  WorksheetReport& worksheet_;
};

// Runs the set for one fund on accounts the journal was poured into (step 3). The
// parameters' accumulators must have been registered (RegisterParameterAccumulators);
// the registry's current accumulator is left unset. Returns what moved.
WorksheetReport ApplyAllocationSet(TPostCostsSet& set, model::TMirabookAccountList& list,
                                   int64_t fundHandle, const std::string& fundName,
                                   const std::string& periodText);

}  // namespace mb::allocations
