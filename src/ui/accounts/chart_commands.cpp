// The chart-of-accounts and setup commands of the main window: "Setup &Wizard" (also run
// at start-up when there is no company), "Chart of &Accounts" with its builder and its
// printout, and the one account linker of the program, told of every company opened.
#include <QMdiArea>
#include <QObject>

#include "journal/linking/account_linker.h"
#include "ui/accounts/chart_of_accounts_window.h"
#include "ui/company/company_wizard_window.h"
#include "ui/reports/chart_printing.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {

// Owns the program's account linker for the life of the main window.
class LinkerHolder : public QObject {
 public:
  LinkerHolder(company::CompanyServices& services, QObject* parent)
      : QObject(parent), linker(services) {}
  journal::TAccountLinker linker;
};

// The wizard ends the program whenever it closes; the next start opens the company with
// its new settings.
void RunWizardAndQuit(MainWindow& w) {
  RunSetupWizard(w.Services(), {}, &w);
  w.ForceQuit();
}

}  // namespace

void RegisterChartCommands(CommandRegistry& r) {
  r.AddCreationStep([](MainWindow& w) {
    auto* holder = new LinkerHolder(w.Services(), &w);
    holder->setObjectName(QStringLiteral("AccountLinker"));
    w.Services().companyOpened = [holder](int64_t handle) { holder->linker.SetCompany(handle); };
    w.Services().runSetupWizard = [&w] { RunWizardAndQuit(w); };
  });

  r.Add({.id = "NewCompany1", .menu = std::string(shell::kMenuFile), .caption = "Setup &Wizard",
         .order = 20},
        [](MainWindow& w) {
          if (!w.CloseAllChildWindows()) return;
          RunWizardAndQuit(w);
        });

  r.Add({.id = "ChartofAccounts1",
         .menu = std::string(shell::kMenuLists),
         .caption = "Chart of &Accounts",
         .order = 10,
         .task = "Chart of Accounts"},
        [](MainWindow& w) {
          auto* holder = w.findChild<LinkerHolder*>(QStringLiteral("AccountLinker"));
          if (!holder) return;
          w.OpenChild(QStringLiteral("ChartofAccounts1"), [&w, holder]() -> QWidget* {
            auto* form = new TfrmChartOfAccounts(w.Services(), holder->linker, w.GetPrompts(), nullptr);
            form->SetPrintHandler([&w] { PrintChartOfAccounts(&w, w.Services(), w.GetPrompts()); });
            return form;
          });
        });
}

}  // namespace mb::ui
