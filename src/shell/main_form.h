// The rules of the main window that need no window: log-on at start and again, debug
// mode, applying the user's rights to the commands, the first showing, closing the child
// windows and leaving the program.
//
// The window implements MainFrame; MainForm decides and tells it what to show.
//
// At creation (LogOnAtStart):
//   1. read the debug flag ("DebugOptions"/"DebugFlag");
//   2. in debug mode log on as "supervisor" with the supervisor password of the settings
//      ("DebugOptions"/"SupervisorPassword"); debug mode holds only when that log-on
//      succeeds and the supervisor has administrative rights, else "There is a problem
//      with the security files." and the normal log-on follows;
//   3. otherwise the log-on dialog; when it fails the program ends.
// First showing (FirstShowing): apply the rights, set the company up for use with -1
// (stop when the program is ending), set the caption, run the start-up steps that other
// modules register, show the window maximised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_services.h"
#include "shell/command_map.h"
#include "shell/security.h"

namespace mb::shell {

inline constexpr std::string_view kCloseAllQuestion =
    "All open windows will be cancelled.  Do you wish to continue?";
inline constexpr std::string_view kExitQuestion = "Are you sure you want to exit?";
inline constexpr std::string_view kSecurityFilesProblem =
    "There is a problem with the security files.";
inline constexpr std::string_view kDebugUserName = "DebugMode";
inline constexpr int64_t kDebugUserId = 999999;
inline constexpr std::string_view kSupervisorName = "supervisor";
inline constexpr std::string_view kDefaultSupervisorPassword = "kq7";
inline constexpr std::string_view kNoCompanyMessage =
    "There is no organization yet. Create one with 'mirabook-cli company create --name NAME', "
    "then start Mirabook again.";
inline constexpr std::string_view kNoRightMessage =
    "You do not have the rights to use this command.";

// The settings the rules read.
bool DebugFlag(Registry& registry);
std::string SupervisorPassword(Registry& registry);

// What the rules ask of the main window.
class MainFrame {
 public:
  virtual ~MainFrame() = default;
  virtual int ChildWindowCount() const = 0;
  virtual void CloseChildWindows() = 0;
  // Whether the window has built the command (its menu entry exists).
  virtual bool HasCommand(std::string_view id) const = 0;
  virtual void ApplyAccessPlan(const AccessPlan& plan) = 0;
  virtual void ShowUserName(std::string_view name) = 0;
  virtual void ShowDebugMenu(bool visible) = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void ShowMaximised() = 0;
};

class MainForm {
 public:
  MainForm(company::CompanyServices& services, Security& security, const CommandMap& commands,
           MainFrame& frame);

  // Creation: debug mode or the log-on dialog. False: the program ends.
  bool LogOnAtStart(LogonPrompt& prompt);
  // "&Logon Different User": closes the child windows (asking first), then the log-on
  // dialog; on success the new user's rights apply. On failure the rights of whoever is
  // still logged on are applied again. False when refused or cancelled.
  bool LogOn(LogonPrompt& prompt);
  // First showing; false when the program is ending (no company, or the choice was
  // cancelled).
  bool FirstShowing();
  // "&Change Company ...": closes the child windows, lets the user choose and refreshes the
  // caption. False when refused or cancelled (the open company stays open).
  bool ChangeCompany();

  // Asks "All open windows will be cancelled.  Do you wish to continue?" when a child
  // window is open; Yes closes them all.
  bool CloseAllChildWindows();
  // Opens the company with this handle in place of the open one (the setup wizard run
  // from the menu): caption and start-up steps as for a change of company.
  bool OpenCompany(int64_t handle);
  // Asks "Are you sure you want to exit?" when a child window is open.
  bool MayClose();
  // Closing the window: the user is logged off.
  void Closed();

  // Applies the current user's rights to the commands, the user's name to the status bar
  // and the user's identifier to the company services.
  void ApplyAccess();
  bool DebugMode() const { return debugMode_; }
  // True in debug mode or for a user with administrative rights.
  bool IsUnrestricted() const;
  bool MayUse(char label) const;
  // Whether a command may run now: design-enabled (or debug-tagged in debug mode), in the
  // Debug menu only in debug mode, and, when it has a label, allowed to the user.
  bool MayRun(const CommandDef& command) const;
  // The caption "%s - %s" of product and company.
  std::string Caption() const;

  // Steps other modules run on first showing, after the company is open, in order.
  void AddStartupStep(std::function<void()> step) { startupSteps_.push_back(std::move(step)); }

 private:
  company::CompanyServices& services_;
  Security& security_;
  const CommandMap& commands_;
  MainFrame& frame_;
  bool debugMode_ = false;
  bool loggedOnBefore_ = false;
  std::vector<std::function<void()>> startupSteps_;
};

}  // namespace mb::shell
