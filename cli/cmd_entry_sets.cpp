// entry-set list | show | add | delete: the point-of-entry allocation sets, through the
// module of the "Point of Entry Allocations" window.
#include <cstdio>

#include "cli/cli.h"
#include "core/format.h"
#include "entry/point_of_entry_sets.h"

namespace mb::cli {

namespace {

using entry::TdmPreCostAllocations;

// Lists, shows, adds and deletes point-of-entry allocation sets through the TdmPreCostAllocations
// module. Each command opens the company, builds the module and calls it in the order the window
// needs: load the sets or accounts, then open or create a set, then change it or save it. SetArg
// turns a set name into its handle or ends the command with an error. Percentages are printed with
// four decimals. When --amount is given, show uses the module's Shares to add each account's share
// of that amount. Add and delete leave all checks on the set to the module and report refused when
// it declines.
int64_t SetArg(TdmPreCostAllocations& dm, const std::string& name) {
  const auto h = dm.FindSet(name);
  if (!h) throw Error("There is no point-of-entry allocation set named '" + name + "'.");
  return *h;
}

// Prints one row per set: its name, its count of stored lines and the sum of their percentages.
int EntrySetList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli entry-set list [--format F]\n%s", args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.OpenCompany();
  TdmPreCostAllocations dm(s.Services());
  dm.LoadSets();
  Output out({"Name", "Lines", "Total %"});
  store::MemTable& sets = dm.Sets();
  for (sets.First(); !sets.Eof(); sets.Next()) {
    const auto lines = dm.StoredLines(sets.FieldByName("hSet").AsInteger());
    Money total;
    // The total is summed from the stored lines, so a set whose lines sum to 60 shows "60.0000"
    // even though add requires a total of 100.
    for (const auto& l : lines) total += l.percentage;
    out.Add({sets.FieldByName("SetName").AsString(), std::to_string(lines.size()),
             FormatMoneyMask(total, "0.0000")});
  }
  out.Print(format);
  return 0;
}

// The --amount value is parsed before the company is opened, so a bad amount fails before any file
// is read.
int EntrySetShow(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Option("amount", "AMOUNT", "also show each account's share of AMOUNT")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli entry-set show NAME [--amount AMOUNT] [--format F]\n%s",
                args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  std::optional<Money> amount;
  if (auto a = args.Get("amount")) {
    const EnteredAmount parsed = ParseEnteredAmount(*a);
    if (!parsed.amount)
      throw UsageError("--amount: " + EnteredAmountMessage(parsed.problem, "Amount", *a));
    amount = parsed.amount;
  }
  s.OpenCompany();
  TdmPreCostAllocations dm(s.Services());
  const int64_t hSet = SetArg(dm, args.Positionals()[0]);
  const auto lines = dm.StoredLines(hSet);
  std::vector<entry::PointOfEntryShare> shares;
  // Shares are computed only when an amount was given. Each row then pairs lines[i] with shares[i]
  // by position.
  if (amount) shares = dm.Shares(hSet, *amount);
  Output out(amount ? std::vector<std::string>{"Account", "Percentage", "Share"}
                    : std::vector<std::string>{"Account", "Percentage"});
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> row{dm.AccountText(lines[i].hAccount),
                                 FormatMoneyMask(lines[i].percentage, "0.0000")};
    if (amount) row.push_back(shares[i].amount.Format(Money::Style::Plain));
    out.Add(row);
  }
  out.Print(format);
  return 0;
}

// The name is trimmed and checked, and every --line is parsed, before the company is opened. A
// syntax error therefore stops the command before any lookup.
int EntrySetAdd(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Option("line", "ACCOUNT:PERCENTAGE", "an account of the set and its percentage", true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli entry-set add NAME --line ACCOUNT:PERCENTAGE ...\n"
        "Saves a new point-of-entry allocation set as the Point of Entry Allocations window\n"
        "does: the name must be new and the percentages (up to four decimals) must total 100.\n"
        "%s",
        args.Help().c_str());
    return 0;
  }
  const std::string name = Trim(args.Positionals()[0]);
  CheckTextArg("NAME", std::string(entry::poe_text::kFieldSetName), name, 30);
  if (args.All("line").empty()) throw UsageError("at least one --line is required");
  std::vector<std::pair<std::string, Money>> lines;
  for (const std::string& l : args.All("line")) {
    // The split uses the last colon, so the percentage is always the text after it.
    // "01-100-1010:33.3333" gives account "01-100-1010" and percentage "33.3333".
    const auto colon = l.rfind(':');
    if (colon == std::string::npos)
      throw UsageError("--line '" + l + "' must be ACCOUNT:PERCENTAGE");
    const entry::ParsedPercentage p = entry::ParsePercentage(l.substr(colon + 1));
    if (!p.value) throw UsageError("--line: " + p.problem);
    lines.emplace_back(Trim(l.substr(0, colon)), *p.value);
  }
  s.OpenCompany();
  TdmPreCostAllocations dm(s.Services());
  // The accounts must be loaded before FindAccount is called, and NewSet must precede SetSetName
  // and AddLine, which both act on the current new set.
  dm.LoadAccounts();
  dm.NewSet();
  dm.SetSetName(name);
  for (const auto& [account, percentage] : lines) {
    const int64_t h = dm.FindAccount(account);
    // A handle of 0 means the account is not one a set may distribute to. The command stops on the
    // first such line, before Save.
    if (h == 0)
      throw Error("--line: '" + account + "' is not an active account a set may distribute to.");
    dm.AddLine(h, percentage);
  }
  // Save is where the module applies its own rules on the name and the total. If it returns false,
  // the command ends as refused.
  if (!dm.Save()) throw Refused();
  std::printf("%lld %s\n", static_cast<long long>(dm.CurrentSet()), dm.SetName().c_str());
  return 0;
}

// The set is resolved by name first, then opened, then deleted.
int EntrySetDelete(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli entry-set delete NAME\n"
        "Deletes the set after the window's question (--yes answers it).\n%s",
        args.Help().c_str());
    return 0;
  }
  s.OpenCompany();
  TdmPreCostAllocations dm(s.Services());
  const int64_t hSet = SetArg(dm, args.Positionals()[0]);
  // The || operator stops at the first failure, so DeleteSet runs only after OpenSet succeeds.
  // Either failure ends the command as refused.
  if (!dm.OpenSet(hSet) || !dm.DeleteSet()) throw Refused();
  return 0;
}

}  // namespace

void RegisterEntrySetCommands(CommandTable& table) {
  table.Add({"entry-set", "list", "list the point-of-entry allocation sets", EntrySetList});
  table.Add({"entry-set", "show", "show a point-of-entry allocation set's accounts", EntrySetShow});
  table.Add({"entry-set", "add", "save a new point-of-entry allocation set", EntrySetAdd});
  table.Add({"entry-set", "delete", "delete a point-of-entry allocation set", EntrySetDelete});
}

}  // namespace mb::cli
