/*
 * Registers the client-billing and deposit commands of the main window, and adds dispatcher
 * entries for the ClientBilling and Deposit form kinds as each main window is created. Each
 * dispatcher entry is a ChildScreen, which builds its form at construction. On its first
 * ExecuteForm the screen loads the transaction and hands the form to OpenChild under a fixed id.
 * Later calls go back to that child and ask the form for another transaction. "Make Deposit" opens
 * a new-deposit form directly, and "Client Billing" either reuses an open Revenue Journal window
 * or dispatches a new entry.
 */
#include "ui/entry/billing_deposit_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "shell/command_map.h"
#include "shell/preconditions.h"
#include "ui/banking/register_commands.h"
#include "ui/entry/client_billing_window.h"
#include "ui/entry/deposits_window.h"
#include "ui/entry/entry_host.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {

// A screen of the dispatcher that lives in one child window of the main window: created on
// first use, asked for another transaction while it is open.
template <typename Form>
class ChildScreen : public banking::EntryForm {
 public:
  using Make = std::function<Form*(TfrmMirabookMain&)>;
  using Show = std::function<bool(Form&, int64_t)>;
  // The form is made as soon as the screen is constructed, so a screen that is never executed
  // still holds a form, which the destructor deletes. id_ keeps the pointer it is given, which
  // here is one of the header's string constants.
  ChildScreen(TfrmMirabookMain& w, const char* id, Make make, Show showAnother)
      : window_(w), id_(id), showAnother_(std::move(showAnother)) {
    form_ = make(w);
  }
  ~ChildScreen() override {
    // Only a form never handed to a child window is deleted here. A QPointer already cleared by
    // the form's destruction yields null, which delete ignores.
    if (form_ && !shown_) delete form_.data();
  }
  // The screen counts as dead once the form has been destroyed, for example by closing its child
  // window, or once its first showing failed.
  bool Alive() const override { return !form_.isNull() && !failed_; }
  void Attach() override {}
  void ExecuteForm(int64_t hTransaction, int /*mode*/, bool /*flag*/) override {
    if (shown_) {
      // The factory makes no widget, so this call concerns only the child already open under id_.
      window_.OpenChild(QString::fromLatin1(id_), [] { return nullptr; });
      // The result is dropped. When showAnother_ returns false, for example when ShowEntry fails
      // its required-field check, the form keeps the transaction it already shows.
      showAnother_(*form_, hTransaction);
      return;
    }
    // The form loads the transaction before it gets a window. On failure, failed_ makes Alive
    // false and shown_ stays false, so the destructor deletes the form.
    if (!form_->ShowForTransaction(hTransaction)) {
      failed_ = true;
      return;
    }
    // The factory holds a QPointer, so it yields null if the form is destroyed before OpenChild
    // calls it.
    QPointer<Form> form = form_;
    window_.OpenChild(QString::fromLatin1(id_), [form]() -> QWidget* { return form.data(); });
    shown_ = true;
  }

 private:
  TfrmMirabookMain& window_;
  const char* id_;
  Show showAnother_;
  QPointer<Form> form_;
  bool shown_ = false;
  bool failed_ = false;
};

// Looks up the child window by id and casts its widget. The result is null when there is no such
// child or the widget is not a Form.
template <typename Form>
Form* OpenForm(TfrmMirabookMain& w, const char* id) {
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(id));
  return sub ? qobject_cast<Form*>(sub->widget()) : nullptr;
}

}  // namespace

TfrmRevenueJournal* OpenClientBillingWindow(TfrmMirabookMain& w) {
  return OpenForm<TfrmRevenueJournal>(w, kClientBillingId);
}

TfrmDepositHistory* OpenDepositWindow(TfrmMirabookMain& w) {
  return OpenForm<TfrmDepositHistory>(w, kDepositWindowId);
}

void RegisterBillingDepositCommands(CommandRegistry& r) {
  // Both factories capture w by reference, so the main window must outlive the screens built from
  // them.
  r.AddCreationStep([](TfrmMirabookMain& w) {
    SharedIntfForms(w).RegisterForm(banking::FormKind::ClientBilling, [&w] {
      return std::make_unique<ChildScreen<TfrmRevenueJournal>>(
          w, kClientBillingId,
          [](TfrmMirabookMain& m) { return new TfrmRevenueJournal(m.Services(), &EntryHostOf(m)); },
          [](TfrmRevenueJournal& f, int64_t h) { return f.ShowEntry(h); });
    });
    SharedIntfForms(w).RegisterForm(banking::FormKind::Deposit, [&w] {
      return std::make_unique<ChildScreen<TfrmDepositHistory>>(
          w, kDepositWindowId,
          [](TfrmMirabookMain& m) { return new TfrmDepositHistory(m.Services(), &EntryHostOf(m)); },
          [](TfrmDepositHistory& f, int64_t h) { return f.ShowDeposit(h); });
    });
  });
  r.Add({.id = kMakeDepositId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "&Make Deposit",
         .order = 30,
         .task = "Deposits"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          w.OpenChild(QString::fromLatin1(kMakeDepositId), [&w]() -> QWidget* {
            auto* form = new TfrmNewDeposit(w.Services(), &EntryHostOf(w));
            // When Start fails, the new form is deleted and the factory returns null, so OpenChild
            // gets no widget.
            if (!form->Start()) {
              delete form;
              return nullptr;
            }
            form->openDeposit = [&w](TfrmDepositHistory* deposit) {
              // A deposit being entered takes the place of one shown before.
              if (QMdiSubWindow* old = w.FindChild(QString::fromLatin1(kDepositWindowId)))
                old->close();
              // Held as a QPointer so the factory yields null if the deposit form is gone before
              // OpenChild runs it.
              QPointer<TfrmDepositHistory> d = deposit;
              w.OpenChild(QString::fromLatin1(kDepositWindowId),
                          [d]() -> QWidget* { return d.data(); });
            };
            return form;
          });
          w.Workspace()->cascadeSubWindows();
        });
  r.Add({.id = kClientBillingId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "Client &Billing",
         .order = 60,
         .task = "Client Billing"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          // Client billing also needs the qxReceivable_V1 table, with kNeedClients as the message
          // passed to RequireTable.
          if (!shell::RequireTable(w.Services(), "qxReceivable_V1", kNeedClients)) return;
          // An open Revenue Journal window is reused and nothing is dispatched.
          if (OpenClientBillingWindow(w)) {
            w.OpenChild(QString::fromLatin1(kClientBillingId), [] { return nullptr; });
            return;
          }
          // Otherwise transaction handle 0 with the jeARBILL journal kind goes to the shared
          // dispatcher.
          SharedIntfForms(w).Dispatch(0, journal::TJrnlEnum::jeARBILL);
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
