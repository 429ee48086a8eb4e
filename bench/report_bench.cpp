// Report engine speed: a 10,000-line report grouped three levels deep (fund, department,
// account) with subtotals on every level, laid out with the real fonts and written to PDF.
//
//   build/bench/bench_reports --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/report_export.h"
#include "reports/report_parts.h"
#include "store/mem_table.h"

namespace {

using namespace mb;
using namespace mb::reports;

// Builds the in-memory source table of the report, with seven fields and `count` rows. Each row's
// fund, department and account are derived from one group number, so the rows arrive already
// sorted for the three group levels.
std::shared_ptr<store::MemTable> Rows(int count) {
  auto t = std::make_shared<store::MemTable>("rows");
  t->AddField("Fund", store::FieldType::Text, 10);
  t->AddField("Department", store::FieldType::Text, 30);
  t->AddField("Account", store::FieldType::Text, 40);
  t->AddField("Date", store::FieldType::Date);
  t->AddField("Reference", store::FieldType::Text, 15);
  t->AddField("Memo", store::FieldType::Text, 50);
  t->AddField("Amount", store::FieldType::Money);
  t->Open();
  for (int i = 0; i < count; ++i) {
    // 4 funds x 5 departments x 10 accounts, rows in group order.
    const int account = i * 200 / count;
    // With count 10000, account = i * 200 / count runs from 0 to 199, and fifty rows share each
    // value. For i = 5000 it is 100, which gives fund "03", Department 1 (100 / 10 % 5 = 0) and
    // "6000 Program Supplies". Amounts are (i * 7919) % 250000 - 50000 cents, so some are negative
    // and exercise the parenthesised format.
    t->AppendRecord({Value("0" + std::to_string(1 + account / 50)),
                     Value("Department " + std::to_string(1 + account / 10 % 5)),
                     Value(std::to_string(6000 + account % 10 * 10) + " Program Supplies"),
                     Value(Date::Ymd(2026, 1, 1).AddDays(i % 365)),
                     Value("R" + std::to_string(100000 + i)),
                     Value("Office supplies for the programme, invoice " + std::to_string(i)),
                     Value(Money::FromCents((i * 7919) % 250000 - 50000))});
  }
  return t;
}

// Puts four columns and a group level for each of fund, department and account over Rows(count).
// Each level has a header showing its key and a footer with "Total <key>" and the Amount sum. The
// summary carries the report-wide Amount total.
std::shared_ptr<Report> GroupedReport(int count) {
  ReportDefinition def;
  def.name = "Grouped Activity";
  def.page = PageSetup::Letter();
  ColumnSet cols;
  cols.Add({"Date", "Date", 20})
      .Add({"Reference", "Reference", 22})
      .Add({"Memo", "Memo", 95})
      .Add({"Amount", "Amount", 28, Align::Right, ",0.00;(,0.00)"});
  def.title = CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(HeadingFont(), 6);
  def.detail = cols.DetailBand(BodyFont(), 4.2);
  const char* levels[] = {"Fund", "Department", "Account"};
  // The levels are added in the same nesting as Rows orders its rows: fund, then department, then
  // account.
  for (const char* level : levels) {
    GroupDef g;
    g.name = level;
    g.keyFields = {level};
    g.header.height = 6;
    g.header.Add(FieldAt(level, {0, 1, 120, 4.5}, {}, Align::Left, HeadingFont()));
    g.footer.height = 6;
    // The lambda captures the level name by value and builds the footer label from the current
    // row's value of that field.
    g.footer.Add(ComputedAt([level](const RowContext& c) { return "Total " + c.Text(level); },
                            cols.Cell("Memo", 0.8, 4.5), HeadingFont()));
    g.footer.Add(cols.SumUnder("Amount", 0.8, 4.5, HeadingFont(), "$,0.00;($,0.00)"));
    def.AddGroup(std::move(g));
  }
  def.summary.height = 8;
  def.summary.Add(cols.SumUnder("Amount", 2, 4.5, HeadingFont(), "$,0.00;($,0.00)", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  auto report = std::make_shared<Report>(def, Rows(count));
  report->SetParameter(kCompanyNameLabel, "Benchmark Organization");
  return report;
}

// Each benchmark that writes the PDF uses this one file and removes it after its loop.
std::filesystem::path Target() {
  return std::filesystem::temp_directory_path() / "mirabook-bench-report.pdf";
}

// Layout with the real fonts, then the PDF: what "Save as PDF" and the command line do.
void BM_GroupedReportToPdf(benchmark::State& state) {
  // The report is built before the timed loop, so only layout and PDF writing are measured.
  auto report = GroupedReport(static_cast<int>(state.range(0)));
  size_t pages = 0;
  for (auto _ : state) {
    const LaidOutReport laid = render::LayOut(*report);
    render::WritePdf(laid, Target());
    // The page count is overwritten on every iteration; the counter reports the last run.
    pages = laid.pages.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
  // The file size has to be read before the remove below, because std::filesystem::file_size
  // throws when the file is gone.
  state.counters["pdf_kb"] = static_cast<double>(std::filesystem::file_size(Target())) / 1024;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(Target());
}
BENCHMARK(BM_GroupedReportToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves apart.
void BM_GroupedReportLayout(benchmark::State& state) {
  auto report = GroupedReport(static_cast<int>(state.range(0)));
  // DoNotOptimize keeps the laid-out result, so the layout work cannot be dropped as unused.
  for (auto _ : state) benchmark::DoNotOptimize(render::LayOut(*report));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupedReportLayout)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes the text export without any layout, which gives a measure of the engine without fonts or
// pages.
void BM_GroupedReportTextExport(benchmark::State& state) {
  auto report = GroupedReport(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ostringstream out;
    WriteTextExport(*report, out);
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupedReportTextExport)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The OffscreenGui is constructed before any benchmark runs and lives until main returns, so it
// outlasts every layout that measures text with the real fonts.
int main(int argc, char** argv) {
  render::OffscreenGui gui;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
