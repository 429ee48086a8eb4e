// The account model: loading the chart, pouring the journal and budgets into accumulators,
// closing earlier years, report lines, allocations and the model's error texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../journal/engine_fixture.h"
#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/format.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"
#include "store/query.h"

namespace mb::reports::model {
namespace {

namespace sa = accounts::system_accounts;
using test::EngineFixture;

// Parses a money literal and unwraps the result without checking it, so callers pass only text
// that parses.
Money M(const char* text) { return *Money::Parse(text); }

// The fixture runs on a journal-entry shaped EngineFixture and keeps one registry and one lazily
// built account list per test.
class AccountModel : public ::testing::Test, public EngineFixture {
 protected:
  AccountModel() : EngineFixture(Shape::JournalEntry) {}

  // The list is built on first use, segments before accounts, and reused by every later call in
  // the same test; tests that add segments reload it themselves.
  TMirabookAccountList& List() {
    if (!list_) {
      list_ = std::make_unique<TMirabookAccountList>(Services(), registry_);
      list_->LoadSegments();
      list_->LoadAccounts();
    }
    return *list_;
  }

  // A run of one type from the company's books-closed date to end, with one accumulator
  // "Actual" over the whole range.
  std::unique_ptr<TAbstractFinancialParams> Params(int type, Date end, Date start = {}) {
    // The factory makes the params object for the report type; the three cost-centre level names
    // let selections such as "Department" name a level.
    auto p = TAbstractFinancialParams::MakeNew(type);
    p->startDate = start;
    p->endDate = end;
    p->company = RunCompany::Of(Services());
    p->costCenterNames = {"Department", "Cost Center 2", "Cost Center 3"};
    return p;
  }

  // Each run starts from empty: the registry is cleared and the accumulators reset, "Actual" is
  // registered from the effective start to the end date, opening balances are posted, the journal
  // is read, and only then is "Actual" made current so Balance reads it.
  void Run(const TAbstractFinancialParams& p) {
    TMirabookAccountList& list = List();
    registry_.Clear();
    list.ClearAccumulators();
    registry_.Register("Actual", {p.EffectiveStart(), p.endDate});
    list.PostOpeningBalances(p);
    JournalRowSource journal(Books());
    list.Run(journal, p);
    registry_.SetCurrentAccumulator("Actual");
  }

  // The balance of an account of the list (0 when the model has no such account).
  Money Balance(int64_t handle) {
    TAbstractMirabookAccount* a = List().FindAccount(handle);
    return a ? a->Balance() : Money();
  }

  // A two-line journal entry: debit one account, credit another.
  void Entry(Date d, int64_t debit, int64_t credit, const std::string& amount) {
    // The counter is static, so references J1, J2 and onward stay unique across every test in the
    // program; Save returns a positive value on success, otherwise the last prompt explains the
    // refusal.
    static int n = 0;
    ASSERT_GT(Save(d, "J" + std::to_string(++n), 0,
                   {{debit, amount, "debit"}, {credit, "-" + amount, "credit"}}),
              0)
        << Prompts().LastText();
  }

  // Writes a journal row straight into the table without Save's checks, so rows Save would not
  // produce, such as zero amounts, to-be-printed checks or no date, can be set up; the key is the
  // largest existing key plus one, every row under transaction 1.
  void InsertRow(int64_t debit, int64_t credit, const std::string& amount, Date d) {
    AlterJournal(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\") "
        "VALUES ((SELECT IFNULL(MAX(\"Pkey_Journal\"), 0) + 1 FROM \"qxJournal_V1\"), 1, :a, :d, "
        ":c, :t)",
        {{"a", Value(M(amount.c_str()))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"t", Value(d)}});
  }

  // Declared before list_, so it is destroyed after the list that was built with a reference to
  // it.
  TNewAccumulatorController registry_;
  std::unique_ptr<TMirabookAccountList> list_;
};

TEST_F(AccountModel, LoadsSegmentsAndAccountsWithTheirClasses) {
  TMirabookAccountList& list = List();
  EXPECT_EQ(list.Segments().Count(), 10 + 6);  // plus the six stored system object codes
  EXPECT_EQ(list.Accounts().size(), 24u + 6u);

  // Funds are found by level and handle; KeyText is the handle as at least four lowercase hex
  // digits, so a handle of 26 would read "001a".
  const auto* fund = list.Segments().Find(accounts::kFundLevel, Segment(accounts::kFundLevel, 1));
  ASSERT_NE(fund, nullptr);
  EXPECT_EQ(fund->ClassName(), "TqxFund");
  EXPECT_EQ(fund->NumberText(), "01");
  EXPECT_EQ(fund->NumberNameText(), "01 General Fund");
  EXPECT_EQ(fund->KeyText(), Sprintf("%.4x", static_cast<int>(fund->Handle())));

  // Each row names an account and what the list must make of it: its class, its object code's
  // class and caption, its normal side and the three parts of its break message.
  struct Case {
    const char* account;
    const char* accountClass;
    const char* objectCodeClass;
    const char* caption;
    bool debitNormal;
    int category, group, subcategory;
  };
  const Case cases[] = {
      {"01-100-1010", "TqxCurrentAssetAccount", "TqxCurrentAssets", "Current Assets", true, 1000,
       4000, 0},
      {"01-100-2010", "TqxCurrentLiabilityAccount", "TqxCurrentLiabilities", "Current Liabilities",
       false, 1600, 2000, 3000},
      {"02-200-5010", "TqxRevenueAccount", "TqxRevenue", "Revenue", false, 1800, 0, 0},
      {"02-200-6100", "TqxExpenseAccount", "TqxExpense", "Expense", true, 1900, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    // The number text the fixture turned into a handle must come back unchanged from the loaded
    // account.
    const TAbstractMirabookAccount* a = list.FindAccount(Account(c.account));
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->ClassName(), c.accountClass);
    EXPECT_EQ(a->ObjectCode().ClassName(), c.objectCodeClass);
    EXPECT_EQ(a->ObjectCode().Caption(), c.caption);
    EXPECT_EQ(a->IsDebitNormal(), c.debitNormal);
    EXPECT_EQ(a->AccountNumberText(), c.account);
    EXPECT_EQ(a->BreakMsg().category, c.category);
    EXPECT_EQ(a->BreakMsg().group, c.group);
    EXPECT_EQ(a->BreakMsg().subcategory, c.subcategory);
    EXPECT_EQ(a->BreakMsg().categoryCaption, BreakCaption(c.category));
  }
  // For an expense account the name and cost-centre group come from the chart, and the group
  // caption of its break message is a single space.
  const auto* expense = list.FindAccount(Account("02-200-6100"));
  EXPECT_EQ(expense->AccountName(), "Supplies");
  EXPECT_EQ(expense->CostCenterGroup().NumberNameText(), "200 Programs");
  EXPECT_EQ(expense->BreakMsg().categoryCaption, "Expenses");
  EXPECT_EQ(expense->BreakMsg().groupCaption, " ");

  // Stored system accounts: the kind by handle, the class by the company's system codes.
  const auto* closing = list.FindAccount(SystemAccount(1, sa::kNetAssetClosing));
  ASSERT_NE(closing, nullptr);
  EXPECT_STREQ(closing->ClassName(), "TqxNetAssetAccount");
  // The closing account is expected to report system kind 1; the due-to/due-from account below has
  // type code 9 and Current Liabilities as its object code's caption.
  EXPECT_EQ(closing->SystemKind(), 1);
  EXPECT_EQ(closing->AccountName(), "Net Asset Closing");
  const auto* due = list.FindAccount(SystemAccount(2, sa::kDueToDueFrom));
  EXPECT_STREQ(due->ClassName(), "TqxDueToDueFromAccount");
  EXPECT_EQ(due->TypeCode(), 9);
  EXPECT_EQ(due->ObjectCode().Caption(), "Current Liabilities");

  // The locator and the next free handle.
  EXPECT_EQ(list.FindAccount(999999999), nullptr);
  // A handle 100000 below a real account is no account at all.
  EXPECT_EQ(list.FindAccount(Account("02-200-6100") - 100000), nullptr);
  // The next free handle is one past the highest handle among all loaded accounts.
  int64_t highest = 0;
  for (const auto& a : list.Accounts()) highest = std::max(highest, a->Handle());
  EXPECT_EQ(list.NextFreeHandle(), highest + 1);

  // Break captions come from a fixed table; a code it lacks gives "UNKNOWN", and the translator
  // lists entries as code=caption from "0= " to "5000=Net Assets".
  EXPECT_EQ(BreakCaption(3001), "Long Term Liabilities");
  EXPECT_EQ(BreakCaption(1234), "UNKNOWN");
  EXPECT_EQ(BreakTranslatorEntries().front(), "0= ");
  EXPECT_EQ(BreakTranslatorEntries().back(), "5000=Net Assets");
}

TEST_F(AccountModel, PriorYearRevenueIsClosedIntoThePriorYearsResult) {
  // 100 of revenue in 2026 and 7 in 2027, each against checking of fund 01.
  Entry(Date::Ymd(2026, 3, 1), Account("01-100-1010"), Account("01-100-5010"), "100.00");
  Entry(Date::Ymd(2027, 2, 1), Account("01-100-1010"), Account("01-100-5010"), "7.00");
  const int64_t revenue = Account("01-100-5010");
  const int64_t prior = SystemAccount(1, sa::kNetAssetClosing);
  const int64_t current = SystemAccount(1, sa::kExcessCurrentYear);

  // The statement of revenue for 2027 shows only 2027's revenue.
  auto statement = Params(1, Date::Ymd(2027, 3, 31), Date::Ymd(2027, 1, 1));
  // A revenue statement from 2027-01-01 sees only the 7, and nothing is closed into the
  // prior-years account.
  Run(*statement);
  EXPECT_EQ(Balance(revenue), M("7"));
  EXPECT_EQ(Balance(prior), Money());

  // The balance sheet as of the same date closes 2026 into the prior-years result and
  // copies 2027 into the current-year result.
  auto sheet = Params(0, Date::Ymd(2027, 3, 31));
  // A balance sheet starts the day after the books closed, so 2026's 100 is closed into the
  // prior-years result, 2027's 7 is copied into the current-year result, and checking holds 100 +
  // 7 = 107.
  Run(*sheet);
  EXPECT_EQ(Balance(revenue), M("7"));
  EXPECT_EQ(Balance(prior), M("100"));
  EXPECT_EQ(Balance(current), M("7"));
  EXPECT_EQ(Balance(Account("01-100-1010")), M("107"));

  // A trial balance keeps earlier years closed but copies nothing.
  auto trial = Params(9, Date::Ymd(2027, 3, 31));
  // A trial balance still closes the 100 but copies nothing into the current-year result.
  Run(*trial);
  EXPECT_EQ(Balance(prior), M("100"));
  EXPECT_EQ(Balance(current), Money());

  // With closing switched off the earlier year stays in the revenue account.
  auto range = Params(1, Date::Ymd(2027, 3, 31), Date::Ymd(2026, 1, 1));
  // With the explicit range a type 1 run from 2026 sums both years into revenue, 100 + 7 = 107,
  // and closes nothing.
  range->SetOption(kExplicitDateRange);
  Run(*range);
  EXPECT_EQ(Balance(revenue), M("107"));
  EXPECT_EQ(Balance(prior), Money());
}

TEST_F(AccountModel, CurrentYearResultShowsRevenueLessExpenseOnTheBalanceSheet) {
  // 100 of revenue and 40 of expense in 2026 give a current-year result of 100 - 40 = 60.
  Entry(Date::Ymd(2026, 2, 1), Account("01-100-1010"), Account("01-100-5010"), "100.00");
  Entry(Date::Ymd(2026, 2, 2), Account("01-200-6100"), Account("01-100-1010"), "40.00");
  auto sheet = Params(0, Date::Ymd(2026, 6, 30));
  Run(*sheet);
  const auto* current = List().FindAccount(SystemAccount(1, sa::kExcessCurrentYear));
  ASSERT_NE(current, nullptr);  // created in memory for the run
  EXPECT_STREQ(current->ClassName(), "TqxNetAssetAccount");
  EXPECT_EQ(current->SystemKind(), 5);
  EXPECT_EQ(current->Fund().NumberText(), "01");
  // The balance is held in the account's normal sign as 60; the display balance is debit-positive,
  // so the credit result shows as -60.
  EXPECT_EQ(current->Balance(), M("60"));
  EXPECT_EQ(current->BalanceForDisplay(), M("-60"));
  EXPECT_EQ(Balance(SystemAccount(1, sa::kNetAssetClosing)), Money());
  // No earlier year needed closing and fund 02 had no activity, so both stay zero.
  EXPECT_EQ(Balance(SystemAccount(2, sa::kExcessCurrentYear)), Money());

  // The balance sheet balances without a closing entry: over the accounts it includes the
  // debit-positive balances sum to 0.
  Money net;
  // Summing the display balances of the types a balance sheet includes gives zero: checking's 60
  // debit against the result's -60.
  for (const auto& a : List().Accounts())
    if (sheet->IncludesAccountType(a->TypeCode())) net += a->BalanceForDisplay();
  EXPECT_EQ(net, Money());
}

TEST_F(AccountModel, ZeroAmountsAndChecksToBePrintedChangeNothing) {
  const int64_t a = Account("01-100-6100"), b = Account("01-100-1010");
  // The first two rows pass 50 through the to-be-printed account and the third moves nothing, so
  // every account ends at zero.
  InsertRow(a, sa::kToBePrinted, "50.00", Date::Ymd(2026, 3, 1));
  InsertRow(sa::kToBePrinted, b, "50.00", Date::Ymd(2026, 3, 1));
  InsertRow(a, b, "0.00", Date::Ymd(2026, 3, 1));
  auto trial = Params(9, Date::Ymd(2026, 12, 31));
  Run(*trial);
  EXPECT_FALSE(List().AnyBalanceNonZero());

  // A real row shows on both sides: +12.34 on the debit account and -12.34 on the credit account.
  InsertRow(a, b, "12.34", Date::Ymd(2026, 3, 1));
  Run(*trial);
  EXPECT_EQ(Balance(a), M("12.34"));
  EXPECT_EQ(Balance(b), M("-12.34"));
  // Rows dated on or before the books-closed date stay in the opening balances.
  InsertRow(a, b, "5.00", Date::Ymd(2025, 12, 31));
  // The 5.00 row is dated on the books-closed date, so the balance stays 12.34.
  Run(*trial);
  EXPECT_EQ(Balance(a), M("12.34"));
}

TEST_F(AccountModel, OpeningBalancesInNormalSignExceptDueToDueFrom) {
  // Sets the stored beginning balance of one chart row directly.
  auto setOpening = [&](int64_t handle, const char* amount) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :h",
        {{"b", Value(M(amount))}, {"h", Value(handle)}});
  };
  setOpening(Account("01-100-1010"), "300.00");
  // Credit-normal accounts store their opening balances negative.
  setOpening(Account("01-100-2010"), "-200.00");
  setOpening(SystemAccount(1, sa::kDueToDueFrom), "500.00");
  setOpening(SystemAccount(1, sa::kNetAssetClosing), "-100.00");
  auto sheet = Params(0, Date::Ymd(2026, 6, 30));
  Run(*sheet);
  // Balances come out in each account's normal sign: 300 for checking, and payables' stored -200
  // as 200.
  EXPECT_EQ(Balance(Account("01-100-1010")), M("300"));
  EXPECT_EQ(Balance(Account("01-100-2010")), M("200"));  // credit-normal: normal sign
  EXPECT_EQ(List().FindAccount(Account("01-100-2010"))->OpeningBalanceNormal(), M("200"));
  EXPECT_EQ(List().FindAccount(Account("01-100-2010"))->BalanceForDisplay(), M("-200"));
  EXPECT_EQ(Balance(SystemAccount(1, sa::kDueToDueFrom)), Money());  // type 9: no message
  // The closing account's stored -100 also reads as 100 in its normal sign.
  EXPECT_EQ(Balance(SystemAccount(1, sa::kNetAssetClosing)), M("100"));
  // SignTest is expected true for checking and false for payables.
  EXPECT_TRUE(List().FindAccount(Account("01-100-1010"))->SignTest());
  EXPECT_TRUE(List().FindAccount(Account("01-100-2010"))->SignTest() == false);

  // A run with closing switched off that starts after the first fiscal year takes no
  // opening balance.
  auto later = Params(0, Date::Ymd(2027, 6, 30), Date::Ymd(2027, 1, 1));
  later->SetOption(kExplicitDateRange);
  Run(*later);
  // The later run starts in 2027, after the first fiscal year, so checking's 300 opening is not
  // taken and no journal rows fall in the range.
  EXPECT_EQ(Balance(Account("01-100-1010")), Money());
}

TEST_F(AccountModel, MovingAQuarterOfTwoAccumulators) {
  // One 1000 salaries expense in 2026, the only amount the allocation works on.
  Entry(Date::Ymd(2026, 3, 1), Account("01-100-6010"), Account("01-100-1010"), "1000.00");
  auto p = Params(1, Date::Ymd(2026, 12, 31), Date::Ymd(2026, 1, 1));
  TMirabookAccountList& list = List();
  // Three accumulators over 2026; "Hidden" is registered with the third argument set and then
  // disabled, so the run gives it nothing.
  registry_.Clear();
  list.ClearAccumulators();
  registry_.Register("Actual", {Date::Ymd(2026, 1, 1), Date::Ymd(2026, 12, 31)});
  registry_.Register("Year to date", {Date::Ymd(2026, 1, 1), Date::Ymd(2026, 12, 31)});
  registry_.Register("Hidden", {Date::Ymd(2026, 1, 1), Date::Ymd(2026, 12, 31)}, true);
  registry_.DisableAccumulator("Hidden");
  JournalRowSource journal(Books());
  list.Run(journal, *p);
  const auto* source = list.FindAccount(Account("01-100-6010"));
  ASSERT_EQ(source->ValueByName("Actual"), M("1000"));
  ASSERT_EQ(source->ValueByName("Year to date"), M("1000"));
  EXPECT_EQ(source->ValueByName("Hidden"), Money());  // disabled lines receive nothing

  // Into a department no account of which exists yet.
  const int64_t outreach = AddSegment(accounts::kCostCenter1Level, 300, "Outreach");
  // Reloading segments and accounts makes the list know the new department, and the rerun posts
  // the journal again into the reloaded accounts.
  list.LoadSegments();
  list.LoadAccounts();
  list.Run(journal, *p);
  // The handle the created target account is expected to get, taken before Distribute makes it.
  const int64_t next = list.NextFreeHandle();
  std::vector<MoveRecord> records;
  const int64_t f1 = Segment(accounts::kFundLevel, 1);
  const int64_t group = list.FindAccount(Account("01-100-6010"))->CostCenterGroup().Handle();
  // Distributes 25 percent from fund f1 within salaries' cost-centre group to fund f1 with
  // Outreach in the first cost-centre place; the test expects two accounts moved and collects
  // every MoveRecord the callback receives.
  const int moved =
      list.Distribute(f1, group, 3, f1, {outreach, -1, -1}, M("25"), false, std::string("rule 1"),
                      [&](const auto&, const auto&, const MoveRecord& r) { records.push_back(r); });
  EXPECT_EQ(moved, 2);  // salaries and supplies of 01-100

  const auto* from = list.FindAccount(Account("01-100-6010"));
  const auto* to = list.FindAccount(next);
  ASSERT_NE(to, nullptr);
  // Outreach is department 300, so the new account is 01-300-6010; 25 percent of 1000 is 250 moved
  // and 750 left, in both enabled accumulators.
  EXPECT_EQ(to->AccountNumberText(), "01-300-6010");
  for (const char* name : {"Actual", "Year to date"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(to->ValueByName(name), M("250"));
    EXPECT_EQ(from->ValueByName(name), M("750"));
  }
  // What went out is gone once: the balance is the value.
  registry_.SetCurrentAccumulator("Actual");
  EXPECT_EQ(from->Balance(), M("750"));
  // Two records are expected; the first is for "Actual", whose registry key is "0", and shows the
  // target going from 0 to 250.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "Actual");
  EXPECT_EQ(records[0].key, "0");
  EXPECT_EQ(records[0].targetBefore, Money());
  EXPECT_EQ(records[0].moved, M("250"));
  EXPECT_EQ(records[0].targetAfter, M("250"));
  // The target remembers one source: the account the amount came from, with the rule text carried
  // as std::any.
  ASSERT_EQ(to->Sources().size(), 1u);
  EXPECT_EQ(to->Sources()[0].first, from);
  EXPECT_EQ(std::any_cast<std::string>(to->Sources()[0].second), "rule 1");

  // Moving within one account moves nothing.
  std::vector<MoveRecord> self;
  auto& again = *list.FindAccount(Account("01-100-6010"));
  // Source and target are the same account, so its 750 is unchanged and each record shows nothing
  // moved.
  list.MovePercentage(again, again, M("50"), true, [&](const MoveRecord& r) { self.push_back(r); });
  EXPECT_EQ(again.ValueByName("Actual"), M("750"));
  ASSERT_EQ(self.size(), 2u);
  EXPECT_EQ(self[0].moved, Money());
}

TEST_F(AccountModel, BudgetMonthsFollowTheFiscalYear) {
  // MonthDate maps a fiscal year, its start month and a month index 0 to 11 to that month's first
  // day: with a July start fiscal 2005 runs July 2004 to June 2005, with a January start it is the
  // calendar year.
  EXPECT_EQ(BudgetSource::MonthDate(2005, 7, 0), Date::Ymd(2004, 7, 1));
  EXPECT_EQ(BudgetSource::MonthDate(2005, 7, 11), Date::Ymd(2005, 6, 1));
  EXPECT_EQ(BudgetSource::MonthDate(2005, 1, 0), Date::Ymd(2005, 1, 1));
  EXPECT_EQ(BudgetSource::MonthDate(2005, 1, 11), Date::Ymd(2005, 12, 1));

  const int64_t account = Account("01-100-6010");
  // A budget row for 2005 with three month columns filled and DBCRAdjust -1.
  Books().Execute(
      "INSERT INTO \"qxBudgets_V1\" (\"hAccountNumber\", \"Year\", \"DBCRAdjust\", \"Jan\", "
      "\"Jun\", \"Dec\") VALUES (:h, 2005, -1, :jan, :jun, :dec)",
      {{"h", Value(account)},
       {"jan", Value(M("10"))},
       {"jun", Value(M("60"))},
       {"dec", Value(M("120"))}});
  auto p = Params(3, Date::Ymd(2005, 6, 30), Date::Ymd(2004, 7, 1));
  // A company with fiscal start month 7 whose books closed on 2004-06-30, so fiscal 2005 begins in
  // July 2004.
  p->company = {7, Date::Ymd(2004, 6, 30)};
  TMirabookAccountList& list = List();
  registry_.Clear();
  list.ClearAccumulators();
  // One accumulator per month, each covering exactly that month.
  registry_.Register("July 2004", {Date::Ymd(2004, 7, 1), Date::Ymd(2004, 7, 31)});
  registry_.Register("December 2004", {Date::Ymd(2004, 12, 1), Date::Ymd(2004, 12, 31)});
  registry_.Register("June 2005", {Date::Ymd(2005, 6, 1), Date::Ymd(2005, 6, 30)});
  BudgetSource budget(Books());
  list.Run(budget, *p);
  const auto* a = list.FindAccount(account);
  // Debit messages of month x DBCRAdjust into a debit-normal account.
  EXPECT_EQ(a->ValueByName("July 2004"), M("-10"));
  // The columns are taken in fiscal order: Jan is the first fiscal month, July 2004, giving 10 ×
  // -1 = -10; Jun is the sixth, December 2004, giving -60; Dec the twelfth, June 2005, giving
  // -120.
  EXPECT_EQ(a->ValueByName("December 2004"), M("-60"));
  EXPECT_EQ(a->ValueByName("June 2005"), M("-120"));

  // A row holding only an account and no year must stop the run with the budget error text.
  Books().Execute("INSERT INTO \"qxBudgets_V1\" (\"hAccountNumber\") VALUES (:h)",
                  {{"h", Value(account)}});
  try {
    list.Run(budget, *p);
    FAIL() << "a budget row without a year was read";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "There is a problem with your budget file.  Please contact Corvane support.");
  }
}

TEST_F(AccountModel, ReportLinesFollowTheSelections) {
  // 100 of revenue in fund 01, department 100, and 30 in fund 02, department 200.
  Entry(Date::Ymd(2026, 2, 1), Account("01-100-1010"), Account("01-100-5010"), "100.00");
  Entry(Date::Ymd(2026, 2, 1), Account("02-200-1010"), Account("02-200-5010"), "30.00");
  const int64_t f1 = Segment(accounts::kFundLevel, 1), f2 = Segment(accounts::kFundLevel, 2);
  const int64_t programs = Segment(accounts::kCostCenter1Level, 200);
  // Finds the 5010 line and returns its display amount; raw -1 stands for a line that does not
  // print and raw -2 for no such line, so a failing case shows which.
  auto revenueLine = [&](const TAbstractFinancialParams& p) {
    for (const auto& line : List().BuildLines(p))
      if (line.objectCode->Number() == 5010)
        return TMirabookAccountList::LinePrints(p, line)
                   ? line.AmountForDisplay(registry_, "Actual")
                   : Money::FromRaw(-1);
    return Money::FromRaw(-2);
  };
  struct Case {
    const char* what;
    std::vector<int64_t> funds;
    std::vector<int64_t> departments;
    std::vector<int64_t> excluded;
    Money revenue;
  };
  // Revenue shows negative: -100 - 30 = -130 when both funds count, for an empty selection and for
  // -1 alike; one fund, one department or an excluded fund leaves only the matching share.
  const Case cases[] = {
      {"empty selection", {}, {}, {}, M("-130")},
      {"-1 selects every fund", {-1}, {}, {}, M("-130")},
      {"one fund", {f1}, {}, {}, M("-100")},
      {"both funds", {f1, f2}, {}, {}, M("-130")},
      {"one department", {}, {programs}, {}, M("-30")},
      {"fund excluded", {}, {}, {f2}, M("-100")},
  };
  auto p = Params(1, Date::Ymd(2026, 12, 31), Date::Ymd(2026, 1, 1));
  Run(*p);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p->SetSelection(kFundSelection, c.funds);
    p->SetSelection("Department", c.departments);
    p->excluded = c.excluded;
    EXPECT_EQ(revenueLine(*p), c.revenue);
  }
  // Selections are cleared so the remaining checks see the whole chart.
  p->SetSelection(kFundSelection, {});
  p->SetSelection("Department", {});
  p->excluded.clear();

  const auto lines = List().BuildLines(*p);
  std::vector<std::string> printed;
  // Caption(true) puts the code number before the name.
  for (const auto& l : lines)
    if (TMirabookAccountList::LinePrints(*p, l)) printed.push_back(l.Caption(true));
  // A statement of revenue takes revenue and expense only, and lines with amounts.
  EXPECT_EQ(printed, std::vector<std::string>{"5010 Contributions"});
  for (const auto& l : lines) {
    if (l.objectCode->Number() == 5010) {
      EXPECT_EQ(l.Caption(false), "Contributions");
    }
  }
  // With zero lines shown, salaries and supplies print too although they hold nothing.
  p->SetOption(kShowZeroLines);
  printed.clear();
  for (const auto& l : lines)
    if (TMirabookAccountList::LinePrints(*p, l)) printed.push_back(l.Caption(false));
  EXPECT_EQ(printed, (std::vector<std::string>{"Contributions", "Salaries", "Supplies"}));

  // The account filter and lines by account.
  p->accountFilter = [&](const TAbstractMirabookAccount& a) { return a.Fund().Handle() == f2; };
  // With the fund-02 filter and lines by account, every line that prints must belong to fund 02.
  int printing = 0;
  for (const auto& l : List().BuildLines(*p, LineKey::Account))
    if (TMirabookAccountList::LinePrints(*p, l)) {
      ++printing;
      EXPECT_EQ(l.account->Fund().Handle(), f2);
    }
  EXPECT_EQ(printing, 6);  // revenue and expense accounts of fund 02, zero lines shown
}

TEST_F(AccountModel, SumsAndListings) {
  // Revenue 100, salaries 25 in department 100 and supplies 5 in department 200, all fund 01, each
  // against checking.
  Entry(Date::Ymd(2026, 2, 1), Account("01-100-1010"), Account("01-100-5010"), "100.00");
  Entry(Date::Ymd(2026, 2, 1), Account("01-100-6010"), Account("01-100-1010"), "25.00");
  Entry(Date::Ymd(2026, 2, 1), Account("01-200-6100"), Account("01-100-1010"), "5.00");
  auto p = Params(9, Date::Ymd(2026, 12, 31));
  Run(*p);
  TMirabookAccountList& list = List();
  const int64_t f1 = Segment(accounts::kFundLevel, 1);
  const int64_t admin = list.FindAccount(Account("01-100-6010"))->CostCenterGroup().Handle();
  EXPECT_EQ(list.SumOfBalances("Actual", f1, -1, 1), M("130"));  // 100 revenue + 30 expense
  EXPECT_EQ(list.SumOfBalances("Actual", f1, -1, 2), M("100"));
  // Limited to salaries' cost-centre group the sum is salaries' 25 alone.
  EXPECT_EQ(list.SumOfBalances("Actual", f1, admin, 3), M("25"));
  EXPECT_EQ(list.SumOfBalances("Actual", -1, -1, 4), Money());              // matches nothing
  EXPECT_EQ(list.SumOfBalances("Actual", f1, -1, 3, "salaries"), Money());  // no designator set
  // Fund and object code: checking of fund 01 in every department.
  const int64_t checking = Segment(accounts::kObjectCodeLevel, 1010);
  // Checking of fund 01 across all departments: 100 - 25 - 5 = 70.
  EXPECT_EQ(list.SumOfBalancesBetween(0, f1, 4, checking), M("70"));
  EXPECT_FALSE(list.ObjectCodeHasSubAccounts(checking));

  // Four accounts hold a balance: checking, revenue, salaries and supplies; each entry's text is
  // handle, account number and name.
  const auto withBalances = list.ListWithBalances(false);
  ASSERT_EQ(withBalances.size(), 4u);
  const auto* salaries = list.FindAccount(Account("01-100-6010"));
  bool found = false;
  for (const auto& e : withBalances)
    if (e.account == salaries) {
      found = true;
      EXPECT_EQ(e.text, Sprintf("%d 01-100-6010 Salaries", salaries->Handle()));
    }
  EXPECT_TRUE(found);
  // Listing by account gives one entry per loaded account.
  EXPECT_EQ(list.ListByAccount().size(), list.Accounts().size());
  // One entry per object code; the funds' system accounts share theirs.
  std::vector<std::string> codes;
  for (const auto& e : list.ListByObjectCode()) codes.push_back(e.text);
  EXPECT_EQ(codes, (std::vector<std::string>{
                       "1000 Undeposited Funds", "1010 Checking", "1200 Accounts Receivable",
                       "2010 Accounts Payable", "2499 Due To/Due From", "3000 Net Asset Closing",
                       "5010 Contributions", "6010 Salaries", "6100 Supplies"}));
  const auto groups = list.ListByCostCenterGroup();
  ASSERT_EQ(groups.size(), 3u);  // 000 of the system accounts, 100, 200
  EXPECT_EQ(groups[1].text, "100 Administration");
  const auto departments = list.ListByCostCenter(accounts::kCostCenter1Level);
  EXPECT_EQ(departments.back().text, "200 Programs");
  EXPECT_TRUE(list.ListByCostCenter(accounts::kCostCenter2Level).empty());  // level not used
}

// Covers each report type from the factory with its class, title, the account types 0 to 9 it
// includes, whether the explicit-range option switches closing off, and whether it copies the
// current-year result.
TEST(AccountModelParams, EveryReportTypeWithItsTablesAndCaptions) {
  struct Case {
    int type;
    const char* className;
    const char* title;
    std::vector<int> types;
    bool closingOffWithOption0;
    bool copies;
  };
  const Case cases[] = {
      {0, "TBalanceSheetParams", "Balance Sheet", {0, 1, 2, 3, 4, 5, 6}, true, true},
      {1, "TRevenueParams", "Statement of Revenue and Expenditures", {7, 8}, true, false},
      {2, "TSFEParams", "Statement of Functional Expeditures", {8}, true, false},
      {3, "TBudgetParams", "", {7, 8}, true, false},
      {8, "TBudgetParams", "", {7, 8}, true, false},
      {9, "TTrialBalanceParams", "Trial Balance", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, false},
      {10, "TSOCNetAssetsParams", "Statement of Changes in Net Assets", {6}, false, true},
      {11,
       "TSolvaneSOCNetAssetsParams",
       "Statement of Changes in Net Assets",
       {6, 7, 8},
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto p = TAbstractFinancialParams::MakeNew(c.type);
    EXPECT_EQ(p->ReportType(), c.type);
    EXPECT_EQ(p->ClassName(), c.className);
    EXPECT_EQ(p->Title(), c.title);
    // Every type from 0 to 9 is checked both ways, so a type wrongly included fails as well as one
    // wrongly left out.
    for (int t = 0; t <= 9; ++t)
      EXPECT_EQ(p->IncludesAccountType(t),
                std::find(c.types.begin(), c.types.end(), t) != c.types.end())
          << "type " << t;
    // Closing is on for every new params object; the option switches it off only for the types
    // marked so.
    EXPECT_FALSE(p->ClosingSwitchedOff());
    p->SetOption(kExplicitDateRange);
    EXPECT_EQ(p->ClosingSwitchedOff(), c.closingOffWithOption0);
    EXPECT_EQ(p->CopiesCurrentYearResults(), c.copies);
  }

  // A revenue run for a company with a July fiscal start whose books closed on 2025-06-30.
  auto p = TAbstractFinancialParams::MakeNew(1);
  p->company = {7, Date::Ymd(2025, 6, 30)};
  p->startDate = Date::Ymd(2025, 7, 1);
  struct Period {
    Date end;
    const char* caption;
  };
  // The caption counts months from the start: an end inside July, even before its last day, gives
  // "the month", July to September gives 3 months, and a whole fiscal year gives "the year".
  const Period periods[] = {
      {Date::Ymd(2025, 7, 31), "For the month ending 07/31/2025"},
      {Date::Ymd(2025, 7, 10), "For the month ending 07/10/2025"},
      {Date::Ymd(2025, 9, 30), "For the 3 months ending 09/30/2025"},
      {Date::Ymd(2026, 6, 30), "For the year ending 06/30/2026"},
  };
  for (const auto& c : periods) {
    p->endDate = c.end;
    EXPECT_EQ(p->PeriodCaption(), c.caption);
  }
  // With the explicit range the caption gives both dates instead.
  p->SetOption(kExplicitDateRange);
  EXPECT_EQ(p->PeriodCaption(), "For the period 07/01/2025 to 06/30/2026");
  EXPECT_EQ(p->DateRangeText(), "07/01/2025 to 06/30/2026");
  // SetText stays empty until a set name is filled in.
  EXPECT_EQ(p->SetText(), "");
  p->setName = "Board";
  EXPECT_EQ(p->SetText(), "Report using set: Board");
  // Option 16 stays off even after SetOption(16).
  EXPECT_FALSE(p->Option(16));
  p->SetOption(16);
  EXPECT_FALSE(p->Option(16));
  EXPECT_EQ(p->EffectiveStart(), Date::Ymd(2025, 7, 1));
  p->startDate = Date();
  EXPECT_EQ(p->EffectiveStart(), Date::Ymd(2025, 7, 1));  // the day after the books closed

  // The balance-sheet-like types give a single "As of" date.
  for (int type : {0, 9, 10, 11}) {
    auto q = TAbstractFinancialParams::MakeNew(type);
    q->endDate = Date::Ymd(2026, 3, 31);
    EXPECT_EQ(q->PeriodCaption(), "As of 03/31/2026");
  }
}

TEST(AccountModelAccumulators, RegistryRulesAndSets) {
  // A rule list starts with no range.
  TAccumRuleList rules;
  EXPECT_EQ(rules.Summary(), "  No range set  ");
  rules.Add("B", Date::Ymd(2026, 2, 1), Date::Ymd(2026, 2, 28));
  rules.Add("A", Date::Ymd(2026, 1, 1), Date::Ymd(2026, 1, 31));
  // A second rule named "B" replaces the first, so two rules remain, listed by name with "A"
  // first.
  rules.Add("B", Date::Ymd(2026, 3, 1), Date::Ymd(2026, 3, 31));  // replaces
  EXPECT_EQ(rules.Count(), 2);
  EXPECT_EQ(rules.Items().front().first, "A");
  EXPECT_EQ(rules.Rule("B").start, Date::Ymd(2026, 3, 1));
  // The summary spans the earliest start to the latest end over all rules: 01/01/2026 from A to
  // 03/31/2026 from B.
  EXPECT_EQ(rules.Summary(), " 01/01/2026 to 03/31/2026  ");
  // An empty date is accepted by a rule; a date outside its range is not.
  EXPECT_TRUE(rules.Rule("A").Accepts(Date()));
  EXPECT_FALSE(rules.Rule("A").Accepts(Date::Ymd(2026, 2, 1)));

  TNewAccumulatorController registry;
  // Register returns a name's index; registering "MONTH" again finds "month" and returns its index
  // 1 rather than adding a line.
  EXPECT_EQ(registry.Register("Year", {}), 0);
  EXPECT_EQ(registry.Register("month", {}), 1);
  EXPECT_EQ(registry.Register("MONTH", {}, true), 1);  // the same name
  // KeyOf looks names up in any case and gives the index as text, "-1" for an unknown name;
  // GetAccumulatorKey goes back from index text to the name as first registered.
  EXPECT_EQ(registry.KeyOf("Month"), "1");
  EXPECT_EQ(registry.KeyOf("Quarter"), "-1");
  EXPECT_EQ(registry.GetAccumulatorKey("0"), "Year");
  // Sorting ignores case, so "month" comes before "Year".
  EXPECT_EQ(registry.SortedNames(), (std::vector<std::string>{"month", "Year"}));

  TNewAccumulators a, b;
  // Adds sum per name: 10 + (-2.5) = 7.5 for "Year".
  a.Add(registry, "Year", M("10"));
  a.Add(registry, "month", M("4"));
  a.Add(registry, "Year", M("-2.5"));
  EXPECT_EQ(a.ValueByName(registry, "Year"), M("7.5"));
  EXPECT_EQ(b.ValueByName(registry, "Year"), Money());
  EXPECT_FALSE(b.AnyNonZero());
  // "month" is disabled before the copy, so CopyAdd carries only "Year".
  registry.DisableAccumulator("month");
  b.CopyAdd(registry, a);
  EXPECT_EQ(b.ValueByName(registry, "Year"), M("7.5"));
  EXPECT_EQ(b.ValueByName(registry, "month"), Money());  // disabled lines are not copied
  std::vector<std::string> visible;
  a.ForEachVisible(registry, [&](const std::string& n, Money) { visible.push_back(n); });
  EXPECT_EQ(visible, std::vector<std::string>{"Year"});  // "month" is hidden
  // ResetEnabled clears enabled lines only: "Year" goes to 0 while the disabled "month" keeps its
  // 4; Reset after re-enabling clears everything.
  a.ResetEnabled(registry);
  EXPECT_EQ(a.ValueByName(registry, "Year"), Money());
  EXPECT_EQ(a.ValueByName(registry, "month"), M("4"));
  registry.EnableAccumulator("month");
  a.Reset();
  EXPECT_FALSE(a.AnyNonZero());

  // Adding after an allocation adds to what the account still holds: the amount moved out
  // is not taken off a second time.
  TNewAccumulators source, target;
  source.Add(registry, "Year", M("1000"));
  // 25 percent of 1000 leaves 750 in the source and puts 250 in the target; a later Add of 10
  // starts from the 750 and gives 760.
  TNewAccumulators::MovePercentage(registry, source, target, M("25"), false, {});
  source.Add(registry, "Year", Money());
  EXPECT_EQ(source.ValueByName(registry, "Year"), M("750"));
  source.Add(registry, "Year", M("10"));
  EXPECT_EQ(source.ValueByName(registry, "Year"), M("760"));
  EXPECT_EQ(target.ValueByName(registry, "Year"), M("250"));

  // A third of a cent-odd amount is rounded to the nearest ten-thousandth, ties to even.
  EXPECT_EQ(PercentOf(M("100"), M("33.3333")), M("33.3333"));
  // Half of 0.0001 is 0.00005, a tie rounded to the even 0.0000; half of 0.0003 is 0.00015,
  // rounded to the even 0.0002.
  EXPECT_EQ(PercentOf(M("0.0001"), M("50")), Money());
  EXPECT_EQ(PercentOf(M("0.0003"), M("50")), M("0.0002"));
}

// Every error text of the model, raised where it belongs.
TEST_F(AccountModel, ErrorTexts) {
  // Runs a call and returns the message of the Error it throws, or "(no error)" when nothing is
  // thrown, so each check compares texts only.
  auto text = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const Error& e) {
      return e.what();
    }
    return "(no error)";
  };
  TNewAccumulatorController registry;
  registry.Register("Actual", {});
  TNewAccumulators set;
  TAccumRuleList rules;
  TMirabookAccountList& list = List();
  const auto* account = list.FindAccount(Account("01-100-6010"));
  // A segment level outside 1..6, for the first check.
  SegmentData level7;
  level7.level = 7;

  EXPECT_EQ(text([&] { TMirabookSegment::MakeNew(level7); }),
            "[TMirabookSegment.MakeNew] Invalid level: 7 must be in range 1..6");
  EXPECT_EQ(text([&] { TMirabookSegment::MakeNewObjectCodeType(SegmentData{}, 10); }),
            "Unknown ObjectCodeType in TMirabookSegment.MakeNewObjectCodeType");
  EXPECT_EQ(text([&] {
              // Account type 10 is unknown to the factory; the message quotes the object code and
              // handle passed in.
              TMirabookAccountFactory::CreateAccount(10, 42, {910000123, {}, true, {}}, list);
            }),
            "Unknown AccountType for ObjectCode 42 for Handle 910000123 in "
            "TMirabookAccountFactory.CreateAccount");
  EXPECT_EQ(text([&] { rules.Rule("Budget"); }),
            "Unknown KeyValue Budget in TAccumRuleList.getRule");
  EXPECT_EQ(text([&] { registry.SetCurrentAccumulator("Budget"); }),
            "Unknown AccumulatorKey in TNewAccumulatorController.SetCurrentAccumulator");
  EXPECT_EQ(text([&] { registry.GetAccumulatorKey("1"); }),
            "Unknown hash code in TNewAccumulatorController.GetAccumulatorKey");
  EXPECT_EQ(text([&] { registry.DisableAccumulator("Budget"); }),
            "Unknown AccumulatorKey in TNewAccumulatorController.DisableAccumulator");
  EXPECT_EQ(text([&] { registry.EnableAccumulator("Budget"); }),
            "Unknown AccumulatorKey in TNewAccumulatorController.EnableAccumulator");
  // An index of -1 and a value asked for by a name the registry lacks give the same message.
  EXPECT_EQ(text([&] { set.GetAccumulator(-1); }), "Invalid index for Get Accumulator");
  EXPECT_EQ(text([&] { set.ValueByName(registry, "Budget"); }),
            "Invalid index for Get Accumulator");
  // Report types 12 and -1 are both unknown to the factory.
  EXPECT_EQ(text([&] { TAbstractFinancialParams::MakeNew(12); }), "Unknown report type");
  EXPECT_EQ(text([&] { TAbstractFinancialParams::MakeNew(-1); }), "Unknown report type");
  EXPECT_EQ(text([&] { account->GetHandleOfCOA_Type(6); }),
            "Unknown segment type in TAbstractMirabookAccount.GetHandleOfCOA_Type");
  // SumOfBalancesBetween with segment type -1 fails with the account's GetHandleOfCOA_Type text.
  EXPECT_EQ(text([&] { list.SumOfBalancesBetween(0, -1, -1, -1); }),
            "Unknown segment type in TAbstractMirabookAccount.GetHandleOfCOA_Type");
  // An unknown accumulator name in SumOfBalances fails with the SetCurrentAccumulator text.
  EXPECT_EQ(text([&] { list.SumOfBalances("Budget", -1, -1, 1); }),
            "Unknown AccumulatorKey in TNewAccumulatorController.SetCurrentAccumulator");

  // An object code outside every class range cannot be placed in a statement.
  AddSegment(accounts::kObjectCodeLevel, 900, "Stray");
  // Code 900 is stored in the books, and the failure comes when the list reloads its segments.
  EXPECT_EQ(text([&] { list.LoadSegments(); }),
            "Unknown ObjectCodeType in TMirabookSegment.MakeNewObjectCodeType");
}

TEST_F(AccountModel, SystemAccountsAreCreatedOnDemandAndMustMatchTheirHandles) {
  TMirabookAccountList& list = List();
  // Fund 02's current-year result has no chart row, so the list lacks it until asked for.
  const int64_t current = SystemAccount(2, sa::kExcessCurrentYear);
  EXPECT_EQ(list.FindAccount(current), nullptr);
  // FindOrCreateAccount makes the system account with a zero beginning balance, active and with
  // its standard name; a second call returns the same object.
  auto* created = list.FindOrCreateAccount(current);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Handle(), current);
  EXPECT_EQ(created->BeginningBalance(), Money());
  EXPECT_TRUE(created->Active());
  EXPECT_EQ(created->AccountName(), "Excess (Deficiency) Current Year");
  EXPECT_EQ(list.FindOrCreateAccount(current), created);
  // A handle a million above an ordinary account gives nullptr, and nothing is created for it.
  EXPECT_EQ(list.FindOrCreateAccount(Account("01-100-6010") + 1000000), nullptr);

  // A chart row that claims the current-year result's segments under another handle.
  const int64_t f1 = Segment(accounts::kFundLevel, 1);
  // The row's handle is that of kExcess for fund 01 while its object code is that of
  // kExcessCurrentYear, so finding the current-year result meets a chart row under a different
  // handle and throws.
  Books().Execute(
      "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\", \"Fund\", "
      "\"Cost Center 1\", \"Cost Center 2\", \"Cost Center 3\", \"Object Code\", \"Sub Account\", "
      "\"Account Name\") VALUES (:h, 'x', :f, 0, -1, -1, :oc, -1, 'x')",
      {{"h", Value(sa::HandleFor(f1, sa::kExcess))},
       {"f", Value(f1)},
       {"oc", Value(sa::HandleFor(f1, sa::kExcessCurrentYear))}});
  list.LoadSegments();
  list.LoadAccounts();
  try {
    list.FindOrCreateAccount(sa::HandleFor(f1, sa::kExcessCurrentYear));
    FAIL() << "two accounts with one set of segments";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Account handles do not match");
  }
}

// A source of whole months leaves the partial months to row sources limited to their
// dates; split at any day, the parts give the sums of one whole pass.
TEST_F(AccountModel, LimitedRowSourcesAddUpToTheWholeJournal) {
  // 2026 has 100 of revenue, 30 of salaries and 4.50 of supplies; 2027 has 8 of revenue.
  Entry(Date::Ymd(2026, 1, 20), Account("01-100-1010"), Account("01-100-5010"), "100.00");
  Entry(Date::Ymd(2026, 2, 1), Account("01-100-6010"), Account("01-100-1010"), "30.00");
  Entry(Date::Ymd(2026, 2, 28), Account("01-100-6100"), Account("01-100-1010"), "4.50");
  Entry(Date::Ymd(2027, 1, 5), Account("01-100-1010"), Account("01-100-5010"), "8.00");
  auto sheet = Params(0, Date::Ymd(2027, 2, 28));
  Run(*sheet);
  std::vector<std::pair<int64_t, Money>> whole;
  for (const auto& a : List().Accounts()) whole.emplace_back(a->Handle(), a->Balance());
  // The balance sheet closes 2026 into the prior-years result: 100 - 30 - 4.50 = 65.50.
  ASSERT_EQ(Balance(SystemAccount(1, sa::kNetAssetClosing)), M("65.50"));

  // The registry still holds "Actual" from the run above, so only the accumulators are cleared.
  List().ClearAccumulators();
  JournalRowSource first(Books()), rest(Books());
  // The split falls between February 1 and 2, and an empty Date leaves that end open.
  first.LimitDates(Date(), Date::Ymd(2026, 2, 1));
  rest.LimitDates(Date::Ymd(2026, 2, 2), Date());
  // Opening balances are posted once, both halves then add into the same accumulators, and every
  // account must end as in the single pass.
  List().PostOpeningBalances(*sheet);
  List().Run(first, *sheet);
  List().Run(rest, *sheet);
  for (const auto& [handle, balance] : whole) EXPECT_EQ(Balance(handle), balance) << handle;
}

// The period balances give exactly what the rows give: whole months from the table, the
// months a date cuts from the rows. Rows over three fiscal years (July start) on the days
// around every cut, the books closed mid-month, rows of no date, a check still to be
// printed, and a month whose debits net to zero; runs of several types with rules that cut
// months and rules that do not.
TEST_F(AccountModel, PeriodBalancesGiveWhatTheRowsGive) {
  // Two funds use the expense code, so entries across funds need fund balancing.
  const int64_t cash = Account("01-100-1010"), revenue = Account("01-100-5010"),
                expense = Account("01-100-6100"), other = Account("02-100-6100");
  const int dates[][3] = {{2026, 1, 1},   {2026, 1, 31},  {2026, 6, 9},   {2026, 6, 10},
                          {2026, 6, 30},  {2026, 7, 1},   {2026, 12, 31}, {2027, 1, 1},
                          {2027, 3, 14},  {2027, 3, 15},  {2027, 3, 31},  {2027, 6, 9},
                          {2027, 6, 10},  {2027, 7, 1},   {2027, 11, 19}, {2027, 11, 20},
                          {2027, 12, 15}, {2027, 12, 16}, {2027, 12, 31}};
  int n = 0;
  // Three entries per date: revenue of 100 + n, a cross-fund expense of n.25 and an expense of
  // n.50, with n counting from 1, so every date's amounts differ.
  for (const auto& d : dates) {
    const Date when = Date::Ymd(d[0], d[1], d[2]);
    Entry(when, cash, revenue, Sprintf("%d.00", 100 + ++n));
    Entry(when, other, cash, Sprintf("%d.25", n));  // across funds: fund balancing
    Entry(when, expense, cash, Sprintf("%d.50", n));
  }
  // Two rows in February 2026 that net to zero, one row with no date, and one to the to-be-printed
  // account.
  InsertRow(cash, revenue, "-10.00", Date::Ymd(2026, 2, 3));
  InsertRow(cash, revenue, "10.00", Date::Ymd(2026, 2, 20));
  InsertRow(cash, revenue, "3.00", Date());
  InsertRow(other, sa::kToBePrinted, "7.00", Date::Ymd(2027, 4, 10));

  struct Case {
    int type;
    Date start, end;
    Date closed;
  };
  // Books closed mid-month on 2027-03-14 for the first four cases; the last two keep them open,
  // one with no end date at all.
  const Date closed = Date::Ymd(2027, 3, 14);
  const Case cases[] = {
      {0, {}, Date::Ymd(2027, 12, 15), closed},
      {9, {}, Date::Ymd(2027, 12, 31), closed},
      {1, Date::Ymd(2026, 7, 1), Date::Ymd(2027, 6, 30), closed},
      {1, Date::Ymd(2027, 11, 20), Date::Ymd(2027, 12, 16), closed},
      {0, {}, Date::Ymd(2027, 6, 30), {}},
      {0, {}, {}, {}},
  };
  // Prior runs June 10 to June 9, so it cuts June 2026 and June 2027; Quarter covers whole months
  // and cuts none.
  const std::vector<std::pair<std::string, TBaseAccumRule>> fixedRules = {
      {"Prior", {Date::Ymd(2026, 6, 10), Date::Ymd(2027, 6, 9)}},
      {"Quarter", {Date::Ymd(2027, 1, 1), Date::Ymd(2027, 3, 31)}}};

  using Values = std::map<int64_t, std::vector<Money>>;
  // Each run builds its own registry and list, so the two sources never share state; "Actual" goes
  // first, then the fixed rules, and the result maps each account handle to its values in that
  // order.
  const auto run = [&](MessageSource& source, const TAbstractFinancialParams& p,
                       std::set<int64_t>* cut) {
    TNewAccumulatorController registry;
    TMirabookAccountList list(Services(), registry);
    list.LoadSegments();
    list.LoadAccounts();
    auto rules = fixedRules;
    rules.insert(rules.begin(), {"Actual", {p.EffectiveStart(), p.endDate}});
    for (const auto& [name, rule] : rules) registry.Register(name, rule);
    list.PostOpeningBalances(p);
    list.Run(source, p);
    // Only the month source is asked for the months it had to read from rows.
    if (cut) *cut = JournalSource::CutMonths(list, p);
    Values out;
    for (const auto& a : list.Accounts())
      for (const auto& [name, rule] : rules) out[a->Handle()].push_back(a->ValueByName(name));
    return out;
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(Sprintf("type %d, %s to %s", c.type, c.start.ToUs(), c.end.ToUs()));
    auto p = Params(c.type, c.end, c.start);
    p->company.fiscalStartMonth = 7;
    p->company.booksClosed = c.closed;
    JournalRowSource rows(Books());
    JournalSource months(Books());
    std::set<int64_t> cut;
    // The row source is the reference; the month source must give the same values for every
    // account and rule.
    const Values expected = run(rows, *p, nullptr);
    EXPECT_EQ(run(months, *p, &cut), expected);
    // Months around the rules' and the run's cuts come from the rows.
    EXPECT_TRUE(cut.count(202606) && cut.count(202706));
    // For a balance sheet with an end and a closing date, the books-closed month, March 2027, and
    // the end date's month are cut as well.
    if (c.type == 0 && !c.end.IsEmpty() && !c.closed.IsEmpty()) {
      EXPECT_TRUE(cut.count(202703) && cut.count(c.end.Year() * 100 + c.end.Month()));
    }
  }

  // The table is what the whole months are read from: a month changed in it alone shows.
  auto p = Params(9, Date::Ymd(2027, 12, 31));
  p->company.fiscalStartMonth = 7;
  JournalRowSource rows(Books());
  JournalSource months(Books());
  const Values expected = run(rows, *p, nullptr);
  // Only the period table changes for January 2027, so the row source still gives the old values
  // while the month source now differs, proving whole months come from that table.
  Books().Execute(
      "UPDATE \"JournalPeriodBalance\" SET \"Debit\" = \"Debit\" + 1 WHERE \"Month\" = 202701 "
      "AND \"FKey_AccountNumber\" = :a",
      {{"a", Value(cash)}});
  EXPECT_NE(run(months, *p, nullptr), expected);
}

// Both passes read the journal in account order through an index, never sorting it whole.
TEST_F(AccountModel, JournalPassesAreOrderedIndexReads) {
  // Every combination of debit or credit pass, with and without date limits, is planned through
  // SQLite's EXPLAIN QUERY PLAN with its parameters bound.
  for (bool debit : {true, false})
    for (bool dates : {false, true}) {
      store::Query plan(Books(),
                        "EXPLAIN QUERY PLAN " + JournalRowSource::PassSql(debit, dates, dates));
      plan.SetParam("printed", Value(sa::kToBePrinted));
      if (dates) {
        plan.SetParam("from", Value(Date::Ymd(2026, 1, 1)));
        plan.SetParam("to", Value(Date::Ymd(2026, 12, 31)));
      }
      std::string detail;
      for (plan.Open(); !plan.Eof(); plan.Next())
        detail += plan.FieldByName("detail").AsString() + ";";
      SCOPED_TRACE(detail);
      // "USING" in the plan marks an index read, and no "TEMP B-TREE" means the rows are never
      // sorted as a whole.
      EXPECT_NE(detail.find("USING"), std::string::npos);
      EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos);
    }
  // The reads of the months that a date cuts search the date index, which covers them.
  for (bool debit : {true, false}) {
    // With byDate the pass reads through the date index, and the plan must name it as covering, so
    // these reads need no table rows.
    store::Query plan(Books(), "EXPLAIN QUERY PLAN " + JournalRowSource::PassSql(debit, true, true,
                                                                                 /*byDate=*/true));
    plan.SetParam("printed", Value(sa::kToBePrinted));
    plan.SetParam("from", Value(Date::Ymd(2026, 3, 1)));
    plan.SetParam("to", Value(Date::Ymd(2026, 3, 31)));
    std::string detail;
    for (plan.Open(); !plan.Eof(); plan.Next())
      detail += plan.FieldByName("detail").AsString() + ";";
    EXPECT_NE(
        detail.find("SEARCH qxJournal_V1 USING COVERING INDEX qxJournal_V1$DateOfTransaction"),
        std::string::npos)
        << detail;
  }
}

}  // namespace
}  // namespace mb::reports::model
