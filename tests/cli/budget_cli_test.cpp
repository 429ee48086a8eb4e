// Budgets from the command line: creating, setting, spreading, importing, exporting and
// deleting a year, and the monthly budget spreadsheet in every format.
#include <gtest/gtest.h>

#include <fstream>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Fixture: a fresh company from the Hope House chart script, with helpers that read stored budget
// values straight from the books.
class BudgetCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
  }
  int64_t Scalar(const std::string& sql) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue(sql).AsInteger();
  }
  // Reads one field of the given year's budget row for fund 01, cost center 100 and the object
  // code, matched on the undashed account number: "6100" gives LIKE '011006100%'. Amounts are
  // stored in ten-thousandths.
  int64_t Month(const char* field, const char* objectCode, int year) {
    return Scalar(std::string("SELECT b.\"") + field +
                  "\" FROM \"qxBudgets_V1\" b JOIN \"qxCOAInfo_V1\" c ON c.\"KAccountNumber\" = "
                  "b.\"hAccountNumber\" WHERE c.\"AccountNumber\" LIKE '01100" +
                  objectCode + "%' AND b.\"Year\" = " + std::to_string(year));
  }
  // Uses EXPECT rather than ASSERT, so a failure is reported and the test goes on with the result.
  CliResult Ok(const std::vector<std::string>& args) {
    CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
  }
  std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  CliRunner cli_;
};

TEST_F(BudgetCli, AYearIsCreatedEditedShownAndDeleted) {
  // Without --yes the create question is printed on stderr and the command exits 1.
  CliResult r = cli_.Run({"budget", "create", "--year", "2026"});  // not confirmed
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("You have chosen to create a new budget for 2026 with no beginning"),
            std::string::npos)
      << r.err;
  Ok({"--yes", "budget", "create", "--year", "2026"});
  r = cli_.Run({"--yes", "budget", "create", "--year", "2026"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("You have already created a budget for 2026"), std::string::npos) << r.err;
  r = cli_.Run({"--yes", "budget", "create", "--year", "2030"});
  // Only 2026 and 2027 are accepted for this company.
  EXPECT_NE(r.err.find("Year must be between 2026 and 2027"), std::string::npos) << r.err;

  // Spreading 1,000 over twelve months puts 83.33 in each of Jan to Nov (916.63 in all) and the
  // 83.37 left over in Dec, so the total is exactly 1,000.00, stored as 10000000.
  Ok({"budget", "spread", "--year", "2026", "--account", "01-100-6100", "--total", "1,000"});
  Ok({"budget", "set", "--year", "2026", "--account", "01-100-5010", "--month", "Mar", "--amount",
      "250"});
  EXPECT_EQ(Month("Dec", "6100", 2026), 833700);
  EXPECT_EQ(Month("Total", "6100", 2026), 10000000);
  // 250 for March is stored as 2500000, and 5010, a revenue account, gets DBCRAdjust -1.
  EXPECT_EQ(Month("Mar", "5010", 2026), 2500000);
  EXPECT_EQ(Month("DBCRAdjust", "5010", 2026), -1);

  // Bad input names the field and changes nothing.
  struct Bad {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  // Each bad set is a usage error with exit 2 whose message names the option; the first case also
  // shows that month 3 is read as Mar 26.
  for (const Bad& b : std::vector<Bad>{
           {{"--month", "3", "--amount", "12x"}, 2, "--amount (Mar 26): \"12x\" is not an amount."},
           {{"--month", "13", "--amount", "1"}, 2, "--month"},
           {{"--amounts", "1,2,3"}, 2, "--amounts needs twelve amounts"}}) {
    std::vector<std::string> args{"budget", "set", "--year", "2026", "--account", "01-100-6100"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, b.code) << r.err;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  }
  // A balance sheet account has no budget, so the set is refused with exit 1.
  r = cli_.Run({"budget", "set", "--year", "2026", "--account", "01-100-1010", "--month", "1",
                "--amount", "5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Account: 01-100-1010 is not an active revenue or expense account."),
            std::string::npos)
      << r.err;
  r = cli_.Run({"budget", "show", "--year", "2025"});
  EXPECT_EQ(r.exitCode, 1);
  // None of the refusals above changed the stored total.
  EXPECT_EQ(Month("Total", "6100", 2026), 10000000);

  r = Ok({"budget", "show", "--year", "2026", "--format", "csv"});
  EXPECT_NE(r.out.find("Account Number,Account Name,Jan 26,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("01-100-6100,Supplies,83.33,"), std::string::npos) << r.out;
  // The Dec column holds the 83.37 remainder, and the total is quoted because it contains a comma.
  EXPECT_NE(r.out.find(",83.37,\"1,000.00\""), std::string::npos) << r.out;

  r = cli_.Run({"budget", "delete", "--year", "2026"});  // not confirmed
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Are you sure you want to delete the budget for the year: 2026"),
            std::string::npos);
  Ok({"--yes", "budget", "delete", "--year", "2026"});
  // The confirmed delete removes every budget row, so a second delete is refused.
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxBudgets_V1\""), 0);
  r = cli_.Run({"--yes", "budget", "delete", "--year", "2026"});
  EXPECT_NE(r.err.find("There are no budget records to delete."), std::string::npos) << r.err;
}

TEST_F(BudgetCli, ExportImportAndTheSpreadsheet) {
  Ok({"--yes", "budget", "create", "--year", "2026"});
  // Twelve amounts set at once, one per month, 1 to 12.
  Ok({"budget", "set", "--year", "2026", "--account", "01-100-6100", "--amounts",
      "1,2,3,4,5,6,7,8,9,10,11,12"});
  const auto file = cli_.Scratch("b2026.csv");
  CliResult r = Ok({"budget", "export", "--year", "2026", "-o", file.string()});
  EXPECT_NE(r.err.find("The file: " + file.string() + " has been created."), std::string::npos);
  EXPECT_NE(Read(file).find("\"Grand Totals:\",\"\",1.00,2.00"), std::string::npos) << Read(file);

  // The exported file starts the next year.
  Ok({"budget", "import", "--year", "2027", file.string()});
  // Importing into 2027 takes the monthly values: Dec is 12.00 (120000), and the total is 1 + 2 +
  // ... + 12 = 78.00 (780000).
  EXPECT_EQ(Month("Dec", "6100", 2027), 120000);
  EXPECT_EQ(Month("Total", "6100", 2027), 780000);

  // A file with faults: each named, nothing taken.
  const auto bad = cli_.Scratch("bad.csv");
  // The header labels are not checked here. Row 3 has "oops" in column 14, the December amount
  // after the number and name, and row 4 names an account the chart lacks.
  std::ofstream(bad) << "Account Number,Account Name,a,b,c,d,e,f,g,h,i,j,k,l\n"
                     << "01-100-6100,Supplies,9,9,9,9,9,9,9,9,9,9,9,9\n"
                     << "01-100-5010,Contributions,1,1,1,1,1,1,1,1,1,1,1,oops\n"
                     << "01-100-9999,Nothing,1,1,1,1,1,1,1,1,1,1,1,1\n";
  r = cli_.Run({"budget", "import", "--year", "2027", bad.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Line 3, column 14 (Dec 27): \"oops\" is not an amount."), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Line 4, column 1 (Account Number): 01-100-9999"), std::string::npos);
  // Jan of 6100 in 2027 is still 1.00 (10000) from the first import, so the faulty file changed
  // nothing, not even its valid second row.
  EXPECT_EQ(Month("Jan", "6100", 2027), 10000);

  const auto pdf = cli_.Scratch("sheet.pdf");
  Ok({"report", "budget-spreadsheet", "--year", "2026", "--format", "pdf", "-o", pdf.string()});
  EXPECT_EQ(Read(pdf).substr(0, 5), "%PDF-");
  const auto xlsx = cli_.Scratch("sheet.xlsx");
  Ok({"report", "budget-spreadsheet", "--year", "2026", "--format", "xlsx", "-o", xlsx.string()});
  // An xlsx file is a zip archive, so it starts with PK.
  EXPECT_EQ(Read(xlsx).substr(0, 2), "PK");
  r = Ok({"report", "budget-spreadsheet", "--year", "2026", "--format", "text",
          "--only-with-amounts"});
  EXPECT_NE(r.out.find("\"Monthly Budget Spreadsheet\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"01-100-6100\",\"Supplies\",\"1.00\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Grand Totals:\""), std::string::npos) << r.out;
  // --only-with-amounts drops 01-100-5010, which has no amounts in 2026.
  EXPECT_EQ(r.out.find("01-100-5010"), std::string::npos) << r.out;
  r = Ok({"report", "budget-spreadsheet", "--year", "2026", "--format", "json"});
  EXPECT_NE(r.out.find("\"m12\": \"12.00\""), std::string::npos) << r.out;
  r = Ok({"report", "budget-spreadsheet", "--year", "2026", "--format", "csv"});
  EXPECT_NE(r.out.find("\"Grand Totals:\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mb::test
