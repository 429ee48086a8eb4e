// The budget windows: "Budget" (a year's budget as a grid of twelve months and a total per
// revenue and expense account, over TdmBudgets), "New Budget Year" (the year and its
// starting amounts) and "Monthly Budget Spreadsheet" (the print's filters, its preview and
// its comma-separated export). Every command has a mnemonic, so all three work from the
// keyboard alone.
#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>
#include <optional>

#include "budget/dm_budgets.h"
#include "company/company_services.h"
#include "reports/budget_spreadsheet.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class TfrmReportPreview;

class TfrmBudgets : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmBudgets(company::CompanyServices& services, QWidget* parent = nullptr);
  ~TfrmBudgets() override;

  budget::TdmBudgets& Module() { return *dm_; }
  QComboBox* YearBox() const { return cbYear_; }
  DatasetGrid* Grid() const { return grid_; }
  QPushButton* SaveButton() const { return btnSave_; }

  // The year chosen in the box; asks about unsaved changes first. False when the user
  // stays on the year shown.
  bool ShowYear(int year);
  bool Save();
  void CancelChanges();
  // "New Budget Year"; true when a year was created (and is shown).
  bool NewYear();
  bool DeleteYear();
  // "Monthly Budget Spreadsheet" for the year shown.
  void Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillYears(int select);
  void HeadersChanged();
  void EnableButtons();

  company::CompanyServices& services_;
  std::unique_ptr<budget::TdmBudgets> dm_;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QComboBox* cbYear_ = nullptr;
  QPushButton* btnNew_ = nullptr;
  QPushButton* btnDelete_ = nullptr;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  bool filling_ = false;
};

// "New Budget Year": the year, its starting amounts (none, a past fiscal year's actual
// amounts or a past budget) and a percentage up or down. OK creates the year through the
// data module, which checks the choices and asks for confirmation; a refusal keeps the
// dialog open.
class TfrmNewBudgetYear : public QDialog {
  Q_OBJECT

 public:
  TfrmNewBudgetYear(budget::TdmBudgets& dm, Prompts& prompts, QWidget* parent = nullptr);
  budget::NewBudgetYear Choice() const;
  QSpinBox* YearBox() const { return year_; }
  QRadioButton* NoDefaults() const { return rbNone_; }
  QRadioButton* PastActuals() const { return rbActuals_; }
  QRadioButton* PastBudget() const { return rbBudget_; }
  QSpinBox* PastFiscalYear() const { return pastYear_; }
  QComboBox* PastBudgetYear() const { return pastBudget_; }
  QDoubleSpinBox* Percentage() const { return percent_; }
  QRadioButton* Decrease() const { return rbDecrease_; }

  void accept() override;

 private:
  budget::TdmBudgets& dm_;
  Prompts& prompts_;
  QSpinBox* year_ = nullptr;
  QRadioButton* rbNone_ = nullptr;
  QRadioButton* rbActuals_ = nullptr;
  QRadioButton* rbBudget_ = nullptr;
  QSpinBox* pastYear_ = nullptr;
  QComboBox* pastBudget_ = nullptr;
  QDoubleSpinBox* percent_ = nullptr;
  QRadioButton* rbIncrease_ = nullptr;
  QRadioButton* rbDecrease_ = nullptr;
};

// "Monthly Budget Spreadsheet": the filters of the print, Print (the preview) and Export
// (a comma-separated file).
class TfrmBudgetsPrint : public QDialog {
  Q_OBJECT

 public:
  TfrmBudgetsPrint(company::CompanyServices& services, int year, QWidget* parent = nullptr);
  reports::BudgetSpreadsheetOptions Options() const;
  QLineEdit* FromAccount() const { return from_; }
  QLineEdit* ThroughAccount() const { return through_; }
  QLineEdit* ObjectCode() const { return objectCode_; }
  QCheckBox* UseAccountFilter() const { return useFilter_; }
  QCheckBox* OnlyWithAmounts() const { return onlyAmounts_; }
  QRadioButton* SortByObjectCode() const { return rbByCode_; }

  // Opens the preview in the main window's workspace (nullptr when nothing to print or
  // the object code is not a number).
  TfrmReportPreview* PrintPreview();
  // Writes the export to the file; false after telling why.
  bool ExportTo(const QString& file);

 private:
  bool ReadObjectCode(std::optional<int64_t>& code) const;

  company::CompanyServices& services_;
  int year_;
  QLineEdit* from_ = nullptr;
  QLineEdit* through_ = nullptr;
  QLineEdit* objectCode_ = nullptr;
  QCheckBox* useFilter_ = nullptr;
  QCheckBox* onlyAmounts_ = nullptr;
  QRadioButton* rbByNumber_ = nullptr;
  QRadioButton* rbByCode_ = nullptr;
};

}  // namespace mb::ui
