// report statement through mirabook-cli: golden text exports of three statements, JSON
// amounts, a PDF page, sets and the command's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../statements/statement_fixture.h"

namespace mb::test {
namespace {

// Golden files live under the source tree, at the directory given by the build's source-directory
// macro, so an update rewrites them there and not in the build directory.
const std::filesystem::path kGoldenDir =
    std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" / "statements";

// Reads the whole file in binary mode, so golden comparisons and signature checks see the bytes
// unchanged.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// When the update variable is exactly 1, the actual output is written over the golden file before
// the comparison, which then passes; with any other value, or none, it only compares, and a
// missing golden file fails the test.
void ExpectGolden(const std::string& actual, const std::string& name) {
  const auto file = kGoldenDir / name;
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    std::filesystem::create_directories(kGoldenDir);
    std::ofstream(file, std::ios::binary) << actual;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(actual, Slurp(file)) << "differs from " << file;
}

// Each test starts from books filled by Fill; Run puts report statement in front of the given
// arguments.
class StatementsCli : public ::testing::Test, public StatementBooks {
 protected:
  void SetUp() override { Fill(); }
  CliResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"report", "statement"});
    return Cli().Run(args);
  }
};

TEST_F(StatementsCli, TextExportsMatchTheExpectedFiles) {
  // Each case pairs arguments with a golden file name; the dates show that both month/day/year and
  // ISO forms are accepted.
  const struct {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"--kind", "balance-sheet", "--to", "12/31/2026", "--by", "organization", "--by", "fund",
        "--object-numbers"},
       "balance_sheet.txt"},
      {{"--kind", "activities", "--from", "2026-01-01", "--to", "2026-12-31", "--by",
        "organization", "--by", "fund"},
       "activities.txt"},
      {{"--kind", "functional-expenses", "--from", "2026-01-01", "--to", "2026-12-31", "--by",
        "organization", "--by", "cost-center", "--percentages", "--format", "text"},
       "functional_expenses.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const CliResult r = Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A clean run writes nothing to standard error, not even a warning.
    EXPECT_EQ(r.err, "");
    ExpectGolden(r.out, c.golden);
  }
}

TEST_F(StatementsCli, JsonHoldsTheAmountsAndPdfHasThePages) {
  // --round shows these totals as whole dollars, still printed with .00 in the JSON.
  const CliResult r = Run({"--kind", "revenue-expenses", "--from", "2026-01-01", "--to",
                           "2026-12-31", "--round", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"title\": \"Statement of Revenue and Expenses\""), std::string::npos);
  EXPECT_NE(r.out.find("\"caption\": \"Total Revenue\", \"amounts\": [8500.00]"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"caption\": \"Total Expense\", \"amounts\": [2700.00]"), std::string::npos)
      << r.out;  // 2,700.50: the half goes to the even dollar

  // Only the PDF signature is checked, not the page content.
  const auto pdf = Cli().Scratch("bs.pdf");
  const CliResult p =
      Run({"--kind", "balance-sheet", "--to", "2026-12-31", "--by", "fund", "-o", pdf.string()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");

  // A workbook: one sheet per print group.
  const auto xlsx = Cli().Scratch("act.xlsx");
  const CliResult x =
      Run({"--kind", "activities", "--from", "2026-01-01", "--to", "2026-12-31", "--by", "fund",
           "--compare-from", "2027-01-01", "--compare-to", "2027-03-31", "-o", xlsx.string()});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  // An xlsx file is a zip archive, hence the PK signature; a second worksheet entry shows the
  // funds split into at least two print groups.
  const std::string book = Slurp(xlsx);
  EXPECT_EQ(book.substr(0, 2), "PK");
  EXPECT_NE(book.find("xl/worksheets/sheet2.xml"), std::string::npos);
}

// --set names a segment set: its cost-centre groups print as one print group, for the
// account-model statements and the journal-total ones alike.
TEST_F(StatementsCli, ASegmentSetsCostCenterGroupsPrintAsOneGroup) {
  // The set file is written by hand in the import format: both groupings carry the same hAlias
  // value, and only the first gives it a LongName.
  const auto file = Cli().Scratch("departments.set");
  std::ofstream(file, std::ios::binary)
      << "[Mirabook Report Set]\nKind=segment\nName=Departments\n[Groupings]\n"
         "hSegment=[100,hAlias=[100,\"LongName=All Departments\",ShortName=\n"
         "hSegment=[200,hAlias=[100,LongName=,ShortName=\n";
  const CliResult imported = Cli().Run({"report-set", "import", file.string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  // An account-model statement (the balance sheet, which needs no --from) and a journal-total one
  // are run with the same set, named here in lower case.
  for (const std::vector<std::string> kind :
       {std::vector<std::string>{"--kind", "balance-sheet"},
        std::vector<std::string>{"--kind", "revenue-expenses", "--from", "2026-01-01"}}) {
    std::vector<std::string> args = kind;
    args.insert(args.end(), {"--to", "2026-12-31", "--by", "cost-center", "--set", "departments",
                             "--format", "json"});
    const CliResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The JSON names the set, and the grouping's long caption appears in the output.
    EXPECT_NE(r.out.find("\"set\": \"Report using set: Departments\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("All Departments"), std::string::npos) << r.out;
  }
}

// Argument errors exit with code 2 and refusals that depend on the books with code 1; in every
// case nothing is written to standard output.
TEST_F(StatementsCli, RefusalsAndMessages) {
  const struct {
    std::vector<std::string> args;
    int exit;
    const char* err;
  } cases[] = {
      {{"--to", "2026-12-31"}, 2, "--kind is required"},
      {{"--kind", "profit", "--to", "2026-12-31"}, 2, "--kind must be"},
      {{"--kind", "activities", "--to", "2026-12-31"}, 2, "--from DATE is required"},
      {{"--kind", "activities", "--from", "2026-12-31", "--to", "2026-01-01"},
       2,
       "--from must not be after --to"},
      {{"--kind", "activities", "--from", "2026-01-01", "--to", "2026-12-31", "--compare-from",
        "2025-01-01"},
       2,
       "--compare-from and --compare-to go together"},
      {{"--kind", "balance-sheet", "--to", "2026-12-31", "--by", "region"}, 2, "--by must be"},
      {{"--kind", "revenue-expenses", "--from", "2030-01-01", "--to", "2030-12-31"},
       1,
       "There are no journal records within the date range of: 01/01/2030 through 12/31/2030"},
      {{"--kind", "cash-flow", "--from", "2026-01-01", "--to", "2026-12-31"},
       1,
       "You must use a Set here to print the Cash Flow report."},
      {{"--kind", "activities", "--from", "2026-01-01", "--to", "2026-12-31", "--set", "Nope"},
       1,
       "There is no report set named \"Nope\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace mb::test
