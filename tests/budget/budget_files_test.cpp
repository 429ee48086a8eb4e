// The budget as a comma-separated file (export and checked import) and the monthly budget
// spreadsheet print.
#include <gtest/gtest.h>

#include <sstream>

#include "budget/budget_csv.h"
#include "budget/dm_budgets.h"
#include "reports/budget_spreadsheet.h"
#include "reports/report_export.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

using budget::TdmBudgets;

// Test shorthand that turns a literal amount into Money; every literal passed here is a
// well-formed amount, so the parse result is dereferenced directly.
Money M(const char* text) { return *Money::Parse(text); }

// BooksFixture supplies the company services, the prompt recorder, account lookup by number and
// the data folder that the tests below use.
class BudgetFilesTest : public ::testing::Test, public BooksFixture {
 protected:
  // Year 2026 with a few amounts, saved.
  void SetUp() override {
    // CreateYear asks for confirmation before writing, so a yes answer is queued first; without it
    // the year is not created and the assertion fails.
    Prompts().AnswerYes();
    ASSERT_TRUE(dm_.CreateYear({.year = 2026}));
    // Spreading 1200 gives 100.00 in each of the twelve months, which the export test reads back
    // as the first month's 100.00 and a total of 1200.00.
    ASSERT_TRUE(dm_.Spread(Account("01-100-5010"), M("1200")));
    // Month index 0 is the first month of the budget year and index 11 the last; the grand totals
    // follow from these three entries: first month 100 + 250.50 = 350.50, last month 100 - 10 =
    // 90.00, year 1200 + 250.50 - 10 = 1440.50.
    ASSERT_TRUE(dm_.SetAmount(Account("01-100-6010"), 0, M("250.5")));
    ASSERT_TRUE(dm_.SetAmount(Account("02-200-6100"), 11, M("-10")));
    // The spreadsheet tests build from the stored budget through Services(), not from dm_, so the
    // year must be saved here for them to see any amounts.
    ASSERT_TRUE(dm_.Save());
  }
  // Builds the export from the in-memory lines, with the loaded year's month titles (for example
  // "Jan 26") as the month column headers.
  std::string Csv() {
    std::ostringstream out;
    std::vector<std::string> titles;
    for (int i = 0; i < 12; ++i) titles.push_back(dm_.MonthTitle(i));
    budget::WriteBudgetCsv(dm_.Lines(), titles, out);
    return out.str();
  }
  // Built with the fixture, before SetUp runs, and bound to the same services that the other
  // helpers use.
  TdmBudgets dm_{Services()};
};

// Columns are 0 account number, 1 account name, 2 through 13 the twelve months and 14 the total.
TEST_F(BudgetFilesTest, TheExportHasOneLinePerAccountAndGrandTotals) {
  const auto rows = budget::ReadCsvLines(Csv());
  ASSERT_EQ(rows.size(), 14u);  // titles, 12 accounts, grand totals
  EXPECT_EQ(rows[0][2], "Jan 26");
  EXPECT_EQ(rows[0][14], "Total");
  EXPECT_EQ(rows[1][0], "01-100-5010");
  EXPECT_EQ(rows[1][2], "100.00");
  EXPECT_EQ(rows[1][14], "1200.00");
  EXPECT_EQ(rows.back()[0], "Grand Totals:");
  EXPECT_EQ(rows.back()[2], "350.50");
  // Column 13 is the twelfth month: 100.00 from the spread plus the -10 entry.
  EXPECT_EQ(rows.back()[13], "90.00");
  EXPECT_EQ(rows.back()[14], "1440.50");
}

// The 2026 file carries 2026 month titles, yet it loads into 2027; the fault test below shows that
// the import accepts any month titles once the first title is "Account Number".
TEST_F(BudgetFilesTest, AnExportImportsIntoAnotherYearUnchanged) {
  const std::string csv = Csv();
  TdmBudgets other(Services());
  Prompts().AnswerYes();
  ASSERT_TRUE(other.CreateYear({.year = 2027}));
  // An empty list of faults means that the import was taken.
  EXPECT_TRUE(budget::ImportBudgetCsv(other, csv).empty());
  ASSERT_TRUE(other.Save());
  // A fresh object loading 2027 proves that the imported amounts went through the store and are
  // not only held in memory.
  TdmBudgets reread(Services());
  reread.LoadYear(2027);
  const auto a = dm_.Lines(), b = reread.Lines();
  ASSERT_EQ(a.size(), b.size());
  // The lines are compared by position, which works because both years list the same accounts in
  // the same order.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].months, b[i].months) << a[i].accountNumber;
}

TEST_F(BudgetFilesTest, AnImportWithFaultsNamesEveryOneAndTakesNothing) {
  const std::string text =
      "Account Number,Account Name,a,b,c,d,e,f,g,h,i,j,k,l,Total\r\n"
      "01-100-6100,Supplies,1,1,1,1,1,1,1,1,1,1,1,1,12\r\n"
      "01-100-1010,Checking,1,1,1,1,1,1,1,1,1,1,1,1,\r\n"
      "01-100-6100,Supplies again,1,1,1,1,1,1,1,1,1,1,1,1,\r\n"
      "01-100-6010,Salaries,1,x1,1,1,1,1,1,1,1,1,1,1,\r\n"
      "02-100-6010,Salaries,1,1,1,1,1,1,1,1,1,1,1,1,13.00\r\n"
      "02-200-6010,Short,1,1\r\n"
      "\r\n"
      "\"Grand Totals:\",,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  const auto faults = budget::ImportBudgetCsv(dm_, text);
  EXPECT_THAT(faults,
              ::testing::ElementsAre(
                  "Line 3, column 1 (Account Number): 01-100-1010 is not an active revenue or "
                  "expense account.",
                  "Line 4, column 1 (Account Number): 01-100-6100 appears again (first on line "
                  "2).",
                  "Line 5, column 4 (Feb 26): \"x1\" is not an amount.",
                  "Line 6, column 15 (Total): 13.00 is not the sum of the months (12.00).",
                  "Line 7: 15 columns are needed; there are 4."));
  // Because at least one fault was found, no row was applied; dm_ was saved in SetUp, so any
  // applied change would show as modified.
  EXPECT_FALSE(dm_.Modified());

  // The title check comes first: a file that starts with a data row is refused with that single
  // fault.
  EXPECT_THAT(budget::ImportBudgetCsv(dm_, "01-100-6100,Supplies,1\r\n"),
              ::testing::ElementsAre("Line 1: the first line must be the column titles, "
                                     "beginning with \"Account Number\"."));
  // A quoted field left open up to the end of the text is reported against the line where it
  // began.
  EXPECT_THAT(budget::ImportBudgetCsv(dm_, "Account Number,\"Name\r\n"),
              ::testing::ElementsAre("Line 1: a quote is never closed."));
}

// Each query builds the spreadsheet from the stored year and returns only the account numbers, in
// report order.
TEST_F(BudgetFilesTest, TheSpreadsheetFiltersAndSorts) {
  using Sort = reports::BudgetSpreadsheetOptions::Sort;
  auto numbers = [&](const reports::BudgetSpreadsheetOptions& o) {
    std::vector<std::string> out;
    for (const auto& l : reports::BuildBudgetSpreadsheet(Services(), o).lines)
      out.push_back(l.accountNumber);
    return out;
  };
  // Only the three accounts given amounts in SetUp are kept; the other nine have all months at
  // zero.
  EXPECT_EQ(numbers({.year = 2026, .onlyWithAmounts = true}),
            (std::vector<std::string>{"01-100-5010", "01-100-6010", "02-200-6100"}));
  // With the filter on, only accounts within the number range and with object code 6010 remain.
  EXPECT_EQ(numbers({.year = 2026,
                     .useAccountFilter = true,
                     .fromAccount = "01-200-0000",
                     .throughAccount = "02-100-9999",
                     .objectCode = 6010}),
            (std::vector<std::string>{"01-200-6010", "02-100-6010"}));
  // The range counts only when the filter is on.
  EXPECT_EQ(numbers({.year = 2026, .fromAccount = "02-200-6100", .objectCode = 5010}).size(), 4u);
  // These three accounts have object codes 5010, 6010 and 6100, so sorting by object code leaves
  // them in the same order as sorting by account.
  EXPECT_EQ(numbers({.year = 2026, .onlyWithAmounts = true, .sort = Sort::ObjectCode}),
            (std::vector<std::string>{"01-100-5010", "01-100-6010", "02-200-6100"}));
  // Without the amount filter, all twelve accounts appear; sorted by object code, 01-100-6010 is
  // expected fifth.
  const auto byCode = numbers({.year = 2026, .sort = Sort::ObjectCode});
  EXPECT_EQ(byCode[4], "01-100-6010");
}

// The print report wraps the same spreadsheet; only accounts with amounts are printed, so its
// grand total is the fixture's 1440.50.
TEST_F(BudgetFilesTest, TheSpreadsheetPrintsMonthTitlesAndGrandTotals) {
  auto report =
      reports::BudgetSpreadsheetReport(Services(), {.year = 2026, .onlyWithAmounts = true});
  EXPECT_EQ(report->Name(), "Monthly Budget Spreadsheet");
  std::ostringstream text;
  // The text export quotes each field, shows thousands separators and prints negative amounts in
  // parentheses: the -10 entry appears as "(10.00)".
  reports::WriteTextExport(*report, text);
  const std::string s = text.str();
  EXPECT_NE(s.find("\"Budget Year 2026 (Jan 26 - Dec 26)\""), std::string::npos) << s;
  EXPECT_NE(s.find("\"Grand Totals:\""), std::string::npos) << s;
  EXPECT_NE(s.find("\"1,440.50\""), std::string::npos) << s;
  EXPECT_NE(s.find("\"(10.00)\""), std::string::npos) << s;

  std::ostringstream csv;
  reports::WriteCsvExport(*report, csv);
  // Only the first 40 characters of the CSV title line are compared, which is enough to cover the
  // two account columns and the first month titles.
  EXPECT_EQ(csv.str().substr(0, csv.str().find('\n')).substr(0, 40),
            "Account,Account Name,Jan 26,Feb 26,Mar 2");

  // The full spreadsheet is written to a file in the data folder; the returned message names the
  // path, and the file must then exist.
  const auto file = DataRoot() / "budget.csv";
  EXPECT_EQ(reports::WriteBudgetSpreadsheetCsv(
                reports::BuildBudgetSpreadsheet(Services(), {.year = 2026}), file),
            "The file: " + file.string() + " has been created.");
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace mb::test
