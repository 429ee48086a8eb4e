// Opening balances from the command line: the chart's beginning balances and their lock,
// the names' opening balances and writing them into the journal.
#include <gtest/gtest.h>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Every test starts from freshly scripted books, with no opening balances set and nothing locked.
class OpeningCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
  }
  // Reads one integer straight from the books, bypassing the CLI, to check what the commands
  // stored.
  int64_t Scalar(const std::string& sql) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue(sql).AsInteger();
  }
  void Ok(const std::vector<std::string>& args) {
    const CliResult r = cli_.Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  CliRunner cli_;
};

TEST_F(OpeningCli, BeginningBalancesAreSetShownAndLocked) {
  // A one-sided balance is stored anyway, with only a warning on stderr; the exit code stays 0.
  CliResult r = cli_.Run({"opening-balances", "set", "01-100-1010", "1,000.00"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Your starting balances are not in balance."), std::string::npos) << r.err;
  // Amounts are accepted with or without thousands separators, and --credit puts the amount on the
  // credit side.
  Ok({"opening-balances", "set", "01-100-2010", "1000", "--credit"});

  // In the CSV, a debit amount fills the third column and a credit the fourth; the Total row shows
  // both sides at 1,000.00.
  r = cli_.Run({"opening-balances", "show", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("01-100-1010,Checking,\"1,000.00\",\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("01-100-2010,Accounts Payable,,\"1,000.00\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Total,,\"1,000.00\",\"1,000.00\"\n"), std::string::npos) << r.out;

  // Bad input names the field and changes nothing.
  r = cli_.Run({"opening-balances", "set", "01-100-1010", "12.345"});
  // Three decimals is a malformed amount (exit 2). An unknown account is a refusal by the books
  // (exit 1).
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("AMOUNT"), std::string::npos) << r.err;
  r = cli_.Run({"opening-balances", "set", "99-999-9999", "5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("is not an account of the chart of accounts"), std::string::npos) << r.err;

  // Without --yes the confirmation is answered No and the lock is not set; the later set commands
  // depend on that.
  r = cli_.Run({"opening-balances", "lock"});  // asked without --yes: not confirmed
  EXPECT_NE(r.exitCode, 0);
  Ok({"--yes", "opening-balances", "lock"});
  r = cli_.Run({"opening-balances", "set", "01-100-1010", "5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The opening balances are locked."), std::string::npos) << r.err;
  // The value stored for checking is still the one set before the lock: the refused set of 5
  // changed nothing.
  EXPECT_EQ(Scalar("SELECT \"Beginning Balance\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" "
                   "LIKE '011001010%'"),
            10000000);
}

// Vendor and client opening balances must agree with their control accounts' beginning balances
// before each side can be locked. Each lock writes one journal entry.
TEST_F(OpeningCli, NamesAreReconciledAndWrittenToTheJournal) {
  Ok({"client", "add", "--number", "C1", "--name", "Beta School", "--receivable-account",
      "01-100-1200", "--terms", "Net 30"});
  Ok({"vendor", "add", "--number", "V1", "--name", "Acme", "--ap-account", "01-100-2010", "--terms",
      "Net 30"});
  Ok({"opening-balances", "client", "C1", "150.00"});
  Ok({"opening-balances", "vendor", "V1", "80.00"});
  Ok({"opening-balances", "set", "01-100-1200", "150.00"});
  // A negative amount is the alternative to --credit for a credit balance, so it matches the
  // vendor's 80.00.
  Ok({"opening-balances", "set", "01-100-2010", "-80.00"});

  CliResult r = cli_.Run({"opening-balances", "show", "clients", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The summary row compares the control account's 150.00 with the total of the names' balances,
  // leaving 0.00.
  EXPECT_NE(r.out.find("summary,01-100-1200,,,150.00,150.00,0.00\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("name,01-100-1200,C1,Beta School,,150.00,\n"), std::string::npos) << r.out;

  // A difference of a cent keeps the lock closed unless forced.
  Ok({"opening-balances", "vendor", "V1", "80.01"});
  // With V1 at 80.01 against the account's 80.00 the names do not agree, so even a confirmed lock
  // is refused.
  r = cli_.Run({"--yes", "opening-balances", "lock", "vendors"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("do not agree"), std::string::npos) << r.err;
  Ok({"opening-balances", "vendor", "V1", "80.00"});

  Ok({"--yes", "opening-balances", "lock", "clients"});
  Ok({"--yes", "opening-balances", "lock", "vendors"});
  // Each side's lock adds one journal row with Reference OpenBal, two in all.
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Reference\" = 'OpenBal'"), 2);
  EXPECT_EQ(Scalar("SELECT \"Amount\" FROM \"qxJournal_V1\" WHERE "
                   "\"FKey_AccountNumber_Credit\" = 909999995"),
            1500000);

  // Locked: the vendor's balance is read-only and locking again is refused.
  r = cli_.Run({"opening-balances", "vendor", "V1", "90.00"});
  // Once vendors are locked, V1's opening balance can no longer be set, and a second lock is
  // refused.
  EXPECT_EQ(r.exitCode, 1);
  r = cli_.Run({"--yes", "opening-balances", "lock", "vendors"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The vendor opening balances are locked."), std::string::npos) << r.err;
  // The two refusals wrote nothing: the journal still holds only the two OpenBal rows.
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxJournal_V1\""), 2);
}

}  // namespace
}  // namespace mb::test
