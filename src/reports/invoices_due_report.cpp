/*
 * Builds the layout of the vendor bills report and joins it to a caller-filled row table. The
 * layout lists one detail row per bill and a summary band that totals only the balance column over
 * the whole report. The caller supplies the rows, and InvoicesDueReport adds the company name
 * parameter that the title band prints.
 */
#include "reports/invoices_due_report.h"

#include "reports/report_parts.h"

namespace mb::reports {

namespace {
// Three sections for positive, negative and zero: thousands separators, parentheses around
// negatives, and zero printed as 0.00.
constexpr const char* kAmountMask = "#,0.00;(#,0.00);0.00";
}  // namespace

ReportDefinition InvoicesDueLayout() {
  ReportDefinition def;
  def.name = "Vendor Invoices To Be Paid";
  def.page = PageSetup::Letter(false);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 2);
  cols.Add({"Date Due", "DateDue", 30})
      .Add({"Invoice Number", "InvoiceNumber", 50})
      .Add({"Amount of Invoice", "AmountOfInvoice", 40, Align::Right, kAmountMask})
      .Add({"Balance Due", "BalanceDue", 40, Align::Right, kAmountMask});
  def.title = CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 10;
  def.summary.Add(cols.RuleOver("BalanceDue", "BalanceDue", 1.5));
  def.summary.Add(TextAt("Total", cols.Cell("AmountOfInvoice", 2.5, 5), bold));
  // Only BalanceDue is totalled, with report scope. The "Total" text sits in the AmountOfInvoice
  // cell, so it reads as a label just left of the sum.
  def.summary.Add(cols.SumUnder("BalanceDue", 2.5, 5, bold, kAmountMask, kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> InvoicesDueReport(std::shared_ptr<store::MemTable> rows,
                                          const std::string& companyName) {
  // A fresh layout is built on each call, so reports made from it share no layout state.
  auto report = std::make_shared<Report>(InvoicesDueLayout(), std::move(rows));
  report->SetParameter(kCompanyNameLabel, companyName);
  return report;
}

}  // namespace mb::reports
