// report statement: the financial statements (balance sheet, fund balance report, changes
// in net assets, revenue and expenses, activities, functional expenses, cash flow) as text,
// CSV, PDF, JSON or any other format the report commands write.
#include <cstdio>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/report_output.h"
#include "core/format.h"
#include "reports/report_export.h"
#include "reports/statements/financial_statements.h"
#include "reports/statements/statement_set_options.h"

namespace mb::cli {

// The allocated statement of --allocation-set (cmd_allocations.cpp).
reports::statements::Statement AllocatedStatementFor(
    Session& s, const Args& args, const reports::statements::StatementOptions& o);

namespace {

namespace st = reports::statements;

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The unsigned cast keeps bytes 0x80 and above, such as the parts of UTF-8 characters, out
        // of this branch, so they are copied unchanged.
        if (static_cast<unsigned char>(c) < 0x20)
          out += Sprintf("\\u%04x", static_cast<int>(c));
        else
          out += c;
    }
  }
  return out + "\"";
}

// One array entry per column: a present amount as its unquoted Money::ToString text and an absent
// one as null, so {a, none} gives "[a, null]" and no amounts give "[]".
std::string JsonAmounts(const std::vector<std::optional<Money>>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ", ";
    out += v[i] ? v[i]->ToString() : "null";
  }
  return out + "]";
}

// The statement as one JSON object: its texts and, per print group, the column titles and
// the lines with their amounts as numbers (null where a column prints nothing).
std::string StatementJson(const st::Statement& s, const std::string& company) {
  // Indexed by each line's style as an integer, so this order must follow the style enumeration,
  // from detail as 0 through total as 3.
  static const char* const kStyles[] = {"detail", "caption", "subtotal", "total"};
  std::ostringstream o;
  o << "{\n  \"company\": " << JsonText(company)
    << ",\n  \"kind\": " << JsonText(st::KindName(s.kind))
    << ",\n  \"title\": " << JsonText(s.title) << ",\n  \"date_range\": " << JsonText(s.dateRange)
    << ",\n  \"set\": " << JsonText(s.setInfo) << ",\n  \"print_groups\": [";
  // Each page becomes one print-group object, with a comma before every object but the first.
  for (size_t p = 0; p < s.pages.size(); ++p) {
    const st::StatementPage& page = s.pages[p];
    o << (p ? "," : "") << "\n    {\n      \"heading\": " << JsonText(page.subHeading)
      << ",\n      \"columns\": [";
    for (size_t c = 0; c < page.columnTitles.size(); ++c) {
      // Stacked titles hold line breaks; each becomes a space and leading spaces are dropped, so
      // "\n  Total" becomes "Total", while trailing spaces stay.
      std::string t = page.columnTitles[c];
      for (char& ch : t)
        if (ch == '\n') ch = ' ';
      while (!t.empty() && t.front() == ' ') t.erase(t.begin());
      o << (c ? ", " : "") << JsonText(t);
    }
    o << "],\n      \"lines\": [";
    for (size_t i = 0; i < page.lines.size(); ++i) {
      const st::StatementLine& l = page.lines[i];
      o << (i ? "," : "") << "\n        {\"style\": \"" << kStyles[static_cast<int>(l.style)]
        << "\", \"indent\": " << l.indent << ", \"caption\": " << JsonText(l.caption)
        << ", \"amounts\": " << JsonAmounts(l.amounts);
      // The "percents" key appears only when the statement was built with percentages.
      if (s.percentages) o << ", \"percents\": " << JsonAmounts(l.percents);
      o << "}";
    }
    o << "\n      ]\n    }";
  }
  o << "\n  ]\n}\n";
  return o.str();
}

// An explicit --format decides alone, so --format csv writes CSV even to a .json file; otherwise
// only an output name ending in ".json" (case-sensitive) selects JSON, and standard output never
// does.
bool IsJson(const Args& args, const std::string& output) {
  if (auto f = args.Get("format")) return *f == "json";
  return output.size() >= 5 && output.substr(output.size() - 5) == ".json";
}

// Turns the options into StatementOptions, opens the company, builds the statement and writes it
// either as JSON made here or through the shared report writer; bad arguments end in UsageError.
int ReportStatement(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("kind", "KIND",
              "balance-sheet, fund-balance, changes-in-net-assets, revenue-expenses, activities, "
              "functional-expenses or cash-flow")
      .Option("from", "DATE", "first day of the period (mm/dd/yyyy or YYYY-MM-DD)")
      .Option("to", "DATE", "last day of the period (the as-of date of a balance sheet)")
      .Option("compare-from", "DATE", "first day of a second period to compare")
      .Option("compare-to", "DATE", "last day of the second period")
      .Option("by", "GROUP",
              "print groups: organization, fund, cost-center (cost-center-2, cost-center-3); "
              "repeat for several (default: organization)",
              true)
      .Option("set", "NAME", "arrange the statement by a saved report set")
      .Option("allocation-set", "FILE", "revenue-expenses after this cost-allocation set")
      .Option("fund", "FUND", "with --allocation-set: the fund to allocate in")
      .Option("range", "NAME=FROM:TO", "with --allocation-set: a parameter's own range", true)
      .Flag("round", "round every amount to the nearest dollar (halves to even)")
      .Flag("percentages", "print each amount's percent of its category total")
      .Flag("show-zero", "print lines whose amounts are all zero")
      .Flag("object-numbers", "print the object-code numbers in the captions")
      .Flag("beginning-only", "beginning balances only: read no journal row")
      .Flag("landscape", "landscape pages (more columns per page)")
      .Option("format", "text|table|quoted|csv|pdf|json|...",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  std::vector<std::string> expanded;
  expanded.reserve(argv.size());
  // Only the exact token "-o" becomes --output, since Args declares just the long option; the
  // argument after it then becomes the file name.
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report statement --kind KIND --from DATE --to DATE "
        "[--compare-from DATE --compare-to DATE] [--by GROUP]... [--set NAME] [--round] "
        "[--percentages] [--show-zero] [--object-numbers] [--format F] [-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }

  st::StatementOptions o;
  const auto kindText = args.Get("kind");
  if (!kindText) throw UsageError("--kind is required");
  const auto kind = st::KindFromName(*kindText);
  if (!kind)
    throw UsageError(
        "--kind must be balance-sheet, fund-balance, changes-in-net-assets, revenue-expenses, "
        "activities, functional-expenses or cash-flow");
  o.kind = *kind;
  const auto to = args.Get("to");
  if (!to) throw UsageError("--to DATE is required");
  o.to = ParseDateArg("--to", *to);
  // Every kind but balance sheet, fund balance and changes in net assets counts as a journal-total
  // kind: those need --from and are the only ones that accept a comparison period, while the other
  // three may run with --to only.
  const bool journalKind = o.kind != st::StatementKind::BalanceSheet &&
                           o.kind != st::StatementKind::FundBalance &&
                           o.kind != st::StatementKind::ChangesInNetAssets;
  if (auto from = args.Get("from")) o.from = ParseDateArg("--from", *from);
  if (journalKind && o.from.IsEmpty()) throw UsageError("--from DATE is required for this kind");
  if (!o.from.IsEmpty() && o.from > o.to) throw UsageError("--from must not be after --to");
  const auto cf = args.Get("compare-from"), ct = args.Get("compare-to");
  if (cf.has_value() != ct.has_value())
    throw UsageError("--compare-from and --compare-to go together");
  if (cf) {
    if (!journalKind) throw UsageError("--compare-from applies to the journal-total kinds only");
    const Date a = ParseDateArg("--compare-from", *cf), b = ParseDateArg("--compare-to", *ct);
    if (a > b) throw UsageError("--compare-from must not be after --compare-to");
    o.compare = {a, b};
  }
  const std::vector<std::string> by = args.All("by");
  // Any --by turns organization totals off unless one value is "organization", so --by fund prints
  // fund groups only and --by fund --by organization prints both; without --by the
  // StatementOptions defaults stand.
  if (!by.empty()) {
    o.organizationTotals = false;
    // Both "cost-center" and "cost-center-1" set cost-center index 0; a repeated value sets its
    // flag again, and an unknown one is a usage error.
    for (const std::string& g : by) {
      if (g == "organization")
        o.organizationTotals = true;
      else if (g == "fund")
        o.byFund = true;
      else if (g == "cost-center" || g == "cost-center-1")
        o.byCostCenter[0] = true;
      else if (g == "cost-center-2")
        o.byCostCenter[1] = true;
      else if (g == "cost-center-3")
        o.byCostCenter[2] = true;
      else
        throw UsageError(
            "--by must be organization, fund or cost-center (cost-center-2, "
            "cost-center-3)");
    }
  }
  o.round = args.Has("round");
  o.percentages = args.Has("percentages");
  o.showZero = args.Has("show-zero");
  o.showNumbers = args.Has("object-numbers");
  o.beginningOnly = args.Has("beginning-only");
  o.landscape = args.Has("landscape");
  const std::string output = args.GetOr("output", "-");

  // The company is opened only after every argument check, so usage errors are raised first.
  s.OpenCompany();
  st::Statement statement;
  try {
    // ApplyReportSet receives the options after the command-line settings, so whatever it writes
    // there wins; the result then feeds either the --allocation-set path or BuildStatement.
    if (auto set = args.Get("set")) st::ApplyReportSet(s.Services(), *set, o);
    statement = args.Get("allocation-set") ? AllocatedStatementFor(s, args, o)
                                           : st::BuildStatement(s.Services(), o);
  } catch (const st::StatementMessage& m) {
    s.GetPrompts().Information(m.what());
    throw Refused();
  }
  // Standard output gets the JSON bytes and is flushed at once; a named file is written through
  // WriteFileAtomically with the finished text.
  if (IsJson(args, output)) {
    const std::string text = StatementJson(statement, s.Services().CompanyName());
    if (output == "-") {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    } else {
      reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text; });
    }
    return 0;
  }
  // For the other formats, StatementReport lays the statement out and WriteReportAs picks the
  // format from the arguments and the output name.
  auto report = st::StatementReport(statement, s.Services().CompanyName());
  WriteReportAs(*report, args, output);
  return 0;
}

}  // namespace

void RegisterStatementCommands(CommandTable& table) {
  table.Add({"report", "statement", "print a financial statement (text, CSV, PDF, JSON)",
             ReportStatement});
}

}  // namespace mb::cli
