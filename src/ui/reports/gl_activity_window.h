// "Launch General Ledger Activity Report": the accounts (a range or an object code, with an
// optional mask over the stored number), the dates, and the filters (journal type,
// reference, memo, name). Print builds the report with the status-bar progress showing and
// opens it in the preview; closing is refused while a report is being built. The main
// window keeps one such window ("General &Ledger Activity" in the Reports menu).
#pragma once

#include <QWidget>

#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "reports/gl_activity.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mb::ui {

class CommandRegistry;
class TfrmReportPreview;

class TfmAcctActLaunch : public QWidget {
  Q_OBJECT

 public:
  TfmAcctActLaunch(company::CompanyServices& services, Prompts& prompts, Progress& progress,
                   QWidget* parent = nullptr);

  QRadioButton* AccountRangeOption() const { return optRange_; }
  QRadioButton* ObjectCodeOption() const { return optObjectCode_; }
  QComboBox* StartAccount() const { return startAccount_; }
  QComboBox* EndAccount() const { return endAccount_; }
  QComboBox* ObjectCode() const { return objectCode_; }
  QLineEdit* Mask() const { return mask_; }
  QDateEdit* StartDate() const { return startDate_; }
  QDateEdit* EndDate() const { return endDate_; }
  QComboBox* JournalType() const { return journalType_; }
  QLineEdit* Reference() const { return reference_; }
  QLineEdit* Memo() const { return memo_; }
  QCheckBox* UseName() const { return useName_; }
  QComboBox* NameChoice() const { return name_; }
  QPushButton* PrintButton() const { return btnPrint_; }
  QPushButton* ResetButton() const { return btnReset_; }
  QPushButton* CloseButton() const { return btnClose_; }
  bool Building() const { return building_; }

  // What the screen's fields ask for.
  reports::GlActivityOptions Options() const;
  // "Reset": this fiscal year to today, the first account and object code, no filters.
  void Reset();
  // "Print": the preview, or nullptr when there was nothing to show or the build failed.
  TfrmReportPreview* Print();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateOptionFields();
  void StartDateChanged();
  void EndDateChanged();

  company::CompanyServices& services_;
  Prompts& prompts_;
  Progress& progress_;
  std::vector<reports::GlAccount> accounts_;
  bool building_ = false;
  bool adjusting_ = false;
  QRadioButton* optRange_ = nullptr;
  QRadioButton* optObjectCode_ = nullptr;
  QComboBox* startAccount_ = nullptr;
  QComboBox* endAccount_ = nullptr;
  QComboBox* objectCode_ = nullptr;
  QLineEdit* mask_ = nullptr;
  QDateEdit* startDate_ = nullptr;
  QDateEdit* endDate_ = nullptr;
  QComboBox* journalType_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QLineEdit* memo_ = nullptr;
  QCheckBox* useName_ = nullptr;
  QComboBox* name_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnReset_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

// "General &Ledger Activity" in the Reports menu.
void RegisterGlActivityCommand(CommandRegistry& registry);

}  // namespace mb::ui
