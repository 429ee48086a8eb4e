/*
 * Turns a built Statement into the report engine's input and holds helpers its builders share.
 * StatementRows flattens every page's lines into one memory table with six column slots.
 * StatementLayout describes a report that breaks a page on PrintIndex and picks caption weight,
 * rules and amount weight from each row's Style and Indent. StatementReport pairs the two and
 * fills the title parameters. ApplyPercentages and RoundToDollar adjust amounts before printing.
 */
#include "reports/statements/statement.h"

#include <algorithm>
#include <map>

#include "reports/report_parts.h"

namespace mb::reports::statements {

using store::FieldType;

namespace {

// The table has six title, amount and percent fields; StatementRows drops any column past the
// sixth.
constexpr int kMaxColumns = 6;

const struct {
  StatementKind kind;
  const char* name;
} kKindNames[] = {
    {StatementKind::BalanceSheet, "balance-sheet"},
    {StatementKind::FundBalance, "fund-balance"},
    {StatementKind::ChangesInNetAssets, "changes-in-net-assets"},
    {StatementKind::RevenueExpenses, "revenue-expenses"},
    {StatementKind::FunctionalExpenses, "functional-expenses"},
    {StatementKind::CashFlow, "cash-flow"},
    {StatementKind::Activities, "activities"},
};

// ColField("Amt", 0) gives "Col1Amt"; ColField("Perc", 5) gives "Col6Perc".
std::string ColField(const char* stem, int c) { return "Col" + std::to_string(c + 1) + stem; }

}  // namespace

// A kind without an entry gives "", and KindFromName gives nullopt for an unknown name.
const char* KindName(StatementKind kind) {
  for (const auto& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "";
}

std::optional<StatementKind> KindFromName(const std::string& name) {
  for (const auto& k : kKindNames)
    if (name == k.name) return k.kind;
  return std::nullopt;
}

const char* CashFlowGroupName(int i) {
  static const char* const kNames[kCashFlowGroupCount] = {
      "Depreciation",          "Receivables",
      "Prepaid Expenses",      "Inventory",
      "Other Current Assets",  "Accounts Payable",
      "Accrued Liabilities",   "Other Current Liabilities",
      "Fixed Asset Purchases", "Other Assets",
      "Long Term Borrowings",  "Other Long Term Liabilities",
      "Changes in Net Assets", "Cash Beginning Balance"};
  // Indexes outside 0..13 give "" instead of reading past the array.
  return i >= 0 && i < kCashFlowGroupCount ? kNames[i] : "";
}

int Statement::ColumnCount() const {
  size_t n = 0;
  // The widest page decides, since pages can have different column counts; 0 without pages.
  for (const auto& p : pages) n = std::max(n, p.columnTitles.size());
  return static_cast<int>(n);
}

const StatementPage* Statement::Page(const std::string& subHeading) const {
  for (const auto& p : pages)
    if (p.subHeading == subHeading) return &p;
  return nullptr;
}

const StatementLine* FindLine(const StatementPage& page, const std::string& caption) {
  for (const auto& l : page.lines)
    if (l.caption == caption) return &l;
  return nullptr;
}

// Splits into whole units truncated toward zero and a remainder carrying the input's sign.
// Doubling the remainder's size compares it with one unit, so exact halves go to the even
// neighbour. For -11.50: whole is -11, twice equals scale and -11 is odd, so step -1 gives -12.
Money RoundToDollar(Money m) {
  const int64_t scale = Money::kScale;
  const int64_t raw = m.Raw();
  int64_t whole = raw / scale;  // toward zero
  const int64_t rest = raw - whole * scale;
  const int64_t twice = 2 * (rest < 0 ? -rest : rest);
  const int64_t step = raw < 0 ? -1 : 1;
  if (twice > scale || (twice == scale && whole % 2 != 0)) whole += step;
  return Money::FromRaw(whole * scale);
}

// Two passes per page. The first sums each category's detail lines per column, skipping
// sub-account lines already inside their object code. The second divides each present amount by
// its category's column total.
void ApplyPercentages(Statement& s) {
  s.percentages = true;
  for (auto& page : s.pages) {
    const size_t cols = page.columnTitles.size();
    std::map<int, std::vector<Money>> totals;  // category -> column totals
    for (const auto& l : page.lines) {
      if (l.style != LineStyle::Detail || l.subAccount) continue;
      auto& t = totals[l.category];
      t.resize(cols);
      // Amounts past the page's column count are ignored, and a missing amount adds nothing.
      for (size_t c = 0; c < cols && c < l.amounts.size(); ++c)
        if (l.amounts[c]) t[c] += *l.amounts[c];
    }
    for (auto& l : page.lines) {
      // Percents are reset on every line, so a second call does not keep stale values.
      l.percents.assign(cols, std::nullopt);
      auto it = totals.find(l.category);
      // Captions, and lines of a category with no detail line, keep every percent empty.
      if (l.style == LineStyle::Caption || it == totals.end()) continue;
      for (size_t c = 0; c < cols && c < l.amounts.size(); ++c) {
        if (!l.amounts[c]) continue;
        const Money total = it->second[c];
        // amount / total x 100, in ten-thousandths of a percent
        l.percents[c] =
            total.IsZero() ? Money() : l.amounts[c]->MulDiv(100 * Money::kScale, total.Raw());
      }
    }
  }
}

// The field order here must match the push order below: seven line fields, then six titles, six
// amounts and six percents.
std::shared_ptr<store::MemTable> StatementRows(const Statement& s) {
  auto t = std::make_shared<store::MemTable>("mtblFinRptData");
  t->AddField("PrintIndex", FieldType::Integer);
  t->AddField("SubHeading", FieldType::Text, 120);
  t->AddField("FldIndex", FieldType::Integer);
  t->AddField("Style", FieldType::Integer);
  t->AddField("Indent", FieldType::Integer);
  t->AddField("Caption", FieldType::Text, 120);
  t->AddField("ObjectCode", FieldType::Integer);
  for (int c = 0; c < kMaxColumns; ++c)
    t->AddField("ColTitle" + std::to_string(c + 1), FieldType::Text, 80);
  for (int c = 0; c < kMaxColumns; ++c) t->AddField(ColField("Amt", c), FieldType::Money);
  for (int c = 0; c < kMaxColumns; ++c) t->AddField(ColField("Perc", c), FieldType::Money);
  t->Open();
  for (const auto& page : s.pages) {
    // FldIndex restarts at 0 on each page and follows the lines' print order.
    int index = 0;
    for (const auto& l : page.lines) {
      std::vector<Value> row;
      row.push_back(Value(page.printIndex));
      row.push_back(Value(page.subHeading));
      row.push_back(Value(index++));
      row.push_back(Value(static_cast<int>(l.style)));
      row.push_back(Value(l.indent));
      row.push_back(Value(l.caption));
      row.push_back(Value(l.objectCode));
      // Every row repeats its page's titles, so the group header can read them from any row.
      for (int c = 0; c < kMaxColumns; ++c)
        row.push_back(c < static_cast<int>(page.columnTitles.size()) ? Value(page.columnTitles[c])
                                                                     : Value(std::string()));
      for (int c = 0; c < kMaxColumns; ++c)
        row.push_back(c < static_cast<int>(l.amounts.size()) && l.amounts[c] ? Value(*l.amounts[c])
                                                                             : Value());
      for (int c = 0; c < kMaxColumns; ++c)
        row.push_back(c < static_cast<int>(l.percents.size()) && l.percents[c]
                          ? Value(*l.percents[c])
                          : Value());
      t->AppendRecord(row);
    }
  }
  // Rewinds the table so the report starts at the first row.
  t->First();
  return t;
}

ReportDefinition StatementLayout(const Statement& s) {
  ReportDefinition def;
  def.name = s.title;
  def.page = PageSetup::Letter(s.landscape);
  const FontSpec body = BodyFont(), bold = HeadingFont();
  // A statement without pages still lays out one column.
  const int cols = std::max(1, s.ColumnCount());
  const double width = def.page.PrintableWidth();
  // A column is an amount, an optional percent and a gap: 29 units, or 43 with percentages. Three
  // such columns take 129, and the caption gets the rest of the printable width, never less than
  // 50.
  const double amountW = 27, percentW = s.percentages ? 14 : 0, gap = 2;
  const double colW = amountW + percentW + gap;
  const double captionW = std::max(50.0, width - cols * colW);
  // Negatives print in parentheses; whole-dollar statements drop the cents.
  const std::string amountMask = s.wholeDollars ? ",0;(,0)" : ",0.00;(,0.00)";
  const std::string percentMask = ",0.00;(,0.00)";
  auto colLeft = [&](int c) { return captionW + c * colW; };
  auto styleIs = [](std::vector<int64_t> styles) {
    return [styles = std::move(styles)](const RowContext& r) {
      const int64_t st = r.FieldValue("Style").AsInteger();
      return std::find(styles.begin(), styles.end(), st) != styles.end();
    };
  };

  std::vector<Element> extra{TitleLineParameter("DateRange")};
  // The set line is added only when a set was used; StatementReport fills both parameters.
  if (!s.setInfo.empty()) extra.push_back(TitleLineParameter("SetInformation"));
  def.title = CompanyTitleBand(def.page, s.title, extra);

  GroupDef group;
  group.name = "Print Group";
  group.keyFields = {"PrintIndex"};
  group.exportCaption = "Print Group";
  group.newPage = true;
  group.header.height = 16;
  group.header.Add(
      FieldAt("SubHeading", {0, 1, width, 5}, {}, Align::Left, FontSpec{"Sans", 10, true}));
  for (int c = 0; c < cols; ++c) {
    Element title = FieldAt("ColTitle" + std::to_string(c + 1),
                            {colLeft(c), 6.5, amountW + percentW, 8}, {}, Align::Right, bold);
    title.multiLine = true;
    group.header.Add(std::move(title));
  }
  group.header.Add(LineAt({0, 15.2, width, 0}, 0.5));
  def.AddGroup(std::move(group));

  def.detail.height = 4.6;
  // Eight caption elements, one per indent 0-3 and weight. On a row with an indent of 0-3 exactly
  // one prints, shifted 4 units per level and bold for any style but detail.
  for (int indent = 0; indent < 4; ++indent) {
    for (const bool strong : {false, true}) {
      Element e = FieldAt("Caption", {indent * 4.0, 0.3, captionW - indent * 4.0 - 1, 4.2}, {},
                          Align::Left, strong ? bold : body);
      e.printWhen = [indent, strong](const RowContext& r) {
        const int64_t st = r.FieldValue("Style").AsInteger();
        return r.FieldValue("Indent").AsInteger() == indent && (st != 0) == strong;
      };
      def.detail.Add(std::move(e));
    }
  }
  for (int c = 0; c < cols; ++c) {
    // Subtotal and total rows get a rule above the amount and a bold amount; detail and caption
    // rows print the plain amount.
    Element rule = LineAt({colLeft(c) + 2, 0.2, amountW - 2, 0}, 0.4);
    rule.printWhen = styleIs({2, 3});
    def.detail.Add(std::move(rule));
    for (const bool strong : {false, true}) {
      Element amount = FieldAt(ColField("Amt", c), {colLeft(c), 0.3, amountW, 4.2}, amountMask,
                               Align::Right, strong ? bold : body);
      amount.printWhen = strong ? styleIs({2, 3}) : styleIs({0, 1});
      def.detail.Add(std::move(amount));
    }
    if (s.percentages) {
      Element pct = FieldAt(ColField("Perc", c), {colLeft(c) + amountW, 0.3, percentW, 4.2},
                            percentMask, Align::Right, body);
      def.detail.Add(std::move(pct));
    }
  }

  // The export: the line, then each column's amount (and percent), titled as on the first
  // page.
  def.exportColumns.push_back(ExportColumn("Line", "Caption"));
  // Titles come from the first page, with "Column N" where it has fewer. Newlines from multi-line
  // titles become spaces, and leading spaces are dropped.
  const std::vector<std::string> titles =
      s.pages.empty() ? std::vector<std::string>{} : s.pages.front().columnTitles;
  for (int c = 0; c < cols; ++c) {
    std::string t =
        c < static_cast<int>(titles.size()) ? titles[c] : "Column " + std::to_string(c + 1);
    std::replace(t.begin(), t.end(), '\n', ' ');
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    def.exportColumns.push_back(ExportColumn(t, ColField("Amt", c)));
    if (s.percentages) def.exportColumns.push_back(ExportColumn(t + " %", ColField("Perc", c)));
  }
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> StatementReport(const Statement& s, const std::string& companyName) {
  auto report = std::make_shared<Report>(StatementLayout(s), StatementRows(s));
  // These parameters feed the title band built in StatementLayout.
  report->SetParameter(kCompanyNameLabel, companyName);
  report->SetParameter("DateRange", s.dateRange);
  report->SetParameter("SetInformation", s.setInfo);
  return report;
}

}  // namespace mb::reports::statements
