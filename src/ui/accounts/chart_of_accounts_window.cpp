/*
 * Shows the chart of accounts as a list fed by a TdmChartOfAccounts built over the company's
 * cached chart, database and definitions. Each list item keeps its account handle, so the command
 * button can act on the handles of the selected rows. The builder, the inactive-only switch and a
 * successful command all refill the list from the module, and the command button's caption is
 * re-read on each refill.
 */
#include "ui/accounts/chart_of_accounts_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "ui/accounts/coa_wizard_window.h"

namespace mb::ui {

TfrmChartOfAccounts::TfrmChartOfAccounts(company::CompanyServices& services,
                                         journal::TAccountLinker& linker, Prompts& prompts,
                                         QWidget* parent)
    : QWidget(parent),
      dm_(std::make_unique<accounts::TdmChartOfAccounts>(
          services.ChartOfAccountsCache(), services.CompanyDb(), services.Definitions(), prompts)) {
  setWindowTitle(QStringLiteral("Chart of Accounts"));
  // Captures services, linker and prompts by reference, so they must outlive the window; the
  // builder gets this window as its parent.
  runBuilder = [this, &services, &linker, &prompts] {
    RunChartOfAccountsBuilder(services, linker, prompts, this);
  };
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Account Number and Name"), this));
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  left->addWidget(list_);
  inactiveOnly_ = new QCheckBox(QStringLiteral("Inactive Accounts Only"), this);
  left->addWidget(inactiveOnly_);
  layout->addLayout(left, 1);

  auto* buttons = new QVBoxLayout;
  builder_ = new QPushButton(QStringLiteral("Builder"), this);
  balances_ = new QPushButton(QStringLiteral("Balances"), this);
  balances_->setEnabled(false);  // opening balances are entered on a screen of their own
  command_ = new QPushButton(this);
  print_ = new QPushButton(QStringLiteral("Print"), this);
  print_->hide();
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  for (auto* b : {builder_, balances_, command_, print_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // Rebuild runs even when runBuilder is empty, so a click always re-reads the cached chart.
  connect(builder_, &QPushButton::clicked, this, [this] {
    if (runBuilder) runBuilder();
    Rebuild();
  });
  connect(command_, &QPushButton::clicked, this, &TfrmChartOfAccounts::RunCommand);
  connect(print_, &QPushButton::clicked, this, [this] {
    if (printHandler_) printHandler_();
  });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // The module filters the accounts; the window only redraws what the module then returns.
  connect(inactiveOnly_, &QCheckBox::toggled, this, [this](bool on) {
    dm_->SetInactiveOnly(on);
    Fill();
  });
  Fill();
  resize(560, 480);
}

TfrmChartOfAccounts::~TfrmChartOfAccounts() = default;

void TfrmChartOfAccounts::SetPrintHandler(std::function<void()> print) {
  printHandler_ = std::move(print);
  // An empty function hides "Print" again, so the button is never shown without a handler to run.
  print_->setVisible(static_cast<bool>(printHandler_));
}

void TfrmChartOfAccounts::Rebuild() {
  dm_->Rebuild();
  Fill();
}

void TfrmChartOfAccounts::Fill() {
  list_->clear();
  for (const auto& e : dm_->Accounts()) {
    auto* item = new QListWidgetItem(ToQt(accounts::TqxAccountListing::ListText(e)), list_);
    // The handle rides in Qt::UserRole so RunCommand can read it back from the selected items
    // without looking the text up again.
    item->setData(Qt::UserRole, static_cast<qlonglong>(e.handle));
  }
  // The caption comes from the module on every fill, because a command or a change of filter can
  // switch it (for example between "Deactivate" and "Activate").
  command_->setText(ToQt(dm_->CommandCaption()));
}

void TfrmChartOfAccounts::RunCommand() {
  std::vector<int64_t> selected;
  for (auto* item : list_->selectedItems())
    selected.push_back(item->data(Qt::UserRole).toLongLong());
  // The list is refilled only when the module reports that the command ran; a refused or cancelled
  // command leaves the list and its selection as they were.
  if (dm_->RunCommand(selected)) Fill();
}

}  // namespace mb::ui
