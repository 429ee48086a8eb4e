// Cost allocations through mirabook-cli: the company's sets, validating them, the allocated
// revenue and expense statement and the worksheet reports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../statements/statement_fixture.h"

namespace mb::test {
namespace {

// Fixture that builds the statement books through StatementBooks and adds the Overhead allocation
// set to the company before each test; every test then lists, validates or runs sets through the
// CLI against those books.
class AllocationsCli : public ::testing::Test, public StatementBooks {
 protected:
  void SetUp() override {
    // Fill has to run first: WriteSet writes into Services().CompanyDirectory(), and the sets
    // refer to cost centers 100 and 200 that the validation test expects to find in that chart.
    Fill();
    // Department 100's expenses of the unrestricted fund all go to 200.
    WriteSet("overhead.cai", "Overhead",
             "OID_Parameter=1,\"DAVOZ_CostCenter=100\",\"Description=Admin, \"\"all\"\"\","
             "\"MethodName=Fixed Numeric Value\",\"AllocatedCostCenter=100\","
             "\"DefaultArea=Expense Only\"",
             "OID_Parameter=1,\"DAVOZ_CostCenter=200\",\"CostCenterGroup=200\","
             "\"AccountDesignator=\",Value=1,Weight=-1");
  }

  // Writes a set file in the layout the CLI reads: a header naming the fund and the set, then the
  // parameter lines and the method lines, each between its start and end markers. Arguments go in
  // verbatim, so several method lines are passed joined by "\n", and a quote inside a quoted field
  // is doubled, as in Description=Admin, ""all"", which show reads back as Admin, "all".
  void WriteSet(const std::string& file, const std::string& name, const std::string& parameters,
                const std::string& methods) {
    // Binary mode keeps "\n" line ends on every platform; the temporary stream is flushed and
    // closed at the end of the statement, before any CLI run reads the file.
    std::ofstream(Services().CompanyDirectory() / file, std::ios::binary)
        << "<StartHeaderInfo>\nFundName=Unrestricted Fund\nSetName=" << name
        << "\n<EndHeaderInfo>\n<StartParameterInfo>\n"
        << parameters << "\n<EndParameterInfo>\n<StartMethodInfo>\n"
        << methods << "\n<EndMethodInfo>\n";
  }

  // Runs the revenue and expense statement for the whole of 2026, by cost center and organization,
  // with the given set.
  CliResult Statement(const std::string& set, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"report",
                                  "statement",
                                  "--kind",
                                  "revenue-expenses",
                                  "--from",
                                  "2026-01-01",
                                  "--to",
                                  "2026-12-31",
                                  "--by",
                                  "cost-center",
                                  "--by",
                                  "organization",
                                  "--allocation-set",
                                  set};
    // The extra arguments go after the fixed ones, so callers can add --format, -o or options that
    // must be refused.
    args.insert(args.end(), more.begin(), more.end());
    return Cli().Run(args);
  }
};

TEST_F(AllocationsCli, ListsShowsAndValidatesSets) {
  // The split gives 60 to 200 and 30 to 900, 90% in all, and 900 is not a cost center of the
  // chart, so validation should report both problems.
  WriteSet("split.cai", "Bad split",
           "OID_Parameter=3,\"DAVOZ_CostCenter=100\",\"Description=Split\","
           "\"MethodName=Fixed Percentage\",\"AllocatedCostCenter=\",\"DefaultArea=Expense Only\"",
           "OID_Parameter=3,\"DAVOZ_CostCenter=200\",\"CostCenterGroup=\",\"AccountDesignator=\","
           "Value=60,Weight=0\nOID_Parameter=3,\"DAVOZ_CostCenter=900\",\"CostCenterGroup=\","
           "\"AccountDesignator=\",Value=30,Weight=0");
  const CliResult list = Cli().Run({"allocation-set", "list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // Sets are listed by set name, each followed by a tab and its file name, so Bad split comes
  // before Overhead.
  EXPECT_EQ(list.out, "Bad split\tsplit.cai\nOverhead\toverhead.cai\n");

  // Validation by set name reports the number of parameters; Overhead has one.
  const CliResult ok = Cli().Run({"allocation-set", "validate", "Overhead"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out, "Overhead: 1 parameter(s), valid\n");
  // A set may be named by its full file path as well as by its set name; a failing validation
  // exits with 1 and lists each problem on stderr.
  const CliResult bad = Cli().Run(
      {"allocation-set", "validate", (Services().CompanyDirectory() / "split.cai").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("Parameter \"Split\": This parameter is a fixed percentage and must "
                         "total 100%."),
            std::string::npos)
      << bad.err;
  EXPECT_NE(bad.err.find("the benefiting cost center \"900\" is not in the chart of accounts"),
            std::string::npos);

  const CliResult show = Cli().Run({"allocation-set", "show", "Overhead", "--format", "json"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  // The JSON output escapes the quotes of the description, so the doubled quotes of the file come
  // back as \" inside the name.
  EXPECT_NE(show.out.find("\"name\": \"Admin, \\\"all\\\"\", \"method\": \"Fixed Numeric Value\""),
            std::string::npos)
      << show.out;
  const CliResult text = Cli().Run({"allocation-set", "show", "Overhead"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Benefiting Cost Center: 200"), std::string::npos) << text.out;

  // A name that is neither a set nor a file makes show exit non-zero with the message below.
  const CliResult missing = Cli().Run({"allocation-set", "show", "Nothing"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("There is no allocation set file or set named \"Nothing\""),
            std::string::npos);
}

TEST_F(AllocationsCli, TheAllocatedStatementMovesThePoolAndKeepsTheTotals) {
  const CliResult r = Statement("Overhead", {"--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Organisation totals do not change; department 100's expenses are now 200's (both funds
  // print in the groups: 1,200.00 of fund 02 was in 200 already).
  auto page = [&](const std::string& heading) {
    // The page lambda cuts one page out of the JSON, from its heading to the next "heading" key.
    // Searching from at + 5 skips the current key, and when no later page exists, a length of npos
    // - at makes substr take the rest.
    const size_t at = r.out.find("\"heading\": \"" + heading + "\"");
    EXPECT_NE(at, std::string::npos) << heading << "\n" << r.out;
    return r.out.substr(at, r.out.find("\"heading\"", at + 5) - at);
  };
  // All expenses now sit in group 200, so its total equals the organisation's 2700.50.
  EXPECT_NE(page("Organization Totals").find("\"Total Expenses\", \"amounts\": [2700.50]"),
            std::string::npos);
  EXPECT_NE(
      page("Cost Center Group: 100 Administration").find("\"Total Expenses\", \"amounts\": [0.00]"),
      std::string::npos);
  // DefaultArea=Expense Only leaves revenue in place: group 100 keeps its 5000.00.
  EXPECT_NE(page("Cost Center Group: 100 Administration")
                .find("\"Total Revenue\", \"amounts\": [5000.00]"),
            std::string::npos);
  EXPECT_NE(
      page("Cost Center Group: 200 Programs").find("\"Total Expenses\", \"amounts\": [2700.50]"),
      std::string::npos);
  // The statement names the set used and the fund it ran for.
  EXPECT_NE(r.out.find("\"set\": \"Allocation set: Overhead (01 Unrestricted Fund)\""),
            std::string::npos);

  // The worksheet: what went from 100 to 200, by object code.
  const CliResult w = Cli().Run({"report", "allocation-worksheet", "--allocation-set", "Overhead",
                                 "--from", "01/01/2026", "--to", "12/31/2026"});
  ASSERT_EQ(w.exitCode, 0) << w.err;
  // The worksheet takes MM/DD/YYYY dates, while the statement above uses ISO dates.
  EXPECT_NE(w.out.find("Allocated from 100 Administration"), std::string::npos) << w.out;
  EXPECT_NE(w.out.find("Depreciation"), std::string::npos);
  EXPECT_NE(w.out.find("1,200.00"), std::string::npos);  // the grand total
  const CliResult j = Cli().Run({"report", "allocation-worksheet", "--allocation-set", "Overhead",
                                 "--from", "01/01/2026", "--to", "12/31/2026", "--format", "json"});
  ASSERT_EQ(j.exitCode, 0) << j.err;
  // Object code 6500 moved entirely: at 100.00 percent, its 500.00 source amount becomes 500.00
  // allocated.
  EXPECT_NE(j.out.find("\"object_code\": 6500, \"percentage\": 100.00, \"source_amount\": 500.00, "
                       "\"allocated_amount\": 500.00"),
            std::string::npos)
      << j.out;

  const auto pdf = Cli().Scratch("allocated.pdf");
  // With -o the statement goes to a PDF file; only its first four bytes, the "%PDF" signature, are
  // checked.
  const CliResult p = Statement("Overhead", {"-o", pdf.string()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  std::ifstream in(pdf, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  // Kept beside the window screenshots for a look.
  const auto shots = std::filesystem::path(MIRABOOK_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  // overwrite_existing lets the copy succeed on reruns, when the earlier copy is still there.
  std::filesystem::copy_file(pdf, shots / "allocated_statement.pdf",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(AllocationsCli, ASetThatMovesNothingPrintsAnEmptyWorksheetAndRefusalsAreClear) {
  // Revenue of department 200 of the unrestricted fund is the base: there is none.
  WriteSet("none.cai", "Nothing moves",
           "OID_Parameter=1,\"DAVOZ_CostCenter=100\",\"Description=By revenue\","
           "\"MethodName=Direct Revenue\",\"AllocatedCostCenter=\",\"DefaultArea=Both Revenue and "
           "Expense\"",
           "OID_Parameter=1,\"DAVOZ_CostCenter=200\",\"CostCenterGroup=\",\"AccountDesignator=\","
           "Value=0,Weight=0");
  // A Direct Revenue set with nothing to share still succeeds: the worksheet exits 0 and says so,
  // here in its cross-tab "to" layout.
  const CliResult w =
      Cli().Run({"report", "allocation-worksheet", "--allocation-set", "Nothing moves", "--from",
                 "01/01/2026", "--to", "12/31/2026", "--cross-tab", "to"});
  ASSERT_EQ(w.exitCode, 0) << w.err;
  EXPECT_NE(w.out.find("Nothing was allocated"), std::string::npos) << w.out;

  // Each case adds one bad option to the statement with the empty set and must fail with its
  // message. A --range value is a parameter name, then =, then start:end dates; the name is
  // matched against the parameter's Description, which By revenue passes.
  const struct {
    std::vector<std::string> more;
    const char* error;
  } cases[] = {
      {{"--fund", "Endowment"}, "There is no fund \"Endowment\" to allocate in"},
      {{"--range", "Elsewhere=2026-01-01:2026-06-30"}, "the set has no parameter \"Elsewhere\""},
      {{"--range", "By revenue=2026-07-01:2026-06-30"}, "Start Date must be less than or equal"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE attaches the expected message to any failure inside the loop, so the report
    // tells which case failed.
    SCOPED_TRACE(c.error);
    const CliResult r = Statement("Nothing moves", c.more);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  const CliResult kind = Cli().Run({"report", "statement", "--kind", "balance-sheet", "--to",
                                    "2026-12-31", "--allocation-set", "Overhead"});
  // The option is refused for a balance sheet with exit code 2, a usage error, before any set is
  // read.
  EXPECT_EQ(kind.exitCode, 2);
  EXPECT_NE(kind.err.find("--allocation-set applies to --kind revenue-expenses"),
            std::string::npos);
}

}  // namespace
}  // namespace mb::test
