// enter check | void check | bills | pay-bills: checks and the vendors' open bills through
// the data modules of the Cash Disbursements and Pay Bills windows.
#include "cli/cli.h"
#include "cli/entry_allocation.h"
#include "cli/report_output.h"
#include "core/format.h"
#include "entry/dm_write_checks.h"
#include "entry/invoices_due.h"
#include "reports/invoices_due_report.h"

namespace mb::cli {

namespace {

using entry::TdmWriteChecks;

// Access right passed to `RequireAccess` by `enter check` and `void check`; `kPayBillsLabel` is
// the right checked by `bills`, `pay-bills` and `report invoices-due`.
constexpr char kCashDisbursementsLabel = 'M';
constexpr char kPayBillsLabel = 'R';
// `JoinAddress` rejects more `--address` lines than this, before any single line is checked.
constexpr size_t kAddressLines = 4;

// Holds the three text parts of one `--line` before the account is looked up and the amount
// parsed; `description` stays empty when the text has no second colon.
struct LineArg {
  std::string account, amount, description;
};

// "ACCOUNT:AMOUNT[:DESCRIPTION]"; the description may hold further colons.
LineArg ParseLine(const std::string& text) {
  // Only the first colon ends the account and only the second ends the amount. For example,
  // "6100:25.00:rent: May" gives account "6100", amount "25.00" and description "rent: May".
  // "6100:25.00" leaves `second` at npos, so the amount runs to the end and the description stays
  // empty.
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

// Shared by `--line` and `--pay-bill`: it rejects text that does not parse, a negative amount or
// zero, and prefixes the message with the option's name.
Money ParseAmount(const std::string& option, const std::string& text) {
  const auto amount = Money::Parse(text);
  if (!amount || amount->IsNegative() || amount->IsZero())
    throw UsageError(option + ": '" + text + "' is not an amount greater than zero.");
  return *amount;
}

// "REFERENCE[:AMOUNT]" of --pay-bill; the amount is split off the last colon only when it
// reads as one, so an invoice number may hold colons.
std::pair<std::string, std::optional<Money>> ParseBillRef(const std::string& option,
                                                          const std::string& text) {
  // The tail after the last colon is only tested with `Money::Parse`; when it parses,
  // `ParseAmount` still rejects zero or negatives, so such a tail throws instead of falling back
  // into the reference. When the tail does not parse, the whole text, colons included, is the
  // reference and the amount stays unset.
  const auto colon = text.rfind(':');
  if (colon != std::string::npos && Money::Parse(text.substr(colon + 1)))
    return {text.substr(0, colon), ParseAmount(option, text.substr(colon + 1))};
  return {text, std::nullopt};
}

// Lines are joined with "\n" in the order given; an empty vector yields an empty string.
std::string JoinAddress(const std::vector<std::string>& lines) {
  if (lines.size() > kAddressLines)
    throw UsageError("--address (Address) can be given at most four times");
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    CheckTextArg("--address", "Address", lines[i], 0);
    if (i > 0) joined += "\n";
    joined += lines[i];
  }
  return joined;
}

// `FindBank` returns 0 for a name it does not know, and 0 is treated as not found. This is an
// `Error`, not a `UsageError`, because it is only known once the company is open.
int64_t BankArg(TdmWriteChecks& dm, const std::string& text) {
  const int64_t bank = dm.FindBank(Trim(text));
  if (bank == 0) throw Error("--bank: '" + text + "' is not a bank account.");
  return bank;
}

// Every option is checked and parsed before the company is opened, every name is resolved before
// the data module is filled, and the check is then set up in a fixed order (open, bank, date,
// number, payee, memo, address, lines or bills) and saved once.
int EnterCheck(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("bank", "ACCOUNT", "the bank account the check is drawn on")
      .Flag("to-be-printed", "leave the check to be printed (no bank and number yet)")
      .Option("date", "DATE", "the check's date, mm/dd/yyyy or YYYY-MM-DD")
      .Option("number", "N", "the check number (default: the bank's next number)")
      .Option("payee", "NAME",
              "the payee (a name not yet known is added as an other name "
              "after the question, --yes answers)")
      .Option("memo", "TEXT", "the memo printed on the check")
      .Option("address", "LINE",
              "a line of the address for this check (at most four); --yes also makes it the "
              "payee's address",
              true)
      .Option("line", "ACCOUNT:AMOUNT[:DESCRIPTION]", "a distribution line", true)
      .Option("allocate", kAllocateValue, kAllocateHelp, true)
      .Option("pay-bill", "REFERENCE[:AMOUNT]",
              "a bill of the vendor to pay (default: its whole balance)", true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli enter check --bank ACCOUNT|--to-be-printed --date DATE [--number N]\n"
        "         --payee NAME [--memo TEXT] [--address LINE ...]\n"
        "         (--line ACCOUNT:AMOUNT[:DESCRIPTION] ... [--allocate SET:AMOUNT ...]\n"
        "          | --pay-bill REFERENCE[:AMOUNT] ...)\n"
        "Saves a check as the Cash Disbursements window does and prints its handle and check\n"
        "number. The check's amount is the sum of its lines. A bill paid above its balance is\n"
        "paid its balance.\n%s",
        args.Help().c_str());
    return 0;
  }
  const bool toBePrinted = args.Has("to-be-printed");
  // Equal values mean both options were given or neither was; either way it is rejected.
  if (toBePrinted == args.Has("bank")) throw UsageError("give either --bank or --to-be-printed");
  if (toBePrinted && args.Has("number"))
    throw UsageError("--number cannot be given for a check to be printed");
  if (!args.Get("date")) throw UsageError("--date is required");
  if (!args.Get("payee")) throw UsageError("--payee is required");
  // `--allocate` counts as line mode, so exactly one of line mode and bill mode must be chosen.
  const bool byLines = !args.All("line").empty() || !args.All("allocate").empty();
  const bool byBills = !args.All("pay-bill").empty();
  if (byLines == byBills)
    throw UsageError("give either --line ... (or --allocate ...) or --pay-bill ...");
  const std::vector<AllocateArg> allocations = ParseAllocateArgs(args, false);
  const Date date = ParseDateArg("--date", *args.Get("date"));
  const std::string payeeName = Trim(*args.Get("payee"));
  CheckTextArg("--payee", "Payee", payeeName, 100);
  if (auto n = args.Get("number")) CheckTextArg("--number", "Ref No", *n, 15);
  if (auto memo = args.Get("memo")) CheckTextArg("--memo", "Memo", *memo, 200);
  // Without `--address` this stays empty, and the data module's address is then never set.
  const std::optional<std::string> address =
      args.Has("address") ? std::optional(JoinAddress(args.All("address"))) : std::nullopt;
  std::vector<LineArg> lines;
  std::vector<std::pair<std::string, std::optional<Money>>> bills;
  for (const auto& l : args.All("line")) {
    lines.push_back(ParseLine(l));
    CheckTextArg("--line", "Description", lines.back().description, 50);
  }
  for (const auto& b : args.All("pay-bill")) bills.push_back(ParseBillRef("--pay-bill", b));

  // The access right is checked before the company's data is opened.
  s.RequireAccess(kCashDisbursementsLabel);
  s.OpenCompany();
  TdmWriteChecks dm(s.Services());
  // Everything named is found before anything is stored.
  const int64_t bank = toBePrinted ? 0 : BankArg(dm, *args.Get("bank"));
  // Kept in step with `lines`: entry i of `resolved` uses the description in `lines[i]` when the
  // lines are added.
  std::vector<std::pair<int64_t, Money>> resolved;
  for (const auto& l : lines) {
    const int64_t account = dm.FindDistributionAccount(Trim(l.account));
    if (account == 0)
      throw Error("--line: '" + l.account + "' is not an account a check may be distributed to.");
    resolved.emplace_back(account, ParseAmount("--line", l.amount));
  }
  // Each allocated line is appended to `resolved` with an empty `LineArg` in `lines`, so both
  // vectors keep the same length for the loop at the end, and allocated lines carry no
  // description.
  for (const auto& line : AllocatedLines(
           s, allocations, [&](const std::string& n) { return dm.FindDistributionAccount(n); },
           "a check may be distributed to")) {
    resolved.push_back(line);
    lines.push_back({});
  }
  // Handle 0 opens a new check; `VoidCheck` passes the handle of an existing one instead.
  if (!dm.Open(0)) throw Refused();
  if (toBePrinted) {
    // Only switching to to-be-printed is checked for failure; the bank path sets its values
    // without testing a result.
    if (!dm.SetToBePrinted(true)) throw Refused();
  } else {
    dm.SetToBePrinted(false);
    dm.SetBank(bank);
  }
  dm.SetDate(date);
  // The date is read back because the data module may reject it and put another in its place; any
  // difference counts as a refusal.
  if (dm.GetTransactionDate() != date) throw Refused();  // told and replaced
  if (auto n = args.Get("number")) dm.SetReference(*n);

  // A payee not found is added through `AddTypedPayee`, which the `--payee` help ties to a
  // question that `--yes` answers; a known payee is selected with `SetPayee`.
  int64_t payee = dm.FindPayee(payeeName);
  if (payee == 0) {
    if (!dm.AddTypedPayee(payeeName)) throw Refused();
  } else if (!dm.SetPayee(payee)) {
    throw Refused();
  }
  // Reading `hPayee` back from the header covers both paths, because either call can return
  // success and still leave no payee.
  payee = dm.mdHeader().FieldByName("hPayee").AsInteger();
  if (payee == 0) throw Refused();  // an inactive vendor, with its message
  if (auto memo = args.Get("memo")) dm.SetMemo(*memo);
  if (address) dm.SetAddress(*address);

  if (byBills) {
    // Bill mode needs a payee whose bills the module shows. A missing amount in a `--pay-bill` is
    // passed on as empty, which the help describes as paying the bill's whole balance.
    if (!dm.ShowsBills()) throw Error("--pay-bill: '" + payeeName + "' is not a vendor.");
    for (const auto& [reference, amount] : bills)
      if (!dm.PayInvoice(reference, amount))
        throw Error("--pay-bill: '" + reference + "' is not an open bill of " + payeeName + ".");
  } else {
    // The check's amount is set to the sum before its lines are added. For example, lines of 40.00
    // and 60.00 give `SetAmount(100.00)` followed by two `AddLine` calls.
    Money total;
    for (const auto& r : resolved) total += r.second;
    dm.SetAmount(total);
    for (size_t i = 0; i < lines.size(); ++i)
      dm.AddLine(resolved[i].first, resolved[i].second, lines[i].description);
  }
  // An empty result means every required field has a value; otherwise it names the first missing
  // one.
  if (const std::string missing = dm.MissingRequiredField(); !missing.empty())
    throw Error(missing + " must have a value.");
  // A save that reports success but yields handle 0 is still treated as refused.
  if (!dm.Save() || dm.LastSaved() == 0) throw Refused();
  // Prints the new handle, then the fixed to-be-printed text for such checks or the reference the
  // save assigned.
  std::printf("%lld %s\n", static_cast<long long>(dm.LastSaved()),
              dm.ToBePrinted() ? std::string(entry::check_text::kToBePrintedReference).c_str()
                               : dm.LastSavedReference().c_str());
  return 0;
}

// The check is found by bank and number, opened, rejected if already void, then voided and saved;
// both `VoidCheck` and `Save` must succeed.
int VoidCheck(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NUMBER", 1, 1).Option("bank", "ACCOUNT", "the bank account of the check");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli void check NUMBER --bank ACCOUNT\n"
        "Voids a check as the Cash Disbursements window does: its rows stay with amount 0 and\n"
        "the bills it paid are open again. Asks first (--yes answers).\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("bank")) throw UsageError("--bank is required");
  // `Positional("NUMBER", 1, 1)` guarantees exactly one positional, so `front()` always exists
  // here.
  const std::string number = args.Positionals().front();
  CheckTextArg("NUMBER", "Ref No", number, 15);
  s.RequireAccess(kCashDisbursementsLabel);
  s.OpenCompany();
  TdmWriteChecks dm(s.Services());
  const int64_t bank = BankArg(dm, *args.Get("bank"));
  // `FindCheck` returns 0 when the bank has no check with that number.
  const int64_t h = dm.FindCheck(bank, number);
  if (h == 0) throw Error("There is no check " + number + " on " + *args.Get("bank") + ".");
  if (!dm.Open(h)) throw Refused();
  if (dm.IsVoided()) throw Error("Check " + number + " is already void.");
  if (!dm.VoidCheck() || !dm.Save()) throw Refused();
  std::printf("%lld %s\n", static_cast<long long>(h),
              std::string(entry::check_text::kVoidLabel).c_str());
  return 0;
}

int Bills(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("vendor", "NAME", "only this vendor's bills (name or number)")
      .Option("due-by", "DATE", "only bills due on or before the date")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli bills [--vendor NAME] [--due-by DATE] [--format F]\n"
        "Lists the open bills of the vendors, due first, with their total, what was paid, the\n"
        "balance and the due date.\n%s",
        args.Help().c_str());
    return 0;
  }
  // Without `--due-by` an empty `Date` is passed to the filter.
  const Format format = ParseFormat(args.GetOr("format", "text"));
  const Date dueBy = args.Get("due-by") ? ParseDateArg("--due-by", *args.Get("due-by")) : Date();
  s.RequireAccess(kPayBillsLabel);
  s.OpenCompany();
  // Opened in `PayBills` mode so that its invoices-due list can be built.
  TdmWriteChecks dm(s.Services(), TdmWriteChecks::Mode::PayBills);
  // Vendor 0 is passed to `Build` when `--vendor` is absent.
  int64_t vendor = 0;
  if (auto v = args.Get("vendor")) {
    vendor = dm.FindVendor(Trim(*v));
    if (vendor == 0) throw Error("--vendor: '" + *v + "' is not a vendor.");
  }
  entry::TdmInvoicesDue& list = dm.InvoicesDue();
  Output out({"Vendor", "Number", "Invoice", "Date Due", "Total", "Paid", "Balance"});
  // If `Build` fails, no rows are added, but the header-only table is still printed and the
  // command returns 0.
  if (list.Build(vendor, 0)) {
    list.SetDueByFilter(dueBy);
    store::MemTable& b = list.Bills();
    b.First();
    while (!b.Eof()) {
      const Money total = b.FieldByName("AmountOfInvoice").AsMoney();
      const Money balance = b.FieldByName("BalanceDue").AsMoney();
      // Paid is derived as total minus balance; for example, a 500.00 bill with 200.00 still due
      // shows 300.00 paid.
      out.Add({b.FieldByName("VendorName").AsString(), b.FieldByName("Number").AsString(),
               b.FieldByName("InvoiceNumber").AsString(), b.FieldByName("DateDue").AsDate().ToUs(),
               total.Format(Money::Style::Plain), (total - balance).Format(Money::Style::Plain),
               balance.Format(Money::Style::Plain)});
      b.Next();
    }
  }
  out.Print(format);
  return 0;
}

// All arguments are parsed and every vendor is resolved before the data module opens. The bills
// are then marked one by one, or all at once by due date, and `PayBills` writes the checks. The
// header rows left in the module are printed afterwards.
int PayBills(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("date", "DATE", "the date of the checks")
      .Option("bill", "VENDOR:REFERENCE[:AMOUNT]",
              "a bill to pay (vendor name or number; default: its whole balance)", true)
      .Option("due-by", "DATE", "pay in full every bill due on or before the date");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli pay-bills --date DATE (--bill VENDOR:REFERENCE[:AMOUNT] ... |\n"
        "         --due-by DATE)\n"
        "Pays bills as the Pay Bills window does: one check to be printed per vendor, one line\n"
        "per bill, all written together or none. Prints each check's handle, vendor and\n"
        "amount. Asks \"Pay these bills?\" first (--yes answers).\n%s",
        args.Help().c_str());
    return 0;
  }
  if (!args.Get("date")) throw UsageError("--date is required");
  const bool byBill = !args.All("bill").empty();
  if (byBill == args.Has("due-by")) throw UsageError("give either --bill ... or --due-by");
  const Date date = ParseDateArg("--date", *args.Get("date"));
  const Date dueBy = args.Get("due-by") ? ParseDateArg("--due-by", *args.Get("due-by")) : Date();
  struct BillArg {
    std::string vendor, reference;
    std::optional<Money> amount;
  };
  std::vector<BillArg> bills;
  for (const auto& text : args.All("bill")) {
    const auto colon = text.find(':');
    // A colon at position 0 or as the last character is rejected, so the vendor and the rest are
    // both non-empty.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
      throw UsageError("--bill '" + text + "' must be VENDOR:REFERENCE[:AMOUNT]");
    // The first colon ends the vendor, so a vendor name cannot hold a colon, while the reference
    // may hold colons through `ParseBillRef`. For example, "Acme:INV-7:50" gives vendor "Acme",
    // reference "INV-7" and amount 50.
    auto [reference, amount] = ParseBillRef("--bill", text.substr(colon + 1));
    bills.push_back({text.substr(0, colon), reference, amount});
  }

  s.RequireAccess(kPayBillsLabel);
  s.OpenCompany();
  TdmWriteChecks dm(s.Services(), TdmWriteChecks::Mode::PayBills);
  std::vector<int64_t> vendors;
  // `vendors[i]` belongs to `bills[i]`; every vendor is resolved before `Open`, so an unknown name
  // fails before anything is marked.
  for (const auto& b : bills) {
    const int64_t v = dm.FindVendor(Trim(b.vendor));
    if (v == 0) throw Error("--bill: '" + b.vendor + "' is not a vendor.");
    vendors.push_back(v);
  }
  if (!dm.Open(0)) throw Refused();  // no open bills, with its message
  entry::TdmInvoicesDue& list = dm.InvoicesDue();
  if (byBill) {
    for (size_t i = 0; i < bills.size(); ++i) {
      // `LocateInvoice` leaves the list's bill cursor on the bill found, which is what the
      // `BalanceDue` read below relies on when no amount was given.
      if (!list.LocateInvoice(vendors[i], bills[i].reference))
        throw Error("--bill: '" + bills[i].reference + "' is not an open bill of " +
                    bills[i].vendor + ".");
      list.SetAmount(bills[i].amount ? *bills[i].amount
                                     : list.Bills().FieldByName("BalanceDue").AsMoney());
    }
  } else {
    // Due-date mode marks every bill the filter leaves to be paid in full.
    list.SetDueByFilter(dueBy);
    list.SetPayAll(true);
  }
  // A count of 0 means nothing ended up marked, whichever mode was used.
  if (dm.CheckCount() == 0) throw Error("There are no bills to pay.");
  if (!dm.PayBills(date)) throw Refused();
  Output out({"Transaction", "Vendor", "Amount"});
  // After `PayBills`, the header table is walked from its first row, one row per check written.
  // This output is always text, since the command has no `--format` option.
  store::MemTable& header = dm.mdHeader();
  header.First();
  while (!header.Eof()) {
    out.Add({header.FieldByName("hThisTransaction").AsString(),
             header.FieldByName("PayeeName").AsString(),
             header.FieldByName("Amount").AsMoney().Format(Money::Style::Plain)});
    header.Next();
  }
  out.Print(Format::Text);
  return 0;
}

int ReportInvoicesDue(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("vendor", "NAME", "only this vendor's bills (name or number)")
      .Option("due-by", "DATE", "only bills due on or before the date")
      .Option("format", "text|csv|pdf|xlsx",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE ('-' or none: standard output)");
  std::vector<std::string> expanded;
  expanded.reserve(argv.size());
  // Every literal "-o" token becomes "--output" before parsing, including one that stands in a
  // value position.
  for (const auto& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli report invoices-due [--vendor NAME] [--due-by DATE] [--format F]\n"
        "         [-o FILE]\n"
        "Prints \"Vendor Invoices To Be Paid\" as the Pay Bills window prints it.\n%s",
        args.Help().c_str());
    return 0;
  }
  // "-" is the default, meaning standard output; `CheckReportOutput` validates it before the
  // company is opened.
  const std::string output = args.GetOr("output", "-");
  CheckReportOutput(args, output);
  const Date dueBy = args.Get("due-by") ? ParseDateArg("--due-by", *args.Get("due-by")) : Date();
  s.RequireAccess(kPayBillsLabel);
  s.OpenCompany();
  TdmWriteChecks dm(s.Services(), TdmWriteChecks::Mode::PayBills);
  int64_t vendor = 0;
  if (auto v = args.Get("vendor")) {
    vendor = dm.FindVendor(Trim(*v));
    if (vendor == 0) throw Error("--vendor: '" + *v + "' is not a vendor.");
  }
  entry::TdmInvoicesDue& list = dm.InvoicesDue();
  // The report is built from `PrintRows` even if `Build` fails; an empty report shows an
  // information message and is then refused.
  if (list.Build(vendor, 0)) list.SetDueByFilter(dueBy);
  auto report = reports::InvoicesDueReport(list.PrintRows(), s.Services().CompanyName());
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  WriteReportAs(*report, args, output);
  return 0;
}

}  // namespace

// Each entry gives the verb, the subject (empty for single-word commands), the help text and the
// handler.
void RegisterCheckCommands(CommandTable& table) {
  table.Add({"enter", "check", "save a check", EnterCheck});
  table.Add({"void", "check", "void a check", VoidCheck});
  table.Add({"bills", "", "list the vendors' open bills", Bills});
  table.Add({"pay-bills", "", "pay bills with checks to be printed", PayBills});
  table.Add({"report", "invoices-due",
             "print the vendor invoices to be paid (text, CSV, PDF, xlsx)", ReportInvoicesDue});
}

}  // namespace mb::cli
