/*
 * Builds the rows and page layouts for the two printouts of the chart of accounts: the account
 * list and the segment list. Each Rows function fills an in-memory table from the company
 * database. Each Layout function describes the columns, bands, groups and export columns. Each
 * Report function pairs the two and sets the company name parameter. The three caption helpers
 * turn stored codes into the text both row builders show. Each table is sorted with its group key
 * first and then rewound, so a group's rows reach the report together.
 */
#include "reports/chart_reports.h"

#include <unordered_map>

#include "core/format.h"
#include "reports/report_parts.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports {

using store::FieldType;

// Every entry of kCaptions is tested, and each match overwrites caption, so the last matching
// entry in table order wins. For example, if current assets start at 1000 and fixed assets at
// 1500, then 1200 matches only current assets and gives "Current Asset". 1600 matches both, and
// the later fixed-asset entry replaces it. A number below every start gives "".
std::string ObjectCodeClassCaption(const accounts::StaticAccountDefinitions& defs, int64_t number) {
  // Built once on first call; the table's order decides which matching class wins.
  static const std::pair<int, const char*> kCaptions[] = {
      {accounts::kCurrentAssets, "Current Asset"},
      {accounts::kFixedAssets, "Fixed Asset"},
      {accounts::kOtherAssets, "Other Asset"},
      {accounts::kCurrentLiabilities, "Current Liability"},
      {accounts::kLongTermLiabilities, "Other Liability"},
      {accounts::kNetAssets, "Net Asset"},
      {accounts::kIncome, "Revenue"},
      {accounts::kExpense, "Expense"},
  };
  // The highest class whose start is not above the number; the due-to / due-from code lies
  // in the current liabilities.
  std::string caption;
  for (const auto& [cls, text] : kCaptions) {
    const accounts::ClassRange& r = defs.Range(cls);
    // A range whose start is above its end counts as undefined and never matches.
    if (r.start <= r.end && number >= r.start) caption = text;
  }
  // Checked after the loop, so a number above kEndOfRanges gives "" even when some class matched
  // it.
  if (number > accounts::kEndOfRanges) return {};
  return caption;
}

// The argument is a segment's Controls Journal value. ChartOfAccountsRows passes 0 when it finds
// no object code row, which gives "".
std::string RegisterName(int controlsJournal) {
  switch (controlsJournal) {
    case 1:
      return "Bank";
    case 2:
      return "Receivable";
    case 3:
      return "Payable";
    case 4:
      return "In Kind Transfer";
    default:
      return {};
  }
}

std::string ReceivableTypeLetter(int64_t type) {
  switch (type) {
    case 1:
      return "R";
    case 2:
      return "E";
    case 3:
      return "C";
    case 4:
      return "M";
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------
// Chart of accounts

namespace {

// The field names here are the ones the layout, SortOn and the group key refer to by name. The
// table is opened before it is returned, so ChartOfAccountsReport can also use it as an empty data
// set.
std::shared_ptr<store::MemTable> ChartTable() {
  auto t = std::make_shared<store::MemTable>("ChartOfAccounts");
  t->AddField("KAccountNumber", FieldType::Integer);
  t->AddField("AccountNumber", FieldType::Text, 40);
  t->AddField("AccountName", FieldType::Text, 160);
  t->AddField("FundNumber", FieldType::Text, 10);
  t->AddField("FundName", FieldType::Text, 30);
  t->AddField("ClassName", FieldType::Text, 20);
  t->AddField("Register", FieldType::Text, 20);
  t->AddField("IsInActive", FieldType::Boolean);
  t->AddField("BeginningBalance", FieldType::Money);
  t->Open();
  return t;
}

// AppendRecord in SegmentListRows passes values by position, so this field order must match the
// order of that call's values.
std::shared_ptr<store::MemTable> SegmentTable() {
  auto t = std::make_shared<store::MemTable>("SegmentList");
  t->AddField("Level", FieldType::Integer);
  t->AddField("LevelName", FieldType::Text, 30);
  t->AddField("Number", FieldType::Text, 10);
  t->AddField("NumberValue", FieldType::Integer);
  t->AddField("Name", FieldType::Text, 30);
  t->AddField("ShortName", FieldType::Text, 15);
  t->AddField("ClassName", FieldType::Text, 20);
  t->AddField("Register", FieldType::Text, 20);
  t->AddField("ReceivableType", FieldType::Text, 1);
  t->AddField("ObjectCode", FieldType::Text, 10);
  t->Open();
  return t;
}

}  // namespace

std::shared_ptr<store::MemTable> ChartOfAccountsRows(
    store::Database& books, const accounts::StaticAccountDefinitions& defs) {
  // A company without the chart table gets this empty table, opened and with all columns, rather
  // than an error.
  auto t = ChartTable();
  if (!books.TableExists(schema::kCoa)) return t;

  // Loaded once and shared by every row's number, name and fund lookups.
  accounts::SegmentLookup segments;
  segments.Load(books);
  const auto& levels = defs.SegmentDefs();
  // The query's order is replaced by the SortOn below; it only decides the order in which rows are
  // appended.
  store::Query q(
      books,
      "SELECT \"KAccountNumber\", \"Fund\", \"Cost Center 1\", \"Cost Center 2\", "
      "\"Cost Center 3\", \"Object Code\", \"Sub Account\", \"Beginning Balance\", "
      "\"IsInActive\" FROM \"qxCOAInfo_V1\" ORDER BY \"AccountNumber\", \"KAccountNumber\"");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int64_t handle = q.FieldByName("KAccountNumber").AsInteger();
    accounts::AccountSegments a;
    // The position of each name sets the slot of a.handles its handle lands in.
    const char* columns[6] = {"Fund",          "Cost Center 1", "Cost Center 2",
                              "Cost Center 3", "Object Code",   "Sub Account"};
    for (int i = 0; i < 6; ++i) {
      const Value v = q.FieldByName(columns[i]).Get();
      // An empty segment column is stored as -1, which marks the segment as absent for the lookups
      // below.
      a.handles[i] = v.IsEmpty() ? -1 : v.AsInteger();
    }
    const accounts::SegmentRow* fund = segments.Find(a.Fund());
    // The class caption needs the object code's number, not its handle, because class ranges are
    // defined over numbers.
    const int64_t objectCode = accounts::SegmentNumberOf(a.ObjectCode(), segments, defs);
    const int systemType = accounts::system_accounts::TypeOf(handle);
    // Stays 0, giving an empty register, when the account has no object code row.
    int controls = 0;
    if (const accounts::SegmentRow* oc = segments.Find(a.ObjectCode()))
      controls = oc->controlsJournal;
    // The undeposited funds system account always shows the Bank register, whatever its object
    // code says.
    if (systemType == accounts::system_accounts::kUndepositedFunds) controls = 1;

    t->Append();
    t->FieldByName("KAccountNumber").Set(handle);
    t->FieldByName("AccountNumber").Set(accounts::DisplayedAccountNumber(a, segments, defs));
    t->FieldByName("AccountName").Set(accounts::AccountNameInList(handle, a, segments, false));
    // Without a fund row, the number 0 is written with the fund level's mask, so the FundNumber
    // group key is never empty.
    t->FieldByName("FundNumber").Set(levels[0].Format(fund ? fund->number : 0));
    t->FieldByName("FundName").Set(fund ? fund->name : std::string());
    t->FieldByName("ClassName").Set(ObjectCodeClassCaption(defs, objectCode));
    t->FieldByName("Register").Set(RegisterName(controls));
    t->FieldByName("IsInActive").Set(q.FieldByName("IsInActive").AsBool());
    t->FieldByName("BeginningBalance").Set(q.FieldByName("Beginning Balance").AsMoney());
    t->Post();
  }
  // The fund's number first, so funds whose numbers differ only in width still group.
  t->SortOn("FundNumber;AccountNumber");
  // Rewinds the cursor after sorting, so the report starts reading at the first row.
  t->First();
  return t;
}

ReportDefinition ChartOfAccountsLayout() {
  ReportDefinition def;
  def.name = "Chart of Accounts";
  def.page = PageSetup::Letter();
  const FontSpec body = BodyFont(), bold = HeadingFont();
  const char* kBalanceMask = "#,0.00;(#,0.00);";  // zero prints nothing

  // Each Add call places its column to the right of the one before, with the width given.
  ColumnSet cols(0, 2);
  cols.Add({"Account Number", "AccountNumber", 30})
      .Add({"Account Name", "AccountName", 53})
      .Add({"Class", "ClassName", 26})
      .Add({"Register", "Register", 22})
      .Add({"Status", "IsInActive", 14, Align::Left, "Inactive;"})
      .Add({"Beginning Balance", "BeginningBalance", 37, Align::Right, kBalanceMask});

  def.title = CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // The Status export column gets the same mask as the printed column, so exports carry the word
  // instead of a raw boolean.
  for (ExportColumn& c : def.exportColumns)
    if (c.field == "IsInActive") c.format = "Inactive;";

  // Keyed on FundNumber, the first sort key, so each fund's accounts arrive as one unbroken group.
  GroupDef fund;
  fund.name = "Fund";
  fund.keyFields = {"FundNumber"};
  fund.exportCaption = "Fund";
  fund.header.height = 7;
  fund.header.Add(ComputedAt(
      [](const RowContext& c) { return "Fund " + c.Text("FundNumber") + " " + c.Text("FundName"); },
      {0, 1.5, 120, 5}, FontSpec{"Sans", 9.5, true}));
  fund.footer.height = 9;
  fund.footer.Add(cols.RuleOver("BeginningBalance", "BeginningBalance", 0.8));
  // The total's caption may run on under the class column; the count stands under the
  // register column.
  RectMm fundCaption = cols.Cell("AccountName", 1.5, 4.5);
  fundCaption.width += cols.Cell("ClassName", 1.5, 4.5).width + 2;
  fund.footer.Add(ComputedAt(
      [](const RowContext& c) {
        return "Total for Fund " + c.Text("FundNumber") + " " + c.Text("FundName");
      },
      fundCaption, bold));
  // kBandScope counts only the rows of the current fund. The mask prints the count followed by the
  // literal text " accounts".
  fund.footer.Add(
      CountAt(cols.Cell("Register", 1.5, 4.5), "0\" accounts\"", kBandScope, bold, Align::Left));
  fund.footer.Add(cols.SumUnder("BeginningBalance", 1.5, 4.5, bold, "$,0.00;($,0.00)"));
  def.AddGroup(std::move(fund));

  // The summary repeats the fund footer's rule, caption, count and sum over every row of the
  // report, using kReportScope.
  def.summary.height = 12;
  def.summary.Add(cols.RuleOver("BeginningBalance", "BeginningBalance", 2, 1));
  def.summary.Add(TextAt("Total for all funds", cols.Cell("AccountName", 3.5, 5), bold));
  def.summary.Add(
      CountAt(cols.Cell("Register", 3.5, 5), "0\" accounts\"", kReportScope, bold, Align::Left));
  def.summary.Add(cols.SumUnder("BeginningBalance", 3.5, 5, bold, "$,0.00;($,0.00)", kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> ChartOfAccountsReport(company::CompanyServices& services) {
  // Without class ranges the company has no chart yet: an empty report.
  auto rows = services.HasDefinitions()
                  ? ChartOfAccountsRows(services.CompanyDb(), services.Definitions())
                  : ChartTable();
  // The report keeps both the layout and the shared row table.
  auto report = std::make_shared<Report>(ChartOfAccountsLayout(), rows);
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  return report;
}

// ---------------------------------------------------------------------------------------
// Segment list

std::shared_ptr<store::MemTable> SegmentListRows(store::Database& books,
                                                 const accounts::StaticAccountDefinitions& defs) {
  auto t = SegmentTable();
  const auto& levels = defs.SegmentDefs();
  // Levels are numbered from 1 and stored from index 0, so level L's definition is at L - 1. This
  // one masks a sub account's parent object code.
  const accounts::SegmentDef& objectLevel = levels[accounts::kObjectCodeLevel - 1];

  // Each row keeps its number twice: as masked text for printing, and as the raw value so the sort
  // is numeric. For example, 9 comes before 10 whatever the mask pads.
  auto add = [&](int level, int64_t number, const std::string& name, const std::string& shortName,
                 const std::string& cls, const std::string& reg, const std::string& recType,
                 const std::string& parent) {
    const accounts::SegmentDef& def = levels.at(level - 1);
    t->AppendRecord({Value(level), Value(def.name), Value(def.Format(number)), Value(number),
                     Value(name), Value(shortName), Value(cls), Value(reg), Value(recType),
                     Value(parent)});
  };

  // Without the segments table, only the three system object code rows are listed.
  if (books.TableExists(schema::kSegments)) {
    // Maps a segment handle to its receivable type. A later row for the same handle replaces an
    // earlier one.
    std::unordered_map<int64_t, int64_t> receivableTypes;
    if (books.TableExists(schema::kReceivableType)) {
      store::Query rt(books, "SELECT \"hSegment\", \"hReceivableType\" FROM \"qxReceivableType\"");
      rt.Open();
      for (; !rt.Eof(); rt.Next())
        receivableTypes[rt.FieldByName("hSegment").AsInteger()] =
            rt.FieldByName("hReceivableType").AsInteger();
    }
    accounts::SegmentLookup segments;
    segments.Load(books);
    store::Query q(books,
                   "SELECT \"PKey_Segment\", \"FKey_Parent\", \"Segment\", \"SegmentNumber\", "
                   "\"Name\", \"Short Name\", \"Controls Journal\" FROM \"Segments\"");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int level = static_cast<int>(q.FieldByName("Segment").AsInteger());
      // Rows whose Segment value lies outside the fund through sub account levels are skipped.
      if (level < accounts::kFundLevel || level > accounts::kSubAccountLevel) continue;
      const int64_t handle = q.FieldByName("PKey_Segment").AsInteger();
      const int64_t number = q.FieldByName("SegmentNumber").AsInteger();
      const int controls = static_cast<int>(q.FieldByName("Controls Journal").AsInteger());
      std::string cls, reg, recType, parent;
      if (level == accounts::kObjectCodeLevel) {
        cls = ObjectCodeClassCaption(defs, number);
        reg = RegisterName(controls);
        // Only object codes with Controls Journal 2, the Receivable register, that also have a
        // qxReceivableType row get a type letter.
        if (controls == 2) {
          auto it = receivableTypes.find(handle);
          if (it != receivableTypes.end()) recType = ReceivableTypeLetter(it->second);
        }
      } else if (level == accounts::kSubAccountLevel) {
        if (const accounts::SegmentRow* oc =
                segments.Find(q.FieldByName("FKey_Parent").AsInteger()))
          parent = objectLevel.Format(oc->number);
      }
      add(level, number, q.FieldByName("Name").AsString(), q.FieldByName("Short Name").AsString(),
          cls, reg, recType, parent);
    }
  }
  // The three system object codes the company reserves.
  const std::pair<const char*, int64_t> system[] = {
      {"Net Asset Closing", defs.NetAssetClosingCode()},
      {"Due To/Due From Other Funds", defs.DueToDueFromCode()},
      {"Undeposited Funds", defs.UndepositedFundsCode()},
  };
  // The system codes are added at the object code level with a class caption but no register, type
  // or parent. They sort among the object codes by their number.
  for (const auto& [name, code] : system)
    add(accounts::kObjectCodeLevel, code, name, {}, ObjectCodeClassCaption(defs, code), {}, {}, {});

  // Level comes first to match the group key. ObjectCode then orders sub accounts that share a
  // number by their parent, and Name breaks any remaining tie.
  t->SortOn("Level;NumberValue;ObjectCode;Name");
  t->First();
  return t;
}

ReportDefinition SegmentListLayout() {
  ReportDefinition def;
  def.name = "Segment List";
  def.page = PageSetup::Letter();
  const FontSpec body = BodyFont(), bold = HeadingFont();

  ColumnSet cols(0, 2);
  cols.Add({"Number", "Number", 16})
      .Add({"Name", "Name", 48})
      .Add({"Short Name", "ShortName", 30})
      .Add({"Class", "ClassName", 26})
      .Add({"Register", "Register", 22})
      .Add({"Type", "ReceivableType", 9, Align::Center})
      .Add({"Object Code", "ObjectCode", 24});

  def.title = CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // The level name is prepended as the first export column, because rows in an export carry no
  // group headers.
  def.exportColumns.insert(def.exportColumns.begin(), ExportColumn{"Level", "LevelName"});

  GroupDef level;
  level.name = "Level";
  // Keyed on Level, the first sort key, so each level prints as one group.
  level.keyFields = {"Level"};
  level.header.height = 7;
  level.header.Add(
      FieldAt("LevelName", {0, 1.5, 100, 5}, {}, Align::Left, FontSpec{"Sans", 9.5, true}));
  // The footer holds no elements and only adds space between levels.
  level.footer.height = 3;
  def.AddGroup(std::move(level));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> SegmentListReport(company::CompanyServices& services) {
  // As with the chart, a company without definitions gets an empty table with all its columns.
  auto rows = services.HasDefinitions()
                  ? SegmentListRows(services.CompanyDb(), services.Definitions())
                  : SegmentTable();
  auto report = std::make_shared<Report>(SegmentListLayout(), rows);
  report->SetParameter(kCompanyNameLabel, services.CompanyName());
  return report;
}

}  // namespace mb::reports
