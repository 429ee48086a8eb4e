// report chart | segments: the printouts of the chart of accounts as text, CSV or PDF.
//
// Text and CSV need no graphics; a PDF is laid out with the real fonts on an offscreen
// graphical application made for this command alone.
#include <cstdio>
#include <iostream>

#include "cli/cli.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/chart_reports.h"
#include "reports/report_export.h"

namespace mb::cli {

namespace {

enum class ReportFormat { Text, Csv, Pdf };

bool EndsWith(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
      return false;
  return true;
}

ReportFormat ChooseFormat(const Args& args, const std::string& output) {
  if (auto f = args.Get("format")) {
    if (*f == "text" || *f == "txt") return ReportFormat::Text;
    if (*f == "csv") return ReportFormat::Csv;
    if (*f == "pdf") return ReportFormat::Pdf;
    throw UsageError("--format must be text, csv or pdf");
  }
  if (EndsWith(output, ".pdf")) return ReportFormat::Pdf;
  if (EndsWith(output, ".csv")) return ReportFormat::Csv;
  return ReportFormat::Text;
}

using Builder = std::shared_ptr<reports::Report> (*)(company::CompanyServices&);

int RunReport(Session& s, const std::vector<std::string>& argv, const std::string& name,
              Builder build) {
  std::vector<std::string> expanded;
  expanded.reserve(argv.size());
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  Args args;
  args.Option("format", "text|csv|pdf", "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report %s [--format text|csv|pdf] [-o FILE]\n%s",
        name.c_str(), args.Help().c_str());
    return 0;
  }
  const std::string output = args.GetOr("output", "-");
  const ReportFormat format = ChooseFormat(args, output);
  if (format == ReportFormat::Pdf && output == "-") throw UsageError("PDF output needs -o FILE");

  s.OpenCompany();
  std::shared_ptr<reports::Report> report = build(s.Services());
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  switch (format) {
    case ReportFormat::Pdf: {
      render::OffscreenGui gui;
      render::WritePdf(render::LayOut(*report), output);
      break;
    }
    case ReportFormat::Text:
    case ReportFormat::Csv: {
      const auto kind =
          format == ReportFormat::Text ? reports::ExportKind::Text : reports::ExportKind::Csv;
      if (output == "-") {
        if (kind == reports::ExportKind::Text) {
          reports::WriteTextExport(*report, std::cout);
        } else {
          reports::WriteCsvExport(*report, std::cout);
        }
        std::cout.flush();
      } else {
        reports::WriteExportFile(*report, kind, output);
      }
      break;
    }
  }
  return 0;
}

int ReportChart(Session& s, const std::vector<std::string>& argv) {
  return RunReport(s, argv, "chart", &reports::ChartOfAccountsReport);
}

int ReportSegments(Session& s, const std::vector<std::string>& argv) {
  return RunReport(s, argv, "segments", &reports::SegmentListReport);
}

}  // namespace

void RegisterReportCommands(CommandTable& table) {
  table.Add({"report", "chart", "print the chart of accounts (text, CSV or PDF)", ReportChart});
  table.Add({"report", "segments", "print the segment list (text, CSV or PDF)", ReportSegments});
}

}  // namespace mb::cli
