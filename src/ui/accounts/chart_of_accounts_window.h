// "Chart of Accounts": every account with its number and name, the "Inactive Accounts Only"
// switch and the commands "Builder", "Balances", "Deactivate"/"Activate", "Print" and
// "&Close", on the TdmChartOfAccounts data module.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "accounts/chart_of_accounts.h"
#include "company/company_services.h"
#include "journal/linking/account_linker.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace mb::ui {

class TfrmChartOfAccounts : public QWidget {
  Q_OBJECT

 public:
  TfrmChartOfAccounts(company::CompanyServices& services, journal::TAccountLinker& linker,
                      Prompts& prompts, QWidget* parent = nullptr);
  ~TfrmChartOfAccounts() override;

  // Prints the chart; "Print" is shown only once this is set.
  void SetPrintHandler(std::function<void()> print);
  // Opens the builder; by default the modal builder window (tests may replace it).
  std::function<void()> runBuilder;

  accounts::TdmChartOfAccounts& Module() { return *dm_; }
  QListWidget* AccountList() const { return list_; }
  QCheckBox* InactiveOnlyBox() const { return inactiveOnly_; }
  QPushButton* BuilderButton() const { return builder_; }
  QPushButton* BalancesButton() const { return balances_; }
  QPushButton* CommandButton() const { return command_; }
  QPushButton* PrintButton() const { return print_; }

  // Re-reads the list from the cached chart (after the builder, or when another screen
  // changed accounts).
  void Rebuild();

 private:
  void Fill();
  void RunCommand();

  std::unique_ptr<accounts::TdmChartOfAccounts> dm_;
  std::function<void()> printHandler_;
  QListWidget* list_ = nullptr;
  QCheckBox* inactiveOnly_ = nullptr;
  QPushButton* builder_ = nullptr;
  QPushButton* balances_ = nullptr;
  QPushButton* command_ = nullptr;
  QPushButton* print_ = nullptr;
};

}  // namespace mb::ui
