/*
 * Builds the monthly budget spreadsheet by loading one year's budget lines, keeping those that
 * pass the account-range, object-code and nonzero filters, and sorting them. The resulting sheet
 * feeds both the printed report and the comma-separated export. BudgetSpreadsheetReport runs the
 * steps in order: it builds the sheet, turns it into rows and a layout titled with the sheet's
 * month titles, then sets the company and year parameters that the title band reads.
 */
#include "reports/budget_spreadsheet.h"

#include <algorithm>
#include <sstream>

#include "budget/budget_csv.h"
#include "budget/budget_messages.h"
#include "core/format.h"
#include "reports/report_export.h"
#include "reports/report_parts.h"

namespace mb::reports {

namespace msg = budget::messages;

BudgetSpreadsheet BuildBudgetSpreadsheet(company::CompanyServices& services,
                                         const BudgetSpreadsheetOptions& o) {
  budget::TdmBudgets dm(services);
  dm.LoadYear(o.year);
  BudgetSpreadsheet sheet;
  sheet.year = o.year;
  for (int i = 0; i < budget::kMonths; ++i) sheet.monthTitles.push_back(dm.MonthTitle(i));
  // The range ends are compared with account numbers as text, so with a "From" of "100" an account
  // "20" passes, because '2' sorts after '1'.
  const std::string from = Trim(o.fromAccount), through = Trim(o.throughAccount);
  for (auto& l : dm.Lines()) {
    if (o.useAccountFilter) {
      // An empty end leaves that side open, and both ends are inclusive.
      if (!from.empty() && l.accountNumber < from) continue;
      if (!through.empty() && l.accountNumber > through) continue;
    }
    if (o.objectCode && l.objectCode != *o.objectCode) continue;
    // Drops a line whose every monthly amount is zero.
    if (o.onlyWithAmounts &&
        std::all_of(l.months.begin(), l.months.end(), [](Money m) { return m.IsZero(); }))
      continue;
    // The line is moved out of dm's list, which is not read again.
    sheet.lines.push_back(std::move(l));
  }
  if (o.sort == BudgetSpreadsheetOptions::Sort::ObjectCode) {
    // stable_sort keeps the loaded order among lines with equal keys.
    std::stable_sort(sheet.lines.begin(), sheet.lines.end(), [](const auto& a, const auto& b) {
      if (a.objectCode != b.objectCode) return a.objectCode < b.objectCode;
      if (a.accountName != b.accountName) return a.accountName < b.accountName;
      return a.accountNumber < b.accountNumber;
    });
  } else {
    std::stable_sort(sheet.lines.begin(), sheet.lines.end(), [](const auto& a, const auto& b) {
      if (a.accountNumber != b.accountNumber) return a.accountNumber < b.accountNumber;
      return a.accountName < b.accountName;
    });
  }
  return sheet;
}

std::shared_ptr<store::MemTable> BudgetSpreadsheetRows(const BudgetSpreadsheet& sheet) {
  auto t = std::make_shared<store::MemTable>("mdBudgetsPrint");
  t->AddField("AccountNumber", store::FieldType::Text, 60);
  t->AddField("AccountName", store::FieldType::Text, 200);
  t->AddField("ObjectCode", store::FieldType::Integer);
  t->AddField("OCAcctName", store::FieldType::Text, 200);
  for (const char* m : budget::kMonthFields) t->AddField(m, store::FieldType::Money);
  t->AddField("Total", store::FieldType::Money);
  t->Open();
  for (const auto& l : sheet.lines) {
    std::vector<Value> row{Value(l.accountNumber), Value(l.accountName), Value(l.objectCode),
                           Value(l.accountName)};
    // One Money cell per month follows the four text and code cells, in kMonthFields order, so the
    // row matches the fields added above.
    for (Money m : l.months) row.emplace_back(m);
    row.emplace_back(l.Total());
    t->AppendRecord(row);
  }
  t->First();
  return t;
}

ReportDefinition BudgetSpreadsheetLayout(const std::vector<std::string>& monthTitles) {
  ReportDefinition def;
  def.name = std::string(msg::kPrintCaption);
  def.page = PageSetup::Letter(true);
  const FontSpec body{"Sans", 7}, bold{"Sans", 7, true};
  // The empty third section prints nothing for zero; the summary sums below omit it, so zero
  // totals still print.
  const char* kAmount = "#,0.00;(#,0.00);";  // a zero month prints nothing

  ColumnSet cols(0, 1);
  cols.Add({"Account", "AccountNumber", 19}).Add({"Account Name", "AccountName", 32});
  for (size_t i = 0; i < budget::kMonthFields.size(); ++i)
    cols.Add({i < monthTitles.size() ? monthTitles[i] : budget::kMonthFields[i],
              budget::kMonthFields[i], 14.5, Align::Right, kAmount});
  cols.Add({"Total", "Total", 14.5, Align::Right, kAmount});

  def.title = CompanyTitleBand(def.page, def.name, {TitleLineParameter("BudgetYear")});
  def.columnHeader = cols.HeaderBand(bold, 5);
  def.detail = cols.DetailBand(body, 4);
  def.exportColumns = cols.ExportColumns();

  def.summary.height = 9;
  // The rule spans from the Jan column through Total.
  def.summary.Add(cols.RuleOver("Jan", "Total", 1.5, 1));
  def.summary.Add(TextAt(std::string(msg::kGrandTotals), cols.Cell("AccountName", 3, 4.5), bold));
  for (const char* m : budget::kMonthFields)
    def.summary.Add(cols.SumUnder(m, 3, 4.5, bold, "#,0.00;(#,0.00)", kReportScope));
  def.summary.Add(cols.SumUnder("Total", 3, 4.5, bold, "#,0.00;(#,0.00)", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> BudgetSpreadsheetReport(company::CompanyServices& services,
                                                const BudgetSpreadsheetOptions& options) {
  const BudgetSpreadsheet sheet = BuildBudgetSpreadsheet(services, options);
  auto report = std::make_shared<Report>(BudgetSpreadsheetLayout(sheet.monthTitles),
                                         BudgetSpreadsheetRows(sheet));
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  report->SetParameter(
      "BudgetYear", sheet.monthTitles.empty()
                        ? Sprintf("Budget Year %d", sheet.year)
                        : Sprintf("Budget Year %d (%s - %s)", sheet.year, sheet.monthTitles.front(),
                                  sheet.monthTitles.back()));
  return report;
}

std::string WriteBudgetSpreadsheetCsv(const BudgetSpreadsheet& sheet,
                                      const std::filesystem::path& file) {
  // The file is written whole or not at all, so a failed write leaves no partial export.
  WriteFileAtomically(file, [&](std::ostream& out) {
    budget::WriteBudgetCsv(sheet.lines, sheet.monthTitles, out);
  });
  return Sprintf(msg::kFileCreated, file.string());
}

}  // namespace mb::reports
