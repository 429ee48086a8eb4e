/*
 * Defines the layouts of the two register printouts and binds them to tables the caller fills.
 * Each Layout function builds a ColumnSet and derives the column header, detail band and CSV
 * columns from it. It then adds a summary that totals debits and credits over the whole report.
 * Each Report function pairs that layout with the rows and sets the label values its title band
 * shows.
 */
#include "reports/register_reports.h"

#include "reports/report_parts.h"

namespace mb::reports {

namespace {
// Leaves a blank cell, for example the credit of a debit-only line.
constexpr const char* kAmountMask = "#,0.00;(#,0.00);";  // zero prints nothing
constexpr const char* kAccountLabel = "lAccount";
constexpr const char* kDateLineLabel = "lDateRange";
}  // namespace

ReportDefinition ControlRegisterLayout(const std::string& title) {
  ReportDefinition def;
  def.name = title;
  // Landscape is needed because the columns end at 238 mm (222 mm of widths plus eight 2 mm gaps).
  // Landscape letter has 254 mm of printable width; portrait has only 190.5.
  def.page = PageSetup::Letter(true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 2);
  cols.Add({"Date", "DateOfTransaction", 20, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "Reference", 22})
      .Add({"Type", "TransType", 16})
      .Add({"Name", "DisplayName", 45})
      .Add({"Account", "OffsetAccount", 34})
      .Add({"Debit", "DebitAmount", 25, Align::Right, kAmountMask})
      .Add({"Credit", "CreditAmount", 25, Align::Right, kAmountMask})
      .Add({"Balance", "RunningBalance", 27, Align::Right, "#,0.00;(#,0.00);0.00"})
      .Add({"Clr", "IsCleared", 8, Align::Center, "X;"});
  def.title = CompanyTitleBand(
      def.page, def.name, {TitleLineParameter(kAccountLabel), TitleLineParameter(kDateLineLabel)});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // ExportColumns does not copy a column's format, so the cleared flag's mask is set again for the
  // CSV; other columns export plain values.
  for (ExportColumn& c : def.exportColumns)
    if (c.field == "IsCleared") c.format = "X;";
  def.summary.height = 10;
  // The rule spans from Debit's left edge to Credit's right edge, 1.5 mm down the summary band.
  def.summary.Add(cols.RuleOver("DebitAmount", "CreditAmount", 1.5));
  // "Total" sits in the Account cell, the column just left of the sums.
  def.summary.Add(TextAt("Total", cols.Cell("OffsetAccount", 2.5, 5), bold));
  // Report scope makes each sum total every row. Its mask prints a zero total as 0.00, unlike the
  // blank cells above.
  def.summary.Add(cols.SumUnder("DebitAmount", 2.5, 5, bold, "#,0.00;(#,0.00);0.00", kReportScope));
  def.summary.Add(
      cols.SumUnder("CreditAmount", 2.5, 5, bold, "#,0.00;(#,0.00);0.00", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> ControlRegisterReport(std::shared_ptr<store::MemTable> rows,
                                              const std::string& companyName,
                                              const std::string& account, const std::string& title,
                                              const std::string& dateLine) {
  auto report = std::make_shared<Report>(ControlRegisterLayout(title), std::move(rows));
  // These fill the company line and the two title lines built from kAccountLabel and
  // kDateLineLabel in the layout.
  report->SetParameter(kCompanyNameLabel, companyName);
  report->SetParameter(kAccountLabel, account);
  report->SetParameter(kDateLineLabel, dateLine);
  return report;
}

ReportDefinition JournalRegisterLayout(const std::string& caption) {
  ReportDefinition def;
  def.name = caption;
  def.page = PageSetup::Letter();
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 2);
  cols.Add({"Date", "DateOfTransaction", 20, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "Reference", 24})
      .Add({"Debit", "DebitAmount", 27, Align::Right, kAmountMask})
      .Add({"Credit", "CreditAmount", 27, Align::Right, kAmountMask})
      .Add({"Memo", "Memo", 90});
  def.title = CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 10;
  def.summary.Add(cols.RuleOver("DebitAmount", "CreditAmount", 1.5));
  // "Total" sits in the Reference cell, the column just left of Debit.
  def.summary.Add(TextAt("Total", cols.Cell("Reference", 2.5, 5), bold));
  def.summary.Add(cols.SumUnder("DebitAmount", 2.5, 5, bold, "#,0.00;(#,0.00);0.00", kReportScope));
  def.summary.Add(
      cols.SumUnder("CreditAmount", 2.5, 5, bold, "#,0.00;(#,0.00);0.00", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> JournalRegisterReport(std::shared_ptr<store::MemTable> rows,
                                              const std::string& companyName,
                                              const std::string& caption) {
  auto report = std::make_shared<Report>(JournalRegisterLayout(caption), std::move(rows));
  // Only the company name is set, because this title band has no extra parameter lines.
  report->SetParameter(kCompanyNameLabel, companyName);
  return report;
}

}  // namespace mb::reports
