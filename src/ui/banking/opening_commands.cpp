/*
 * Opens the opening-balance windows from the main window. The Enter window opens as a keyed child
 * of the main window, or inside a modal dialog when a modal window is active. The reconciliation
 * windows go through one service object, kept as a direct child of the main window and found again
 * by its object name. Registration installs the Enter hook at creation and makes the service at
 * start-up.
 */
#include "ui/banking/opening_commands.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "ui/banking/opening_balances_window.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {
constexpr const char* kServiceName = "ReconcileOpeningBalances";
constexpr const char* kEnterKey = "EnterOpeningBalances";
}  // namespace

TIntfReconcileOpeningBalances::TIntfReconcileOpeningBalances(TfrmMirabookMain& w, QObject* parent)
    : QObject(parent), w_(w) {
  // The object name is the key OpeningBalanceReconciliation searches for.
  setObjectName(QString::fromLatin1(kServiceName));
}

void TIntfReconcileOpeningBalances::Open(banking::OpeningKind kind) {
  if (!w_.Services().CompanyOpen()) return;
  // A temporary module runs the pre-opening check, so a refused open builds no window.
  banking::TdmReconcileOpeningBalances check(w_.Services(), kind);
  if (!check.CheckBeforeOpening()) return;
  // One key per kind keeps the receivables and vendor reconciliations as separate children.
  const QString key = kind == banking::OpeningKind::Receivables
                          ? QStringLiteral("ReconcileReceivableOpeningBalances")
                          : QStringLiteral("ReconcileVendorOpeningBalances");
  w_.OpenChild(key, [this, kind]() -> QWidget* {
    return new TfrmReconcileOpeningBalances(w_.Services(), kind);
  });
}

TIntfReconcileOpeningBalances& OpeningBalanceReconciliation(TfrmMirabookMain& w) {
  // Searches only direct children for the service; the first call creates it with the main window
  // as parent, and later calls return that same object.
  auto* s = w.findChild<TIntfReconcileOpeningBalances*>(QString::fromLatin1(kServiceName),
                                                        Qt::FindDirectChildrenOnly);
  if (!s) s = new TIntfReconcileOpeningBalances(w, &w);
  return *s;
}

void OpenEnterOpeningBalances(TfrmMirabookMain& w) {
  company::CompanyServices& services = w.Services();
  if (!services.CompanyOpen()) return;
  // Without the chart table the window is not opened; an information prompt explains why.
  if (!services.CompanyDb().TableExists("qxCOAInfo_V1")) {
    w.GetPrompts().Information(banking::opening_messages::kNoChart);
    return;
  }
  // Over a modal dialog a child window could not be reached until the dialog closes.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // The dialog lives on the stack and exec blocks until it closes; the form, parented to the
    // dialog, is destroyed with it.
    QDialog dialog(modal);
    dialog.setWindowTitle(ToQt(banking::opening_messages::kEnterCaption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new TfrmEnterOpeningBalances(services, &dialog);
    layout->addWidget(form);
    dialog.resize(form->size());
    dialog.exec();
    return;
  }
  w.OpenChild(QString::fromLatin1(kEnterKey),
              [&services]() -> QWidget* { return new TfrmEnterOpeningBalances(services); });
}

void RegisterOpeningBalanceCommands(CommandRegistry& r) {
  // The creation step only installs the opener; no window is built until it is called.
  r.AddCreationStep([](TfrmMirabookMain& w) { w.openOpeningBalances = OpenEnterOpeningBalances; });
  // The reconciliation service is part of the start-up work.
  r.AddStartupStep([](TfrmMirabookMain& w) { OpeningBalanceReconciliation(w); });
}

}  // namespace mb::ui
