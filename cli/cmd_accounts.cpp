// accounts list | deactivate | activate: the chart of accounts as the account lists and the
// chart-of-accounts screen show it.
#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "accounts/chart_of_accounts.h"
#include "cli/cli.h"
#include "core/format.h"

namespace mb::cli {

namespace {

using accounts::TqxAccountListing;

// Splits the text on commas, trims and lowercases each piece, and turns on the matching switch, so
// "Bank, super" turns on two. Because the loop runs while start is at most the size, an empty
// text, a trailing comma or "bank,,super" yields an empty piece that is a usage error. Switches
// are only turned on, so kinds not named keep the listing's own starting setting.
void Include(TqxAccountListing& list, const std::string& kinds) {
  size_t start = 0;
  while (start <= kinds.size()) {
    size_t comma = kinds.find(',', start);
    if (comma == std::string::npos) comma = kinds.size();
    const std::string k = ToLower(Trim(kinds.substr(start, comma - start)));
    start = comma + 1;
    if (k == "bank")
      list.IncludeBankControlAccounts = true;
    else if (k == "receivable")
      list.IncludeReceivableControlAccounts = true;
    else if (k == "payable")
      list.IncludePayableControlAccounts = true;
    else if (k == "inkind")
      list.IncludeInKindControlAccounts = true;
    else if (k == "noncontrol")
      list.IncludeNonControlAccounts = true;
    else if (k == "super")
      list.IncludeSuperAccounts = true;
    else if (k == "undeposited")
      list.IncludeUndeposited = true;
    else if (k == "netasset")
      list.IncludeNetAsset = true;
    else if (k == "fundbalancing")
      list.IncludeFundBalancing = true;
    else
      throw UsageError(
          "--include takes bank, receivable, payable, inkind, noncontrol, super, "
          "undeposited, netasset and fundbalancing");
  }
}

int AccountsList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("include", "KINDS",
              "bank,receivable,payable,inkind,noncontrol,super,undeposited,"
              "netasset,fundbalancing (default: all)")
      .Flag("inactive", "list inactive accounts too")
      .Flag("inactive-only", "list only inactive accounts")
      .Option("min-object", "N", "lowest object code")
      .Option("max-object", "N", "highest object code")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli accounts list [options]\n%s", args.Help().c_str());
    return 0;
  }
  // The format and the conflicting inactive options are checked before the company is opened.
  const Format format = ParseFormat(args.GetOr("format", "text"));
  if (args.Has("inactive") && args.Has("inactive-only"))
    throw UsageError("--inactive and --inactive-only exclude each other");
  s.OpenCompany();
  auto& svc = s.Services();
  TqxAccountListing list(svc.ChartOfAccountsCache(), svc.CompanyDb(), svc.Definitions());
  Include(list, args.GetOr("include",
                           "bank,receivable,payable,inkind,noncontrol,super,undeposited,"
                           "netasset,fundbalancing"));
  // --inactive-only also sets IncludeInactive so that inactive accounts are listed at all.
  list.IncludeInactive = args.Has("inactive") || args.Has("inactive-only");
  list.InactiveOnly = args.Has("inactive-only");
  // Object-code bounds are set only when given; otherwise the listing keeps its own.
  if (auto v = args.Get("min-object")) list.MinObjectCode = ParseIntArg("min-object", *v);
  if (auto v = args.Get("max-object")) list.MaxObjectCode = ParseIntArg("max-object", *v);
  Output out({"Handle", "Account", "Name"});
  for (const auto& e : list.Accounts())
    out.Add({std::to_string(e.handle), e.accountNumberStr, e.name});
  out.Print(format);
  return 0;
}

// Needs right 'D', which logs on first, then resolves every account number to its handle before
// changing anything, so one unknown number refuses the whole command with nothing changed. Numbers
// are trimmed and stripped of hyphens, so "1-100" and "1100" find the same account.
int SetActivity(Session& s, const std::vector<std::string>& argv, bool inactive) {
  Args args;
  args.Positional("ACCOUNT...", 1, Args::kUnlimited);
  args.Parse(argv);
  const char* name = inactive ? "deactivate" : "activate";
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli accounts %s ACCOUNT...\n  ACCOUNT: the account number, with or "
        "without hyphens\n%s",
        name, args.Help().c_str());
    return 0;
  }
  s.RequireAccess('D');  // Chart of Accounts
  s.OpenCompany();
  auto& svc = s.Services();
  std::vector<int64_t> handles;
  for (const auto& a : args.Positionals()) {
    const Value h = svc.CompanyDb().ScalarValue(
        "SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" = :n",
        {{"n", Value(accounts::StripHyphens(Trim(a)))}});
    // An empty value means no row has that account number.
    if (h.IsEmpty()) throw Error(Sprintf("There is no account %s.", a));
    handles.push_back(h.AsInteger());
  }
  accounts::TdmChartOfAccounts dm(svc.ChartOfAccountsCache(), svc.CompanyDb(), svc.Definitions(),
                                  s.GetPrompts());
  // The printed count is the one SetInactive returns, with "account" made plural for any count but
  // 1.
  const int changed = dm.SetInactive(handles, inactive);
  std::printf("%d account%s %s.\n", changed, changed == 1 ? "" : "s",
              inactive ? "deactivated" : "activated");
  return 0;
}

int AccountsDeactivate(Session& s, const std::vector<std::string>& argv) {
  return SetActivity(s, argv, true);
}
int AccountsActivate(Session& s, const std::vector<std::string>& argv) {
  return SetActivity(s, argv, false);
}

}  // namespace

// Deactivate and activate share SetActivity and differ only in the flag they pass.
void RegisterAccountCommands(CommandTable& table) {
  table.Add({"accounts", "list", "list the chart of accounts", AccountsList});
  table.Add({"accounts", "deactivate", "make accounts inactive", AccountsDeactivate});
  table.Add({"accounts", "activate", "make inactive accounts active again", AccountsActivate});
}

}  // namespace mb::cli
