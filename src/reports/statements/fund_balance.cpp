/*
 * Builds the balance sheet, the statement of changes in net assets and the fund balance report
 * from per-account accumulators filled from the company journal. A Builder loads segments,
 * accounts and an optional segment set, then Run picks the kind's parameter object and registers
 * named accumulators with their date ranges. Pour posts opening balances and runs the journal
 * through them. The kind's page builder then reads those accumulators per print group. Pour must
 * come before LinesOf, which uses the parameters Pour stores, and each page builder relies on Run
 * having registered the names it reads.
 */
#include "reports/statements/fund_balance.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "core/errors.h"
#include "core/format.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"
#include "reports/sets/segment_sets.h"
#include "reports/statements/class_lines.h"
#include "reports/statements/print_groups.h"
#include "reports/trial_balance.h"

namespace mb::reports::statements {

namespace {

using model::TAbstractMirabookAccount;
using model::TObjectCodeOutput;

// Name of the accumulator that Run registers with the OpeningOnly rule. The net-asset columns and
// the fund adjustments subtract it from the actual activity.
constexpr const char* kOpening = "Opening Positions";

// The balance sheet takes the due to / due from accounts too, so that each fund balances.
class BalanceSheetRunParams : public model::TBalanceSheetParams {
 public:
  // Account types 0 through 6 and 9 take part. BreaksOf files type 9 accounts under the first
  // liability subclass, so they print there rather than being dropped.
  bool IncludesAccountType(int t) const override { return (t >= 0 && t <= 6) || t == 9; }
};

// Break codes that BalanceSheet's select lambdas match on to place an account in the asset,
// liability or net-asset sections.
struct Breaks {
  int category, group, subcategory;
};

Breaks BreaksOf(const TAbstractMirabookAccount& a) {
  // Type 9 accounts ignore their own break message and always get category 1600, group 2000,
  // subcategory 3000, which is the first liability block of the balance sheet.
  if (a.TypeCode() == 9) return {1600, 2000, 3000};
  const auto& b = a.BreakMsg();
  return {b.category, b.group, b.subcategory};
}

// A rule that takes only undated messages (the opening positions).
model::TBaseAccumRule OpeningOnly() { return {Date::Ymd(9999, 12, 31), Date::FromDayNumber(1)}; }

// One printable account line of a print group, with one amount per column in column order. Its
// number is 0 when the line has no object code.
struct Line {
  const TAbstractMirabookAccount* account = nullptr;
  std::string caption;
  int64_t number = 0;
  std::vector<Money> amounts;
};

using Column = std::function<Money(const TObjectCodeOutput&)>;

class Builder {
 public:
  Builder(company::CompanyServices& services, const StatementOptions& o)
      : services_(services), o_(o), list_(services, registry_) {
    // Segments are loaded before accounts, and both are loaded before the segment set, which is
    // resolved against list_.Segments().
    list_.LoadSegments();
    list_.LoadAccounts();
    levelNames_ = CostCenterLevelNames(services);
    if (!o.setName.empty()) {
      sets::CostCenterGroupKeys keys;
      auto set = sets::LoadSegmentSet(services.CompanyDb(), o.setName, list_.Segments(), keys,
                                      services.GetPrompts());
      // A statement set of that name may have been applied alone.
      if (!set && !o.statementSet)
        throw StatementMessage("There is no report set named \"" + o.setName + "\".");
      setName_ = o.setName;
      if (set) {
        excluded_ = set->excludedSegments;
        setName_ = set->name;
        // The set's cost-centre groups are appended to the copied options, so PrintGroupsOf later
        // produces a column for each of them.
        for (const auto& g : set->costCenterGroups)
          o_.costCenterGroups.push_back({g.caption, g.members});
      }
    }
  }

  Statement Run();

 private:
  // Amount of the named accumulator on a built output line, looked up through the registry that
  // defined that name.
  Money Value(const TObjectCodeOutput& l, const char* name) const {
    return l.Amount(registry_, name);
  }
  // The printable lines of a group, in object-code order.
  std::vector<Line> LinesOf(const PrintGroup& g, const std::vector<Column>& columns);
  // Fills the accumulators for a run and remembers p in params_ for LinesOf, so p must outlive
  // every later LinesOf call.
  void Pour(model::TAbstractFinancialParams& p);
  // The pages of each kind, on the poured accumulators.
  void BalanceSheet(Statement& s, const model::TAbstractFinancialParams& p);
  void ChangesInNetAssets(Statement& s);
  void FundBalance(Statement& s, const model::TAbstractFinancialParams& p);
  Money Rounded(Money m) const { return o_.round ? RoundToDollar(m) : m; }

  company::CompanyServices& services_;
  // A copy of the options, because the constructor adds the loaded set's groups to it.
  StatementOptions o_;  // with the loaded segment set's cost-centre groups
  // Declared before list_ on purpose, because list_ is constructed with a reference to it and
  // members are built in declaration order.
  model::TNewAccumulatorController registry_;
  model::TMirabookAccountList list_;
  std::array<std::string, 3> levelNames_;
  std::vector<int64_t> excluded_;
  std::string setName_;
  // Non-owning pointer to Run's parameter object, valid only while Run is executing.
  model::TAbstractFinancialParams* params_ = nullptr;
};

void Builder::Pour(model::TAbstractFinancialParams& p) {
  p.company = model::RunCompany::Of(services_);
  p.SetOption(model::kShowZeroLines, o_.showZero);
  p.setName = setName_;
  p.excluded = excluded_;
  params_ = &p;
  // Opening balances are posted into the accumulators before the journal rows are run through
  // them.
  list_.PostOpeningBalances(p);
  model::JournalSource journal(services_.CompanyDb());
  list_.Run(journal, p);
}

std::vector<Line> Builder::LinesOf(const PrintGroup& g, const std::vector<Column>& columns) {
  // The filter captures g by reference, so it is cleared again at the end before g can go out of
  // scope.
  params_->accountFilter = [&g](const TAbstractMirabookAccount& a) { return g.Holds(a); };
  std::vector<Line> out;
  for (const TObjectCodeOutput& l : list_.BuildLines(*params_)) {
    if (!model::TMirabookAccountList::LinePrints(*params_, l)) continue;
    Line line;
    line.account = l.account;
    line.caption = l.Caption(o_.showNumbers);
    line.number = l.objectCode ? l.objectCode->Number() : 0;
    bool any = false;
    for (const auto& c : columns) {
      // Each column is rounded on its own when rounding is on, and a line whose rounded amounts
      // are all zero is dropped unless zero lines are shown.
      line.amounts.push_back(Rounded(c(l)));
      any = any || !line.amounts.back().IsZero();
    }
    if (!any && !o_.showZero) continue;
    out.push_back(std::move(line));
  }
  params_->accountFilter = nullptr;
  return out;
}

StatementLine Amounts(LineStyle style, int indent, std::string caption, int category,
                      const std::vector<Money>& amounts) {
  StatementLine l;
  l.style = style;
  l.indent = indent;
  l.caption = std::move(caption);
  l.category = category;
  for (Money m : amounts) l.amounts.push_back(m);
  return l;
}

StatementLine CaptionLine(int indent, std::string caption, int category) {
  StatementLine l;
  l.style = LineStyle::Caption;
  l.indent = indent;
  l.caption = std::move(caption);
  l.category = category;
  return l;
}

// Grows sum to the longer length before adding. For example, a one-element sum plus three amounts
// becomes a three-element sum whose first entry holds the addition.
void AddTo(std::vector<Money>& sum, const std::vector<Money>& amounts) {
  sum.resize(std::max(sum.size(), amounts.size()));
  for (size_t i = 0; i < amounts.size(); ++i) sum[i] += amounts[i];
}

// Detail lines at an indent, and their sum.
std::vector<Money> AddDetails(StatementPage& page, const std::vector<const Line*>& lines,
                              int indent, int category, size_t columns) {
  // Sized to the given column count, so the sum keeps that width even when there are no lines.
  std::vector<Money> sum(columns);
  for (const Line* l : lines) {
    StatementLine d = Amounts(LineStyle::Detail, indent, l->caption, category, l->amounts);
    d.objectCode = l->number;
    page.lines.push_back(std::move(d));
    AddTo(sum, l->amounts);
  }
  return sum;
}

void Builder::BalanceSheet(Statement& s, const model::TAbstractFinancialParams& p) {
  int index = 0;
  for (const PrintGroup& g : PrintGroupsOf(list_, levelNames_, o_)) {
    StatementPage page;
    page.printIndex = index++;
    page.subHeading = g.caption;
    page.columnTitles = {"Balance"};
    // The group's accounts of a break, and the class lines that print them.
    auto select = [&](auto pred) {
      AccountRefs out;
      for (const auto& a : list_.Accounts())
        if (g.Holds(*a) && list_.PassesFilters(p, *a) && pred(BreaksOf(*a))) out.push_back(a.get());
      return out;
    };
    // Each class line is the rounded sum of its accounts' actual activity. Rounding is applied
    // after summing, so it happens once per class line rather than once per account.
    const ClassLines lines(o_, [this](const AccountRefs& accounts) {
      Money sum;
      for (const auto* a : accounts)
        sum += a->Accumulators().ValueByName(registry_, kActualActivity);
      return std::vector<std::optional<Money>>{Rounded(sum)};
    });
    // The class's lines at an indent; their sum.
    auto addClass = [&](const AccountRefs& in, int indent, int category, int type) {
      // Remembers where the class starts so that only the lines it added, at its own indent, are
      // summed.
      const size_t from = page.lines.size();
      lines.Add(page, indent, category, type, in, true);
      return SumOfLinesAt(page, from, indent, 1);
    };

    page.lines.push_back(CaptionLine(0, model::BreakCaption(1000), 1000));
    std::vector<Money> assets(1);
    // The three asset groups print in this order with class types 0, 1 and 2. An empty group
    // prints nothing, but Total Assets always prints, even when it is zero.
    for (const auto& [groupCode, type] : {std::pair{4000, 0}, {4001, 1}, {4010, 2}}) {
      const int group = groupCode;
      auto in = select([group](const Breaks& b) { return b.category == 1000 && b.group == group; });
      if (in.empty()) continue;
      page.lines.push_back(CaptionLine(1, model::BreakCaption(group), 1000));
      const auto sum = addClass(in, 2, 1000, type);
      page.lines.push_back(
          Amounts(LineStyle::Subtotal, 1, "Total " + model::BreakCaption(group), 1000, sum));
      AddTo(assets, sum);
    }
    page.lines.push_back(Amounts(LineStyle::Total, 0, "Total Assets", 1000, assets));

    page.lines.push_back(CaptionLine(0, model::BreakCaption(1600), 1600));
    page.lines.push_back(CaptionLine(1, model::BreakCaption(2000), 1600));
    std::vector<Money> liabilities(1);
    // Liability subcategories under group 2000 use class types 3, 4 and 5, and empty ones are
    // skipped.
    for (const auto& [subCode, type] : {std::pair{3000, 3}, {3001, 4}, {3002, 5}}) {
      const int sub = subCode;
      auto in = select([sub](const Breaks& b) { return b.group == 2000 && b.subcategory == sub; });
      if (in.empty()) continue;
      page.lines.push_back(CaptionLine(2, model::BreakCaption(sub), 1600));
      const auto sum = addClass(in, 3, 1600, type);
      page.lines.push_back(
          Amounts(LineStyle::Subtotal, 2, "Total " + model::BreakCaption(sub), 1600, sum));
      AddTo(liabilities, sum);
    }
    page.lines.push_back(Amounts(LineStyle::Subtotal, 1, "Total Liabilities", 1600, liabilities));
    page.lines.push_back(CaptionLine(1, model::BreakCaption(5000), 1600));
    // Unlike the asset and liability blocks, the net-asset block is added even when no account
    // matches, so its caption and total always print.
    const auto netAssets =
        addClass(select([](const Breaks& b) { return b.group == 5000; }), 2, 1600, 6);
    page.lines.push_back(Amounts(LineStyle::Subtotal, 1, "Total Net Assets", 1600, netAssets));
    std::vector<Money> both = liabilities;
    AddTo(both, netAssets);
    page.lines.push_back(
        Amounts(LineStyle::Total, 0, "Total Liabilities and Net Assets", 1600, both));
    s.pages.push_back(std::move(page));
  }
}

void Builder::ChangesInNetAssets(Statement& s) {
  // The three columns are beginning balance, the year's activity less opening positions, and the
  // sum of the two.
  const std::vector<Column> columns{
      [this](const TObjectCodeOutput& l) { return Value(l, kBeginningBalance); },
      [this](const TObjectCodeOutput& l) { return Value(l, kActualActivity) - Value(l, kOpening); },
      [this](const TObjectCodeOutput& l) {
        return Value(l, kBeginningBalance) + Value(l, kActualActivity) - Value(l, kOpening);
      }};
  StatementOptions withFunds = o_;
  // Print groups are forced to include funds here whatever the caller chose.
  withFunds.byFund = true;
  int index = 0;
  for (const PrintGroup& g : PrintGroupsOf(list_, levelNames_, withFunds)) {
    std::vector<Line> lines = LinesOf(g, columns);
    StatementPage page;
    page.printIndex = index++;
    page.subHeading = g.caption;
    page.columnTitles = {"Beginning\nBalance", "Increase\n(Decrease)", "Ending\nBalance"};
    page.lines.push_back(CaptionLine(0, model::BreakCaption(5000), 5000));
    std::vector<const Line*> in;
    for (Line& l : lines) {
      // The ending balance of a rounded line is its rounded parts' sum, so the line adds up.
      if (o_.round) l.amounts[2] = l.amounts[0] + l.amounts[1];
      in.push_back(&l);
    }
    const auto sum = AddDetails(page, in, 1, 5000, 3);
    page.lines.push_back(Amounts(LineStyle::Total, 0, "Total Net Assets", 5000, sum));
    s.pages.push_back(std::move(page));
  }
}

void Builder::FundBalance(Statement& s, const model::TAbstractFinancialParams& p) {
  StatementPage page;
  page.printIndex = 0;
  page.subHeading = "Funds";
  page.columnTitles = {"Beginning\nBalance", "Total\nRevenue", "Total\nExpense", "Adjustments",
                       "Ending\nBalance"};
  std::vector<Money> total(5);
  // Turns off organisation totals and cost centres while turning funds on, so each print group is
  // exactly one fund and each becomes one row.
  StatementOptions byFund = o_;
  byFund.organizationTotals = false;
  byFund.byFund = true;
  byFund.byCostCenter = {};
  for (const PrintGroup& g : PrintGroupsOf(list_, levelNames_, byFund)) {
    Money begin, revenue, expense, adjustments;
    for (const auto& a : list_.Accounts()) {
      if (!g.Holds(*a) || !list_.PassesFilters(p, *a)) continue;
      const auto& acc = a->Accumulators();
      const Money actual = acc.ValueByName(registry_, kActualActivity);
      // Type 6 accounts feed both the beginning balance and the adjustments, which are their
      // activity less opening positions. Types 7 and 8 feed revenue and expense, and all other
      // types are ignored.
      switch (a->TypeCode()) {
        case 6:
          begin += acc.ValueByName(registry_, kBeginningBalance);
          adjustments += actual - acc.ValueByName(registry_, kOpening);
          break;
        case 7:
          revenue += actual;
          break;
        case 8:
          expense += actual;
          break;
        default:
          break;
      }
    }
    // The parts are rounded before the ending is derived, so each row adds across.
    begin = Rounded(begin);
    revenue = Rounded(revenue);
    expense = Rounded(expense);
    adjustments = Rounded(adjustments);
    if (!o_.showZero && begin.IsZero() && revenue.IsZero() && expense.IsZero() &&
        adjustments.IsZero())
      continue;
    // For example, a beginning of 1000 with revenue 500, expense 300 and adjustments 50 ends at
    // 1250.
    const std::vector<Money> row{begin, revenue, expense, adjustments,
                                 begin + revenue - expense + adjustments};
    StatementLine l =
        Amounts(LineStyle::Detail, 0,
                o_.showNumbers ? g.column : g.column.substr(g.column.find(' ') + 1), 1, row);
    page.lines.push_back(std::move(l));
    AddTo(total, row);
  }
  // Checked before the total line is added, because the total would otherwise make an empty page
  // look filled.
  if (page.lines.empty()) throw StatementMessage("There is no data to print");
  page.lines.push_back(Amounts(LineStyle::Total, 0, "Total", 1, total));
  s.pages.push_back(std::move(page));
}

// One run for every kind: its parameters and accumulators, the journal poured in, the
// statement's texts, then the kind's pages.
Statement Builder::Run() {
  std::unique_ptr<model::TAbstractFinancialParams> p;
  switch (o_.kind) {
    case StatementKind::BalanceSheet:
      p = std::make_unique<BalanceSheetRunParams>();
      break;
    case StatementKind::ChangesInNetAssets:
      p = std::make_unique<model::TSOCNetAssetsParams>();
      break;
    case StatementKind::FundBalance:
      p = std::make_unique<model::TSolvaneSOCNetAssetsParams>();
      break;
    default:
      throw Error("Unknown Report Type");
  }
  p->company = model::RunCompany::Of(services_);
  p->endDate = o_.to;
  // Each run starts from empty accumulator definitions and values before registering this kind's
  // names.
  registry_.Clear();
  list_.ClearAccumulators();
  const Date yearStart = p->company.FiscalYearStartOf(o_.to);
  if (o_.kind == StatementKind::BalanceSheet) {
    // A custom range counts the activity from its from date on.
    if (!o_.from.IsEmpty()) {
      // The range check applies only when a from date is given; without one the activity starts at
      // the parameters' effective start.
      if (o_.from > o_.to)
        throw StatementMessage("Start Date must be less than or equal to End Date");
      p->startDate = o_.from;
    }
    registry_.Register(kActualActivity, {p->EffectiveStart(), o_.to});
  } else {
    // The net-asset statements run from the first fiscal year.
    p->startDate = p->company.FiscalYearStartOf(p->company.booksClosed);
    // The activity covers the fiscal year that contains the end date, and the beginning balance
    // covers everything up to the day before that year starts.
    registry_.Register(kActualActivity, {yearStart, o_.to});
    registry_.Register(kBeginningBalance, {Date::FromDayNumber(1), yearStart.AddDays(-1)});
    registry_.Register(kOpening, OpeningOnly(), true);
  }
  Pour(*p);
  registry_.SetCurrentAccumulator(kActualActivity);

  Statement s;
  s.kind = o_.kind;
  s.title = p->Title();
  s.dateRange = p->PeriodCaption();
  s.setInfo = p->SetText();
  s.wholeDollars = o_.round;
  switch (o_.kind) {
    case StatementKind::BalanceSheet:
      s.templateName = "pprBalanceSheet";
      BalanceSheet(s, *p);
      break;
    case StatementKind::ChangesInNetAssets:
      s.templateName = "pprSOCNetAssets";
      ChangesInNetAssets(s);
      break;
    default: {
      s.templateName = "pprSolvaneSOCReport";
      // "For the Month Ending " or "For the %s Months Ending " and the date.
      const int months = (o_.to.Year() - yearStart.Year()) * 12 + o_.to.Month() -
                         yearStart.Month() + (o_.to.Day() >= 15 ? 1 : 0);
      // The month count is the month difference plus one when the end day is 15 or later. For
      // example, a year starting in month 7 and ending on day 20 of month 3 of the next year gives
      // 12 + 3 − 7 + 1 = 9. A count of 0 or 1 prints the singular form.
      s.dateRange = (months <= 1 ? std::string("For the Month Ending ")
                                 : Sprintf("For the %d Months Ending ", months)) +
                    o_.to.Format("mmmm, dd yyyy");
      FundBalance(s, *p);
      break;
    }
  }
  if (s.pages.empty()) throw StatementMessage("There is no data to print");
  // Percentages are applied only after every page's amounts and totals are final.
  if (o_.percentages) ApplyPercentages(s);
  return s;
}

}  // namespace

Statement BuildFundBalanceStatement(company::CompanyServices& services, const StatementOptions& o) {
  // A missing end date is rejected before any loading happens. The Builder constructor can still
  // throw if a named segment set is missing.
  if (o.to.IsEmpty()) throw StatementMessage("You must enter the ending date.");
  Builder b(services, o);
  return b.Run();
}

}  // namespace mb::reports::statements
