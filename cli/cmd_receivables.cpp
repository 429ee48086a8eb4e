// enter invoice | invoices | enter deposit | receipts --undeposited: client billing and
// deposits through the data modules of their windows, under the windows' access labels.
#include "cli/cli.h"
#include "cli/entry_allocation.h"
#include "core/format.h"
#include "entry/dm_client_billing.h"
#include "entry/dm_deposits.h"

namespace mb::cli {

namespace {

// Access labels: 'P' gates invoice entry and the invoice list; 'Q' gates deposits and the
// undeposited-receipts list.
constexpr char kClientBillingLabel = 'P';
constexpr char kMakeDepositLabel = 'Q';

// Unlike the receipt command's line, the amount is kept as text here and parsed by EnterInvoice.
// ParseLine therefore checks only the colon layout.
struct LineArg {
  std::string account, amount, description;
};

// "ACCOUNT:AMOUNT[:DESCRIPTION]"; the description may hold further colons.
LineArg ParseLine(const std::string& text) {
  const auto first = text.find(':');
  if (first == std::string::npos)
    throw UsageError("--line '" + text + "' must be ACCOUNT:AMOUNT[:DESCRIPTION]");
  LineArg l;
  l.account = text.substr(0, first);
  const auto second = text.find(':', first + 1);
  l.amount =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) l.description = text.substr(second + 1);
  return l;
}

// Money rendered in Plain style for the table columns and the deposit total.
std::string Plain(Money m) { return m.Format(Money::Style::Plain); }

int EnterInvoice(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("client", "NAME", "the client, by number or name")
      .Option("date", "DATE", "the invoice's date, mm/dd/yyyy or YYYY-MM-DD")
      .Option("ref", "R", "the reference number")
      .Option("terms", "NAME", "payment terms (default: the client's)")
      .Option("ar-account", "ACCOUNT", "the receivable account (default: the client's first)")
      .Option("memo", "TEXT", "the invoice's memo")
      .Option("line", "ACCOUNT:AMOUNT[:DESCRIPTION]", "an account credited with the amount", true)
      .Option("allocate", kAllocateValue, kAllocateHelp, true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli enter invoice --client NAME --date DATE [--ref R] [--terms NAME]\n"
        "         [--ar-account ACCOUNT] [--memo TEXT] --line ACCOUNT:AMOUNT[:DESCRIPTION] ...\n"
        "         [--allocate SET:AMOUNT ...]\n"
        "Bills a client as the Revenue Journal window does: the receivable account is debited\n"
        "with the sum of the lines, each line's account credited. Prints the invoice's handle\n"
        "and due date. Reusing a reference for the same client is refused unless --yes\n"
        "answers the window's question.\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("client")) throw UsageError("--client is required");
  if (!args.Get("date")) throw UsageError("--date is required");
  // Either --line or --allocate alone is enough to bill a client.
  if (args.All("line").empty() && args.All("allocate").empty())
    throw UsageError("at least one --line or --allocate is required");
  const std::vector<AllocateArg> allocations = ParseAllocateArgs(args, false);
  const Date date = ParseDateArg("--date", *args.Get("date"));
  if (auto ref = args.Get("ref")) CheckTextArg("--ref", "Reference", *ref, 15);
  if (auto memo = args.Get("memo")) CheckTextArg("--memo", "Memo", *memo, 200);
  std::vector<LineArg> lines;
  // Parallel to lines: amounts[i] is the parsed amount of lines[i]. An unparsable amount is
  // refused before the company is opened.
  std::vector<Money> amounts;
  for (const auto& l : args.All("line")) {
    lines.push_back(ParseLine(l));
    CheckTextArg("--line", "Memo", lines.back().description, 50);
    const auto amount = Money::Parse(lines.back().amount);
    if (!amount) throw UsageError("--line: '" + lines.back().amount + "' is not an amount.");
    amounts.push_back(*amount);
  }

  s.RequireAccess(kClientBillingLabel);
  s.OpenCompany();
  entry::TdmRevenueJournal dm(s.Services());
  // The module must be opened before its Find lookups are used. A refusal there ends the command
  // with nothing entered.
  if (!dm.Open(0)) throw Refused();
  // Everything is resolved before the invoice is touched.
  const int64_t client = dm.FindClient(*args.Get("client"));
  if (client == 0) throw Error("--client: '" + *args.Get("client") + "' is not a client.");
  // FindClient returned a non-zero key, and the resolved client record is expected to exist.
  const entry::BillingClient& c = *dm.Client(client);
  int64_t account = 0;
  if (auto a = args.Get("ar-account")) {
    account = dm.FindReceivableAccount(*a);
    if (account == 0)
      throw Error("--ar-account: '" + *a + "' is not an active receivable account.");
    // A valid receivable account is still refused when it is not among this client's accounts.
    if (!c.Holds(account))
      throw Error("--ar-account: '" + *a + "' is not one of " + c.name + "'s receivable accounts.");
  } else {
    // Picks the first of the client's accounts that is positive and listed among the module's
    // receivable accounts; account == 0 keeps the first hit. For accounts {0, 12, 15} where 12 is
    // not listed, 15 is chosen.
    for (int64_t a : c.accounts)
      if (account == 0 && a > 0 && dm.ReceivableAccounts().Locate("hAccount", {Value(a)}))
        account = a;
    if (account == 0) throw Error("--client: " + c.name + " has no active receivable account.");
  }
  int64_t terms = 0;
  if (auto t = args.Get("terms")) {
    terms = dm.FindTerms(*t);
    if (terms == 0) throw Error("--terms: '" + *t + "' is not a payment term.");
  }
  std::vector<int64_t> lineAccounts;
  // The invoice total is summed from the given lines plus any allocated shares, then written as
  // AmountDue after the lines.
  Money total;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t a = dm.FindAccount(lines[i].account);
    if (a == 0)
      throw Error("--line: '" + lines[i].account +
                  "' is not an active account an invoice line may credit.");
    lineAccounts.push_back(a);
    total += amounts[i];
  }
  // Each name found is checked with FindAccount, the same test used for the lines.
  for (const auto& [a, amount] : AllocatedLines(
           s, allocations, [&](const std::string& n) { return dm.FindAccount(n); },
           "an invoice line may credit")) {
    lineAccounts.push_back(a);
    amounts.push_back(amount);
    // The empty LineArg keeps lines aligned with lineAccounts and amounts; allocated lines carry
    // no description.
    lines.push_back({});
    total += amount;
  }

  // The receivable account is written only when it differs from the control row's current value.
  if (dm.mdControl().FieldByName("hAccountsReceivable").AsInteger() != account)
    dm.SetHeaderValue("hAccountsReceivable", Value(account));
  dm.SetHeaderValue("hClient", Value(client));
  // A refused client (inactive) was told and emptied.
  if (dm.mdControl().FieldByName("hClient").AsInteger() != client) throw Refused();
  dm.SetHeaderValue("DateOfTransaction", Value(date));
  if (dm.GetTransactionDate() != date) throw Refused();
  if (auto ref = args.Get("ref")) dm.SetHeaderValue("Reference", Value(*ref));
  if (auto memo = args.Get("memo")) dm.SetHeaderValue("Memo", Value(*memo));
  if (terms != 0) dm.SetHeaderValue("hTerms", Value(terms));
  // The lines are given whole: none takes the amount due or a remainder.
  dm.Interactive = false;
  for (size_t i = 0; i < lines.size(); ++i)
    dm.AddLine(lineAccounts[i], amounts[i], lines[i].description);
  // Lines of 100.00 and 50.00 plus an allocated 25.00 give AmountDue 175.00.
  dm.SetHeaderValue("AmountDue", Value(total));
  dm.Interactive = true;
  if (!dm.SaveIfNeeded() || dm.LastSaved() == 0) throw Refused();
  // The due date printed comes from the saved invoice, so it reflects the terms given or the
  // client's default.
  std::printf("%lld %s\n", static_cast<long long>(dm.LastSaved()),
              dm.LastSavedDueDate().ToUs().c_str());
  return 0;
}

int Invoices(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("client", "NAME", "only this client's invoices")
      .Flag("open", "only invoices with a balance")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli invoices [--client NAME] [--open] [--format F]\n"
        "Lists the clients' invoices (and opening balances and unapplied credits) with what\n"
        "was billed, received and is still due. Deposits of the receipts change nothing here.\n"
        "%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.RequireAccess(kClientBillingLabel);
  s.OpenCompany();
  entry::TdmRevenueJournal dm(s.Services());
  dm.LoadLookups();
  // Holds at most one key; when it is empty, the list covers every client.
  std::vector<int64_t> clients;
  if (auto name = args.Get("client")) {
    const int64_t key = dm.FindClient(*name);
    if (key == 0) throw Error("--client: '" + *name + "' is not a client.");
    clients.push_back(key);
  }
  Output out({"Transaction", "Client", "Date", "Reference", "Account", "Invoiced", "Received",
              "Balance", "Due"});
  // Falls back to the raw account handle as text when the account is not found among the
  // receivable accounts.
  auto accountText = [&](int64_t a) {
    const Value v = dm.ReceivableAccounts().Lookup("hAccount", {Value(a)}, "AccountNumberStr");
    return v.IsEmpty() ? std::to_string(a) : v.AsString();
  };
  auto list = [&](int64_t key) {
    // A client key without a record prints an empty name rather than failing.
    const entry::BillingClient* c = dm.Client(key);
    for (const auto& b : entry::ClientInvoiceBalances(s.Services(), key)) {
      // --open keeps only rows whose Open() is true and drops the rest.
      if (args.Has("open") && !b.Open()) continue;
      out.Add({std::to_string(b.transaction), c ? c->name : "", b.date.ToUs(), b.reference,
               b.account ? accountText(b.account) : "", Plain(b.invoiced), Plain(b.received),
               Plain(b.Balance()), b.invoiced.IsZero() ? "" : b.dateDue.ToUs()});
    }
  };
  if (clients.empty()) {
    for (const int64_t key : dm.ClientKeys()) list(key);
  } else {
    list(clients.front());
  }
  out.Print(format);
  return 0;
}

int EnterDeposit(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("bank", "ACCOUNT", "the bank account deposited into")
      .Option("date", "DATE", "the deposit's date")
      .Option("ref", "R", "the deposit's reference (up to 9 characters)")
      .Flag("all", "deposit every undeposited receipt")
      .Option("receipt", "HANDLE_OR_REF", "a receipt to deposit, by handle or reference", true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli enter deposit --bank ACCOUNT --date DATE [--ref R]\n"
        "         (--all | --receipt HANDLE_OR_REF ...)\n"
        "Moves undeposited receipts into a bank account as the Deposit window does: one line\n"
        "per receipt debits the bank and credits the receipt's undeposited-funds account.\n"
        "Prints the deposit's handle and total.\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("bank")) throw UsageError("--bank is required");
  if (!args.Get("date")) throw UsageError("--date is required");
  const auto receipts = args.All("receipt");
  // Exactly one of the two modes is required: --all with --receipt, or neither, is refused. For
  // --all alone the test is true == false, so the command goes on.
  if (args.Has("all") == !receipts.empty())
    throw UsageError("give either --all or at least one --receipt");
  const Date date = ParseDateArg("--date", *args.Get("date"));
  if (auto ref = args.Get("ref")) CheckTextArg("--ref", "Reference", *ref, 9);

  s.RequireAccess(kMakeDepositLabel);
  s.OpenCompany();
  entry::TdmDeposits dm(s.Services());
  // The selection is started before the bank is resolved; everything up to AcceptSelection must
  // happen in this order.
  if (!dm.StartSelection()) throw Refused();
  const int64_t bank = dm.FindBankAccount(*args.Get("bank"));
  if (bank == 0) throw Error("--bank: '" + *args.Get("bank") + "' is not an active bank account.");
  if (dm.ReceiptCount() == 0) throw Error("There is no undeposited receipt.");
  if (args.Has("all")) {
    dm.SelectAll();
  } else {
    for (const auto& r : receipts)
      if (dm.SelectReceipt(r) == 0) throw Error("--receipt: no undeposited receipt '" + r + "'.");
  }
  // The header is set only after the selection is accepted, and the date is read back to detect a
  // refusal.
  if (!dm.AcceptSelection()) throw Refused();
  dm.SetHeaderValue("hBankAccount", Value(bank));
  dm.SetHeaderValue("DateOfTransaction", Value(date));
  if (dm.GetTransactionDate() != date) throw Refused();
  if (auto ref = args.Get("ref")) dm.SetHeaderValue("Reference", Value(*ref));
  if (!dm.SaveDeposit() || dm.LastSaved() == 0) throw Refused();
  std::printf("%lld %s\n", static_cast<long long>(dm.LastSaved()),
              Plain(dm.HeaderAmount()).c_str());
  return 0;
}

int Receipts(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Flag("undeposited", "the receipts not deposited yet")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli receipts --undeposited [--format F]\n"
        "Lists the receipts a deposit would offer: one row per receipt and undeposited-funds\n"
        "account, with its handle, date, reference, payer and amount.\n%s",
        args.Help().c_str());
    return 0;
  }
  // The flag is required even though it is the only listing this command offers.
  if (!args.Has("undeposited")) throw UsageError("--undeposited is required");
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.RequireAccess(kMakeDepositLabel);
  s.OpenCompany();
  entry::TdmDeposits dm(s.Services());
  // The undeposited list must be loaded before mdUndeposited is walked from its first row to Eof.
  dm.LoadUndeposited();
  Output out({"Transaction", "Date", "Reference", "Received From", "Amount"});
  auto& list = dm.mdUndeposited();
  list.First();
  while (!list.Eof()) {
    out.Add({list.FieldByName("hThisTransaction").AsString(),
             list.FieldByName("DateOfTransaction").AsDate().ToUs(),
             list.FieldByName("Reference").AsString(), list.FieldByName("ReceivedFrom").AsString(),
             Plain(list.FieldByName("Amount").AsMoney())});
    list.Next();
  }
  out.Print(format);
  return 0;
}

}  // namespace

void RegisterReceivablesCommands(CommandTable& table) {
  table.Add({"enter", "invoice", "bill a client", EnterInvoice});
  table.Add({"invoices", "", "list clients' invoices with their balances", Invoices});
  table.Add({"enter", "deposit", "deposit undeposited receipts into a bank account", EnterDeposit});
  table.Add({"receipts", "", "list the undeposited receipts (--undeposited)", Receipts});
}

}  // namespace mb::cli
