// mirabook-cli: the command-line program. Reaches the same data modules as the windows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"

namespace {

using namespace mb::cli;

// Prints the global options, then one line per registered command with its name padded to 22
// characters so the summaries line up; for example "company create" (14 characters) gets 8 spaces,
// and a name of 22 or more characters gets none beyond the two-space gap.
void PrintUsage(const CommandTable& table, std::FILE* out) {
  std::fprintf(
      out,
      "Usage: mirabook-cli [global options] COMMAND [SUBCOMMAND] [options]\n\n"
      "Global options:\n"
      "  --data-root DIR         the data root (default: $MIRABOOK_DATA_ROOT, the last one "
      "used, ~/Mirabook/qxadata)\n"
      "  --company SUBDIR        the organization (default: the only one, else the last "
      "one opened)\n"
      "  --user NAME             log on as this user (default: $MIRABOOK_USER)\n"
      "  --password-file FILE    read the password from FILE instead of the terminal\n"
      "                          (default: $MIRABOOK_PASSWORD_FILE)\n"
      "  --yes                   answer Yes to every question\n"
      "  --version, --help\n\nCommands:\n");
  for (const auto& c : table.All()) {
    std::string name = c.group + (c.name.empty() ? "" : " " + c.name);
    if (name.size() < 22) name += std::string(22 - name.size(), ' ');
    std::fprintf(out, "  %s  %s\n", name.c_str(), c.summary.c_str());
  }
  std::fprintf(out, "\nRun 'mirabook-cli COMMAND --help' for a command's options.\n");
}

}  // namespace

// The exit code is 0 for help and version, 2 for a wrong command line, 1 for a refusal or any
// other error, and otherwise whatever the command's run returns.
int main(int argc, char** argv) {
  CommandTable table;
  RegisterAllCommands(table);

  GlobalOptions global;
  std::vector<std::string> rest;
  try {
    // Global options are taken from anywhere on the command line, not only before the command.
    // Every other word is kept in `rest` in its original order, so "report --yes x" still sets
    // assumeYes.
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      // Takes the next word as the option's value and moves past it. When no word follows, the
      // UsageError is caught just below and the program exits with 2.
      auto value = [&](const std::string& name) -> std::string {
        if (i + 1 >= argc) throw UsageError("option " + name + " needs a value");
        return argv[++i];
      };
      if (a == "--data-root") {
        global.dataRoot = value(a);
      } else if (a == "--company") {
        global.company = value(a);
      } else if (a == "--user") {
        global.user = value(a);
      } else if (a == "--password-file") {
        global.passwordFile = value(a);
      } else if (a == "--yes") {
        global.assumeYes = true;
      } else {
        rest.push_back(a);
      }
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "mirabook-cli: %s\n", e.what());
    return 2;
  }
  // The environment stands for the log-on options a script would otherwise repeat.
  if (!global.user)
    if (const char* v = std::getenv("MIRABOOK_USER"); v && *v) global.user = v;
  if (!global.passwordFile)
    if (const char* v = std::getenv("MIRABOOK_PASSWORD_FILE"); v && *v) global.passwordFile = v;

  // With no command at all, the usage goes to stderr and counts as a wrong command line.
  if (rest.empty()) {
    PrintUsage(table, stderr);
    return 2;
  }
  if (rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help") {
    PrintUsage(table, stdout);
    return 0;
  }
  if (rest[0] == "--version") {
    std::printf("mirabook-cli %s\n", MIRABOOK_VERSION);
    return 0;
  }

  const std::string group = rest[0];
  if (!table.HasGroup(group)) {
    std::fprintf(stderr, "mirabook-cli: unknown command '%s'; run 'mirabook-cli --help'\n",
                 group.c_str());
    return 2;
  }
  // A group's command with an empty name is its default. A second word that does not start with
  // "--" and names one of the group's subcommands replaces it, and the arguments then start after
  // that word. For example, "company create --x" runs (company, create) with {"--x"}.
  const Command* cmd = table.Find(group, "");
  size_t argsFrom = 1;
  if (rest.size() > 1 && rest[1].rfind("--", 0) != 0 && table.Find(group, rest[1])) {
    cmd = table.Find(group, rest[1]);
    argsFrom = 2;
  }
  // The group has no default and no subcommand matched. With --help or -h the subcommand list goes
  // to stdout with exit 0; otherwise an error and the list go to stderr with exit 2.
  if (!cmd) {
    const bool help = rest.size() > 1 && (rest[1] == "--help" || rest[1] == "-h");
    std::FILE* out = help ? stdout : stderr;
    if (!help)
      std::fprintf(stderr, "mirabook-cli: '%s' needs a subcommand%s\n", group.c_str(),
                   rest.size() > 1 ? (" ('" + rest[1] + "' is not one)").c_str() : "");
    std::fprintf(out, "Subcommands of %s:\n", group.c_str());
    for (const auto& c : table.All())
      if (c.group == group) std::fprintf(out, "  %-16s %s\n", c.name.c_str(), c.summary.c_str());
    return help ? 0 : 2;
  }

  const std::vector<std::string> args(rest.begin() + static_cast<long>(argsFrom), rest.end());
  const std::string fullName = cmd->group + (cmd->name.empty() ? "" : " " + cmd->name);
  // Only the command's own parsing knows whether a "--help" stands where an option does or
  // is an option's value ("-o --help"); when one appears anywhere the log-on waits for the
  // command's first step into the books or the users.
  const bool mayAskHelp = std::find(args.begin(), args.end(), "--help") != args.end() ||
                          std::find(args.begin(), args.end(), "-h") != args.end();
  // The Session is built inside the try, so failures while resolving the data root or logging on
  // reach the same handlers as the command's own errors.
  try {
    Session session(global);
    // Once the data root has users every command runs for a logged-on user.
    if (mayAskHelp)
      session.DeferLogOn();
    else
      session.LogOn();
    // The command's result becomes the process exit code.
    return cmd->run(session, args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "mirabook-cli: %s: %s\nRun 'mirabook-cli %s --help' for its options.\n",
                 fullName.c_str(), e.what(), fullName.c_str());
    return 2;
  } catch (const Refused&) {
    return 1;
  } catch (const std::exception& e) {
    // Line breaks in the message become spaces, so every error stays on one stderr line after the
    // program name.
    std::string msg = e.what();
    for (auto& c : msg)
      if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "mirabook-cli: %s\n", msg.c_str());
    return 1;
  }
}
