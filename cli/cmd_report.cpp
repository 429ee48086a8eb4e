// report chart | segments | trial-balance: printouts as text, CSV or PDF (the trial
// balance also as JSON, one object per account).
//
// Text and CSV need no graphics; a PDF is laid out with the real fonts on an offscreen
// graphical application made for this command alone. "text" on a terminal is a table with
// aligned columns for reading; written to a file or a pipe it is the quoted text export that
// the desktop's export writes ("quoted" asks for that export anywhere, "table" for the table).
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/report_output.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/chart_reports.h"
#include "reports/report_export.h"
#include "reports/report_parts.h"
#include "reports/report_xlsx.h"
#include "reports/trial_balance.h"

namespace mb::cli {

namespace {

// Builds the chart, segment and trial-balance reports and writes them, and also serves the report
// writer used by other commands through CheckReportOutput and WriteReportAs. ChooseFormat resolves
// --format, or else the output file's extension, into a ReportFormat. For "text", it picks an
// aligned table when standard output is a terminal and the quoted export otherwise. RunReport
// parses the options and checks the format before opening the company, then builds the report,
// refuses an empty one and passes it to WriteReport. The trial balance follows the same order but
// writes JSON itself, because WriteReport rejects JSON.
enum class ReportFormat { Table, Quoted, Csv, Pdf, Json, Xlsx };

bool EndsWith(const std::string& s, const std::string& suffix) {
  // Only the characters of s are lowered, so the suffix must be given in lower case. With ".pdf",
  // "OUT.PDF" matches.
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
      return false;
  return true;
}

ReportFormat ChooseFormat(const Args& args, const std::string& output, bool jsonAllowed = false) {
  // A table is chosen only when the output is "-" and standard output is a terminal. Anything
  // written to a file or a pipe gets the quoted export instead.
  const bool terminal = output == "-" && ::isatty(STDOUT_FILENO);
  const ReportFormat text = terminal ? ReportFormat::Table : ReportFormat::Quoted;
  // An explicit --format overrides the file extension. "json" without jsonAllowed falls through to
  // the usage error.
  if (auto f = args.Get("format")) {
    if (*f == "text" || *f == "txt") return text;
    if (*f == "table") return ReportFormat::Table;
    if (*f == "quoted") return ReportFormat::Quoted;
    if (*f == "csv") return ReportFormat::Csv;
    if (*f == "pdf") return ReportFormat::Pdf;
    if (*f == "xlsx") return ReportFormat::Xlsx;
    if (*f == "json" && jsonAllowed) return ReportFormat::Json;
    throw UsageError(jsonAllowed
                         ? "--format must be text, csv, pdf, xlsx or json (or table, quoted)"
                         : "--format must be text, csv, pdf or xlsx (or table, quoted)");
  }
  // Without --format, the extension decides. A ".json" name for a report that disallows JSON falls
  // back to text, which is the quoted export because the output is then a file.
  if (EndsWith(output, ".pdf")) return ReportFormat::Pdf;
  if (EndsWith(output, ".xlsx")) return ReportFormat::Xlsx;
  if (EndsWith(output, ".csv")) return ReportFormat::Csv;
  if (jsonAllowed && EndsWith(output, ".json")) return ReportFormat::Json;
  return text;
}

// The rows of a CSV export (quoted fields, doubled quotes, CRLF line ends).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  // any tells whether the current row holds content. A final line without a newline is therefore
  // kept, and a text ending in a newline adds no empty row.
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote, and commas and newlines stay in the
      // field. So "a ""b""",c gives the fields a "b" and c.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      any = false;
    } else if (c != '\r') {
      field += c;
      any = true;
    }
  }
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The report's export columns as a table with aligned columns; line breaks inside a value
// become spaces so that every row stays one line.
void WriteTable(const reports::Report& report, std::ostream& out) {
  std::ostringstream csv;
  // The table is built from the CSV export, so it shows the same cells and header as the export
  // files. The first row becomes the column heads.
  reports::WriteCsvExport(report, csv);
  auto rows = ParseCsv(csv.str());
  if (rows.empty()) return;
  for (auto& r : rows)
    for (auto& cell : r)
      for (char& c : cell)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  Output table(rows.front());
  for (size_t i = 1; i < rows.size(); ++i) table.Add(rows[i]);
  // The table is printed to stdout, not to out. Both are flushed first so that anything already
  // written to either appears before the table.
  std::fflush(stdout);
  out.flush();
  table.Print(Format::Text, stdout);
  std::fflush(stdout);
}

using Builder = std::function<std::shared_ptr<reports::Report>(company::CompanyServices&)>;

void WriteReport(const reports::Report& report, ReportFormat format, const std::string& output) {
  switch (format) {
    case ReportFormat::Pdf: {
      // The caller has already rejected "-" for PDF. This case does not check it.
      render::OffscreenGui gui;
      render::WritePdf(render::LayOut(report), output);
      break;
    }
    case ReportFormat::Table:
      if (output != "-") throw UsageError("--format table writes to the terminal only");
      WriteTable(report, std::cout);
      break;
    case ReportFormat::Quoted:
    case ReportFormat::Csv: {
      const auto kind =
          format == ReportFormat::Quoted ? reports::ExportKind::Text : reports::ExportKind::Csv;
      if (output == "-") {
        if (kind == reports::ExportKind::Text) {
          reports::WriteTextExport(report, std::cout);
        } else {
          reports::WriteCsvExport(report, std::cout);
        }
        std::cout.flush();
      } else {
        reports::WriteExportFile(report, kind, output);
      }
      break;
    }
    case ReportFormat::Xlsx:
      if (output == "-") throw UsageError("--format xlsx needs -o FILE");
      reports::WriteXlsxExport(report, output);
      break;
    // JSON is written by WriteTrialBalanceJson before this point is reached, so only a report
    // without JSON support ends here.
    case ReportFormat::Json:
      throw UsageError("--format json is not available for this report");
  }
}

std::vector<std::string> ExpandShortOutput(const std::vector<std::string>& argv) {
  std::vector<std::string> expanded;
  expanded.reserve(argv.size());
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  return expanded;
}

// The json flag changes only the values listed in the help. ChooseFormat's jsonAllowed is what
// accepts or rejects JSON.
void AddOutputOptions(Args& args, bool json) {
  args.Option("format",
              json ? "text|table|quoted|csv|pdf|xlsx|json" : "text|table|quoted|csv|pdf|xlsx",
              "output format (default: from the file name, else text: a table on a terminal, "
              "the quoted text export elsewhere)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
}

int RunReport(Session& s, const std::vector<std::string>& argv, const std::string& name,
              const Builder& build) {
  Args args;
  AddOutputOptions(args, false);
  args.Parse(ExpandShortOutput(argv));
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli [--company SUBDIR] report %s [--format F] [-o FILE]\n%s",
                name.c_str(), args.Help().c_str());
    return 0;
  }
  const std::string output = args.GetOr("output", "-");
  // The format is resolved and checked before the company is opened, so a usage error does no
  // work.
  const ReportFormat format = ChooseFormat(args, output);
  if (format == ReportFormat::Pdf && output == "-") throw UsageError("PDF output needs -o FILE");

  s.OpenCompany();
  std::shared_ptr<reports::Report> report = build(s.Services());
  // An empty report is announced as information and ends the command with Refused instead of
  // writing an empty file.
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  WriteReport(*report, format, output);
  return 0;
}

int ReportChart(Session& s, const std::vector<std::string>& argv) {
  return RunReport(s, argv, "chart", &reports::ChartOfAccountsReport);
}

int ReportSegments(Session& s, const std::vector<std::string>& argv) {
  return RunReport(s, argv, "segments", &reports::SegmentListReport);
}

// The trial balance as JSON: one object per account with its stored and shown number, name,
// fund, first cost centre and the amount on its side ("" on the other).
void WriteTrialBalanceJson(const reports::TrialBalance& tb, const std::string& output) {
  Output rows({"stored_number", "number", "name", "fund", "cost_center", "debit", "credit"});
  // The amounts use ToString rather than the display Format, and a zero prints as an empty string
  // on the side the account is not on.
  auto amount = [](Money m) { return m.IsZero() ? std::string() : m.ToString(); };
  for (const auto& l : tb.lines)
    rows.Add({l.storedNumber, l.shownNumber, l.name, l.fundNumber, l.costCenterNumber,
              amount(l.Debit()), amount(l.Credit())});
  if (output == "-") {
    std::fflush(stdout);
    rows.Print(Format::Json, stdout);
    std::fflush(stdout);
    return;
  }
  // Output prints only to a FILE*. The JSON is printed into a temporary file and read back, so
  // that the named file can be written in one piece through WriteFileAtomically.
  std::FILE* tmp = std::tmpfile();
  if (!tmp) throw Error("Cannot write the file " + output);
  rows.Print(Format::Json, tmp);
  std::rewind(tmp);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) text.append(buf, n);
  std::fclose(tmp);
  reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text; });
}

int ReportTrialBalance(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("as-of", "DATE", "the date of the balances (mm/dd/yyyy or YYYY-MM-DD)");
  AddOutputOptions(args, true);
  args.Parse(ExpandShortOutput(argv));
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report trial-balance --as-of DATE [--format F] "
        "[-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto asOfText = args.Get("as-of");
  if (!asOfText) throw UsageError("--as-of DATE is required");
  // The date is required and parsed before the format is chosen, so a missing --as-of fails even
  // when the format is also wrong.
  const Date asOf = ParseDateArg("--as-of", *asOfText);
  const std::string output = args.GetOr("output", "-");
  const ReportFormat format = ChooseFormat(args, output, true);
  if (format == ReportFormat::Pdf && output == "-") throw UsageError("PDF output needs -o FILE");

  s.OpenCompany();
  const reports::TrialBalance tb = reports::BuildTrialBalance(s.Services(), asOf);
  if (tb.lines.empty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  // JSON is handled here with the raw lines; every other format goes through the report layout.
  if (format == ReportFormat::Json) {
    WriteTrialBalanceJson(tb, output);
    return 0;
  }
  auto report = std::make_shared<reports::Report>(reports::TrialBalanceLayout(),
                                                  reports::TrialBalanceRows(tb));
  report->SetParameter(reports::kCompanyNameLabel, s.Services().CompanyName());
  // The layout's date caption comes from the trial balance's own dateRange text.
  report->SetParameter("DateRange", tb.dateRange);
  WriteReport(*report, format, output);
  return 0;
}

}  // namespace

// Called by other commands before they do any work, so that "-" is refused for PDF and XLSX early.
// Such a command can then call WriteReportAs.
void CheckReportOutput(const Args& args, const std::string& output) {
  const ReportFormat format = ChooseFormat(args, output);
  if (format == ReportFormat::Pdf && output == "-") throw UsageError("PDF output needs -o FILE");
  if (format == ReportFormat::Xlsx && output == "-")
    throw UsageError("--format xlsx needs -o FILE");
}

void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output) {
  CheckReportOutput(args, output);
  // The format is chosen again from the same arguments and output, so it matches the one that was
  // checked.
  WriteReport(report, ChooseFormat(args, output), output);
}

void RegisterReportCommands(CommandTable& table) {
  table.Add({"report", "chart", "print the chart of accounts (text, CSV or PDF)", ReportChart});
  table.Add({"report", "segments", "print the segment list (text, CSV or PDF)", ReportSegments});
  table.Add({"report", "trial-balance",
             "print the trial balance as of a date (text, CSV, PDF, JSON)", ReportTrialBalance});
  table.Add({"report", "gl",
             "print the general ledger activity of a date range (text, CSV, PDF, JSON)", ReportGl});
}

}  // namespace mb::cli
