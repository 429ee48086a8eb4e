// reconcile: the bank reconciliation of one bank account, through the module the "Reconcile
// Bank Account" window drives and under the same right.
//
// Each call loads the account's working lists up to the statement date, applies its ticks
// and stores them the way the window's Leave does (flags without dates), so the ticks of an
// unfinished reconciliation carry from one call to the next. "finish" dates the ticked items
// with the statement date and archives the printout in the company directory; "undo" takes
// the account's last reconciliation back. "import" reads a bank statement (OFX or CSV) and
// ticks what it matches. "outstanding" keeps the items outstanding before the books started.
#include <cstdio>

#include "banking/bank_reconciliation.h"
#include "banking/statement_import.h"
#include "cli/cli.h"
#include "core/format.h"
#include "render/offscreen_gui.h"
#include "render/reconciliation_archive.h"

namespace mb::cli {

namespace {

// Checked in Load and in Outstanding before the company is opened.
constexpr char kReconcileLabel = 'V';  // Bank Reconciliation
namespace msg = banking::reconcile_messages;
using banking::ReconSide;

// Reports the message through the session's prompts, then aborts with Refused. Being [[noreturn]],
// it can stand where a value would otherwise be needed, as in Load and in Import's catch.
[[noreturn]] void RefuseWith(Session& s, const std::string& message) {
  s.GetPrompts().Error(message);
  throw Refused();
}

// Shared by Status and Import, so every reconcile verb accepts the same account, date, balance,
// item and format options.
void CommonOptions(Args& args) {
  args.Option("bank", "ACCOUNT", "the bank account (its number as shown, or its digits)")
      .Option("statement-date", "DATE", "the statement date")
      .Option("statement-balance", "AMOUNT", "the balance the statement shows")
      .Option("item", "HANDLE[:deposit|:check]",
              "an item of the working lists (a transaction or an outstanding item); the side "
              "only for a transaction listed on both",
              true)
      .Option("format", "text|csv|json", "output format (default text)");
}

std::string Usage(const std::string& verb) {
  return "Usage: mirabook-cli reconcile " + verb +
         " --bank ACCOUNT [--statement-date DATE] [--statement-balance AMOUNT]\n"
         "       [--item HANDLE ...] [--format text|csv|json]\n";
}

// The module with the account and statement date of the options loaded.
struct Loaded {
  // Owns the reconciliation module on the heap, so callers keep it by holding the Loaded value.
  std::unique_ptr<banking::TdmReconcileBankAccount> dm;
};

// Options are validated before access is checked. Without --statement-date the account is loaded
// up to today, which is allowed only for status, leave and undo.
Loaded Load(Session& s, const Args& args, bool needDate) {
  const auto bank = args.Get("bank");
  if (!bank) throw UsageError("--bank ACCOUNT is required");
  std::optional<Date> date;
  if (auto v = args.Get("statement-date")) date = ParseDateArg("statement-date", *v);
  if (needDate && !date) throw UsageError("--statement-date DATE is required");
  std::optional<Money> balance;
  if (auto v = args.Get("statement-balance")) {
    balance = Money::Parse(*v);
    if (!balance) throw UsageError("--statement-balance: '" + *v + "' is not an amount.");
  }
  s.RequireAccess(kReconcileLabel);
  s.OpenCompany();
  Loaded l;
  l.dm = std::make_unique<banking::TdmReconcileBankAccount>(s.Services());
  const banking::ReconAccount* account = l.dm->FindAccount(*bank);
  if (!account) RefuseWith(s, Sprintf("--bank: '%s' is not a bank account.", *bank));
  l.dm->Load(account->handle, date ? *date : Date::Today());
  // The statement balance is applied after Load, so it belongs to the account and date just
  // loaded.
  if (balance) l.dm->SetStatementBalance(*balance);
  return l;
}

// Applies --item ticks; an item not listed is refused before anything is stored.
void ApplyItems(Session& s, banking::TdmReconcileBankAccount& dm, const Args& args, bool tick) {
  // Each value is a handle with an optional side, matched case-insensitively. "123:Check" ticks
  // handle 123 on the checks side, and "123" leaves the side for Tick to choose.
  for (const std::string& text : args.All("item")) {
    std::string number = text;
    std::optional<ReconSide> side;
    if (const size_t colon = text.find(':'); colon != std::string::npos) {
      number = text.substr(0, colon);
      const std::string which = ToLower(text.substr(colon + 1));
      if (which == "deposit")
        side = ReconSide::Deposits;
      else if (which == "check")
        side = ReconSide::Checks;
      else
        throw UsageError("--item: the side after ':' is deposit or check, not '" + which + "'");
    }
    // The handle must be an integer of at least 1.
    const int64_t h = ParseIntArg("item", number, 1);
    // A refused tick throws at once. Because ApplyItems runs before Leave or Finish, no tick of
    // this call is stored.
    if (!dm.Tick(h, tick, side))
      RefuseWith(s, Sprintf("--item: %d is not in the working lists of %s up to %s.", h,
                            dm.CurrentAccount()->accountNumber, dm.StatementDate().ToUs()));
  }
}

void PrintStatus(banking::TdmReconcileBankAccount& dm, Format format) {
  const banking::ReconFigures f = dm.Figures();
  Output figures({"Figure", "Amount"});
  const auto add = [&](const char* name, Money m) { figures.Add({name, m.Format()}); };
  add("Starting Balance", f.startingBalance);
  add("Deposits Marked", f.depositsMarked);
  add("Checks Marked", f.checksMarked);
  add("Deposits Open", f.depositsOpen);
  add("Credits Open", f.creditsOpen);
  add("Register Ending Balance", f.registerEnding);
  add("Outstanding Checks", f.outstandingChecks);
  add("Deposits in Transit", f.depositsInTransit);
  add("Statement Balance", f.statementBalance);
  add("Adjusted Register Balance", f.adjustedRegister);
  add("Difference", f.difference);
  figures.Print(format);
  // In text output a blank line separates the figures table from the items table.
  if (format == Format::Text) std::printf("\n");
  Output items({"Side", "Item", "Date", "Reference", "Payee", "Amount", "Ticked"});
  // Deposits are listed before checks, each row marked "X" when ticked.
  for (const ReconSide side : {ReconSide::Deposits, ReconSide::Checks})
    for (const banking::ReconItem& i : dm.Items(side))
      items.Add({side == ReconSide::Deposits ? "deposit" : "check", std::to_string(i.handle),
                 i.date.ToUs(), i.reference, i.payee, i.amount.Format(), i.ticked ? "X" : ""});
  items.Print(format);
}

int Status(Session& s, const std::vector<std::string>& argv, const std::string& verb) {
  Args args;
  CommonOptions(args);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("%s", Usage(verb).c_str());
    std::printf(
        "  status: the figures and working lists; tick/untick: mark items and keep the ticks;\n"
        "  leave: keep the ticks; finish: date the ticked items with the statement date and\n"
        "  archive the printout (needs --statement-date and --statement-balance);\n"
        "  undo: revert the account's last reconciliation (asks; --yes answers Yes).\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  // Ticking and finishing need a statement date. Status, leave and undo fall back to today's date
  // in Load.
  const bool needDate = verb == "tick" || verb == "untick" || verb == "finish";
  if (verb == "finish" && !args.Get("statement-balance"))
    throw UsageError("--statement-balance AMOUNT is required");
  if (verb == "undo" && !args.All("item").empty()) throw UsageError("undo takes no --item");
  Loaded l = Load(s, args, needDate);
  banking::TdmReconcileBankAccount& dm = *l.dm;
  // Undo returns before any ticks are applied, with exit code 1 when UndoLast reports nothing
  // undone.
  if (verb == "undo") return dm.UndoLast() ? 0 : 1;
  // Leave applies --item ticks just like tick does, and status applies none.
  if (verb == "untick")
    ApplyItems(s, dm, args, false);
  else if (verb != "status")
    ApplyItems(s, dm, args, true);
  if (verb == "finish") {
    // The offscreen GUI object stays in scope across Finish, whose callback renders the report.
    render::OffscreenGui gui;
    const banking::ReconAccount* account = dm.CurrentAccount();
    // The archive paths are computed before Finish so that the catch below can remove files
    // already written.
    const render::ReconciliationArchive paths = render::ArchivePaths(
        s.Services().CompanyDirectory(), dm.StatementDate(), account->listText);
    bool written = false;
    try {
      // Finish runs the callback to write the archive. The written flag records whether files
      // exist, so any exception after writing removes them before it is rethrown.
      const bool done = dm.Finish([&] {
        auto report = reports::ReconciliationReport(
            render::ReconciliationData(dm, s.Services().CompanyName()));
        report->SetVersion(s.Services().Context().programVersion);
        render::WriteReconciliationArchive(*report, paths);
        written = true;
      });
      if (!done) return 1;
    } catch (...) {
      if (written) render::RemoveReconciliationArchive(paths);
      throw;
    }
    std::printf("%s\n%s\n", std::string(msg::kArchived).c_str(), paths.pdf.string().c_str());
    return 0;
  }
  // Tick, untick and leave store the ticks; status only shows the figures and stores nothing.
  if (verb != "status") dm.Leave();
  PrintStatus(dm, format);
  return 0;
}

int Import(Session& s, const std::vector<std::string>& argv) {
  Args args;
  // Exactly one positional argument is taken: the statement file.
  args.Positional("FILE", 1, 1);
  CommonOptions(args);
  args.Option("file-format", "ofx|csv", "the statement's format (default: by its name and text)")
      .Option("date-column", "COLUMN", "CSV: the date column (number or heading; default Date)")
      .Option("amount-column", "COLUMN", "CSV: the signed amount column (default Amount)")
      .Option("debit-column", "COLUMN", "CSV: money out, with --credit-column")
      .Option("credit-column", "COLUMN", "CSV: money in, with --debit-column")
      .Option("reference-column", "COLUMN", "CSV: the reference or check number")
      .Option("payee-column", "COLUMN", "CSV: the payee or description")
      .Flag("no-header", "CSV: the first line is a statement line (columns by number)")
      .Option("days", "N", "days a line's date may differ from an item's (default 4)")
      .Flag("dry-run", "show the matches without keeping the ticks");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli reconcile import FILE --bank ACCOUNT --statement-date DATE\n"
        "       [--statement-balance AMOUNT] [CSV column options] [--days N] [--dry-run]\n"
        "  Reads a bank statement (OFX 1.x or 2.x, or CSV), ticks the items of the working\n"
        "  lists its lines match (check number first, then amount and date) and lists the\n"
        "  lines that match nothing. The ticks are kept as on Leave; nothing is dated until\n"
        "  'reconcile finish'.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  banking::StatementFormat fileFormat = banking::StatementFormat::Auto;
  if (auto v = args.Get("file-format")) {
    if (*v == "ofx")
      fileFormat = banking::StatementFormat::Ofx;
    else if (*v == "csv")
      fileFormat = banking::StatementFormat::Csv;
    else
      throw UsageError("--file-format must be ofx or csv");
  }
  banking::CsvMapping map;
  // GetOr with the mapping's own defaults keeps the Date and Amount column names when no option is
  // given.
  map.date = args.GetOr("date-column", map.date);
  map.amount = args.GetOr("amount-column", map.amount);
  map.debit = args.GetOr("debit-column", "");
  map.credit = args.GetOr("credit-column", "");
  map.reference = args.GetOr("reference-column", "");
  map.payee = args.GetOr("payee-column", "");
  map.header = !args.Has("no-header");
  const int days =
      args.Get("days") ? ParseSmallIntArg("days", *args.Get("days"), 0, 60) : banking::kMatchDays;
  if (!args.All("item").empty()) throw UsageError("import takes no --item");

  // The statement date is required, because the working lists are loaded up to it before matching.
  Loaded l = Load(s, args, true);
  std::vector<banking::StatementLine> lines;
  // Only statement read errors become a refusal naming the file; any other exception propagates
  // unchanged.
  try {
    lines = banking::ReadStatementFile(args.Positionals().front(), fileFormat, map);
  } catch (const banking::StatementError& e) {
    RefuseWith(s, args.Positionals().front() + ": " + e.what());
  }
  const banking::StatementMatches result = banking::MatchStatement(*l.dm, lines, days);
  // MatchStatement ticks items in the module; --dry-run skips Leave, so the ticks are shown but
  // not stored.
  if (!args.Has("dry-run")) l.dm->Leave();
  Output out({"Line", "Date", "Amount", "Reference", "Payee", "Matched"});
  // Matched lines come first with the item handle they ticked, then unmatched lines marked
  // "unmatched".
  for (const auto& m : result.matched)
    out.Add({std::to_string(m.line.line), m.line.date.ToUs(), m.line.amount.Format(),
             m.line.reference, m.line.payee, std::to_string(m.handle)});
  for (const auto& u : result.unmatched)
    out.Add({std::to_string(u.line), u.date.ToUs(), u.amount.Format(), u.reference, u.payee,
             "unmatched"});
  out.Print(format);
  // The summary count is printed only in text format, so CSV and JSON output stay pure tables.
  if (format == Format::Text)
    std::printf("%zu matched, %zu unmatched.\n", result.matched.size(), result.unmatched.size());
  return 0;
}

int Outstanding(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("add|list|delete", 1, 1)
      .Option("bank", "ACCOUNT", "the bank account")
      .Option("type", "deposit|check", "a deposit in transit or an outstanding check")
      .Option("date", "DATE", "add: the item's date")
      .Option("amount", "AMOUNT", "add: the item's amount")
      .Option("ref", "REFERENCE", "add: the reference (check number)")
      .Option("payee", "NAME", "add: the payee")
      .Option("item", "HANDLE", "delete: the item")
      .Option("format", "text|csv|json", "list: output format (default text)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli reconcile outstanding add --bank ACCOUNT --type deposit|check\n"
        "         --date DATE --amount AMOUNT [--ref REFERENCE] [--payee NAME]\n"
        "       mirabook-cli reconcile outstanding list --bank ACCOUNT [--type deposit|check]\n"
        "       mirabook-cli reconcile outstanding delete --item HANDLE\n"
        "  Items the bank had not cleared when the books started.\n%s",
        args.Help().c_str());
    return 0;
  }
  const std::string verb = args.Positionals().front();
  if (verb != "add" && verb != "list" && verb != "delete")
    throw UsageError("reconcile outstanding takes add, list or delete");
  // --type is parsed before the verb branches, so an invalid value is refused even for delete.
  std::optional<int> type;
  if (auto v = args.Get("type")) {
    if (*v == "deposit")
      type = banking::kInTransitDeposit;
    else if (*v == "check")
      type = banking::kInTransitCheck;
    else
      throw UsageError("--type must be deposit or check");
  }
  // Delete needs only the item handle, not --bank. Access and the company are checked here, after
  // the arguments are parsed.
  if (verb == "delete") {
    const auto item = args.Get("item");
    if (!item) throw UsageError("--item HANDLE is required");
    const int64_t h = ParseIntArg("item", *item, 1);
    s.RequireAccess(kReconcileLabel);
    s.OpenCompany();
    banking::TdmInTransit dm(s.Services());
    return dm.Delete(h) ? 0 : 1;
  }
  const auto bank = args.Get("bank");
  if (!bank) throw UsageError("--bank ACCOUNT is required");
  banking::InTransitItem item;
  if (verb == "add") {
    if (!type) throw UsageError("--type deposit|check is required");
    const auto date = args.Get("date");
    const auto amount = args.Get("amount");
    if (!date) throw UsageError("--date DATE is required");
    if (!amount) throw UsageError("--amount AMOUNT is required");
    item.type = *type;
    item.date = ParseDateArg("date", *date);
    // The amount goes through ParseEnteredAmount, whose problem code becomes the usage message.
    const EnteredAmount a = ParseEnteredAmount(*amount);
    if (!a.amount)
      throw UsageError("--amount: " + EnteredAmountMessage(a.problem, "Amount", *amount));
    item.amount = *a.amount;
    item.reference = args.GetOr("ref", "");
    item.payee = args.GetOr("payee", "");
  }
  s.RequireAccess(kReconcileLabel);
  s.OpenCompany();
  // This module only resolves --bank to an account handle; the outstanding items themselves go
  // through TdmInTransit.
  banking::TdmReconcileBankAccount rec(s.Services());
  const banking::ReconAccount* account = rec.FindAccount(*bank);
  if (!account) RefuseWith(s, Sprintf("--bank: '%s' is not a bank account.", *bank));
  banking::TdmInTransit dm(s.Services());
  if (verb == "add") {
    item.account = account->handle;
    const auto h = dm.Add(item);
    // An empty result from Add exits with 1 and prints no handle.
    if (!h) return 1;
    std::printf("%lld\n", static_cast<long long>(*h));
    return 0;
  }
  Output out({"Item", "Type", "Date", "Reference", "Payee", "Amount", "Ticked"});
  // Without --type both kinds are listed, deposits first; "X" marks items in clearing.
  for (const int t : {banking::kInTransitDeposit, banking::kInTransitCheck}) {
    if (type && *type != t) continue;
    for (const banking::InTransitItem& i : dm.OpenItems(account->handle, t))
      out.Add({std::to_string(i.handle), t == banking::kInTransitDeposit ? "deposit" : "check",
               i.date.ToUs(), i.reference, i.payee, i.amount.Format(), i.inClearing ? "X" : ""});
  }
  out.Print(ParseFormat(args.GetOr("format", "text")));
  return 0;
}

}  // namespace

void RegisterReconcileCommands(CommandTable& table) {
  // Each verb is captured by value in its lambda. The literals have static storage, so the pointer
  // stays valid for the table's life.
  for (const char* verb : {"status", "tick", "untick", "finish", "leave", "undo"})
    table.Add({"reconcile", verb, std::string("bank reconciliation: ") + verb,
               [verb](Session& s, const std::vector<std::string>& argv) {
                 return Status(s, argv, verb);
               }});
  table.Add({"reconcile", "import", "tick what a bank statement (OFX or CSV) matches", Import});
  table.Add({"reconcile", "outstanding",
             "items outstanding before the books started: add|list|delete", Outstanding});
}

}  // namespace mb::cli
