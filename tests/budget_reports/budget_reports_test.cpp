// The budget reports on the account model: budget against actual per period, year to date
// and year, the adjusted (display-sign) columns, the fiscal year's months, print groups,
// the chart's monthly amounts, the allocation hooks and the refusals.
#include <gtest/gtest.h>

#include "budget_fixture.h"
#include "core/errors.h"
#include "reports/budget/budget_report.h"
#include "reports/report_export.h"
#include "reports/statements/print_groups.h"

namespace mb::reports::budget {
namespace {

// Test shorthand that turns a literal amount into Money; the literals used are all valid.
Money M(const char* text) { return *Money::Parse(text); }
Date D(int y, int m, int d) { return Date::Ymd(y, m, d); }

// Fill posts the statement books' entries, and Budgets2026 writes the 2026 budget rows straight
// into the budget table.
class BudgetReports : public ::testing::Test, public test::BudgetBooks {
 protected:
  void SetUp() override {
    Fill();
    Budgets2026();
  }
  // The from date stays empty unless given, and only the custom period reads it. byFund adds one
  // group per fund besides the organization totals.
  static BudgetOptions Options(BudgetKind kind, BudgetPeriod period, Date to, Date from = {}) {
    BudgetOptions o;
    o.kind = kind;
    o.period = period;
    o.from = from;
    o.to = to;
    o.byFund = true;
    return o;
  }
  // Finds a group's line by its object code name; a missing group fails the test and returns null.
  static const BudgetLine* Line(const BudgetReport& r, const std::string& group,
                                const std::string& name) {
    const BudgetGroup* g = r.Group(group);
    EXPECT_NE(g, nullptr) << group;
    if (!g) return nullptr;
    for (const BudgetLine& l : g->lines)
      if (l.objectCodeName == name) return &l;
    return nullptr;
  }
};

constexpr const char* kOrg = "Organization Totals";
constexpr const char* kFund1 = "Fund: 01 Unrestricted Fund";
constexpr const char* kFund2 = "Fund: 02 Restricted Fund";

TEST_F(BudgetReports, MonthAndYearToDateCompareBudgetWithActualPerPrintGroup) {
  const BudgetReport r = BuildBudgetReport(
      Services(), Options(BudgetKind::Comparison, BudgetPeriod::Month, D(2026, 3, 31)));
  EXPECT_EQ(r.reportType, 4);
  EXPECT_EQ(r.title, "Budget Comparison");
  // A month period reports the number of months from the start of the fiscal year to the end date.
  EXPECT_EQ(r.dateRange, "For the 3 months ending 03/31/2026");
  EXPECT_EQ(r.dates.periodStart, D(2026, 3, 1));
  EXPECT_EQ(r.dates.yearStart, D(2026, 1, 1));
  EXPECT_EQ(r.dates.yearEnd, D(2026, 12, 31));

  // Worked for March 2026. Grants are budgeted 1000 in March out of 4000 a year. Salaries show the
  // 1200 actual of the sub accounts against the 1000 budget. Supplies are budgeted 100 a month,
  // giving 300 for the year to date and 1200 for the year.
  struct Case {
    const char* group;
    const char* line;
    const char* prdActual;
    const char* prdBudget;
    const char* ytdActual;
    const char* ytdBudget;
    const char* annual;
  };
  // Salaries sums its sub accounts; supplies is budgeted every month.
  const Case cases[] = {
      {kOrg, "Contributions", "0", "0", "5000", "5000", "5000"},
      {kOrg, "Grants", "0", "1000", "0", "1000", "4000"},
      {kOrg, "Salaries", "1200", "1000", "1200", "1000", "1000"},
      {kOrg, "Supplies", "0", "100", "0", "300", "1200"},
      {kFund1, "Contributions", "0", "0", "5000", "5000", "5000"},
      {kFund1, "Supplies", "0", "100", "0", "300", "1200"},
      {kFund2, "Grants", "0", "1000", "0", "1000", "4000"},
      {kFund2, "Salaries", "1200", "1000", "1200", "1000", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " / " + c.line);
    const BudgetLine* l = Line(r, c.group, c.line);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->prdActual, M(c.prdActual));
    EXPECT_EQ(l->prdBudget, M(c.prdBudget));
    EXPECT_EQ(l->ytdActual, M(c.ytdActual));
    EXPECT_EQ(l->ytdBudget, M(c.ytdBudget));
    EXPECT_EQ(l->annualBudget, M(c.annual));
    // Variance is budget minus actual, and the remaining amount is the annual budget minus the
    // year-to-date actual.
    EXPECT_EQ(l->PrdVariance(), M(c.prdBudget) - M(c.prdActual));
    EXPECT_EQ(l->AnnualRemaining(), M(c.annual) - M(c.ytdActual));
  }
  // Each fund shows only its own lines.
  EXPECT_EQ(Line(r, kFund1, "Grants"), nullptr);
  EXPECT_EQ(Line(r, kFund2, "Supplies"), nullptr);

  // The printed statement: revenue, expenses and the excess line per page.
  const statements::Statement s = AsStatement(r);
  // One page for the organization totals and one for each of the two funds.
  ASSERT_EQ(s.pages.size(), 3u);
  const statements::StatementLine* excess =
      statements::FindLine(s.pages[0], "Excess (Deficiency) of Revenue over Expenses");
  ASSERT_NE(excess, nullptr);
  ASSERT_EQ(excess->amounts.size(), 6u);
  EXPECT_EQ(*excess->amounts[0], M("-1200"));  // period actual: no revenue, salaries
  EXPECT_EQ(*excess->amounts[1], M("-100"));   // period budget: 1,000 grants - 1,100
  EXPECT_EQ(*excess->amounts[2], M("1100"));   // period variance: budget - actual
  EXPECT_EQ(*excess->amounts[4], M("4700"));   // year-to-date budget: 6,000 - 1,300
}

// A revenue budget is stored with DBCRAdjust -1: against the same actual revenue its
// variance is 0, in the plain and in the adjusted (debit-positive) columns.
TEST_F(BudgetReports, RevenueBudgetWithDbcrAdjustMeetsItsActuals) {
  // The 5000 of contributions posted in February meets its February budget, so the variance is
  // zero even though the budget row carries DBCRAdjust -1.
  const BudgetReport r = BuildBudgetReport(
      Services(), Options(BudgetKind::Comparison, BudgetPeriod::Month, D(2026, 2, 28)));
  const BudgetLine* l = Line(r, kOrg, "Contributions");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->prdActual, M("5000"));
  EXPECT_EQ(l->prdBudget, M("5000"));
  EXPECT_EQ(l->PrdVariance(), Money());

  // The row set holds the print rows, located by pass and object code. In the adjusted columns,
  // revenue amounts turn negative.
  auto rows = BudgetRows(r);
  ASSERT_TRUE(rows->Locate("Pass;ObjectCode", {Value(0), Value(5010)}));
  EXPECT_EQ(rows->FieldByName("prdActualAdj").Get().AsMoney(), M("-5000"));
  EXPECT_EQ(rows->FieldByName("prdBudgetAdj").Get().AsMoney(), M("-5000"));
  EXPECT_EQ(rows->FieldByName("cprdVarianceAdj").Get().AsMoney(), Money());
  EXPECT_EQ(rows->FieldByName("cCategoryStr").Get().AsString(), "Revenue");
  // An expense line keeps its sign in the adjusted columns.
  ASSERT_TRUE(rows->Locate("Pass;ObjectCode", {Value(0), Value(6100)}));
  // The year-to-date supplies budget at February is two months of 100.
  EXPECT_EQ(rows->FieldByName("ytdBudgetAdj").Get().AsMoney(), M("200"));
}

// Budget year 2005 of a company whose fiscal year starts in July runs from July 2004 to
// June 2005; its Jan field is July 2004.
TEST_F(BudgetReports, JulyFiscalYearPlacesTheBudgetMonths) {
  // The 2005 row holds 1 to 12 in its month fields, which a July start places from July 2004 to
  // June 2005.
  SetBudget(Account(1, 200, 6100), 2005,
            {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, 1);
  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(Services(), registry);
  list.LoadSegments();
  list.LoadAccounts();
  const model::RunCompany july{7, D(2004, 6, 30)};
  struct Case {
    BudgetPeriod period;
    Date to;
    const char* prdBudget;
    const char* ytdBudget;
  };
  // December 2004 is the sixth fiscal month, so its year to date is 1 + 2 + ... + 6 = 21. June
  // 2005 closes the year at 78. Year to date through January 2005 covers seven months, 1 + ... + 7
  // = 28, in both columns.
  const Case cases[] = {
      {BudgetPeriod::Month, D(2004, 7, 31), "1", "1"},
      {BudgetPeriod::Month, D(2004, 12, 31), "6", "21"},
      {BudgetPeriod::Month, D(2005, 6, 30), "12", "78"},
      {BudgetPeriod::YearToDate, D(2005, 1, 31), "28", "28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to.ToUs());
    BudgetOptions o = Options(BudgetKind::Data, c.period, c.to);
    // Without per-fund groups, only the organization totals are built.
    o.byFund = false;
    const BudgetReport r =
        BuildBudgetReport(list, Books(), july, statements::CostCenterLevelNames(Services()), o);
    EXPECT_EQ(r.dates.yearStart, D(2004, 7, 1));
    EXPECT_EQ(r.dates.yearEnd, D(2005, 6, 30));
    const BudgetLine* l = Line(r, kOrg, "Supplies");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->prdBudget, M(c.prdBudget));
    EXPECT_EQ(l->ytdBudget, M(c.ytdBudget));
    EXPECT_EQ(l->annualBudget, M("78"));
  }
}

// A custom range reads the year to date from the start of its fiscal year, not from its
// own first day.
TEST_F(BudgetReports, CustomRangeKeepsTheWholeYearToDate) {
  // The range covers March and April. It catches the March grants budget of 1000 but not the June
  // one, while the year to date still starts on 1 January.
  BudgetOptions o =
      Options(BudgetKind::Comparison, BudgetPeriod::Custom, D(2026, 4, 30), D(2026, 3, 1));
  o.showZero = true;  // contributions have nothing in the range itself
  const BudgetReport r = BuildBudgetReport(Services(), o);
  EXPECT_EQ(r.reportType, 6);
  EXPECT_EQ(r.dateRange, "For the period 03/01/2026 to 04/30/2026");
  const BudgetLine* grants = Line(r, kOrg, "Grants");
  ASSERT_NE(grants, nullptr);
  EXPECT_EQ(grants->prdActual, M("2500"));
  EXPECT_EQ(grants->prdBudget, M("1000"));
  const BudgetLine* contributions = Line(r, kOrg, "Contributions");
  ASSERT_NE(contributions, nullptr);
  EXPECT_EQ(contributions->prdActual, Money());
  EXPECT_EQ(contributions->ytdActual, M("5000"));
}

// With months on, each group gets twelve entries from the fiscal start, so index 1 is February.
// The March expense budget is 100 of supplies plus 1000 of salaries, or 1100.
TEST_F(BudgetReports, MonthsOfTheChartFollowTheFiscalYear) {
  BudgetOptions o = Options(BudgetKind::Comparison, BudgetPeriod::YearToDate, D(2026, 5, 31));
  o.months = true;
  const BudgetReport r = BuildBudgetReport(Services(), o);
  const BudgetGroup* g = r.Group(kOrg);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->months.size(), 12u);
  EXPECT_EQ(g->months[1].first, D(2026, 2, 1));
  EXPECT_EQ(g->months[1].revenueActual, M("5000"));
  EXPECT_EQ(g->months[1].revenueBudget, M("5000"));
  EXPECT_EQ(g->months[2].expenseActual, M("1200"));
  EXPECT_EQ(g->months[2].expenseBudget, M("1100"));
  EXPECT_EQ(g->months[4].expenseActual, M("300.50"));
  EXPECT_TRUE(g->months[4].actualKnown);
  // After the end date: the budget only.
  EXPECT_FALSE(g->months[5].actualKnown);
  EXPECT_EQ(g->months[5].expenseActual, Money());
  EXPECT_EQ(g->months[5].revenueBudget, M("1000"));
}

// An allocation runs between pouring and building lines; what it moves shows in the lines.
TEST_F(BudgetReports, HooksRunBetweenPouringAndLines) {
  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(Services(), registry);
  list.LoadSegments();
  list.LoadAccounts();
  const int64_t supplies = Account(1, 200, 6100);
  bool registered = false;
  BudgetRunHooks hooks;
  // Runs after the accumulators are registered; it records whether the actual activity line is
  // present and what report type the parameters carry.
  hooks.afterRegister = [&](model::TMirabookAccountList& l, model::TBudgetParams& p) {
    registered = l.Registry().LineOf(kActualActivity) >= 0 && p.ReportType() == 5;
  };
  // Runs after the data is poured and before the lines are built. Adding 50 to the supplies annual
  // budget lifts the Fund 1 line from 1200 to 1250.
  hooks.beforeLines = [&](model::TMirabookAccountList& l, model::TBudgetParams&) {
    l.FindAccount(supplies)->Accumulators().Add(l.Registry(), kAnnualBudget, M("50"));
  };
  BudgetOptions o = Options(BudgetKind::Comparison, BudgetPeriod::YearToDate, D(2026, 6, 30));
  const BudgetReport r =
      BuildBudgetReport(list, Books(), model::RunCompany::Of(Services()),
                        statements::CostCenterLevelNames(Services()), o, {}, hooks);
  EXPECT_TRUE(registered);
  const BudgetLine* l = Line(r, kFund1, "Supplies");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->annualBudget, M("1250"));
}

TEST_F(BudgetReports, RefusalsAndTheBrokenBudgetFile) {
  struct Case {
    BudgetOptions o;
    const char* message;
  };
  // Each bad option set throws a StatementMessage with its text instead of returning a report. The
  // 2031 run has no budget and no entries, so there is nothing to print.
  const Case cases[] = {
      {Options(BudgetKind::Comparison, BudgetPeriod::Custom, D(2026, 3, 1), D(2026, 4, 1)),
       "Start Date must be less than or equal to End Date"},
      {Options(BudgetKind::Comparison, BudgetPeriod::Custom, D(2026, 3, 1)),
       "You must enter the starting date."},
      {Options(BudgetKind::Comparison, BudgetPeriod::Month, Date()),
       "You must enter the ending date."},
      {Options(BudgetKind::Data, BudgetPeriod::Month, D(2031, 3, 31)), "There is no data to print"},
  };
  for (const Case& c : cases) {
    try {
      BuildBudgetReport(Services(), c.o);
      ADD_FAILURE() << c.message;
    } catch (const statements::StatementMessage& m) {
      EXPECT_STREQ(m.what(), c.message);
    }
  }

  // A budget row with a null year makes the build throw Error instead of skipping the row.
  Books().Execute("UPDATE \"qxBudgets_V1\" SET \"Year\" = NULL WHERE \"hAccountNumber\" = :a",
                  {{"a", Value(Account(1, 200, 6100))}});
  try {
    BuildBudgetReport(Services(),
                      Options(BudgetKind::Comparison, BudgetPeriod::Month, D(2026, 3, 31)));
    ADD_FAILURE() << "a budget row without a year ran";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "There is a problem with your budget file.  Please contact Corvane support.");
  }
}

// Rounded amounts add up: the variance is taken from the rounded budget and actual.
TEST_F(BudgetReports, RoundedReportPrintsWholeDollars) {
  // Rounding works on whole dollars. Supplies actual for May is 300.50, which rounds to 300, and
  // the variance comes from the rounded values: 100 - 300 = -200, printed as "(200)" with no
  // cents.
  BudgetOptions o = Options(BudgetKind::Comparison, BudgetPeriod::Month, D(2026, 5, 31));
  o.round = true;
  const BudgetReport r = BuildBudgetReport(Services(), o);
  const BudgetLine* l = Line(r, kOrg, "Supplies");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->prdActual, M("300"));  // 300.50, halves to even
  EXPECT_EQ(l->PrdVariance(), M("-200"));
  std::ostringstream text;
  WriteTextExport(*BudgetReportForPrint(r, "Harbor Light"), text);
  EXPECT_NE(text.str().find("\"Supplies\",\"300\",\"100\",\"(200)\""), std::string::npos)
      << text.str();
}

}  // namespace
}  // namespace mb::reports::budget
