// register, report register, journal-register: the control register of one account and the
// journal register, read through the data modules the "Register" and "Journal Register"
// windows drive and under the same rights.
//
// "register ACCOUNT" prints the lines the register window shows after the same filters
// (name, dates, type, reference), with the running balance recomputed over the lines kept;
// "report register" prints the window's "Activity Report" of a date range; "journal-register"
// prints one tab of the journal register after its text filter.
#include <cctype>
#include <cstdio>
#include <iostream>

#include "banking/control_register.h"
#include "banking/journal_register.h"
#include "cli/cli.h"
#include "core/format.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/register_reports.h"
#include "reports/report_export.h"
#include "reports/report_xlsx.h"

namespace mb::cli {

namespace {

// Implements the register, report register and journal-register commands. Each command parses its
// options and rejects usage errors before it checks access and opens the company. The register
// command then loads a TdmRegister for one account through LoadRegister and prints the lines it
// shows. The report command loads all lines, asks the data module for a print range and writes the
// report through WriteReport. The journal-register command loads a TdmJournalRegister and prints
// one tab of it. The two letters are the access labels passed to Session::RequireAccess.
constexpr char kControlRegisterLabel = 'E';  // Control Registers
constexpr char kJournalRegisterLabel = 'F';  // Journal Register

// Shows the message through the session's prompts before throwing Refused. Being noreturn, it can
// end a function that returns a value, as ChooseAccount and ChooseName do.
[[noreturn]] void RefuseWith(Session& s, const std::string& message) {
  s.GetPrompts().Error(message);
  throw Refused();
}

// Keeps only the decimal digits, so "01-100-1010" gives "011001010". The cast to unsigned char
// keeps std::isdigit defined for negative char values.
std::string Digits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The amount as the register grids show it: empty when zero.
std::string AmountText(Money m) { return m.IsZero() ? std::string() : m.Format(); }

// The account of the register: its number as shown ("01-100-1010") or as its digits, among
// the accounts the window's chooser offers (control accounts, or all with --all-accounts).
const banking::RegisterAccount& ChooseAccount(Session& s, banking::TdmRegister& dm,
                                              const std::string& text) {
  // An exact match of the text wins, else a match of digits alone. Without the empty check, a text
  // with no digits such as "cash" would match the first account whose number has no digits.
  const std::string digits = Digits(text);
  for (const banking::RegisterAccount& a : dm.Accounts())
    if (a.accountNumber == text || (!digits.empty() && Digits(a.accountNumber) == digits)) return a;
  // This second search only sharpens the error message. An account found with every account shown
  // is in the chart but not a control account. The data module is left in show-all mode, but the
  // command is refused either way.
  if (!dm.ShowAll()) {
    dm.SetShowAll(true);
    for (const banking::RegisterAccount& a : dm.Accounts())
      if (a.accountNumber == text || (!digits.empty() && Digits(a.accountNumber) == digits))
        RefuseWith(s, Sprintf("ACCOUNT: %s is not a control account (--all-accounts shows the "
                              "register of any account).",
                              a.accountNumber));
  }
  RefuseWith(s, Sprintf("ACCOUNT: '%s' is not an account of the chart of accounts.", text));
}

// A name of the "For Name: " chooser by its number, else by its name (case ignored).
int64_t ChooseName(Session& s, banking::TdmRegister& dm, const std::string& text) {
  const auto& names = dm.Names();
  // A number, when given and exact, is tried before any name. Entries with handle -1 are skipped
  // in both searches.
  for (const banking::RegisterName& n : names)
    if (n.handle != -1 && !n.number.empty() && n.number == text) return n.handle;
  const std::string wanted = ToLower(text);
  int64_t found = -1;
  int count = 0;
  // Every entry is counted, so a name shared by several entries is refused rather than resolved to
  // the last one found.
  for (const banking::RegisterName& n : names)
    if (n.handle != -1 && ToLower(n.name) == wanted) {
      found = n.handle;
      ++count;
    }
  if (count > 1)
    RefuseWith(s, Sprintf("--name: %d names are called '%s'; give the name's number instead.",
                          count, text));
  if (count == 0) RefuseWith(s, Sprintf("--name: there is no name '%s'.", text));
  return found;
}

// A class of the window's type chooser by its text ("CD", "CD VOID", case ignored).
int64_t ChooseType(const std::string& text) {
  std::string choices;
  // The list of choices is built during the same pass and is complete only when nothing matched,
  // which is the only case that uses it. A bad type is a usage error, thrown before the company is
  // opened.
  for (const banking::RegisterTypeChoice& c : banking::RegisterTypeChoices()) {
    if (ToLower(c.text) == ToLower(text)) return c.journalClass;
    choices += (choices.empty() ? "" : ", ") + std::string(c.text);
  }
  throw UsageError("--type must be one of " + choices);
}

// Opens the company and loads the register of ACCOUNT with the name filter and the filter
// applied (only the filter's dates are read).
void LoadRegister(Session& s, banking::TdmRegister& dm, const Args& args,
                  const banking::RegisterFilter& filter = {}) {
  // The show-all flag is set before ChooseAccount so that the accounts searched are the ones the
  // chooser offers under --all-accounts.
  dm.SetShowAll(args.Has("all-accounts"));
  const banking::RegisterAccount& account = ChooseAccount(s, dm, args.Positionals().front());
  // A false Load ends the command with Refused and no further message here.
  if (!dm.Load(account.handle, filter)) throw Refused();
  // The name filter is set on the data module after the load, and the name is looked up in its
  // Names().
  if (auto name = args.Get("name")) dm.SetNameFilter(ChooseName(s, dm, *name));
}

int Register(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("ACCOUNT", 1, 1)
      .Option("from", "DATE", "only lines dated on or after DATE")
      .Option("to", "DATE", "only lines dated on or before DATE")
      .Option("name", "NAME", "only lines of this name (its number or its name)")
      .Option("type", "SHORTNAME", "only lines of this type (CD, CD-AP, CD VOID, GJ, ...)")
      .Option("ref", "TEXT", "only lines whose reference contains TEXT (case ignored)")
      .Option("format", "text|csv|json", "output format (default text)")
      .Flag("all-accounts", "any account of the chart, not only the control accounts");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli register ACCOUNT [--from DATE] [--to DATE] [--name NAME]\n"
        "       [--type SHORTNAME] [--ref TEXT] [--format text|csv|json] [--all-accounts]\n"
        "  The control register of ACCOUNT as the Register window shows it: one line per\n"
        "  transaction after the books-closed date, the opening balance first, the running\n"
        "  balance summed over the lines shown.\n%s",
        args.Help().c_str());
    return 0;
  }
  // The format and the filters are all parsed first, so a bad date, type or format fails before
  // the access check and before the company is opened.
  const Format format = ParseFormat(args.GetOr("format", "text"));
  banking::RegisterFilter filter;
  if (auto v = args.Get("from")) filter.from = ParseDateArg("from", *v);
  if (auto v = args.Get("to")) filter.to = ParseDateArg("to", *v);
  if (auto v = args.Get("type")) filter.journalClass = ChooseType(*v);
  if (auto v = args.Get("ref")) filter.reference = *v;

  // Access is checked before the company is opened.
  s.RequireAccess(kControlRegisterLabel);
  s.OpenCompany();
  banking::TdmRegister dm(s.Services());
  LoadRegister(s, dm, args, filter);

  Output out({"Date", "Reference", "Type", "Name", "Account", "Debit", "Credit", "Balance",
              "Cleared", "Split", "Memo", "Transaction"});
  // Only the lines kept by the filters are printed, in the data module's order. The running
  // balance is read from each shown line, not summed here.
  for (int i = 0; i < dm.ShownCount(); ++i) {
    const banking::RegisterLine& l = dm.Shown(i);
    // A zero debit or credit prints as an empty cell. The cleared flag prints as "X" or as
    // nothing, and a transaction handle of 0 prints as an empty cell.
    out.Add({l.dateOfTransaction.ToUs(), l.reference, l.transType, l.displayName, l.offsetAccount,
             AmountText(l.debitAmount), AmountText(l.creditAmount), l.runningBalance.Format(),
             l.isCleared ? "X" : "", std::to_string(l.split), l.memo,
             l.hTransaction == 0 ? std::string() : std::to_string(l.hTransaction)});
  }
  out.Print(format);
  return 0;
}

// The printout as PDF, the quoted text export or CSV, to a file or (text, CSV) stdout.
void WriteReport(const reports::Report& report, const std::string& format,
                 const std::string& output) {
  // PDF and XLSX must go to a named file; "-" means standard output.
  if (format == "pdf") {
    if (output == "-") throw UsageError("PDF output needs -o FILE");
    // The offscreen GUI object is kept alive while the report is laid out and written to PDF, and
    // it is destroyed on return.
    render::OffscreenGui gui;
    render::WritePdf(render::LayOut(report), output);
    return;
  }
  if (format == "xlsx") {
    if (output == "-") throw UsageError("--format xlsx needs -o FILE");
    reports::WriteXlsxExport(report, output);
    return;
  }
  // Any format other than pdf or xlsx reaches this point: "csv" selects the CSV export and
  // everything else the quoted text export. ReportFormatArg has already limited the values.
  const auto kind = format == "csv" ? reports::ExportKind::Csv : reports::ExportKind::Text;
  // A named file is written through WriteExportFile; only standard output uses the stream writers
  // below.
  if (output != "-") {
    reports::WriteExportFile(report, kind, output);
    return;
  }
  if (kind == reports::ExportKind::Csv)
    reports::WriteCsvExport(report, std::cout);
  else
    reports::WriteTextExport(report, std::cout);
  std::cout.flush();
}

// Turns each "-o" token into "--output", so that "-o FILE" parses as the --output option.
std::vector<std::string> ExpandShortOutput(const std::vector<std::string>& argv) {
  std::vector<std::string> expanded;
  expanded.reserve(argv.size());
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  return expanded;
}

// Unlike the register command's text, CSV and JSON formats, the report accepts only these four
// formats and defaults to the text export.
std::string ReportFormatArg(const Args& args) {
  std::string f = args.GetOr("format", "text");
  if (f != "pdf" && f != "text" && f != "csv" && f != "xlsx")
    throw UsageError("--format must be pdf, text, csv or xlsx");
  return f;
}

int ReportRegister(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("ACCOUNT", 1, 1)
      .Option("from", "DATE", "the first date of the report (required)")
      .Option("to", "DATE", "the last date of the report (required)")
      .Option("name", "NAME", "only lines of this name (its number or its name)")
      .Option("format", "pdf|text|csv|xlsx", "output format (default text: the quoted text export)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)")
      .Flag("all-accounts", "any account of the chart, not only the control accounts");
  args.Parse(ExpandShortOutput(argv));
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli report register ACCOUNT --from DATE --to DATE [--name NAME]\n"
        "       --format pdf|text|csv|xlsx -o FILE\n"
        "  The Register window's activity report of ACCOUNT from DATE to DATE, the balance\n"
        "  carried forward from the lines before. A From on or before the books-closed date\n"
        "  starts at the books-closed date.\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto fromText = args.Get("from");
  const auto toText = args.Get("to");
  // Both dates are required because they bound the printed range; the register itself is loaded
  // without a filter.
  if (!fromText) throw UsageError("--from DATE is required");
  if (!toText) throw UsageError("--to DATE is required");
  const Date from = ParseDateArg("from", *fromText);
  const Date to = ParseDateArg("to", *toText);
  const std::string format = ReportFormatArg(args);
  const std::string output = args.GetOr("output", "-");
  // The PDF-to-stdout case is rejected before the company is opened, although WriteReport checks
  // it again.
  if (format == "pdf" && output == "-") throw UsageError("PDF output needs -o FILE");

  s.RequireAccess(kControlRegisterLabel);
  s.OpenCompany();
  banking::TdmRegister dm(s.Services());
  // LoadRegister gets the default empty filter, so every line is loaded and the print range
  // selects the lines later.
  LoadRegister(s, dm, args);
  // CheckPrintRange produces the range that PrintRows and PrintDateLine use, or nothing, and
  // nothing ends the command with Refused.
  const auto range = dm.CheckPrintRange(from, to);
  if (!range) throw Refused();
  // When the loaded account is not found in the list, the report is given an empty account caption
  // instead of failing.
  const banking::RegisterAccount* account = dm.FindAccount(dm.Account());
  auto report = reports::ControlRegisterReport(dm.PrintRows(*range), s.Services().CompanyName(),
                                               account ? account->listText : std::string(),
                                               dm.PrintTitle(), dm.PrintDateLine(*range));
  WriteReport(*report, format, output);
  return 0;
}

int JournalRegister(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Flag("fund-balancing", "the fund-balancing entries instead of the journal entries")
      .Option("filter", "TEXT",
              "only lines whose date, reference, amounts or memo contain TEXT (case ignored)")
      .Option("format", "text|csv|json", "output format (default text)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli journal-register [--fund-balancing] [--filter TEXT]\n"
        "       [--format text|csv|json]\n"
        "  The journal register as its window shows it: one line per journal entry (or\n"
        "  fund-balancing entry) with its debit and credit totals, by date and reference.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  // The tab is chosen up front; both tabs come from the same single Load.
  const auto tab = args.Has("fund-balancing") ? banking::JournalRegisterTab::FundBalancing
                                              : banking::JournalRegisterTab::Entries;
  s.RequireAccess(kJournalRegisterLabel);
  s.OpenCompany();
  banking::TdmJournalRegister dm(s.Services());
  dm.Load();
  // The text filter is applied after the load and affects the ShownCount and Shown of the tab
  // being printed.
  if (auto text = args.Get("filter")) dm.SetTextFilter(*text);

  Output out({"Date", "Reference", "Debit", "Credit", "Memo", "Transaction"});
  for (int i = 0; i < dm.ShownCount(tab); ++i) {
    const banking::JournalRegisterLine& l = dm.Shown(tab, i);
    // Unlike the register listing, the transaction handle is printed even when it is 0.
    out.Add({l.dateOfTransaction.ToUs(), l.reference, AmountText(l.debitAmount),
             AmountText(l.creditAmount), l.memo, std::to_string(l.hTransaction)});
  }
  out.Print(format);
  return 0;
}

}  // namespace

// Each entry gives a command word, a subcommand (empty for none), the help line and the handler.
// "report register" is listed under the report command.
void RegisterRegisterCommands(CommandTable& table) {
  table.Add(
      {"register", "", "list the control register of an account (text, CSV, JSON)", Register});
  table.Add({"report", "register", "print an account's register activity (text, CSV or PDF)",
             ReportRegister});
  table.Add({"journal-register", "", "list the journal entries or fund-balancing entries",
             JournalRegister});
}

}  // namespace mb::cli
