// "Print Checks" (TfrmPrintChecks): the checks waiting to be printed in a check list with
// their pay date, payee, account and amount, the bank and the date of the checks, and
// "Print" with its two check forms. The window shows what TdmPrintChecks holds and forwards
// the clicks; the module asks every question of a run. The form's alignment (how far the
// printer needs everything moved) is kept per form in the registry.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "entry/dm_print_checks.h"
#include "reports/check_forms.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace mb::company {
class CompanyServices;
}

namespace mb::ui {

class CommandRegistry;

inline constexpr const char* kPrintChecksId = "PrintChecks1";

class TfrmPrintChecks : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmPrintChecks(company::CompanyServices& services, QWidget* parent = nullptr);
  ~TfrmPrintChecks() override;

  // Loads the list; false ("There are no checks to be printed") when nothing waits.
  bool Start();
  entry::TdmPrintChecks& Module() { return *dm_; }

  QTableWidget* CheckList() const { return list_; }
  QComboBox* BankBox() const { return bank_; }
  QDateEdit* DateEdit() const { return date_; }
  QCheckBox* DetailsBox() const { return details_; }
  QLabel* TotalLabel() const { return total_; }
  QPushButton* SelectAllButton() const { return selectAll_; }
  QPushButton* ClearAllButton() const { return clearAll_; }
  QToolButton* PrintButton() const { return print_; }
  QAction* LaserAction() const { return laser_; }
  QAction* DotMatrixAction() const { return dotMatrix_; }

  // Sends a check report to the printer; true when it printed. The default opens the
  // printer dialog; tests write a PDF instead.
  std::function<bool(const reports::Report&)> printReport;

  // A run on the chosen form with the window's bank, date and details.
  bool PrintChecks(reports::CheckForm form);
  // Shows the module's list and total again.
  void RefreshList();

 protected:
  // Enter and Space on the list toggle the check under the cursor.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeBank();
  void SortOn(int column);
  bool SendToPrinter(const reports::Report& report);

  company::CompanyServices& services_;
  std::unique_ptr<entry::TdmPrintChecks> dm_;
  QTableWidget* list_ = nullptr;
  QComboBox* bank_ = nullptr;
  QDateEdit* date_ = nullptr;
  QCheckBox* details_ = nullptr;
  QDoubleSpinBox* offsetLeft_ = nullptr;
  QDoubleSpinBox* offsetTop_ = nullptr;
  QLabel* total_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QPushButton* clearAll_ = nullptr;
  QPushButton* close_ = nullptr;
  QToolButton* print_ = nullptr;
  QAction* laser_ = nullptr;
  QAction* dotMatrix_ = nullptr;
};

// "&Print Checks" of the Transactions menu and the Tasks bar.
void RegisterPrintCheckCommands(CommandRegistry& registry);

}  // namespace mb::ui
