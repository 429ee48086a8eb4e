// The commands of the name screens in the main window: "&Vendors", "&Clients" and
// "&Other Names" under Lists. Each opens its list window once and brings it forward later;
// a list that cannot open (no chart, no receivable account) has told why and opens nothing.
#include <QMdiArea>

#include "shell/preconditions.h"
#include "ui/banking/opening_commands.h"
#include "ui/names/name_list_windows.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

void RegisterNameCommands(CommandRegistry& r) {
  const std::string lists(shell::kMenuLists);
  r.Add({.id = "Vendors1", .menu = lists, .caption = "&Vendors", .order = 40, .task = "Vendors"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          w.OpenChild(QStringLiteral("Vendors1"), [&w]() -> QWidget* {
            auto* list = TfrmVendorList::Create(w.Services());
            if (list)
              list->SetReconcileHandler([&w] { OpeningBalanceReconciliation(w).OpenPayables(); });
            return list;
          });
          w.Workspace()->cascadeSubWindows();
        });
  r.Add(
      {.id = "Customers1", .menu = lists, .caption = "&Clients", .order = 41, .task = "Clients"},
      [](TfrmMirabookMain& w) {
        if (!shell::RequireChartOfAccounts(w.Services())) return;
        w.OpenChild(QStringLiteral("Customers1"), [&w]() -> QWidget* {
          auto* list = TfrmClientList::Create(w.Services());
          if (list)
            list->SetReconcileHandler([&w] { OpeningBalanceReconciliation(w).OpenReceivables(); });
          return list;
        });
        w.Workspace()->cascadeSubWindows();
      });
  r.Add({.id = "OtherNames1",
         .menu = lists,
         .caption = "&Other Names",
         .order = 42,
         .task = "Other Names"},
        [](TfrmMirabookMain& w) {
          w.OpenChild(QStringLiteral("OtherNames1"),
                      [&w]() -> QWidget* { return new TfrmNameList(w.Services()); });
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
