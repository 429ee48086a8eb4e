// Books for allocation tests: the test company with a third department (300 Outreach) and
// a helper that runs a set on the account model for fund 01 over 2026.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../journal/engine_fixture.h"
#include "accounts/account_structure.h"
#include "allocations/allocation_run.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"

namespace mb::allocations::test {

using mb::test::EngineFixture;

inline Money M(const char* text) { return *Money::Parse(text); }

struct InstructionSpec {
  std::string group;
  const char* value = "0";
  double weight = -1;
  std::string designator = {};
};

class AllocationBooks : public ::testing::Test, public EngineFixture {
 protected:
  AllocationBooks() : EngineFixture(Shape::JournalEntry) {
    AddSegment(accounts::kCostCenter1Level, 300, "Outreach");
    for (int64_t oc : {1010, 5010, 6010, 6100}) Link(1, 300, oc);
  }

  // Debits one account and credits another in 2026.
  void Entry(const std::string& debit, const std::string& credit, const std::string& amount) {
    static int n = 0;
    ASSERT_GT(Save(Date::Ymd(2026, 3, 1), "A" + std::to_string(++n), 0,
                   {{Account(debit), amount, "debit"}, {Account(credit), "-" + amount, "credit"}}),
              0)
        << Prompts().LastText();
  }

  static void AddParameter(TPostCostsSet& set, int oid, const std::string& name, const char* method,
                           const std::string& pool, Area area,
                           const std::vector<InstructionSpec>& instructions) {
    TAllocationParameter p;
    p.oid = oid;
    p.method = TMethodFactory::Make(method);
    p.method->description = name;
    p.method->poolGroup = set.HandleOf(pool);
    p.method->area = area;
    for (const auto& s : instructions) {
      TAbstractAllocationInstruction i;
      i.benefittingGroup = set.HandleOf(s.group);
      i.costCenterGroup = s.group;
      i.value = M(s.value);
      i.weight = s.weight;
      i.accountDesignator = s.designator;
      p.method->instructions.push_back(std::move(i));
    }
    set.parameters.push_back(std::move(p));
  }

  reports::model::TMirabookAccountList& List() {
    if (!list_) {
      list_ = std::make_unique<reports::model::TMirabookAccountList>(Services(), registry_);
      list_->LoadSegments();
      list_->LoadAccounts();
    }
    return *list_;
  }

  // Pours 2026 into "Actual Activity" and the parameters' accumulators, then (unless
  // applyNothing) applies the set to fund 01.
  WorksheetReport Allocate(TPostCostsSet& set, bool apply = true) {
    auto& list = List();
    registry_.Clear();
    list.ClearAccumulators();
    const Date from = Date::Ymd(2026, 1, 1), to = Date::Ymd(2026, 12, 31);
    registry_.Register("Actual Activity", {from, to});
    reports::model::TAccumRuleList rules;
    for (const auto& p : set.parameters) rules.Add(p.Description(), from, to);
    RegisterParameterAccumulators(set, rules, registry_);
    params_ = reports::model::TAbstractFinancialParams::MakeNew(1);
    params_->startDate = from;
    params_->endDate = to;
    params_->company = reports::model::RunCompany::Of(Services());
    params_->SetOption(reports::model::kExplicitDateRange);
    list.PostOpeningBalances(*params_);
    reports::model::JournalRowSource journal(Books());
    list.Run(journal, *params_);
    WorksheetReport w;
    if (apply)
      w = ApplyAllocationSet(set, list, Segment(accounts::kFundLevel, 1), "General Fund", "2026");
    registry_.SetCurrentAccumulator("Actual Activity");
    return w;
  }

  // The "Actual Activity" value of an account by its number text; 0 when the model has none.
  Money Amount(const std::string& number) {
    for (const auto& a : List().Accounts())
      if (a->AccountNumberText() == number) return a->ValueByName("Actual Activity");
    return Money();
  }
  // The sum of the values of every revenue or expense account.
  Money Total(int type) {
    Money sum;
    for (const auto& a : List().Accounts())
      if (a->TypeCode() == type) sum += a->ValueByName("Actual Activity");
    return sum;
  }

  reports::model::TNewAccumulatorController registry_;
  std::unique_ptr<reports::model::TMirabookAccountList> list_;
  std::unique_ptr<reports::model::TAbstractFinancialParams> params_;
};

}  // namespace mb::allocations::test
