// Allocation methods and sets applied to the account model: the methods' percentages,
// weights and validators, the moves on the books, excluded object codes, designators,
// shared benefitting groups, and what several parameters leave behind.
#include <gtest/gtest.h>

#include "allocation_fixture.h"
#include "allocations/allocated_reports.h"
#include "core/errors.h"

namespace mb::allocations::test {
namespace {

// Each factory name is expected to build a method whose Number() is its position in MethodNames()
// plus one. Only method 5, "Total by Specific Account", needs a designator. An unknown method name
// and an unknown area text each throw, and the message quotes the text that was refused.
TEST(AllocationMethods, FactoryListsItsMethodsInOrderAndRefusesOthers) {
  EXPECT_EQ(TMethodFactory::MethodNames(),
            (std::vector<std::string>{"Direct Cost", "Direct Revenue", "Fixed Numeric Value",
                                      "Fixed Percentage", "Total by Specific Account",
                                      "Weighted Average"}));
  EXPECT_EQ(TMethodFactory::DefaultMethodName(), "Direct Cost");
  // MethodNames() is read again on each pass, so the loop checks every name the factory lists
  // against the method it builds.
  for (size_t i = 0; i < TMethodFactory::MethodNames().size(); ++i) {
    auto m = TMethodFactory::Make(TMethodFactory::MethodNames()[i]);
    EXPECT_EQ(m->Number(), static_cast<int>(i) + 1);
    EXPECT_EQ(m->Name(), TMethodFactory::MethodNames()[i]);
    // NeedsDesignator takes a name rather than a method, so it is asked about the name that the
    // built method reports.
    EXPECT_EQ(TMethodFactory::NeedsDesignator(m->Name()), m->Number() == 5);
  }
  // FAIL() runs only when Make returns instead of throwing. The catch then checks that the message
  // carries the name in double quotes.
  try {
    TMethodFactory::Make("Even Split");
    FAIL();
  } catch (const EMethodFactoryException& e) {
    EXPECT_STREQ(e.what(), "Unregistered MethodName: \"Even Split\"");
  }
  // AreaFromText is the same mapping of text to Area that a set file's "DefaultArea=Revenue Only"
  // line relies on.
  EXPECT_EQ(AreaFromText("Revenue Only"), Area::Revenue);
  try {
    AreaFromText("Assets Only");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid Adjustment Type Assets Only");
  }
}

// Validate returns an optional refusal message, and an empty optional means the total is accepted.
// Only a fixed percentage above 100 is refused. Exactly 100 passes. A fixed numeric value or a
// weighted average passes at any size, here 100.5 and 5000.
TEST(AllocationMethods, ValidatorRefusesAFixedPercentageAboveOneHundred) {
  struct Case {
    const char* method;
    const char* total;
    bool accepted;
  } cases[] = {{kFixedPercentage, "100.5", false},
               {kFixedPercentage, "100", true},
               {kFixedPercentage, "40", true},
               {kFixedNumericValue, "100.5", true},
               {kWeightedAverage, "5000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.total);
    const auto refusal = TMethodFactory::Validate(c.method, M(c.total));
    // A refusal that holds a message means the total was refused, so !refusal has to match the
    // case's accepted flag.
    EXPECT_EQ(!refusal, c.accepted);
    // The refusal text says "less than 100.0%", yet the case of exactly 100 is accepted, so the
    // text is compared as it stands.
    if (refusal) EXPECT_EQ(*refusal, "Total must be less than 100.0%");
  }
}

// WeightedValue scales a value by weight / LargestWeight() when the weight is positive, and it
// returns a zero or negative weight's value unchanged. Percentages() divides each weighted value
// by the sum of all weighted values: 50 + 100 + 100 + 30 = 280.
TEST(AllocationMethods, WeightsScaleByTheLargestAndAZeroWeightLeavesTheValue) {
  TWeightedAverageMethod m;
  // The lambda appends a fresh instruction with only its value and weight set.
  auto add = [&](const char* value, double weight) {
    TAbstractAllocationInstruction i;
    i.value = M(value);
    i.weight = weight;
    m.instructions.push_back(i);
  };
  add("100", 2);  // 100 x 2 / 4 = 50
  add("100", 0);  // unweighted: 100
  add("100", 4);  // 100
  add("30", -1);  // never set: 30
  // The weights 0 and -1 lose to 4, so the largest weight is 4 and the first value scales by 2 /
  // 4.
  EXPECT_EQ(m.LargestWeight(), 4);
  std::vector<Money> weighted;
  for (const auto& i : m.instructions) weighted.push_back(m.WeightedValue(i));
  EXPECT_EQ(weighted, (std::vector<Money>{M("50"), M("100"), M("100"), M("30")}));
  // 50 / 280 = 17.857142..%, rounded to ten-thousandths of a percent.
  const auto p = m.Percentages();
  EXPECT_EQ(p[0], M("17.8571"));
  // 100 / 280 x 100 = 35.714285..., which rounds to 35.7143. The third instruction has the same
  // weighted value and so the same share.
  EXPECT_EQ(p[1], M("35.7143"));
  // 30 / 280 x 100 = 10.714285..., which rounds to 10.7143.
  EXPECT_EQ(p[3], M("10.7143"));

  // Two default instructions have weighted values summing to zero. Percentages() then returns a
  // zero for each instruction rather than dividing by the zero sum.
  TFixedNumericMethod zero;
  zero.instructions.resize(2);
  EXPECT_EQ(zero.Percentages(), (std::vector<Money>{Money(), Money()}));
}

// The fixture adds nothing to AllocationBooks. It gives the tests Entry, AddParameter, Allocate,
// Amount, Total and the account list under a shorter name.
class AllocationRun : public AllocationBooks {};

// Entry debits its first account and credits its second. So the pool's salary account 01-100-6010
// holds 1000, and the bank account holds -1000.
TEST_F(AllocationRun, FixedValuesSplitThePoolAndTheWorksheetRecordsEachMove) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  TPostCostsSet set;
  set.setName = "Overhead";
  // AddParameter takes the set, the parameter's oid, its description, the method, the pool group,
  // the area and one brace list per instruction. For a fixed numeric value the list gives the
  // group and the value. Values 30 and 10 give shares of 30/40 = 75% and 10/40 = 25%.
  AddParameter(set, 1, "Admin salaries", kFixedNumericValue, "100", Area::Both,
               {{"200", "30"}, {"300", "10"}});
  const WorksheetReport w = Allocate(set);
  // 75% of the 1000 pool is 750 for group 200, and 25% is 250 for group 300, on the same object
  // code 6010.
  EXPECT_EQ(Amount("01-200-6010"), M("750"));
  EXPECT_EQ(Amount("01-300-6010"), M("250"));
  EXPECT_EQ(Amount("01-100-6010"), Money());
  EXPECT_EQ(Amount("01-100-1010"), M("-1000"));  // balance-sheet accounts never move
  // The pool account reads zero through its Balance() as well as through Amount.
  EXPECT_EQ(List().FindAccount(Account("01-100-6010"))->Balance(), Money());

  EXPECT_EQ(w.setName, "Overhead");
  ASSERT_EQ(w.moves.size(), 2u);  // the hidden accumulator is never reported
  // The first move is group 200's share. Its source amount is the full 1000, and its allocated
  // amount is the 75% that was moved.
  const WorksheetMove& m = w.moves[0];
  EXPECT_EQ(m.accumulatorName, "Actual Activity");
  EXPECT_EQ(m.parameterName, "Admin salaries");
  EXPECT_EQ(m.usingMethod, "Fixed Numeric Value");
  EXPECT_EQ(m.primary, "100");
  EXPECT_EQ(m.benefittingCenter, "200");
  // The display form joins the group key and its name with one space.
  EXPECT_EQ(m.benefittingCenterDisplay, "200 Programs");
  EXPECT_EQ(m.percentage, M("75"));
  EXPECT_EQ(m.objectCode, 6010);
  EXPECT_EQ(m.allocatedAmount, M("750"));
  EXPECT_EQ(m.sourceAmount, M("1000"));
  EXPECT_FALSE(m.revenue);
}

// With Direct Cost, each benefitting group's base is that group's expense read from the journal,
// and the instructions' own values are ignored. When every base is zero, nothing moves.
TEST_F(AllocationRun, DirectCostBasesComeFromTheJournalAndAllZeroBasesMoveNothing) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  TPostCostsSet none;
  AddParameter(none, 1, "By cost", kDirectCost, "100", Area::Expense, {{"200"}, {"300"}});
  // Groups 200 and 300 have no expense yet, so both bases are zero. The run reports no moves, and
  // the pool keeps its 1000.
  EXPECT_TRUE(Allocate(none).moves.empty());
  EXPECT_EQ(Amount("01-100-6010"), M("1000"));

  Entry("01-200-6100", "01-200-1010", "300.00");
  Entry("01-300-6100", "01-300-1010", "100.00");
  // This entry puts 999 of revenue in group 200. The base still counts only the 300 and 100 of
  // expense.
  Entry("01-200-1010", "01-200-5010", "999.00");  // revenue is no base of direct cost
  TPostCostsSet set;
  AddParameter(set, 1, "By cost", kDirectCost, "100", Area::Expense, {{"200"}, {"300"}});
  // Bases of 300 and 100 give shares of 75% and 25% of the 1000 pool, so group 200 receives 750
  // and group 300 receives 250.
  Allocate(set);
  // Allocate writes each base it found back into the instruction's value, here 300 for group 200.
  EXPECT_EQ(set.parameters[0].method->instructions[0].value, M("300"));
  EXPECT_EQ(Amount("01-200-6010"), M("750"));
  EXPECT_EQ(Amount("01-300-6010"), M("250"));
  // The parameter is Expense only, so the 999 of revenue neither counts toward the base nor moves.
  EXPECT_EQ(Amount("01-200-5010"), M("999"));
}

TEST_F(AllocationRun, AreaExclusionAndDesignatorDecideWhatMoves) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  Entry("01-100-6100", "01-100-1010", "400.00");
  Entry("01-100-1010", "01-100-5010", "200.00");
  // Supplies never move; salaries carry the SALARIES designator.
  Books().Execute(
      "UPDATE \"Segments\" SET \"Exclude From Allocations\" = 1 WHERE \"PKey_Segment\" = :h",
      {{"h", Value(Segment(accounts::kObjectCodeLevel, 6100))}});
  // The designator flag is set on the 6010 object-code segment, in the same way the exclusion flag
  // was set on 6100 just above.
  Books().Execute("UPDATE \"Segments\" SET \"Allocate Salaries\" = 1 WHERE \"PKey_Segment\" = :h",
                  {{"h", Value(Segment(accounts::kObjectCodeLevel, 6010))}});
  Entry("01-200-6010", "01-200-1010", "60.00");
  Entry("01-200-6100", "01-200-1010", "500.00");  // no designator: not in the base
  Entry("01-300-6010", "01-300-1010", "20.00");

  TPostCostsSet set;
  // For Total by Specific Account, the instruction lists give the group, a value, a weight and the
  // designator. The value is "0" because the base is read from the books. The base is group 200's
  // 60 and group 300's 20 on designated accounts, which gives shares of 60/80 = 75% and 20/80 =
  // 25%.
  AddParameter(set, 1, "Salaries", kTotalBySpecificAccount, "100", Area::Expense,
               {{"200", "0", -1, "SALARIES"}, {"300", "0", -1, "SALARIES"}});
  Allocate(set);
  EXPECT_EQ(set.parameters[0].method->instructions[0].value, M("60"));
  EXPECT_EQ(Amount("01-100-6010"), Money());
  // Group 200 ends with its own 60 plus 75% of the pool's 1000 salaries, so 60 + 750 = 810. Group
  // 300 ends with 20 + 250 = 270.
  EXPECT_EQ(Amount("01-200-6010"), M("810"));
  EXPECT_EQ(Amount("01-300-6010"), M("270"));
  EXPECT_EQ(Amount("01-100-6100"), M("400"));  // excluded from allocations
  EXPECT_EQ(Amount("01-100-5010"), M("200"));  // revenue is outside the area
}

// Two instructions for group 200, at 30% and 20%, each move their share into the same accounts, so
// 300 + 200 = 500. Each instruction is still reported as its own move.
TEST_F(AllocationRun, TwoInstructionsForOneGroupBothAddToItsAccounts) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  TPostCostsSet set;
  AddParameter(set, 1, "Twice", kFixedPercentage, "100", Area::Both,
               {{"200", "30"}, {"200", "20"}, {"300", "50"}});
  const WorksheetReport w = Allocate(set);
  EXPECT_EQ(Amount("01-200-6010"), M("500"));
  EXPECT_EQ(Amount("01-300-6010"), M("500"));
  EXPECT_EQ(Amount("01-100-6010"), Money());
  EXPECT_EQ(w.moves.size(), 3u);
}

// The fixed percentages total 90, so 600 and 300 move and the remaining 10%, 100, stays on the
// pool account.
TEST_F(AllocationRun, AFixedPercentageBelowOneHundredLeavesTheRestInThePool) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  TPostCostsSet set;
  AddParameter(set, 1, "Part", kFixedPercentage, "100", Area::Both, {{"200", "60"}, {"300", "30"}});
  Allocate(set);
  EXPECT_EQ(Amount("01-200-6010"), M("600"));
  EXPECT_EQ(Amount("01-300-6010"), M("300"));
  EXPECT_EQ(Amount("01-100-6010"), M("100"));
  // Total(8) is still the 1000 that was entered, so splitting the pool moves amounts without
  // changing that total.
  EXPECT_EQ(Total(8), M("1000"));
}

// Three parameters run in order, and each one sees the balances the earlier ones left. The revenue
// and expense totals must be the same after the run as before it.
TEST_F(AllocationRun, TwoParametersCreateAndLoseNothingAndMoveOnlyWhatIsLeft) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  Entry("01-100-1010", "01-100-5010", "800.00");
  Entry("01-200-6100", "01-200-1010", "300.00");
  // An empty set is run before the totals are read. The totals after the real set are compared
  // with these.
  Allocate(*std::make_unique<TPostCostsSet>(), false);
  const Money revenueBefore = Total(7), expenseBefore = Total(8);

  TPostCostsSet set;
  // The first moves all of department 100 to 200; the second then finds 100 empty and
  // moves half of 200 (what the first left there included) to 300.
  AddParameter(set, 1, "First", kFixedNumericValue, "100", Area::Both, {{"200", "1"}});
  AddParameter(set, 2, "Second", kFixedPercentage, "100", Area::Both, {{"300", "100"}});
  // Tracing the run: the first parameter moves all of group 100, 1000 of 6010 and 800 of 5010, to
  // group 200. The second finds group 100 empty and moves nothing to 300. The third splits group
  // 200's expense of 1000 (6010) and 300 (6100) half to 300 and half back to 200, which gives 500
  // and 150 to each. Group 200's 800 of revenue stays, because the third parameter is Expense
  // only.
  AddParameter(set, 3, "Third", kFixedPercentage, "200", Area::Expense,
               {{"300", "50"}, {"200", "50"}});
  Allocate(set);
  EXPECT_EQ(Total(7), revenueBefore);
  EXPECT_EQ(Total(8), expenseBefore);
  EXPECT_EQ(Amount("01-100-6010"), Money());
  EXPECT_EQ(Amount("01-100-5010"), Money());
  EXPECT_EQ(Amount("01-200-5010"), M("800"));
  EXPECT_EQ(Amount("01-300-5010"), Money());  // the second parameter found nothing to move
  EXPECT_EQ(Amount("01-200-6010"), M("500"));
  EXPECT_EQ(Amount("01-300-6010"), M("500"));
  EXPECT_EQ(Amount("01-300-6100"), M("150"));
  // After Actual Activity is made the current accumulator, the Balance() of all accounts must add
  // up to the same amount as reading that accumulator by name.
  registry_.SetCurrentAccumulator("Actual Activity");
  Money balances;
  for (const auto& a : List().Accounts()) balances += a->Balance();
  Money values;
  for (const auto& a : List().Accounts()) values += a->ValueByName("Actual Activity");
  EXPECT_EQ(balances, values);
}

// Rules are matched to parameters by description. The only rule here is named "Another", so
// "Ruleless" has none, and registration throws. Applying the set without registering its
// accumulators throws as well.
TEST_F(AllocationRun, AParameterWithoutARuleStopsTheRun) {
  TPostCostsSet set;
  AddParameter(set, 1, "Ruleless", kDirectCost, "100", Area::Both, {{"200"}});
  reports::model::TAccumRuleList rules;
  rules.Add("Another", Date::Ymd(2026, 1, 1), Date::Ymd(2026, 12, 31));
  try {
    RegisterParameterAccumulators(set, rules, registry_);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "You have not set an accumulator rule for one of your parameters");
  }
  EXPECT_THROW(ApplyAllocationSet(set, List(), 1, "General Fund", ""), Error);
}

// Allocate stops with an error that quotes any benefitting group key missing from the chart, here
// "999".
TEST_F(AllocationRun, AGroupTheChartDoesNotHoldIsNamedInTheError) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  TPostCostsSet set;
  AddParameter(set, 1, "Lost", kFixedNumericValue, "100", Area::Both, {{"999", "1"}});
  try {
    Allocate(set);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The cost center group \"999\" is not in the chart of accounts");
  }
}

// A statement built with a null set is compared with one built with a set that moves nothing. Page
// by page, their subheadings, captions and amounts must match.
TEST_F(AllocationRun, ASetThatMovesNothingLeavesTheStatementAsItWas) {
  Entry("01-100-6010", "01-100-1010", "1000.00");
  Entry("01-100-1010", "01-100-5010", "800.00");
  AllocatedStatementOptions o;
  o.from = Date::Ymd(2026, 1, 1);
  o.to = Date::Ymd(2026, 12, 31);
  // Both of these assignments set byCostCenterGroup to true first and then set byFund to the same
  // value.
  o.byFund = o.byCostCenterGroup = true;
  const auto plain = BuildAllocatedStatement(Services(), nullptr, o);
  TPostCostsSet set;
  set.fundName = "General Fund";
  // Direct revenue of departments without revenue: every base is 0.
  AddParameter(set, 1, "By revenue", kDirectRevenue, "100", Area::Both, {{"200"}, {"300"}});
  // The rule is named after the parameter's description and covers the statement's dates. Without
  // it, the build stops, as the end of this test shows.
  o.rules.Add("By revenue", o.from, o.to);
  const auto allocated = BuildAllocatedStatement(Services(), &set, o);
  EXPECT_TRUE(allocated.worksheet.moves.empty());
  // The page count is checked with ASSERT, so the page loop below never indexes past the shorter
  // list.
  ASSERT_EQ(allocated.statement.pages.size(), plain.statement.pages.size());
  for (size_t p = 0; p < plain.statement.pages.size(); ++p) {
    const auto& a = allocated.statement.pages[p];
    const auto& b = plain.statement.pages[p];
    EXPECT_EQ(a.subHeading, b.subHeading);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (size_t i = 0; i < a.lines.size(); ++i) {
      EXPECT_EQ(a.lines[i].caption, b.lines[i].caption);
      EXPECT_EQ(a.lines[i].amounts, b.lines[i].amounts);
    }
  }
  // A worksheet with no moves still makes one page holding a single line.
  const auto empty = WorksheetStatement(allocated.worksheet, CrossTab::AllocatedFrom);
  ASSERT_EQ(empty.pages.size(), 1u);
  EXPECT_EQ(empty.pages[0].lines.size(), 1u);  // "Nothing was allocated"

  // The same run without a range for the parameter stops with the rule message.
  o.rules = {};
  try {
    BuildAllocatedStatement(Services(), &set, o);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "You have not set an accumulator rule for one of your parameters");
  }
}

}  // namespace
}  // namespace mb::allocations::test
