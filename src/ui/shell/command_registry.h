// The command map of the desktop program: each command's definition (shell::CommandDef)
// with the handler that runs it in the main window.
//
// Adding a command for a new screen, in one place (command_catalog.cpp, or a
// Register...Commands(CommandRegistry&) function of your module called from there):
//
// clang-format off
//   registry.Add({.id = "CashDisbursements1",      // the access table's command name
//                 .menu = std::string(shell::kMenuTransactions),
//                 .caption = "Cash &Disbursements ",
//                 .order = 10,
//                 .shortcut = "Ctrl+D",
//                 .task = "Cash Disbursements"},     // " - Cash Disbursements" in the panel
//                [](TfrmMirabookMain& w) {
//                  if (!shell::RequireChartOfAccounts(w.Services())) return;
//                  w.OpenChild("CashDisbursements1",
//                              [&w] { return new TfrmWriteChecks(w.Services()); });
//                  w.Workspace()->cascadeSubWindows();
//                });
// clang-format on
//
// The access label ('M') and the Tasks entry (1, "Cash Disbursements") come from the access
// table by the id; giving different ones is refused as a programming error. The menu entry
// and the Tasks entry appear only for registered commands; the user's rights decide
// whether they are shown. Before the handler runs the window checks the rights again (a
// shortcut cannot bypass them) and writes the task into the action panel.
//
// Modules that must act when the window is created (set a hook of the company services)
// or on its first showing once the company is open (start-up work) register steps too.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "shell/command_map.h"

namespace mb::ui {

class TfrmMirabookMain;

using CommandHandler = std::function<void(TfrmMirabookMain&)>;
using WindowStep = std::function<void(TfrmMirabookMain&)>;
using CommandAvailability = std::function<bool(const TfrmMirabookMain&)>;

class CommandRegistry {
 public:
  // Throws shell::AccessTableError when the definition contradicts the access table.
  void Add(shell::CommandDef def, CommandHandler handler);
  const shell::CommandMap& Map() const { return map_; }
  const CommandHandler* Handler(std::string_view id) const;
  // A command that can only be used while something outside the books is there (a
  // maintenance program's file): the window disables it otherwise, whatever the rights.
  void SetAvailability(std::string_view id, CommandAvailability available);
  // True for a command without an availability test.
  bool Available(std::string_view id, const TfrmMirabookMain& window) const;

  // Runs when the main window has been created, before the log-on.
  void AddCreationStep(WindowStep step) { creationSteps_.push_back(std::move(step)); }
  // Runs on the first showing (and after a change of company) once the company is open.
  void AddStartupStep(WindowStep step) { startupSteps_.push_back(std::move(step)); }
  const std::vector<WindowStep>& CreationSteps() const { return creationSteps_; }
  const std::vector<WindowStep>& StartupSteps() const { return startupSteps_; }

 private:
  shell::CommandMap map_;
  std::vector<std::pair<std::string, CommandHandler>> handlers_;
  std::vector<std::pair<std::string, CommandAvailability>> availability_;
  std::vector<WindowStep> creationSteps_;
  std::vector<WindowStep> startupSteps_;
};

// The frame's own commands: File, Activities, Window, Help and Debug.
void RegisterFrameCommands(CommandRegistry& registry);
// The launch of the separate maintenance programs: Data Utilities, Rebalance Funds and
// Rebuild Indexes.
void RegisterMaintenanceCommands(CommandRegistry& registry);
// Every command of the program: the frame's and each module's.
void RegisterProgramCommands(CommandRegistry& registry);

}  // namespace mb::ui
