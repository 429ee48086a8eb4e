/*
 * Adds the control register and journal register commands to the main window's command registry,
 * and keeps one screen dispatcher per main window through which both registers open stored
 * transactions. The dispatcher lives inside a QObject child of the main window that is found again
 * by its object name, so it is made on the first call and destroyed with the window. Each command
 * first checks the chart of accounts, then asks the main window to open a child under the
 * command's id, supplying a factory that builds the register.
 */
#include "ui/banking/register_commands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "shell/preconditions.h"
#include "ui/banking/register_windows.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {

constexpr const char* kHolderName = "IntfForms";
constexpr const char* kControlRegisterId = "ControlAccountsRegister1";
constexpr const char* kJournalRegisterId = "GeneralJournalRegister1";

// Giving the dispatcher a QObject parent ties its lifetime to the main window; the object name set
// here is what SharedIntfForms looks up.
class IntfFormsHolder : public QObject {
 public:
  IntfFormsHolder(Prompts& prompts, QObject* parent) : QObject(parent), forms(prompts) {
    setObjectName(kHolderName);
  }
  banking::TIntfForms forms;
};

}  // namespace

banking::TIntfForms& SharedIntfForms(TfrmMirabookMain& w) {
  // Only direct children are searched, so this finds only a holder parented straight to the main
  // window, as the one made below is.
  auto* holder = w.findChild<IntfFormsHolder*>(kHolderName, Qt::FindDirectChildrenOnly);
  if (!holder) holder = new IntfFormsHolder(w.GetPrompts(), &w);
  return holder->forms;
}

bool JournalRegisterOpen(TfrmMirabookMain& w) {
  // A closed window lingers until its deletion is processed; it is hidden at once.
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(kJournalRegisterId));
  return sub != nullptr && !sub->isHidden();
}

void RegisterRegisterCommands(CommandRegistry& r) {
  r.Add({.id = kControlRegisterId,
         .menu = std::string(shell::kMenuLists),
         .caption = "Control &Registers",
         .order = 30,
         .task = "Control Registers"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          banking::TIntfForms& forms = SharedIntfForms(w);
          // forms refers into the holder, a child of w, so the captured references stay valid for
          // as long as the main window lives.
          w.OpenChild(QString::fromLatin1(kControlRegisterId), [&w, &forms]() -> QWidget* {
            return new TfrmRegister(w.Services(), forms, w.GetPrompts());
          });
        });
  r.Add({.id = kJournalRegisterId,
         .menu = std::string(shell::kMenuLists),
         .caption = "&Journal Register",
         .order = 31,
         .task = "Journal Register"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          banking::TIntfForms& forms = SharedIntfForms(w);
          w.OpenChild(QString::fromLatin1(kJournalRegisterId), [&w, &forms]() -> QWidget* {
            return new TfrmJournalRegister(w.Services(), forms, w.GetPrompts());
          });
        });
}

}  // namespace mb::ui
