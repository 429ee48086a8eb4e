/*
 * Tests closing the books from the command line. A close date moves forward to its month end and
 * can never move back; transactions dated in the closed period are refused. Closing asks for
 * confirmation, and without --yes the command fails.
 */
#include <gtest/gtest.h>

#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

TEST(PeriodCli, CloseBooksMovesToTheMonthEndAndNeverBack) {
  CliRunner cli;
  for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];

  // Without --yes and without a terminal the question cannot be answered.
  CliResult r = cli.Run({"close-books", "--date", "06/10/2026"});
  // Without a terminal and without --yes, the confirmation question is printed to stderr and the
  // command fails.
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("Are you sure you want to close the books?"), std::string::npos) << r.err;

  r = cli.Run({"close-books", "--date", "06/10/2026", "--yes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The date given, 06/10/2026, is moved forward to the end of its month.
  EXPECT_EQ(r.out, "Books closed as of 06/30/2026.\n");

  // A date before the present closed date (06/30) is refused, whether or not it falls in the same
  // month.
  r = cli.Run({"close-books", "--date", "05/01/2026", "--yes"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("You cannot set the new books closed date prior to the previous books"),
            std::string::npos)
      << r.err;

  // The engine now refuses a transaction dated inside the closed period.
  r = cli.Run({"post", "--class", "jeCDCHECK", "--date", "06/15/2026", "--ref", "1001", "--control",
               "01-100-1010", "--side", "credit", "--line", "01-100-6100:60:Paper"});
  // 06/15 falls inside the period closed through 06/30, so the entry is refused; the same entry
  // dated 07/01 posts.
  EXPECT_NE(r.exitCode, 0);
  r = cli.Run({"post", "--class", "jeCDCHECK", "--date", "07/01/2026", "--ref", "1001", "--control",
               "01-100-1010", "--side", "credit", "--line", "01-100-6100:60:Paper"});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  // A close without --date is a usage error, exit 2.
  r = cli.Run({"close-books"});
  EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
}  // namespace mb::test
