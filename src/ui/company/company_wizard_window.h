// The company setup wizard window (TfrmCompanyWizard): seven pages with a side panel of
// their captions, on the TdmCompanyWizard data module, which holds every rule.
//
// Run from the menu, the wizard returns to the main window, which opens the company with its
// new settings; at a first start, the program ends only when no company exists afterwards.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <QDialog>

#include "company/company_wizard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStatusBar;

namespace mb::ui {

class TfrmCompanyWizard : public QDialog {
  Q_OBJECT

 public:
  TfrmCompanyWizard(company::CompanyServices& services, company::WizardNotifications notifications,
                    QWidget* parent = nullptr, Date today = Date::Today());
  ~TfrmCompanyWizard() override;

  company::TdmCompanyWizard& Module() { return *dm_; }

  QPushButton* PreviousButton() const { return previous_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* FinishButton() const { return finish_; }
  QPushButton* CancelButton() const { return cancel_; }
  QComboBox* ChoiceBox() const { return choice_; }
  QLineEdit* CompanyNameEdit() const { return name_; }
  QComboBox* CompanyChooser() const { return chooser_; }
  QLineEdit* SubdirectoryEdit() const { return sub_; }
  // The edit of a text field of the company ("Address", "Federal ID Number", ...).
  QLineEdit* TextEdit(const std::string& field) const;
  QLineEdit* SizeEdit(int level) const { return sizes_.at(level - 1); }
  QComboBox* CostCenterNameBox(int ccLevel) const { return ccNames_.at(ccLevel - 1); }
  QComboBox* FiscalMonthBox() const { return fiscalMonth_; }
  QLineEdit* BooksClosedEdit() const { return booksClosed_; }
  QLineEdit* StartEdit(int classIndex) const { return starts_.at(classIndex); }
  QLabel* EndLabel(int classIndex) const { return ends_.at(classIndex); }
  QLineEdit* SystemCodeEdit(company::SystemCode which) const { return codes_.at(which); }
  QLabel* StepLabel(int page) const { return steps_.at(page); }

  void GoNext();
  void GoPrevious();
  void FinishClicked();
  void CancelClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QWidget* BuildWelcome();
  QWidget* BuildTexts(const std::vector<std::pair<std::string, std::string>>& fields);
  QWidget* BuildDefineAccountNumbers();
  QWidget* BuildParameters();
  QWidget* BuildReserved();
  QWidget* BuildLast();
  // Applies what is typed in the current page's boxes that the module has not taken yet.
  bool CommitEdits();
  void Refresh();
  void RefreshWelcome();
  void RefreshSizes();
  void RefreshParameters();
  void RefreshReserved();
  void ShowCurrentPage();
  void ApplyStart(int classIndex);
  void ApplyCode(company::SystemCode which);
  // False (focus stays) for an empty or invalid date; `tell` says why an invalid one is.
  bool ApplyBooksClosed(bool tell);
  // Hands the texts of the shown page to the module; false at the first it refuses.
  bool ApplyTexts(bool tell);

  std::unique_ptr<company::TdmCompanyWizard> dm_;
  Prompts& prompts_;
  QString refusedDate_;
  int typingLevel_ = 0;  // the size box being typed in
  bool closing_ = false;
  bool refreshing_ = false;
  std::array<QLabel*, company::kWizardPageCount> steps_{};
  QStackedWidget* pages_ = nullptr;
  QStatusBar* status_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QComboBox* choice_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* chooser_ = nullptr;
  QLineEdit* sub_ = nullptr;
  std::vector<std::pair<std::string, QLineEdit*>> texts_;
  std::array<QLineEdit*, 6> sizes_{};
  std::array<QComboBox*, 3> ccNames_{};
  QComboBox* fiscalMonth_ = nullptr;
  QLineEdit* booksClosed_ = nullptr;
  std::array<QLineEdit*, 8> starts_{};
  std::array<QLabel*, 8> ends_{};
  std::array<QLineEdit*, 3> codes_{};
};

// Shows the wizard modally with the notification handlers; returns whether a company
// exists afterwards, and gives the handle of the company the wizard worked on (0: none).
bool RunSetupWizard(company::CompanyServices& services, company::WizardNotifications notifications,
                    QWidget* parent, int64_t* companyHandle = nullptr);

}  // namespace mb::ui
