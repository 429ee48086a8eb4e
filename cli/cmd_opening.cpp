// opening-balances show | set | vendor | client | lock: the beginning balances of the chart
// and the opening balances of vendors and clients, through the modules the "Enter Opening
// Balances" and reconciliation windows drive, under the rights of the windows that reach
// them (Company Information for the chart, Vendors and Clients for the names).
#include <memory>

#include "banking/opening_balances.h"
#include "cli/cli.h"
#include "core/format.h"
#include "names/customer.h"
#include "names/vendor.h"

namespace mb::cli {

namespace {

using banking::OpeningKind;
using banking::TdmEnterOpeningBalances;
using banking::TdmReconcileOpeningBalances;

// Each command passes one of these rights to RequireAccess before OpenCompany, so a user without
// the right is stopped before the company is opened.
constexpr char kChartLabel = '?';   // Company Information
constexpr char kVendorLabel = 'H';  // Vendors
constexpr char kClientLabel = 'I';  // Clients

// The message goes through the session's prompts, then Refused is thrown; being [[noreturn]], a
// call after a null test lets the following code use the pointer, as Set does with
// account->handle.
[[noreturn]] void RefuseWith(Session& s, const std::string& message) {
  s.GetPrompts().Error(message);
  throw Refused();
}

// ParseEnteredAmount yields either an amount or a problem; on a problem the UsageError is prefixed
// with the argument's name, e.g. "AMOUNT: " followed by what EnteredAmountMessage says about the
// text.
Money AmountArg(const std::string& what, const std::string& text) {
  const auto entered = ParseEnteredAmount(text);
  if (!entered.amount)
    throw UsageError(what + ": " + EnteredAmountMessage(entered.problem, what, text));
  return *entered.amount;
}

// An empty field gives an empty cell instead of a zero amount, so columns a row has no value for
// stay blank in every output format.
std::string MoneyText(const Value& v) { return v.IsEmpty() ? "" : v.AsMoney().Format(); }

// Three spellings per kind are accepted, compared exactly: "Vendors" or "Clients" gives nullopt,
// and the callers turn that into a UsageError.
std::optional<OpeningKind> KindArg(const std::string& text) {
  if (text == "vendors" || text == "vendor" || text == "payables") return OpeningKind::Payables;
  if (text == "clients" || text == "client" || text == "receivables")
    return OpeningKind::Receivables;
  return std::nullopt;
}

// The first column tags each row "summary" or "name", so the summary rows and the per-name rows
// can be told apart in csv or json, where the one table holds both.
void ShowReconciliation(Session& s, OpeningKind kind, Format format) {
  s.RequireAccess(kind == OpeningKind::Payables ? kVendorLabel : kClientLabel);
  s.OpenCompany();
  TdmReconcileOpeningBalances r(s.Services(), kind);
  r.Load();
  // The title of the names' balance column comes from the module, so it follows the kind that was
  // loaded.
  Output out({"Section", "Account", "Number", "Name", "GL Balance", std::string(r.BalanceTitle()),
              "Over/Under"});
  auto& sum = r.Summary();
  for (sum.First(); !sum.Eof(); sum.Next())
    out.Add({"summary", sum.FieldByName("AccountNumber").AsString(), "", "",
             MoneyText(sum.FieldByName("GLBalance").Get()),
             MoneyText(sum.FieldByName("CVBalance").Get()),
             MoneyText(sum.FieldByName("OverUnder").Get())});
  auto& dd = r.DrillDown();
  for (dd.First(); !dd.Eof(); dd.Next())
    out.Add({"name", dd.FieldByName("AccountNumber").AsString(),
             dd.FieldByName("Number").AsString(), dd.FieldByName("Name").AsString(), "",
             MoneyText(dd.FieldByName("OpeningBalance").Get()), ""});
  out.Print(format);
  // The status line is printed only for text, so csv and json output stays a bare table;
  // AlreadyLocked is tested before CanLock, so a locked set reads "Locked." whatever CanLock would
  // answer.
  if (format == Format::Text)
    std::printf("%s\n", r.AlreadyLocked() ? "Locked."
                        : r.CanLock()     ? "In balance; can be locked."
                                          : "Not in balance.");
}

// With a kind, the work goes to ShowReconciliation; without one, the chart's beginning balances
// are listed under the Company Information right.
int Show(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("[vendors|clients]", 0, 1)
      .Flag("all", "list every account, also those without a balance")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli opening-balances show [vendors|clients] [--all] [--format F]\n"
        "  Without a kind: the beginning balances of the chart with their totals. With one:\n"
        "  the control accounts against the names' opening balances, then each name.\n%s",
        args.Help().c_str());
    return 0;
  }
  // The format is parsed before any right is checked or the company opened, so a bad --format
  // fails as a usage error for every user.
  const Format format = ParseFormat(args.GetOr("format", "text"));
  // At most one positional is allowed by the Args setup, so only the first is read.
  if (!args.Positionals().empty()) {
    const auto kind = KindArg(args.Positionals().front());
    if (!kind) throw UsageError("show takes vendors or clients");
    ShowReconciliation(s, *kind, format);
    return 0;
  }
  s.RequireAccess(kChartLabel);
  s.OpenCompany();
  TdmEnterOpeningBalances gl(s.Services());
  gl.Load();
  Output out({"Account", "Name", "Debit", "Credit"});
  auto& g = gl.Grid();
  for (g.First(); !g.Eof(); g.Next()) {
    // Without --all, accounts whose beginning balance is zero are skipped; this only affects the
    // listed rows, because the Total row below takes its figures from the module.
    if (!args.Has("all") && g.FieldByName("BeginningBalance").AsMoney().IsZero()) continue;
    out.Add({g.FieldByName("AccountNumber").AsString(), g.FieldByName("AccountName").AsString(),
             MoneyText(g.FieldByName("DebitAmount").Get()),
             MoneyText(g.FieldByName("CreditAmount").Get())});
  }
  // Totals are Money from the module rather than field Values, so they are formatted directly and
  // always printed, even as zero.
  out.Add({"Total", "", gl.TotalDebits().Format(), gl.TotalCredits().Format()});
  out.Print(format);
  if (format == Format::Text) {
    std::printf("%s\n", gl.Heading().c_str());
    // The module's running balance is shown as the difference, and "(locked)" is appended when the
    // module reports the balances as locked.
    std::printf("Difference: %s%s\n", gl.RunningBalance().Format().c_str(),
                gl.Locked() ? "  (locked)" : "");
  }
  return 0;
}

int Set(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("ACCOUNT AMOUNT", 2, 2)
      .Flag("credit", "AMOUNT is a credit (a negative AMOUNT is one too)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli opening-balances set ACCOUNT AMOUNT [--credit]\n"
        "  Sets the beginning balance of an account: a debit, or a credit with --credit or a\n"
        "  negative AMOUNT. Warns when the balances no longer balance.\n%s",
        args.Help().c_str());
    return 0;
  }
  // Only the account text is trimmed; the amount text goes to AmountArg as entered.
  const std::string accountText = Trim(args.Positionals()[0]);
  Money amount = AmountArg("AMOUNT", args.Positionals()[1]);
  s.RequireAccess(kChartLabel);
  s.OpenCompany();
  names::TdmVendor lookup(s.Services());  // account numbers are read the way the names read them
  const auto* account = lookup.ChartAccountByText(accountText);
  if (account == nullptr)
    RefuseWith(s,
               Sprintf("ACCOUNT: '%s' is not an account of the chart of accounts.", accountText));
  TdmEnterOpeningBalances gl(s.Services());
  gl.Load();
  // With --credit the sign is dropped: "--credit -50" and "--credit 50" both call SetCredit with
  // 50. Without it the signed amount goes to SetBalance, so "-50" reaches the module as a negative
  // balance.
  const bool ok = args.Has("credit") ? gl.SetCredit(account->handle, amount.Abs())
                                     : gl.SetBalance(account->handle, amount);
  // Short-circuit order: when the set call fails, Save is never tried; either failure returns 1
  // without a message of its own here.
  if (!ok || !gl.Save()) return 1;
  std::printf("Beginning balance of %s: %s %s.\n", account->accountNumberStr.c_str(),
              amount.Abs().Format().c_str(),
              args.Has("credit") || amount.IsNegative() ? "credit" : "debit");
  return 0;
}

// The vendor is found by number, loaded, its opening balance replaced and saved; an unknown number
// and a record that does not load are refused with different messages.
int VendorOpening(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER AMOUNT", 2, 2);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli opening-balances vendor NUMBER AMOUNT\n"
        "  Sets a vendor's opening balance (what is owed to it at the opening date).\n%s",
        args.Help().c_str());
    return 0;
  }
  // The number is used exactly as typed, with no trimming, both for the lookup and in the
  // messages.
  const std::string number = args.Positionals()[0];
  const Money amount = AmountArg("AMOUNT", args.Positionals()[1]);
  s.RequireAccess(kVendorLabel);
  s.OpenCompany();
  names::TdmVendor dm(s.Services());
  const auto key = dm.FindByNumber(number);
  if (!key) RefuseWith(s, Sprintf("There is no vendor with the number '%s'.", number));
  auto v = dm.Load(*key);
  if (!v) RefuseWith(s, Sprintf("%s Vendor Not Found", number));
  // The signed amount is stored as given; there is no debit or credit choice as in set.
  v->openingBalance = amount;
  if (!dm.Save(*v)) return 1;
  std::printf("Opening balance of vendor %s: %s.\n", number.c_str(), amount.Format().c_str());
  return 0;
}

// A client's accounts and openingBalances are indexed alike; the command picks one index (slot)
// and writes the amount only there.
int ClientOpening(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER AMOUNT", 2, 2)
      .Option("account", "ACCOUNT", "the receivable account (needed when the client has several)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli opening-balances client NUMBER AMOUNT [--account ACCOUNT]\n"
        "  Sets a client's opening balance in one of its receivable accounts.\n%s",
        args.Help().c_str());
    return 0;
  }
  const std::string number = args.Positionals()[0];
  const Money amount = AmountArg("AMOUNT", args.Positionals()[1]);
  s.RequireAccess(kClientLabel);
  s.OpenCompany();
  names::TdmCustomer dm(s.Services());
  const auto key = dm.FindByNumber(number);
  if (!key) RefuseWith(s, Sprintf("There is no client with the number '%s'.", number));
  auto c = dm.Load(*key);
  if (!c) RefuseWith(s, "Client Not Found");
  // Each branch below either sets slot to a valid index or refuses or throws, so the write further
  // down never uses -1.
  int slot = -1;
  if (auto a = args.Get("account")) {
    const auto* e = dm.ChartAccountByText(Trim(*a));
    if (e == nullptr)
      RefuseWith(s, Sprintf("--account: '%s' is not an account of the chart of accounts.", *a));
    for (size_t i = 0; i < c->accounts.size(); ++i)
      if (c->accounts[i] == e->handle && slot < 0) slot = static_cast<int>(i);
    if (slot < 0)
      RefuseWith(s, Sprintf("--account: %s is not a receivable account of client %s.",
                            e->accountNumberStr, number));
  } else {
    // A zero handle marks an unused slot, and exactly one used slot must exist: accounts {12, 0,
    // 0} pick slot 0, while {12, 15, 0} gives a count of 2 and the usage error asking for
    // --account.
    int set = 0;
    for (size_t i = 0; i < c->accounts.size(); ++i)
      if (c->accounts[i] != 0) {
        ++set;
        slot = static_cast<int>(i);
      }
    if (set != 1)
      throw UsageError("client " + number + " has several receivable accounts: give --account");
  }
  // Written into openingBalances at the index of the chosen account, so the balance sits beside
  // its receivable account.
  c->openingBalances[static_cast<size_t>(slot)] = amount;
  if (!dm.Save(*c)) return 1;
  std::printf("Opening balance of client %s: %s.\n", number.c_str(), amount.Format().c_str());
  return 0;
}

int Lock(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("[vendors|clients]", 0, 1)
      .Flag("force", "lock the names' balances even when they do not agree with the accounts");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli opening-balances lock [vendors|clients [--force]] [--yes]\n"
        "  Without a kind: locks the beginning balances of the chart. With one: writes the\n"
        "  vendors' or clients' opening balances into the journal, once they agree with the\n"
        "  control accounts (--force: whatever the difference). Asks first; --yes answers.\n%s",
        args.Help().c_str());
    return 0;
  }
  if (args.Positionals().empty()) {
    // --force only concerns the names' reconciliation, so it is rejected when no kind is given.
    if (args.Has("force")) throw UsageError("--force goes with vendors or clients");
    s.RequireAccess(kChartLabel);
    s.OpenCompany();
    TdmEnterOpeningBalances gl(s.Services());
    gl.Load();
    if (!gl.Lock()) return 1;
    // The date printed is the one the module reports after its Lock succeeded.
    std::printf("Opening balances locked as of %s.\n", gl.AsOf().ToUs().c_str());
    return 0;
  }
  const auto kind = KindArg(args.Positionals().front());
  if (!kind) throw UsageError("lock takes vendors or clients");
  s.RequireAccess(*kind == OpeningKind::Payables ? kVendorLabel : kClientLabel);
  s.OpenCompany();
  TdmReconcileOpeningBalances r(s.Services(), *kind);
  // CheckBeforeOpening runs before any data is loaded; when it fails, the command returns 1.
  if (!r.CheckBeforeOpening()) return 1;
  // The windows offer the reconciliation only while the balances are unlocked.
  if (r.AlreadyLocked())
    RefuseWith(
        s, std::string(*kind == OpeningKind::Payables ? banking::opening_messages::kVendorsLocked
                                                      : banking::opening_messages::kClientsLocked));
  // Load must precede ForceLock and CanLock, since both work on the loaded reconciliation.
  r.Load();
  // ForceLock is applied before CanLock is asked, so --force takes effect on the CanLock test that
  // follows; without it, CanLock answering false refuses with the not-reconciled message.
  if (args.Has("force")) r.ForceLock();
  if (!r.CanLock()) RefuseWith(s, std::string(banking::opening_messages::kNotReconciled));
  // Per the message below, a successful Lock both writes the names' opening balances to the
  // journal and locks them; a failed one returns 1.
  if (!r.Lock()) return 1;
  std::printf("%s opening balances written to the journal and locked.\n",
              *kind == OpeningKind::Payables ? "Vendor" : "Client");
  return 0;
}

}  // namespace

// Each entry is group, subcommand, one-line summary and handler, all five commands under
// "opening-balances".
void RegisterOpeningCommands(CommandTable& table) {
  const std::string g = "opening-balances";
  table.Add({g, "show", "the beginning balances, or the names' reconciliation", Show});
  table.Add({g, "set", "set the beginning balance of an account", Set});
  table.Add({g, "vendor", "set a vendor's opening balance", VendorOpening});
  table.Add({g, "client", "set a client's opening balance", ClientOpening});
  table.Add({g, "lock", "lock the beginning balances, or the vendors' or clients'", Lock});
}

}  // namespace mb::cli
