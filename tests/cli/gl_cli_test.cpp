// report gl: the text export against the expected file, JSON, the selections and the
// refusals.
//
// Set MIRABOOK_UPDATE_GOLDEN=1 to rewrite the expected file after a deliberate change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../journal/engine_fixture.h"
#include "support/cli_runner.h"

namespace mb {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The check-shaped engine fixture gives bank 01-100-1010 an opening balance of 1000 and saves two
// April checks from it. The second check pays fund 2's 02-200-6100, so it crosses funds.
class GlCliTest : public ::testing::Test, public test::EngineFixture {
 protected:
  GlCliTest() : EngineFixture(Shape::Check) {
    // Money::Parse returns an optional, which is dereferenced; "1000" always parses.
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
        {{"b", Value(*Money::Parse("1000"))}, {"k", Value(Account("01-100-1010"))}});
    EXPECT_GT(Save(Date::Ymd(2026, 4, 2), "1001", Account("01-100-1010"),
                   {{Account("01-100-6100"), "10.00", "paper"},
                    {Account("01-100-6010"), "1234.50", "wages"},
                    {Account("01-100-6100"), "30.00", "toner"}}),
              0);
    EXPECT_GT(Save(Date::Ymd(2026, 4, 9), "1002", Account("01-100-1010"),
                   {{Account("02-200-6100"), "5.25", "stamps"}}),
              0);
  }
};

TEST_F(GlCliTest, TextExportMatchesTheExpectedFileAndSelectionsNarrow) {
  const test::CliRunner cli(DataRoot(), ConfigDir());
  // --from is ISO and --to is MM/DD/YYYY; both date forms are accepted. The account range covers
  // the bank through 01-100-6100.
  test::CliResult r = cli.Run({"report", "gl", "--from", "2026-04-01", "--to", "04/30/2026",
                               "--accounts", "01-100-1010:01-100-6100"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto golden = std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" /
                      "reports" / "gl_activity.txt";
  // With MIRABOOK_UPDATE_GOLDEN=1 the output is written first and compared afterwards, so that run
  // passes by construction.
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << r.out;
  EXPECT_EQ(r.out, Slurp(golden)) << "differs from " << golden;

  // By object code: both funds' supplies accounts, the cross-fund check included.
  r = cli.Run({"report", "gl", "--from", "2026-04-01", "--to", "2026-04-30", "--object-code",
               "6100", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* expected : {"\"02-200-6100 Supplies\"", "\"debit\": \"5.25\"",
                               "\"memo\": \"toner\"", "\"balance\": \"40.00\""})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  EXPECT_EQ(r.out.find("01-100-1010"), std::string::npos);

  // A mask of the wrong length selects nothing.
  r = cli.Run({"report", "gl", "--from", "2026-04-01", "--to", "2026-04-30", "--mask", "?"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE((r.out + r.err).find("There is nothing to print."), std::string::npos);

  // Each case exits 2, names its option and prints nothing on stdout. 2026-04-31 is not a date,
  // and "01" is not a whole account number.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"report", "gl", "--to", "2026-04-30"}, "--from"},
      {{"report", "gl", "--from", "2026-04-31", "--to", "2026-04-30"}, "--from"},
      {{"report", "gl", "--from", "2026-04-30", "--to", "2026-04-01"}, "--to"},
      {{"report", "gl", "--from", "2026-04-01", "--to", "2026-04-30", "--accounts", "01"},
       "--accounts"},
      {{"report", "gl", "--from", "2026-04-01", "--to", "2026-04-30", "--object-code", "61a"},
       "--object-code"},
      {{"report", "gl", "--from", "2026-04-01", "--to", "2026-04-30", "--format", "xml"},
       "--format"},
  };
  for (const auto& c : refusals) {
    r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace mb
