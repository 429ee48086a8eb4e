// Money going out from the command line on fresh books: two bills of one vendor paid by one
// check, the check voided (both bills open again, the bank register showing the void), then
// the bills paid by a check to be printed, with the books checked clean along the way.
#include <gtest/gtest.h>

#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

TEST(PayablesFlowCli, BillsCheckVoidAndPayBills) {
  CliRunner cli;
  const auto ok = [&](std::vector<std::string> args) {
    const CliResult r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.err;
    return r;
  };
  const auto clean = [&] {
    const CliResult r = cli.Run({"check"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no problems found"), std::string::npos) << r.out;
  };
  for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];
  ok({"vendor", "add", "--number", "V1", "--name", "Acme Supply", "--ap-account", "01-100-2010",
      "--terms", "Net 30"});
  ok({"enter", "bill", "--vendor", "V1", "--date", "02/01/2026", "--invoice", "B-1", "--line",
      "01-100-6100:60.00:paper"});
  ok({"enter", "bill", "--vendor", "Acme Supply", "--date", "02/03/2026", "--invoice", "B-2",
      "--line", "01-100-6100:40.00:toner"});
  CliResult r = ok({"bills", "--vendor", "V1", "--format", "csv"});
  EXPECT_NE(r.out.find("Acme Supply,V1,B-1,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Acme Supply,V1,B-2,"), std::string::npos) << r.out;

  // One check pays both bills whole.
  r = ok({"enter", "check", "--bank", "01-100-1010", "--date", "02/10/2026", "--payee",
          "Acme Supply", "--pay-bill", "B-1", "--pay-bill", "B-2"});
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 1\n");
  EXPECT_EQ(ok({"bills", "--format", "csv"}).out.find("Acme Supply"), std::string::npos);
  r = ok({"register", "01-100-1010", "--format", "csv"});
  EXPECT_NE(r.out.find("02/10/2026,1,CD-AP,Acme Supply,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(",100.00,-100.00,"), std::string::npos) << r.out;
  clean();

  // Voided: both bills are open again at their whole amounts; the register keeps the check
  // at nothing.
  ok({"--yes", "void", "check", "1", "--bank", "01-100-1010"});
  r = ok({"bills", "--vendor", "V1", "--format", "csv"});
  EXPECT_NE(r.out.find("B-1,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(",60.00,0.00,60.00"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(",40.00,0.00,40.00"), std::string::npos) << r.out;
  r = ok({"register", "01-100-1010", "--format", "csv"});
  EXPECT_NE(r.out.find("02/10/2026,1,"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("100.00"), std::string::npos) << r.out;
  clean();

  // Pay Bills: one check to be printed for the vendor, both bills paid.
  r = ok({"--yes", "pay-bills", "--date", "02/20/2026", "--bill", "V1:B-1", "--bill", "V1:B-2"});
  EXPECT_NE(r.out.find("Acme Supply"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("100.00"), std::string::npos) << r.out;
  EXPECT_EQ(ok({"bills", "--format", "csv"}).out.find("Acme Supply"), std::string::npos);
  clean();
}

}  // namespace
}  // namespace mb::test
