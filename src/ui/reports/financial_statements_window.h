// The financial statements screen ("Financial Reports", TfrmFinRptsNew): revenue and
// expenses, functional expenditures, cash flow, and activities and changes in net assets
// from journal totals for one or two date ranges.
//
// The print-group tree holds "Organizational Totals", a node per segment level with its
// members (funds, the cost centres of each level the company uses) and "Object Codes" with
// the class groups the chosen kind prints. A saved statement set of the kind's report type
// can be chosen ("Print using: " and its name); the cash flow prints only with one. Print
// checks the tree, builds the statement with the busy cursor and progress showing and opens
// it in the report preview; a statement with nothing to print shows why and opens nothing.
#pragma once

#include <QWidget>

#include <functional>

#include "company/company_services.h"
#include "core/prompts.h"
#include "reports/statements/statement.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mb::ui {

class CommandRegistry;
class TfrmReportPreview;

class TfrmFinRptsNew : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<reports::statements::Statement(
      company::CompanyServices&, const reports::statements::StatementOptions&)>;

  TfrmFinRptsNew(company::CompanyServices& services, Prompts& prompts, QWidget* parent = nullptr);

  // 0 "Revenue and Expenses", 1 "Functional Expenditures", 2 "Cash Flow", 3 "Activities
  // and Changes in Net Assets".
  QComboBox* ReportChoice() const { return report_; }
  QDateEdit* StartDate() const { return start_; }
  QDateEdit* EndDate() const { return end_; }
  QCheckBox* Comparative() const { return compare_; }
  QDateEdit* CompareFrom() const { return compareFrom_; }
  QDateEdit* CompareTo() const { return compareTo_; }
  QCheckBox* ShowZero() const { return showZero_; }
  QCheckBox* ShowNumbers() const { return showNumbers_; }
  QCheckBox* RoundBox() const { return round_; }
  QCheckBox* Percentages() const { return percentages_; }
  QCheckBox* BeginningOnly() const { return beginningOnly_; }
  QComboBox* PageFormat() const { return format_; }
  QComboBox* SetChoice() const { return sets_; }
  QTreeWidget* PrintGroups() const { return tree_; }
  QLabel* SetName() const { return setName_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  void SetBuilder(Builder b) { build_ = std::move(b); }
  bool Building() const { return building_; }

  // The tree's node of a text (top nodes and their children), nullptr when none.
  QTreeWidgetItem* Node(const QString& text) const;
  // The options of the screen's choices; a message when the choices cannot print.
  reports::statements::StatementOptions Options() const;
  // "Print": the preview, or nullptr when nothing printed (the reason is shown).
  TfrmReportPreview* Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildTree();
  void FillSets();
  void SetChanged();

  company::CompanyServices& services_;
  Prompts& prompts_;
  Builder build_;
  bool building_ = false;
  QComboBox* report_ = nullptr;
  QDateEdit *start_ = nullptr, *end_ = nullptr, *compareFrom_ = nullptr, *compareTo_ = nullptr;
  QCheckBox *compare_ = nullptr, *showZero_ = nullptr, *showNumbers_ = nullptr, *round_ = nullptr,
            *percentages_ = nullptr, *beginningOnly_ = nullptr;
  QComboBox* format_ = nullptr;
  QComboBox* sets_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLabel* setName_ = nullptr;
  QPushButton *btnPrint_ = nullptr, *btnClose_ = nullptr;
};

// "Financial Statements" in Reports / Financial Statements.
void RegisterFinancialStatementsCommand(CommandRegistry& registry);

}  // namespace mb::ui
