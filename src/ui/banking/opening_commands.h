// How the main window reaches the opening balances: "&Enter/View Opening Balance" of Company
// Information and "Balances" of the chart open the "Enter Opening Balances" window; the
// vendor and client lists reach the two reconciliation windows through the window's
// reconciliation service (TIntfReconcileOpeningBalances), made when the window is first
// shown and kept with it.
#pragma once

#include <QObject>

#include "banking/opening_balances.h"

namespace mb::ui {

class CommandRegistry;
class TfrmMirabookMain;

class TIntfReconcileOpeningBalances : public QObject {
  Q_OBJECT

 public:
  TIntfReconcileOpeningBalances(TfrmMirabookMain& w, QObject* parent);
  // Opens (or brings forward) the reconciliation of one kind; refused with "You have not
  // created any Clients yet." / "... Vendors yet." while the kind has no names.
  void Open(banking::OpeningKind kind);
  void OpenReceivables() { Open(banking::OpeningKind::Receivables); }
  void OpenPayables() { Open(banking::OpeningKind::Payables); }

 private:
  TfrmMirabookMain& w_;
};

// The main window's reconciliation service (made on first use).
TIntfReconcileOpeningBalances& OpeningBalanceReconciliation(TfrmMirabookMain& w);
// Opens "Enter Opening Balances": a child window, or a modal dialog over a modal dialog
// (Company Information). Refused while the company has no chart of accounts.
void OpenEnterOpeningBalances(TfrmMirabookMain& w);

void RegisterOpeningBalanceCommands(CommandRegistry& registry);

}  // namespace mb::ui
