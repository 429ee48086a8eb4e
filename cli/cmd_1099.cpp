// report 1099: the year's 1099 printouts through the 1099 reporting module: the list (the
// summary report), the 1099-MISC forms or the 1096 transmittal, as PDF, text, CSV or a
// workbook.
//
// Vendors whose box has no column are named on stderr, as the window lists them, and left
// out; the desktop's "Update all" fixes them.
#include <cstdio>

#include "cli/cli.h"
#include "cli/report_output.h"
#include "names/form1099.h"
#include "reports/form1099.h"

namespace mb::cli {

namespace {

// Parses and checks every option before opening the company, so a usage error touches no data. It
// then loads the year's 1099 data, warns about vendors left out, refuses when no rows remain, and
// writes the chosen form.
int Report1099(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the calendar year")
      .Flag("over-600", "only vendors paid at least $600.00")
      .Option("form", "1099|1096|list",
              "the 1099-MISC forms, the 1096 or the summary list (default)")
      .Option("top", "MM", "1099 forms: move down by MM millimetres (\"From Top of Form\")")
      .Option("left", "MM", "1099 forms: move right by MM millimetres (\"Left Margin\")")
      .Option("format", "pdf|text|csv|xlsx",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' for text or CSV on standard output)");
  std::vector<std::string> expanded;
  expanded.reserve(argv.size());
  // "-o" is rewritten to "--output" because Args knows only long options and would otherwise take
  // "-o" as a positional.
  for (const auto& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report 1099 --year YYYY [--over-600] "
        "[--form 1099|1096|list] -o FILE [--format pdf|text|csv|xlsx]\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto yearText = args.Get("year");
  if (!yearText) throw UsageError("--year YYYY is required");
  const int year = static_cast<int>(ParseIntArg("--year", *yearText, 1900, 9999));
  const std::string form = args.GetOr("form", "list");
  if (form != "1099" && form != "1096" && form != "list")
    throw UsageError("--form must be 1099, 1096 or list");
  // A missing margin is 0. A given one must be a whole number of millimetres text from -50 to 50,
  // so "5mm" or "60" is a usage error.
  auto margin = [&](const char* name) {
    const auto v = args.Get(name);
    if (!v) return 0.0;
    try {
      size_t used = 0;
      const double mm = std::stod(*v, &used);
      if (used == v->size() && mm >= -50 && mm <= 50) return mm;
    } catch (const std::exception&) {
    }
    throw UsageError(std::string("--") + name + " must be a number of millimetres from -50 to 50");
  };
  const double top = margin("top"), left = margin("left");
  const auto outputOpt = args.Get("output");
  if (!outputOpt) throw UsageError("-o FILE is required");
  const std::string& output = *outputOpt;
  // The output target is checked here, before the company is opened or any data loaded.
  CheckReportOutput(args, output);

  s.OpenCompany();
  names::Tdm1099Reporting dm(s.Services(), s.GetPrompts());
  dm.SetYear(year);
  dm.SetOverSixHundred(args.Has("over-600"));
  TerminalProgress progress;
  dm.Load(progress);
  // All vendors left out go into one warning, one line each with number, name and box; the command
  // still goes on.
  if (!dm.Errors().empty()) {
    std::string list;
    for (const auto& e : dm.Errors())
      list += "\n  " + e.number + "  " + e.name + "  box \"" + e.box + "\"";
    s.GetPrompts().Warning(std::string(names::kErrorsCaption) + ":" + list);
  }
  // An empty year shows information and refuses the command, so it exits 1 and writes no file.
  if (dm.RowCount() == 0) {
    s.GetPrompts().Information(names::kNoInformation);
    throw Refused();
  }

  std::shared_ptr<reports::Report> report;
  // The form picks the report, with the summary list as the default; the 1099 forms alone use the
  // margins.
  if (form == "1099") {
    report = reports::Forms1099Report(dm, top, left);
  } else if (form == "1096") {
    report = reports::Form1096Report(dm);
  } else {
    report = reports::Summary1099Report(dm);
  }

  WriteReportAs(*report, args, output);
  return 0;
}

}  // namespace

void Register1099Commands(CommandTable& table) {
  table.Add({"report", "1099",
             "print the year's 1099 list, 1099-MISC forms or 1096 (PDF, text, CSV, xlsx)",
             Report1099});
}

}  // namespace mb::cli
