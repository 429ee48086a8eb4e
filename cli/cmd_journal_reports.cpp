// report journal: one of the five journals (revenue, vendor invoices, cash disbursements,
// cash receipts with their deposits, general journal) over a date range, for a range of
// control accounts or a reference, as text, CSV, PDF, XLSX or JSON (one object per line).
#include <fmt/format.h>

#include <cstdio>
#include <iostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"
#include "reports/journal_reports.h"
#include "reports/report_export.h"

namespace mb::cli {

void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

namespace {

// Returns an empty string for a zero amount, so a general journal JSON row leaves the debit or the
// credit field blank on the side that carries nothing. Any non-zero amount uses Money's own text
// form.
std::string Amount(Money m) { return m.IsZero() ? std::string() : m.ToString(); }

// Sends the rows as JSON lines to standard output when output is "-". Otherwise it prints them
// into a temporary FILE, reads that back into a string and passes the string to
// WriteFileAtomically, because Print writes to a FILE* and the atomic writer takes an ostream.
void WriteRows(const Output& rows, const std::string& output) {
  if (output == "-") {
    // Flushes stdout before and after printing so the JSON does not mix with text still waiting in
    // the stdio buffer.
    std::fflush(stdout);
    rows.Print(Format::Json, stdout);
    std::fflush(stdout);
    return;
  }
  std::FILE* tmp = std::tmpfile();
  // The message names the target file even though the temporary file is what failed.
  if (!tmp) throw Error("Cannot write the file " + output);
  rows.Print(Format::Json, tmp);
  std::rewind(tmp);
  std::string text;
  char buf[4096];
  // The loop reads the temporary file in 4096-byte chunks until fread returns 0, appending each
  // chunk to text.
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) text.append(buf, n);
  // Closing a tmpfile stream also removes the file, so nothing is left behind. This happens before
  // the atomic write.
  std::fclose(tmp);
  reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text; });
}

// The handle of an account of the journal's list by its number as shown.
int64_t ListedAccount(const std::vector<reports::JournalAccount>& list, const std::string& number,
                      const char* what) {
  // The number is compared as text, so it must match the account's shown form exactly, separators
  // included. The first match wins.
  for (const auto& a : list)
    if (a.number == number) return a.handle;
  throw UsageError(
      fmt::format("--accounts: {} account {} is not one of this journal's accounts", what, number));
}

// Checks every argument before opening the company. It then resolves the account range and
// options, and goes one of two ways. JSON builds rows straight from journal lines; every other
// format goes through a Report object.
int ReportJournal(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("kind", "KIND", "revenue, bills, disbursements, receipts or general")
      .Option("from", "DATE", "first day of the range (mm/dd/yyyy or YYYY-MM-DD)")
      .Option("to", "DATE", "last day of the range")
      .Option("accounts", "FROM:TO",
              "control accounts as shown, e.g. 01-100-1010:02-100-1010 (an end before the start "
              "runs to the last account)")
      .Option("ref", "R", "one reference, or FROM:TO for a range of references")
      .Option("format", "text|csv|pdf|xlsx|json", "output format (default text)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  // Every "-o" token becomes "--output" before parsing, because only the long option is declared.
  std::vector<std::string> expanded;
  for (const auto& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] report journal --kind KIND --from DATE --to DATE "
        "[--accounts FROM:TO] [--ref R] [--format F] [-o FILE]\n%s",
        args.Help().c_str());
    return 0;
  }
  reports::JournalReportOptions o;
  const auto kind = args.Get("kind");
  if (!kind) throw UsageError("--kind is required");
  // The user-facing word "bills" selects VendorInvoices. The other four words map to the kind of
  // the same name.
  if (*kind == "revenue")
    o.kind = reports::JournalKind::Revenue;
  else if (*kind == "bills")
    o.kind = reports::JournalKind::VendorInvoices;
  else if (*kind == "disbursements")
    o.kind = reports::JournalKind::CashDisbursements;
  else if (*kind == "receipts")
    o.kind = reports::JournalKind::CashReceipts;
  else if (*kind == "general")
    o.kind = reports::JournalKind::General;
  else
    throw UsageError("--kind must be revenue, bills, disbursements, receipts or general");
  const auto from = args.Get("from");
  const auto to = args.Get("to");
  if (!from) throw UsageError("--from DATE is required");
  if (!to) throw UsageError("--to DATE is required");
  o.start = ParseDateArg("--from", *from);
  o.end = ParseDateArg("--to", *to);
  // Equal dates are allowed and give a one-day range.
  if (o.end < o.start) throw UsageError("--to must not be before --from");
  const auto accounts = args.Get("accounts");
  // Rejected before the company is opened, since the general journal has no control accounts.
  if (accounts && o.kind == reports::JournalKind::General)
    throw UsageError("--accounts does not apply to the general journal");
  if (auto ref = args.Get("ref")) {
    // For example, "A100:A200" gives start "A100" and end "A200". "A100" has no colon, so
    // substr(0, npos) takes the whole text and endReference stays unset. ":A200" leaves an empty
    // start and is refused.
    const size_t colon = ref->find(':');
    o.startReference = Trim(ref->substr(0, colon));
    if (colon != std::string::npos) o.endReference = Trim(ref->substr(colon + 1));
    if (o.startReference.empty()) throw UsageError("--ref must name a reference");
  }
  const std::string format = args.GetOr("format", "text");
  if (format != "text" && format != "csv" && format != "pdf" && format != "xlsx" &&
      format != "json")
    throw UsageError("--format must be text, csv, pdf, xlsx or json");
  const std::string output = args.GetOr("output", "-");
  // PDF and XLSX are not streamed to standard output, so they require a file.
  if ((format == "pdf" || format == "xlsx") && output == "-")
    throw UsageError("--format " + format + " needs -o FILE");

  s.OpenCompany();
  // Account numbers can only be checked against the journal's own account list once the company is
  // open. For example, "01-100-1010:" leaves endAccount unset, and an empty side sets nothing.
  if (accounts) {
    const size_t colon = accounts->find(':');
    if (colon == std::string::npos) throw UsageError("--accounts must be FROM:TO");
    const auto list = reports::JournalAccounts(s.Services(), o.kind);
    const std::string first = Trim(accounts->substr(0, colon));
    const std::string last = Trim(accounts->substr(colon + 1));
    if (!first.empty()) o.startAccount = ListedAccount(list, first, "start");
    if (!last.empty()) o.endAccount = ListedAccount(list, last, "end");
  }
  // The options are replaced by the resolved copy. Both JSON builders and JournalReport read that
  // copy.
  o = reports::ResolveJournalOptions(s.Services(), o);

  if (format == "json") {
    // General journal lines carry separate debit and credit columns. The other journals give one
    // amount per line, under a control account.
    if (o.kind == reports::JournalKind::General) {
      const auto lines = reports::BuildGeneralJournal(s.Services(), o);
      // An empty result shows an information message and then throws Refused, so no output or file
      // is written.
      if (lines.empty()) {
        s.GetPrompts().Information("There is nothing to print.");
        throw Refused();
      }
      Output rows({"date", "reference", "account", "debit", "credit", "memo", "transaction"});
      for (const auto& l : lines)
        rows.Add({l.date.ToUs(), l.reference, l.accountNumber, Amount(l.debitAmount),
                  Amount(l.creditAmount), l.memo, std::to_string(l.transaction)});
      WriteRows(rows, output);
      return 0;
    }
    const auto lines = reports::BuildJournalLines(s.Services(), o);
    if (lines.empty()) {
      s.GetPrompts().Information("There is nothing to print.");
      throw Refused();
    }
    Output rows({"control_account", "date", "reference", "number", "name", "memo", "account",
                 "amount", "transaction"});
    for (const auto& l : lines)
      rows.Add({l.controlAccountName, l.date.ToUs(), l.reference, l.nameNumber, l.nameName, l.memo,
                l.keyAccountName, l.amount.ToString(), std::to_string(l.transaction)});
    WriteRows(rows, output);
    return 0;
  }
  auto report = reports::JournalReport(s.Services(), o);
  // The same empty-result rule applies to the text, CSV, PDF and XLSX paths.
  if (report->IsEmpty()) {
    s.GetPrompts().Information("There is nothing to print.");
    throw Refused();
  }
  if (format == "text" || format == "csv") {
    const auto exportKind = format == "text" ? reports::ExportKind::Text : reports::ExportKind::Csv;
    // Text and CSV are streamed to std::cout when output is "-". With a file name, WriteExportFile
    // writes them instead.
    if (output == "-") {
      if (exportKind == reports::ExportKind::Text)
        reports::WriteTextExport(*report, std::cout);
      else
        reports::WriteCsvExport(*report, std::cout);
      std::cout.flush();
    } else {
      reports::WriteExportFile(*report, exportKind, output);
    }
    return 0;
  }
  // Only PDF and XLSX reach this point, and the format check has already ensured a file name.
  WriteReportAs(*report, args, output);
  return 0;
}

}  // namespace

void RegisterJournalReportCommands(CommandTable& table) {
  // Registered as the command "report journal".
  table.Add({"report", "journal",
             "print a journal: revenue, bills, disbursements, receipts or general (text, CSV, "
             "PDF, XLSX, JSON)",
             ReportJournal});
}

}  // namespace mb::cli
