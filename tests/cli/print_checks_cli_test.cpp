// Printing checks from the command line: the list of checks waiting, a run whose later
// checks failed, a run that posts nothing, refusals, and the amount in words.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Each test starts from new books holding three checks waiting to be printed. The checks are for
// 12.50, 20.00 and 30.00, all to Corner Cafe, dated 03/10/2026.
class PrintChecksCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    // Entered with --to-be-printed, these checks post nothing to the journal until print-checks
    // posts them; Posted() is empty at the start of each test.
    for (const char* amount : {"12.50", "20.00", "30.00"})
      Ok({"--yes", "enter", "check", "--to-be-printed", "--date", "03/10/2026", "--payee",
          "Corner Cafe", "--line", std::string("01-100-6100:") + amount});
  }
  std::string Scalar(const std::string& sql) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue(sql).AsString();
  }
  CliResult Ok(const std::vector<std::string>& args) {
    const CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
  }
  // Handles of the checks waiting, from the CSV list.
  std::vector<std::string> Waiting() {
    // Handles come back in the list's row order, which the later expected vectors depend on.
    std::istringstream in(Ok({"checks", "to-print", "--format", "csv"}).out);
    std::vector<std::string> handles;
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line))
      if (!line.empty()) handles.push_back(line.substr(0, line.find(',')));
    return handles;
  }
  // Returns the distinct non-empty journal References of class 811000, sorted and joined with
  // commas. The printed check numbers end up there, so "1001,1002,1003" means all three posted.
  std::string Posted() {
    return Scalar(
        "SELECT GROUP_CONCAT(\"Reference\") FROM (SELECT DISTINCT \"Reference\" FROM "
        "\"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 811000 AND \"Reference\" <> '' ORDER BY "
        "\"Reference\")");
  }
  // Builds the print-checks argument list without running it. By default it uses bank 02-100-1010,
  // date 06/01/2026, first number 1001 and output pdf_, and any extra options are appended last.
  std::vector<std::string> Run(std::vector<std::string> extra,
                               const std::string& bank = "02-100-1010",
                               const std::string& date = "06/01/2026") {
    std::vector<std::string> args = {"print-checks",   "--bank", bank, "--date",     date,
                                     "--first-number", "1001",   "-o", pdf_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  CliRunner cli_;
  // cli_ must be declared before pdf_, because members are built in declaration order and Scratch
  // needs a constructed runner.
  std::filesystem::path pdf_ = cli_.Scratch("checks.pdf");
};

TEST_F(PrintChecksCli, ListsPrintsAndPostsAsTheAnswersSay) {
  const auto handles = Waiting();
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_NE(Ok({"checks", "to-print"}).out.find("Corner Cafe"), std::string::npos);

  // Nothing printed: nothing posted, the list unchanged.
  Ok(Run({"--all", "--post-none"}));
  // With --post-none the PDF is still written, but no check posts and all three stay waiting.
  EXPECT_TRUE(std::filesystem::exists(pdf_));
  EXPECT_EQ(Posted(), "");
  EXPECT_EQ(Waiting().size(), 3u);

  // Two checks chosen, the second failed: only the first posts, on the bank with balancing.
  const CliResult r =
      Ok(Run({"--check", handles[0], "--check", handles[2], "--failed-from", "1002"}));
  // Checks 1001 and 1002 are printed for handles[0] and handles[2]; --failed-from 1002 marks the
  // second as failed. Only handles[0] posts, and 1002 is reported as the next number.
  EXPECT_EQ(r.out, "Transaction  Check Number\n" + handles[0] + "    1001\n");
  EXPECT_NE(r.err.find("Next check number: 1002"), std::string::npos) << r.err;
  EXPECT_EQ(Posted(), "1001");
  // The failed check returns to the list beside the one never chosen, in list order: handles[1],
  // then handles[2].
  EXPECT_EQ(Waiting(), (std::vector<std::string>{handles[1], handles[2]}));
  // Exactly one journal row of class 991000 carries the posted check's transaction handle.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 991000 "
                   "AND \"FKey_Trans\" = " +
                   handles[0]),
            "1");

  // The rest, all printed, from the next number.
  Ok({"print-checks", "--bank", "02-100-1010", "--date", "06/01/2026", "--first-number", "1002",
      "--form", "dot-matrix", "--details", "--all", "-o", pdf_.string()});
  // The two remaining checks take 1002 and 1003 in list order; the dot-matrix form with details
  // posts them just like the laser run.
  EXPECT_EQ(Posted(), "1001,1002,1003");
  EXPECT_TRUE(Waiting().empty());
}

TEST_F(PrintChecksCli, RefusalsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Each case is run directly and must fail with its message. Afterwards nothing is posted and all
  // three checks still wait, so even the exit-1 refusals leave the books unchanged.
  const std::vector<Case> cases{
      {Run({"--all"}, "02-100-1010", "12/31/2025"), 1, "Date cannot be before date closing"},
      {Run({"--check", "999"}), 1, "--check: 999 is not a check to print."},
      {Run({"--all", "--check", "1"}), 2, "either --all or --check"},
      {Run({"--all", "--form", "inkjet"}), 2, "--form must be laser or dot-matrix"},
      {Run({"--all"}, "01-100-6100"), 1, "--bank: '01-100-6100' is not a bank account."},
  };
  for (const auto& c : cases) {
    const CliResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Checked once after all the cases, so a refusal that posted anything would show up here.
  EXPECT_EQ(Posted(), "");
  EXPECT_EQ(Waiting().size(), 3u);
}

TEST_F(PrintChecksCli, AmountInWords) {
  // The words end with the cents over 100, padded with asterisks; 1234.5 is read as 1234.50.
  EXPECT_EQ(Ok({"amount-in-words", "1,000,000.00"}).out, "One million and 00/100**********\n");
  EXPECT_EQ(Ok({"amount-in-words", "1234.5"}).out,
            "One thousand, Two hundred Thirty Four and 50/100**********\n");
  // 999,999,999 is the largest amount put into words; one more is refused with exit 1. A
  // non-numeric amount is a usage error, exit 2.
  const CliResult r = cli_.Run({"amount-in-words", "1000000000"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Can't express more than 999,999,999 in words"), std::string::npos);
  EXPECT_EQ(cli_.Run({"amount-in-words", "ten"}).exitCode, 2);
}

}  // namespace
}  // namespace mb::test
