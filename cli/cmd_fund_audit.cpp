// report fund-audit: the due to / due from audit of a date range, in journal-entries or
// source-entries mode, as the text export, CSV, PDF, a workbook or JSON (one object per
// line).
//
// When an account of the journal cannot be found the audit stops: the reason and the row
// go to standard error and to "AuditError.RIP" in the working directory.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/cli.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/fund_audit.h"
#include "reports/report_export.h"
#include "reports/report_xlsx.h"

namespace mb::cli {

namespace {

// Produces the due to / due from audit for a date range, in one of five output formats.
// ReportFundAudit checks the arguments, works out the start date, then builds the audit with
// BuildFundAudit. If that throws FundAuditError, it writes the error file and rethrows. JSON is
// written straight from the audit lines by WriteAuditJson. PDF, XLSX, text and CSV all come from
// the report that FundAuditReport builds from the audit. ChooseAuditFormat picks the format from
// --format, or else from the output file's suffix. PDF and XLSX always need a named file, while
// text, CSV and JSON can go to standard output.
enum class AuditFormat { Text, Csv, Pdf, Json, Xlsx };

AuditFormat ChooseAuditFormat(const Args& args, const std::string& output) {
  auto endsWith = [&](const char* suffix) {
    const std::string s(suffix);
    return output.size() >= s.size() && output.compare(output.size() - s.size(), s.size(), s) == 0;
  };
  if (auto f = args.Get("format")) {
    if (*f == "text" || *f == "txt") return AuditFormat::Text;
    if (*f == "csv") return AuditFormat::Csv;
    if (*f == "pdf") return AuditFormat::Pdf;
    if (*f == "json") return AuditFormat::Json;
    if (*f == "xlsx") return AuditFormat::Xlsx;
    throw UsageError("--format must be text, csv, pdf, xlsx or json");
  }
  if (endsWith(".pdf")) return AuditFormat::Pdf;
  if (endsWith(".csv")) return AuditFormat::Csv;
  if (endsWith(".json")) return AuditFormat::Json;
  if (endsWith(".xlsx")) return AuditFormat::Xlsx;
  return AuditFormat::Text;
}

void WriteAuditJson(const reports::FundAudit& audit, const std::string& output) {
  Output rows({"transaction", "header_reference", "date", "source_date", "reference", "name",
               "name_number", "account", "memo", "debit", "credit"});
  auto amount = [](Money m) { return m.IsZero() ? std::string() : m.ToString(); };
  for (const auto& l : audit.lines)
    rows.Add({std::to_string(l.hTransaction), l.headerReference, l.dateOfTransaction.ToUs(),
              l.srcDateOfTransaction.ToUs(), l.detailReference, l.name, l.number, l.accountNumber,
              l.memo, amount(l.DebitAmount()), amount(l.CreditAmount())});
  if (output == "-") {
    std::fflush(stdout);
    rows.Print(Format::Json, stdout);
    std::fflush(stdout);
    return;
  }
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

int ReportFundAudit(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("mode", "journal|source",
              "journal: the due to / due from accounts; source: the source rows' accounts")
      .Option("from", "DATE", "first date (default: the day after the books-closed date)")
      .Option("to", "DATE", "last date of the balancing transactions listed")
      .Option("format", "text|csv|pdf|xlsx|json",
              "output format (default: from the file name, else text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  std::vector<std::string> expanded;
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report fund-audit --mode journal|source "
        "[--from DATE] --to DATE [--format F] [-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto modeText = args.Get("mode");
  if (!modeText) throw UsageError("--mode journal|source is required");
  reports::FundAuditMode mode;
  if (*modeText == "journal")
    mode = reports::FundAuditMode::JournalEntries;
  else if (*modeText == "source")
    mode = reports::FundAuditMode::SourceEntries;
  else
    throw UsageError("--mode must be journal or source");
  const auto toText = args.Get("to");
  if (!toText) throw UsageError("--to DATE is required");
  const Date to = ParseDateArg("--to", *toText);
  const auto fromText = args.Get("from");
  const std::optional<Date> from =
      fromText ? std::optional<Date>(ParseDateArg("--from", *fromText)) : std::nullopt;
  const std::string output = args.GetOr("output", "-");
  const AuditFormat format = ChooseAuditFormat(args, output);
  if (format == AuditFormat::Pdf && output == "-") throw UsageError("PDF output needs -o FILE");
  if (format == AuditFormat::Xlsx && output == "-") throw UsageError("--format xlsx needs -o FILE");

  s.OpenCompany();
  const Date start = from ? *from : reports::FundAuditDefaultStart(s.Services());
  if (start.IsEmpty()) throw UsageError("--from DATE is required (the books have no closing date)");
  if (to < start) throw UsageError("--to is before --from");
  reports::FundAudit audit;
  try {
    audit = reports::BuildFundAudit(s.Services(), mode, start, to);
  } catch (const reports::FundAuditError& e) {
    reports::WriteFundAuditError(e, std::filesystem::current_path().string());
    throw;
  }
  if (audit.lines.empty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  if (format == AuditFormat::Json) {
    WriteAuditJson(audit, output);
    return 0;
  }
  auto report = reports::FundAuditReport(s.Services(), audit);
  if (format == AuditFormat::Pdf) {
    render::OffscreenGui gui;
    render::WritePdf(render::LayOut(*report), output);
    return 0;
  }
  if (format == AuditFormat::Xlsx) {
    reports::WriteXlsxExport(*report, output);
    return 0;
  }
  const auto kind =
      format == AuditFormat::Text ? reports::ExportKind::Text : reports::ExportKind::Csv;
  if (output == "-") {
    if (kind == reports::ExportKind::Text)
      reports::WriteTextExport(*report, std::cout);
    else
      reports::WriteCsvExport(*report, std::cout);
    std::cout.flush();
  } else {
    reports::WriteExportFile(*report, kind, output);
  }
  return 0;
}

}  // namespace

void RegisterFundAuditCommands(CommandTable& table) {
  table.Add({"report", "fund-audit",
             "audit the due to / due from balancing of a date range (text, CSV, PDF, XLSX, JSON)",
             ReportFundAudit});
}

}  // namespace mb::cli
