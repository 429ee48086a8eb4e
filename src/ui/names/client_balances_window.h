// "Client Current Balances": every receivable control account with its current balance and,
// under it, the balance of each client in the account chosen above. Clicking a column
// title sorts by that column.
#pragma once

#include <QDialog>

#include "names/customer.h"

class QTableWidget;

namespace mb::ui {

class TfrmClientBalances : public QDialog {
  Q_OBJECT

 public:
  TfrmClientBalances(names::TdmCustomer& dm, QWidget* parent = nullptr);

  QTableWidget* AccountGrid() const { return accounts_; }
  QTableWidget* ClientGrid() const { return clients_; }
  // Shows the clients of the account in that row of the account grid.
  void ShowAccount(int row);

 private:
  names::ClientCurrentBalances balances_;
  QTableWidget* accounts_;
  QTableWidget* clients_;
};

}  // namespace mb::ui
