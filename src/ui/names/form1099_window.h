// "1099 Reporting" (Tfrm1099Reporting): the year's 1099 rows of the vendors, the over-600
// option, the form margins, and the printouts: the 1099s, the 1096, the summary report and
// the alignment forms, each through the report preview (print or save as PDF there).
// Tfrm1099Errors lists the vendors whose box has no column and offers "Update all".
// "&1099s" in the Reports menu's Accounts Payable opens the one window.
#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>

#include "names/form1099.h"
#include "reports/report.h"
#include "ui/common/dataset_grid.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace mb::ui {

class CommandRegistry;
class TfrmReportPreview;

class Tfrm1099Errors : public QDialog {
  Q_OBJECT

 public:
  Tfrm1099Errors(names::Tdm1099Reporting& dm, Prompts& prompts, QWidget* parent = nullptr);
  QTableWidget* Grid() const { return grid_; }
  QPushButton* UpdateAllButton() const { return btnUpdateAll_; }
  QPushButton* FinishButton() const { return btnFinish_; }
  QPushButton* PrintButton() const { return btnPrint_; }

 private:
  names::Tdm1099Reporting& dm_;
  Prompts& prompts_;
  QTableWidget* grid_ = nullptr;
  QPushButton* btnUpdateAll_ = nullptr;
  QPushButton* btnFinish_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
};

class Tfrm1099Reporting : public QWidget {
  Q_OBJECT

 public:
  // Loads the year before the current one.
  Tfrm1099Reporting(company::CompanyServices& services, Prompts& prompts,
                    QWidget* parent = nullptr);
  ~Tfrm1099Reporting() override;

  names::Tdm1099Reporting& DataModule() { return *dm_; }
  QSpinBox* YearEdit() const { return year_; }
  QCheckBox* OverSixHundredBox() const { return over600_; }
  QDoubleSpinBox* TopEdit() const { return top_; }
  QDoubleSpinBox* LeftEdit() const { return left_; }
  DatasetGrid* Grid() const { return grid_; }
  QLabel* StatusLabel() const { return status_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* AlignButton() const { return btnAlign_; }
  QPushButton* CloseButton() const { return btnClose_; }

  // Loads the year shown; with vendors on the error list shows Tfrm1099Errors modally.
  void LoadYear();

  // The printouts, each in the report preview (nullptr when there is nothing to print).
  TfrmReportPreview* Print1099s();
  TfrmReportPreview* Print1096();
  TfrmReportPreview* PrintSummary();
  TfrmReportPreview* Align1099s();
  TfrmReportPreview* Align1096();

 private:
  void ShowRows();
  TfrmReportPreview* Preview(std::shared_ptr<const reports::Report> report);

  Prompts& prompts_;
  std::unique_ptr<names::Tdm1099Reporting> dm_;
  std::unique_ptr<DatasetModel> model_;
  int loadedYear_ = 0;
  QSpinBox* year_ = nullptr;
  QCheckBox* over600_ = nullptr;
  QDoubleSpinBox* top_ = nullptr;
  QDoubleSpinBox* left_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnAlign_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

// "&1099s" under Reports / Accounts Payable.
void Register1099Command(CommandRegistry& registry);

}  // namespace mb::ui
