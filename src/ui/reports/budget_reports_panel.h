// The budget mode of the fund balance screen ("Budget Reports"): "Budget Comparison" or
// "Budget Data" with the budget options "Year To Date Only", "Period and Year to Date" and
// "Custom Date Range", the "To Date:" (and the from date of a custom range), the print
// options (organisation totals, funds, each cost-centre level), "Show Zero Amounts", "Show
// Object Code Number" and a report set. Print builds the report with the busy cursor and
// opens the budget report window (table and chart); a report with nothing to print shows
// why and opens nothing.
#pragma once

#include <QWidget>

#include <functional>

#include "company/company_services.h"
#include "core/prompts.h"
#include "reports/budget/budget_report.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;

namespace mb::ui {

class TfrmBudgetReportView;

class BudgetReportsPanel : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<reports::budget::BudgetReport(
      company::CompanyServices&, const reports::budget::BudgetOptions&)>;

  BudgetReportsPanel(company::CompanyServices& services, Prompts& prompts,
                     QWidget* parent = nullptr);

  // 0 "Budget Comparison", 1 "Budget Data".
  void SelectReport(int index);
  // 0 "Year To Date Only", 1 "Period and Year to Date", 2 "Custom Date Range".
  void SelectOption(int index);
  QDateEdit* EndDateEdit() const { return endDate_; }
  QDateEdit* StartDateEdit() const { return startDate_; }
  QListWidget* PrintOptions() const { return printOptions_; }
  QCheckBox* ShowZero() const { return showZero_; }
  QCheckBox* ShowNumbers() const { return showNumbers_; }
  QComboBox* SetChoice() const { return sets_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* CloseButton() const { return btnClose_; }
  bool Building() const { return building_; }
  void SetBuilder(Builder b) { build_ = std::move(b); }

  reports::budget::BudgetOptions Options() const;
  // "Print": the budget report window, or nullptr when nothing printed (the reason is shown).
  TfrmBudgetReportView* Print();

 signals:
  void SetChanged(const QString& setName);

 private:
  company::CompanyServices& services_;
  Prompts& prompts_;
  Builder build_;
  bool building_ = false;
  QButtonGroup *reports_ = nullptr, *options_ = nullptr;
  QDateEdit *endDate_ = nullptr, *startDate_ = nullptr;
  QListWidget* printOptions_ = nullptr;
  QCheckBox *showZero_ = nullptr, *showNumbers_ = nullptr;
  QComboBox* sets_ = nullptr;
  QPushButton *btnPrint_ = nullptr, *btnClose_ = nullptr;
};

// Fills the fund balance screen in budget mode ("Budget Reports"; a loaded set shows in the
// caption as "Budget Reports: <name>") and answers its panel.
BudgetReportsPanel* AttachBudgetMode(QWidget& screen, company::CompanyServices& services,
                                     Prompts& prompts);

// Runs a build with the busy cursor and opens the budget report window; shows a message
// and answers nullptr when nothing prints.
TfrmBudgetReportView* RunBudgetReport(QWidget* parent, company::CompanyServices& services,
                                      Prompts& prompts, bool& building,
                                      const std::function<reports::budget::BudgetReport()>& build);

}  // namespace mb::ui
