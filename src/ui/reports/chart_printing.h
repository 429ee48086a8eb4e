// The "Print" command of the Chart of Accounts screen.
#pragma once

#include <QWidget>

#include "company/company_services.h"
#include "core/prompts.h"

namespace mb::ui {

class TfrmReportPreview;

struct ChartPreviews {
  TfrmReportPreview* chart = nullptr;  // nullptr when the chart had nothing to print
  TfrmReportPreview* segments = nullptr;
};

// Previews the chart of accounts of the open company and then its segment list, each in a
// maximised preview window in parent's workspace. Errors reading the books are shown
// through prompts.
ChartPreviews PrintChartOfAccounts(QWidget* parent, company::CompanyServices& services,
                                   Prompts& prompts);

}  // namespace mb::ui
