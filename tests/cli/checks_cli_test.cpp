// Checks and bills from the command line: a check with distribution lines to a payee added
// on the way, a check paying part of a vendor's bill, voiding it, the open-bill list and
// paying bills with checks to be printed.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Fixture that builds the Hope House chart through the CLI, then adds two vendors whose opening
// balances stand as their open bills, so each test starts with bills to pay.
class ChecksCli : public ::testing::Test {
 protected:
  // Runs each step of the chart script and stops the test at the first failing step, naming its
  // command and subcommand; the vendor steps after it use Ok, which records a failure but lets
  // setup go on.
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    // Two vendors whose opening balances are their open bills.
    Ok({"vendor", "add", "--number", "V1", "--name", "Acme", "--ap-account", "01-100-2010",
        "--terms", "Net 30", "--address", "1 Old St"});
    Ok({"vendor", "add", "--number", "V2", "--name", "Bolt", "--ap-account", "01-100-2010",
        "--terms", "Net 30"});
    Ok({"opening-balances", "vendor", "V1", "80.00"});
    Ok({"opening-balances", "vendor", "V2", "50.00"});
    // The payable account is set to the negative of the two vendor balances, 80.00 + 50.00 =
    // 130.00, so it agrees with the vendor totals before they are locked.
    Ok({"opening-balances", "set", "01-100-2010", "-130.00"});
    // --yes stands before the command as the global confirmation; after the lock the OpenBal bills
    // are what the tests pay.
    Ok({"--yes", "opening-balances", "lock", "vendors"});
  }
  // Opens the company's books directly in the data root's HOPEHOUS directory on each call and
  // returns the query's value as text, so tests can check stored rows without going through the
  // CLI.
  std::string Scalar(const std::string& sql) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue(sql).AsString();
  }
  // Runs a command that must succeed; a non-zero exit is recorded with stderr, but the result is
  // still returned so the test can go on.
  CliResult Ok(const std::vector<std::string>& args) {
    const CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
  }
  // Lists open bills as CSV, with any filter options appended after the format, and returns only
  // stdout.
  std::string Bills(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"bills", "--format", "csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Ok(args).out;
  }
  // Shared by SetUp and every test body, so all commands act on the same books.
  CliRunner cli_;
};

TEST_F(ChecksCli, ChecksAreWrittenPaidAndVoided) {
  // A payee not in the names is added only when the question is answered.
  const std::vector<std::string> lunch = {
      "enter",      "check",   "--bank",      "01-100-1010", "--date",
      "03/10/2026", "--payee", "Corner Cafe", "--line",      "01-100-6100:12.50:Lunch"};
  CliResult r = cli_.Run(lunch);
  // Left unanswered, the question about adding the payee fails the command with exit 1, and no
  // journal row of that class is written.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 811000"),
            "0");
  auto withYes = lunch;
  withYes.insert(withYes.begin(), "--yes");
  r = Ok(withYes);
  // Output is a handle, a space and the check number; comparing from the first space on checks
  // that the number is 1 whatever the handle is.
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 1\n");

  EXPECT_NE(Bills().find("Acme,V1,OpenBal,"), std::string::npos);
  // Part of Acme's bill; the address given stays with this check (no --yes).
  r = Ok({"enter", "check", "--bank", "01-100-1010", "--date", "03/11/2026", "--payee", "Acme",
          "--address", "2 New St", "--pay-bill", "OpenBal:30"});
  // The second check takes number 2, one after the lunch check.
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 2\n");
  EXPECT_NE(r.err.find("Do you want to change this information permanently?"), std::string::npos)
      << r.err;
  // The vendor's stored address is unchanged because the question about a permanent change was not
  // confirmed.
  EXPECT_EQ(Scalar("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Name\" = 'Acme'"), "1 Old St");
  // 80.00 less the 30.00 paid leaves 50.00 on Acme's bill.
  EXPECT_NE(Bills({"--vendor", "Acme"}).find(",80.00,30.00,50.00"), std::string::npos);

  // Bad input names what is wrong and stores nothing.
  r = cli_.Run({"enter", "check", "--bank", "99-999-9999", "--date", "03/11/2026", "--payee",
                "Acme", "--pay-bill", "OpenBal"});
  EXPECT_EQ(r.exitCode, 1);
  // An unknown bank account is named in the message by its option.
  EXPECT_NE(r.err.find("--bank"), std::string::npos) << r.err;
  r = cli_.Run({"enter", "check", "--bank", "01-100-1010", "--date", "03/11/2026", "--payee",
                "Acme", "--pay-bill", "NOPE"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("'NOPE' is not an open bill of Acme"), std::string::npos) << r.err;
  r = cli_.Run({"enter", "check", "--to-be-printed", "--date", "03/11/2026", "--payee", "Acme",
                "--line", "01-100-6100:-4"});
  // A negative line amount exits 2, as the option-value refusals in the other tests do, rather
  // than 1.
  EXPECT_EQ(r.exitCode, 2);

  // Voided: asked first; then the bill is whole again.
  r = cli_.Run({"void", "check", "2", "--bank", "01-100-1010"});
  // Voiding without --yes is refused, and check 2 stays in force.
  EXPECT_EQ(r.exitCode, 1);
  Ok({"--yes", "void", "check", "2", "--bank", "01-100-1010"});
  // After the void nothing is paid on the bill: 80.00, 0.00, 80.00; filtering by vendor number V1
  // finds the same bill that was filtered by the name Acme earlier.
  EXPECT_NE(Bills({"--vendor", "V1"}).find(",80.00,0.00,80.00"), std::string::npos);
  // The void leaves exactly one row of that class with a zero amount and reference 2.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 801999 AND "
                   "\"Amount\" = 0 AND \"Reference\" = '2'"),
            "1");
  r = cli_.Run({"--yes", "void", "check", "2", "--bank", "01-100-1010"});
  // A second void of the same check fails even with --yes.
  EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ChecksCli, PayBillsWritesOneCheckToBePrintedPerVendor) {
  // Without --yes nothing is paid; the next run names one vendor by name and one by number, with
  // an optional amount after the bill.
  CliResult r = cli_.Run({"pay-bills", "--date", "03/20/2026", "--bill", "V2:OpenBal"});
  EXPECT_EQ(r.exitCode, 1);  // not confirmed
  r = Ok({"--yes", "pay-bills", "--date", "03/20/2026", "--bill", "Bolt:OpenBal:20", "--bill",
          "V1:OpenBal"});
  EXPECT_NE(r.out.find("Acme"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Bolt"), std::string::npos) << r.out;
  // Two bills from two vendors give exactly two distinct transactions of that class crediting that
  // account with no reference, one check per vendor.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                   "\"Hkey_JournalClass\" = 801000 AND \"FKey_AccountNumber_Credit\" = 909999999 "
                   "AND \"Reference\" = ''"),
            "2");
  // Acme's bill was paid in full and leaves the list, while Bolt's 50.00 less the 20.00 paid
  // leaves 30.00.
  const std::string left = Bills();
  EXPECT_EQ(left.find("Acme"), std::string::npos) << left;
  EXPECT_NE(left.find("Bolt,V2,OpenBal,"), std::string::npos) << left;
  EXPECT_NE(left.find(",50.00,20.00,30.00"), std::string::npos) << left;

  r = Ok({"report", "invoices-due", "--format", "csv"});
  EXPECT_NE(r.out.find("Date Due,Invoice Number,Amount of Invoice,Balance Due"), std::string::npos)
      << r.out;
  // The values follow the header's order, invoice number, amount of invoice and balance due:
  // OpenBal, 50.00, 30.00.
  EXPECT_NE(r.out.find("OpenBal,50.00,30.00"), std::string::npos) << r.out;
  const auto pdf = cli_.Scratch("due.pdf");
  Ok({"report", "invoices-due", "-o", pdf.string()});
  // Only the file's size is checked, not its content.
  EXPECT_GT(std::filesystem::file_size(pdf), 1000u);

  // --due-by selects each open bill due by that date, here Bolt's remaining 30.00, so no bill is
  // left.
  Ok({"--yes", "pay-bills", "--date", "03/21/2026", "--due-by", "12/31/2026"});
  EXPECT_EQ(Bills().find("Bolt"), std::string::npos);
  r = cli_.Run({"--yes", "pay-bills", "--date", "03/21/2026", "--due-by", "12/31/2026"});
  // With nothing left, the same run fails with exit 1 and says there is nothing to pay.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("There are no bills to pay."), std::string::npos) << r.err;
}

}  // namespace
}  // namespace mb::test
