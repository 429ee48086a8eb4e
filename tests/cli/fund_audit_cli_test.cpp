// report fund-audit through mirabook-cli: both modes on journal entries that cross funds, the
// golden text export, JSON, the range and the refusals.
//
// Set MIRABOOK_UPDATE_GOLDEN=1 to rewrite the expected file after a deliberate change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The build number changes with every release; the expected file holds a placeholder.
std::string WithoutVersion(std::string text) {
  const std::string version = std::string("Build ") + MIRABOOK_VERSION;
  for (size_t at = text.find(version); at != std::string::npos; at = text.find(version, at))
    text.replace(at, version.size(), "Build {version}");
  return text;
}

TEST(FundAuditCli, BothModesGoldenExportRangeAndRefusals) {
  CliRunner cli;
  for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];
  const std::vector<std::vector<std::string>> entries = {
      // Fund 2's bank pays supplies of fund 1.
      {"--date", "03/10/2026", "--ref", "JE-1", "--line", "01-100-6100:80.00:Paper", "--line",
       "02-100-1010:-80.00:Paid from restricted"},
      // Within fund 1: no balancing.
      {"--date", "03/12/2026", "--ref", "JE-2", "--line", "01-100-6100:15.00:Ink", "--line",
       "01-100-1010:-15.00"},
      // A gift of fund 1 deposited in fund 2's bank, after the range.
      {"--date", "04/02/2026", "--ref", "JE-3", "--line", "02-100-1010:300.00:Deposit", "--line",
       "01-100-5010:-300.00:Gift"},
  };
  for (auto e : entries) {
    e.insert(e.begin(), {"enter", "journal"});
    ASSERT_EQ(cli.Run(e).exitCode, 0) << e[5];
  }

  CliResult r = cli.Run(
      {"report", "fund-audit", "--mode", "journal", "--from", "03/01/2026", "--to", "2026-03-31"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto golden = std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" /
                      "reports" / "fund_audit.txt";
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << WithoutVersion(r.out);
  EXPECT_EQ(WithoutVersion(r.out), Slurp(golden)) << "differs from " << golden;

  // Source mode, the default start (the day after the books-closed date), as CSV.
  r = cli.Run(
      {"report", "fund-audit", "--mode", "source", "--to", "12/31/2026", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* part : {"01-100-6100 Supplies", "02-100-1010 Checking", "JE-1", "JE-3",
                           "01-100-5010 Contributions", ",80.00,", ",300.00,"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_EQ(r.out.find("JE-2"), std::string::npos) << r.out;

  r = cli.Run({"report", "fund-audit", "--mode", "journal", "--from", "04/01/2026", "--to",
               "04/30/2026", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"memo\": \"GJ: JE-3\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"account\": \"02-000-2499 Due To/Due From\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("JE-1"), std::string::npos) << r.out;

  const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "fund_audit_cli.pdf";
  r = cli.Run({"report", "fund-audit", "--mode", "source", "--from", "03/01/2026", "--to",
               "03/31/2026", "-o", pdf.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");
  std::filesystem::remove(pdf);
  const std::filesystem::path xlsx = cli.Scratch("fund_audit.xlsx");
  r = cli.Run({"report", "fund-audit", "--mode", "journal", "--from", "03/01/2026", "--to",
               "03/31/2026", "--format", "xlsx", "-o", xlsx.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Slurp(xlsx).substr(0, 4), std::string("PK\x03\x04"));

  // Nothing in the range; bad arguments name the option.
  r = cli.Run(
      {"report", "fund-audit", "--mode", "journal", "--from", "05/01/2026", "--to", "05/31/2026"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("There is nothing to print."), std::string::npos) << r.err;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--to", "03/31/2026"}, "--mode"},
      {{"--mode", "ledger", "--to", "03/31/2026"}, "--mode"},
      {{"--mode", "journal"}, "--to"},
      {{"--mode", "journal", "--from", "03/31/2026", "--to", "03/01/2026"}, "--to"},
      {{"--mode", "journal", "--to", "03/31/2026", "--format", "xml"}, "--format"},
      {{"--mode", "journal", "--to", "03/31/2026", "--format", "xlsx"}, "-o FILE"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"report", "fund-audit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mb::test
