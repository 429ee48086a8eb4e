/*
 * Builds budget comparison and budget data reports. DatesOf turns the options into the period
 * dates and the fiscal-year dates. BuildBudgetReport then runs the account list twice over one
 * accumulator registry: first the journal into the actual accumulators, then the budgets into the
 * budgetary ones while the actuals are disabled. It reads each print group's lines into a
 * BudgetReport. That result becomes a memory table (BudgetRows), a printable statement
 * (AsStatement, BudgetReportForPrint) or JSON text (BudgetJson), and ColumnsOf decides which
 * amounts each kind and period shows.
 */
#include "reports/budget/budget_report.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "core/errors.h"
#include "core/format.h"
#include "reports/model/message_sources.h"
#include "reports/sets/segment_sets.h"
#include "reports/statements/print_groups.h"

namespace mb::reports::budget {

namespace {

namespace st = statements;
using model::TObjectCodeOutput;
using store::FieldType;

// Accumulator names for month index i, numbered from 1, so i = 0 gives "Actual Month 01" and i =
// 11 gives "Budget Month 12". The build and read steps must form the same names.
std::string MonthLine(const char* prefix, int i) { return Sprintf("%s %02d", prefix, i + 1); }
constexpr const char* kActualMonth = "Actual Month";
constexpr const char* kBudgetMonth = "Budget Month";

// Copies only the grouping options that split the chart into print groups.
st::StatementOptions GroupOptions(const BudgetOptions& o) {
  st::StatementOptions s;
  s.organizationTotals = o.organizationTotals;
  s.byFund = o.byFund;
  s.byCostCenter = o.byCostCenter;
  s.funds = o.funds;
  s.costCenters = o.costCenters;
  return s;
}

// Rounding is applied to each amount before anything is summed, so group and category totals add
// up the rounded figures.
Money Rounded(const BudgetOptions& o, Money m) { return o.round ? st::RoundToDollar(m) : m; }

}  // namespace

// The numeric report type handed to TBudgetParams. Year to date and annual share a number, for
// example 4 for a month comparison and 8 for custom data. A value outside the four periods throws.
int ReportType(BudgetKind kind, BudgetPeriod period) {
  const bool comparison = kind == BudgetKind::Comparison;
  switch (period) {
    case BudgetPeriod::YearToDate:
    case BudgetPeriod::Annual:
      return comparison ? 5 : 7;
    case BudgetPeriod::Month:
      return comparison ? 4 : 3;
    case BudgetPeriod::Custom:
      return comparison ? 6 : 8;
  }
  throw Error("Unknown Option");
}

const char* KindName(BudgetKind kind) {
  return kind == BudgetKind::Comparison ? "comparison" : "data";
}

// PeriodFromName loops over these texts, and BudgetJson writes them, so each period needs a
// distinct name here.
const char* PeriodName(BudgetPeriod period) {
  switch (period) {
    case BudgetPeriod::Month:
      return "month";
    case BudgetPeriod::YearToDate:
      return "ytd";
    case BudgetPeriod::Annual:
      return "annual";
    case BudgetPeriod::Custom:
      return "custom";
  }
  return "";
}

std::optional<BudgetKind> KindFromName(const std::string& name) {
  if (name == "comparison") return BudgetKind::Comparison;
  if (name == "data") return BudgetKind::Data;
  return std::nullopt;
}

// Each period's name is tried in turn, so unknown text, including the empty string, gives nullopt.
std::optional<BudgetPeriod> PeriodFromName(const std::string& name) {
  for (BudgetPeriod p :
       {BudgetPeriod::Month, BudgetPeriod::YearToDate, BudgetPeriod::Annual, BudgetPeriod::Custom})
    if (name == PeriodName(p)) return p;
  return std::nullopt;
}

// A month report starts on the first of the end date's month. Year to date and annual start on the
// fiscal year start of the end date. Custom takes the given start after checking that it exists
// and is not after the end.
BudgetDates DatesOf(const BudgetOptions& o, const model::RunCompany& company) {
  if (o.to.IsEmpty()) throw st::StatementMessage("You must enter the ending date.");
  BudgetDates d;
  d.periodEnd = o.to;
  switch (o.period) {
    case BudgetPeriod::Month:
      d.periodStart = o.to.StartOfMonth();
      break;
    case BudgetPeriod::YearToDate:
    case BudgetPeriod::Annual:
      d.periodStart = company.FiscalYearStartOf(o.to);
      break;
    case BudgetPeriod::Custom:
      if (o.from.IsEmpty()) throw st::StatementMessage("You must enter the starting date.");
      if (o.from > o.to)
        throw st::StatementMessage("Start Date must be less than or equal to End Date");
      d.periodStart = o.from;
      break;
  }
  // The year start comes from the period start and the year end from the period end, so a custom
  // range across two fiscal years spans both years.
  d.yearStart = company.FiscalYearStartOf(d.periodStart);
  // With a fiscal year starting 1 July and an end date of 15 March, this is 1 July of the previous
  // year plus 12 months minus one day, that is 30 June.
  d.yearEnd = company.FiscalYearStartOf(d.periodEnd).AddMonths(12).AddDays(-1);
  return d;
}

// Returns the first group with this heading, or null when none matches.
const BudgetGroup* BudgetReport::Group(const std::string& heading) const {
  for (const BudgetGroup& g : groups)
    if (g.heading == heading) return &g;
  return nullptr;
}

BudgetReport BuildBudgetReport(model::TMirabookAccountList& list, store::Database& books,
                               const model::RunCompany& company,
                               const std::array<std::string, 3>& levelNames, const BudgetOptions& o,
                               const std::vector<int64_t>& excluded, const BudgetRunHooks& hooks) {
  // Missing or reversed dates throw StatementMessage here, before the registry is touched.
  const BudgetDates dates = DatesOf(o, company);
  model::TBudgetParams p(ReportType(o.kind, o.period));
  p.title = o.kind == BudgetKind::Comparison ? "Budget Comparison" : "Budget Data";
  p.company = company;
  // The journal is read from the start of the fiscal year, whatever the period: the year to
  // date needs it.
  p.startDate = dates.yearStart;
  p.endDate = dates.periodEnd;
  p.SetOption(model::kExplicitDateRange, o.period == BudgetPeriod::Custom);
  p.SetOption(model::kShowZeroLines, o.showZero);
  p.excluded = excluded;
  p.setName = o.setName;

  // The months of the fiscal year that holds the end date.
  const Date chartYear = company.FiscalYearStartOf(dates.periodEnd);
  auto& registry = list.Registry();
  // The registry and the accumulators are cleared, so a list used before starts without leftover
  // lines.
  registry.Clear();
  list.ClearAccumulators();
  registry.Register(kActualActivity, {dates.periodStart, dates.periodEnd});
  registry.Register(kActualActivityYtd, {dates.yearStart, dates.periodEnd});
  std::vector<std::string> actualLines{kActualActivity, kActualActivityYtd};
  // Actual months are registered only up to the month holding the end date, and that month is cut
  // at the end date. For example, an end date of 15 March gives a March line of 1 to 15 March and
  // no later months.
  if (o.months) {
    for (int i = 0; i < 12; ++i) {
      const Date first = chartYear.AddMonths(i);
      if (first > dates.periodEnd) break;
      const Date last = std::min(first.EndOfMonth(), dates.periodEnd);
      actualLines.push_back(MonthLine(kActualMonth, i));
      registry.Register(actualLines.back(), {first, last}, true);
    }
  }
  // The optional hook runs once the actual lines exist and before opening balances and the journal
  // pass.
  if (hooks.afterRegister) hooks.afterRegister(list, p);
  list.PostOpeningBalances(p);
  model::JournalSource journal(books);
  list.Run(journal, p);

  // Disabling the actual accumulators keeps budget amounts out of them during the budget pass.
  // They are enabled again right after it.
  for (const auto& name : actualLines) registry.DisableAccumulator(name);
  registry.Register(kBudgetaryActivity, {dates.periodStart, dates.periodEnd});
  registry.Register(kBudgetaryActivityYtd, {dates.yearStart, dates.periodEnd});
  registry.Register(kAnnualBudget, {dates.yearStart, dates.yearEnd});
  // Budget months cover all twelve months of the fiscal year, past the end date too.
  if (o.months)
    for (int i = 0; i < 12; ++i) {
      const Date first = chartYear.AddMonths(i);
      registry.Register(MonthLine(kBudgetMonth, i), {first, first.EndOfMonth()}, true);
    }
  // The annual budget runs past the period's end.
  p.endDate = dates.yearEnd;
  model::BudgetSource budgets(books);
  list.Run(budgets, p);
  p.endDate = dates.periodEnd;
  for (const auto& name : actualLines) registry.EnableAccumulator(name);
  if (hooks.beforeLines) hooks.beforeLines(list, p);
  registry.SetCurrentAccumulator(kActualActivity);

  BudgetReport r;
  r.kind = o.kind;
  r.period = o.period;
  // Title and report type are read back from the params, which derive them from the type number
  // and title set above.
  r.reportType = p.ReportType();
  r.title = p.Title();
  r.dateRange =
      o.period == BudgetPeriod::Custom
          ? Sprintf("For the period %s to %s", dates.periodStart.ToUs(), dates.periodEnd.ToUs())
          : p.PeriodCaption();
  r.setInfo = p.SetText();
  r.dates = dates;
  r.wholeDollars = o.round;
  r.showNumbers = o.showNumbers;
  r.percentages = o.percentages;

  // A name with no registry line reads as zero. Actual months after the end date were never
  // registered, so they read as zero instead of failing.
  const auto value = [&registry](const TObjectCodeOutput& l, const std::string& name) {
    return registry.LineOf(name) < 0 ? Money() : l.Amount(registry, name);
  };
  int index = 0;
  // index numbers the print groups. It is stored as printIndex on the group and as pass on each
  // line, so the flat table and the printout can tell groups apart.
  for (const st::PrintGroup& g : st::PrintGroupsOf(list, levelNames, GroupOptions(o))) {
    BudgetGroup group;
    group.printIndex = index;
    group.heading = g.caption;
    group.column = g.column;
    // Each group gets twelve month slots. actualKnown is false for months that start after the end
    // date.
    if (o.months)
      for (int i = 0; i < 12; ++i) {
        BudgetMonth m;
        m.first = chartYear.AddMonths(i);
        m.actualKnown = m.first <= dates.periodEnd;
        group.months.push_back(m);
      }
    // Limits the lines built to this group's accounts. The filter is cleared after the group,
    // because it captures g by reference.
    p.accountFilter = [&g](const model::TAbstractMirabookAccount& a) { return g.Holds(a); };
    for (const TObjectCodeOutput& l : list.BuildLines(p)) {
      if (!model::TMirabookAccountList::LinePrints(p, l) || !l.account) continue;
      BudgetLine line;
      line.pass = index;
      // Accounts of type 7 count as revenue (1800) and every other type as expense (1900). That
      // number also sorts revenue first.
      line.category = l.account->TypeCode() == 7 ? 1800 : 1900;
      line.objectCode = l.objectCode ? l.objectCode->Number() : 0;
      line.objectCodeName = l.Caption(o.showNumbers);
      line.debitNormal = l.debitNormal;
      line.prdActual = Rounded(o, value(l, kActualActivity));
      line.prdBudget = Rounded(o, value(l, kBudgetaryActivity));
      line.ytdActual = Rounded(o, value(l, kActualActivityYtd));
      line.ytdBudget = Rounded(o, value(l, kBudgetaryActivityYtd));
      line.annualBudget = Rounded(o, value(l, kAnnualBudget));
      // Monthly figures are added into the group's month slots per category and are not kept on
      // the line.
      for (int i = 0; i < static_cast<int>(group.months.size()); ++i) {
        BudgetMonth& m = group.months[i];
        const Money actual = Rounded(o, value(l, MonthLine(kActualMonth, i)));
        const Money budget = Rounded(o, value(l, MonthLine(kBudgetMonth, i)));
        (line.category == 1800 ? m.revenueActual : m.expenseActual) += actual;
        (line.category == 1800 ? m.revenueBudget : m.expenseBudget) += budget;
      }
      // Only the amounts the report shows decide whether the line prints.
      bool any = false;
      // A line prints when any amount behind one of this kind and period's columns is non-zero.
      // For example, a custom data report checks only the period budget. A variance counts both of
      // its parts, and budget remaining counts year-to-date actual and annual budget. With
      // showZero the line prints anyway.
      for (const BudgetColumn& c : ColumnsOf(o.kind, o.period)) {
        if (c.field == "prdActual" || c.field == "cprdVariance") any |= !line.prdActual.IsZero();
        if (c.field == "prdBudget" || c.field == "cprdVariance") any |= !line.prdBudget.IsZero();
        if (c.field == "ytdActual" || c.field == "cytdVariance" ||
            c.field == "cAnnualBudgetRemaining")
          any |= !line.ytdActual.IsZero();
        if (c.field == "ytdBudget" || c.field == "cytdVariance") any |= !line.ytdBudget.IsZero();
        if (c.field == "AnnualBudget" || c.field == "cAnnualBudgetRemaining")
          any |= !line.annualBudget.IsZero();
      }
      if (!any && !o.showZero) continue;
      group.lines.push_back(std::move(line));
    }
    p.accountFilter = nullptr;
    // Revenue before expense; object-code order within each.
    std::stable_sort(
        group.lines.begin(), group.lines.end(),
        [](const BudgetLine& a, const BudgetLine& b) { return a.category < b.category; });
    r.groups.push_back(std::move(group));
    ++index;
  }
  bool anyLine = false;
  for (const BudgetGroup& g : r.groups) anyLine |= !g.lines.empty();
  // Refuses the report when no group received any line, even though the groups themselves exist.
  if (!anyLine) throw st::StatementMessage("There is no data to print");
  return r;
}

BudgetReport BuildBudgetReport(company::CompanyServices& services, const BudgetOptions& o) {
  const model::RunCompany company = model::RunCompany::Of(services);
  DatesOf(o, company);  // a wrong range is refused before the chart is loaded
  model::TNewAccumulatorController registry;
  // The list and the registry live only for this call, so each run starts from a freshly loaded
  // chart.
  model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  list.LoadAccounts();
  std::vector<int64_t> excluded;
  BudgetOptions options = o;
  if (!o.setName.empty()) {
    sets::CostCenterGroupKeys keys;
    auto set = sets::LoadSegmentSet(services.CompanyDb(), o.setName, list.Segments(), keys,
                                    services.GetPrompts());
    // A named set that does not load stops the report with a message. Otherwise its excluded
    // segments and its stored name are used.
    if (!set) throw st::StatementMessage("There is no report set named \"" + o.setName + "\".");
    excluded = set->excludedSegments;
    options.setName = set->name;
  }
  return BuildBudgetReport(list, services.CompanyDb(), company, st::CostCenterLevelNames(services),
                           options, excluded);
}

// The order here is the column order of the printout. More than four columns print landscape, so
// month and year-to-date comparisons are landscape.
std::vector<BudgetColumn> ColumnsOf(BudgetKind kind, BudgetPeriod period) {
  const bool data = kind == BudgetKind::Data;
  switch (period) {
    case BudgetPeriod::Month:
      if (data)
        return {{"prdBudget", "Period\nBudget"},
                {"ytdBudget", "Year to Date\nBudget"},
                {"AnnualBudget", "Annual\nBudget"}};
      return {{"prdActual", "Period\nActual"},       {"prdBudget", "Period\nBudget"},
              {"cprdVariance", "Period\nVariance"},  {"ytdActual", "Year to Date\nActual"},
              {"ytdBudget", "Year to Date\nBudget"}, {"cytdVariance", "Year to Date\nVariance"}};
    case BudgetPeriod::YearToDate:
      if (data) return {{"ytdBudget", "Year to Date\nBudget"}, {"AnnualBudget", "Annual\nBudget"}};
      return {{"ytdActual", "Year to Date\nActual"},
              {"ytdBudget", "Year to Date\nBudget"},
              {"cytdVariance", "Year to Date\nVariance"},
              {"AnnualBudget", "Annual\nBudget"},
              {"cAnnualBudgetRemaining", "Budget\nRemaining"}};
    case BudgetPeriod::Annual:
      if (data) return {{"AnnualBudget", "Annual\nBudget"}};
      return {{"AnnualBudget", "Annual\nBudget"},
              {"ytdActual", "Year to Date\nActual"},
              {"cAnnualBudgetRemaining", "Budget\nRemaining"}};
    case BudgetPeriod::Custom:
      if (data) return {{"prdBudget", "Budget"}};
      return {{"prdActual", "Actual"}, {"prdBudget", "Budget"}, {"cprdVariance", "Variance"}};
  }
  // Reached only for a value outside the four periods, which gets no columns.
  return {};
}

namespace {

// The named amount of a line, in the accounts' normal sign.
Money FieldOf(const BudgetLine& l, const std::string& f) {
  // Maps a column field name to a line amount. The c-prefixed names are computed by BudgetLine.
  // Any other name throws.
  if (f == "prdActual") return l.prdActual;
  if (f == "prdBudget") return l.prdBudget;
  if (f == "ytdActual") return l.ytdActual;
  if (f == "ytdBudget") return l.ytdBudget;
  if (f == "AnnualBudget") return l.annualBudget;
  if (f == "cprdVariance") return l.PrdVariance();
  if (f == "cytdVariance") return l.YtdVariance();
  if (f == "cAnnualBudgetRemaining") return l.AnnualRemaining();
  throw Error("Unknown budget field " + f);
}

// The amount fields in the column order of BudgetRows and the key order of BudgetJson.
const char* const kAmountFields[] = {
    "prdActual",    "prdBudget",    "ytdActual",    "ytdBudget",
    "AnnualBudget", "cprdVariance", "cytdVariance", "cAnnualBudgetRemaining"};

// Every category other than 1800 reads as Expenses.
const char* CategoryCaption(int category) { return category == 1800 ? "Revenue" : "Expenses"; }

}  // namespace

// One row per line of every group, in group order. Each amount column is followed by its Adj
// column, which BudgetLine::Adj derives from the same amount.
std::shared_ptr<store::MemTable> BudgetRows(const BudgetReport& r) {
  using store::FieldType;
  auto t = std::make_shared<store::MemTable>("mdBR");
  t->AddField("Pass", FieldType::Integer);
  t->AddField("PrintGroup", FieldType::Text, 120);
  t->AddField("Category", FieldType::Integer);
  t->AddField("cCategoryStr", FieldType::Text, 20);
  t->AddField("ObjectCode", FieldType::Integer);
  t->AddField("ObjectCodeName", FieldType::Text, 120);
  for (const char* f : kAmountFields) {
    t->AddField(f, FieldType::Money);
    const std::string adj = std::string(f) + "Adj";
    t->AddField(adj, FieldType::Money);
  }
  t->Open();
  for (const BudgetGroup& g : r.groups)
    for (const BudgetLine& l : g.lines) {
      std::vector<Value> row{Value(l.pass),       Value(g.heading),
                             Value(l.category),   Value(std::string(CategoryCaption(l.category))),
                             Value(l.objectCode), Value(l.objectCodeName)};
      for (const char* f : kAmountFields) {
        const Money m = FieldOf(l, f);
        row.push_back(Value(m));
        row.push_back(Value(l.Adj(m)));
      }
      t->AppendRecord(row);
    }
  // The table is left positioned on its first row.
  t->First();
  return t;
}

// Builds one page per group that has lines. Each category with lines gets a caption, its lines and
// a subtotal, and every page ends with the net line.
st::Statement AsStatement(const BudgetReport& r) {
  st::Statement s;
  s.kind = st::StatementKind::RevenueExpenses;
  s.templateName = r.kind == BudgetKind::Comparison ? "pprBudgetComparisonReport" : "pprBudgetData";
  s.title = r.title;
  s.dateRange = r.dateRange;
  s.setInfo = r.setInfo;
  s.wholeDollars = r.wholeDollars;
  const std::vector<BudgetColumn> columns = ColumnsOf(r.kind, r.period);
  s.landscape = columns.size() > 4;
  for (const BudgetGroup& g : r.groups) {
    if (g.lines.empty()) continue;
    st::StatementPage page;
    page.printIndex = g.printIndex;
    page.subHeading = g.heading;
    for (const BudgetColumn& c : columns) page.columnTitles.push_back(c.title);
    std::map<int, std::vector<Money>> totals;
    // totals gets a zero vector for both categories even when one has no lines. With no revenue
    // lines, for example, the net is 0 minus the expense total.
    for (int category : {1800, 1900}) {
      std::vector<Money>& sum = totals[category];
      sum.assign(columns.size(), Money());
      bool any = false;
      for (const BudgetLine& l : g.lines) {
        if (l.category != category) continue;
        if (!any) {
          st::StatementLine caption;
          caption.style = st::LineStyle::Caption;
          caption.caption = CategoryCaption(category);
          caption.category = category;
          page.lines.push_back(std::move(caption));
          any = true;
        }
        st::StatementLine d;
        d.indent = 1;
        d.caption = l.objectCodeName;
        d.category = category;
        d.objectCode = l.objectCode;
        for (size_t c = 0; c < columns.size(); ++c) {
          const Money m = FieldOf(l, columns[c].field);
          d.amounts.push_back(m);
          sum[c] += m;
        }
        page.lines.push_back(std::move(d));
      }
      if (!any) continue;
      st::StatementLine total;
      total.style = st::LineStyle::Subtotal;
      total.caption = std::string("Total ") + CategoryCaption(category);
      total.category = category;
      for (Money m : sum) total.amounts.push_back(m);
      page.lines.push_back(std::move(total));
    }
    st::StatementLine net;
    net.style = st::LineStyle::Total;
    net.caption = "Excess (Deficiency) of Revenue over Expenses";
    // The net is revenue minus expense, column by column, using the same sums as the subtotals.
    for (size_t c = 0; c < columns.size(); ++c)
      net.amounts.push_back(totals[1800][c] - totals[1900][c]);
    page.lines.push_back(std::move(net));
    s.pages.push_back(std::move(page));
  }
  // Percentages are applied after all pages are complete, since they depend on the finished lines.
  if (r.percentages) {
    s.percentages = true;
    st::ApplyPercentages(s);
  }
  return s;
}

std::shared_ptr<Report> BudgetReportForPrint(const BudgetReport& r, const std::string& company) {
  return st::StatementReport(AsStatement(r), company);
}

namespace {

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += Sprintf("\\u%04x", static_cast<int>(c));
        else
          out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// JSON is written by hand with its keys in a fixed order. Dates are written in ISO form, and
// amounts unquoted from Money::ToString, each with its Adj value beside it.
std::string BudgetJson(const BudgetReport& r, const std::string& company) {
  std::ostringstream o;
  o << "{\n  \"company\": " << JsonText(company) << ",\n  \"kind\": \"" << KindName(r.kind)
    << "\",\n  \"period\": \"" << PeriodName(r.period) << "\",\n  \"report_type\": " << r.reportType
    << ",\n  \"title\": " << JsonText(r.title) << ",\n  \"date_range\": " << JsonText(r.dateRange)
    << ",\n  \"period_start\": \"" << r.dates.periodStart.ToIso() << "\",\n  \"period_end\": \""
    << r.dates.periodEnd.ToIso() << "\",\n  \"year_start\": \"" << r.dates.yearStart.ToIso()
    << "\",\n  \"year_end\": \"" << r.dates.yearEnd.ToIso()
    << "\",\n  \"set\": " << JsonText(r.setInfo) << ",\n  \"print_groups\": [";
  // A comma goes before every element but the first, here and in the inner lists.
  for (size_t gi = 0; gi < r.groups.size(); ++gi) {
    const BudgetGroup& g = r.groups[gi];
    o << (gi ? "," : "") << "\n    {\n      \"heading\": " << JsonText(g.heading)
      << ",\n      \"lines\": [";
    for (size_t i = 0; i < g.lines.size(); ++i) {
      const BudgetLine& l = g.lines[i];
      o << (i ? "," : "") << "\n        {\"category\": " << l.category
        << ", \"object_code\": " << l.objectCode << ", \"name\": " << JsonText(l.objectCodeName);
      for (const char* f : kAmountFields) {
        const Money m = FieldOf(l, f);
        o << ", \"" << f << "\": " << m.ToString() << ", \"" << f
          << "Adj\": " << l.Adj(m).ToString();
      }
      o << "}";
    }
    o << "\n      ]";
    // The months array appears only when the months option filled the group's month slots.
    if (!g.months.empty()) {
      o << ",\n      \"months\": [";
      for (size_t i = 0; i < g.months.size(); ++i) {
        const BudgetMonth& m = g.months[i];
        // The month is written as its first seven ISO characters, year and month only.
        o << (i ? "," : "") << "\n        {\"month\": \"" << m.first.ToIso().substr(0, 7)
          << "\", \"revenue_actual\": " << m.revenueActual.ToString()
          << ", \"revenue_budget\": " << m.revenueBudget.ToString()
          << ", \"expense_actual\": " << m.expenseActual.ToString()
          << ", \"expense_budget\": " << m.expenseBudget.ToString() << "}";
      }
      o << "\n      ]";
    }
    o << "\n    }";
  }
  o << "\n  ]\n}\n";
  return o.str();
}

}  // namespace mb::reports::budget
