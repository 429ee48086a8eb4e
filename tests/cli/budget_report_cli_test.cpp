// report budget through mirabook-cli: the golden text export of a comparison by fund, the
// JSON fields with the display-sign columns and the monthly amounts, a PDF with the chart
// pages and the command's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../budget_reports/budget_fixture.h"

namespace mb::test {
namespace {

// Golden files sit in the source tree, so an update is kept with the sources rather than in the
// build directory.
const std::filesystem::path kGoldenDir =
    std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" / "budget_reports";

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pages of a PDF as Qt writes them ("/Type /Page" objects, not the "/Type /Pages" tree).
int PdfPages(const std::string& pdf) {
  int n = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

// Fixture: books from BudgetBooks filled with postings and with the 2026 budgets before each test.
class BudgetReportCli : public ::testing::Test, public BudgetBooks {
 protected:
  void SetUp() override {
    Fill();
    Budgets2026();
  }
  CliResult Run(std::vector<std::string> args) {
    // Each call runs "report budget" followed by the given options.
    args.insert(args.begin(), {"report", "budget"});
    return Cli().Run(args);
  }
};

TEST_F(BudgetReportCli, TextExportMatchesTheExpectedFile) {
  const CliResult r =
      Run({"--kind", "comparison", "--period", "month", "--to", "03/31/2026", "--by",
           "organization", "--by", "fund", "--object-numbers", "--format", "quoted"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A successful run writes nothing on stderr.
  EXPECT_EQ(r.err, "");
  const auto file = kGoldenDir / "comparison_by_fund.txt";
  // With MIRABOOK_UPDATE_GOLDEN=1 the output is first written over the expected file, so the
  // comparison then passes and the new file is kept.
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    std::filesystem::create_directories(kGoldenDir);
    std::ofstream(file, std::ios::binary) << r.out;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(r.out, Slurp(file));
}

TEST_F(BudgetReportCli, JsonAndPdfWithTheChart) {
  const CliResult j = Run({"--kind", "comparison", "--period", "ytd", "--to", "2026-02-28",
                           "--chart", "--format", "json"});
  ASSERT_EQ(j.exitCode, 0) << j.err;
  EXPECT_NE(j.out.find("\"report_type\": 5"), std::string::npos) << j.out;
  // Revenue budgeted with DBCRAdjust -1 meets its actuals.
  EXPECT_NE(j.out.find("\"name\": \"Contributions\", \"prdActual\": 5000.00, \"prdActualAdj\": "
                       "-5000.00, \"prdBudget\": 5000.00, \"prdBudgetAdj\": -5000.00"),
            std::string::npos)
      << j.out;
  EXPECT_NE(j.out.find("\"cprdVariance\": 0.00, \"cprdVarianceAdj\": 0.00"), std::string::npos);
  // The monthly series gives revenue and expense actuals and budgets per month; February has
  // 5000.00 of revenue, both actual and budgeted.
  EXPECT_NE(j.out.find("{\"month\": \"2026-02\", \"revenue_actual\": 5000.00, \"revenue_budget\": "
                       "5000.00, \"expense_actual\": 0.00, \"expense_budget\": 100.00}"),
            std::string::npos)
      << j.out;

  const auto plain = Cli().Scratch("plain.pdf"), charted = Cli().Scratch("chart.pdf");
  const std::vector<std::string> base{"--kind", "comparison",   "--to", "2026-06-30",
                                      "--by",   "organization", "--by", "fund"};
  std::vector<std::string> a = base, b = base;
  a.insert(a.end(), {"-o", plain.string()});
  b.insert(b.end(), {"--chart", "-o", charted.string()});
  // The two PDFs differ only by --chart, so their page counts differ only by the chart pages.
  const CliResult p = Run(a), c = Run(b);
  ASSERT_EQ(p.exitCode, 0) << p.err;
  ASSERT_EQ(c.exitCode, 0) << c.err;
  const std::string withChart = Slurp(charted);
  EXPECT_EQ(withChart.substr(0, 5), "%PDF-");
  // One chart page per print group: organisation and two funds.
  EXPECT_EQ(PdfPages(withChart), PdfPages(Slurp(plain)) + 3);

  const auto xlsx = Cli().Scratch("budget.xlsx");
  const CliResult x = Run({"--kind", "data", "--period", "annual", "--to", "2026-12-31", "--by",
                           "fund", "-o", xlsx.string()});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  // An xlsx file is a zip archive beginning with PK.
  EXPECT_EQ(Slurp(xlsx).substr(0, 2), "PK");
}

TEST_F(BudgetReportCli, RefusalsAndMessages) {
  // Exit code 2 marks a missing, bad or conflicting option; 1 marks a run that finds nothing to
  // print, as for 2031.
  const struct {
    std::vector<std::string> args;
    int exit;
    const char* err;
  } cases[] = {
      {{"--to", "2026-12-31"}, 2, "--kind is required"},
      {{"--kind", "forecast", "--to", "2026-12-31"}, 2, "--kind must be comparison or data"},
      {{"--kind", "data", "--period", "week", "--to", "2026-12-31"}, 2, "--period must be"},
      {{"--kind", "data", "--period", "custom", "--to", "2026-12-31"},
       2,
       "--from DATE is required for --period custom"},
      {{"--kind", "data", "--from", "2026-01-01", "--to", "2026-12-31"},
       2,
       "--from goes with --period custom"},
      {{"--kind", "data", "--period", "custom", "--from", "2026-12-31", "--to", "2026-01-01"},
       2,
       "--from must not be after --to"},
      {{"--kind", "data", "--to", "2026-12-31", "--chart", "--format", "csv"},
       2,
       "--chart goes with --format pdf or json"},
      {{"--kind", "data", "--to", "2026-12-31", "--by", "program"}, 2, "--by must be"},
      {{"--kind", "data", "--to", "2031-12-31"}, 1, "There is no data to print"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mb::test
