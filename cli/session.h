// What every command of mirabook-cli works with: the global options, the company services,
// the prompts and progress of a terminal, and the log-on of the user.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_prompts.h"
#include "cli/terminal_progress.h"
#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/settings.h"

namespace mb::shell {
class Security;
}

namespace mb::cli {

struct GlobalOptions {
  std::optional<std::filesystem::path> dataRoot;
  std::optional<std::string> company;
  std::optional<std::string> user;
  std::optional<std::filesystem::path> passwordFile;
  bool assumeYes = false;
};

// Everything a command works with.
class Session {
 public:
  Session(GlobalOptions options);
  ~Session();
  const GlobalOptions& Options() const { return options_; }
  company::CompanyServices& Services() {
    LogOnIfDeferred();
    return *services_;
  }
  CliPrompts& GetPrompts() { return prompts_; }
  Progress& GetProgress() { return progress_; }
  // Opens the company named by --company, else the only company, else the last one opened.
  void OpenCompany();

  // Log-on, once the data root has users: the name from --user (asked on a terminal when
  // missing), the password from --password-file or typed on the terminal without echo.
  // Nothing happens while no user exists. A refusal is told and throws Refused.
  void LogOn();
  // For a command line that may ask for a command's help: the log-on waits until the
  // command first reaches the books or the users (Services, OpenCompany, GetSecurity), so
  // printing the help needs none, while "--help" given as an option's value still does.
  void DeferLogOn() { logOnDeferred_ = true; }
  bool LoggedOn() const;
  // Refuses (told, Refused) unless the logged-on user may use the access label. Commands
  // that change the books call it with the label of the screen that makes the same change
  // (the labels are listed in shell/access_table.h). Open to all while no user exists.
  void RequireAccess(char label);
  // Refuses unless the logged-on user has administrative rights (or no user exists yet).
  void RequireAdministrator();
  shell::Security& GetSecurity();

 private:
  GlobalOptions options_;
  std::filesystem::path configDir_;
  Registry registry_;
  CliPrompts prompts_;
  TerminalProgress progress_;
  NullLog log_;
  std::unique_ptr<company::CompanyServices> services_;
  std::unique_ptr<shell::Security> security_;
  bool logOnDeferred_ = false;

  void LogOnIfDeferred();
};

}  // namespace mb::cli
