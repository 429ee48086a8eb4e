// user add | passwd | list | grant | revoke: the users of the data root and their rights.
//
// Before any user exists, "user add" creates the first user, who always has administrative
// rights; after that every user command needs a logged-on administrator, except that any
// user may change their own password.
#include "cli/cli.h"
#include "core/format.h"
#include "shell/access_table.h"
#include "shell/password_hash.h"
#include "shell/security.h"
#include "shell/security_admin.h"

namespace mb::cli {

namespace {

// Printed at the end of the help of add, grant and revoke; each character is one access label, and
// LabelsArg turns the word "all" into every label.
const char* const kRightsHelp =
    "Rights are access labels, one character each, as in the Security set-up:\n"
    "  >  Setup Wizard            ?  Company Information     @  Security\n"
    "  A  Data Utilities          D  Chart of Accounts       E  Control Registers\n"
    "  F  Journal Register        G  Budgets                 H  Vendors\n"
    "  I  Clients                 L  Cash Receipts           M  Cash Disbursements\n"
    "  N  Journal Entries         O  Vendor Invoices         P  Client Billing\n"
    "  Q  Make Deposit            R  Pay Bills               S  Print Checks\n"
    "  V  Bank Reconciliation     W  Recurring Entries       X  Books Closing\n"
    "  Y  Jobs To Do              Z  Point of Entry Setup    [  Cost Allocations\n"
    "  \\  Other Names             ]  Rebuild Indexes         ^  Rebalance Funds\n"
    "Quote them for the shell ('MNO'); 'all' stands for every label.\n";

// The new password: from --new-password-file, else typed twice on the terminal.
std::string NewPassword(Session& s, const Args& args) {
  if (auto file = args.Get("new-password-file")) return ReadPasswordFile(*file);
  auto first = ReadSecretFromTerminal("New password: ");
  // An empty result from the terminal, as when none is attached, makes this a usage error.
  if (!first)
    throw UsageError("give the new password with --new-password-file FILE or on a terminal");
  auto second = ReadSecretFromTerminal("Repeat the new password: ");
  // A failed second read or a mismatch is reported and refused, so a mistyped password is never
  // stored through this path.
  if (!second || *first != *second) {
    s.GetPrompts().Error("The two passwords do not match.");
    throw Refused();
  }
  // Only the repeat is wiped here; the caller owns the returned copy and wipes it after use.
  shell::WipeString(*second);
  return *first;
}

// Only the exact word "all" expands; anything else, including an empty string, passes through as
// the labels.
std::string LabelsArg(const std::string& text) {
  return text == "all" ? shell::AllAccessLabels() : text;
}

// Builds the SecurityAdmin for the current user and gives it administrator powers when that user
// is an administrator, or when nobody is logged on and no user exists yet, which is what lets the
// very first user be added.
shell::SecurityAdmin Admin(Session& s) {
  shell::Security& sec = s.GetSecurity();
  // Before any user exists the first one may be added by whoever runs the program.
  const bool firstUser = !sec.LoggedOn() && !sec.AnyUser();
  return shell::SecurityAdmin(sec.Store(), s.GetPrompts(), sec.Current().id,
                              firstUser || sec.Current().administrator, sec.MinPasswordLength());
}

// Checks the texts, decides whether this is the first user, validates the new user with a
// placeholder password, then asks for the real one, adds the user and prints id, name and
// administrator flag.
int UserAdd(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Flag("admin", "give the user administrative rights (every command)")
      .Option("rights", "LABELS", "access labels to grant, e.g. 'MNO' or all")
      .Option("full-name", "TEXT", "the user's full name")
      .Option("initials", "TEXT", "the user's initials")
      .Flag("disabled", "add the user disabled")
      .Option("new-password-file", "FILE", "read the new user's password from FILE")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli user add NAME [options]\n%s"
        "The first user of a data root needs no log-on and always gets administrative\n"
        "rights; later users are added by a logged-on administrator.\n%s",
        args.Help().c_str(), kRightsHelp);
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  CheckTextArg("NAME", "User Name", args.Positionals()[0], shell::kUserNameWidth);
  CheckTextArg("--full-name", "Full Name", args.GetOr("full-name", ""), shell::kUserFieldWidth);
  CheckTextArg("--initials", "Initials", args.GetOr("initials", ""), shell::kUserFieldWidth);
  shell::Security& sec = s.GetSecurity();
  // The first user needs no administrator and is always an enabled administrator, whatever --admin
  // or --disabled say; every later user needs a logged-on administrator.
  const bool firstUser = !sec.AnyUser();
  if (!firstUser) s.RequireAdministrator();
  shell::NewUser u;
  u.name = args.Positionals()[0];
  u.administrator = firstUser || args.Has("admin");
  u.enabled = firstUser || !args.Has("disabled");
  u.labels = LabelsArg(args.GetOr("rights", ""));
  u.fullName = args.GetOr("full-name", "");
  u.initials = args.GetOr("initials", "");
  auto admin = Admin(s);
  // Check everything but the password before asking for it.
  {
    // The probe carries a placeholder password of exactly the minimum length, e.g. "--------" for
    // a minimum of 8, so CheckNewUser can judge everything else before anyone is asked to type a
    // password.
    shell::NewUser probe = u;
    probe.password = std::string(static_cast<size_t>(sec.MinPasswordLength()), '-');
    if (!admin.CheckNewUser(probe)) throw Refused();
  }
  u.password = NewPassword(s, args);
  const auto id = admin.AddUser(u);
  // The password is wiped before the result is checked, so it is cleared whether or not the add
  // succeeded.
  shell::WipeString(u.password);
  if (!id) throw Refused();
  Output out({"UserId", "UserName", "Administrator"});
  // The name is shown trimmed.
  out.Add({std::to_string(*id), Trim(u.name), u.administrator ? "Yes" : "No"});
  out.Print(format);
  return 0;
}

int UserPasswd(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("[NAME]", 0, 1)
      .Option("new-password-file", "FILE", "read the new password from FILE");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli user passwd [NAME] [--new-password-file FILE]\n%s"
        "Without NAME the logged-on user's own password changes. Administrators may change\n"
        "anyone's password.\n",
        args.Help().c_str());
    return 0;
  }
  shell::Security& sec = s.GetSecurity();
  // With no users there is no account to change, so the command refuses and points to user add.
  if (!sec.AnyUser()) {
    s.GetPrompts().Error(
        "No users are set up yet; add the first with 'mirabook-cli user add NAME'.");
    throw Refused();
  }
  auto admin = Admin(s);
  // Without NAME, the logged-on user's own password changes.
  const std::string name = args.Positionals().empty() ? sec.Current().name : args.Positionals()[0];
  const auto user = admin.UserNamed(name);
  if (!user) throw Refused();
  // Only a change to another user's password needs administrator rights; the name lookup above
  // runs before that check.
  if (user->id != sec.Current().id) s.RequireAdministrator();
  std::string password = NewPassword(s, args);
  const bool ok = admin.ChangePassword(user->id, password);
  shell::WipeString(password);
  if (!ok) throw Refused();
  s.GetPrompts().Information("The password of " + user->name + " was changed.");
  return 0;
}

// Lists every stored user for administrators; the format is parsed before the rights check, so a
// bad --format is reported first.
int UserList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli user list [--format F]\n%sRights: administrators only.\n",
                args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.RequireAdministrator();
  shell::SecurityStore& store = s.GetSecurity().Store();
  const auto groups = store.Groups();
  Output out({"UserId", "UserName", "Full Name", "Initials", "Administrator", "Enabled", "Rights",
              "Groups", "Last Access", "Access Count"});
  for (const auto& u : store.Users()) {
    std::string groupNames;
    // A user's groups are found by scanning every group's member list and are joined with commas
    // in the store's group order; the Rights column shows EffectiveLabels rather than the user's
    // own labels.
    for (const auto& g : groups)
      if (std::find(g.members.begin(), g.members.end(), u.id) != g.members.end())
        groupNames += (groupNames.empty() ? "" : ",") + g.name;
    out.Add({std::to_string(u.id), u.name, u.fullName, u.initials, u.administrator ? "Yes" : "No",
             u.enabled ? "Yes" : "No", store.EffectiveLabels(u.id), groupNames, u.lastAccess.ToUs(),
             std::to_string(u.accessCount)});
  }
  out.Print(format);
  return 0;
}

// Shared by grant and revoke: LABELS (with "all" expanded) and --admin go together to one
// SecurityAdmin call, and at least one of the two must be given, which is checked before the
// administrator check.
int GrantOrRevoke(Session& s, const std::vector<std::string>& argv, bool grant) {
  Args args;
  args.Positional("NAME [LABELS]", 1, 2).Flag("admin", "administrative rights (every command)");
  args.Parse(argv);
  const char* verb = grant ? "grant" : "revoke";
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli user %s NAME [LABELS] [--admin]\n%sRights: administrators only.\n%s",
        verb, args.Help().c_str(), kRightsHelp);
    return 0;
  }
  const std::string labels = args.Positionals().size() > 1 ? LabelsArg(args.Positionals()[1]) : "";
  if (labels.empty() && !args.Has("admin")) throw UsageError("give LABELS, --admin or both");
  s.RequireAdministrator();
  auto admin = Admin(s);
  const auto user = admin.UserNamed(args.Positionals()[0]);
  if (!user) throw Refused();
  const bool ok = grant ? admin.Grant(user->id, labels, args.Has("admin"))
                        : admin.Revoke(user->id, labels, args.Has("admin"));
  if (!ok) throw Refused();
  // The user is read again after the change, so the output shows the stored state; Rights here is
  // the user's own labels, and the output is always text.
  const auto after = s.GetSecurity().Store().UserById(user->id);
  Output out({"UserName", "Administrator", "Rights"});
  out.Add({after->name, after->administrator ? "Yes" : "No", after->labels});
  out.Print(Format::Text);
  return 0;
}

}  // namespace

// Adds the five user subcommands.
void RegisterUserCommands(CommandTable& table) {
  table.Add({"user", "add", "add a user (the first one needs no log-on)", UserAdd});
  table.Add({"user", "passwd", "change a user's password", UserPasswd});
  table.Add({"user", "list", "list the users with their rights", UserList});
  table.Add(
      {"user", "grant", "give a user access labels or administrative rights",
       [](Session& s, const std::vector<std::string>& a) { return GrantOrRevoke(s, a, true); }});
  table.Add(
      {"user", "revoke", "take access labels or administrative rights away",
       [](Session& s, const std::vector<std::string>& a) { return GrantOrRevoke(s, a, false); }});
}

}  // namespace mb::cli
