/*
 * Runs the chart of accounts commands of the CLI against a fresh company built by the Hope House
 * chart script, then reads the company's tables to check what each command stored. Each test makes
 * its own CliRunner and calls SetUpHopeHouse first. Count opens the HOPEHOUS books in the runner's
 * data root and counts one table's rows. The tests cover listing, segment edits, linking and
 * copying links, and deactivation. They also check that refused commands leave the segment and
 * account counts unchanged, and that accounts with postings are kept or made inactive rather than
 * deleted.
 */
#include <gtest/gtest.h>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Runs each step of the chart script; a failing step stops the setup and reports that step's
// command and subcommand.
void SetUpHopeHouse(const CliRunner& cli) {
  for (const auto& step : HopeHouseChartScript()) {
    const CliResult r = cli.Run(step);
    ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
  }
}

// The table name is double-quoted in the SQL, so mixed-case names such as qxCOAInfo_V1 match
// exactly as written.
int64_t Count(const CliRunner& cli, const std::string& table) {
  store::Database books;
  books.Open(cli.DataRoot() / "HOPEHOUS");
  return books.ScalarValue("SELECT COUNT(*) FROM \"" + table + "\"").AsInteger();
}

TEST(ChartCli, WholeChartFromTheCommandLine) {
  CliRunner cli;
  SetUpHopeHouse(cli);
  CliResult r = cli.Run(
      {"accounts", "list", "--include", "bank,receivable,payable,noncontrol", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Rows are sorted by account number, fund 01 before fund 02, each with its handle.
  EXPECT_EQ(r.out,
            "Handle,Account,Name\n"
            "910000000,01-100-1010,Checking\n"
            "910000002,01-100-1200,Accounts Receivable\n"
            "910000004,01-100-2010,Accounts Payable\n"
            "910000006,01-100-5010,Contributions\n"
            "910000007,01-100-6100,Supplies\n"
            "910000001,02-100-1010,Checking\n"
            "910000003,02-100-1200,Accounts Receivable\n"
            "910000005,02-100-2010,Accounts Payable\n");
  r = cli.Run(
      {"accounts", "list", "--include", "netasset,fundbalancing,undeposited", "--format", "csv"});
  // Only the header and the first row are compared: the header's newline is at index 19, so
  // find('\n', 20) finds the end of the first data row.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', 20) + 1),
            "Handle,Account,Name\n906999995,01-000-1000,Undeposited Funds\n");
  // Fourteen accounts in all: the eight rows of the first listing and six others.
  EXPECT_EQ(Count(cli, "qxCOAInfo_V1"), 8 + 6);

  r = cli.Run({"segment", "list", "--level", "object", "--format", "csv"});
  EXPECT_NE(
      r.out.find("Object Code,1200,Accounts Receivable,AR,Current Asset,Receivables,E,,,,,,\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Object Code,1010,Checking,Checking,Current Asset,Bank,,1000,,,,,\n"),
            std::string::npos);

  // The receivables code becomes a payables code: its receivable type goes.
  r = cli.Run(
      {"segment", "edit", "--level", "object", "--number", "1200", "--controls", "payables"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Making 1200 a payables code removes its receivable type row, leaving the table empty.
  EXPECT_EQ(Count(cli, "qxReceivableType"), 0);

  r = cli.Run({"copy-links", "--from-fund", "1", "--from-cost-center-1", "100", "--to-fund", "2",
               "--to-cost-center-1", "100", "--type", "revenue-expense"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The count goes to stdout under a heading, and the sentence for the user goes to stderr.
  EXPECT_EQ(r.out, "Accounts Added\n2\n");
  EXPECT_NE(r.err.find("2 accounts have been added to the Chart Of Accounts."), std::string::npos);

  // Accounts can be named dashed or undashed: 021005010 is 02-100-5010.
  r = cli.Run({"accounts", "deactivate", "02-100-6100", "021005010"});
  EXPECT_EQ(r.out, "2 accounts deactivated.\n");
  r = cli.Run({"accounts", "list", "--inactive-only", "--format", "csv"});
  EXPECT_EQ(
      r.out,
      "Handle,Account,Name\n910000008,02-100-5010,Contributions\n910000009,02-100-6100,Supplies\n");
}

TEST(ChartCli, RefusalsChangeNothing) {
  CliRunner cli;
  SetUpHopeHouse(cli);
  const int64_t segments = Count(cli, "Segments"), accounts = Count(cli, "qxCOAInfo_V1");
  // Each case is a command that must be refused with its exit code and message: 2 for a bad option
  // value, 1 for a rule of the chart.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"segment", "add", "--level", "object", "--number", "2499", "--name", "X", "--short", "X"},
       1,
       "This number has already been assigned."},
      {{"segment", "add", "--level", "fund", "--number", "0", "--name", "X", "--short", "X"},
       1,
       "A segment number cannot be all zeros."},
      {{"segment", "add", "--level", "object", "--number", "10000", "--name", "X", "--short", "X"},
       1,
       "This number is not in your defined chart of accounts"},
      {{"segment", "add", "--level", "fund", "--number", "3", "--name", "X"},
       1,
       "You must assign a Short Name."},
      {{"segment", "add", "--level", "cc2", "--number", "1", "--name", "X", "--short", "X"},
       1,
       "This organization does not use cost center 2."},
      {{"segment", "add", "--level", "sub", "--object", "6100", "--number", "1", "--name", "X"},
       1,
       "This organization does not use sub accounts."},
      {{"segment", "add", "--level", "object", "--number", "6200", "--name", "X", "--short", "X",
        "--controls", "bank"},
       1,
       "Expense object codes do not control a register."},
      {{"segment", "add", "--level", "object", "--number", "6200", "--name", "X", "--short", "X",
        "--designator", "TRAVEL"},
       1,
       "Add TRAVEL to Account Designators"},
      {{"segment", "edit", "--level", "fund", "--number", "1", "--new-number", "5"},
       1,
       "This segment is part of an account, so its number cannot be changed."},
      {{"segment", "add", "--level", "planet", "--number", "1"}, 2, "--level must be fund"},
      {{"link", "--type", "balance-sheet", "--funds", "9", "--objects", "all"},
       1,
       "There is no Fund 09."},
      {{"link", "--type", "revenue-expense", "--funds", "1", "--cost-center-1", "100", "--objects",
        "5010"},
       1,
       "5010 is not an object code of this type that is still to be linked"},
      {{"link", "--type", "revenue-expense", "--funds", "2", "--objects", "1010"},
       1,
       "1010 is not an object code of this type"},
      {{"unlink", "--type", "revenue-expense", "--funds", "2", "--cost-center-1", "100",
        "--objects", "5010"},
       1,
       "5010 is not linked to the chosen funds and cost centers."},
      {{"copy-links", "--from-fund", "1", "--to-fund", "1", "--type", "balance-sheet"},
       1,
       "You cannot copy from one set of cost centers and fund to the same cost centers and fund."},
      {{"accounts", "deactivate", "01-100-9999"}, 1, "There is no account 01-100-9999."},
      {{"accounts", "list", "--include", "planets"}, 2, "--include takes"},
  };
  for (const auto& c : cases) {
    const CliResult r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No refused command may add or remove a segment or account row.
  EXPECT_EQ(Count(cli, "Segments"), segments);
  EXPECT_EQ(Count(cli, "qxCOAInfo_V1"), accounts);
}

TEST(ChartCli, AllTakesEverySegmentOfTheLevel) {
  CliResult r;
  CliRunner cli;
  SetUpHopeHouse(cli);
  // Fund 2 lacks the revenue and expense accounts fund 1 has.
  r = cli.Run({"link", "--type", "revenue-expense", "--funds", "all", "--cost-center-1", "all",
               "--objects", "all"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Account      Result\n02-100-5010  added\n02-100-6100  added\n");
  r = cli.Run({"link", "--type", "revenue-expense", "--funds", "all", "--cost-center-2", "all",
               "--objects", "all"});
  EXPECT_EQ(r.exitCode, 1);
  // Cost center 2 is not used by this organization, so the whole command is refused with exit 1
  // and a message prefixed by the program name.
  EXPECT_EQ(r.err, "mirabook-cli: This organization does not use cost center 2.\n");
}

TEST(ChartCli, UsedAccountsAreKeptOrMadeInactiveNeverDeleted) {
  CliRunner cli;
  SetUpHopeHouse(cli);
  {
    store::Database books;
    books.Open(cli.DataRoot() / "HOPEHOUS");
    // A posting that debits 01-100-1010 (handle 910000000) and credits 01-100-5010 (handle
    // 910000006), so 5010 has postings; the inner scope ends the Database object before the CLI
    // opens the books.
    books.Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\") VALUES (1000000000, "
        "950000000, "
        "250000, 910000000, 910000006)");
  }
  const std::vector<std::string> unlink = {"unlink",  "--type",    "revenue-expense",
                                           "--funds", "1",         "--cost-center-1",
                                           "100",     "--objects", "all"};
  CliResult r = cli.Run(unlink);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Unlinking deletes the unused 6100 account and keeps 5010 because of the posting; only one
  // account counts as removed.
  EXPECT_EQ(r.out, "Account      Result\n01-100-6100  deleted\n01-100-5010  kept: has postings\n");
  EXPECT_NE(r.err.find("1 accounts have been removed from the Chart Of Accounts."),
            std::string::npos);

  r = cli.Run({"segment", "delete", "--level", "object", "--number", "5010"});
  EXPECT_EQ(r.exitCode, 1);
  // An object code used in a posting cannot be deleted.
  EXPECT_EQ(r.err, "Cannot delete this segment.  It has been used for Journal Posting\n");

  std::vector<std::string> inactivate = unlink;
  // --inactivate-used makes the kept account inactive instead of leaving it active.
  inactivate.push_back("--inactivate-used");
  r = cli.Run(inactivate);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Account      Result\n01-100-5010  inactivated\n");
  r = cli.Run({"accounts", "list", "--inactive-only", "--format", "csv"});
  EXPECT_EQ(r.out, "Handle,Account,Name\n910000006,01-100-5010,Contributions\n");

  // An object code without postings goes with its accounts.
  r = cli.Run({"segment", "delete", "--level", "object", "--number", "6100"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = cli.Run({"segment", "list", "--level", "object", "--format", "csv"});
  // The 6100 code is gone from the object list.
  EXPECT_EQ(r.out.find("6100"), std::string::npos);
}

}  // namespace
}  // namespace mb::test
