/*
 * Previews the chart of accounts and then the segment list. Any std::exception is shown through
 * prompts' Error.
 */
#include "ui/reports/chart_printing.h"

#include "reports/chart_reports.h"
#include "ui/reports/report_preview.h"

namespace mb::ui {

ChartPreviews PrintChartOfAccounts(QWidget* parent, company::CompanyServices& services,
                                   Prompts& prompts) {
  ChartPreviews shown;
  try {
    shown.chart = ShowReportPreview(parent, reports::ChartOfAccountsReport(services), prompts);
    shown.segments = ShowReportPreview(parent, reports::SegmentListReport(services), prompts);
  } catch (const std::exception& e) {
    prompts.Error(e.what());
  }
  return shown;
}

}  // namespace mb::ui
