// report journal: the cash disbursements journal's text export against the expected file,
// the general journal by reference as JSON, the refusals; report gl as a workbook.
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

// Sets up April activity: two checks from different funds' banks, and a third check voided by
// zeroing its journal amounts and deleting its transaction-info row. A journal entry comes last,
// saved after switching the fixture to the journal-entry shape.
class JournalReportsCliTest : public ::testing::Test, public test::EngineFixture {
 protected:
  JournalReportsCliTest() : EngineFixture(Shape::Check) {
    // Check 1001 from fund 1's bank mixes object codes and cost centers (01-100 and 01-200).
    EXPECT_GT(Save(Date::Ymd(2026, 4, 2), "1001", Account("01-100-1010"),
                   {{Account("01-100-6100"), "10.00", "paper"},
                    {Account("01-100-6010"), "1234.50", "wages"},
                    {Account("01-200-6100"), "30.00", "toner"}}),
              0);
    // Check 1002 is the only one paid from fund 2's bank, which the account-range case below
    // relies on.
    EXPECT_GT(Save(Date::Ymd(2026, 4, 9), "1002", Account("02-100-1010"),
                   {{Account("02-200-6100"), "5.25", "stamps"}}),
              0);
    // The voided check keeps its journal rows with Amount 0 and loses its transaction-info row, so
    // the expected file shows how the disbursements journal treats such a check.
    const int64_t voided = Save(Date::Ymd(2026, 4, 10), "1003", Account("01-100-1010"),
                                {{Account("01-100-6100"), "7.00", "void me"}});
    EXPECT_GT(voided, 0);
    AlterJournal("UPDATE \"qxJournal_V1\" SET \"Amount\" = 0 WHERE \"Key_Transaction\" = :t",
                 {{"t", Value(voided)}});
    Books().Execute("DELETE FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :t",
                    {{"t", Value(voided)}});
    // Passes 0 where a check takes its bank. The reference is saved in lower case ("je-7") so the
    // --ref JE-7 search below tests case.
    SetShape(Shape::JournalEntry);
    EXPECT_GT(Save(Date::Ymd(2026, 4, 15), "je-7", 0,
                   {{Account("01-100-6100"), "12.00", "move"},
                    {Account("01-100-6010"), "-12.00", "move"}}),
              0)
        << Prompts().LastText();
  }
};

TEST_F(JournalReportsCliTest, DisbursementsMatchTheExpectedFileAndTheOtherKindsAnswer) {
  const test::CliRunner cli(DataRoot(), ConfigDir());
  // The --to date uses a different format from --from; both are accepted.
  test::CliResult r = cli.Run({"report", "journal", "--kind", "disbursements", "--from",
                               "2026-04-01", "--to", "04/30/2026"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto golden = std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" /
                      "reports" / "journal_disbursements.txt";
  // When MIRABOOK_UPDATE_GOLDEN is 1 the output overwrites the expected file before the
  // comparison, so that run cannot fail here.
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << r.out;
  EXPECT_EQ(r.out, Slurp(golden)) << "differs from " << golden;

  // The second fund's bank alone; an end account before the start runs to the last bank.
  r = cli.Run({"report", "journal", "--kind", "disbursements", "--from", "2026-04-01", "--to",
               "2026-04-30", "--accounts", "02-100-1010:01-100-1010", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 1001 is missing, so the range running from 02-100-1010 did not wrap round to 01-100-1010.
  EXPECT_NE(r.out.find("\"reference\": \"1002\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"reference\": \"1001\""), std::string::npos) << r.out;

  // The general journal of one reference, whatever its case.
  r = cli.Run({"report", "journal", "--kind", "general", "--from", "2026-04-01", "--to",
               "2026-04-30", "--ref", "JE-7", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* expected : {"\"account\": \"01-100-6100 Supplies\"", "\"debit\": \"12.00\"",
                               "\"credit\": \"12.00\"", "\"memo\": \"Memo of je-7\""})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;

  // No revenue transactions exist in April, so this kind exits 1 with "There is nothing to
  // print.", which may go to either stream.
  r = cli.Run(
      {"report", "journal", "--kind", "revenue", "--from", "2026-04-01", "--to", "2026-04-30"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE((r.out + r.err).find("There is nothing to print."), std::string::npos);

  // Each refusal exits 2 with nothing on stdout: a missing or unknown --kind, an end date before
  // the start, an account range with an empty end for either kind, and xlsx without an output
  // file.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"report", "journal", "--from", "2026-04-01", "--to", "2026-04-30"}, "--kind"},
      {{"report", "journal", "--kind", "payroll", "--from", "2026-04-01", "--to", "2026-04-30"},
       "--kind"},
      {{"report", "journal", "--kind", "bills", "--from", "2026-04-30", "--to", "2026-04-01"},
       "--to"},
      {{"report", "journal", "--kind", "disbursements", "--from", "2026-04-01", "--to",
        "2026-04-30", "--accounts", "01-100-6100:"},
       "--accounts"},
      {{"report", "journal", "--kind", "general", "--from", "2026-04-01", "--to", "2026-04-30",
        "--accounts", "01-100-1010:"},
       "--accounts"},
      {{"report", "journal", "--kind", "general", "--from", "2026-04-01", "--to", "2026-04-30",
        "--format", "xlsx"},
       "-o FILE"},
  };
  for (const auto& c : refusals) {
    r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Writes each report as xlsx into the data root, named after args[1] ("gl" or "journal"). More
// than 100 bytes must come back, and the file must start with the zip signature "PK".
TEST_F(JournalReportsCliTest, GeneralLedgerAndJournalsWriteWorkbooks) {
  const test::CliRunner cli(DataRoot(), ConfigDir());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report", "gl", "--from", "2026-04-01", "--to", "2026-04-30"},
        std::vector<std::string>{"report", "journal", "--kind", "general", "--from", "2026-04-01",
                                 "--to", "2026-04-30"}}) {
    // The file name comes from the subcommand, so the two runs don't overwrite each other.
    const auto file = std::filesystem::path(DataRoot()) / (args[1] + ".xlsx");
    std::vector<std::string> run = args;
    for (const char* a : {"--format", "xlsx", "-o"}) run.push_back(a);
    run.push_back(file.string());
    const test::CliResult r = cli.Run(run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = Slurp(file);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 2), "PK");  // a zip container, as every workbook is
  }
}

}  // namespace
}  // namespace mb
