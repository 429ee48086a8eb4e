/*
 * Allocation sets are applied to an in-memory account model. Parameter accumulators are registered
 * first, then ApplyAllocationSet disables them and runs each parameter through ModelAccountsApi.
 * That API resolves group handles to cost-centre groups through the set's key texts and records
 * every non-zero move as a worksheet row. The key conversions go both ways: a group yields its
 * number text, and a key text is matched against the chart's segments.
 */
#include "allocations/allocation_run.h"

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/format.h"

namespace mb::allocations {

using model::TAbstractMirabookAccount;

void RegisterParameterAccumulators(TPostCostsSet& set, const model::TAccumRuleList& rules,
                                   model::TNewAccumulatorController& registry) {
  // Every rule is checked before anything is registered, so a missing rule throws without leaving
  // some accumulators registered.
  for (auto& p : set.parameters) {
    if (!rules.Contains(p.Description())) throw Error(kNoRuleMessage);
    p.rule = rules.Rule(p.Description());
  }
  for (auto& p : set.parameters) registry.Register(p.AccumulatorKey(), *p.rule, true);
}

std::string KeyOfGroup(const model::TqxCostCenterGroup& g) {
  // System accounts stand in a group of empty cost centres: no key, never allocated.
  for (int i = 0; i < 3; ++i)
    if (g.Center(i).Width() > 0 && g.Center(i).OwnHandle() <= 0) return {};
  return g.NumberText();
}

const model::TqxCostCenterGroup* GroupOfKey(model::TMirabookAccountList& list,
                                            const std::string& key) {
  auto& segments = list.Segments();
  for (const auto& g : segments.Groups())
    if (KeyOfGroup(*g) == key) return g.get();
  // A combination no account has yet: the key's numbers, one per used level.
  std::array<const model::TMirabookSegment*, 3> centers{};
  size_t pos = 0;
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    const int level = accounts::kCostCenter1Level + i;
    const model::TMirabookSegment* found = nullptr;
    int width = 0;
    for (const model::TMirabookSegment* s : segments.InLoadOrder())
      if (s->Level() == level) width = s->Width();
    if (width > 0) {
      // With two used levels, key "100-20" reads "100" (pos becomes 4), then "20" (no dash, pos
      // becomes 7 = size + 1); the unused third level gets a placeholder.
      if (pos > key.size()) return nullptr;
      const size_t dash = key.find('-', pos);
      const std::string part = key.substr(pos, dash == std::string::npos ? key.npos : dash - pos);
      pos = dash == std::string::npos ? key.size() + 1 : dash + 1;
      for (const model::TMirabookSegment* s : segments.InLoadOrder())
        if (s->Level() == level && s->OwnNumberText() == part) found = s;
      if (!found) return nullptr;
      any = true;
    } else {
      found = &segments.Placeholder(level, -1, width);
    }
    centers[static_cast<size_t>(i)] = found;
  }
  // The key must have at least one used level and must be fully consumed: "100-20-30" on a
  // two-level chart leaves pos at 7, which is not above size 9, so it is refused.
  if (!any || pos <= key.size()) return nullptr;
  return &segments.Group(centers[0], centers[1], centers[2]);
}

ModelAccountsApi::ModelAccountsApi(model::TMirabookAccountList& list, const TPostCostsSet& set,
                                   WorksheetReport& worksheet)
    : list_(list), set_(set), worksheet_(worksheet) {}

const model::TqxCostCenterGroup& ModelAccountsApi::Group(int64_t handle) {
  const std::string key = set_.KeyOf(handle);
  const auto* g = GroupOfKey(list_, key);
  if (!g) throw Error(Sprintf("The cost center group \"%s\" is not in the chart of accounts", key));
  return *g;
}

Money ModelAccountsApi::Base(int64_t fund, int64_t group, int typeFilter,
                             const std::string& designator, const std::string& accumulatorKey) {
  return list_.SumOfBalances(accumulatorKey, fund, Group(group).Handle(), typeFilter, designator);
}

void ModelAccountsApi::Begin() { list_.BeginAllocationStep(); }

void ModelAccountsApi::Distribute(const std::string& description, int64_t fund, int methodNumber,
                                  Area area, Money percentage, int64_t benefittingGroup,
                                  int64_t poolGroup) {
  const model::TqxCostCenterGroup& pool = Group(poolGroup);
  const model::TqxCostCenterGroup& target = Group(benefittingGroup);
  // The method number counts from 1 into the factory's name list.
  const char* method =
      TMethodFactory::MethodNames().at(static_cast<size_t>(methodNumber) - 1).c_str();
  list_.Distribute(
      fund, pool.Handle(), static_cast<int>(area), fund,
      {target.Center(0).OwnHandle(), target.Center(1).OwnHandle(), target.Center(2).OwnHandle()},
      percentage, true, std::string(description),
      [&](const TAbstractMirabookAccount& source, const TAbstractMirabookAccount& to,
          const model::MoveRecord& r) {
        // Accounts with nothing to move add no worksheet row.
        if (r.moved.IsZero()) return;
        WorksheetMove m;
        m.accumulatorName = r.name;
        m.parameterName = description;
        m.primary = KeyOfGroup(pool);
        // The revenue flag depends only on the source account's type code being 7.
        m.revenue = source.TypeCode() == 7;
        m.usingMethod = method;
        m.benefittingCenter = KeyOfGroup(target);
        m.percentage = percentage;
        m.objectCode = source.ObjectCode().Number();
        m.objectCodeName = source.ObjectCode().NumberNameText();
        m.allocatedAmount = r.moved;
        m.hFundBenefitting = to.Fund().Handle();
        m.hCenterBenefitting = target.Handle();
        // Adding the moved amount back to the source's current value gives the value it had before
        // the move.
        m.sourceAmount = source.ValueByName(r.name) + r.moved;
        m.benefittingCenterDisplay = target.NumberNameText();
        m.primaryCenterDisplay = pool.NumberNameText();
        worksheet_.moves.push_back(std::move(m));
      });
}

WorksheetReport ApplyAllocationSet(TPostCostsSet& set, model::TMirabookAccountList& list,
                                   int64_t fundHandle, const std::string& fundName,
                                   const std::string& periodText) {
  auto& registry = list.Registry();
  for (auto& p : set.parameters) {
    // A parameter without a rule or without a registered line stops the run before any accumulator
    // is disabled.
    if (!p.rule || registry.LineOf(p.AccumulatorKey()) < 0) throw Error(kNoRuleMessage);
    registry.DisableAccumulator(p.AccumulatorKey());
  }
  // The fund is stamped on every method, so each Base and Distribute call reads and moves this
  // fund only.
  set.SetFund(fundHandle, fundName);
  WorksheetReport worksheet;
  worksheet.setName = set.setName;
  ModelAccountsApi api(list, set, worksheet);
  // Parameters run in file order, and each one sees the balances the earlier moves left.
  for (auto& p : set.parameters) p.method->Run(api, p.AccumulatorKey());
  worksheet.periodText = periodText;
  return worksheet;
}

}  // namespace mb::allocations
