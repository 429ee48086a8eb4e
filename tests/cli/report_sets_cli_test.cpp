// Report sets on the command line: statement and segment sets saved, listed, shown and
// deleted under the saving rules, a set carried to another company through a set file,
// and the "Set Manager Listing".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/books_fixture.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Fixture whose helpers run the command-line tool against the books from BooksFixture and check
// the exit code; a failure message shows the first two arguments, so every argument list must hold
// at least two items.
class ReportSetsCli : public ::testing::Test, public BooksFixture {
 protected:
  ReportSetsCli() : cli_(DataRoot(), ConfigDir()) {}
  CliResult Run(const std::vector<std::string>& args) {
    CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.err;
    return r;
  }
  // Expects a nonzero exit and, unlike Run, prints standard output when that expectation fails.
  CliResult Refused(const std::vector<std::string>& args) {
    CliResult r = cli_.Run(args);
    EXPECT_NE(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.out;
    return r;
  }
  // Reads one integer from the company's books, used to count the set rows left after a command.
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }

  CliRunner cli_;
};

TEST_F(ReportSetsCli, StatementSetsFollowTheSavingRules) {
  Run({"report-set", "save", "Board", "--kind", "statement", "--type", "revenue-expenses",
       "--description", "For the board"});
  // Names are compared without regard to case, so BOARD collides with the saved Board and the
  // statement set is refused with this message.
  CliResult r =
      Refused({"report-set", "save", "BOARD", "--kind", "statement", "--type", "cash-flow"});
  EXPECT_NE(r.err.find("You have saved a set previously with the name: BOARD.  Please try again "
                       "and use a different name."),
            std::string::npos)
      << r.err;
  // Its own name again: saved over, the chart's new object code taken in.
  AddSegment(5, 6300, "Travel");
  // Saving under its own name replaces the set, so the row count stays at one and the tree is
  // built again from the current chart, taking in 6300.
  Run({"report-set", "save", "Board", "--kind", "statement"});
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxSetList\""), 1);

  r = Run({"report-set", "list", "--format", "csv"});
  EXPECT_NE(r.out.find("statement,Board,revenue-expenses,For the board"), std::string::npos)
      << r.out;
  // Lookup by name ignores case too: board finds Board.
  r = Run({"report-set", "show", "board", "--format", "csv"});
  EXPECT_NE(r.out.find("1,2,2,10,Expense"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2,2,3,0,6300 Travel"), std::string::npos) << "the last of its group";

  Run({"report-set", "save", "Cash", "--kind", "statement", "--type", "cash-flow"});
  r = Run({"report-set", "show", "Cash", "--format", "csv"});
  EXPECT_NE(r.out.find("2,2,14,20,Cash Beginning Balance"), std::string::npos) << r.out;

  // The name range also ignores case: a to BOARD takes Board, while Cash sorts after BOARD and is
  // left out.
  r = Run({"report", "set-listing", "--start", "a", "--end", "BOARD", "--format", "csv"});
  EXPECT_NE(r.out.find("Board,Object Codes / Expense,6010 Salaries,,Yes"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Cash"), std::string::npos) << "outside the name range";

  Refused({"report-set", "delete", "Board"});  // not confirmed
  // Only with --yes is the delete carried out; one row is left afterwards, the Cash set.
  Run({"--yes", "report-set", "delete", "Board"});
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxSetList\""), 1);
}

TEST_F(ReportSetsCli, SegmentSetsCarryTheirGroupingsAndExclusionsToAnotherCompany) {
  // The grouping puts object 6100 under object 6010, the caption names 6010, and fund 2 is
  // excluded, which stores one ExclusionList row.
  Run({"report-set", "save", "Program", "--kind", "segment", "--group", "object:6100=object:6010",
       "--caption", "object:6010=Personnel, supplies", "--exclude", "fund:2"});
  EXPECT_EQ(Count("SELECT count(*) FROM \"ExclusionList\""), 1);
  CliResult r = Run({"report-set", "show", "Program", "--format", "csv"});
  EXPECT_NE(r.out.find("Program,grouping,object:6100,object:6010,,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Program,excluded,fund:2"), std::string::npos) << r.out;
  // Segment sets refuse a repeated name, in any case, with their own message.
  r = Refused({"report-set", "save", "PROGRAM", "--kind", "segment"});
  EXPECT_NE(r.err.find("You have already used this name."), std::string::npos) << r.err;
  // A grouping that joins an object code to a fund is refused, and the count below shows that only
  // Program is stored.
  Refused({"report-set", "save", "Bad", "--kind", "segment", "--group", "object:6100=fund:01"});
  EXPECT_EQ(Count("SELECT count(*) FROM \"SetManager\""), 1) << "nothing stored when refused";

  const auto file = cli_.Scratch("program.mbset");
  Run({"report-set", "export", "Program", "-o", file.string()});

  // A damaged file changes nothing.
  const auto bad = cli_.Scratch("bad.mbset");
  std::ofstream(bad) << "[Mirabook Report Set]\nKind=statement\nName=X\n[Tree]\n2|1|0|Top\n"
                        "\t\t2|1|0|Too deep\n";
  r = Refused({"report-set", "import", bad.string()});
  EXPECT_NE(r.err.find("Invalid TreeData line 2"), std::string::npos) << r.err;

  // Deleting the set also removes its exclusion row.
  Run({"--yes", "report-set", "delete", "Program"});
  EXPECT_EQ(Count("SELECT count(*) FROM \"ExclusionList\""), 0);

  // Another company whose segments were made in another order (other handles), without
  // fund 02.
  Run({"company", "create", "--name", "Second Org", "--subdir", "SECOND"});
  // Adding object 6100 before object 6010 gives these segments other handles than in the first
  // company, so the imported set has to find them by level and number.
  for (auto seg : std::vector<std::vector<std::string>>{{"object", "6100", "Supplies"},
                                                        {"fund", "1", "General"},
                                                        {"object", "6010", "Salaries"}})
    Run({"--company", "SECOND", "segment", "add", "--level", seg[0], "--number", seg[1], "--name",
         seg[2], "--short", seg[2]});
  // The import succeeds with exit code zero but warns on standard error, because fund 2 does not
  // exist here.
  r = Run({"--company", "SECOND", "report-set", "import", file.string()});
  EXPECT_NE(r.err.find("This set refers to segments that no longer exist."), std::string::npos)
      << r.err;
  r = Run({"--company", "SECOND", "report-set", "show", "Program", "--format", "csv"});
  EXPECT_NE(r.out.find("Program,grouping,object:6100,object:6010,,"), std::string::npos) << r.out;
  // The caption holds a comma, so its CSV field is quoted.
  EXPECT_NE(r.out.find("Program,grouping,object:6010,,\"Personnel, supplies\","), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("excluded"), std::string::npos) << "fund 02 is not in this chart";
  // The set now exists in this company: a second import is refused unless --replace is given.
  Refused({"--company", "SECOND", "report-set", "import", file.string()});
  Run({"--company", "SECOND", "report-set", "import", file.string(), "--replace"});
}

}  // namespace
}  // namespace mb::test
