// The edges of the command line: numbers, text, help and log-on, passwords and the shapes of
// what the commands print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// True when the data root was never created or holds nothing; refused commands must leave it this
// way.
bool DataRootEmpty(const CliRunner& cli) {
  return !std::filesystem::exists(cli.DataRoot()) || std::filesystem::is_empty(cli.DataRoot());
}

// Writes the text plus a newline, overwriting the file; the temporary stream is flushed and closed
// at the end of the statement, and the seven-character password below is still refused with the
// newline after it.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text << "\n";
}

// Each bad number is appended to an otherwise valid company create, which must exit 2 with a
// message that begins with the program and command name.
TEST(CliEdges, NumbersAreParsedWholeAndInRange) {
  CliRunner cli;
  // One set of extra options and the start of the message expected on stderr.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--fund-size", "4294967298"},
       "--fund-size: '4294967298' is out of range (0 to 2147483647)"},
      {{"--fund-size", "99999999999999999999"}, "--fund-size: '99999999999999999999' is out of"},
      {{"--fund-size", "-2"}, "--fund-size: '-2' is out of range"},
      {{"--fund-size", "2x"}, "--fund-size: '2x' is not a whole number"},
      {{"--fund-size", " 2"}, "--fund-size: ' 2' is not a whole number"},
      {{"--fund-size", "+2"}, "--fund-size: '+2' is not a whole number"},
      {{"--object-code-size", ""}, "--object-code-size: '' is not a whole number"},
      {{"--cost-center-1", "Program:4294967299"}, "--cost-center-1: '4294967299' is out of range"},
      {{"--fiscal-start-month", "4294967297"}, "--fiscal-start-month: '4294967297' is out of"},
      {{"--class-starts", "1000,1500,1700,2000,2500,3000,5000,18446744073709557616"},
       "--class-starts: '18446744073709557616' is out of range"},
  };
  // The out-of-range values are chosen so that wrapping would give a valid number: 4294967298 is
  // 2^32 + 2, which wraps to a fund size of 2; 4294967299 wraps to 3; 4294967297 wraps to month 1;
  // and 18446744073709557616 is 2^64 + 6000, which wraps to 6000; only range checking done before
  // narrowing refuses them.
  for (const auto& c : cases) {
    std::vector<std::string> args{"company", "create", "--name", "Hope House"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find("mirabook-cli: company create: " + c.message), std::string::npos) << r.err;
  }
  // None of the refused creates may have left a company directory or file behind.
  EXPECT_TRUE(DataRootEmpty(cli));
}

// A class start shown with leading zeros under the object-code mask is the same start the
// setup wizard keeps.
TEST(CliEdges, ClassStartWithLeadingZerosIsAccepted) {
  CliRunner cli;
  // 0500 is taken as the start 500 and shown under the four-digit object mask as 0500; the
  // undeposited code 0600 is handled the same way.
  CliResult r = cli.Run({"company", "create", "--name", "Hope House", "--class-starts",
                         "0500,1500,1700,2000,2500,3000,5000,6000", "--undeposited", "0600"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli.Run({"company", "show", "--format", "csv"});
  // The current-assets range ends one below the next start: 1500 - 1 = 1499.
  EXPECT_NE(r.out.find("Current Assets Range,0500 - 1499\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Undeposited Funds,0600\n"), std::string::npos) << r.out;
  // Five digits do not show under a four-digit mask.
  r = cli.Run({"company", "create", "--name", "Second House", "--class-starts",
               "10000,15000,17000,20000,25000,30000,50000,60000"});
  // Five-digit starts do not fit the four-digit mask; this is refused as business input with exit
  // 1, not as a parse error.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The Current Assets range must start with a 4-digit number."),
            std::string::npos)
      << r.err;
}

// Each limit is passed by one: 46 characters against 45, a nine-letter subdirectory against 8, and
// 31 against 30.
TEST(CliEdges, TextThatDoesNotFitItsFieldIsRefusedNamingIt) {
  CliRunner cli;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"company", "create", "--name", "Two\nLines"},
       "--name (Company Name) may not contain control characters."},
      {{"company", "create", "--name", std::string(46, 'x')},
       "--name (Company Name) can have at most 45 characters."},
      {{"company", "create", "--name", "Caf\xC3"}, "--name is not valid text (UTF-8 expected)."},
      {{"company", "create", "--name", "Hope", "--subdir", "HOPEHOUSE"},
       "--subdir (Subdirectory) can have at most 8 characters."},
      {{"company", "create", "--name", "Hope", "--cost-center-1", "Pro\x80gram:3"},
       "--cost-center-1 is not valid text (UTF-8 expected)."},
      {{"user", "add", std::string(31, 'u')}, "NAME (User Name) can have at most 30 characters."},
      {{"user", "add", "pat", "--initials", "P\tQ"},
       "--initials (Initials) may not contain control characters."},
  };
  // Each case must exit 2 with a message naming the option and, for length and control-character
  // faults, its caption in parentheses.
  for (const auto& c : cases) {
    const CliResult r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // All refusals happen before anything is written, so the root is still empty; only then is a
  // company created for the segment checks.
  EXPECT_TRUE(DataRootEmpty(cli));
  ASSERT_EQ(cli.Run({"company", "create", "--name", "Hope House"}).exitCode, 0);

  // Segment names against the segment table's widths.
  const CliResult r = cli.Run({"segment", "add", "--level", "fund", "--number", "1", "--name",
                               "General", "--short", std::string(16, 's')});
  // Sixteen characters are one over the short name's 15.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--short (Short Name) can have at most 15 characters."), std::string::npos)
      << r.err;
  const CliResult tab = cli.Run({"segment", "add", "--level", "fund", "--number", "1", "--name",
                                 "General\tFund", "--short", "General"});
  EXPECT_EQ(tab.exitCode, 2);
  EXPECT_NE(tab.err.find("--name (Name) may not contain control characters."), std::string::npos)
      << tab.err;
  // Neither refused segment was stored, so General is absent from the fund list.
  EXPECT_EQ(cli.Run({"segment", "list", "--level", "fund", "--format", "csv"}).out.find("General"),
            std::string::npos);
}

// Fixture with the chart built and one user, pat, added from a password file; once a user exists,
// commands need a log-on, so tests either use AsPat or expect the log-on refusal.
class LoggedOnCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli.Run(step);
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    Write(cli.Scratch("admin.pw"), "Admin-Secret-90210");
    const CliResult r =
        cli.Run({"user", "add", "pat", "--new-password-file", cli.Scratch("admin.pw").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Puts the log-on options before the given command, using the scratch password file written in
  // SetUp; args is taken by value and extended.
  std::vector<std::string> AsPat(std::vector<std::string> args) const {
    std::vector<std::string> all{"--user", "pat", "--password-file",
                                 cli.Scratch("admin.pw").string()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  CliRunner cli;
};

// Only a "--help" where an option stands shows the help without a log-on; as an option's
// value it is a value, and the command logs on first.
TEST_F(LoggedOnCli, HelpWithoutLogOnOnlyWhereAnOptionStands) {
  // Files named -h or --help left in the working directory by an earlier run are removed, so the
  // final checks can show that no case wrote its output to such a file.
  std::filesystem::remove("-h");
  std::filesystem::remove("--help");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"report", "chart", "--format", "csv", "-o", "-h"}, 1},
      {{"report", "chart", "--format", "csv", "-o", "--help"}, 1},
      {{"report", "chart", "--output=--help"}, 1},
      {{"segment", "list", "--level", "--help"}, 1},
      {{"report", "chart", "--help"}, 0},
      {{"report", "chart", "--format", "csv", "-h"}, 0},
      {{"company", "show", "--help"}, 0},
  };
  // Where the help token is an option's value (an output path, --output=..., or the level), the
  // command logs on first and fails with exit 1 and empty stdout; where it stands as an option,
  // usage is printed with exit 0 and no log-on.
  for (const auto& c : cases) {
    const CliResult r = cli.Run(c.args);
    // Failures are labelled with the case's last argument.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == 0) {
      EXPECT_NE(r.out.find("Usage: mirabook-cli"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("This data root has users: log on with --user NAME."), std::string::npos)
          << r.err;
    }
  }
  // Neither file exists, so no case took -h or --help as a path to write.
  EXPECT_FALSE(std::filesystem::exists("-h"));
  EXPECT_FALSE(std::filesystem::exists("--help"));
}

TEST_F(LoggedOnCli, TheEnvironmentStandsForUserAndPasswordFile) {
  ::setenv("MIRABOOK_USER", "pat", 1);
  ::setenv("MIRABOOK_PASSWORD_FILE", cli.Scratch("admin.pw").c_str(), 1);
  // Here the user and password file come only from the environment.
  const CliResult r = cli.Run({"company", "list", "--format", "csv"});
  Write(cli.Scratch("other.pw"), "not-the-password");
  ::setenv("MIRABOOK_PASSWORD_FILE", cli.Scratch("other.pw").c_str(), 1);
  // The same user with a file holding another password is refused with exit 1.
  const CliResult wrong = cli.Run({"company", "list"});
  // The options win over the environment.
  const CliResult given = cli.Run(AsPat({"company", "list"}));
  ::unsetenv("MIRABOOK_USER");
  ::unsetenv("MIRABOOK_PASSWORD_FILE");
  // Results are checked only after both variables are unset, so the process environment is
  // restored before any expectation runs.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Hope House"), std::string::npos);
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("The user name or password is not correct."), std::string::npos);
  // The options succeed although the environment still named the wrong password file, so options
  // take precedence.
  EXPECT_EQ(given.exitCode, 0) << given.err;
}

// short.pw holds 1 character and seven.pw 7, both under the default least length of 8; good.pw's
// 13 pass 8 but not the 14 set later.
TEST_F(LoggedOnCli, NewPasswordsHaveALeastLength) {
  Write(cli.Scratch("short.pw"), "a");
  Write(cli.Scratch("seven.pw"), "1234567");
  Write(cli.Scratch("good.pw"), "clerk-pw-4417");
  CliResult r = cli.Run(
      AsPat({"user", "add", "carol", "--new-password-file", cli.Scratch("short.pw").string()}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("A password must have at least 8 characters."), std::string::npos) << r.err;
  // A refused change leaves the logged-on user's old password in force.
  r = cli.Run(AsPat({"user", "passwd", "--new-password-file", cli.Scratch("seven.pw").string()}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("A password must have at least 8 characters."), std::string::npos) << r.err;
  r = cli.Run(AsPat({"user", "list", "--format", "csv"}));
  // The refused add left no user carol.
  EXPECT_EQ(r.out.find("carol"), std::string::npos);
  EXPECT_EQ(cli.Run(AsPat({"company", "list"})).exitCode, 0);  // the old password still works

  // The least length is a setting.
  Write(cli.ConfigDir() / "registry.ini", "[MirabookAccounting\\Security]\nMinPasswordLength=14");
  r = cli.Run(
      AsPat({"user", "add", "carol", "--new-password-file", cli.Scratch("good.pw").string()}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("A password must have at least 14 characters."), std::string::npos) << r.err;
}

TEST(CliEdges, TheFirstAdministratorNeedsALongEnoughPassword) {
  CliRunner cli;
  Write(cli.Scratch("short.pw"), "a");
  const CliResult r =
      cli.Run({"user", "add", "pat", "--new-password-file", cli.Scratch("short.pw").string()});
  // The refused first administrator leaves the root without users.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("A password must have at least 8 characters."), std::string::npos) << r.err;
  // Still no user: the next command needs no log-on.
  EXPECT_EQ(cli.Run({"company", "list"}).exitCode, 0);
}

TEST_F(LoggedOnCli, SegmentsSayWhatTheyRemovedAndWhatANumberIsAssignedTo) {
  CliResult r = cli.Run(AsPat({"segment", "list", "--level", "object", "--format", "csv"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The chart script leaves system object codes in the list, such as Undeposited Funds at 1000 and
  // Due To/Due From Other Funds at 2499.
  EXPECT_NE(r.out.find("Object Code,1000,Undeposited Funds,,Current Asset,,,,,,,,Yes"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Object Code,2499,Due To/Due From Other Funds,"), std::string::npos);

  r = cli.Run(AsPat({"segment", "add", "--level", "object", "--number", "1000", "--name", "Cash",
                     "--short", "Cash"}));
  // Adding over a system code is refused, and the message names the code as reserved.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("mirabook-cli: This number has already been assigned. Object Code 1000 is "
                       "the reserved system object code Undeposited Funds."),
            std::string::npos)
      << r.err;
  r = cli.Run(AsPat({"segment", "add", "--level", "fund", "--number", "2", "--name", "Other",
                     "--short", "Other"}));
  EXPECT_EQ(r.exitCode, 1);
  // The fund number is shown padded to two digits, 2 as 02, with the name already assigned to it.
  EXPECT_NE(r.err.find("This number has already been assigned. Fund 02 is Restricted Fund."),
            std::string::npos)
      << r.err;

  r = cli.Run(AsPat({"segment", "add", "--level", "fund", "--number", "7", "--name", "Spare",
                     "--short", "Spare"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli.Run(AsPat({"segment", "delete", "--level", "fund", "--number", "7"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Delete reports the padded number and the name of what it removed.
  EXPECT_EQ(r.out, "Deleted Fund 07 Spare.\n");
}

TEST_F(LoggedOnCli, CompanyShowInTextUsesCaptionsAndCappedRanges) {
  CliResult r = cli.Run(AsPat({"company", "show"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Text output uses captions with spaces instead of stored field names, and the expense range is
  // capped at the mask's largest value, 9999.
  EXPECT_NE(r.out.find("Subdirectory "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SubDirectory"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NetAssetClsAccnt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Expense Range "), std::string::npos);
  EXPECT_NE(r.out.find("6000 - 9999\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("999999"), std::string::npos) << r.out;
  // CSV keeps the stored field names for scripts.
  r = cli.Run(AsPat({"company", "show", "--format", "csv"}));
  // CSV keeps SubDirectory as stored.
  EXPECT_NE(r.out.find("SubDirectory,HOPEHOUS\n"), std::string::npos) << r.out;
}

TEST_F(LoggedOnCli, ReportTableHasAlignedColumns) {
  const CliResult r = cli.Run(AsPat({"report", "chart", "--format", "table"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header, line;
  ASSERT_TRUE(std::getline(lines, header));
  EXPECT_EQ(header.find('"'), std::string::npos) << header;
  // The first run of two spaces ends the first column; the next non-space marks where the second
  // column starts.
  const size_t second = header.find("  ");
  ASSERT_NE(second, std::string::npos) << header;
  const size_t column = header.find_first_not_of(' ', second);
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    // Each row must reach that column, with a space just before it and text at it, so all rows
    // line up under the header.
    ASSERT_GT(line.size(), column) << line;
    EXPECT_EQ(line[column - 1], ' ') << line;
    EXPECT_NE(line[column], ' ') << line;
  }
  EXPECT_GT(rows, 3);
  // Through a pipe "text" stays the quoted export.
  const CliResult quoted = cli.Run(AsPat({"report", "chart", "--format", "text"}));
  // With output captured, --format text begins with a double quote and gives the same bytes as
  // --format quoted.
  EXPECT_EQ(quoted.out.rfind("\"", 0), 0u) << quoted.out;
  EXPECT_EQ(cli.Run(AsPat({"report", "chart", "--format", "quoted"})).out, quoted.out);
}

TEST(CliEdges, HelpColumnsLineUp) {
  CliRunner cli;
  const CliResult r = cli.Run({"company", "create", "--help"});
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream lines(r.out);
  std::string line;
  size_t column = std::string::npos;
  int options = 0;
  while (std::getline(lines, line)) {
    // Only lines that begin with two spaces and -- are options; the description starts after the
    // first double space past position 4, and every description must start in the same column.
    if (line.rfind("  --", 0) != 0) continue;
    ++options;
    const size_t gap = line.find("  ", 4);
    ASSERT_NE(gap, std::string::npos) << line;
    const size_t start = line.find_first_not_of(' ', gap);
    if (column == std::string::npos) column = start;
    EXPECT_EQ(start, column) << line;
  }
  // More than 10 option lines are required, so the check cannot pass on an empty list.
  EXPECT_GT(options, 10);
}

// Each command is listed once: a group registered twice would shadow its later twin.
TEST(CliEdges, EveryCommandListedOnce) {
  CliRunner cli;
  const CliResult r = cli.Run({"--help"});
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream lines(r.out);
  std::string line;
  std::set<std::string> seen;
  int commands = 0;
  while (std::getline(lines, line)) {
    // Command lines start with two spaces but not with --; the name runs from position 2 up to the
    // first double space, so two-word names such as company create stay whole.
    if (line.rfind("  ", 0) != 0 || line.rfind("  --", 0) == 0) continue;
    const size_t gap = line.find("  ", 2);
    if (gap == std::string::npos) continue;
    ++commands;
    // insert returns false when the name was already seen.
    EXPECT_TRUE(seen.insert(line.substr(2, gap - 2)).second) << "listed twice: " << line;
  }
  // More than 50 commands are required, so a help page that lost its list fails.
  EXPECT_GT(commands, 50);
}

}  // namespace
}  // namespace mb::test
