// report gl: the general ledger activity of a date range for a range of accounts, an object
// code or a mask, as text, CSV, PDF or JSON (one object per line).
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/gl_activity.h"
#include "reports/report_export.h"

namespace mb::cli {

// Prints the general ledger activity of a date range, with accounts selected by a range, an object
// code or a mask. ReportGl fills a GlActivityOptions from the arguments and opens the company. If
// the account range is left open, it fills the ends with the first and last chart accounts. For
// JSON, WriteJson writes straight from the GlActivity lines and keeps a running balance per
// account. Every other format goes through the report that GlActivityReport builds: XLSX through
// WriteReportAs, PDF through the offscreen renderer, and text or CSV through the export writers.
// An empty result is reported as "nothing to print" and ends as refused.
void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

namespace {

std::string Amount(Money m) { return m.IsZero() ? std::string() : m.ToString(); }

void WriteJson(const reports::GlActivity& gl, const std::string& output) {
  Output rows({"account", "date", "reference", "journal", "number", "name", "memo", "debit",
               "credit", "balance"});
  std::string account;
  Money running;
  for (const auto& l : gl.lines) {
    if (l.keyAccountName != account) {
      account = l.keyAccountName;
      running = Money();
    }
    running = running + l.Net();
    rows.Add({l.keyAccountName, l.date.ToUs(), l.reference, l.journal, l.nameNumber, l.nameName,
              l.memo,
              l.opening ? Amount(l.openingBalance.IsNegative() ? Money() : l.amount)
                        : (l.debit ? Amount(l.amount) : std::string()),
              l.opening ? Amount(l.openingBalance.IsNegative() ? l.amount : Money())
                        : (l.debit ? std::string() : Amount(l.amount)),
              running.ToString()});
  }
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

}  // namespace

int ReportGl(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("from", "DATE", "first day of the range (mm/dd/yyyy or YYYY-MM-DD)")
      .Option("to", "DATE", "last day of the range")
      .Option("accounts", "FROM:TO", "account numbers as shown, e.g. 01-100-1010:01-100-6100")
      .Option("object-code", "N", "an object code, optionally N-SUB with its sub account")
      .Option("mask", "MASK", "the stored account number with ? for any character")
      .Option("format", "text|csv|pdf|xlsx|json", "output format (default text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  std::vector<std::string> expanded;
  for (const auto& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report gl --from DATE --to DATE "
        "[--accounts FROM:TO | --object-code N | --mask MASK] [--format F] [-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }
  reports::GlActivityOptions o;
  const auto from = args.Get("from");
  const auto to = args.Get("to");
  if (!from) throw UsageError("--from DATE is required");
  if (!to) throw UsageError("--to DATE is required");
  o.start = ParseDateArg("--from", *from);
  o.end = ParseDateArg("--to", *to);
  if (o.end < o.start) throw UsageError("--to must not be before --from");
  const auto accounts = args.Get("accounts");
  const auto objectCode = args.Get("object-code");
  if (accounts && objectCode) throw UsageError("--accounts and --object-code exclude each other");
  if (accounts) {
    const size_t colon = accounts->find(':');
    if (colon == std::string::npos) throw UsageError("--accounts must be FROM:TO");
    o.fromAccount = Trim(accounts->substr(0, colon));
    o.toAccount = Trim(accounts->substr(colon + 1));
  }
  if (objectCode) {
    const std::string text = Trim(*objectCode);
    bool ok = !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) &&
              std::isdigit(static_cast<unsigned char>(text.back()));
    int dashes = 0;
    for (char c : text) {
      if (c == '-')
        ++dashes;
      else if (!std::isdigit(static_cast<unsigned char>(c)))
        ok = false;
    }
    if (!ok || dashes > 1) throw UsageError("--object-code must be digits, or N-SUB");
    o.by = reports::GlSelectBy::ObjectCode;
    o.objectCode = text;
  }
  if (auto mask = args.Get("mask")) o.mask = *mask;
  const std::string format = args.GetOr("format", "text");
  if (format != "text" && format != "csv" && format != "pdf" && format != "xlsx" &&
      format != "json")
    throw UsageError("--format must be text, csv, pdf, xlsx or json");
  const std::string output = args.GetOr("output", "-");
  if (format == "pdf" && output == "-") throw UsageError("PDF output needs -o FILE");
  if (format == "xlsx" && output == "-") throw UsageError("--format xlsx needs -o FILE");

  s.OpenCompany();
  if (o.by == reports::GlSelectBy::AccountRange) {
    // The caption names the first and last accounts when the range is open.
    const auto all = reports::GlAccounts(s.Services());
    if (!all.empty()) {
      if (o.fromAccount.empty()) o.fromAccount = all.front().number;
      if (o.toAccount.empty()) o.toAccount = all.back().number;
    }
  }
  if (format == "json") {
    const reports::GlActivity gl = reports::BuildGlActivity(s.Services(), o, &s.GetProgress());
    if (gl.lines.empty()) {
      s.GetPrompts().Information("There is nothing to print.");
      throw Refused();
    }
    WriteJson(gl, output);
    return 0;
  }
  auto report = reports::GlActivityReport(s.Services(), o, &s.GetProgress(), format == "text");
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  if (format == "xlsx") {
    WriteReportAs(*report, args, output);
    return 0;
  }
  if (format == "pdf") {
    render::OffscreenGui gui;
    render::WritePdf(render::LayOut(*report), output);
    return 0;
  }
  const auto kind = format == "text" ? reports::ExportKind::Text : reports::ExportKind::Csv;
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

}  // namespace mb::cli
