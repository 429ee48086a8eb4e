// The frame's own commands.
#include <QMdiArea>

#include "store/schema.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {

using shell::CommandDef;

// One Debug-menu table viewer: its command id, its caption, the table's name, and whether the
// table lives in the system database rather than in the open company's books.
struct DebugTable {
  const char* id;
  const char* caption;
  std::string_view table;
  bool system;
};

}  // namespace

// Registers each frame command with its menu, caption and order, and a handler that calls the main
// window. Order places a command within its menu, and the gaps leave room for other files'
// commands. A .task names what the action panel shows while the command runs.
void RegisterFrameCommands(CommandRegistry& r) {
  const std::string file(shell::kMenuFile), activities(shell::kMenuActivities),
      window(shell::kMenuWindow), help(shell::kMenuHelp), debug(shell::kMenuDebug);

  r.Add({.id = "ChangeCompany1", .menu = file, .caption = "&Change Company ...", .order = 10},
        [](TfrmMirabookMain& w) { w.ChangeCompany(); });
  r.Add({.id = "CompanyInformation1",
         .menu = file,
         .caption = "Company &Information",
         .order = 30,
         .task = "Company Information"},
        [](TfrmMirabookMain& w) { w.OpenCompanyInformation(); });
  r.Add({.id = "PrinterSetup1",
         .menu = file,
         .caption = "Printer &Setup",
         .order = 60,
         .separatorBefore = true},
        [](TfrmMirabookMain& w) { w.PrinterSetup(); });
  r.Add({.id = "LogonDifferentUser1",
         .menu = file,
         .caption = "&Logon Different User",
         .order = 70,
         .separatorBefore = true},
        [](TfrmMirabookMain& w) { w.LogonDifferentUser(); });
  r.Add({.id = "Security1", .menu = file, .caption = "Sec&urity", .order = 71, .task = "Security"},
        [](TfrmMirabookMain& w) { w.OpenSecurity(); });
  r.Add({.id = "Exit1", .menu = file, .caption = "E&xit", .order = 99, .separatorBefore = true},
        [](TfrmMirabookMain& w) { w.close(); });

  r.Add({.id = "Calculator1",
         .menu = activities,
         .caption = "&Calculator",
         .order = 90,
         .separatorBefore = true},
        [](TfrmMirabookMain& w) { w.OpenCalculator(); });

  r.Add({.id = "Cascade1", .menu = window, .caption = "&Cascade", .order = 10},
        [](TfrmMirabookMain& w) { w.Workspace()->cascadeSubWindows(); });
  r.Add({.id = "ArrangeIcons1", .menu = window, .caption = "&Arrange Icon", .order = 20},
        [](TfrmMirabookMain& w) { w.ArrangeIcons(); });

  r.Add(
      {.id = "HelpTopics1", .menu = help, .caption = "Help &Topics", .order = 10, .shortcut = "F1"},
      [](TfrmMirabookMain& w) { w.OpenHelp(); });
  r.Add({.id = "About1", .menu = help, .caption = "&About", .order = 20, .separatorBefore = true},
        [](TfrmMirabookMain& w) { w.ShowAbout(); });

  // The table viewers take Debug orders 0 to 10 in list order, so they come before SQL at 40 and
  // the journal tools.
  static const DebugTable kTables[] = {
      {"DebugSets1", "Sets", schema::kSetList, false},
      {"DebugJournal1", "&Journal", schema::kJournal, false},
      {"DebugSysInfo1", "&SysInfo", schema::kSysInfo, true},
      {"DebugCOA1", "&COA", schema::kCoa, false},
      {"DebugSegments1", "&Segments", schema::kSegments, false},
      {"DebugNames1", "&Names", schema::kName, false},
      {"DebugReceivable1", "&Receivable", schema::kReceivable, false},
      {"DebugVendor1", "&Vendor", schema::kVendor, false},
      {"DebugTransInfo1", "Journal &Transaction Info", schema::kTransInfo, false},
      {"DebugIndexTable1", "Index Table", schema::kHKeys, false},
      {"DebugBudgets1", "Budgets", schema::kBudgets, false},
  };
  int order = 0;
  for (const auto& t : kTables) {
    // The handler captures its own copy of the entry, because the loop variable ends with each
    // pass.
    const DebugTable entry = t;
    r.Add({.id = t.id, .menu = debug, .caption = t.caption, .order = order++},
          [entry](TfrmMirabookMain& w) {
            // The table's name is also the viewer's title. The title makes the child key
            // "Debug:<name>", so choosing the same table again brings back its open window.
            w.OpenTableViewer(
                QString::fromLatin1(entry.table.data(), static_cast<int>(entry.table.size())),
                entry.table, entry.system);
          });
  }
  // The journal's tools take orders 50 and 52 (journal_windows.cpp).
  r.Add({.id = "DebugSQL1", .menu = debug, .caption = "SQL", .order = 40, .separatorBefore = true},
        [](TfrmMirabookMain& w) { w.OpenSqlWindow(); });
  // Order 51 puts Display Accounts between the journal tools at 50 and 52.
  r.Add({.id = "DebugDisplayAccounts1", .menu = debug, .caption = "Display Accounts", .order = 51},
        [](TfrmMirabookMain& w) { w.OpenAccountsViewer(); });
}

}  // namespace mb::ui
