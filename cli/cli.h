// The frame of mirabook-cli: global options, the command table, argument parsing, output
// formats and the prompts of a terminal program.
//
// Every command prints its result on stdout; messages and errors go to stderr as one
// line each. Exit codes: 0 done, 1 refused or failed (nothing changed), 2 usage error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "core/settings.h"

namespace mb::shell {
class Security;
}

namespace mb::cli {

// A wrong command line: printed with the command's usage, exit code 2.
class UsageError : public Error {
 public:
  explicit UsageError(const std::string& m) : Error(m) {}
};

// A refusal already told to the user through the prompts: exit code 1.
class Refused : public Error {
 public:
  Refused() : Error("refused") {}
};

struct GlobalOptions {
  std::optional<std::filesystem::path> dataRoot;
  std::optional<std::string> company;
  std::optional<std::string> user;
  std::optional<std::filesystem::path> passwordFile;
  bool assumeYes = false;
};

// Options of one command. Declare what the command takes, then Parse.
class Args {
 public:
  // A flag without a value.
  Args& Flag(const std::string& name, const std::string& help);
  // An option with a value; repeatable ones collect every value.
  Args& Option(const std::string& name, const std::string& valueName, const std::string& help,
               bool repeatable = false);
  // Positional arguments (names for the help text) with their least and greatest count.
  static constexpr size_t kUnlimited = static_cast<size_t>(-1);
  Args& Positional(const std::string& names, size_t minimum, size_t maximum);

  void Parse(const std::vector<std::string>& argv);

  bool Has(const std::string& name) const;
  std::optional<std::string> Get(const std::string& name) const;
  std::string GetOr(const std::string& name, const std::string& def) const;
  std::vector<std::string> All(const std::string& name) const;
  const std::vector<std::string>& Positionals() const { return positionals_; }
  bool HelpAsked() const { return help_; }
  std::string Help() const;

 private:
  struct OptionDef {
    std::string valueName, help;
    bool takesValue = false, repeatable = false;
  };
  std::vector<std::pair<std::string, OptionDef>> optionDefs_;
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positionals_;
  std::string positionalNames_;
  size_t minPositionals_ = 0;
  size_t maxPositionals_ = 0;
  bool help_ = false;
};

enum class Format { Text, Csv, Json };
Format ParseFormat(const std::string& text);

// Rows printed as aligned text, CSV or JSON.
class Output {
 public:
  explicit Output(std::vector<std::string> columns) : columns_(std::move(columns)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void Print(Format format, std::FILE* out = stdout) const;

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// Prompts on a terminal: messages go to stderr; questions are answered by --yes, else
// asked on the terminal, else answered No; text input is read from the terminal.
class CliPrompts : public Prompts {
 public:
  explicit CliPrompts(bool assumeYes) : assumeYes_(assumeYes) {}
  void Information(std::string_view text, std::string_view caption = {}) override;
  void Warning(std::string_view text, std::string_view caption = {}) override;
  void Error(std::string_view text, std::string_view caption = {}) override;
  bool YesNo(std::string_view text, std::string_view caption = {}) override;
  Answer YesNoCancel(std::string_view text, std::string_view caption = {}) override;
  Answer YesNoAll(std::string_view text, std::string_view caption = {}) override;
  std::optional<std::string> InputText(std::string_view caption, std::string_view label,
                                       std::string_view initial = {}, int maxLength = 0) override;
  void MissingRequiredFields(const std::vector<std::string>& captions) override;
  // The last message shown.
  const std::string& LastMessage() const { return last_; }

 private:
  void Say(std::string_view text);
  bool assumeYes_;
  std::string last_;
};

// A text progress bar on a terminal; silent when stderr is not one.
class TerminalProgress : public Progress {
 public:
  void Start(std::string_view caption, int total) override;
  void Step(int count = 1) override;
  void End() override;

 private:
  void Draw();
  std::string caption_;
  int total_ = 0, done_ = 0, drawnPercent_ = -1;
  bool tty_ = false;
};

// Everything a command works with.
class Session {
 public:
  Session(GlobalOptions options);
  ~Session();
  const GlobalOptions& Options() const { return options_; }
  company::CompanyServices& Services() { return *services_; }
  CliPrompts& GetPrompts() { return prompts_; }
  Progress& GetProgress() { return progress_; }
  // Opens the company named by --company, else the only company, else the last one opened.
  void OpenCompany();

  // Log-on, once the data root has users: the name from --user (asked on a terminal when
  // missing), the password from --password-file or typed on the terminal without echo.
  // Nothing happens while no user exists. A refusal is told and throws Refused.
  void LogOn();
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
};

// A secret typed on the terminal without echo; nullopt when stdin is not a terminal.
std::optional<std::string> ReadSecretFromTerminal(const std::string& prompt);
// The first line of a password file (without its line end). Throws Error when unreadable.
std::string ReadPasswordFile(const std::filesystem::path& file);

struct Command {
  std::string group;    // "company"
  std::string name;     // "create" ("" for a command without a sub-command)
  std::string summary;  // one line for the command list
  std::function<int(Session&, const std::vector<std::string>&)> run;
};

class CommandTable {
 public:
  void Add(Command c) { commands_.push_back(std::move(c)); }
  const Command* Find(const std::string& group, const std::string& name) const;
  bool HasGroup(const std::string& group) const;
  const std::vector<Command>& All() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

// Parses a date given as mm/dd/yyyy or YYYY-MM-DD; throws UsageError naming the option.
Date ParseDateArg(const std::string& option, const std::string& text);
int64_t ParseIntArg(const std::string& option, const std::string& text);

}  // namespace mb::cli
