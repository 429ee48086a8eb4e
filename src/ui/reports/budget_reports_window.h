// The second budget reports screen ("Budget Reports", TfrmBdgtRptsNew), laid out like the
// financial statements screen: "Budget Comparison" or "Budget Data", the options "Year To
// Date Only", "Period and Year To Date" and "Custom Date Range", the ending date (and the
// starting date of a custom range), "Show Zero Amounts", "Show Object Code Number", "Round
// to nearest dollar", "Calculate Percentages", and a print-group tree of the organisation's
// totals, the funds and each cost-centre level with their members. A report set's
// exclusions apply when one is chosen ("Print using: " and its name). Print opens the
// budget report window with its table and chart.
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
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mb::ui {

class CommandRegistry;
class TfrmBudgetReportView;

class TfrmBdgtRptsNew : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<reports::budget::BudgetReport(
      company::CompanyServices&, const reports::budget::BudgetOptions&)>;

  TfrmBdgtRptsNew(company::CompanyServices& services, Prompts& prompts, QWidget* parent = nullptr);

  QComboBox* ReportChoice() const { return report_; }
  // 0 "Year To Date Only", 1 "Period and Year To Date", 2 "Custom Date Range".
  void SelectOption(int index);
  QDateEdit* StartDate() const { return start_; }
  QDateEdit* EndDate() const { return end_; }
  QCheckBox* ShowZero() const { return showZero_; }
  QCheckBox* ShowNumbers() const { return showNumbers_; }
  QCheckBox* RoundBox() const { return round_; }
  QCheckBox* Percentages() const { return percentages_; }
  QComboBox* SetChoice() const { return sets_; }
  QTreeWidget* PrintGroups() const { return tree_; }
  QLabel* SetName() const { return setName_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  void SetBuilder(Builder b) { build_ = std::move(b); }

  // The tree's node of a text (top nodes and their children), nullptr when none.
  QTreeWidgetItem* Node(const QString& text) const;
  reports::budget::BudgetOptions Options() const;
  // "Print Report": the budget report window, or nullptr (the reason is shown).
  TfrmBudgetReportView* Print();

 private:
  void BuildTree();

  company::CompanyServices& services_;
  Prompts& prompts_;
  Builder build_;
  bool building_ = false;
  QComboBox* report_ = nullptr;
  QButtonGroup* options_ = nullptr;
  QDateEdit *start_ = nullptr, *end_ = nullptr;
  QCheckBox *showZero_ = nullptr, *showNumbers_ = nullptr, *round_ = nullptr,
            *percentages_ = nullptr;
  QComboBox* sets_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLabel* setName_ = nullptr;
  QPushButton *btnPrint_ = nullptr, *btnClose_ = nullptr;
};

// "New Budget Reports" and "&Budget Reports" (the fund balance screen in budget mode) in
// Reports / Financial Statements.
void RegisterBudgetReportCommands(CommandRegistry& registry);

}  // namespace mb::ui
