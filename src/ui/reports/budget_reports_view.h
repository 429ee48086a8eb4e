// The budget report window ("Budget Report"): a printed budget report's lines for one print
// group in a table, with the budget against actual chart of that group beside it. The
// report preview (print, PDF, text, CSV and spreadsheet exports) opens from here; the chart
// prints on its own and saves as PNG or SVG.
#pragma once

#include <QWidget>

#include <memory>

#include "core/prompts.h"
#include "reports/budget/budget_report.h"
#include "ui/reports/budget_chart.h"

class QChartView;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace mb::ui {

class TfrmReportPreview;

class TfrmBudgetReportView : public QWidget {
  Q_OBJECT

 public:
  TfrmBudgetReportView(reports::budget::BudgetReport report, std::string companyName,
                       Prompts& prompts, QWidget* parent = nullptr);

  QComboBox* GroupChoice() const { return group_; }
  QComboBox* SubjectChoice() const { return subject_; }
  QTableWidget* Table() const { return table_; }
  QChartView* ChartView() const { return chart_; }
  const reports::budget::BudgetReport& Report() const { return report_; }

  // The report preview of the whole report (every print group).
  TfrmReportPreview* Preview();
  // Saves the shown chart (.png or .svg); false when it failed (the reason is shown).
  bool SaveChartTo(const QString& file);
  void PrintChart();

 private:
  void ShowGroup();
  BudgetChartSubject Subject() const;

  reports::budget::BudgetReport report_;
  std::string company_;
  Prompts& prompts_;
  QComboBox *group_ = nullptr, *subject_ = nullptr;
  QTableWidget* table_ = nullptr;
  QChartView* chart_ = nullptr;
};

// Opens the view as a child window of the workspace that holds parent (or on its own).
TfrmBudgetReportView* ShowBudgetReportView(QWidget* parent, reports::budget::BudgetReport report,
                                           const std::string& companyName, Prompts& prompts);

}  // namespace mb::ui
