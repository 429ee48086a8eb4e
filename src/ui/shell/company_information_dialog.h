// "Company Information": the open company's details (tab "Company Information"), its
// account structure (tab "Account Information"), the automatic decimal point, and the way
// to the opening balances. The rules are shell::CompanyInformation's.
#pragma once

#include <QDialog>

#include <functional>
#include <map>

#include "shell/company_information.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace mb::ui {

class TfrmCompanyInformation : public QDialog {
  Q_OBJECT

 public:
  // openOpeningBalances: opens the opening balances; empty while that screen is not part
  // of the program (the button stays disabled).
  TfrmCompanyInformation(company::CompanyServices& services,
                         std::function<void()> openOpeningBalances, QWidget* parent = nullptr);

  QLineEdit* Edit(std::string_view field) const;
  QCheckBox* AutoDecimal() const { return decimal_; }
  QPushButton* OpeningBalanceButton() const { return openingBalance_; }
  QPushButton* OkButton() const { return ok_; }
  QTabWidget* Tabs() const { return tabs_; }
  shell::CompanyInformation& Data() { return data_; }

  void done(int result) override;

 private:
  void Ok();
  void CopyToData();

  shell::CompanyInformation data_;
  std::function<void()> openOpeningBalances_;
  std::map<std::string, QLineEdit*, std::less<>> edits_;
  QTabWidget* tabs_;
  QCheckBox* decimal_;
  QPushButton* openingBalance_;
  QPushButton* ok_;
  bool closing_ = false;
};

}  // namespace mb::ui
