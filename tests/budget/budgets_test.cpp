// Budgets: editing a year, spreading totals, saving whole, deleting and creating years,
// and what the account model reads back from what was saved.
#include "budget/dm_budgets.h"

#include <gtest/gtest.h>

#include "budget/budget_messages.h"
#include "core/errors.h"
#include "core/format.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"
#include "store/query.h"
#include "store/schema.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

namespace msg = budget::messages;
using budget::BudgetDefaults;
using budget::NewBudgetYear;
using budget::TdmBudgets;

// Test shorthand that turns a literal amount into Money; the literals used are all valid, so the
// result is dereferenced directly.
Money M(const char* text) { return *Money::Parse(text); }

// BooksFixture provides the company services, the books database, the prompt recorder with queued
// answers, and account handles by number.
class BudgetsTest : public ::testing::Test, public BooksFixture {
 protected:
  // Writes the fiscal start month for the current company straight into the system table, then
  // reloads the company values so that Services() sees the change; the assertion confirms that the
  // reload took effect.
  void SetFiscalStart(int month) {
    Services().SystemDb().Execute(
        "UPDATE \"qxSysInfo\" SET \"Fiscal Year Start Month\" = :m WHERE \"Pkey_Company\" = :c",
        {{"m", Value(month)}, {"c", Value(Services().CompanyHandle())}});
    Services().ReloadCompanyValues();
    ASSERT_EQ(Services().FiscalStartMonth(), month);
  }
  // A journal row straight into the books (the budget only reads them).
  void JournalRow(int64_t debit, int64_t credit, const char* amount, Date d) {
    // The static counter survives across every test of the run, so each inserted row gets a new
    // key; the same key fills both the journal key and the transaction key.
    static int64_t key = 1000000000;
    ++key;
    // Debits the first account and credits the second for the amount on the given date, bypassing
    // posting entirely.
    Books().Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\") "
        "VALUES (:k, :k, :a, :d, :c, :t)",
        {{"k", Value(key)},
         {"a", Value(M(amount))},
         {"d", Value(debit)},
         {"c", Value(credit)},
         {"t", Value(d)}});
  }
  // The stored month fields and total of an account's year; empty when no row.
  std::vector<Money> Stored(int64_t account, int year) {
    // The budget table may not exist before any year has been created, so this returns empty
    // instead of querying a missing table.
    std::vector<Money> out;
    if (!Books().TableExists(schema::kBudgets)) return out;
    store::Query q(Books(),
                   "SELECT \"Total\", \"Jan\", \"Feb\", \"Mar\", \"Apr\", \"May\", \"Jun\", "
                   "\"Jul\", \"Aug\", \"Sep\", \"Oct\", \"Nov\", \"Dec\", \"DBCRAdjust\" FROM "
                   "\"qxBudgets_V1\" WHERE \"hAccountNumber\" = :a AND \"Year\" = :y");
    q.SetParam("a", Value(account));
    q.SetParam("y", Value(year));
    q.Open();
    if (q.Eof()) return out;
    // Index 0 is the total, 1 to 12 are the fiscal months and 13 is DBCRAdjust. DBCRAdjust is
    // stored as a plain integer, so FromUnits wraps it to keep the vector all Money: -1 becomes
    // Money::FromUnits(-1).
    for (int i = 0; i < 14; ++i)
      out.push_back(i == 13 ? Money::FromUnits(q.FieldAt(i).AsInteger()) : q.FieldAt(i).AsMoney());
    return out;
  }
  // Returns 0 when the budget table does not exist yet.
  int64_t RowCount(int year) {
    if (!Books().TableExists(schema::kBudgets)) return 0;
    return Books()
        .ScalarValue("SELECT count(*) FROM \"qxBudgets_V1\" WHERE \"Year\" = :y",
                     {{"y", Value(year)}})
        .AsInteger();
  }
  // Creates a year with no defaults, confirming.
  void CreateEmpty(TdmBudgets& dm, int year) {
    // CreateYear asks for confirmation, so a yes answer is queued; if creation fails, the last
    // prompt text explains why.
    Prompts().AnswerYes();
    ASSERT_TRUE(dm.CreateYear({.year = year})) << Prompts().LastText();
  }
};

// Each of the first eleven months gets the total over twelve to the cent, and the twelfth takes
// what is left, so the sum is exact. For example, 1000 / 12 gives 83.33, eleven of them make
// 916.63, and the last month is 83.37. For 0.05, the share is 0, so the last month holds all 0.05.
// For 10.0050, the share is 0.83 and the last month keeps the sub-cent remainder 0.8750.
TEST(SpreadTotal, MonthsAddUpToTheTotalWithTheRestOnTheLastMonth) {
  struct Case {
    const char* total;
    const char* each;
    const char* last;
  };
  for (const Case& c : {Case{"1200.00", "100.00", "100.00"}, Case{"1000.00", "83.33", "83.37"},
                        Case{"100.00", "8.33", "8.37"}, Case{"0.05", "0", "0.05"},
                        Case{"-100.00", "-8.33", "-8.37"}, Case{"10.0050", "0.83", "0.8750"}}) {
    const auto months = budget::SpreadTotal(M(c.total));
    Money sum;
    // Only the first eleven months are checked against the even share; the twelfth is checked on
    // its own.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(months[static_cast<size_t>(i)], M(c.each)) << c.total;
    EXPECT_EQ(months[11], M(c.last)) << c.total;
    for (Money m : months) sum += m;
    EXPECT_EQ(sum, M(c.total));
  }
}

// With a July start, budget year 2005 runs from July 2004 to June 2005. The stored fields keep the
// names Jan to Dec for fiscal months 1 to 12, and only their captions show the calendar months.
TEST_F(BudgetsTest, AJulyYearRunsFromJulyOfTheYearBefore) {
  SetFiscalStart(7);
  TdmBudgets dm(Services());
  dm.LoadYear(2005);
  EXPECT_EQ(dm.MonthTitle(0), "Jul 04");
  EXPECT_EQ(dm.MonthTitle(11), "Jun 05");
  EXPECT_EQ(dm.MonthDate(0), Date::Ymd(2004, 7, 1));
  EXPECT_EQ(dm.Budgets().FieldByName("Jan").Caption(), "Jul 04");
  EXPECT_EQ(dm.Budgets().FieldByName("Dec").Caption(), "Jun 05");
}

TEST_F(BudgetsTest, TheGridHoldsTheActiveRevenueAndExpenseAccounts) {
  // Marks one expense account inactive so that the grid is expected to leave it out.
  const int64_t inactive = Account("02-200-6100");
  Books().Execute("UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = 1 WHERE \"KAccountNumber\" = :a",
                  {{"a", Value(inactive)}});
  TdmBudgets dm(Services());
  dm.LoadYear(2026);
  const auto lines = dm.Lines();
  ASSERT_EQ(lines.size(), 11u);  // 4 revenue and 8 expense accounts, one inactive
  for (const auto& l : lines) {
    EXPECT_NE(l.account, inactive);
    // DBCRAdjust is -1 on the 5010 lines and 1 on every other line of the grid.
    EXPECT_EQ(l.dbcrAdjust, l.objectCode == 5010 ? -1 : 1) << l.accountNumber;
  }
  EXPECT_EQ(lines.front().accountNumber, "01-100-5010");
  // FindAccount returns no value for an account that has no line in the grid.
  EXPECT_FALSE(dm.FindAccount("01-100-1010").has_value());  // a bank account has no budget
}

TEST_F(BudgetsTest, EditsKeepTheTotalAndBadInputNamesTheFieldAndChangesNothing) {
  TdmBudgets dm(Services());
  dm.LoadYear(2026);
  const int64_t a = Account("01-100-6010");
  // Text input accepts thousands separators, so "1,250.50" is stored as 1250.50 in the third
  // month. The total becomes 1250.50 + 100 = 1350.50, both in the line and in the dataset's Total
  // field.
  ASSERT_TRUE(dm.SetAmountText(a, 2, "1,250.50"));
  ASSERT_TRUE(dm.SetAmount(a, 11, M("100")));
  auto line = dm.Lines();
  auto it = std::find_if(line.begin(), line.end(), [&](auto& l) { return l.account == a; });
  EXPECT_EQ(it->months[2], M("1250.50"));
  EXPECT_EQ(it->Total(), M("1350.50"));
  EXPECT_EQ(dm.Budgets().FieldByName("Total").AsMoney(), M("1350.50"));

  struct Bad {
    int month;
    const char* text;
    std::string message;
  };
  // Each refusal returns false and shows a message through the prompts. Month index 3 is shown by
  // its title, "Apr 26". One hundred billion exceeds the stated limit. Index 12 is outside 0 to
  // 11, and the message shows it counted from one, as 13.
  for (const Bad& b : {Bad{3, "12x", "Apr 26: \"12x\" is not an amount."},
                       Bad{0, "100000000000",
                           std::string("Jan 26: an amount must lie between "
                                       "-99,999,999,999.99 and 99,999,999,999.99.")},
                       Bad{12, "5", "Month: 13 is not a month of the budget year."}}) {
    EXPECT_FALSE(dm.SetAmountText(a, b.month, b.text));
    EXPECT_EQ(Prompts().LastText(), b.message);
  }
  // A bank account is refused; the message prints the account handle with %d, not the account
  // number.
  EXPECT_FALSE(dm.SetAmount(Account("01-100-1010"), 0, M("5")));
  EXPECT_EQ(
      Prompts().LastText(),
      Sprintf("Account: %d is not an active revenue or expense account.", Account("01-100-1010")));
  // After all the refusals, the line's total is still the 1350.50 set above.
  line = dm.Lines();
  it = std::find_if(line.begin(), line.end(), [&](auto& l) { return l.account == a; });
  EXPECT_EQ(it->Total(), M("1350.50"));

  // Typing in the grid: a month recomputes the total, a total spreads; bad text is refused
  // with the column's title.
  ASSERT_TRUE(dm.Budgets().Locate("hAccountNumber", {Value(a)}));
  dm.Budgets().Edit();
  // Setting the total spreads it as SpreadTotal does, giving 83.37 in the last month. Replacing
  // the first month's 83.33 with 100 raises the total to 1000 - 83.33 + 100 = 1016.67.
  dm.Budgets().FieldByName("Total").SetText("1,000.00");
  EXPECT_EQ(dm.Budgets().FieldByName("Dec").AsMoney(), M("83.37"));
  dm.Budgets().FieldByName("Jan").SetText("100");
  EXPECT_EQ(dm.Budgets().FieldByName("Total").AsMoney(), M("1016.67"));
  // Unlike SetAmountText, which returns false, a bad grid entry throws Error, and the message is
  // prefixed with the column's caption.
  try {
    dm.Budgets().FieldByName("Feb").SetText("abc");
    FAIL() << "bad text was taken";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Feb 26: \"abc\" is not an amount.");
  }
  // Posting after the refused entry keeps the second month at its spread value, so the failed
  // SetText left the field as it was.
  dm.Budgets().Post();
  EXPECT_EQ(dm.Budgets().FieldByName("Feb").AsMoney(), M("83.33"));
}

TEST_F(BudgetsTest, SavingWritesTheWholeYearAndTheModelReadsItBack) {
  SetFiscalStart(7);
  TdmBudgets dm(Services());
  dm.LoadYear(2005);
  const int64_t revenue = Account("01-100-5010");
  const int64_t expense = Account("01-100-6010");
  EXPECT_FALSE(dm.Modified());
  // A spread of 12000 puts 1000 in each month, which the stored row shows in its first month
  // field.
  ASSERT_TRUE(dm.Spread(revenue, M("12000")));
  ASSERT_TRUE(dm.SetAmount(expense, 0, M("250")));
  EXPECT_TRUE(dm.Modified());
  ASSERT_TRUE(dm.Save());
  EXPECT_FALSE(dm.Modified());
  // Save writes one row for each of the twelve grid accounts, including those whose amounts are
  // all zero.
  EXPECT_EQ(RowCount(2005), 12);  // every account of the grid
  const auto stored = Stored(revenue, 2005);
  ASSERT_EQ(stored.size(), 14u);
  EXPECT_EQ(stored[0], M("12000"));
  EXPECT_EQ(stored[1], M("1000"));
  EXPECT_EQ(stored[13], Money::FromUnits(-1));  // DBCRAdjust of revenue
  EXPECT_EQ(Stored(expense, 2005)[13], Money::FromUnits(1));
  // Years lists only the years that have stored rows.
  EXPECT_EQ(dm.Years(), std::vector<int>{2005});

  // Saving again updates the same rows.
  ASSERT_TRUE(dm.SetAmount(expense, 0, M("300")));
  // A second save updates the existing rows in place: the count stays at 12 and the new 300
  // replaces 250.
  ASSERT_TRUE(dm.Save());
  EXPECT_EQ(RowCount(2005), 12);
  EXPECT_EQ(Stored(expense, 2005)[1], M("300"));

  // The account model: July 2004 holds Jan; a revenue budget of 1,000.00 stands against
  // revenue actuals of 1,000.00 with the same sign.
  JournalRow(Account("01-100-1010"), revenue, "1000", Date::Ymd(2004, 7, 15));
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(Services(), registry);
  list.LoadSegments();
  list.LoadAccounts();
  // The run parameters cover fiscal 2005, July 2004 through June 2005.
  auto p = reports::model::TAbstractFinancialParams::MakeNew(3);
  p->startDate = Date::Ymd(2004, 7, 1);
  p->endDate = Date::Ymd(2005, 6, 30);
  p->company = reports::model::RunCompany::Of(Services());
  // Each accumulator reads the budget for its date range: July 2004 maps to the Jan field and June
  // 2005 to the Dec field, so both come to 1000 for the revenue line.
  registry.Register("Budget", {Date::Ymd(2004, 7, 1), Date::Ymd(2004, 7, 31)});
  registry.Register("Budget Dec", {Date::Ymd(2005, 6, 1), Date::Ymd(2005, 6, 30)});
  reports::model::BudgetSource budgetSource(Books());
  list.Run(budgetSource, *p);
  const auto* r = list.FindAccount(revenue);
  ASSERT_NE(r, nullptr);
  // The model keeps a revenue account in its normal (credit) sign.
  EXPECT_EQ(r->ValueByName("Budget"), M("1000"));
  EXPECT_EQ(r->ValueByName("Budget Dec"), M("1000"));
  // The expense budget for July is the 300 from the second save.
  EXPECT_EQ(list.FindAccount(expense)->ValueByName("Budget"), M("300"));

  // The registry and the accumulators are cleared before the journal run, so the actual is not
  // added on top of the budget values.
  registry.Clear();
  list.ClearAccumulators();
  registry.Register("Actual", {Date::Ymd(2004, 7, 1), Date::Ymd(2004, 7, 31)});
  reports::model::JournalRowSource journal(Books());
  list.Run(journal, *p);
  // The actual revenue comes out as 1000, the same sign as its budget of 1000.
  EXPECT_EQ(list.FindAccount(revenue)->ValueByName("Actual"), M("1000"));
}

TEST_F(BudgetsTest, AFailedSaveLeavesTheStoredYearAsItWas) {
  TdmBudgets dm(Services());
  // CreateEmpty already stores a row for each account, so the later save has to update those rows,
  // and the trigger can refuse the update.
  CreateEmpty(dm, 2026);
  const int64_t a = Account("01-100-6010"), b = Account("02-200-6100");
  ASSERT_TRUE(dm.SetAmount(a, 0, M("10")));
  ASSERT_TRUE(dm.SetAmount(b, 0, M("20")));
  // The trigger aborts only the update of account b's row; account a's row must still show the old
  // value, so the save is applied as one unit or not at all.
  Books().Execute(Sprintf(
      "CREATE TRIGGER refuse BEFORE UPDATE ON \"qxBudgets_V1\" WHEN NEW.\"hAccountNumber\" = %d "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END",
      b));
  EXPECT_THROW(dm.Save(), Error);
  EXPECT_EQ(Stored(a, 2026)[1], Money());
  // After the failed save, the in-memory changes stay pending, so they can be saved again later.
  EXPECT_TRUE(dm.Modified());
}

TEST_F(BudgetsTest, LeavingWithChangesAsksToSave) {
  TdmBudgets dm(Services());
  CreateEmpty(dm, 2026);
  const int64_t a = Account("01-100-6010");
  EXPECT_TRUE(dm.CanClose());  // nothing changed: no question
  // The only recorded prompt is the creation confirmation; CanClose asked nothing.
  EXPECT_EQ(Prompts().Entries().size(), 1u);

  ASSERT_TRUE(dm.SetAmount(a, 0, M("10")));
  // Cancel keeps the screen open and keeps the change pending.
  Prompts().Answer(Answer::Cancel);
  EXPECT_FALSE(dm.CanClose());
  EXPECT_EQ(Prompts().LastText(), msg::kSaveChanges);
  EXPECT_TRUE(dm.Modified());

  // No closes without saving: the stored month stays zero and the pending change is dropped.
  Prompts().Answer(Answer::No);
  EXPECT_TRUE(dm.CanClose());
  EXPECT_EQ(Stored(a, 2026)[1], Money());
  EXPECT_FALSE(dm.Modified());

  ASSERT_TRUE(dm.SetAmount(a, 0, M("10")));
  // Yes saves the change before closing.
  Prompts().Answer(Answer::Yes);
  EXPECT_TRUE(dm.CanClose());
  EXPECT_EQ(Stored(a, 2026)[1], M("10"));
}

TEST_F(BudgetsTest, DeletingAsksTwice) {
  TdmBudgets dm(Services());
  // With no year loaded or stored, deleting is refused with its own message before any
  // confirmation is asked.
  EXPECT_FALSE(dm.DeleteYear(2026));
  EXPECT_EQ(Prompts().LastText(), msg::kNothingToDelete);
  CreateEmpty(dm, 2026);
  Prompts().Clear();

  // Queued answers are used in order: the first answers the first question, the second answers the
  // repeat question.
  Prompts().AnswerNo();
  EXPECT_FALSE(dm.DeleteYear(2026));
  EXPECT_EQ(Prompts().LastText(), "Are you sure you want to delete the budget for the year: 2026");
  Prompts().AnswerYes();
  Prompts().AnswerNo();
  EXPECT_FALSE(dm.DeleteYear(2026));
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmDeleteAgain);
  // Refusing either confirmation leaves all twelve rows in place.
  EXPECT_EQ(RowCount(2026), 12);

  Prompts().AnswerYes();
  Prompts().AnswerYes();
  EXPECT_TRUE(dm.DeleteYear(2026));
  EXPECT_EQ(RowCount(2026), 0);
  // After the delete, no year is loaded (Year() is 0) and no stored year remains.
  EXPECT_EQ(dm.Year(), 0);
  EXPECT_TRUE(dm.Years().empty());
}

TEST_F(BudgetsTest, ANewYearMustLieInTheJournalsYearsAndNotExistYet) {
  TdmBudgets dm(Services());
  // No journal rows: the year after the books-closed date (12/31/2025) and the next.
  EXPECT_EQ(dm.NewYearRange(), (std::pair{2026, 2027}));
  JournalRow(Account("01-100-6010"), Account("01-100-1010"), "5", Date::Ymd(2024, 3, 1));
  JournalRow(Account("01-100-6010"), Account("01-100-1010"), "5", Date::Ymd(2026, 3, 1));
  // A journal entry in 2024 lowers the start of the range to 2024; the end stays at 2027.
  EXPECT_EQ(dm.NewYearRange(), (std::pair{2024, 2027}));

  // A year below the range, a year that already exists and a missing source budget are each
  // refused with their own message.
  EXPECT_FALSE(dm.CreateYear({.year = 2023}));
  EXPECT_EQ(Prompts().LastText(), "Year must be between 2024 and 2027");
  CreateEmpty(dm, 2026);
  EXPECT_EQ(dm.Year(), 2026);
  EXPECT_FALSE(dm.CreateYear({.year = 2026}));
  EXPECT_EQ(Prompts().LastText(), "You have already created a budget for 2026");

  EXPECT_FALSE(
      dm.CreateYear({.year = 2027, .defaults = BudgetDefaults::PastBudget, .sourceYear = 2025}));
  EXPECT_EQ(Prompts().LastText(), "Choose Past Budget Year: there is no budget for 2025.");
  // A decrease of more than 100 percent is refused.
  EXPECT_FALSE(dm.CreateYear({.year = 2027,
                              .defaults = BudgetDefaults::PastBudget,
                              .sourceYear = 2026,
                              .percentage = M("101"),
                              .decrease = true}));
  EXPECT_EQ(Prompts().LastText(), msg::kBadDecrease);
  // Not confirmed: nothing written.
  Prompts().AnswerNo();
  EXPECT_FALSE(dm.CreateYear({.year = 2027}));
  EXPECT_EQ(RowCount(2027), 0);
}

TEST_F(BudgetsTest, TheConfirmationSaysWhatTheNewYearStartsWith) {
  TdmBudgets dm(Services());
  // Every confirmation ends with this note about inactive accounts.
  const std::string note =
      "\n\nNOTE:  Inactive G/L accounts will not be created as part of this budget.";
  EXPECT_EQ(dm.NewYearConfirmation({.year = 2027}),
            "You have chosen to create a new budget for 2027 with no beginning values.  You "
            "will enter the budget amounts yourself." +
                note);
  // A percentage left at zero is worded as "no change of the default values".
  EXPECT_EQ(dm.NewYearConfirmation(
                {.year = 2027, .defaults = BudgetDefaults::PastActuals, .sourceYear = 2026}),
            "You have chosen to create a new budget for 2027 starting with the actual amounts "
            "for 2026 and no change of the default values." +
                note);
  EXPECT_EQ(dm.NewYearConfirmation({.year = 2027,
                                    .defaults = BudgetDefaults::PastBudget,
                                    .sourceYear = 2026,
                                    .percentage = M("2.5"),
                                    .decrease = true}),
            "You have chosen to create a new budget for 2027 starting with the budget amounts "
            "for 2026 and a decrease of 2.5% of the default values." +
                note);
}

// The actuals for 2026 are the net of debits and credits per account within the fiscal year. The
// 2027 entry falls outside this calendar fiscal year and is left out.
TEST_F(BudgetsTest, ANewYearTakesPastActualsOrAPastBudgetChangedByAPercentage) {
  const int64_t bank = Account("01-100-1010");
  const int64_t revenue = Account("01-100-5010");
  const int64_t expense = Account("01-100-6010");
  JournalRow(expense, bank, "100.00", Date::Ymd(2026, 1, 10));
  JournalRow(expense, bank, "50.00", Date::Ymd(2026, 1, 20));
  JournalRow(bank, expense, "30.00", Date::Ymd(2026, 1, 25));  // a refund
  JournalRow(bank, revenue, "400.00", Date::Ymd(2026, 12, 31));
  JournalRow(bank, revenue, "999.00", Date::Ymd(2027, 1, 1));  // the next fiscal year

  TdmBudgets dm(Services());
  Prompts().AnswerYes();
  ASSERT_TRUE(dm.CreateYear({.year = 2027,
                             .defaults = BudgetDefaults::PastActuals,
                             .sourceYear = 2026,
                             .percentage = M("10")}))
      << Prompts().LastText();
  auto s = Stored(expense, 2027);
  EXPECT_EQ(s[1], M("132.00"));  // (100 + 50 - 30) x 1.10
  // The 400 of revenue credited in December 2026 becomes a positive budget of 440 in the last
  // month, and, as the only month, also the year's total.
  EXPECT_EQ(Stored(revenue, 2027)[12], M("440.00"));
  EXPECT_EQ(Stored(revenue, 2027)[0], M("440.00"));

  Prompts().AnswerYes();
  // A decrease scales each amount by one minus the percentage; the new year then becomes the
  // loaded year, and both created years are listed.
  ASSERT_TRUE(dm.CreateYear({.year = 2028,
                             .defaults = BudgetDefaults::PastBudget,
                             .sourceYear = 2027,
                             .percentage = M("33.333"),
                             .decrease = true}))
      << Prompts().LastText();
  EXPECT_EQ(Stored(expense, 2028)[1], M("88.00"));  // 132 x 0.66667 = 88.0004, to the cent
  EXPECT_EQ(Stored(expense, 2028)[0], M("88.00"));
  EXPECT_EQ(dm.Year(), 2028);
  EXPECT_EQ(dm.Years(), (std::vector<int>{2027, 2028}));
}

}  // namespace
}  // namespace mb::test
