// enter bill and import bills through mirabook-cli.
#include <gtest/gtest.h>

#include <fstream>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Fixture: a fresh CliRunner set up with the Hope House chart script and one vendor, V100 Acme
// Supply, on Net 30 terms with 01-100-6100 as its default account.
class BillsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      // A failing setup step stops the fixture and names the step by its first two words, the
      // command and subcommand.
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    const CliResult r =
        cli_.Run({"vendor", "add", "--number", "V100", "--name", "Acme Supply", "--ap-account",
                  "01-100-2010", "--terms", "Net 30", "--default-account", "01-100-6100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Opens the HOPEHOUS company that the CLI writes under its data root and reads a single integer,
  // so tests check the stored rows directly.
  int64_t Scalar(const std::string& sql) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue(sql).AsInteger();
  }
  CliRunner cli_;
};

TEST_F(BillsCli, EnterBillPrintsHandleAndDueDateAndAsksAboutAReusedInvoice) {
  const std::vector<std::string> bill = {
      "enter",      "bill",          "--vendor", "Acme Supply", "--date",
      "01/31/2026", "--invoice",     "500",      "--line",      "01-100-6100:60.00:paper",
      "--line",     "01-100-5010:40"};
  CliResult r = cli_.Run(bill);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Output is the bill's handle, a space and the due date; the handle is used in the SQL below.
  // 01/31/2026 plus Net 30 gives 03/02/2026.
  const std::string handle = r.out.substr(0, r.out.find(' '));
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 03/02/2026\n");
  // The given lines only (the vendor's default account started none of its own).
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = " + handle +
                   " AND \"Hkey_JournalClass\" = 501000"),
            2);
  EXPECT_EQ(
      Scalar("SELECT sum(\"Amount\") FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = " + handle),
      1000000);  // 100.00 in ten-thousandths

  // The same invoice again: the window's question, refused unless --yes.
  r = cli_.Run(bill);
  // Reusing invoice 500 for the same vendor is refused with exit 1 until --yes answers the
  // question. The added --terms Net 10 overrides the vendor's terms: 01/31/2026 plus 10 days gives
  // 02/10/2026.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("has already been used for this vendor"), std::string::npos) << r.err;
  auto withYes = bill;
  withYes.insert(withYes.end(), {"--yes", "--terms", "Net 10"});
  r = cli_.Run(withYes);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 02/10/2026\n");

  r = cli_.Run({"enter", "bill", "--vendor", "Nobody", "--date", "01/31/2026", "--invoice", "1",
                "--line", "01-100-6100:5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--vendor: 'Nobody' is not a vendor."), std::string::npos) << r.err;
  r = cli_.Run({"enter", "bill", "--vendor", "V100", "--date", "01/31/2026", "--invoice", "1",
                "--line", "01-100-6100:five"});
  // An amount that does not parse is a usage error with exit 2. Only the first bill and the --yes
  // bill were stored, hence two BillInfo_V1 rows.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"BillInfo_V1\""), 2);
}

TEST_F(BillsCli, ImportBillsWritesAllOrNothing) {
  const auto path = cli_.Scratch("bills.csv");
  std::ofstream(path, std::ios::binary) << "vendor,invoice,date,account,amount,due-date\n"
                                           "V100,A1,02/01/2026,01-100-6100,25.00,\n"
                                           "V100,A2,02/03/2026,01-100-6100,30.00,04/01/2026\n"
                                           "V100,A3,02/03/2026,01-100-6100,lots,\n";
  CliResult r = cli_.Run({"import", "bills", path.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 4: amount: 'lots' is not an amount above 0."), std::string::npos)
      << r.err;
  // One bad line fails the whole import, and no journal rows are written for the good lines
  // either.
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 501000"),
            0);

  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << "vendor,invoice,date,account,amount,due-date\n"
         "V100,A1,02/01/2026,01-100-6100,25.00,\n"
         "V100,A2,02/03/2026,01-100-6100,30.00,04/01/2026\n";
  r = cli_.Run({"import", "bills", path.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A1 has no due date, so Net 30 from 02/01/2026 gives 03/03/2026; A2 keeps its own 04/01/2026.
  EXPECT_NE(r.out.find(" V100 A1 03/03/2026\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" V100 A2 04/01/2026\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Imported 2 bills."), std::string::npos) << r.out;
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"BillInfo_V1\""), 2);
}

}  // namespace
}  // namespace mb::test
