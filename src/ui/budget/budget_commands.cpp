// "&Budgets" under Lists (and in the Tasks bar): the budget window, opened once and
// brought forward later; it needs a chart of accounts.
#include <QMdiArea>

#include "shell/preconditions.h"
#include "ui/budget/budget_window.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

void RegisterBudgetCommands(CommandRegistry& r) {
  r.Add({.id = "Budgets1",
         .menu = std::string(shell::kMenuLists),
         .caption = "&Budgets",
         .order = 20,
         .task = "Budgets"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          w.OpenChild(QStringLiteral("Budgets1"),
                      [&w]() -> QWidget* { return new TfrmBudgets(w.Services()); });
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
