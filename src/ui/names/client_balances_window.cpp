/*
 * Shows two sortable tables filled from one CurrentBalances snapshot, which is taken when the
 * dialog is constructed and never refreshed. The top table lists accounts and their balances; the
 * bottom one lists the clients of the selected account. Changing the current cell in the account
 * grid calls ShowAccount. ShowAccount refills the client grid by filtering the snapshot on the
 * account id stored in the name cell. Amount cells store the raw Money value in UserRole, so those
 * columns sort by number.
 */
#include "ui/names/client_balances_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "render/qt_string.h"

namespace mb::ui {

namespace {

// The first column stretches, the last is fixed at 130 pixels, and rows sort ascending by the
// first column. The table has no parent until a layout adopts it.
QTableWidget* Table(const QStringList& titles) {
  auto* t = new QTableWidget(0, static_cast<int>(titles.size()));
  t->setHorizontalHeaderLabels(titles);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  t->horizontalHeader()->resizeSection(static_cast<int>(titles.size()) - 1, 130);
  t->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  t->setSortingEnabled(true);
  return t;
}

// An amount cell that sorts by its value, not its text.
class AmountCell : public QTableWidgetItem {
 public:
  // Compares the raw stored amounts, because comparing the formatted text would order amounts by
  // their leading characters instead of their size.
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
  }
};

QTableWidgetItem* AmountItem(Money m) {
  auto* item = new AmountCell;
  item->setData(Qt::DisplayRole, ToQt(m.Format()));
  item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(m.Raw()));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

TfrmClientBalances::TfrmClientBalances(names::TdmCustomer& dm, QWidget* parent)
    : QDialog(parent), balances_(dm.CurrentBalances()) {
  setObjectName(QStringLiteral("TfrmClientBalances"));
  setWindowTitle(QStringLiteral("Client Current Balances"));
  auto* layout = new QVBoxLayout(this);
  accounts_ = Table({QStringLiteral("Account"), QStringLiteral("Current Balance")});
  accounts_->setObjectName(QStringLiteral("grdAccounts"));
  clients_ = Table(
      {QStringLiteral("Client"), QStringLiteral("Number"), QStringLiteral("Current Balance")});
  clients_->setObjectName(QStringLiteral("grdClients"));
  // Sorting is switched off while the grid fills, because with sorting on the rows can move
  // between setItem calls and split one row's cells apart.
  accounts_->setSortingEnabled(false);
  accounts_->setRowCount(static_cast<int>(balances_.accounts.size()));
  for (int i = 0; i < accounts_->rowCount(); ++i) {
    const auto& a = balances_.accounts[static_cast<size_t>(i)];
    auto* name = new QTableWidgetItem(ToQt(a.accountName));
    // The account id lives in the name cell because, once the user re-sorts, a row number no
    // longer matches the order of balances_.accounts.
    name->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(a.account));
    accounts_->setItem(i, 0, name);
    accounts_->setItem(i, 1, AmountItem(a.balance));
  }
  accounts_->setSortingEnabled(true);
  layout->addWidget(accounts_, 1);
  layout->addWidget(new QLabel(QStringLiteral("Clients in the account:")));
  layout->addWidget(clients_, 1);
  auto* close = new QPushButton(QStringLiteral("&Close"));
  close->setObjectName(QStringLiteral("btnClose"));
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(accounts_, &QTableWidget::currentCellChanged, this,
          [this](int row) { ShowAccount(row); });
  resize(560, 460);
  // Selecting the first (already sorted) row fills the client grid as soon as the dialog opens.
  if (accounts_->rowCount() > 0) accounts_->setCurrentCell(0, 0);
}

void TfrmClientBalances::ShowAccount(int row) {
  // The grid is cleared before the range check, so row -1 (no current cell) leaves the client grid
  // empty.
  clients_->setSortingEnabled(false);
  clients_->setRowCount(0);
  if (row < 0 || row >= accounts_->rowCount()) return;
  const int64_t account = accounts_->item(row, 0)->data(Qt::UserRole).toLongLong();
  // Each selection scans every client in the snapshot and keeps those whose account matches.
  for (const auto& c : balances_.clients) {
    if (c.account != account) continue;
    const int r = clients_->rowCount();
    clients_->insertRow(r);
    clients_->setItem(r, 0, new QTableWidgetItem(ToQt(c.clientName)));
    clients_->setItem(r, 1, new QTableWidgetItem(ToQt(c.clientNumber)));
    clients_->setItem(r, 2, AmountItem(c.balance));
  }
  clients_->setSortingEnabled(true);
}

}  // namespace mb::ui
