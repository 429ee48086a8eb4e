// The command map: every command of the main window's menu and Tasks bar, as data.
//
// A command is defined once, by the module that brings its screen, with its menu path,
// caption, order, shortcut, task name, access label and Tasks entry. The window builds its
// menu and Tasks bar from the map, so a screen that is not part of the program shows no
// menu entry. The handler that opens the screen lives beside the definition in the window
// layer (ui/shell/command_registry.h); this file holds what can be decided without a
// window: the definitions, their checks against the access table, and which commands a
// user sees (PlanAccess).
//
// Adding a command: see ui/shell/command_registry.h.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "shell/access_table.h"

namespace mb::shell {

// The tag of commands that debug mode enables.
inline constexpr int kDebugTag = 999999;

// Top menus in the order they appear; a menu not named here follows "Reports".
inline constexpr std::string_view kMenuFile = "&File";
inline constexpr std::string_view kMenuLists = "&Lists";
inline constexpr std::string_view kMenuTransactions = "&Transactions";
inline constexpr std::string_view kMenuActivities = "&Activities";
inline constexpr std::string_view kMenuCostAllocations = "C&ost Allocations";
inline constexpr std::string_view kMenuReports = "&Reports";
inline constexpr std::string_view kMenuWindow = "&Window";
inline constexpr std::string_view kMenuHelp = "&Help";
inline constexpr std::string_view kMenuDebug = "&Debug";

// A programming error in the command map or the access table; the text names the table
// entry in brackets ("[CashDisbursements1]").
class AccessTableError : public Error {
 public:
  explicit AccessTableError(std::string_view menuCommand);
};

// A '/' inside a submenu's caption is written "\/" in a menu path. The position of the
// first (or last) separating '/' of a path, or npos; and a path part's caption as shown.
size_t MenuPathSeparator(std::string_view path);
size_t LastMenuPathSeparator(std::string_view path);
std::string MenuPartCaption(std::string_view part);

struct CommandDef {
  std::string id{};       // the command's name, e.g. "CompanyInformation1"
  std::string menu{};     // top menu and submenus separated by '/': "&Reports/Financial Statements"
  std::string caption{};  // "Company &Information"
  int order = 0;          // position in its menu; lower first, then in the order added
  bool separatorBefore = false;
  std::string shortcut{};  // key sequence text, e.g. "Ctrl+I"
  // The task named in the action panel before the screen opens ("Cash Disbursements"
  // shows "<task caption> - Cash Disbursements"); empty: the panel is left alone.
  std::string task{};
  // The access label and Tasks entry; when left empty they are taken from the access
  // table's entry for this id. Given values must agree with the table.
  std::optional<char> accessLabel{};
  std::optional<int> tasksEntry{};
  std::string tasksCaption{};
  bool enabled = true;  // the design state: a disabled command takes no part in the rules
  int tag = 0;          // kDebugTag: enabled in debug mode
};

class CommandMap {
 public:
  // Adds a definition, completing its label and Tasks entry from the access table.
  // Throws AccessTableError when the id is already used, the label belongs to another
  // command in the table, the id's table entry names another label or Tasks entry, or
  // the label is unassigned.
  const CommandDef& Add(CommandDef def);
  const CommandDef* Find(std::string_view id) const;
  const std::vector<CommandDef>& All() const { return commands_; }
  // Top menus that hold a command, in menu-bar order.
  std::vector<std::string> TopMenus() const;
  // Commands of one menu path in display order.
  std::vector<const CommandDef*> InMenu(std::string_view menuPath) const;
  // Direct submenus of a menu path, in the order of their first command.
  std::vector<std::string> SubMenus(std::string_view menuPath) const;
  // Commands with a Tasks entry, by entry number.
  std::vector<const CommandDef*> TasksEntries() const;

 private:
  std::vector<CommandDef> commands_;
};

// What a user sees of a command.
struct CommandAccess {
  std::string id{};
  bool visible = true;
  bool enabled = true;
};

// One slot of the Tasks bar: the command's caption, or a separator ("-") when the user may
// not use the command.
struct TasksSlot {
  int entry = 0;
  std::string commandId{};
  std::string caption{};
  bool separator = false;
};

struct AccessPlan {
  std::vector<CommandAccess> commands{};
  std::vector<TasksSlot> tasks{};
  const CommandAccess* Find(std::string_view id) const;
};

// Applies the rights to the commands:
//  1. every access-table entry whose command is in the map takes part when the command was
//     enabled in its design; a command the map holds but the window lacks (present()
//     false) is a programming error: AccessTableError naming the entry;
//  2. a taking-part command whose label the user may not use is hidden and its Tasks entry
//     becomes a separator; one the user may use is shown and enabled;
//  3. a command disabled in its design keeps its designed state whatever the rights;
//  4. in debug mode every command tagged kDebugTag is enabled;
//  5. commands without a label keep their designed state.
AccessPlan PlanAccess(const CommandMap& map, std::span<const AccessEntry> table,
                      const std::function<bool(std::string_view id)>& present,
                      const std::function<bool(char label)>& mayUse, bool debugMode);

// The command's caption without its accelerator marks ("Company &Information" ->
// "Company Information"; "&&" stays "&").
std::string PlainCaption(std::string_view caption);

}  // namespace mb::shell
