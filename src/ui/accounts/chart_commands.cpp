// The chart-of-accounts and setup commands of the main window: "Setup &Wizard" (also run
// at start-up when there is no company), "Chart of &Accounts" with its builder and its
// printout, and the one account linker of the program, told of every company opened.
#include <QMdiArea>
#include <QObject>
#include <QPushButton>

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

// "Setup &Wizard" returns to the main window, which then opens the company the wizard
// worked on with its new settings (or, when that company did not survive, the one that was
// open before).
void RunWizardFromMenu(TfrmMirabookMain& w) {
  const int64_t before = w.Services().CompanyHandle();
  int64_t worked = 0;
  RunSetupWizard(w.Services(), {}, &w, &worked);
  bool exists = false;
  for (const auto& c : w.Services().ListCompanies())
    if (c.handle == worked && !c.subDirectory.empty()) exists = true;
  if (exists && w.Form().OpenCompany(worked)) return;
  if (before > 0) w.Form().OpenCompany(before);
}

}  // namespace

void RegisterChartCommands(CommandRegistry& r) {
  r.AddCreationStep([](TfrmMirabookMain& w) {
    auto* holder = new LinkerHolder(w.Services(), &w);
    holder->setObjectName(QStringLiteral("AccountLinker"));
    w.Services().companyOpened = [holder](int64_t handle) { holder->linker.SetCompany(handle); };
    // At a first start without a company: start-up goes on with the company made, and the
    // program ends when there is none.
    w.Services().runSetupWizard = [&w] { RunSetupWizard(w.Services(), {}, &w); };
  });

  r.Add({.id = "NewCompany1",
         .menu = std::string(shell::kMenuFile),
         .caption = "Setup &Wizard",
         .order = 20},
        [](TfrmMirabookMain& w) {
          if (!w.CloseAllChildWindows()) return;
          RunWizardFromMenu(w);
        });

  r.Add({.id = "ChartofAccounts1",
         .menu = std::string(shell::kMenuLists),
         .caption = "Chart of &Accounts",
         .order = 10,
         .task = "Chart of Accounts"},
        [](TfrmMirabookMain& w) {
          auto* holder = w.findChild<LinkerHolder*>(QStringLiteral("AccountLinker"));
          if (!holder) return;
          w.OpenChild(QStringLiteral("ChartofAccounts1"), [&w, holder]() -> QWidget* {
            auto* form =
                new TfrmChartOfAccounts(w.Services(), holder->linker, w.GetPrompts(), nullptr);
            form->SetPrintHandler([&w] { PrintChartOfAccounts(&w, w.Services(), w.GetPrompts()); });
            // "Balances": the opening balances, once the window can open them.
            form->BalancesButton()->setEnabled(static_cast<bool>(w.openOpeningBalances));
            QObject::connect(form->BalancesButton(), &QPushButton::clicked, form, [&w] {
              if (w.openOpeningBalances) w.openOpeningBalances(w);
            });
            return form;
          });
        });
}

}  // namespace mb::ui
