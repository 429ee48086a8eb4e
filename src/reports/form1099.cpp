/*
 * Lays out the 1099-MISC and 1096 forms as fixed-position form reports, and builds the 1099
 * summary and error listings. FormDefinition turns a list of FormField placements into the
 * elements of one detail band on a letter page with no margins. Placements flagged as parameters
 * read payer values set through SetParameter; the rest read the current row. The 1099 forms and
 * the summary print from a table loaded from the caller's rows, while the 1096 prints from a
 * one-row table of payer data and totals. The Tdm1099Reporting overloads take rows, payer and
 * totals from that object, and the alignment reports run sample data from names through the same
 * path.
 */
#include "reports/form1099.h"

#include "core/format.h"
#include "reports/report_parts.h"

namespace mb::reports {

namespace {

// Amounts print in their box, right-aligned, blank when nothing was paid.
constexpr const char* kBoxAmount = "#,0.00;-#,0.00; ";
// These parameter names link the placements in Form1099Fields to the values SetPayer sets, so both
// must use the same strings.
constexpr const char* kPayerNameAddress = "PayerNameAddress";
constexpr const char* kPayerFein = "PayerFEIN";
constexpr const char* kPayerStateNumber = "PayerStateNumber";

FontSpec FormFont() { return FontSpec{"Mono", 8}; }

// Columns of the 1099-MISC: the payer and recipient block on the left, two columns of
// amount boxes to its right.
constexpr double kLeft = 8, kBlockWidth = 92;
// Box column A runs from 104 to 135 mm, leaving 3 mm before column B at 138. The payer block ends
// at 8 + 92 = 100, 4 mm before column A.
constexpr double kBoxA = 104, kBoxB = 138, kBoxWidth = 31, kLine = 4.5;

// Boxes are right-aligned, which FormDefinition takes as the sign of an amount.
FormField Box(const char* name, const char* field, double left, double top) {
  return {name, field, {left, top, kBoxWidth, kLine}, Align::Right};
}

ReportDefinition FormDefinition(const std::string& name, double heightMm,
                                const std::vector<FormField>& fields) {
  PageSetup page = PageSetup::Letter();
  page.leftMm = page.topMm = page.rightMm = page.bottomMm = 0;
  ReportDefinition def = FormReport(name, page, heightMm);
  // The page has no margins, so each placement's rectangle is measured from the paper's edge.
  for (const FormField& f : fields) {
    Element e;
    if (f.parameter) {
      e = ParameterAt(f.field, f.rect, FormFont(), f.align);
    } else {
      // Any right-aligned field that is not a parameter gets the amount mask, including the 1096
      // TotalAmount.
      const bool money = f.align == Align::Right;
      e = FieldAt(f.field, f.rect, money ? kBoxAmount : "", f.align, FormFont());
    }
    // The element takes the placement's name, which can differ from the data field it reads.
    e.name = f.name;
    e.multiLine = f.multiLine;
    def.detail.Add(std::move(e));
  }
  return def;
}

// Loads the caller's rows into a fresh table from New1099Table, which the report then holds.
std::shared_ptr<store::MemTable> Snapshot(store::MemTable& rows) {
  auto copy = names::New1099Table();
  copy->LoadFrom(rows);
  return copy;
}

void SetPayer(Report& r, const names::TPayer& payer) {
  r.SetParameter(kPayerNameAddress, payer.NameAddress());
  r.SetParameter(kPayerFein, payer.fein);
  r.SetParameter(kPayerStateNumber, payer.stateNumber);
}

// Builds the single row the 1096 prints. Its fields match Form1096Fields by name, and forms is
// widened to the Integer field's type.
std::shared_ptr<store::MemTable> Row1096(const names::TPayer& payer, int forms, Money total) {
  using store::FieldType;
  auto t = std::make_shared<store::MemTable>("Form1096");
  t->AddField("PayerNameAddress", FieldType::Memo);
  t->AddField("TelephoneNumber", FieldType::Text, 20);
  t->AddField("FEIN", FieldType::Text, 11);
  t->AddField("TotalNumberOfForms", FieldType::Integer);
  t->AddField("TotalAmount", FieldType::Money);
  t->Open();
  t->AppendRecord({Value(payer.NameAddress()), Value(payer.telephone), Value(payer.fein),
                   Value(int64_t{forms}), Value(total)});
  return t;
}

}  // namespace

const std::vector<FormField>& Form1099Fields() {
  // Built once, on first use, by the lambda below.
  static const std::vector<FormField> fields = [] {
    std::vector<FormField> f;
    // The trailing flags mark this as a parameter and as multi-line, so the payer's name and
    // address wrap inside the 16 mm block.
    f.push_back({"PayerNameAddress",
                 kPayerNameAddress,
                 {kLeft, 12, kBlockWidth, 16},
                 Align::Left,
                 true,
                 true});
    f.push_back(Box("Rents", "Rents", kBoxA, 14));
    f.push_back(Box("Royalties", "Royalties", kBoxA, 26));
    f.push_back(Box("OtherIncome", "OtherIncome", kBoxA, 38));
    f.push_back(Box("FederalIncomeTaxWithheld", "FederalIncomeTaxWithheld", kBoxB, 38));
    f.push_back({"PayerFEIN", kPayerFein, {kLeft, 50, 44, kLine}, Align::Left, true});
    // The recipient FEIN starts at 8 + 48 = 56 and is 44 wide, so it ends at 100, the same right
    // edge as the payer block.
    f.push_back({"RecepientFEIN", "RecepientFEIN", {kLeft + 48, 50, 44, kLine}});
    f.push_back(Box("FishingBoat", "FishingBoat", kBoxA, 50));
    f.push_back(Box("MedicalAndHealthCare", "MedicalAndHealthCare", kBoxB, 50));
    f.push_back({"ReceipientName", "ReceipientName", {kLeft, 62, kBlockWidth, kLine}});
    f.push_back(Box("NonEmployee", "NonEmployee", kBoxA, 62));
    f.push_back(Box("SubPayInLieu", "SubPayInLieu", kBoxB, 62));
    f.push_back({"ReceipientAddr1", "ReceipientAddr1", {kLeft, 74, kBlockWidth, kLine}});
    f.push_back(Box("CropInsure", "CropInsure", kBoxB, 74));
    f.push_back({"ReceipientAddr2", "ReceipientAddr2", {kLeft, 86, kBlockWidth, kLine}});
    f.push_back(Box("StateIncomeTax", "StateIncomeTax", kBoxA, 86));
    // Left-aligned, so the state number gets no amount mask even though it sits in a box column.
    f.push_back(
        {"PayerStateNumber", kPayerStateNumber, {kBoxB, 86, kBoxWidth, kLine}, Align::Left, true});
    f.push_back({"ReceipientNumber", "ReceipientNumber", {kLeft, 98, kBlockWidth, kLine}});
    f.push_back({"Line13Title", "Line13Title", {kBoxA, 98, kBoxWidth, kLine}});
    f.push_back(Box("Line13Amount", "Line13Amount", kBoxB, 98));
    return f;
  }();
  return fields;
}

const std::vector<FormField>& Form1096Fields() {
  static const std::vector<FormField> fields = {
      {"PayerNameAddress", "PayerNameAddress", {22, 30, 100, 16}, Align::Left, false, true},
      {"TelephoneNumber", "TelephoneNumber", {22, 60, 50, kLine}},
      {"FEIN", "FEIN", {14, 84, 40, kLine}},
      {"TotalNumberOfForms", "TotalNumberOfForms", {96, 84, 24, kLine}},
      {"TotalAmount", "TotalAmount", {160, 84, 42, kLine}, Align::Right},
  };
  return fields;
}

std::shared_ptr<Report> Forms1099Report(store::MemTable& rows, const names::TPayer& payer,
                                        double topMm, double leftMm) {
  ReportDefinition def = FormDefinition("1099-MISC", k1099FormHeightMm, Form1099Fields());
  // The alignment offsets move the whole form on the paper rather than single fields.
  def.page.offsetXMm = leftMm;
  def.page.offsetYMm = topMm;
  def.exportColumns = {{"Number", "ReceipientNumber"},
                       {"Vendor Name", "ReceipientName"},
                       {"FEIN", "RecepientFEIN"},
                       {"Address 1", "ReceipientAddr1"},
                       {"Address 2", "ReceipientAddr2"}};
  // After the recipient's identity, one export column is added per amount field, each using the
  // field name as its caption.
  for (const auto& f : names::AmountFields()) def.exportColumns.push_back({f, f});
  auto report = std::make_shared<Report>(std::move(def), Snapshot(rows));
  SetPayer(*report, payer);
  return report;
}

std::shared_ptr<Report> Form1096Report(const names::TPayer& payer, int forms, Money total) {
  ReportDefinition def = FormDefinition("1096", 279.4, Form1096Fields());
  // The form is marked as the transmittal of 1099-MISC forms.
  Element misc = TextAt("X", {120, 104, 5, kLine}, FormFont());
  misc.name = "Type1099Misc";
  // Kept out of exports, which list only the data columns.
  misc.exported = false;
  def.detail.Add(std::move(misc));
  def.exportColumns = {{"Payer", "PayerNameAddress"},
                       {"Telephone", "TelephoneNumber"},
                       {"FEIN", "FEIN"},
                       {"Total Number of Forms", "TotalNumberOfForms"},
                       {"Total Amount", "TotalAmount"}};
  return std::make_shared<Report>(std::move(def), Row1096(payer, forms, total));
}

std::shared_ptr<Report> Summary1099Report(store::MemTable& rows, const std::string& companyName,
                                          int year) {
  ReportDefinition def;
  def.name = "1099 Summary Report";
  def.page = PageSetup::Letter();
  ColumnSet cols(0, 3);
  cols.Add({"Vendor Name", "ReceipientName", 90})
      .Add({"Vendor FEIN", "RecepientFEIN", 35})
      .Add({"Amount To Report", "TotalAmount", 40, Align::Right, ",0.00"});
  def.title =
      CompanyTitleBand(def.page, "1099 Summary Report", {TitleLineText(Sprintf("For %d", year))});
  def.columnHeader = cols.HeaderBand(HeadingFont(), 6);
  def.detail = cols.DetailBand(BodyFont(), 4.5);
  def.summary.height = 7;
  def.summary.Add(cols.RuleOver("TotalAmount", "TotalAmount", 0.5));
  // kReportScope sums TotalAmount over every row for a single grand total.
  def.summary.Add(cols.SumUnder("TotalAmount", 1.5, 4.5, HeadingFont(), ",0.00", kReportScope));
  def.exportColumns = cols.ExportColumns();
  def.pageFooter = StandardPageFooter(def.page);
  auto report = std::make_shared<Report>(std::move(def), Snapshot(rows));
  report->SetParameter(kCompanyNameLabel, companyName);
  return report;
}

std::shared_ptr<Report> Errors1099Report(const std::vector<names::Vendor1099Error>& errors,
                                         const std::string& companyName) {
  using store::FieldType;
  auto t = std::make_shared<store::MemTable>("Errors1099");
  t->AddField("Number", FieldType::Text, 12);
  t->AddField("Name", FieldType::Text, 100);
  t->AddField("Box", FieldType::Text, 2);
  t->Open();
  // One row per error, in the order given. An empty list gives a report with no rows.
  for (const auto& e : errors) t->AppendRecord({Value(e.number), Value(e.name), Value(e.box)});
  ReportDefinition def;
  def.name = names::kErrorsCaption;
  def.page = PageSetup::Letter();
  ColumnSet cols(0, 3);
  cols.Add({"Number", "Number", 30}).Add({"Vendor Name", "Name", 110}).Add({"Box", "Box", 15});
  def.title = CompanyTitleBand(def.page, names::kErrorsCaption);
  def.columnHeader = cols.HeaderBand(HeadingFont(), 6);
  def.detail = cols.DetailBand(BodyFont(), 4.5);
  def.exportColumns = cols.ExportColumns();
  def.pageFooter = StandardPageFooter(def.page);
  auto report = std::make_shared<Report>(std::move(def), t);
  report->SetParameter(kCompanyNameLabel, companyName);
  return report;
}

std::shared_ptr<Report> Forms1099Report(names::Tdm1099Reporting& dm, double topMm, double leftMm) {
  return Forms1099Report(dm.Rows(), dm.Payer(), topMm, leftMm);
}

std::shared_ptr<Report> Form1096Report(names::Tdm1099Reporting& dm) {
  return Form1096Report(dm.Payer(), dm.RowCount(), dm.TotalAmount());
}

std::shared_ptr<Report> Summary1099Report(names::Tdm1099Reporting& dm) {
  return Summary1099Report(dm.Rows(), dm.Services().CompanyName(), dm.Year());
}

std::shared_ptr<Report> Alignment1099Report(double topMm, double leftMm) {
  // The sample rows and payer go through the same path as real forms, so the test print matches
  // the real placement.
  auto rows = names::AlignmentRows();
  return Forms1099Report(*rows, names::AlignmentPayer(), topMm, leftMm);
}

std::shared_ptr<Report> Alignment1096Report() {
  auto rows = names::AlignmentRows();
  Money total;
  // The field index is looked up once, then read by position for each record.
  const int field = rows->FieldByName("TotalAmount").Index();
  for (int r = 0; r < rows->RecordCount(); ++r) total += rows->ValueAt(r, field).AsMoney();
  return Form1096Report(names::AlignmentPayer(), rows->RecordCount(), total);
}

}  // namespace mb::reports
