// report budget: the budget comparison (actual against budget with variances) and the budget
// data (the budget amounts) for a month and the year to date, the year to date, the year or
// a custom range, per organisation, fund or cost centre, as text, CSV, XLSX, JSON or PDF;
// --chart adds a page with each print group's budget against actual chart to the PDF (and
// the monthly amounts to the JSON).
#include <cstdio>

#include "cli/cli.h"
#include "cli/commands.h"
#include "reports/budget/budget_report.h"
#include "reports/report_export.h"
#include "ui/reports/budget_chart.h"

namespace mb::cli {

// The report commands' writer (cmd_report.cpp): the format from --format or the file name.
void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

namespace {

namespace bg = reports::budget;

// Runs the budget report command: it parses the options into BudgetOptions, builds the report
// once, then writes it in one of three ways. JSON and PDF are written directly. The PDF can
// include each print group's chart. Every other format goes through WriteReportAs, the shared
// report writer. Unlike the shared writer's check, this suffix test is case-sensitive.
bool EndsWith(const std::string& s, const char* end) {
  const std::string e(end);
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

int ReportBudget(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("kind", "KIND", "comparison (actual against budget) or data (the budget alone)")
      .Option("period", "PERIOD",
              "month (the month of --to and the year to date), ytd, annual or custom "
              "(default: month)")
      .Option("from", "DATE", "first day of a custom period (mm/dd/yyyy or YYYY-MM-DD)")
      .Option("to", "DATE", "last day of the period")
      .Option("by", "GROUP",
              "print groups: organization, fund, cost-center (cost-center-2, cost-center-3); "
              "repeat for several (default: organization)",
              true)
      .Option("set", "NAME", "leave out the segments a saved report set excludes")
      .Flag("round", "round every amount to the nearest dollar (halves to even)")
      .Flag("show-zero", "print lines whose amounts are all zero")
      .Flag("object-numbers", "print the object-code numbers in the captions")
      .Flag("chart", "add each print group's budget against actual chart (PDF, JSON)")
      .Option("chart-of", "WHAT", "what the chart's bars show: expenses, revenue or net")
      .Option("format", "text|table|quoted|csv|pdf|xlsx|json",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  // Each "-o" token becomes "--output" before parsing, so "-o FILE" sets the output.
  std::vector<std::string> expanded;
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report budget --kind comparison|data "
        "[--period month|ytd|annual|custom] --to DATE [--from DATE] [--by GROUP]... "
        "[--set NAME] [--round] [--show-zero] [--object-numbers] [--chart] [--format F] "
        "[-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }

  bg::BudgetOptions o;
  const auto kind = args.Get("kind");
  if (!kind) throw UsageError("--kind is required");
  const auto k = bg::KindFromName(*kind);
  if (!k) throw UsageError("--kind must be comparison or data");
  o.kind = *k;
  // The period defaults to month. --to is required for every period, and for month it selects the
  // month.
  const auto period = bg::PeriodFromName(args.GetOr("period", "month"));
  if (!period) throw UsageError("--period must be month, ytd, annual or custom");
  o.period = *period;
  const auto to = args.Get("to");
  if (!to) throw UsageError("--to DATE is required");
  o.to = ParseDateArg("--to", *to);
  // --from is accepted only with --period custom, and custom requires it. The order check is
  // skipped when no --from is given.
  if (auto from = args.Get("from")) {
    if (o.period != bg::BudgetPeriod::Custom) throw UsageError("--from goes with --period custom");
    o.from = ParseDateArg("--from", *from);
  }
  if (o.period == bg::BudgetPeriod::Custom && o.from.IsEmpty())
    throw UsageError("--from DATE is required for --period custom");
  if (!o.from.IsEmpty() && o.from > o.to) throw UsageError("--from must not be after --to");
  // Giving any --by first clears the organisation totals, so "--by fund" alone prints funds
  // without them. Repeated values add groups, and "cost-center" is the same as "cost-center-1".
  const std::vector<std::string> by = args.All("by");
  if (!by.empty()) {
    o.organizationTotals = false;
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
            "--by must be organization, fund or cost-center (cost-center-2, cost-center-3)");
    }
  }
  o.round = args.Has("round");
  o.showZero = args.Has("show-zero");
  o.showNumbers = args.Has("object-numbers");
  // --chart turns on the monthly amounts the chart and the JSON use.
  o.months = args.Has("chart");
  if (auto set = args.Get("set")) o.setName = *set;
  // The chart subject defaults to expenses and is passed only to the PDF writer.
  ui::BudgetChartSubject subject = ui::BudgetChartSubject::Expenses;
  if (auto of = args.Get("chart-of")) {
    if (*of == "expenses")
      subject = ui::BudgetChartSubject::Expenses;
    else if (*of == "revenue")
      subject = ui::BudgetChartSubject::Revenue;
    else if (*of == "net")
      subject = ui::BudgetChartSubject::Net;
    else
      throw UsageError("--chart-of must be expenses, revenue or net");
  }
  const std::string output = args.GetOr("output", "-");
  const std::string format = args.GetOr("format", "");
  // JSON and PDF are decided here rather than by the shared writer: by --format, or, when no
  // format is given, by the file's extension.
  const bool json = format == "json" || (format.empty() && EndsWith(output, ".json"));
  const bool pdf = format == "pdf" || (format.empty() && EndsWith(output, ".pdf"));
  // The chart needs JSON or PDF output, and PDF is refused on standard output, both before the
  // company is opened.
  if (o.months && !json && !pdf) throw UsageError("--chart goes with --format pdf or json");
  if (pdf && output == "-") throw UsageError("PDF output needs -o FILE");

  s.OpenCompany();
  bg::BudgetReport report;
  try {
    report = bg::BuildBudgetReport(s.Services(), o);
  } catch (const reports::statements::StatementMessage& m) {
    s.GetPrompts().Information(m.what());
    throw Refused();
  }
  const std::string company = s.Services().CompanyName();
  if (json) {
    const std::string text = bg::BudgetJson(report, company);
    // On "-", the JSON goes straight to stdout. A named file is written in one piece through
    // WriteFileAtomically.
    if (output == "-") {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    } else {
      reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text; });
    }
    return 0;
  }
  if (pdf) {
    // The chart application object stays alive while the PDF is written.
    ui::ChartApplication app;
    ui::WriteBudgetPdf(report, company, output, o.months, subject);
    return 0;
  }
  // Every remaining format is left to WriteReportAs, which resolves --format or the extension
  // again and rejects unknown values.
  WriteReportAs(*bg::BudgetReportForPrint(report, company), args, output);
  return 0;
}

}  // namespace

void RegisterBudgetReportCommands(CommandTable& table) {
  table.Add({"report", "budget",
             "print a budget comparison or the budget data (text, CSV, XLSX, PDF, JSON)",
             ReportBudget});
}

}  // namespace mb::cli
