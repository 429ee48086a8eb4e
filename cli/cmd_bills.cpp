// enter bill | import bills: vendors' bills through the data module of the Vendor Invoices
// window, under that window's access label.
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/entry_allocation.h"
#include "core/format.h"
#include "entry/dm_vendor_invoices.h"
#include "names/name_lookups.h"

namespace mb::cli {

namespace {

// The access label checked by both bill commands before any company data is read.
constexpr char kVendorInvoicesLabel = 'O';

// Holds the raw text of one --line; the account and amount are resolved only after the company is
// open.
struct BillLine {
  std::string account, amount, description;
};

// "ACCOUNT:AMOUNT[:DESCRIPTION]"; the description may hold further colons.
BillLine ParseBillLine(const std::string& text) {
  const auto first = text.find(':');
  if (first == std::string::npos)
    throw UsageError("--line '" + text + "' must be ACCOUNT:AMOUNT[:DESCRIPTION]");
  BillLine l;
  l.account = text.substr(0, first);
  const auto second = text.find(':', first + 1);
  l.amount =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) l.description = text.substr(second + 1);
  return l;
}

// Runs in two phases: all argument checks and lookups come first, and only then is the bill built
// in the data module and saved, so a bad vendor, account or amount stops the command before a bill
// is started.
int EnterBill(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("vendor", "NAME", "the vendor, by number or name")
      .Option("date", "DATE", "the bill's date, mm/dd/yyyy or YYYY-MM-DD")
      .Option("invoice", "REF", "the vendor's invoice number")
      .Option("terms", "NAME", "payment terms by label or id (default: the vendor's)")
      .Option("ap-account", "ACCOUNT", "the payables account (default: the vendor's)")
      .Option("memo", "TEXT", "the bill's memo")
      .Option("line", "ACCOUNT:AMOUNT[:DESCRIPTION]", "a line: the account debited", true)
      .Option("allocate", kAllocateValue, kAllocateHelp, true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli enter bill --vendor NAME --date DATE --invoice REF [--terms NAME]\n"
        "         [--ap-account ACCOUNT] [--memo TEXT] --line ACCOUNT:AMOUNT[:DESCRIPTION] ...\n"
        "         [--allocate SET:AMOUNT ...]\n"
        "Saves a vendor's bill as the Vendor Invoices window does: the payables account is\n"
        "credited with the sum of the lines, each line's account debited. Prints the bill's\n"
        "handle and due date (the date plus the terms' days). An invoice number already used\n"
        "for the vendor is refused unless --yes answers the window's question.\n%s",
        args.Help().c_str());
    return 0;
  }
  for (const char* required : {"vendor", "date", "invoice"})
    if (!args.Get(required)) throw UsageError(Sprintf("--%s is required", required));
  // Allocations can stand in for lines, so a bill made only of --allocate amounts is accepted.
  if (args.All("line").empty() && args.All("allocate").empty())
    throw UsageError("at least one --line or --allocate is required");
  const std::vector<AllocateArg> allocations = ParseAllocateArgs(args, false);
  const Date date = ParseDateArg("--date", *args.Get("date"));
  const std::string invoice = *args.Get("invoice");
  // The reference is limited to 15 characters, and the trimmed test below also refuses one made
  // only of spaces.
  CheckTextArg("--invoice", "Reference", invoice, 15);
  if (Trim(invoice).empty()) throw UsageError("--invoice (Reference) must not be empty.");
  if (auto memo = args.Get("memo")) CheckTextArg("--memo", "Memo", *memo, 0);
  std::vector<BillLine> lines;
  for (const auto& l : args.All("line")) {
    lines.push_back(ParseBillLine(l));
    // A line with no description carries an empty string, which passes the 50-character limit.
    CheckTextArg("--line", "Memo", lines.back().description, 50);
  }

  // The access label is checked before the company is opened.
  s.RequireAccess(kVendorInvoicesLabel);
  s.OpenCompany();
  entry::TdmVendorInvoices dm(s.Services());
  if (!dm.CheckVendorsExist()) throw Refused();
  // Everything is resolved before the bill is started.
  const std::string vendorText = *args.Get("vendor");
  // FindVendor and the other lookups below return 0 for "not found".
  const int64_t vendor = dm.FindVendor(vendorText);
  if (vendor == 0) throw Error("--vendor: '" + vendorText + "' is not a vendor.");
  // The vendor's own payables account is the default. An --ap-account must resolve and also equal
  // that account, so it can confirm the default but never replace it.
  int64_t ap = dm.VendorPayablesAccount(vendor);
  if (auto a = args.Get("ap-account")) {
    ap = dm.FindPayablesAccount(*a);
    if (ap == 0) throw Error("--ap-account: '" + *a + "' is not a payables account.");
    if (ap != dm.VendorPayablesAccount(vendor))
      throw Error("--ap-account: vendor '" + vendorText + "' uses another payables account.");
  }
  if (ap == 0) throw Error("--vendor: '" + vendorText + "' has no payables account.");
  std::optional<int64_t> terms;
  if (auto t = args.Get("terms")) {
    const auto term = names::FindTermByText(dm.Books(), *t);
    if (!term) throw Error("--terms: '" + *t + "' is not a payment term.");
    terms = term->id;
  }
  // Kept parallel to lines, so that resolved[i] holds the account and amount for lines[i]. total
  // adds up every amount, the allocated ones included.
  std::vector<std::pair<int64_t, Money>> resolved;
  Money total;
  for (const auto& l : lines) {
    const int64_t account = dm.FindAccount(l.account);
    if (account == 0)
      throw Error("--line: '" + l.account + "' is not an active account a bill may post to.");
    const auto amount = Money::Parse(l.amount);
    if (!amount) throw UsageError("--line: '" + l.amount + "' is not an amount.");
    resolved.emplace_back(account, *amount);
    total += *amount;
  }
  for (const auto& line : AllocatedLines(
           s, allocations, [&](const std::string& n) { return dm.FindAccount(n); },
           "a bill may post to")) {
    resolved.push_back(line);
    // An empty BillLine keeps both vectors the same length; allocated lines therefore have no
    // description.
    lines.push_back({});
    total += line.second;
  }

  dm.OpenBill(0);
  dm.SetPayablesAccount(ap);
  dm.SetHeaderValue("DateOfTransaction", Value(date));
  // A refused date was told and replaced: nothing is saved on another date.
  if (dm.GetTransactionDate() != date) throw Refused();
  dm.SetHeaderValue("Reference", Value(invoice));
  if (auto memo = args.Get("memo")) dm.SetHeaderValue("Memo", Value(*memo));
  if (!dm.SetVendor(vendor)) throw Refused();
  if (terms) dm.SetHeaderValue("hTerms", Value(*terms));
  // AmountDue is the total of every line, the allocated ones included, which matches what the
  // payables account is credited.
  dm.SetHeaderValue("AmountDue", Value(total));
  // The lines given replace the one the vendor's default account started.
  store::MemTable& detail = dm.mdDetail();
  // Every row of the detail table is removed by deleting the first row until the table is empty;
  // then the resolved lines are added in the order they were given.
  detail.CheckBrowseMode();
  while (!detail.IsEmpty()) {
    detail.First();
    detail.Delete();
  }
  for (size_t i = 0; i < lines.size(); ++i)
    dm.AddLine(resolved[i].first, resolved[i].second, lines[i].description);
  // Refused both when the save fails and when it reports no saved handle.
  if (!dm.SaveIfNeeded() || dm.LastSaved() == 0) throw Refused();
  const Date due = dm.DueDate();
  // Prints the saved handle and the due date in US form, or "-" when the bill has no due date.
  std::printf("%lld %s\n", static_cast<long long>(dm.LastSaved()),
              due.IsEmpty() ? "-" : due.ToUs().c_str());
  return 0;
}

// The access check and the whole read of the file happen before the company is opened. ImportBills
// both checks and stores, and on any problem each one is shown as an error and Refused is thrown.
int ImportBillsCommand(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli import bills FILE\n"
        "Brings in the open bills of an organisation moving its payables in. FILE is\n"
        "comma-separated with a header row naming the columns (any order):\n"
        "vendor,invoice,date,account,amount (required) and due-date,terms,ap-account,memo,\n"
        "description. Each row is a line of a bill; rows of the same vendor and invoice are\n"
        "one bill. The whole file is checked first; any problem is reported with its line and\n"
        "column and nothing is stored. Then every bill is saved in one write, and each bill's\n"
        "handle, vendor, invoice and due date is printed.\n%s",
        args.Help().c_str());
    return 0;
  }
  s.RequireAccess(kVendorInvoicesLabel);
  const std::string path = args.Positionals().front();
  // Read in binary mode so that line endings reach the importer's parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot read the file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  s.OpenCompany();
  entry::TdmVendorInvoices dm(s.Services());
  if (!dm.CheckVendorsExist()) throw Refused();
  const entry::BillsImportResult r = entry::ImportBills(dm, text.str());
  if (!r.problems.empty()) {
    for (const auto& p : r.problems) s.GetPrompts().Error(p.Text());
    throw Refused();
  }
  // Prints one line per saved bill: handle, vendor, invoice and due date (or "-"), then the count.
  for (const auto& b : r.bills)
    std::printf("%lld %s %s %s\n", static_cast<long long>(b.hTransaction), b.vendor.c_str(),
                b.invoice.c_str(), b.due.IsEmpty() ? "-" : b.due.ToUs().c_str());
  std::printf("Imported %zu bills.\n", r.bills.size());
  return 0;
}

}  // namespace

void RegisterBillCommands(CommandTable& table) {
  table.Add({"enter", "bill", "save a vendor's bill", EnterBill});
  table.Add({"import", "bills", "bring in open bills from a file", ImportBillsCommand});
}

}  // namespace mb::cli
