// The financial statements on a non-profit's books: balance sheets that balance for every
// print group, activities and cash flow that agree with the balance sheets, functional
// expenses, rounding, percentages, comparative ranges, beginning balances only and the
// screens' messages.
#include <gtest/gtest.h>

#include "reports/sets/segment_sets.h"
#include "reports/sets/statement_sets.h"
#include "reports/statements/financial_statements.h"
#include "reports/statements/fund_balance.h"
#include "reports/statements/statement_set_options.h"
#include "statement_fixture.h"

namespace mb::reports::statements {
namespace {

// Dereferences the parse result, which assumes the literal is valid money text.
Money M(const char* text) { return *Money::Parse(text); }
Date D(int y, int m, int d) { return Date::Ymd(y, m, d); }

// Fills the books before each test. Options asks for organisation totals and one print group per
// fund, which gives the three groups in kGroups. The balance sheet prints them as separate pages,
// and the journal-total statements print them as columns of one page.
class Statements : public ::testing::Test, public test::StatementBooks {
 protected:
  void SetUp() override { Fill(); }

  StatementOptions Options(StatementKind kind, Date from, Date to) {
    StatementOptions o;
    o.kind = kind;
    o.from = from;
    o.to = to;
    o.organizationTotals = true;
    o.byFund = true;
    return o;
  }
  Statement Build(const StatementOptions& o) { return BuildStatement(Services(), o); }

  // A line's amount in a column of a page (fails when missing).
  static Money Amount(const StatementPage& page, const std::string& caption, size_t column = 0) {
    const StatementLine* l = FindLine(page, caption);
    EXPECT_NE(l, nullptr) << caption << " on " << page.subHeading;
    if (!l || column >= l->amounts.size() || !l->amounts[column]) return Money();
    return *l->amounts[column];
  }
  // The balance sheet's total net assets by print group caption.
  std::map<std::string, Money> NetAssets(Date asOf) {
    std::map<std::string, Money> out;
    for (const auto& p : Build(Options(StatementKind::BalanceSheet, {}, asOf)).pages)
      out[p.subHeading] = Amount(p, "Total Net Assets");
    return out;
  }
  // The Checking line per print group, zero where a page lacks the line or its amount.
  std::map<std::string, Money> Cash(Date asOf) {
    std::map<std::string, Money> out;
    for (const auto& p : Build(Options(StatementKind::BalanceSheet, {}, asOf)).pages) {
      const StatementLine* l = FindLine(p, "Checking");
      out[p.subHeading] = l && l->amounts[0] ? *l->amounts[0] : Money();
    }
    return out;
  }
};

// Sub-headings in the order the pages and columns appear: organisation first, then funds 01 and
// 02.
const char* const kGroups[] = {"Organization Totals", "Fund: 01 Unrestricted Fund",
                               "Fund: 02 Restricted Fund"};

TEST_F(Statements, BalanceSheetBalancesForEveryPrintGroupAndClosesEarlierYears) {
  // The books-closed date itself, before any entry, and dates past a year end, so both the opening
  // positions and the closing of earlier years into net assets are checked.
  for (const Date asOf : {D(2025, 12, 31), D(2026, 3, 31), D(2026, 12, 31), D(2027, 3, 31)}) {
    SCOPED_TRACE(asOf.ToUs());
    const Statement s = Build(Options(StatementKind::BalanceSheet, {}, asOf));
    ASSERT_EQ(s.pages.size(), 3u);
    for (const auto& page : s.pages) {
      SCOPED_TRACE(page.subHeading);
      EXPECT_EQ(Amount(page, "Total Assets"), Amount(page, "Total Liabilities and Net Assets"));
    }
  }
  // 2026: revenue 5,000 + 3,500, expenses 2,700.50 -> 5,799.50 more net assets than the
  // opening 15,000. In 2027 that result is a prior year's, still in net assets.
  const auto y2026 = NetAssets(D(2026, 12, 31));
  EXPECT_EQ(y2026.at("Organization Totals"), M("20799.50"));
  const auto y2027 = NetAssets(D(2027, 3, 31));
  EXPECT_EQ(y2027.at("Organization Totals"), M("21049.50"));  // + 400 - 150
  // The funds: the release moved 800 from restricted to unrestricted; fund 02 paid 1,200
  // of salaries through fund 01's bank (a due to / due from between them).
  EXPECT_EQ(y2026.at(kGroups[1]),
            M("12000") + M("800") + M("5000") - M("300.50") - M("500") - M("700"));
  // The funds add up to the organisation's total: 16,299.50 + 4,500 = 20,799.50.
  EXPECT_EQ(y2026.at(kGroups[2]), M("3000") - M("800") + M("3500") - M("1200"));
  const Statement s = Build(Options(StatementKind::BalanceSheet, {}, D(2026, 12, 31)));
  const StatementPage& restricted = *s.Page(kGroups[2]);
  // 3,000 opening plus the 2,500 grant; fund 02's salaries were paid from fund 01's bank, and the
  // receivable is not collected until 2027.
  EXPECT_EQ(Amount(restricted, "Checking"), M("5500.00"));
  // The cross-fund salaries leave fund 02 owing fund 01, so its page has a current liabilities
  // section.
  EXPECT_NE(FindLine(restricted, "Current Liabilities"), nullptr);
}

TEST_F(Statements, ActivitiesChangeInNetAssetsIsTheBalanceSheetsDifference) {
  struct Range {
    Date from, to;
  } ranges[] = {{D(2026, 1, 1), D(2026, 12, 31)},
                {D(2027, 1, 1), D(2027, 3, 31)},
                {D(2026, 7, 1), D(2027, 2, 28)},
                {D(2026, 3, 10), D(2027, 2, 15)}};  // months cut at both ends
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.from.ToUs() + " - " + r.to.ToUs());
    const Statement s = Build(Options(StatementKind::Activities, r.from, r.to));
    // The activities statement is one page whose three columns follow kGroups.
    ASSERT_EQ(s.pages.size(), 1u);
    const StatementPage& page = s.pages[0];
    // Net assets the day before the range starts and on its last day: the figures the beginning
    // and ending lines must match.
    const auto before = NetAssets(r.from.AddDays(-1)), after = NetAssets(r.to);
    for (size_t c = 0; c < 3; ++c) {
      SCOPED_TRACE(kGroups[c]);
      const Money begin = Amount(page, "Net Assets, Beginning of Year", c);
      const Money end = Amount(page, "Net Assets, Ending Balance", c);
      EXPECT_EQ(begin, before.at(kGroups[c]));
      EXPECT_EQ(end, after.at(kGroups[c]));
      // The period's result plus other adjustments must account for the whole change; the release
      // between funds is one such adjustment.
      EXPECT_EQ(end - begin, Amount(page, "Excess (Deficiency) For the Period", c) +
                                 Amount(page, "Other Adjustments to Net Assets", c));
    }
  }
}

TEST_F(Statements, FunctionalExpensesTotalTheExpenseAccounts) {
  StatementOptions o = Options(StatementKind::FunctionalExpenses, D(2026, 1, 1), D(2026, 12, 31));
  // Columns by department instead of by fund.
  o.byFund = false;
  o.byCostCenter[0] = true;
  const Statement s = Build(o);
  ASSERT_EQ(s.pages.size(), 1u);
  const StatementPage& page = s.pages[0];
  EXPECT_EQ(page.columnTitles,
            (std::vector<std::string>{"Total", "100 Administration", "200 Programs"}));
  EXPECT_EQ(Amount(page, "Total Expense", 0), M("2700.50"));
  EXPECT_EQ(Amount(page, "Total Expense", 1), M("1200.00"));  // depreciation 500, salaries 700
  // Programs: 1,200 of fund 02's salaries and 300.50 of supplies.
  EXPECT_EQ(Amount(page, "Total Expense", 2), M("1500.50"));
  EXPECT_EQ(Amount(page, "Salaries", 0), M("1900.00"));  // both sub accounts, both funds
  // The functional expenses statement has no revenue section.
  EXPECT_EQ(FindLine(page, "Revenue"), nullptr);
  // The sub accounts print under their object code and make up its amount.
  const auto salaries = std::find_if(page.lines.begin(), page.lines.end(),
                                     [](const auto& l) { return l.caption == "Salaries"; });
  // The object code line and both sub account lines must follow in sequence before they are
  // indexed.
  ASSERT_LE(salaries + 3, page.lines.end());
  EXPECT_EQ(salaries[1].caption, "Full Time");
  EXPECT_EQ(salaries[2].caption, "Part Time");
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_TRUE(salaries[1].subAccount && salaries[2].subAccount && !salaries->subAccount);
    EXPECT_EQ(*salaries[1].amounts[c] + *salaries[2].amounts[c], *salaries->amounts[c]);
  }
  // The object codes' lines add up to the total, in every column.
  for (size_t c = 0; c < 3; ++c) {
    Money sum;
    for (const auto& l : page.lines)
      if (l.style == LineStyle::Detail && !l.subAccount && l.amounts[c]) sum += *l.amounts[c];
    EXPECT_EQ(sum, Amount(page, "Total Expense", c));
  }
}

// The same arrangement the set in the next test builds, so the two cash flow statements can be
// compared line by line.
CashFlowGroups GroupsOf(test::StatementBooks& b) {
  auto oc = [&](int64_t n) { return b.SegmentHandle(accounts::kObjectCodeLevel, n); };
  CashFlowGroups g;
  g.objectCodes[0] = {oc(1510)};             // depreciation
  g.objectCodes[1] = {oc(1200)};             // receivables
  g.objectCodes[5] = {oc(2010)};             // payables
  g.objectCodes[8] = {oc(1500)};             // fixed asset purchases
  g.objectCodes[10] = {oc(2600)};            // long term borrowings
  g.objectCodes[12] = {oc(3100), oc(3200)};  // changes in net assets
  g.objectCodes[13] = {oc(1010)};            // cash
  return g;
}

TEST_F(Statements, CashFlowChangeInCashIsTheChangeOfTheBankBalances) {
  // A calendar year, and a range that crosses the year end.
  for (const auto& [from, to] :
       {std::pair{D(2026, 1, 1), D(2026, 12, 31)}, std::pair{D(2026, 4, 1), D(2027, 3, 31)}}) {
    SCOPED_TRACE(from.ToUs());
    StatementOptions o = Options(StatementKind::CashFlow, from, to);
    o.cashFlow = GroupsOf(*this);
    const Statement s = Build(o);
    const StatementPage& page = s.pages.at(0);
    const auto before = Cash(from.AddDays(-1)), after = Cash(to);
    for (size_t c = 0; c < 3; ++c) {
      SCOPED_TRACE(kGroups[c]);
      // However the cash flow lines are grouped, their net must equal the change in the Checking
      // balances of each print group.
      EXPECT_EQ(Amount(page, "Net Increase (Decrease) in Cash", c),
                after.at(kGroups[c]) - before.at(kGroups[c]));
      EXPECT_EQ(Amount(page, "Cash Beginning Balance", c), before.at(kGroups[c]));
      EXPECT_EQ(Amount(page, "Cash Ending Balance", c), after.at(kGroups[c]));
    }
  }
  StatementOptions o = Options(StatementKind::CashFlow, D(2026, 1, 1), D(2026, 12, 31));
  o.cashFlow = GroupsOf(*this);
  const StatementPage page = Build(o).pages.at(0);
  // The 500 of depreciation is added back. Receivables rose by the 1,000 recorded in November,
  // shown as negative. The equipment is a 2,000 outflow, though only 1,000 left the bank; the
  // 1,000 loan is the inflow that covers the rest.
  EXPECT_EQ(Amount(page, "Depreciation"), M("500.00"));
  EXPECT_EQ(Amount(page, "(Increase) decrease in Receivables"), M("-1000.00"));
  EXPECT_EQ(Amount(page, "Fixed Asset Purchases"), M("-2000.00"));
  EXPECT_EQ(Amount(page, "Long Term Borrowings"), M("1000.00"));
}

TEST_F(Statements, ACashFlowSetGivesTheAccumulatorsAndAStatementSetTheObjectCodes) {
  namespace sets = reports::sets;
  const sets::ChartForSets chart = sets::ReadChartForSets(Services());
  sets::PrintGroupTree tree = sets::NewStatementTree(chart, sets::kCashFlow);
  // The cash flow tree has an accumulators node under the object codes, with one child per cash
  // flow line.
  sets::PrintGroupNode* accumulators = tree.ObjectCodes()->Child(sets::kCashFlowAccumulatorsNode);
  ASSERT_NE(accumulators, nullptr);
  const std::pair<const char*, const char*> placed[] = {
      {"Depreciation", "1510 Accumulated Depreciation"},
      {"Receivables", "1200 Grants Receivable"},
      {"Accounts Payable", "2010 Accounts Payable"},
      {"Fixed Asset Purchases", "1500 Equipment"},
      {"Long Term Borrowings", "2600 Long Term Loan"},
      {"Changes in Net Assets", "3100 x"},
      {"Changes in Net Assets", "3200 x"},
      {"Cash Beginning Balance", "1010 Checking"}};
  for (const auto& [accumulator, code] : placed)
    accumulators->Child(accumulator)->Add(code, sets::kChecked, 1, sets::kMemberNode);
  sets::StatementSetStore store(Books());
  ASSERT_TRUE(store.Open());
  ASSERT_TRUE(
      store.Insert({"Cash 2026", "by class", DateTime::Now(), sets::kCashFlow, tree.ToTreeData()}));

  StatementOptions bySet = Options(StatementKind::CashFlow, D(2026, 1, 1), D(2026, 12, 31));
  ApplyStatementSet(Services(), "cash 2026", bySet);  // the name's case does not matter
  StatementOptions byHand = Options(StatementKind::CashFlow, D(2026, 1, 1), D(2026, 12, 31));
  byHand.cashFlow = GroupsOf(*this);
  const Statement a = Build(bySet), b = Build(byHand);
  // setInfo names the set with its stored spelling, not the one passed in.
  EXPECT_EQ(a.setInfo, "Report using set: Cash 2026");
  ASSERT_EQ(a.pages.size(), b.pages.size());
  // Every line matches the hand-built groups. b's lines are read with a's count, which relies on
  // both statements having the same lines.
  for (size_t i = 0; i < a.pages[0].lines.size(); ++i)
    EXPECT_EQ(a.pages[0].lines[i].amounts, b.pages[0].lines[i].amounts)
        << a.pages[0].lines[i].caption;

  // A revenue and expenses set prints the object codes it keeps checked, and only its funds.
  sets::PrintGroupTree rev = sets::NewStatementTree(chart, sets::kRevenueExpenses);
  // Unchecking code 6100 removes the Supplies line; unchecking fund 01 removes its column, leaving
  // Total and fund 02.
  rev.ForEach([](sets::PrintGroupNode& n, int) {
    if (n.Number() == "6100" || n.Number() == "01") sets::PrintGroupTree::SetCheck(n, false);
  });
  ASSERT_TRUE(
      store.Insert({"No Supplies", "", DateTime::Now(), sets::kRevenueExpenses, rev.ToTreeData()}));
  StatementOptions o = Options(StatementKind::RevenueExpenses, D(2026, 1, 1), D(2026, 12, 31));
  ApplyStatementSet(Services(), "No Supplies", o);
  const Statement s = Build(o);
  ASSERT_EQ(s.pages.size(), 1u);
  EXPECT_EQ(s.pages[0].columnTitles, (std::vector<std::string>{"Total", "02 Restricted Fund"}));
  EXPECT_EQ(FindLine(s.pages[0], "Supplies"), nullptr);
  // 2026's 2,700.50 of expenses less 300.50 of supplies. The Total column still counts fund 01's
  // other expenses; only its own column is dropped.
  EXPECT_EQ(Amount(s.pages[0], "Total Expense"), M("2400.00"));
}

// A set's accumulators print as lines of their own: a roll-up as one line, a sub-total as
// its caption, its members and its total; sub accounts converted to an accumulator print
// as the set lists them.
TEST_F(Statements, ASetsAccumulatorsPrintAsTheirOwnLines) {
  namespace sets = reports::sets;
  const sets::ChartForSets chart = sets::ReadChartForSets(Services());
  // Built with kSubTotalNode as the third argument; the Salaries sub-total checked below is
  // expected to come from it.
  sets::PrintGroupTree tree =
      sets::NewStatementTree(chart, sets::kRevenueExpenses, sets::kSubTotalNode);
  sets::PrintGroupNode* revenue = tree.ObjectCodes()->Child("Revenue");
  ASSERT_NE(revenue, nullptr);
  // A roll-up accumulator under Revenue that prints as one line.
  sets::PrintGroupNode& gifts = sets::tree_edit::AddAccumulator(*revenue, sets::kRollUpNode);
  gifts.text = "Gifts and Grants";
  int order = 0;
  for (const char* code : {"5010", "5020"}) {
    sets::PrintGroupNode* node = tree.FindNumber(code);
    ASSERT_NE(node, nullptr);
    const std::string text = node->text;
    // Take removes the code from Revenue, so it no longer prints on its own. Its text, copied
    // beforehand, is then added as a member of the roll-up.
    revenue->Take(*node);
    gifts.Add(text, sets::kChecked, ++order, sets::kMemberNode);
  }
  sets::StatementSetStore store(Books());
  ASSERT_TRUE(store.Open());
  ASSERT_TRUE(
      store.Insert({"Arranged", "", DateTime::Now(), sets::kRevenueExpenses, tree.ToTreeData()}));

  StatementOptions o = Options(StatementKind::RevenueExpenses, D(2026, 1, 1), D(2026, 12, 31));
  // Built before the set is applied, as the baseline each page is compared with.
  const Statement plain = Build(o);
  ApplyStatementSet(Services(), "Arranged", o);
  // Amounts must be the same with and without percentages.
  for (const bool percentages : {false, true}) {
    o.percentages = percentages;
    const Statement s = Build(o);
    ASSERT_EQ(s.pages.size(), plain.pages.size());
    for (size_t p = 0; p < s.pages.size(); ++p) {
      const StatementPage &page = s.pages[p], &was = plain.pages[p];
      SCOPED_TRACE(page.subHeading);
      // Column counts come from the set's statement; the baseline is expected to have the same
      // columns.
      const size_t cols = page.columnTitles.size();
      for (size_t c = 0; c < cols; ++c) {
        // The roll-up is one line holding both revenue codes; they no longer print.
        EXPECT_EQ(Amount(page, "Gifts and Grants", c),
                  Amount(was, "Contributions", c) + Amount(was, "Grants", c));
        EXPECT_EQ(FindLine(page, "Contributions"), nullptr);
        for (const char* total : {"Total Revenue", "Total Expense"})
          EXPECT_EQ(Amount(page, total, c), Amount(was, total, c));
      }
      // The salaries sub-total: its caption, the object code's own entry left unchecked,
      // one line per account with a sub account, then its total.
      const auto at = std::find_if(page.lines.begin(), page.lines.end(), [](const auto& l) {
        return l.caption == "Salaries" && l.style == LineStyle::Caption;
      });
      ASSERT_NE(at, page.lines.end());
      Money members;
      auto it = at + 1;
      // Collects the Detail lines right after the caption, one level deeper, until a line of
      // another style, which must be the sub-total.
      for (; it != page.lines.end() && it->style == LineStyle::Detail; ++it) {
        EXPECT_EQ(it->indent, at->indent + 1);
        // Member captions contain "Salaries " followed by more text, which the bare object code
        // caption would not match.
        EXPECT_NE(it->caption.find("Salaries "), std::string::npos) << it->caption;
        members += *it->amounts[0];
      }
      ASSERT_NE(it, page.lines.end());
      EXPECT_EQ(it->style, LineStyle::Subtotal);
      EXPECT_EQ(it->caption, "Total Salaries");
      EXPECT_EQ(*it->amounts[0], members);
      // The sub-total also equals the Salaries line of the statement printed without the set.
      EXPECT_EQ(*it->amounts[0], Amount(was, "Salaries"));
      if (percentages && p == 0) {
        // The detail lines still make a category's hundred percent.
        Money share;
        for (const auto& l : page.lines)
          if (l.style == LineStyle::Detail && l.category == 1800 && l.percents[0])
            share += *l.percents[0];
        EXPECT_EQ(share, M("100"));
      }
    }
  }
}

TEST_F(Statements, FundBalanceReportAndChangesInNetAssetsEndAtTheBalanceSheetsNetAssets) {
  const auto na = NetAssets(D(2027, 3, 31));
  StatementOptions o = Options(StatementKind::FundBalance, {}, D(2027, 3, 31));
  const Statement fb = Build(o);
  ASSERT_EQ(fb.pages.size(), 1u);
  const StatementPage& page = fb.pages[0];
  // beginning, revenue, expense, adjustments, ending
  const StatementLine* unrestricted = FindLine(page, "Unrestricted Fund");
  ASSERT_NE(unrestricted, nullptr);
  EXPECT_EQ(*unrestricted->amounts[0], M("16299.50"));  // 12,000 + 800 + 2026's 3,499.50
  // In 2027 fund 01 received 400 of contributions and spent nothing.
  EXPECT_EQ(*unrestricted->amounts[1], M("400.00"));
  EXPECT_EQ(*unrestricted->amounts[2], M("0.00"));
  EXPECT_EQ(*unrestricted->amounts[3], M("0.00"));
  EXPECT_EQ(*unrestricted->amounts[4], na.at(kGroups[1]));
  // Each fund's ending column and the Total line's must equal the balance sheet's net assets on
  // the same date.
  EXPECT_EQ(*FindLine(page, "Restricted Fund")->amounts[4], na.at(kGroups[2]));
  EXPECT_EQ(*FindLine(page, "Total")->amounts[4], na.at("Organization Totals"));
  // With no from date the report covers the fiscal year to date: January to March is 3 months.
  EXPECT_EQ(fb.dateRange, "For the 3 Months Ending March, 31 2027");

  // In 2026 the release is an adjustment of each fund's net assets.
  o.to = D(2026, 12, 31);
  const StatementPage y2026 = Build(o).pages.at(0);
  EXPECT_EQ(*FindLine(y2026, "Unrestricted Fund")->amounts[3], M("800.00"));
  EXPECT_EQ(*FindLine(y2026, "Restricted Fund")->amounts[3], M("-800.00"));

  // The same options as a statement of changes in net assets, one page per print group.
  o.kind = StatementKind::ChangesInNetAssets;
  o.to = D(2027, 3, 31);
  const Statement soc = Build(o);
  for (const auto& p : soc.pages) {
    SCOPED_TRACE(p.subHeading);
    // The third column equals the balance sheet's net assets for the page's print group and is the
    // sum of the first two.
    EXPECT_EQ(Amount(p, "Total Net Assets", 2), na.at(p.subHeading));
    EXPECT_EQ(Amount(p, "Total Net Assets", 0) + Amount(p, "Total Net Assets", 1),
              Amount(p, "Total Net Assets", 2));
  }
}

// The column (page, index) of a print group's title; fails when missing.
std::pair<const StatementPage*, size_t> Column(const Statement& s, const std::string& title) {
  for (const auto& p : s.pages)
    for (size_t c = 0; c < p.columnTitles.size(); ++c)
      if (p.columnTitles[c] == title) return {&p, c};
  // On a miss the failure is recorded, and the first page's first column is returned so the caller
  // can go on.
  ADD_FAILURE() << "no column " << title;
  return {&s.pages.at(0), 0};
}

// A segment set's cost-centre groups print as one print group under the set's caption,
// their accounts summed: both departments together make the organisation's totals.
TEST_F(Statements, ASegmentSetsCostCenterGroupsPrintAsOnePrintGroup) {
  namespace sets = reports::sets;
  sets::TdmSetManager manager(Books(), Prompts());
  // Saved under Departments; the later look-ups use other capitalisations, so set names match
  // without regard to case.
  manager.State().name = "Departments";
  manager.State().text =
      sets::WriteGroupingText({{"[100", "[100", "All Departments", ""}, {"[200]", "[100", "", ""}});
  ASSERT_TRUE(manager.Save()) << Prompts().LastText();

  StatementOptions bs = Options(StatementKind::BalanceSheet, {}, D(2026, 12, 31));
  bs.byCostCenter[0] = true;
  bs.setName = "departments";
  const Statement sheet = Build(bs);
  const StatementPage* all = sheet.Page("All Departments");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(&sheet.pages.back(), all);  // after the departments
  const StatementPage* admin = sheet.Page("Department: 100 Administration");
  const StatementPage* programs = sheet.Page("Department: 200 Programs");
  ASSERT_TRUE(admin && programs);
  for (const char* line : {"Total Assets", "Total Liabilities and Net Assets", "Total Net Assets"})
    EXPECT_EQ(Amount(*all, line), Amount(*admin, line) + Amount(*programs, line)) << line;
  EXPECT_EQ(Amount(*all, "Total Assets"),
            Amount(*sheet.Page("Organization Totals"), "Total Assets"));
  // Without cost centres the set adds no print group.
  bs.byCostCenter[0] = false;
  // Only cost-centre print groups bring in the set's group.
  EXPECT_EQ(Build(bs).Page("All Departments"), nullptr);

  // The journal-total statements take the set's groups through the report set too.
  StatementOptions rev = Options(StatementKind::RevenueExpenses, D(2026, 1, 1), D(2026, 12, 31));
  rev.byCostCenter[0] = true;
  // The segment set is found by name in any case, and its group is added as a column.
  ApplyReportSet(Services(), "DEPARTMENTS", rev);
  const Statement s = Build(rev);
  EXPECT_EQ(s.setInfo, "Report using set: Departments");
  const auto [groupPage, group] = Column(s, "All Departments");
  const auto [totalPage, total] = Column(s, "Total");
  const auto [programsPage, programsColumn] = Column(s, "200 Programs");
  for (const char* line : {"Total Revenue", "Total Expense", "Supplies"})
    EXPECT_EQ(Amount(*groupPage, line, group), Amount(*totalPage, line, total)) << line;
  EXPECT_NE(Amount(*programsPage, "Total Expense", programsColumn),
            Amount(*totalPage, "Total Expense", total));
  // An unknown set name throws StatementMessage instead of printing without a set.
  EXPECT_THROW(ApplyReportSet(Services(), "No such set", rev), StatementMessage);
}

// The balance sheet and the activities' net-asset lines print sub accounts under their
// object code and take a statement set's accumulators; the balance sheet still balances
// and keeps the accounts the set does not name.
TEST_F(Statements, BalanceSheetAndNetAssetLinesTakeSubAccountsAndASetsAccumulators) {
  namespace sets = reports::sets;
  const int64_t checking = SegmentHandle(accounts::kObjectCodeLevel, 1010);
  // A Petty Cash sub account under Checking for fund 01, department 100, with 250 of contributions
  // posted to it.
  AddSegment(accounts::kSubAccountLevel, 1, "Petty Cash", 0, checking);
  Link(1, 100, 1010, 1);
  Entry("2026-05-05", {{"01-100-1010-01", "250.00"}, {"01-100-5010-00", "-250.00"}});

  StatementOptions o = Options(StatementKind::BalanceSheet, {}, D(2026, 12, 31));
  o.percentages = true;
  const Statement plain = Build(o);
  const StatementPage& page = plain.pages.at(0);
  const auto at = std::find_if(page.lines.begin(), page.lines.end(),
                               [](const StatementLine& l) { return l.caption == "Checking"; });
  ASSERT_NE(at, page.lines.end());
  ASSERT_NE(at + 1, page.lines.end());
  EXPECT_EQ((at + 1)->caption, "Petty Cash");
  EXPECT_TRUE((at + 1)->subAccount);
  EXPECT_EQ((at + 1)->indent, at->indent + 1);
  EXPECT_EQ(*(at + 1)->amounts[0], M("250.00"));
  Money details, share;
  for (const auto& l : page.lines)
    if (l.style == LineStyle::Detail && l.category == 1000 && !l.subAccount) {
      details += *l.amounts[0];
      share += *l.percents[0];
    }
  EXPECT_EQ(details, Amount(page, "Total Assets"));  // the sub account is not counted twice
  EXPECT_EQ(share, M("100"));
  EXPECT_EQ(Amount(page, "Total Assets"), Amount(page, "Total Liabilities and Net Assets"));

  // A set rolling up the current assets and the two net-asset codes.
  const sets::ChartForSets chart = sets::ReadChartForSets(Services());
  // A revenue and expenses tree used for the balance sheet; two groups, each holding a roll-up,
  // are added to its object codes.
  sets::PrintGroupTree tree = sets::NewStatementTree(chart, sets::kRevenueExpenses);
  int order = 100;
  // Adds a checked group to the object codes, a checked roll-up inside it and the given codes as
  // members; order rises by one for each node.
  auto rollUp = [&](const char* group, const char* caption, std::vector<const char*> members) {
    sets::PrintGroupNode& g =
        tree.ObjectCodes()->Add(group, sets::kChecked, ++order, sets::kGroupNode);
    sets::PrintGroupNode& acc = g.Add(caption, sets::kChecked, ++order, sets::kRollUpNode);
    for (const char* m : members) acc.Add(m, sets::kChecked, ++order, sets::kMemberNode);
  };
  rollUp("Current Assets", "Cash and Receivables", {"1010 Checking", "1200 Grants Receivable"});
  rollUp("Net Assets", "All Net Assets", {"3100 x", "3200 x"});
  sets::StatementSetStore store(Books());
  ASSERT_TRUE(store.Open());
  ASSERT_TRUE(
      store.Insert({"Rolled", "", DateTime::Now(), sets::kRevenueExpenses, tree.ToTreeData()}));

  o.percentages = false;
  ApplyReportSet(Services(), "Rolled", o);
  const Statement rolled = Build(o);
  ASSERT_EQ(rolled.pages.size(), plain.pages.size());
  // A missing line or amount counts as zero, since a fund's page may lack one of the rolled-up
  // codes.
  auto orZero = [](const StatementPage& page, const char* caption) {
    const StatementLine* l = FindLine(page, caption);
    return l && l->amounts[0] ? *l->amounts[0] : Money();
  };
  for (size_t p = 0; p < rolled.pages.size(); ++p) {
    const StatementPage &now = rolled.pages[p], &was = plain.pages[p];
    SCOPED_TRACE(now.subHeading);
    EXPECT_EQ(Amount(now, "Cash and Receivables"),
              orZero(was, "Checking") + orZero(was, "Grants Receivable"));
    // A rolled-up code no longer prints on its own, while the totals are unchanged, so the balance
    // sheet still balances.
    EXPECT_EQ(FindLine(now, "Checking"), nullptr);
    for (const char* total :
         {"Total Assets", "Total Net Assets", "Total Liabilities and Net Assets"})
      EXPECT_EQ(Amount(now, total), Amount(was, total)) << total;
  }

  StatementOptions act = Options(StatementKind::Activities, D(2026, 1, 1), D(2026, 12, 31));
  const Statement before = Build(act);
  ApplyReportSet(Services(), "Rolled", act);
  const Statement after = Build(act);
  for (size_t c = 0; c < before.pages.at(0).columnTitles.size(); ++c) {
    // The activities' net-asset lines take the same roll-up: the new line equals the two lines it
    // replaces, and the ending balance does not move.
    EXPECT_EQ(Amount(after.pages.at(0), "All Net Assets", c),
              Amount(before.pages.at(0), "Unrestricted Net Assets", c) +
                  Amount(before.pages.at(0), "Restricted Net Assets", c));
    EXPECT_EQ(Amount(after.pages.at(0), "Net Assets, Ending Balance", c),
              Amount(before.pages.at(0), "Net Assets, Ending Balance", c));
  }
}

TEST(RoundToDollar, RoundsHalvesToEven) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"10.50", "10"},   {"11.50", "12"},   {"10.51", "11"}, {"10.49", "10"},
               {"-10.50", "-10"}, {"-11.50", "-12"}, {"0.50", "0"},   {"1234.5001", "1235"}};
  // Ties go to the even dollar in both signs: 10.50 gives 10, 11.50 gives 12 and -11.50 gives -12.
  // Anything past the half, such as 1234.5001, rounds to the next dollar away from zero.
  for (const auto& c : cases) EXPECT_EQ(RoundToDollar(M(c.in)), M(c.out)) << c.in;
}

TEST_F(Statements, RoundingPercentagesAndComparativeRanges) {
  // December amounts on both sides of the even rule: 10.50 rounds down to 10 and 11.50 rounds up
  // to 12.
  Entry("2026-12-01", {{"01-100-1010-00", "10.50"}, {"01-100-5010-00", "-10.50"}});
  Entry("2026-12-02", {{"01-100-1010-00", "11.50"}, {"01-100-5020-00", "-11.50"}});
  StatementOptions o = Options(StatementKind::RevenueExpenses, D(2026, 12, 1), D(2026, 12, 31));
  o.round = true;
  const StatementPage rounded = Build(o).pages.at(0);
  EXPECT_EQ(Amount(rounded, "Contributions"), M("10"));
  EXPECT_EQ(Amount(rounded, "Grants"), M("12"));
  EXPECT_EQ(Amount(rounded, "Total Revenue"), M("22"));

  // Percentages: of the category's column total; 0 where that total is 0 (fund 02 has no
  // revenue in February 2027).
  o = Options(StatementKind::RevenueExpenses, D(2027, 1, 1), D(2027, 2, 28));
  o.percentages = true;
  o.showZero = true;
  const Statement pct = Build(o);
  const StatementPage& page = pct.pages.at(0);
  ASSERT_EQ(page.columnTitles.size(), 3u);  // four columns less one for percentages
  // Column 0 is the total, 1 is fund 01 and 2 is fund 02. Supplies at 150 is the only expense in
  // the range, so it is 100% of the total's expense; contributions are all of fund 01's revenue.
  EXPECT_EQ(*FindLine(page, "Supplies")->percents[0], M("100"));
  EXPECT_EQ(*FindLine(page, "Contributions")->percents[2], M("0"));
  EXPECT_EQ(*FindLine(page, "Contributions")->percents[1], M("100"));
  // Salaries has no activity in the range and prints only because showZero is set.
  EXPECT_EQ(*FindLine(page, "Salaries")->percents[0], M("0"));

  // Two ranges: both amounts, the dollar and the percent change, per print group.
  o = Options(StatementKind::RevenueExpenses, D(2026, 1, 1), D(2026, 3, 31));
  o.byFund = false;
  // compare adds a second range. The columns are the first amount, the second amount, the dollar
  // change and the percent change.
  o.compare = {D(2027, 1, 1), D(2027, 3, 31)};
  const Statement cmp = Build(o);
  ASSERT_EQ(cmp.pages.size(), 1u);
  const StatementLine& contributions = *FindLine(cmp.pages[0], "Contributions");
  EXPECT_EQ(*contributions.amounts[0], M("5000"));
  EXPECT_EQ(*contributions.amounts[1], M("400"));
  EXPECT_EQ(*contributions.amounts[2], M("-4600"));
  // 400 - 5,000 = -4,600, and -4,600 / 5,000 = -92%.
  EXPECT_EQ(*contributions.amounts[3], M("-92"));
  // The first column's title carries its range below Total.
  EXPECT_EQ(cmp.pages[0].columnTitles[0], "Total\n01/01/2026-03/31/2026");
}

TEST_F(Statements, BeginningBalancesOnlyReadsNoJournalRow) {
  // The range starts before the books-closed date, so the opening positions fall inside it.
  StatementOptions o = Options(StatementKind::Activities, D(2025, 12, 1), D(2026, 12, 31));
  o.beginningOnly = true;
  const Money withJournal =
      Amount(Build(Options(StatementKind::Activities, D(2025, 12, 1), D(2026, 12, 31))).pages.at(0),
             "Net Assets, Ending Balance");
  EXPECT_EQ(withJournal, M("20799.50"));
  // Only the opening positions: the books start inside the range.
  const StatementPage page = Build(o).pages.at(0);
  EXPECT_EQ(Amount(page, "Net Assets, Ending Balance"), M("15000.00"));
  // With beginningOnly the whole 15,000 enters as an adjustment, since no journal row supplies a
  // result.
  EXPECT_EQ(Amount(page, "Other Adjustments to Net Assets"), M("15000.00"));
  // Without a journal at all the statement is the same; a run that reads the journal stops.
  Books().Execute("ALTER TABLE \"qxJournal_V1\" RENAME TO \"JournalAside\"");
  EXPECT_EQ(Amount(Build(o).pages.at(0), "Net Assets, Ending Balance"), M("15000.00"));
  EXPECT_THROW(Build(Options(StatementKind::Activities, D(2025, 12, 1), D(2026, 12, 31))),
               StatementMessage);
  // A range starting after the books-closed date takes no opening position.
  o.from = D(2026, 1, 1);
  o.kind = StatementKind::RevenueExpenses;
  EXPECT_THROW(Build(o), StatementMessage);
}

TEST_F(Statements, MessagesStopThePrint) {
  // Returns the StatementMessage text, or "(printed)" when Build finishes.
  auto messageOf = [&](const StatementOptions& o) {
    try {
      Build(o);
    } catch (const StatementMessage& m) {
      return std::string(m.what());
    }
    return std::string("(printed)");
  };
  StatementOptions none = Options(StatementKind::RevenueExpenses, D(2026, 1, 1), D(2026, 1, 31));
  // With neither organisation totals nor per-fund groups, no print group is selected.
  none.organizationTotals = none.byFund = false;
  const struct {
    StatementOptions o;
    const char* message;
  } cases[] = {
      {Options(StatementKind::RevenueExpenses, D(2030, 1, 1), D(2030, 1, 31)),
       "There are no journal records within the date range of: 01/01/2030 through 01/31/2030"},
      {none, "You must check at least one of the Print Group items or nothing will print."},
      {Options(StatementKind::CashFlow, D(2026, 1, 1), D(2026, 1, 31)),
       "You must use a Set here to print the Cash Flow report."},
  };
  // Each case must stop with its message: a range with no journal rows, no print group checked,
  // and a cash flow with no set or groups given.
  for (const auto& c : cases) EXPECT_EQ(messageOf(c.o), c.message);
}

}  // namespace
}  // namespace mb::reports::statements
