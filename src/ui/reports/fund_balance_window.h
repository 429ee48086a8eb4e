// The fund balance screen ("Financial Reports", TfrmFinancialReports): the balance sheet,
// the fund balance report and the statement of changes in net assets on the account model,
// printed per organisation, fund and cost centre, optionally arranged by a segment set.
//
// The screen is made for one mode; the financial mode is the one the program opens now
// ("Fund Balance Reports" in the Reports menu). Print builds the statement with the busy
// cursor and the status-bar progress showing and opens it in the report preview; a
// statement with nothing to print shows why and opens nothing.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "company/company_services.h"
#include "core/date.h"
#include "core/prompts.h"
#include "reports/statements/statement.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;

namespace mb::ui {

class AllocationReportsPanel;
class CommandRegistry;
class TfrmReportPreview;
class BudgetReportsPanel;

class TfrmFinancialReports : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { Financial, Budget, Allocation };
  using Builder = std::function<reports::statements::Statement(
      company::CompanyServices&, const reports::statements::StatementOptions&)>;

  // The allocation mode prints the allocated revenue and expense statement; the budget
  // mode's choices live in a BudgetReportsPanel.
  TfrmFinancialReports(company::CompanyServices& services, Prompts& prompts,
                       Mode mode = Mode::Financial, QWidget* parent = nullptr);

  // 0 "Balance Sheet", 1 "Fund Balance Report", 2 "Statement of Changes in Net Asset".
  void SelectReport(int index);
  QDateEdit* EndDateEdit() const { return endDate_; }
  // "Custom Date Range" shows the from date; the statements of net assets clear it and
  // start at the fiscal year that holds the books-closed date.
  QCheckBox* CustomRange() const { return customRange_; }
  QDateEdit* StartDateEdit() const { return startDate_; }
  QListWidget* PrintOptions() const { return printOptions_; }
  QCheckBox* ShowZero() const { return showZero_; }
  QCheckBox* ShowNumbers() const { return showNumbers_; }
  QCheckBox* RoundBox() const { return round_; }
  QCheckBox* Percentages() const { return percentages_; }
  QComboBox* SetChoice() const { return sets_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  bool Building() const { return building_; }
  void SetBuilder(Builder b) { build_ = std::move(b); }
  // The allocation page; nullptr outside allocation mode.
  AllocationReportsPanel* Allocation() const { return allocation_; }
  // The budget mode's choices (nullptr in the other modes).
  BudgetReportsPanel* BudgetPanel() const { return budget_; }

  // The options the screen's choices make.
  reports::statements::StatementOptions Options() const;
  // "Print": the preview, or nullptr when nothing printed (the reason is shown).
  TfrmReportPreview* Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReportChanged();
  // Lays the screen out for the allocated reports (allocation_reports_panel.cpp).
  void UseAllocationMode();
  void SetChanged();

  company::CompanyServices& services_;
  Prompts& prompts_;
  Builder build_;
  bool building_ = false;
  QButtonGroup* reports_ = nullptr;
  QDateEdit* endDate_ = nullptr;
  QDateEdit* startDate_ = nullptr;
  QCheckBox* customRange_ = nullptr;
  QListWidget* printOptions_ = nullptr;
  QCheckBox *showZero_ = nullptr, *showNumbers_ = nullptr, *round_ = nullptr,
            *percentages_ = nullptr;
  QComboBox* sets_ = nullptr;
  QPushButton *btnPrint_ = nullptr, *btnClose_ = nullptr;
  AllocationReportsPanel* allocation_ = nullptr;
  BudgetReportsPanel* budget_ = nullptr;
};

// "Fund Balance Reports" in Reports / Financial Statements, and the allocated reports
// ("&Reports" in Reports / Cost Allocations).
void RegisterFundBalanceCommand(CommandRegistry& registry);

}  // namespace mb::ui
