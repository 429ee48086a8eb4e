/*
 * Builds the bank reconciliation printout and saves its laid-out pages as a tab-separated text
 * archive. ReconciliationReport copies each outstanding line into an in-memory table and sorts it
 * so deposits come before checks. It pairs that table with ReconciliationLayout and fills the
 * layout's label names with formatted balances. WriteLayoutArchive writes a header, a report line,
 * then for each page a page line and its item lines, and finally an end line. ReadLayoutArchive
 * reads that order back, checks every field and count, and throws through NotAnArchive at the
 * first mismatch.
 */
#include "reports/reconciliation_report.h"

#include <charconv>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "core/errors.h"
#include "core/format.h"
#include "reports/report_parts.h"

namespace mb::reports {

namespace {

// Has positive, negative (in parentheses) and zero sections; zero prints as 0.00 rather than
// blank.
constexpr const char* kMoneyMask = "#,0.00;(#,0.00);0.00";
// Must be the archive's first line; ReadLayoutArchive compares it only after a trailing carriage
// return is dropped.
constexpr const char* kHeader = "MIRABOOK-LAYOUT 1";
// Pages and items an archive may hold: far beyond any reconciliation, small enough that a
// damaged count cannot make the reader reserve the machine's memory.
constexpr long kMostPages = 100000;
constexpr long kMostItems = 1000000;

// Places the caption at 40 mm, 70 mm wide, and the parameter right-aligned in a 40 mm cell at 110
// mm, so every figure ends at 150 mm.
void FigureLine(Band& b, double top, const std::string& caption, const char* label,
                const FontSpec& font) {
  b.Add(TextAt(caption, {40, top, 70, 5}, font));
  b.Add(ParameterAt(label, {110, top, 40, 5}, font, Align::Right));
}

// The field names must match what ReconciliationLayout reads: Kind for grouping, KindName for the
// group header, and the four column fields.
std::shared_ptr<store::MemTable> Rows() {
  auto t = std::make_shared<store::MemTable>("Reconciliation");
  t->AddField("Kind", store::FieldType::Integer);
  t->AddField("KindName", store::FieldType::Text, 40);
  t->AddField("Date", store::FieldType::Date);
  t->AddField("Reference", store::FieldType::Text, 15);
  t->AddField("Payee", store::FieldType::Text, 100);
  t->AddField("Amount", store::FieldType::Money);
  t->Open();
  return t;
}

// Doubles each backslash so Unescape can tell it from an escape. Tab, newline and carriage return
// become a backslash plus a letter, which keeps each record on one line and leaves tabs as field
// separators. For example, a, tab, b is written as a, backslash, t, b.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

[[noreturn]] void NotAnArchive() { throw Error("Invalid Archive"); }

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    // A backslash at the very end has nothing after it, so the text is rejected.
    if (++i >= s.size()) NotAnArchive();
    switch (s[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      // Only the four escapes that Escape writes are accepted.
      default:
        NotAnArchive();
    }
  }
  return out;
}

std::string Num(double v) {
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same double, so
  // ReadDouble restores the value exactly.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The whole field must parse. An empty field, trailing characters or an out-of-range value rejects
// it, and from_chars also refuses leading whitespace or '+'.
double ReadDouble(std::string_view s) {
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) NotAnArchive();
  return v;
}

// Same as ReadDouble, plus a bound check: with least 0 and most 1, "1" gives 1 and "2" rejects.
long ReadLong(std::string_view s, long least, long most) {
  long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < least || v > most) NotAnArchive();
  return v;
}

// Splits at every tab and keeps empty fields: "a\t\tb" gives three fields and an empty line gives
// one empty field. The views point into line, so they stay valid only while that string is
// unchanged.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == '\t') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Dropping one trailing carriage return lets archives with CRLF line ends read the same as LF
// ones.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

ReportDefinition ReconciliationLayout() {
  ReportDefinition def;
  def.name = "Bank Reconciliation";
  def.page = PageSetup::Letter(false);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  def.title =
      CompanyTitleBand(def.page, def.name,
                       {TitleLineParameter("lBankAccount"), TitleLineParameter("lStatementDate")});
  // Figures start 2 mm below the title block and step down 5 mm per line. With title height h, the
  // checks line sits at h+12.
  double top = def.title.height + 2;
  FigureLine(def.title, top, "Bank Balance", "lBankBalance", body);
  FigureLine(def.title, top += 5, "Plus Deposits in Transit", "lDeposits", body);
  FigureLine(def.title, top += 5, "Less Outstanding Checks", "lChecks", body);
  // The rule sits at h+17.5, between the checks line and the adjusted balance. The adjusted
  // balance steps down 6.5 mm instead of 5 to h+18.5, leaving room for the rule.
  def.title.Add(LineAt({110, top + 5.5, 40, 0}));
  FigureLine(def.title, top += 6.5, "Adjusted Bank Balance", "lAdjusted", bold);
  FigureLine(def.title, top += 5, "Register Balance", "lRegister", bold);
  // The register line ends up at h+23.5, so the band becomes h+33.5 tall.
  def.title.height = top + 10;

  // Columns start at 0 with 2 mm gaps: Date 0–24, Reference 26–54, Payee 56–146, Amount 148–188.
  ColumnSet cols(0, 2);
  cols.Add({"Date", "Date", 24, Align::Left, "mm/dd/yyyy"})
      .Add({"Reference", "Reference", 28})
      .Add({"Payee", "Payee", 90})
      .Add({"Amount", "Amount", 40, Align::Right, kMoneyMask});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // Grouping on Kind needs each kind's rows to be consecutive, which the SortOn in
  // ReconciliationReport ensures.
  GroupDef kind;
  kind.keyFields = {"Kind"};
  kind.header.height = 7;
  kind.header.Add(FieldAt("KindName", {0, 1.5, 120, 5}, {}, Align::Left, bold));
  kind.footer.height = 8;
  // With band scope, the footer's sum totals only that kind's group.
  kind.footer.Add(cols.RuleOver("Amount", "Amount", 1));
  kind.footer.Add(TextAt("Total", cols.Cell("Payee", 2, 5), bold));
  kind.footer.Add(cols.SumUnder("Amount", 2, 5, bold, kMoneyMask));
  def.AddGroup(std::move(kind));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> ReconciliationReport(const ReconciliationReportData& data) {
  auto rows = Rows();
  for (const ReconciliationReportLine& l : data.lines) {
    rows->Append();
    // Kind 1 marks deposits and 2 marks checks, so sorting on Kind prints Deposits in Transit
    // first.
    rows->FieldByName("Kind").Set(Value(l.check ? 2 : 1));
    rows->FieldByName("KindName")
        .Set(Value(std::string(l.check ? "Outstanding Checks" : "Deposits in Transit")));
    rows->FieldByName("Date").Set(Value(l.date));
    rows->FieldByName("Reference").Set(Value(l.reference));
    rows->FieldByName("Payee").Set(Value(l.payee));
    rows->FieldByName("Amount").Set(Value(l.amount));
    rows->Post();
  }
  // Within each kind, rows are ordered by date, then by reference.
  rows->SortOn("Kind;Date;Reference");
  auto report = std::make_shared<Report>(ReconciliationLayout(), rows);
  const auto money = [](Money m) { return FormatMoneyMask(m, kMoneyMask); };
  report->SetParameter(kCompanyNameLabel, data.companyName);
  report->SetParameter("lBankAccount", data.bankAccount);
  report->SetParameter("lStatementDate", "Statement Date " + data.statementDate.ToUs());
  report->SetParameter("lBankBalance", money(data.bankBalance));
  report->SetParameter("lDeposits", money(data.depositsInTransit));
  report->SetParameter("lChecks", money(data.outstandingChecks));
  // The adjusted balance is derived here. For example, bank 1,000.00 plus deposits 250.00 minus
  // checks 400.00 prints 850.00.
  report->SetParameter("lAdjusted",
                       money(data.bankBalance + data.depositsInTransit - data.outstandingChecks));
  report->SetParameter("lRegister", money(data.registerBalance));
  return report;
}

void WriteLayoutArchive(const LaidOutReport& report, std::ostream& out) {
  // Counts are written before the lines they count, so the reader knows how many page and item
  // lines follow. Booleans go out as the stream prints them, 0 or 1 by default, which is what the
  // reader accepts.
  out << kHeader << '\n';
  out << "report\t" << Escape(report.name) << '\t' << Num(report.widthMm) << '\t'
      << Num(report.heightMm) << '\t' << report.pages.size() << '\n';
  for (const LaidOutPage& page : report.pages) {
    out << "page\t" << page.number << '\t' << page.items.size() << '\n';
    for (const PlacedItem& i : page.items)
      out << "item\t" << static_cast<int>(i.kind) << '\t' << Num(i.rect.left) << '\t'
          << Num(i.rect.top) << '\t' << Num(i.rect.width) << '\t' << Num(i.rect.height) << '\t'
          << Escape(i.font.family) << '\t' << Num(i.font.sizePt) << '\t' << i.font.bold << '\t'
          << i.font.italic << '\t' << i.font.underline << '\t' << static_cast<int>(i.align) << '\t'
          << Num(i.lineWidthPt) << '\t' << Escape(i.text) << '\n';
  }
  // The end line lets the reader tell a complete archive from a cut-off one.
  out << "end\n";
}

LaidOutReport ReadLayoutArchive(std::istream& in) {
  std::string line;
  if (!ReadLine(in, line) || line != kHeader) NotAnArchive();
  LaidOutReport report;
  if (!ReadLine(in, line)) NotAnArchive();
  auto f = Split(line);
  if (f.size() != 5 || f[0] != "report") NotAnArchive();
  report.name = Unescape(f[1]);
  report.widthMm = ReadDouble(f[2]);
  report.heightMm = ReadDouble(f[3]);
  // The negated test rejects sizes outside (0, 2000) mm, and also rejects NaN, which fails every
  // comparison.
  if (!(report.widthMm > 0 && report.widthMm < 2000 && report.heightMm > 0 &&
        report.heightMm < 2000))
    NotAnArchive();
  // Zero pages is allowed; the archive is then only the header, report line and end line.
  const long pages = ReadLong(f[4], 0, kMostPages);
  for (long p = 0; p < pages; ++p) {
    if (!ReadLine(in, line)) NotAnArchive();
    f = Split(line);
    if (f.size() != 3 || f[0] != "page") NotAnArchive();
    LaidOutPage page;
    page.number = static_cast<int>(ReadLong(f[1], 0, kMostPages));
    const long items = ReadLong(f[2], 0, kMostItems);
    for (long n = 0; n < items; ++n) {
      if (!ReadLine(in, line)) NotAnArchive();
      f = Split(line);
      if (f.size() != 14 || f[0] != "item") NotAnArchive();
      PlacedItem i;
      // Kind and align accept values from 0 up to the numeric value of ItemKind::Box or
      // Align::Right. A change in either enum's order changes how stored numbers read back.
      i.kind = static_cast<ItemKind>(ReadLong(f[1], 0, static_cast<long>(ItemKind::Box)));
      // Rectangle values are not range-checked, unlike the page and font sizes.
      i.rect = {ReadDouble(f[2]), ReadDouble(f[3]), ReadDouble(f[4]), ReadDouble(f[5])};
      i.font.family = Unescape(f[6]);
      i.font.sizePt = ReadDouble(f[7]);
      if (!(i.font.sizePt > 0 && i.font.sizePt < 1000)) NotAnArchive();
      // Each flag must be exactly 0 or 1.
      i.font.bold = ReadLong(f[8], 0, 1) != 0;
      i.font.italic = ReadLong(f[9], 0, 1) != 0;
      i.font.underline = ReadLong(f[10], 0, 1) != 0;
      i.align = static_cast<Align>(ReadLong(f[11], 0, static_cast<long>(Align::Right)));
      i.lineWidthPt = ReadDouble(f[12]);
      i.text = Unescape(f[13]);
      page.items.push_back(std::move(i));
    }
    report.pages.push_back(std::move(page));
  }
  // A further line after end, even an empty one, rejects the archive. A single newline after end
  // is fine, because getline then finds no more input.
  if (!ReadLine(in, line) || line != "end" || ReadLine(in, line)) NotAnArchive();
  return report;
}

void SaveLayoutArchive(const LaidOutReport& report, const std::filesystem::path& file) {
  // The temporary file sits beside the target as name.tmp, so the rename stays within one
  // directory.
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    // Binary mode writes '\n' untranslated, which matches what ReadLine expects.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw Error("Cannot write " + file.string());
    WriteLayoutArchive(report, out);
    // Flushing first makes buffered write failures show in the stream state before it is tested.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp);
      throw Error("Cannot write " + file.string());
    }
  }
  std::error_code ec;
  // Using the error_code form lets a failed rename remove the temporary file before throwing; that
  // removal's own error is ignored.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw Error("Cannot write " + file.string());
  }
}

LaidOutReport LoadLayoutArchive(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened is reported as "Invalid Archive", like malformed content.
  if (!in) NotAnArchive();
  return ReadLayoutArchive(in);
}

}  // namespace mb::reports
