// report-set list | show | save | delete | export | import: the segment sets of the fund
// balance reports and the statement sets of the financial statements, through the set
// modules the set manager windows use; and report set-listing, the "Set Manager Listing".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/cli.h"
#include "core/format.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/model/account_list.h"
#include "reports/report_export.h"
#include "reports/report_xlsx.h"
#include "reports/sets/segment_sets.h"
#include "reports/sets/set_files.h"
#include "reports/sets/set_listing_report.h"
#include "reports/sets/statement_sets.h"
#include "store/schema.h"

namespace mb::cli {

namespace {

namespace rs = reports::sets;

enum class SetKind { Any, Segment, Statement };

// Any stands for an absent --kind, and Resolve then looks the set up by name in both stores.
SetKind KindArg(const Args& args) {
  // The value is compared exactly, with no trimming or lowercasing, so "Segment" is refused even
  // though TypeArg below accepts any case.
  const auto k = args.Get("kind");
  if (!k) return SetKind::Any;
  if (*k == "segment") return SetKind::Segment;
  if (*k == "statement") return SetKind::Statement;
  throw UsageError("--kind must be segment or statement");
}

// The text is trimmed and lowercased first, and the digits 0, 1 and 2 are accepted as well as the
// names. For example, " Cash-Flow " becomes "cash-flow" and maps to kCashFlow.
// "functional-expenses" is a second spelling for kFunctionalExpenditures.
int TypeArg(const std::string& text) {
  const std::string t = ToLower(Trim(text));
  if (t == "revenue-expenses" || t == "0") return rs::kRevenueExpenses;
  if (t == "functional-expenses" || t == "functional-expenditures" || t == "1")
    return rs::kFunctionalExpenditures;
  if (t == "cash-flow" || t == "2") return rs::kCashFlow;
  throw UsageError("--type must be revenue-expenses, functional-expenditures or cash-flow");
}

// Maps a report type back to the name TypeArg accepts, so listed types can be typed back in. An
// unknown code prints as its number instead of failing the listing.
std::string TypeName(int type) {
  switch (type) {
    case rs::kRevenueExpenses:
      return "revenue-expenses";
    case rs::kFunctionalExpenditures:
      return "functional-expenditures";
    case rs::kCashFlow:
      return "cash-flow";
    default:
      return std::to_string(type);
  }
}

// Only the long option names are declared with Args, so a bare "-o" token is rewritten to
// "--output" before parsing. A joined form such as "-oFILE" is left as it is.
std::vector<std::string> Expand(const std::vector<std::string>& argv) {
  std::vector<std::string> out;
  for (const std::string& a : argv) out.push_back(a == "-o" ? "--output" : a);
  return out;
}

// A set manager is built only to list the names. The comparison ignores case, so "main" finds a
// set stored as "MAIN".
bool HasSegmentSet(store::Database& books, Prompts& prompts, const std::string& name) {
  rs::TdmSetManager sets(books, prompts);
  for (const auto& [n, h] : sets.List())
    if (EqualsNoCase(n, name)) return true;
  return false;
}

bool HasStatementSet(store::Database& books, const std::string& name) {
  // Whether a name matches is decided by the store's Find, not by this file.
  return rs::StatementSetStore(books).Find(name).has_value();
}

// Which kind of set NAME is, when --kind does not say.
SetKind Resolve(Session& s, SetKind kind, const std::string& name) {
  // An explicit --kind is returned without checking that such a set exists. Each caller then
  // reports a missing set itself.
  if (kind != SetKind::Any) return kind;
  store::Database& books = s.Services().CompanyDb();
  const bool segment = HasSegmentSet(books, s.GetPrompts(), name);
  const bool statement = HasStatementSet(books, name);
  // A name held by both kinds cannot be settled here, so the user must choose with --kind.
  if (segment && statement)
    throw UsageError("'" + name + "' is a segment set and a statement set: give --kind");
  if (segment) return SetKind::Segment;
  if (statement) return SetKind::Statement;
  // Neither kind has the name, so the message is shown through the prompts and the command stops
  // with Refused.
  s.GetPrompts().Error("There is no report set named '" + name + "'.");
  throw Refused();
}

int64_t SegmentArg(store::Database& books, const std::string& option, const std::string& ref) {
  // The reference is trimmed and turned into a segment handle. A reference that does not resolve
  // is a usage error that quotes the option and the LEVEL:NUMBER syntax.
  auto h = rs::ResolveSegmentRef(books, Trim(ref));
  if (!h)
    throw UsageError(option + " " + ref +
                     ": no such segment (write LEVEL:NUMBER with LEVEL fund, cc1, cc2, cc3, "
                     "object, or sub:OBJECT/NUMBER)");
  return *h;
}

std::pair<std::string, std::string> SplitPair(const std::string& option, const std::string& v) {
  // The text is split at the first '='. For example, "a=b=c" gives "a" and "b=c". Either side may
  // be empty, which is left to the caller to reject.
  const size_t eq = v.find('=');
  if (eq == std::string::npos) throw UsageError(option + " takes SEGMENT=VALUE");
  return {v.substr(0, eq), v.substr(eq + 1)};
}

// --- list and show ----------------------------------------------------------------------------

int ReportSetList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("kind", "segment|statement", "only sets of this kind")
      .Option("type", "revenue-expenses|functional-expenditures|cash-flow",
              "only statement sets of this report type")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli report-set list [--kind K] [--type T] [--format F]\n%s",
                args.Help().c_str());
    return 0;
  }
  // Options are checked before OpenCompany, so a bad --format, --kind or --type fails without
  // opening the books.
  const Format format = ParseFormat(args.GetOr("format", "text"));
  const SetKind kind = KindArg(args);
  std::optional<int> type;
  if (auto t = args.Get("type")) type = TypeArg(*t);
  s.OpenCompany();
  store::Database& books = s.Services().CompanyDb();
  Output out({"Kind", "Name", "Type", "Description", "Last Update"});
  // Segment sets have no report type. Any --type filter therefore leaves them out, and their Type,
  // Description and Last Update columns stay blank.
  if (kind != SetKind::Statement && !type) {
    rs::TdmSetManager sets(books, s.GetPrompts());
    for (const auto& [name, handle] : sets.List()) out.Add({"segment", name, "", "", ""});
  }
  if (kind != SetKind::Segment) {
    // The optional type filter is passed straight to the statement set store.
    for (const rs::StatementSetRow& r : rs::StatementSetStore(books).List(type))
      out.Add({"statement", r.name, TypeName(r.reportType), r.description,
               r.lastUpdate.IsEmpty() ? std::string() : r.lastUpdate.ToUs()});
  }
  out.Print(format);
  return 0;
}

int ReportSetShow(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Option("kind", "segment|statement", "the kind of set (when both kinds have the name)")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli report-set show NAME [--kind K] [--format F]\n"
        "  A segment set's groupings and exclusions, or a statement set's print-group tree\n"
        "  (one line per node: depth, check 1 unchecked / 2 checked / 3 partly, order, kind).\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  const std::string name = args.Positionals()[0];
  s.OpenCompany();
  store::Database& books = s.Services().CompanyDb();
  // Resolving needs the company database, so it comes after OpenCompany.
  const SetKind kind = Resolve(s, KindArg(args), name);
  if (kind == SetKind::Segment) {
    // The segment set is read in the same SetFile form that export writes. That form holds its
    // groupings and exclusions.
    auto file = rs::ExportSegmentSet(books, name);
    if (!file) {
      s.GetPrompts().Error("There is no segment set named '" + name + "'.");
      throw Refused();
    }
    Output out({"Set", "Entry", "Segment", "Grouped Under", "Caption", "Note"});
    for (const auto& g : file->groupings)
      out.Add({file->name, "grouping", g.segment, g.alias == g.segment ? "" : g.alias, g.longName,
               g.shortName});
    for (const auto& x : file->exclusions) out.Add({file->name, "excluded", x, "", "", ""});
    out.Print(format);
    return 0;
  }
  auto row = rs::StatementSetStore(books).Find(name);
  if (!row) {
    s.GetPrompts().Error("There is no statement set named '" + name + "'.");
    throw Refused();
  }
  // The print-group tree is rebuilt from the stored tree data. ForEach then supplies each node
  // with its depth for the Depth column.
  const rs::PrintGroupTree tree = rs::PrintGroupTree::FromTreeData(row->treeData);
  Output out({"Depth", "Check", "Order", "Kind", "Text"});
  tree.ForEach([&](rs::PrintGroupNode& n, int depth) {
    out.Add({std::to_string(depth), std::to_string(n.check), std::to_string(n.order),
             std::to_string(n.kind), n.text});
  });
  // The name, type and description header is printed only for text, so csv and json output hold
  // only the table.
  if (format == Format::Text)
    std::printf("%s (%s): %s\n", row->name.c_str(), TypeName(row->reportType).c_str(),
                row->description.c_str());
  out.Print(format);
  return 0;
}

// --- save and delete --------------------------------------------------------------------------

int SaveSegmentSet(Session& s, const Args& args, const std::string& name) {
  company::CompanyServices& services = s.Services();
  store::Database& books = services.CompanyDb();
  Prompts& prompts = s.GetPrompts();
  // Segment sets are matched case-sensitively here. A name differing only in case loads nothing
  // and is left to Save to refuse.
  rs::TdmSetManager sets(books, prompts);
  // Re-saving under its own name changes that set; another spelling is refused by Save.
  for (const auto& [n, h] : sets.List())
    if (n == name) sets.Load(h);
  // The name is set even when no set was loaded, so a new set starts from the manager's initial
  // state under this name.
  sets.State().name = name;

  // An account list with its segments loaded backs the grouping data manager, which groups,
  // ungroups and captions segments by handle.
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  rs::TSetDataManager data(list, prompts);
  // A handle above zero means an existing set was loaded, and its stored grouping text is
  // replayed. A new set starts with no groupings.
  if (sets.State().handle > 0) data.LoadGrouping(sets.State().text);
  // All ungroups run first, then all groups, then all captions, whatever their order on the
  // command line. So "--ungroup X --group X=Y" moves X under Y.
  for (const std::string& v : args.All("ungroup")) data.Unlink(SegmentArg(books, "--ungroup", v));
  for (const std::string& v : args.All("group")) {
    auto [seg, under] = SplitPair("--group", v);
    const int64_t a = SegmentArg(books, "--group", seg), b = SegmentArg(books, "--group", under);
    // Group refuses pairs that break its rules, and that refusal becomes a usage error with the
    // rule spelled out.
    if (!data.Group(a, b))
      throw UsageError("--group " + v +
                       ": a segment can only be grouped under another of its level and kind "
                       "that is not itself grouped");
  }
  for (const std::string& v : args.All("caption")) {
    auto [seg, caption] = SplitPair("--caption", v);
    CheckTextArg("--caption", "LongName", caption, 0);
    data.EditCaption(SegmentArg(books, "--caption", seg), caption);
  }
  // The edited groupings are written back into the manager's state as text, because Save stores
  // that text.
  sets.State().text = data.GroupingText();

  rs::TExclusionManager exclusions(books);
  // Exclusion changes are only collected here, keyed on the current handle. A new set has no saved
  // handle yet.
  rs::TPendingExclusions pending(exclusions, sets.State().handle);
  for (const std::string& v : args.All("exclude")) {
    const int64_t h = SegmentArg(books, "--exclude", v);
    // Toggle flips the state, so it is called only when the segment is not already excluded.
    // Excluding twice therefore stays excluded. The include loop below mirrors this.
    if (!pending.IsExcluded(h)) pending.Toggle(h);
  }
  for (const std::string& v : args.All("include")) {
    const int64_t h = SegmentArg(books, "--include", v);
    if (pending.IsExcluded(h)) pending.Toggle(h);
  }
  // The set and its exclusions are written in one write scope, and Commit is reached only when
  // Save succeeds.
  store::WriteScope w(books);
  if (!sets.Save()) throw Refused();
  // The handle is re-read after Save, so a newly created set's exclusions are stored under the
  // handle Save gave it.
  pending.SetHandle(sets.State().handle);
  pending.Commit();
  w.Commit();
  std::printf("Saved segment set %s\n", sets.State().name.c_str());
  return 0;
}

int SaveStatementSet(Session& s, const Args& args, const std::string& name) {
  company::CompanyServices& services = s.Services();
  store::Database& books = services.CompanyDb();
  // The manager is built with the chart read for sets, and it must open before any set can be
  // found or saved.
  rs::TdmStatementSetManager manager(books, rs::ReadChartForSets(services), s.GetPrompts());
  if (!manager.Open()) throw Refused();
  auto existing = manager.Store().Find(name);
  std::optional<int> subKind;
  // --sub-accounts is checked on every save, although its value is used only when a new set is
  // made.
  if (auto v = args.Get("sub-accounts")) {
    if (*v == "roll-up")
      subKind = rs::kRollUpNode;
    else if (*v == "sub-total")
      subKind = rs::kSubTotalNode;
    else
      throw UsageError("--sub-accounts must be roll-up or sub-total");
  }
  // Only an exact, case-sensitive name match takes the re-save path. Any other spelling goes to
  // the new-set branch.
  if (existing && existing->name == name) {
    // Its own name: the stored tree, reconciled with the chart, is saved again.
    if (args.Has("type") && TypeArg(*args.Get("type")) != existing->reportType)
      throw UsageError("--type cannot change the report type of a saved set");
    manager.LoadExisting(name);
    // The loaded set is marked changed before Save, so that it is written again.
    manager.MarkChanged();
    // Save gets an empty callback here, while the new-set branch passes one that returns the name
    // and description.
    if (!manager.Save({})) throw Refused();
    // The description is changed after Save by rewriting the stored row. It is checked against the
    // statement-set description width first.
    if (auto d = args.Get("description")) {
      CheckTextArg("--description", "SetDesc", *d, rs::kStatementSetDescWidth);
      auto row = *manager.Store().Find(name);
      row.description = *d;
      manager.Store().Update(row);
    }
  } else {
    const auto type = args.Get("type");
    if (!type) throw UsageError("--type is required for a new statement set");
    const std::string desc = args.GetOr("description", "");
    // The new tree starts from the default print groups of the chosen type. Object codes with sub
    // accounts take the --sub-accounts node kind when one was given.
    manager.NewSet(TypeArg(*type), subKind);
    if (!manager.Save([&] { return std::make_optional(std::make_pair(name, desc)); }))
      throw Refused();
  }
  std::printf("Saved statement set %s\n", name.c_str());
  return 0;
}

int ReportSetSave(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Option("kind", "segment|statement", "the kind of set (required)")
      .Option("type", "revenue-expenses|functional-expenditures|cash-flow",
              "statement sets: the report type of a new set")
      .Option("description", "TEXT", "statement sets: the description")
      .Option("sub-accounts", "roll-up|sub-total",
              "statement sets: object codes with sub accounts become accumulators of this kind")
      .Option("group", "SEGMENT=UNDER", "segment sets: group SEGMENT under UNDER (repeatable)")
      .Option("ungroup", "SEGMENT", "segment sets: take SEGMENT out of its group (repeatable)")
      .Option("caption", "SEGMENT=TEXT", "segment sets: the caption of a group (repeatable)")
      .Option("exclude", "SEGMENT", "segment sets: leave SEGMENT out (repeatable)")
      .Option("include", "SEGMENT", "segment sets: print SEGMENT again (repeatable)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli report-set save NAME --kind statement --type T [--description D]\n"
        "       mirabook-cli report-set save NAME --kind segment [--group S=U] [--caption S=T]\n"
        "                    [--exclude S] [--include S] [--ungroup S]\n"
        "  A new statement set gets the default print groups of its type; saving a set under\n"
        "  its own name again brings its tree up to date with the chart. Segments are\n"
        "  written LEVEL:NUMBER (fund:01, cc1:100, object:6100, sub:6100/01).\n%s",
        args.Help().c_str());
    return 0;
  }
  const SetKind kind = KindArg(args);
  // Save never guesses the kind, because the two kinds take different options.
  if (kind == SetKind::Any) throw UsageError("--kind segment or --kind statement is required");
  // The name is trimmed before it is used for lookup and saving.
  const std::string name = Trim(args.Positionals()[0]);
  s.OpenCompany();
  return kind == SetKind::Segment ? SaveSegmentSet(s, args, name) : SaveStatementSet(s, args, name);
}

int ReportSetDelete(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Option("kind", "segment|statement", "the kind of set (when both kinds have the name)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    // --yes is a global option shown here because delete asks for a yes-or-no confirmation below.
    std::printf("Usage: mirabook-cli [--yes] report-set delete NAME [--kind K]\n%s",
                args.Help().c_str());
    return 0;
  }
  const std::string name = args.Positionals()[0];
  s.OpenCompany();
  store::Database& books = s.Services().CompanyDb();
  Prompts& prompts = s.GetPrompts();
  if (Resolve(s, KindArg(args), name) == SetKind::Segment) {
    rs::TdmSetManager sets(books, prompts);
    // LoadByName returning false ends the command with Refused before any confirmation is asked.
    if (!sets.LoadByName(name)) throw Refused();
    if (!prompts.YesNo("Are you sure you want to delete this set?")) throw Refused();
    sets.Delete(sets.State().handle);
  } else {
    rs::TdmStatementSetManager manager(books, {}, prompts);
    // The statement manager must open before DeleteSet is tried, and a failure at either step is
    // Refused.
    if (!manager.Open() || !manager.DeleteSet(name)) throw Refused();
  }
  std::printf("Deleted %s\n", name.c_str());
  return 0;
}

// --- files ------------------------------------------------------------------------------------

int ReportSetExport(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("NAME", 1, 1)
      .Option("kind", "segment|statement", "the kind of set (when both kinds have the name)")
      .Option("output", "FILE", "the set file to write (-o FILE; '-' or none: standard output)");
  args.Parse(Expand(argv));
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli report-set export NAME [--kind K] [-o FILE]\n%s",
                args.Help().c_str());
    return 0;
  }
  const std::string name = args.Positionals()[0];
  s.OpenCompany();
  store::Database& books = s.Services().CompanyDb();
  // Both exporters return the same SetFile type, so one writer serves both kinds.
  auto file = Resolve(s, KindArg(args), name) == SetKind::Segment
                  ? rs::ExportSegmentSet(books, name)
                  : rs::ExportStatementSet(books, name);
  // An empty result means the set could not be exported, so the command ends with Refused.
  if (!file) throw Refused();
  const std::string text = rs::WriteSetFile(*file);
  const std::string output = args.GetOr("output", "-");
  if (output == "-") {
    // "-" sends the set file's text to standard output as raw bytes, with no added newline.
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text; });
  }
  return 0;
}

int ReportSetImport(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1)
      .Option("name", "NAME", "store the set under this name instead of the file's")
      .Flag("replace", "replace a set of the same name");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli report-set import FILE [--name NAME] [--replace]\n%s",
                args.Help().c_str());
    return 0;
  }
  const std::string path = args.Positionals()[0];
  // The file is opened in binary mode, so its bytes reach the parser without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    s.GetPrompts().Error("Cannot read the file " + path);
    throw Refused();
  }
  std::ostringstream text;
  text << in.rdbuf();
  rs::SetFile file;
  // A parse error is shown through the prompts and becomes Refused, before any company is opened.
  try {
    file = rs::ReadSetFile(text.str());
  } catch (const Error& e) {
    s.GetPrompts().Error(e.what());
    throw Refused();
  }
  s.OpenCompany();
  // The --name override and the --replace flag are passed to the import, which decides about a
  // name that is already taken.
  if (!rs::ImportSetFile(s.Services().CompanyDb(), file, s.GetPrompts(), args.Get("name"),
                         args.Has("replace")))
    throw Refused();
  // The reported name is --name when it was given, otherwise the name inside the file.
  std::printf("Imported %s\n", args.GetOr("name", file.name).c_str());
  return 0;
}

// --- the listing ------------------------------------------------------------------------------

int ReportSetListing(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("start", "NAME", "the first set name of the range")
      .Option("end", "NAME", "the last set name of the range")
      .Flag("only-changed", "print only those items not set to default values")
      .Option("format", "text|csv|pdf|xlsx", "output format (default text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  args.Parse(Expand(argv));
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli report set-listing [--start NAME] [--end NAME] [--only-changed]\n"
        "       [--format F] [-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }
  const std::string format = args.GetOr("format", "text");
  const std::string output = args.GetOr("output", "-");
  // Format and destination are checked before opening the company. pdf and xlsx must be written to
  // a file, never to standard output.
  if (format != "text" && format != "csv" && format != "pdf" && format != "xlsx")
    throw UsageError("--format must be text, csv, pdf or xlsx");
  if ((format == "pdf" || format == "xlsx") && output == "-")
    throw UsageError("--format " + format + " needs -o FILE");
  s.OpenCompany();
  // A missing --start or --end is passed as an empty string.
  rs::SetListingOptions options{args.GetOr("start", ""), args.GetOr("end", ""),
                                args.Has("only-changed")};
  auto report = rs::SetListingReport(s.Services().CompanyDb(), s.Services().CompanyName(), options);
  // An empty listing is not printed. It is reported as information and ends the command with
  // Refused.
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  if (format == "pdf") {
    // The offscreen GUI object stays alive for both the layout and the PDF write that follow.
    render::OffscreenGui gui;
    render::WritePdf(render::LayOut(*report), output);
  } else if (format == "xlsx") {
    reports::WriteXlsxExport(*report, output);
  } else {
    const auto kind = format == "csv" ? reports::ExportKind::Csv : reports::ExportKind::Text;
    // Text and csv output go to standard output, which is flushed after writing. Otherwise they
    // are written to the named file.
    if (output == "-") {
      if (kind == reports::ExportKind::Csv)
        reports::WriteCsvExport(*report, std::cout);
      else
        reports::WriteTextExport(*report, std::cout);
      std::cout.flush();
    } else {
      reports::WriteExportFile(*report, kind, output);
    }
  }
  return 0;
}

}  // namespace

void RegisterReportSetCommands(CommandTable& table) {
  // Six report-set subcommands are registered. The listing is registered under "report" as
  // set-listing.
  table.Add({"report-set", "list", "list the segment and statement sets", ReportSetList});
  table.Add({"report-set", "show", "show a set's groupings or print groups", ReportSetShow});
  table.Add({"report-set", "save", "save a segment or statement set", ReportSetSave});
  table.Add({"report-set", "delete", "delete a set", ReportSetDelete});
  table.Add({"report-set", "export", "write a set to a file for another company", ReportSetExport});
  table.Add({"report-set", "import", "read a set from a file", ReportSetImport});
  table.Add(
      {"report", "set-listing", "the Set Manager Listing of the statement sets", ReportSetListing});
}

}  // namespace mb::cli
