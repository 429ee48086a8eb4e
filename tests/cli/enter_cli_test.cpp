// enter journal and recurring list/create through mirabook-cli: the automatic number, a
// refused and an accepted out-of-balance entry, a recurring entry run once a month.
#include <gtest/gtest.h>

#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

TEST(EnterCli, JournalEntriesAndRecurringEntries) {
  CliRunner cli;
  for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];

  CliResult r =
      cli.Run({"enter", "journal", "--date", "03/15/2026", "--memo", "Rent", "--recurring",
               "--line", "01-100-6100:250.00:Rent", "--line", "01-100-1010:-250.00"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string handle = r.out.substr(0, r.out.find(' '));
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " J0326-001\n");
  r = cli.Run({"journal", "show", handle, "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("01-100-6100,,250.00,Rent"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(",01-100-1010,250.00"), std::string::npos) << r.out;

  // Out of balance: refused with the question's text, nothing stored, the number kept.
  const std::vector<std::string> unbalanced = {"enter",      "journal",        "--date",
                                               "03/20/2026", "--line",         "01-100-6100:100",
                                               "--line",     "01-100-1010:-90"};
  r = cli.Run(unbalanced);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("This journal entry does not balance."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("The transaction must be in balance in order to proceed."),
            std::string::npos)
      << r.err;
  auto withYes = unbalanced;
  withYes.push_back("--yes");
  r = cli.Run(withYes);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " J0326-002\n");
  const std::string accepted = r.out.substr(0, r.out.find(' '));
  // Saved as the window saves it: without fund balancing, known to the books check.
  r = cli.Run({"check", "--format", "csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("accepted out of balance," + accepted), std::string::npos) << r.out;

  // A given reference, and refusals that name what is wrong.
  r = cli.Run({"enter", "journal", "--date", "03/21/2026", "--ref", "ADJ-7", "--line",
               "01-100-6100:5", "--line", "01-100-1010:-5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " ADJ-7\n");
  r = cli.Run({"enter", "journal", "--date", "03/21/2026", "--line", "01-100-2010:5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("'01-100-2010' is not an active account"), std::string::npos) << r.err;
  r = cli.Run({"enter", "journal", "--date", "03/21/2026", "--line", "01-100-6100:five"});
  EXPECT_EQ(r.exitCode, 2);

  // Recurring: not offered again in March, offered in April; the copy takes the mark.
  r = cli.Run({"recurring", "list", "--date", "03/31/2026", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("J0326-001"), std::string::npos) << r.out;
  r = cli.Run({"recurring", "list", "--date", "04/01/2026", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("J0326-001"), std::string::npos) << r.out;
  r = cli.Run({"recurring", "create", "--date", "04/01/2026", "--ref", "NOPE"});
  EXPECT_EQ(r.exitCode, 1);
  r = cli.Run({"recurring", "create", "--date", "04/01/2026"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " RG0426-001\n");
  r = cli.Run({"recurring", "list", "--date", "05/01/2026", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("RG0426-001"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("J0326-001"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mb::test
