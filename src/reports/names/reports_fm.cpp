/*
 * Builds the print layouts of the payables and receivables reports and runs them. Print fills the
 * header texts (from SetHeader, or from HeaderOf when none were set), computes the table through
 * TdmRptsIntf, builds the layout for the kind and sets the "HeaderLine" parameters. Layout picks
 * one builder per report family. Each builder starts from Base, whose title band holds as many
 * "HeaderLine" parameters as HeaderLineCount gives, then adds its columns, groups and summary
 * sums. The number of lines Print builds for a kind must stay in step with HeaderLineCount for
 * that kind.
 */
#include "reports/names/reports_fm.h"

#include <vector>

#include "core/errors.h"
#include "reports/report_parts.h"

namespace mb::reports {

using store::FieldType;

namespace {

// Mask sections are positive;negative;zero, so detail cells show negatives in parentheses and
// leave a zero cell blank.
constexpr const char* kDetailMask = "#,0.00;(#,0.00); ";
// Has no zero section, so an aging total of zero prints as 0.00 rather than blank.
constexpr const char* kAgingTotalMask = "#,0.00;(#,0.00)";
constexpr const char* kTotalMask = "$#,0.00;($#,0.00)";
// Negative running balances print with a leading minus instead of parentheses.
constexpr const char* kRunningMask = ",0.00;-,0.00";

// These five kinds list vendors; every other kind lists clients. SideOf and HeaderOf both decide
// through this.
bool IsVendorKind(NameReportKind k) {
  return k == NameReportKind::ApAging || k == NameReportKind::ApSubsidiary ||
         k == NameReportKind::VendorDetail || k == NameReportKind::VendorSummaryList ||
         k == NameReportKind::VendorDetailList;
}

// The title lines of a kind, filled by Print as the parameters "HeaderLine1".. in order.
int HeaderLineCount(NameReportKind k) {
  // Print sets exactly this many lines per kind (3 for aging, subsidiary and client detail; 4 for
  // billing; 2 otherwise), so a change here needs the same change there.
  switch (k) {
    case NameReportKind::ApAging:
    case NameReportKind::ArAging:
    case NameReportKind::ApSubsidiary:
    case NameReportKind::ArSubsidiary:
    case NameReportKind::ClientDetail:
      return 3;
    case NameReportKind::Billing:
      return 4;
    default:
      return 2;
  }
}

std::vector<Element> HeaderLines(NameReportKind k) {
  std::vector<Element> lines;
  for (int i = 1; i <= HeaderLineCount(k); ++i)
    lines.push_back(TitleLineParameter("HeaderLine" + std::to_string(i)));
  return lines;
}

// Shifts every element down and grows the band by the same amount, so a caption row can then be
// placed at top 0 above the existing headings.
void MoveDown(Band& band, double mm) {
  for (auto& e : band.elements) e.rect.top += mm;
  band.height += mm;
}

// Both the title band's header parameters and the page footer are sized from the page, so
// orientation must be chosen here, before any columns are added.
ReportDefinition Base(NameReportKind kind, bool landscape) {
  ReportDefinition def;
  def.name = NameReportTitle(kind);
  def.page = PageSetup::Letter(landscape);
  def.title = CompanyTitleBand(def.page, def.name, HeaderLines(kind));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

// The aging kinds print landscape. The summary rule spans the five money columns, and each total
// sums over the whole report.
ReportDefinition AgingLayout(NameReportKind kind) {
  const bool ap = kind == NameReportKind::ApAging;
  ReportDefinition def = Base(kind, true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 3);
  cols.Add({ap ? "Vendor No" : "Client No", "Number", 24})
      .Add({ap ? "Vendor Name" : "Client Name", "Name", 70})
      .Add({"0 - 30", "0to30", 26, Align::Right, kDetailMask})
      .Add({"31 - 60", "31to60", 26, Align::Right, kDetailMask})
      .Add({"60 - 90", "61to90", 26, Align::Right, kDetailMask})
      .Add({"Over 90", "Over90", 26, Align::Right, kDetailMask})
      .Add({"Total", "Total", 28, Align::Right, kAgingTotalMask});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 9;
  def.summary.Add(cols.RuleOver("0to30", "Total", 1, 1));
  def.summary.Add(TextAt("T O T A L S", cols.Cell("Name", 2.5, 5), bold));
  for (const char* f : {"0to30", "31to60", "61to90", "Over90", "Total"})
    def.summary.Add(cols.SumUnder(f, 2.5, 5, bold, kTotalMask, kReportScope));
  return def;
}

// The subsidiary ledger is portrait with one money column. Its single report-wide sum is the
// ledger total that should equal the control account.
ReportDefinition SubsidiaryLayout(NameReportKind kind) {
  const bool ap = kind == NameReportKind::ApSubsidiary;
  ReportDefinition def = Base(kind, false);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(20, 3);
  cols.Add({ap ? "Vendor No" : "Client No", "Number", 26})
      .Add({ap ? "Vendor Name" : "Client Name", "Name", 80})
      .Add({"Balance", "Balance", 32, Align::Right, kDetailMask});
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 9;
  def.summary.Add(cols.RuleOver("Balance", "Balance", 1, 1));
  def.summary.Add(TextAt("Total", cols.Cell("Name", 2.5, 5), bold, Align::Right));
  def.summary.Add(cols.SumUnder("Balance", 2.5, 5, bold, kTotalMask, kReportScope));
  return def;
}

ReportDefinition DetailLayout(NameReportKind kind) {
  const bool ap = kind == NameReportKind::VendorDetail;
  ReportDefinition def = Base(kind, true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 2.5);
  cols.Add({"Date", "DateOfTransaction", 20, Align::Left, "mm/dd/yyyy"})
      .Add({"Journal", "Journal", 14})
      .Add({"Reference", "Reference", 22})
      .Add({"Account #/Account Name", "RefAccount", 62})
      .Add({ap ? "Memo" : "Receivable", "Purchase", 54})
      .Add({"Debit", "Debit", 24, Align::Right, kDetailMask})
      .Add({"Credit", "Credit", 24, Align::Right, kDetailMask});
  // The balance column is not a table field. It is a running sum of the lines' RunningBalanceCalc
  // values, starting at 0, formatted with the minus-sign mask.
  Column running = Column::Computed(
      ap ? "Balance Due" : "Balance", 26,
      [](const RowContext& c) {
        return FormatMoneyMask(c.RunningSum("RunningBalanceCalc", 0), kRunningMask);
      },
      Align::Right);
  cols.Add(running);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();

  // Lines are grouped on FKey_Name. The group header reads the name's heading fields that every
  // line carries, so the layout needs no second table.
  GroupDef g;
  g.name = "Name";
  g.keyFields = {"FKey_Name"};
  g.exportCaption = ap ? "Vendor #" : "Client #";
  g.header.height = 11;
  const char* const captions[] = {ap ? "Vendor #" : "Client #", ap ? "Vendor Name" : "Client Name",
                                  "Telephone", "Contact", "Account #"};
  const char* const fields[] = {"NameNumber", "NameName", "Telephone", "Contact", "AccountNumber"};
  // The five captions sit in one row at top 1 with their values below at 5.5. The last one ends at
  // 186 + 70 = 256 mm on the landscape page.
  const double lefts[] = {0, 28, 98, 136, 186};
  const double widths[] = {26, 68, 36, 48, 70};
  for (int i = 0; i < 5; ++i) {
    g.header.Add(TextAt(captions[i], {lefts[i], 1, widths[i], 4.5}, bold));
    g.header.Add(FieldAt(fields[i], {lefts[i], 5.5, widths[i], 4.5}, {}, Align::Left, body));
  }
  // The debit and credit totals are band-scoped, so each vendor or client gets its own totals. No
  // report-wide total is printed.
  g.footer.height = 8;
  g.footer.Add(cols.RuleOver("Debit", "Credit", 0.8));
  g.footer.Add(TextAt("Totals", cols.Cell("Purchase", 1.5, 4.5), bold, Align::Right));
  g.footer.Add(cols.SumUnder("Debit", 1.5, 4.5, bold, kTotalMask, kBandScope));
  g.footer.Add(cols.SumUnder("Credit", 1.5, 4.5, bold, kTotalMask, kBandScope));
  def.AddGroup(std::move(g));
  return def;
}

ReportDefinition BillingLayout() {
  ReportDefinition def = Base(NameReportKind::Billing, true);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 3);
  cols.Add({"Receivable No", "Number", 26})
      .Add({"Client Name", "Name", 70})
      .Add({"Total Billed", "PeriodBilled", 30, Align::Right, kDetailMask})
      .Add({"Total Received", "PeriodReceived", 30, Align::Right, kDetailMask})
      .Add({"Total Billed", "YTDBilled", 30, Align::Right, kDetailMask})
      .Add({"Total Received", "YTDReceived", 30, Align::Right, kDetailMask});
  def.columnHeader = cols.HeaderBand(bold, 6);
  // Pushes the column headings down 5 mm so the two spanning captions added below can sit on top.
  // The 63 mm span covers two 30 mm columns plus the 3 mm between them (30 + 3 + 30).
  MoveDown(def.columnHeader, 5);
  const RectMm p = cols.Cell("PeriodBilled", 0, 4.5), y = cols.Cell("YTDBilled", 0, 4.5);
  def.columnHeader.Add(TextAt("Period Of", {p.left, 0, 63, 4.5}, bold, Align::Center));
  def.columnHeader.Add(TextAt("Year To Date", {y.left, 0, 63, 4.5}, bold, Align::Center));
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // Export captions follow the Add order (0 Number, 1 Name, 2–5 money columns). They are renamed
  // because the printed "Total Billed"/"Total Received" headings repeat and are only told apart by
  // the spanning captions.
  def.exportColumns[2].caption = "Period Billed";
  def.exportColumns[3].caption = "Period Received";
  def.exportColumns[4].caption = "Year To Date Billed";
  def.exportColumns[5].caption = "Year To Date Received";
  def.summary.height = 9;
  def.summary.Add(cols.RuleOver("PeriodBilled", "YTDReceived", 1, 1));
  def.summary.Add(TextAt("Totals", cols.Cell("Name", 2.5, 5), bold, Align::Right));
  for (const char* f : {"PeriodBilled", "PeriodReceived", "YTDBilled", "YTDReceived"})
    def.summary.Add(cols.SumUnder(f, 2.5, 5, bold, kTotalMask, kReportScope));
  return def;
}

// Joins Contact, Telephone and Address with line breaks, skipping empty parts. For example, an
// empty Contact with a telephone and an address gives "telephone\naddress" with no leading break.
std::string ContactInformation(const RowContext& c) {
  std::string s = c.Text("Contact");
  for (const char* f : {"Telephone", "Address"}) {
    const std::string v = c.Text(f);
    if (v.empty()) continue;
    if (!s.empty()) s += "\n";
    s += v;
  }
  return s;
}

// Vendor listings print portrait and client listings landscape. The detail variants replace
// Contact and Telephone with one computed contact block, and the vendor detail variant adds the
// terms column.
ReportDefinition ListLayout(NameReportKind kind) {
  const bool vendors =
      kind == NameReportKind::VendorSummaryList || kind == NameReportKind::VendorDetailList;
  const bool detail =
      kind == NameReportKind::VendorDetailList || kind == NameReportKind::ClientDetailList;
  ReportDefinition def = Base(kind, !vendors);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(0, 3);
  cols.Add({vendors ? "Vendor #" : "Client #", "Number", 22})
      .Add({vendors ? "Vendor Name" : "Client Name", "Name", 60});
  if (detail) {
    Column info = Column::Computed("Contact Information", 70, ContactInformation);
    cols.Add(info);
  } else {
    cols.Add({"Contact", "Contact", 40}).Add({"Telephone", "Telephone", 28});
  }
  if (vendors) {
    if (detail) cols.Add({"Terms", "DaysToNet", 14, Align::Right, "0"});
    cols.Add({"Account #", "AccountNumber", 30});
  } else {
    cols.Add({"R", "AccountNumber_R", 26})
        .Add({"M", "AccountNumber_M", 26})
        .Add({"C", "AccountNumber_C", 26})
        .Add({"E", "AccountNumber_E", 26});
  }
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  // Only the computed contact element is made multi-line and stretching, so a row grows to fit the
  // joined contact lines while the other cells keep one line.
  if (detail)
    for (auto& e : def.detail.elements)
      if (e.kind == ElementKind::Computed) {
        e.multiLine = true;
        e.stretch = true;
      }
  if (!vendors) {
    MoveDown(def.columnHeader, 5);
    const RectMm r = cols.Cell("AccountNumber_R", 0, 4.5);
    // The 113 mm caption spans the four 26 mm account columns plus three 3 mm gaps (4 × 26 + 3 ×
    // 3).
    def.columnHeader.Add(TextAt("Linked Accounts", {r.left, 0, 113, 4.5}, bold, Align::Center));
  }
  def.exportColumns = cols.ExportColumns();
  return def;
}

// For example, Range("Vendor", "A", "B") gives "From Vendor: A To Vendor: B".
std::string Range(const std::string& what, const std::string& from, const std::string& to) {
  return "From " + what + ": " + from + " To " + what + ": " + to;
}

// The first and last Number of the names of a type, for an open range's header.
std::pair<std::string, std::string> NumberBounds(company::CompanyServices& services, int type) {
  // Name type 1 is used for vendors and 2 for clients (see HeaderOf). When the statement yields no
  // row, both bounds come back empty.
  store::Statement s(services.CompanyDb(),
                     "SELECT MIN(\"Number\"), MAX(\"Number\") FROM \"qxName_V1\" WHERE "
                     "\"Fkey_NameType\" = :t");
  s.Bind("t", Value(type));
  if (!s.Step()) return {};
  return {s.Column(0, FieldType::Text).AsString(), s.Column(1, FieldType::Text).AsString()};
}

}  // namespace

NameSide SideOf(NameReportKind kind) {
  return IsVendorKind(kind) ? NameSide::Payables : NameSide::Receivables;
}

std::string NameReportTitle(NameReportKind kind) {
  switch (kind) {
    case NameReportKind::ApAging:
      return "Accounts Payable Aging Report";
    case NameReportKind::ArAging:
      return "Accounts Receivable Aging Report";
    case NameReportKind::ApSubsidiary:
      return "Accounts Payable Subsidiary Ledger";
    case NameReportKind::ArSubsidiary:
      return "Accounts Receivable Subsidiary Ledger";
    case NameReportKind::VendorDetail:
      return "Detail By Selected Vendors";
    case NameReportKind::ClientDetail:
      return "Detail By Selected Receivables";
    case NameReportKind::Billing:
      return "Accounts Receivable Billing Summary Report";
    case NameReportKind::VendorSummaryList:
      return "Summary Vendor Listing";
    case NameReportKind::VendorDetailList:
      return "Detail Vendor Listing";
    case NameReportKind::ClientSummaryList:
      return "Summary Receivable Listing";
    case NameReportKind::ClientDetailList:
      return "Detail Client Listing";
  }
  // Reached only for a value outside the enumeration, which gets an empty title.
  return {};
}

std::shared_ptr<store::MemTable> TdmRptsIntf::Aging(company::CompanyServices& services,
                                                    NameSide side, int64_t account, Date through,
                                                    const NameRange& range) {
  // A new aging object is built for each run, so nothing carries over between reports.
  TdmAgingReport aging(services, side);
  return aging.Compute(account, through, range);
}

NameDetail TdmRptsIntf::ClientDetail(company::CompanyServices& services, const NameRange& range,
                                     Date start, Date end, int64_t account) {
  // As with the aging, the client detail gets its own computing object per run.
  TdmARDetailByClient detail(services);
  return detail.Compute(range, start, end, account);
}

// intf_ keeps a reference to names_, so names_ must stay declared before intf_ in the class for it
// to be constructed first.
TdmReportsFm::TdmReportsFm(company::CompanyServices& services)
    : services_(services), names_(services), intf_(names_) {}

ReportDefinition TdmReportsFm::Layout(NameReportKind kind) {
  switch (kind) {
    case NameReportKind::ApAging:
    case NameReportKind::ArAging:
      return AgingLayout(kind);
    case NameReportKind::ApSubsidiary:
    case NameReportKind::ArSubsidiary:
      return SubsidiaryLayout(kind);
    case NameReportKind::VendorDetail:
    case NameReportKind::ClientDetail:
      return DetailLayout(kind);
    case NameReportKind::Billing:
      return BillingLayout();
    default:
      return ListLayout(kind);
  }
}

NameReportHeader TdmReportsFm::HeaderOf(const NameReportRequest& r) {
  NameReportHeader h;
  const bool vendors = IsVendorKind(r.kind);
  std::string from = r.range.from, to = r.range.to;
  // Only an open end of the range is filled, with the first or last Number of the side's names.
  // The query runs only when at least one end is empty.
  if (from.empty() || to.empty()) {
    const auto bounds = NumberBounds(services_, vendors ? 1 : 2);
    if (from.empty()) from = bounds.first;
    if (to.empty()) to = bounds.second;
  }
  (vendors ? h.vendorStart : h.clientStart) = from;
  (vendors ? h.vendorEnd : h.clientEnd) = to;
  // Empty dates stay empty strings; the other dates print as mm/dd/yyyy.
  h.throughDate = r.through.IsEmpty() ? std::string() : r.through.ToUs();
  h.startDate = r.start.IsEmpty() ? std::string() : r.start.ToUs();
  h.endDate = r.end.IsEmpty() ? std::string() : r.end.ToUs();
  h.ytdStart = r.ytdStart.IsEmpty() ? std::string() : r.ytdStart.ToUs();
  h.ytdEnd = r.ytdEnd.IsEmpty() ? std::string() : r.ytdEnd.ToUs();
  h.typeCode = r.typeCode;
  // An account of 0 means none was given and leaves both account texts empty. An account missing
  // from the text map prints as its bare number.
  if (r.account != 0) {
    const auto texts = AccountTexts(services_);
    auto it = texts.find(r.account);
    const std::string text = it == texts.end() ? std::to_string(r.account) : it->second;
    (vendors ? h.apAccount : h.arAccount) = text;
  }
  if (vendors)
    h.sortCaption = r.sortByName ? "Sorted by Vendor Name" : "Sorted by Vendor Number";
  else
    h.sortCaption = r.sortByName ? "Sorted by Client Name" : "Sorted by Client Number";
  return h;
}

std::shared_ptr<Report> TdmReportsFm::Print(const NameReportRequest& r) {
  // A header stored by SetHeader is used for this one Print only. The flag is then cleared, so the
  // next Print without SetHeader rebuilds the header from its request.
  if (!headerSet_) header_ = HeaderOf(r);
  headerSet_ = false;
  const NameReportHeader& h = header_;
  std::shared_ptr<store::MemTable> table;
  std::vector<std::string> lines;
  const std::string vendorRange = Range("Vendor", h.vendorStart, h.vendorEnd);
  const std::string clientRange = Range("Client", h.clientStart, h.clientEnd);
  switch (r.kind) {
    case NameReportKind::ApAging:
    case NameReportKind::ArAging: {
      const bool ap = r.kind == NameReportKind::ApAging;
      // The aging gets the through date exactly as requested, including an empty one; only the
      // subsidiary ledger below substitutes today.
      table = intf_.Aging(services_, SideOf(r.kind), r.account, r.through, r.range);
      lines = {"Through Date: " + h.throughDate,
               (ap ? "AP Account: " + h.apAccount : "AR Account: " + h.arAccount),
               ap ? vendorRange : clientRange};
      break;
    }
    case NameReportKind::ApSubsidiary:
    case NameReportKind::ArSubsidiary: {
      const bool ap = r.kind == NameReportKind::ApSubsidiary;
      // An empty through date means today. The header line then shows today as well, unless the
      // stored header already had a through date.
      const Date through = r.through.IsEmpty() ? Date::Today() : r.through;
      table = intf_.Subsidiary(SideOf(r.kind), r.account, through, r.range);
      lines = {"Through Date: " + (h.throughDate.empty() ? through.ToUs() : h.throughDate),
               (ap ? "AP Account: " + h.apAccount : "AR Account: " + h.arAccount),
               ap ? vendorRange : clientRange};
      break;
    }
    case NameReportKind::VendorDetail:
      // Only the lines table is printed; the names table is dropped because each line carries its
      // name's heading fields.
      table = intf_.VendorDetail(r.range, r.start, r.end).lines;
      lines = {"Begin Date: " + h.startDate + "    End Date: " + h.endDate, vendorRange};
      break;
    case NameReportKind::ClientDetail:
      table = intf_.ClientDetail(services_, r.range, r.start, r.end, r.account).lines;
      lines = {"Account Number: " + h.arAccount,
               "Begin Date: " + h.startDate + "    End Date: " + h.endDate, clientRange};
      break;
    case NameReportKind::Billing:
      table = intf_.Billing(r.range, r.start, r.end, r.typeCode, r.ytdStart, r.ytdEnd);
      lines = {"Billing Period From: " + h.startDate + " Through: " + h.endDate,
               "Year to Date Period From: " + h.ytdStart + " Through: " + h.ytdEnd,
               "Receivable Type: " + h.typeCode, clientRange};
      break;
    case NameReportKind::VendorSummaryList:
    case NameReportKind::VendorDetailList:
      table = intf_.VendorList(r.range, r.sortByName);
      lines = {vendorRange, h.sortCaption};
      break;
    case NameReportKind::ClientSummaryList:
    case NameReportKind::ClientDetailList:
      table = intf_.ClientList(r.range, r.sortByName);
      lines = {clientRange, h.sortCaption};
      break;
  }
  // The layout is rebuilt from the kind on every call and paired with the freshly computed table.
  auto report = std::make_shared<Report>(Layout(r.kind), table);
  report->SetParameter(kCompanyNameLabel, services_.CompanyName());
  // Parameters are numbered from 1 in the order of lines, matching the "HeaderLine1".. parameters
  // that HeaderLines placed in the title band.
  for (size_t i = 0; i < lines.size(); ++i)
    report->SetParameter("HeaderLine" + std::to_string(i + 1), lines[i]);
  return report;
}

}  // namespace mb::reports
