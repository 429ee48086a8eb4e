// enter receipt: a client payment against open invoices, or a cash receipt from any payer,
// through the data module of the Cash Receipts window.
#include "cli/cli.h"
#include "cli/entry_allocation.h"
#include "core/format.h"
#include "entry/dm_cash_receipts.h"

namespace mb::cli {

namespace {

// Access label checked by EnterReceipt before the company is opened; the same letter must gate the
// Cash Receipts window.
constexpr char kCashReceiptsLabel = 'L';

// One --apply value after parsing: the invoice reference to find among the client's open invoices,
// and an optional amount.
struct Applied {
  std::string reference;
  std::optional<Money> amount;  // none: the balance due
};

// "INVOICE_REF[:AMOUNT]": a last part that reads as an amount is the amount; a reference
// may itself hold colons.
Applied ParseApply(const std::string& text) {
  // Without a colon the whole text is the reference and the amount stays empty, so the invoice's
  // balance due is used later.
  Applied a{text, std::nullopt};
  // The split is at the last colon and everything after it must parse as an amount, else
  // UsageError; "A:B:12.50" gives reference "A:B" and amount 12.50.
  const auto colon = text.rfind(':');
  if (colon != std::string::npos) {
    const std::string tail = text.substr(colon + 1);
    const auto amount = Money::Parse(tail);
    if (!amount) throw UsageError("--apply: '" + tail + "' is not an amount.");
    a.reference = text.substr(0, colon);
    a.amount = *amount;
  }
  // Checked after the split, so ":5" (empty reference before the colon) and an empty value are
  // both refused.
  if (a.reference.empty()) throw UsageError("--apply '" + text + "' must be INVOICE_REF[:AMOUNT]");
  return a;
}

struct LineArg {
  std::string account, description;
  Money amount;
};

// "ACCOUNT:AMOUNT[:DESCRIPTION]"; the description may hold further colons.
LineArg ParseLine(const std::string& text) {
  // The first colon ends the account; the second, if any, ends the amount. "4000:25.00:Fees: misc"
  // gives account "4000", amount "25.00" and description "Fees: misc".
  const auto first = text.find(':');
  if (first == std::string::npos)
    throw UsageError("--line '" + text + "' must be ACCOUNT:AMOUNT[:DESCRIPTION]");
  const auto second = text.find(':', first + 1);
  const std::string amount =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const auto parsed = Money::Parse(amount);
  if (!parsed) throw UsageError("--line: '" + amount + "' is not an amount.");
  LineArg l{text.substr(0, first), {}, *parsed};
  if (second != std::string::npos) l.description = text.substr(second + 1);
  return l;
}

// The row of the client's open invoice with that reference.
void LocateInvoice(store::MemTable& invoices, const std::string& reference,
                   const std::string& client) {
  // Every row is scanned and matches are counted, because a reference alone may name more than one
  // open invoice; only an exact single match is accepted.
  int found = 0;
  int64_t handle = 0;
  for (invoices.First(); !invoices.Eof(); invoices.Next())
    if (invoices.FieldByName("Reference").AsString() == reference) {
      ++found;
      handle = invoices.FieldByName("hSourceTransaction").AsInteger();
    }
  if (found == 0) throw Error(Sprintf("--apply: %s has no open invoice '%s'.", client, reference));
  if (found > 1)
    throw Error(Sprintf("--apply: %s has %d open invoices '%s'; pay them in the window.", client,
                        found, reference));
  // The scan leaves the cursor at Eof, so the single match is located again by its
  // source-transaction handle. The caller then reads BalanceDue and sets the amount on this
  // current row.
  invoices.Locate("hSourceTransaction", {Value(handle)});
}

int EnterReceipt(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("date", "DATE", "the receipt's date, mm/dd/yyyy or YYYY-MM-DD")
      .Option("undeposited", "ACCOUNT",
              "the undeposited funds account received into (default: the first one)")
      .Option("client", "NAME", "a client paying open invoices (name or client number)")
      .Option("apply", "INVOICE_REF[:AMOUNT]",
              "an open invoice of the client and the amount received on it (default: its balance)",
              true)
      .Option("payer", "NAME", "who paid a cash receipt (a new name is added as an other name)")
      .Option("line", "ACCOUNT:AMOUNT[:DESCRIPTION]", "a cash receipt's line", true)
      .Option("allocate", kAllocateValue, kAllocateHelp, true)
      .Option("ref", "R", "the receipt's reference")
      .Option("amount", "A", "the receipt's amount (default: the sum received)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli enter receipt --date DATE [--undeposited ACCOUNT]\n"
        "         (--client NAME --apply INVOICE_REF[:AMOUNT] ... |\n"
        "          [--payer NAME] --line ACCOUNT:AMOUNT[:DESCRIPTION] ... [--allocate SET:AMOUNT "
        "...])\n"
        "         [--ref R] [--amount A]\n"
        "Saves a receipt as the Cash Receipts window does and prints its handle and reference.\n"
        "A client payment credits each invoice's receivable account; a cash receipt credits its\n"
        "lines' accounts (never a receivables or payables control account). The window's\n"
        "questions (reusing a reference, adding a new payer, taking an invoice's balance in\n"
        "place of an overpayment) are answered Yes by --yes, else No.\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("date")) throw UsageError("--date is required");
  // The two modes are exclusive: --client with --apply makes a client payment, while --payer,
  // --line or --allocate make a cash receipt. The checks below refuse any mix and any empty mode.
  const bool clientPayment = args.Get("client").has_value();
  const bool byLines = !args.All("line").empty() || !args.All("allocate").empty();
  if (clientPayment && (args.Get("payer") || byLines))
    throw UsageError("--client takes --apply; --payer and --line make a cash receipt");
  if (clientPayment && args.All("apply").empty())
    throw UsageError("a client payment needs at least one --apply");
  if (!clientPayment && !byLines)
    throw UsageError("give --client with --apply, or --line for a cash receipt");
  if (!clientPayment && !args.All("apply").empty()) throw UsageError("--apply needs --client");
  // All arguments are parsed and length-checked (reference 15, payer 100, line description 50)
  // before any access check or company open, so usage errors cost nothing.
  const Date date = ParseDateArg("--date", *args.Get("date"));
  if (auto ref = args.Get("ref")) CheckTextArg("--ref", "Reference", *ref, 15);
  if (auto payer = args.Get("payer")) CheckTextArg("--payer", "Name", *payer, 100);
  std::optional<Money> amount;
  if (auto a = args.Get("amount")) {
    amount = Money::Parse(*a);
    if (!amount) throw UsageError("--amount: '" + *a + "' is not an amount.");
  }
  std::vector<Applied> applied;
  for (const auto& a : args.All("apply")) applied.push_back(ParseApply(a));
  const std::vector<AllocateArg> allocations = ParseAllocateArgs(args, false);
  std::vector<LineArg> lines;
  for (const auto& l : args.All("line")) {
    lines.push_back(ParseLine(l));
    CheckTextArg("--line", "Description", lines.back().description, 50);
  }

  // The access right is required before the company is opened, and LoadLookups must run before any
  // Find call below resolves a name.
  s.RequireAccess(kCashReceiptsLabel);
  s.OpenCompany();
  entry::TdmCashReceipts dm(s.Services());
  dm.LoadLookups();
  // Everything named is resolved before the receipt is started.
  int64_t undeposited = 0;
  // With no --undeposited, hBank is left unset, so the module's default account is kept; only an
  // empty list of undeposited accounts is refused.
  if (auto u = args.Get("undeposited")) {
    undeposited = dm.FindUndeposited(*u);
    if (undeposited == 0)
      throw Error("--undeposited: '" + *u + "' is not an undeposited funds account.");
  } else if (dm.UndepositedAccounts().IsEmpty()) {
    throw Error(std::string(entry::receipt_text::kNoUndepositedAccount));
  }
  int64_t client = 0;
  if (clientPayment) {
    client = dm.FindPayer(*args.Get("client"));
    // FindPayer may resolve a name that is not a client, so the key must also be found in the
    // module's client list.
    if (client == 0 || !dm.Clients().Locate("hName", {Value(client)}))
      throw Error("--client: '" + *args.Get("client") + "' is not a client.");
  }
  // Parallel to lines: accounts[i] belongs to lines[i]. Allocated shares are appended to both
  // vectors with an empty description, keeping the indices aligned for the AddLine loop.
  std::vector<int64_t> accounts;
  for (const auto& l : lines) {
    const int64_t account = dm.FindLineAccount(l.account);
    if (account == 0)
      throw Error("--line: '" + l.account +
                  "' is not an active account a cash receipt may credit (receivables and "
                  "payables control accounts are not).");
    accounts.push_back(account);
  }
  for (const auto& [account, share] : AllocatedLines(
           s, allocations, [&](const std::string& n) { return dm.FindLineAccount(n); },
           "a cash receipt may credit")) {
    accounts.push_back(account);
    lines.push_back(LineArg{{}, {}, share});
  }

  // The receipt is started only after every name has resolved. A failure above therefore leaves no
  // open transaction.
  dm.OpenTransaction(0);
  dm.SetHeaderValue("DateOfTransaction", Value(date));
  // A refused date was told and replaced: nothing is saved on another date.
  if (dm.GetTransactionDate() != date) throw Refused();
  // Header fields are set in order: date, bank, reference, then the client or payer. Each setter
  // may refuse, and each refusal is detected by reading the value back.
  if (undeposited != 0) dm.SetHeaderValue("hBank", Value(undeposited));
  if (auto ref = args.Get("ref")) dm.SetHeaderValue("Reference", Value(*ref));
  if (clientPayment) {
    dm.SetHeaderValue("hClient", Value(client));
    if (dm.Client() != client) throw Refused();  // inactive: told by the module
    for (const auto& a : applied) {
      // The invoice list is read after hClient is set, and each --apply is located and applied in
      // turn on that list.
      store::MemTable& invoices = dm.mdInvoices();
      LocateInvoice(invoices, a.reference, *args.Get("client"));
      dm.SetInvoiceAmount(a.amount ? *a.amount : invoices.FieldByName("BalanceDue").AsMoney());
    }
    // Without --amount the client payment's header amount is left as the module holds it; the cash
    // receipt branch sets it explicitly.
    if (amount) dm.SetHeaderValue("Amount", Value(*amount));
  } else {
    if (auto payer = args.Get("payer"))
      if (!dm.SetPayerName(*payer)) throw Refused();
    // Lines of 100.00 and 25.50 give an Amount of 125.50 unless --amount overrides it.
    Money sum;
    for (const auto& l : lines) sum += l.amount;
    dm.SetHeaderValue("Amount", Value(amount ? *amount : sum));
    for (size_t i = 0; i < lines.size(); ++i)
      if (!dm.AddLine(accounts[i], lines[i].amount, lines[i].description)) throw Refused();
  }
  // A save that reports success but yields no handle is still treated as refused.
  if (!dm.SaveIfNeeded() || dm.LastSaved() == 0) throw Refused();
  std::printf("%lld %s\n", static_cast<long long>(dm.LastSaved()), dm.LastSavedReference().c_str());
  return 0;
}

}  // namespace

void RegisterReceiptCommands(CommandTable& table) {
  // Registered as the two-word command "enter receipt".
  table.Add({"enter", "receipt", "save a client payment or a cash receipt", EnterReceipt});
}

}  // namespace mb::cli
