/*
 * Drives the main window's logon, access and company changes through the company services, the
 * security object, the command map and the frame. Debug mode is entered only at start, from a
 * registry flag plus a successful supervisor logon. ApplyAccess must follow each logon change so
 * that the frame's commands, the debug menu and the services' user identity match the current
 * user. Logons and company changes first close child windows with the user's consent, and each
 * successful company open reruns the startup steps.
 */
#include "shell/main_form.h"

#include "core/format.h"

namespace mb::shell {

bool DebugFlag(Registry& registry) {
  return registry.ReadBool(reg::kAccountingKey, "DebugOptions", "DebugFlag", false);
}

std::string SupervisorPassword(Registry& registry) {
  return registry.ReadString(reg::kAccountingKey, "DebugOptions", "SupervisorPassword",
                             kDefaultSupervisorPassword);
}

MainForm::MainForm(company::CompanyServices& services, Security& security,
                   const CommandMap& commands, MainFrame& frame)
    : services_(services), security_(security), commands_(commands), frame_(frame) {}

bool MainForm::LogOnAtStart(LogonPrompt& prompt) {
  Registry& registry = services_.Context().registry;
  debugMode_ = false;
  if (DebugFlag(registry)) {
    std::string password = SupervisorPassword(registry);
    const LogonResult r = security_.LogOn(kSupervisorName, password);
    // Overwrites the password copy with NUL characters of the same length once the logon has been
    // tried.
    password.assign(password.size(), '\0');
    if (r == LogonResult::Ok && security_.Current().administrator) {
      debugMode_ = true;
      services_.Context().log.Write("Debug mode: logged on as supervisor");
    } else {
      // A successful logon without administrator rights is undone before the error is shown.
      if (r == LogonResult::Ok) security_.LogOff();
      services_.GetPrompts().Error(kSecurityFilesProblem);
    }
  }
  services_.SetDebugMode(debugMode_);
  // Debug mode skips the dialog; a refused dialog returns false and leaves loggedOnBefore_
  // unchanged.
  if (!debugMode_ && !security_.LogOnWithDialog(prompt)) return false;
  loggedOnBefore_ = true;
  return true;
}

bool MainForm::LogOn(LogonPrompt& prompt) {
  if (!CloseAllChildWindows()) return false;
  const bool ok = security_.LogOnWithDialog(prompt);
  if (ok) {
    // A different user leaves debug mode: its rights were the supervisor's.
    debugMode_ = debugMode_ && EqualsNoCase(security_.Current().name, kSupervisorName);
    loggedOnBefore_ = true;
    ApplyAccess();
  } else if (loggedOnBefore_) {
    ApplyAccess();
  }
  return ok;
}

bool MainForm::IsUnrestricted() const {
  // Debug mode or an administrator bypasses every access label.
  return debugMode_ || (security_.LoggedOn() && security_.Current().administrator);
}

bool MainForm::MayUse(char label) const { return IsUnrestricted() || security_.MayUse(label); }

bool MainForm::MayRun(const CommandDef& command) const {
  // The diagnostic tools exist only in debug mode.
  if (command.menu.substr(0, command.menu.find('/')) == kMenuDebug && !debugMode_) return false;
  if (!command.enabled && !(debugMode_ && command.tag == kDebugTag)) return false;
  // A disabled command reaching here is debug-tagged in debug mode and runs. An enabled command
  // runs when it has no label; otherwise its label decides.
  if (!command.accessLabel || !command.enabled) return true;
  return MayUse(*command.accessLabel);
}

void MainForm::ApplyAccess() {
  // A command in the map but missing from the frame makes PlanAccess throw AccessTableError.
  const AccessPlan plan = PlanAccess(
      commands_, AccessTable(), [&](std::string_view id) { return frame_.HasCommand(id); },
      [&](char label) { return MayUse(label); }, debugMode_);
  frame_.ApplyAccessPlan(plan);
  frame_.ShowDebugMenu(debugMode_);
  services_.SetDebugMode(debugMode_);
  // In debug mode the debug identity replaces the logged-on user's name and id.
  if (debugMode_) {
    frame_.ShowUserName(kDebugUserName);
    services_.SetUserId(UserHandle(kDebugUserId));
    services_.SetUserName(std::string(kDebugUserName));
  } else {
    frame_.ShowUserName(security_.Current().name);
    services_.SetUserId(UserHandle(security_.Current().id));
    services_.SetUserName(security_.Current().name);
  }
}

std::string MainForm::Caption() const {
  const std::string& product = services_.Context().applicationTitle;
  if (!services_.CompanyOpen()) return product;
  return Sprintf("%s - %s", product, services_.CompanyName());
}

bool MainForm::FirstShowing() {
  ApplyAccess();
  // Without any company and without the setup wizard, the window does not open.
  if (!services_.AnyCompanyExists() && !services_.runSetupWizard) {
    services_.GetPrompts().Information(kNoCompanyMessage);
    return false;
  }
  if (!services_.SetupForUse(-1)) return false;
  frame_.SetCaption(Caption());
  // Startup steps run after the caption shows the opened company.
  for (auto& step : startupSteps_) step();
  frame_.ShowMaximised();
  return true;
}

bool MainForm::ChangeCompany() {
  if (!CloseAllChildWindows()) return false;
  const auto companies = services_.ListCompanies();
  // Returns false without asking when there are no companies or no chooser.
  if (companies.empty() || !services_.chooseCompany) return false;
  const auto pick = services_.chooseCompany(companies);
  if (!pick) return false;
  return OpenCompany(*pick);
}

bool MainForm::OpenCompany(int64_t handle) {
  const bool ok = services_.OpenCompanyByHandle(handle);
  // The caption is refreshed even when opening fails.
  frame_.SetCaption(Caption());
  if (ok)
    for (auto& step : startupSteps_) step();
  return ok;
}

bool MainForm::CloseAllChildWindows() {
  if (frame_.ChildWindowCount() == 0) return true;
  if (!services_.GetPrompts().YesNo(kCloseAllQuestion)) return false;
  frame_.CloseChildWindows();
  // Returns false if any child window stayed open.
  return frame_.ChildWindowCount() == 0;
}

bool MainForm::MayClose() {
  if (frame_.ChildWindowCount() == 0) return true;
  // Asks about exiting only while child windows are open.
  return services_.GetPrompts().YesNo(kExitQuestion);
}

void MainForm::Closed() {
  // Logs off, leaves debug mode and clears the user identity held by the services.
  security_.LogOff();
  debugMode_ = false;
  services_.SetDebugMode(false);
  services_.SetUserId(UserHandle(-1));
  services_.SetUserName({});
}

}  // namespace mb::shell
