/*
 * Builds the printout of a single journal entry: a column layout for its lines, plus two extra
 * title lines for the entry and the memo. JournalEntryReport pairs that layout with the caller's
 * rows and fills the company, entry and memo parameters. The title band reads these parameters by
 * label. Each label set here must match the one named in JournalEntryLayout, or its line prints
 * empty.
 */
#include "reports/journal_entry_report.h"

#include "reports/report_parts.h"

namespace mb::reports {

namespace {
// The empty third section blanks zero amounts. A debit line then shows nothing in the Credit
// column, and the reverse.
constexpr const char* kAmountMask = "#,0.00;(#,0.00);";  // zero prints nothing
// Unlike the line mask, the totals print 0.00 when they are zero.
constexpr const char* kTotalMask = "#,0.00;(#,0.00);0.00";
// These labels link the title lines in JournalEntryLayout to the values that JournalEntryReport
// sets.
constexpr const char* kEntryLabel = "lEntry";
constexpr const char* kMemoLabel = "lMemo";
}  // namespace

ReportDefinition JournalEntryLayout() {
  ReportDefinition def;
  def.name = "General Journal Entry";
  def.page = PageSetup::Letter(false);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 2);
  cols.Add({"Account", "Account", 70})
      .Add({"Description", "Description", 58})
      .Add({"Debit", "Debit", 28, Align::Right, kAmountMask})
      .Add({"Credit", "Credit", 28, Align::Right, kAmountMask});
  // The two parameter lines appear under the company and report name, in the order given.
  def.title = CompanyTitleBand(def.page, def.name,
                               {TitleLineParameter(kEntryLabel), TitleLineParameter(kMemoLabel)});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 10;
  // One rule spans both amount columns. Each column is then summed over the whole report, so the
  // debit and credit totals sit side by side for comparison.
  def.summary.Add(cols.RuleOver("Debit", "Credit", 1.5));
  def.summary.Add(TextAt("Total", cols.Cell("Description", 2.5, 5), bold));
  def.summary.Add(cols.SumUnder("Debit", 2.5, 5, bold, kTotalMask, kReportScope));
  def.summary.Add(cols.SumUnder("Credit", 2.5, 5, bold, kTotalMask, kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> JournalEntryReport(std::shared_ptr<store::MemTable> rows,
                                           const std::string& companyName,
                                           const std::string& entryLine,
                                           const std::string& memoLine) {
  auto report = std::make_shared<Report>(JournalEntryLayout(), std::move(rows));
  report->SetParameter(kCompanyNameLabel, companyName);
  // An empty memoLine still sets the parameter, so its title line prints blank.
  report->SetParameter(kEntryLabel, entryLine);
  report->SetParameter(kMemoLabel, memoLine);
  return report;
}

}  // namespace mb::reports
