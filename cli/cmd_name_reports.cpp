// report aging | ledger | detail | billing-summary | names: the payables and receivables
// reports of the launch windows, as the text export, CSV, PDF, a workbook or JSON (one
// object per row of the report's table).
#include <cstdio>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"
#include "core/text.h"
#include "reports/names/reports_fm.h"
#include "reports/report_export.h"

namespace mb::cli {

// The report commands' writer (cmd_report.cpp): the format from --format or the file name.
void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

namespace {

using reports::NameReportKind;
using reports::NameSide;

// Turns each "-o" token into "--output" so the long option declared by AddCommonOptions also
// accepts the short spelling. All other tokens are copied unchanged.
std::vector<std::string> ExpandOutput(const std::vector<std::string>& argv) {
  std::vector<std::string> expanded;
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  return expanded;
}

// Billing-summary passes false because it has no side. Every report gets --names, --format and
// --output.
void AddCommonOptions(Args& args, bool sideOption) {
  if (sideOption)
    args.Option("side", "payables|receivables", "the vendors' or the clients' report");
  args.Option("names", "FROM:TO", "a range of name numbers, both included (default: every name)")
      .Option("format", "text|csv|pdf|xlsx|json",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
}

// The command-specific usage text is printed after "report ", followed by the parser's option
// help.
void PrintUsage(const char* usage, const Args& args) {
  std::printf("Usage: mirabook-cli [--company SUBDIR] report %s\n%s", usage, args.Help().c_str());
}

// The two accepted words are parameters, so names takes vendors/clients while the other reports
// take payables/receivables. Both pairs map to the same NameSide, the first word to Payables. The
// match is exact: "Payables" is rejected.
NameSide SideArg(const Args& args, const char* payables, const char* receivables) {
  const auto side = args.Get("side");
  if (!side) throw UsageError(Sprintf("--side %s|%s is required", payables, receivables));
  if (*side == payables) return NameSide::Payables;
  if (*side == receivables) return NameSide::Receivables;
  throw UsageError(Sprintf("--side must be %s or %s", payables, receivables));
}

// Without --names the default-constructed range is returned. Otherwise the text is split at the
// first colon and both halves are trimmed, so "100 : 250" gives from "100" and to "250". An empty
// half or a TO that compares below FROM as a string is a usage error.
reports::NameRange RangeArg(const Args& args) {
  reports::NameRange range;
  if (const auto names = args.Get("names")) {
    const size_t colon = names->find(':');
    if (colon == std::string::npos) throw UsageError("--names must be FROM:TO");
    range.from = Trim(names->substr(0, colon));
    range.to = Trim(names->substr(colon + 1));
    if (range.from.empty() || range.to.empty())
      throw UsageError("--names must name the first and the last number (FROM:TO)");
    if (range.to < range.from) throw UsageError("--names: TO is before FROM");
  }
  return range;
}

// Returns nullopt when the option is absent, so callers choose their own default. A given value is
// parsed with the error naming the option, e.g. "--through".
std::optional<Date> DateOption(const Args& args, const char* name) {
  const auto text = args.Get(name);
  if (!text) return std::nullopt;
  return ParseDateArg(std::string("--") + name, *text);
}

// The control account of --account, or the side's only one when the option is left out.
int64_t AccountArg(Session& s, const Args& args, NameSide side) {
  // The accounts are read before the option is checked, because both an explicit --account and the
  // default are resolved against this list.
  const auto accounts = reports::ControlAccounts(s.Services(), side);
  const char* kind = side == NameSide::Payables ? "payables" : "receivables";
  if (const auto text = args.Get("account")) {
    const std::string wanted = Trim(*text);
    // An explicit --account is matched, after trimming, against each account's shown number. Its
    // handle is what the report request carries.
    for (const auto& a : accounts)
      if (a.shownNumber == wanted) return a.handle;
    throw UsageError(Sprintf("--account: '%s' is not an active %s control account", wanted, kind));
  }
  // With exactly one account it is the default. With none it is an error. With several the error
  // lists them, e.g. "--account is required: the receivables control accounts are 1200, 1210".
  if (accounts.size() == 1) return accounts.front().handle;
  if (accounts.empty())
    throw UsageError(Sprintf("the books have no active %s control account", kind));
  std::string list;
  for (const auto& a : accounts) list += (list.empty() ? "" : ", ") + a.shownNumber;
  throw UsageError(Sprintf("--account is required: the %s control accounts are %s", kind, list));
}

// An explicit --format decides alone. Otherwise only a file name ending in ".json" counts,
// case-sensitively: "aging.json" is JSON, while "aging.JSON" and "-" are not.
bool IsJson(const Args& args, const std::string& output) {
  if (auto f = args.Get("format")) return *f == "json";
  return output.size() >= 5 && output.substr(output.size() - 5) == ".json";
}

// The report's table as JSON, one object per row with every field of the table (amounts
// plain, dates mm/dd/yyyy, empty fields "").
void WriteTableJson(const reports::Report& report, const std::string& output) {
  // The reference form of dynamic_cast throws std::bad_cast when the report's source is not a
  // TableSource.
  const auto& source = dynamic_cast<const reports::TableSource&>(report.Source());
  store::MemTable& t = source.Table();
  std::vector<std::string> columns;
  // The field names of the report's table become the JSON keys, in field order.
  for (int f = 0; f < t.FieldCount(); ++f) columns.push_back(t.FieldAt(f).Name());
  Output rows(columns);
  for (int r = 0; r < t.RecordCount(); ++r) {
    std::vector<std::string> row;
    for (int f = 0; f < t.FieldCount(); ++f) {
      const Value& v = t.ValueAt(r, f);
      // Empty values become "", money uses Money::ToString, dates use ToUs, and every other kind
      // is taken as its string form.
      if (v.IsEmpty())
        row.emplace_back();
      else if (v.Kind() == ValueKind::Money)
        row.push_back(v.AsMoney().ToString());
      else if (v.Kind() == ValueKind::Date)
        row.push_back(v.AsDate().ToUs());
      else
        row.push_back(v.AsString());
    }
    rows.Add(std::move(row));
  }
  // Output::Print writes to a FILE*, so the JSON is rendered into a temporary file and read back
  // into a string. The same text can then go either to stdout or through WriteFileAtomically.
  std::FILE* tmp = std::tmpfile();
  if (!tmp) throw Error("Cannot write the file " + output);
  rows.Print(Format::Json, tmp);
  // Rewinding is needed because the write left the position at the end of the file. Reading
  // without it would give nothing.
  std::rewind(tmp);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) text.append(buf, n);
  std::fclose(tmp);
  // "-" is the default output from Run and means standard output. The flush makes the JSON appear
  // before the function returns.
  if (output == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  } else {
    // Any other name goes through WriteFileAtomically, the same writer the other formats of the
    // report commands use.
    reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text; });
  }
}

// Runs a request and writes the report; "There is nothing to print." refuses an empty one.
int Run(Session& s, const Args& args, const reports::NameReportRequest& request) {
  // With no --output the report goes to standard output.
  const std::string output = args.GetOr("output", "-");
  // Besides the five formats named in the message, txt, table and quoted also pass here and are
  // left to the writers.
  if (const auto f = args.Get("format"); f && *f != "text" && *f != "txt" && *f != "csv" &&
                                         *f != "pdf" && *f != "xlsx" && *f != "json" &&
                                         *f != "table" && *f != "quoted")
    throw UsageError("--format must be text, csv, pdf, xlsx or json");
  // Any error from building the report is shown through the prompts and turned into Refused, so it
  // does not surface as a raw exception.
  reports::TdmReportsFm fm(s.Services());
  std::shared_ptr<reports::Report> report;
  try {
    report = fm.Print(request);
  } catch (const Error& e) {
    s.GetPrompts().Error(e.what());
    throw Refused();
  }
  // A report without content is refused with an information message rather than writing an empty
  // file.
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  // JSON bypasses WriteReportAs and writes the report's table row by row instead of the laid-out
  // report.
  if (IsJson(args, output)) {
    WriteTableJson(*report, output);
    return 0;
  }
  WriteReportAs(*report, args, output);
  return 0;
}

// Builds the AP or AR aging request from the arguments and hands it to Run.
int ReportAging(Session& s, const std::vector<std::string>& argv) {
  Args args;
  AddCommonOptions(args, true);
  args.Option("through", "DATE",
              "the through date (payables: today when left out; receivables: required)")
      .Option("account", "ACCOUNT", "the control account (default: the side's only one)");
  args.Parse(ExpandOutput(argv));
  const char* usage =
      "aging --side payables|receivables [--through DATE] [--account ACCOUNT] "
      "[--names FROM:TO] [--format F] [-o FILE]";
  if (args.HelpAsked()) {
    PrintUsage(usage, args);
    return 0;
  }
  reports::NameReportRequest r;
  const NameSide side = SideArg(args, "payables", "receivables");
  r.kind = side == NameSide::Payables ? NameReportKind::ApAging : NameReportKind::ArAging;
  r.range = RangeArg(args);
  // An absent --through stays an empty Date here. Payables fill it with today after the account is
  // chosen, and receivables pass the empty date on to the report module.
  r.through = DateOption(args, "through").value_or(Date());
  // Arguments that need no books are checked first. The company is opened only before AccountArg,
  // which reads the control accounts.
  s.OpenCompany();
  r.account = AccountArg(s, args, side);
  if (side == NameSide::Payables && r.through.IsEmpty()) r.through = Date::Today();
  return Run(s, args, r);
}

int ReportLedger(Session& s, const std::vector<std::string>& argv) {
  Args args;
  AddCommonOptions(args, true);
  args.Option("through", "DATE", "the through date (default: today)")
      .Option("account", "ACCOUNT", "the control account (default: the side's only one)");
  args.Parse(ExpandOutput(argv));
  if (args.HelpAsked()) {
    PrintUsage(
        "ledger --side payables|receivables [--through DATE] [--account ACCOUNT] "
        "[--names FROM:TO] [--format F] [-o FILE]",
        args);
    return 0;
  }
  reports::NameReportRequest r;
  const NameSide side = SideArg(args, "payables", "receivables");
  r.kind = side == NameSide::Payables ? NameReportKind::ApSubsidiary : NameReportKind::ArSubsidiary;
  r.range = RangeArg(args);
  // The ledger always has a through date, today when none is given.
  r.through = DateOption(args, "through").value_or(Date::Today());
  s.OpenCompany();
  r.account = AccountArg(s, args, side);
  return Run(s, args, r);
}

int ReportDetail(Session& s, const std::vector<std::string>& argv) {
  Args args;
  AddCommonOptions(args, true);
  args.Option("from", "DATE", "the first date (default: the day after the books-closed date)")
      .Option("to", "DATE", "the last date (default: today)")
      .Option("account", "ACCOUNT", "receivables: the control account (default: the only one)");
  args.Parse(ExpandOutput(argv));
  if (args.HelpAsked()) {
    PrintUsage(
        "detail --side payables|receivables [--from DATE] [--to DATE] [--account ACCOUNT] "
        "[--names FROM:TO] [--format F] [-o FILE]",
        args);
    return 0;
  }
  reports::NameReportRequest r;
  const NameSide side = SideArg(args, "payables", "receivables");
  r.kind = side == NameSide::Payables ? NameReportKind::VendorDetail : NameReportKind::ClientDetail;
  r.range = RangeArg(args);
  // An empty start means --from was left out. The --to/--from order is then checked only later, by
  // the report.
  r.start = DateOption(args, "from").value_or(Date());
  r.end = DateOption(args, "to").value_or(Date::Today());
  if (!r.start.IsEmpty() && r.end < r.start) throw UsageError("--to is before --from");
  s.OpenCompany();
  // The default start is computed only after OpenCompany, because ActivityStart reads it from the
  // books.
  if (r.start.IsEmpty()) r.start = reports::ActivityStart(s.Services());
  // Only the receivables detail takes a control account. Giving --account with payables is a usage
  // error rather than being ignored.
  if (side == NameSide::Receivables)
    r.account = AccountArg(s, args, side);
  else if (args.Get("account"))
    throw UsageError("--account applies to the receivables detail only");
  return Run(s, args, r);
}

int ReportBilling(Session& s, const std::vector<std::string>& argv) {
  Args args;
  AddCommonOptions(args, false);
  args.Option("from", "DATE", "the first date of the billing period")
      .Option("to", "DATE", "the last date of the billing period")
      .Option("type", "R|E|C|M", "the receivable type: regular, education, customer, medicare")
      .Option("ytd-from", "DATE", "the first date of the year to date (default: January 1)")
      .Option("ytd-to", "DATE", "the last date of the year to date (default: --to)");
  args.Parse(ExpandOutput(argv));
  if (args.HelpAsked()) {
    PrintUsage(
        "billing-summary --from DATE --to DATE --type R|E|C|M [--ytd-from DATE] "
        "[--ytd-to DATE] [--names FROM:TO] [--format F] [-o FILE]",
        args);
    return 0;
  }
  reports::NameReportRequest r;
  r.kind = NameReportKind::Billing;
  r.range = RangeArg(args);
  // Both period dates are required and checked for order before the company is opened.
  const auto from = DateOption(args, "from"), to = DateOption(args, "to");
  if (!from) throw UsageError("--from DATE is required");
  if (!to) throw UsageError("--to DATE is required");
  if (*to < *from) throw UsageError("--to is before --from");
  const auto type = args.Get("type");
  if (!type) throw UsageError("--type R|E|C|M is required");
  r.start = *from;
  r.end = *to;
  // The type code is passed on as given. This function does not check it against R, E, C or M.
  r.typeCode = *type;
  // The year-to-date range defaults to January 1 of --to's year through --to. For a --to in March
  // it covers January through that day of March.
  r.ytdStart = DateOption(args, "ytd-from").value_or(Date::Ymd(to->Year(), 1, 1));
  r.ytdEnd = DateOption(args, "ytd-to").value_or(*to);
  if (r.ytdEnd < r.ytdStart) throw UsageError("--ytd-to is before --ytd-from");
  s.OpenCompany();
  return Run(s, args, r);
}

int ReportNames(Session& s, const std::vector<std::string>& argv) {
  Args args;
  AddCommonOptions(args, true);
  args.Flag("detail", "the detail listing (contact information; vendors: terms)")
      .Flag("by-name", "sort by name instead of number");
  args.Parse(ExpandOutput(argv));
  if (args.HelpAsked()) {
    PrintUsage(
        "names --side vendors|clients [--detail] [--by-name] [--names FROM:TO] [--format F] "
        "[-o FILE]",
        args);
    return 0;
  }
  reports::NameReportRequest r;
  // This report spells the side vendors/clients. vendors maps to Payables, so the vendor list
  // kinds are chosen.
  const NameSide side = SideArg(args, "vendors", "clients");
  const bool detail = args.Has("detail");
  if (side == NameSide::Payables)
    r.kind = detail ? NameReportKind::VendorDetailList : NameReportKind::VendorSummaryList;
  else
    r.kind = detail ? NameReportKind::ClientDetailList : NameReportKind::ClientSummaryList;
  r.range = RangeArg(args);
  r.sortByName = args.Has("by-name");
  s.OpenCompany();
  return Run(s, args, r);
}

}  // namespace

// Registers each report under the "report" group with its subcommand name.
void RegisterNameReportCommands(CommandTable& table) {
  table.Add({"report", "aging",
             "the payables or receivables aging as of a date (text, CSV, PDF, XLSX, JSON)",
             ReportAging});
  table.Add({"report", "ledger", "the payables or receivables subsidiary ledger", ReportLedger});
  table.Add(
      {"report", "detail", "per vendor or client, its transactions of a date range", ReportDetail});
  table.Add({"report", "billing-summary",
             "per client, billed and received in a period and the year to date", ReportBilling});
  table.Add({"report", "names", "the vendor or client listing", ReportNames});
}

}  // namespace mb::cli
