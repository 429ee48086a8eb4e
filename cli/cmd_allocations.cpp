// allocation-set list | show | validate: the company's cost-allocation sets; report
// allocation-worksheet: what a set moves, as the two cross-tab worksheet reports; and the
// allocated statement behind report statement --allocation-set.
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "allocations/allocated_reports.h"
#include "allocations/allocation_worksheet.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"
#include "reports/report_export.h"

namespace mb::cli {

// Both SetShow and ReportWorksheet hand their non-JSON output here, passing the parsed args so
// that --format and the output path reach the shared writer.
void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

namespace {

namespace al = allocations;
namespace st = reports::statements;
namespace fs = std::filesystem;

// A set file by path, or by set name among the company's set files.
fs::path ResolveSetFile(Session& s, const std::string& fileOrName) {
  // Passing an error_code keeps is_regular_file from throwing, so an unreadable or odd path counts
  // as "not a file" and falls through to the search by set name.
  std::error_code ec;
  // An existing regular file wins over a set name, so a file in the working directory spelled like
  // a set shadows that set.
  if (fs::is_regular_file(fileOrName, ec)) return fileOrName;
  // Names match without regard to case, and the first match in ListSetFiles order is returned, so
  // of two sets with the same name only the first listed is reachable by name.
  for (const auto& e : al::ListSetFiles(s.Services().CompanyDirectory()))
    if (EqualsNoCase(e.setName, fileOrName)) return e.file;
  throw Error("There is no allocation set file or set named \"" + fileOrName + "\"");
}

// Every command loads its set through here, so wherever a set is asked for, a file path and a set
// name are accepted alike.
al::TPostCostsSet LoadSet(Session& s, const std::string& fileOrName) {
  al::TPostCostsSet set;
  set.LoadFromFile(ResolveSetFile(s, fileOrName));
  return set;
}

// Builds a quoted JSON string by hand: only quote, backslash and bytes below 0x20 are escaped, and
// bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is.
std::string Json(const std::string& t) {
  std::string out = "\"";
  for (char c : t) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += Sprintf("\\u%04x", static_cast<int>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// "-" means standard output, flushed at once so the text is out before anything printed later; any
// other value is written through reports::WriteFileAtomically.
void Emit(const std::string& text, const std::string& output) {
  if (output == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  } else {
    reports::WriteFileAtomically(output, [&](std::ostream& o) { o << text; });
  }
}

// An explicit --format decides on its own; without one only a ".json" suffix turns JSON on. So "-o
// out.json" gives JSON, "--format csv -o out.json" does not, and standard output gets JSON only
// with --format json.
bool IsJson(const Args& args, const std::string& output) {
  if (auto f = args.Get("format")) return *f == "json";
  return output.size() >= 5 && output.substr(output.size() - 5) == ".json";
}

// Every argument that equals "-o" becomes "--output", wherever it stands, so Args sees only the
// long form.
std::vector<std::string> OutputArgs(const std::vector<std::string>& argv) {
  std::vector<std::string> out;
  for (const auto& a : argv) out.push_back(a == "-o" ? "--output" : a);
  return out;
}

// Returns the same Args so that callers can go on chaining options after it.
Args& FormatOptions(Args& args) {
  return args
      .Option("format", "text|csv|pdf|xlsx|json|...",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
}

// Output always goes to standard output. With --json it is an array with one object per set file,
// holding the set's name and the file's base name. With no sets the array is printed as "[\n]\n".
int SetList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Flag("json", "print JSON");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli allocation-set list [--json]\n%s", args.Help().c_str());
    return 0;
  }
  // The company is opened first, since the directory listed comes from the session's services.
  s.OpenCompany();
  const auto sets = al::ListSetFiles(s.Services().CompanyDirectory());
  if (args.Has("json")) {
    std::string out = "[";
    // The first element is preceded only by a newline and each later one by a comma and a newline,
    // so no trailing comma is left.
    for (size_t i = 0; i < sets.size(); ++i)
      out += (i ? ",\n " : "\n ") + std::string("{\"name\": ") + Json(sets[i].setName) +
             ", \"file\": " + Json(sets[i].file.filename().string()) + "}";
    Emit(out + "\n]\n", "-");
  } else {
    // Text mode prints one tab-separated line per set: the name, then the file name.
    for (const auto& e : sets)
      std::printf("%s\t%s\n", e.setName.c_str(), e.file.filename().string().c_str());
  }
  return 0;
}

// Takes exactly one positional argument, a file or a set name, and rewrites -o before parsing so
// that the short output form works.
int SetShow(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1);
  FormatOptions(args);
  args.Parse(OutputArgs(argv));
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli allocation-set show FILE|NAME [--format F] [-o FILE]\n%s",
                args.Help().c_str());
    return 0;
  }
  s.OpenCompany();
  const al::TPostCostsSet set = LoadSet(s, args.Positionals()[0]);
  const std::string output = args.GetOr("output", "-");
  // JSON writes the set's structure directly. Anything else goes through ParameterPrint and a
  // statement report, so CSV, PDF and the rest share one layout.
  if (IsJson(args, output)) {
    std::ostringstream o;
    o << "{\n  \"name\": " << Json(set.setName) << ",\n  \"fund\": " << Json(set.fundName)
      << ",\n  \"parameters\": [";
    for (size_t k = 0; k < set.parameters.size(); ++k) {
      const auto& p = set.parameters[k];
      const al::TAbstractMethod& m = *p.method;
      // The oid is written bare as a number, and the parameter's name is taken from Description(),
      // the same text that --range and validation messages use.
      o << (k ? "," : "") << "\n    {\"oid\": " << p.oid << ", \"name\": " << Json(p.Description())
        << ", \"method\": " << Json(m.Name()) << ", \"pool\": " << Json(set.KeyOf(m.poolGroup))
        << ", \"area\": " << Json(al::AreaText(m.area)) << ", \"instructions\": [";
      for (size_t i = 0; i < m.instructions.size(); ++i) {
        const auto& in = m.instructions[i];
        // Each instruction gives its benefiting group's key, its designator, and its value and
        // weight written without quotes as JSON numbers.
        o << (i ? ", " : "") << "{\"group\": " << Json(set.KeyOf(in.benefittingGroup))
          << ", \"designator\": " << Json(in.accountDesignator)
          << ", \"value\": " << in.value.ToString()
          << ", \"weight\": " << al::ShortestNumberText(in.weight) << "}";
      }
      o << "]}";
    }
    o << "\n  ]\n}\n";
    Emit(o.str(), output);
    return 0;
  }
  WriteReportAs(*st::StatementReport(al::ParameterPrint(set), s.Services().CompanyName()), args,
                output);
  return 0;
}

// The refusals of a set: the worksheet's save rules and groups the chart does not hold.
std::vector<std::string> Problems(Session& s, const al::TPostCostsSet& set) {
  std::vector<std::string> out;
  std::vector<std::string> keys;
  for (const auto& g : al::CostCenterGroupChoices(s.Services())) keys.push_back(g.key);
  auto known = [&](const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  // An empty set gets this single message; the loop below then adds nothing.
  if (set.parameters.empty()) out.push_back("There is no information to save");
  for (const auto& p : set.parameters) {
    const al::TAbstractMethod& m = *p.method;
    const std::string where = "Parameter \"" + p.Description() + "\": ";
    // The instruction values are summed first, because the method's own rule
    // (TMethodFactory::Validate by method name) judges the total.
    Money total;
    for (const auto& i : m.instructions) total += i.value;
    if (auto refusal = al::TMethodFactory::Validate(m.Name(), total))
      out.push_back(where + *refusal);
    else if (m.Number() == 4 && total.MulDiv(1, Money::kScale) != Money::FromRaw(100))
      out.push_back(where + "This parameter is a fixed percentage and must total 100%.");
    // The pool's cost center has to be one of the chart's groups, and so does each benefiting
    // center below. A key that appears twice is reported twice.
    if (!known(set.KeyOf(m.poolGroup)))
      out.push_back(where + "the allocated cost center \"" + set.KeyOf(m.poolGroup) +
                    "\" is not in the chart of accounts");
    for (const auto& i : m.instructions)
      if (!known(set.KeyOf(i.benefittingGroup)))
        out.push_back(where + "the benefiting cost center \"" + set.KeyOf(i.benefittingGroup) +
                      "\" is not in the chart of accounts");
    if (m.instructions.empty()) out.push_back(where + "it has no benefiting cost center");
  }
  return out;
}

// Each problem is shown as an error prompt, then Refused ends the command. Only a set with no
// problems prints the summary line with its parameter count.
int SetValidate(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli allocation-set validate FILE|NAME\n%s", args.Help().c_str());
    return 0;
  }
  s.OpenCompany();
  const al::TPostCostsSet set = LoadSet(s, args.Positionals()[0]);
  const auto problems = Problems(s, set);
  for (const auto& p : problems) s.GetPrompts().Error(p);
  if (!problems.empty()) throw Refused();
  std::printf("%s: %zu parameter(s), valid\n", set.setName.c_str(), set.parameters.size());
  return 0;
}

// The options an allocated run shares: the dates, the fund and per-parameter ranges.
void RunOptions(Args& args) {
  args.Option("allocation-set", "FILE", "the allocation set file (or a set name)")
      .Option("from", "DATE", "first day of the allocation period")
      .Option("to", "DATE", "last day of the allocation period")
      .Option("fund", "FUND", "the fund to allocate in (number or name; default: the set's)")
      .Option("range", "NAME=FROM:TO",
              "a parameter's own date range (default: --from to --to); repeatable", true);
}

// Every parameter first gets the run's own from-to range. Each --range is then added after all of
// these defaults, after its name and dates have been checked.
al::AllocatedStatementOptions AllocatedOptions(const Args& args, const al::TPostCostsSet& set,
                                               Date from, Date to) {
  al::AllocatedStatementOptions o;
  o.from = from;
  o.to = to;
  // Left as an empty string when --fund is absent.
  o.fund = args.GetOr("fund", "");
  for (const auto& name : set.ParameterDescriptions()) o.rules.Add(name, from, to);
  for (const std::string& r : args.All("range")) {
    // Both separators are searched from the right, so a name may itself contain '=' or ':'.
    // Example: "Rent=2024-01-01:2024-03-31" gives eq 4 and colon 15, so the name is "Rent", from
    // is 2024-01-01 and to is 2024-03-31. A colon found only before the '=' is refused.
    const size_t eq = r.rfind('='), colon = r.rfind(':');
    if (eq == std::string::npos || colon == std::string::npos || colon < eq)
      throw UsageError("--range must be NAME=FROM:TO");
    const Date a = ParseDateArg("--range", r.substr(eq + 1, colon - eq - 1));
    const Date b = ParseDateArg("--range", r.substr(colon + 1));
    // Equal start and end dates are accepted, giving a one-day range.
    if (a > b) throw UsageError("--range: Start Date must be less than or equal to End Date");
    const std::string name = r.substr(0, eq);
    const auto names = set.ParameterDescriptions();
    // The name must match a parameter description exactly, case included, because std::find
    // compares whole strings.
    if (std::find(names.begin(), names.end(), name) == names.end())
      throw UsageError("--range: the set has no parameter \"" + name + "\"");
    o.rules.Add(name, a, b);
  }
  return o;
}

// The required options, the cross-tab choice and the date order are all checked before the company
// is opened, so usage errors never touch the books.
int ReportWorksheet(Session& s, const std::vector<std::string>& argv) {
  Args args;
  RunOptions(args);
  args.Option("cross-tab", "from|to", "allocated-from (default) or allocated-to");
  FormatOptions(args);
  args.Parse(OutputArgs(argv));
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli report allocation-worksheet --allocation-set FILE --from DATE --to "
        "DATE [--fund FUND] [--range NAME=FROM:TO]... [--cross-tab from|to] [--format F] [-o "
        "FILE]\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto file = args.Get("allocation-set");
  if (!file) throw UsageError("--allocation-set FILE is required");
  const auto from = args.Get("from"), to = args.Get("to");
  if (!from || !to) throw UsageError("--from DATE and --to DATE are required");
  const std::string crossTab = args.GetOr("cross-tab", "from");
  if (crossTab != "from" && crossTab != "to") throw UsageError("--cross-tab must be from or to");
  const Date a = ParseDateArg("--from", *from), b = ParseDateArg("--to", *to);
  if (a > b) throw UsageError("--from must not be after --to");
  s.OpenCompany();
  al::TPostCostsSet set = LoadSet(s, *file);
  const std::string output = args.GetOr("output", "-");
  al::AllocatedReports r;
  // A StatementMessage from the builder is shown as information and turned into Refused; any other
  // exception goes on to the caller.
  try {
    // The set is passed by address; it is a local that lives until this function returns, which is
    // past every use of r.
    r = al::BuildAllocatedStatement(s.Services(), &set, AllocatedOptions(args, set, a, b));
  } catch (const st::StatementMessage& m) {
    s.GetPrompts().Information(m.what());
    throw Refused();
  }
  // JSON lists every move of the worksheet whatever --cross-tab says; the cross-tab choice affects
  // only the other formats.
  if (IsJson(args, output)) {
    std::ostringstream o;
    o << "{\n  \"set\": " << Json(r.worksheet.setName)
      << ",\n  \"period\": " << Json(r.worksheet.periodText) << ",\n  \"moves\": [";
    for (size_t i = 0; i < r.worksheet.moves.size(); ++i) {
      const auto& m = r.worksheet.moves[i];
      // Each move is written flat: revenue as a JSON boolean, the object code as a bare number,
      // and the percentage and both amounts as unquoted numbers.
      o << (i ? "," : "") << "\n    {\"accumulator\": " << Json(m.accumulatorName)
        << ", \"parameter\": " << Json(m.parameterName) << ", \"primary\": " << Json(m.primary)
        << ", \"benefitting\": " << Json(m.benefittingCenter)
        << ", \"method\": " << Json(m.usingMethod)
        << ", \"revenue\": " << (m.revenue ? "true" : "false")
        << ", \"object_code\": " << m.objectCode << ", \"percentage\": " << m.percentage.ToString()
        << ", \"source_amount\": " << m.sourceAmount.ToString()
        << ", \"allocated_amount\": " << m.allocatedAmount.ToString() << "}";
    }
    o << "\n  ]\n}\n";
    Emit(o.str(), output);
    return 0;
  }
  // The choice was already limited to "from" or "to" above, so anything other than "to" means
  // allocated-from.
  const auto kind = crossTab == "to" ? al::CrossTab::AllocatedTo : al::CrossTab::AllocatedFrom;
  WriteReportAs(
      *st::StatementReport(al::WorksheetStatement(r.worksheet, kind), s.Services().CompanyName()),
      args, output);
  return 0;
}

}  // namespace

// report statement --allocation-set FILE: the allocated revenue and expense statement.
st::Statement AllocatedStatementFor(Session& s, const Args& args, const st::StatementOptions& so) {
  if (so.kind != st::StatementKind::RevenueExpenses)
    throw UsageError("--allocation-set applies to --kind revenue-expenses");
  if (so.from.IsEmpty()) throw UsageError("--from DATE is required with --allocation-set");
  al::TPostCostsSet set = LoadSet(s, *args.Get("allocation-set"));
  // The options are built by the same AllocatedOptions as the worksheet, so --fund and --range are
  // read from these args the same way, and the statement's display switches are then copied
  // across.
  al::AllocatedStatementOptions o = AllocatedOptions(args, set, so.from, so.to);
  o.organizationTotals = so.organizationTotals;
  o.byFund = so.byFund;
  // The allocated statement takes a single yes/no for cost-center grouping, which is set when any
  // of the three byCostCenter levels is on.
  o.byCostCenterGroup = so.byCostCenter[0] || so.byCostCenter[1] || so.byCostCenter[2];
  o.showZero = so.showZero;
  o.showNumbers = so.showNumbers;
  return al::BuildAllocatedStatement(s.Services(), &set, o).statement;
}

// Each entry pairs a command group and name with its help line and handler.
void RegisterAllocationCommands(CommandTable& table) {
  table.Add({"allocation-set", "list", "list the company's cost-allocation sets", SetList});
  table.Add({"allocation-set", "show", "print a set's parameters (text, CSV, PDF, JSON)", SetShow});
  table.Add({"allocation-set", "validate",
             "check a set against the worksheet's rules and the chart", SetValidate});
  table.Add({"report", "allocation-worksheet",
             "what an allocation set moves, as a cross-tab (text, CSV, PDF, JSON)",
             ReportWorksheet});
}

}  // namespace mb::cli
