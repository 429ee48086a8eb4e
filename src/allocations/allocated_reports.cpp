/*
 * Builds the printable statements of cost allocation: a revenue-and-expense statement of actual
 * activity (with an allocation set applied to one fund when a set is given), cross-tab worksheet
 * pages of the allocated amounts, and a listing of an allocation set's parameters.
 * BuildAllocatedStatement loads segments and accounts, registers the actual-activity accumulator
 * and the set's accumulators, posts opening balances and runs the journal, then applies the set
 * and builds one page per chosen group of accounts. WorksheetStatement splits the worksheet's
 * moves into sections and pages of at most six columns. ParameterPrint lists every parameter on a
 * single page.
 */
#include "allocations/allocated_reports.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/errors.h"
#include "core/format.h"
#include "reports/model/account_list.h"
#include "reports/model/message_sources.h"

namespace mb::allocations {

namespace st = reports::statements;
using model::TAbstractMirabookAccount;

namespace {

// The accumulator name under which actual activity is registered and later read back for every
// statement amount.
constexpr const char* kActual = "Actual Activity";

// A page's account filter: a negative fund or cost center group leaves that dimension unfiltered,
// so a group built from a caption alone holds every account.
struct Group {
  std::string caption;
  int64_t fund = -1;
  int64_t costCenterGroup = -1;
  bool Holds(const TAbstractMirabookAccount& a) const {
    return (fund < 0 || a.Fund().Handle() == fund) &&
           (costCenterGroup < 0 || a.CostCenterGroup().Handle() == costCenterGroup);
  }
};

// The amount, when given, becomes the line's only entry in amounts; a line built without one
// carries no amounts.
st::StatementLine Line(st::LineStyle style, int indent, std::string caption,
                       std::optional<Money> amount = std::nullopt, int category = 0) {
  st::StatementLine l;
  l.style = style;
  l.indent = indent;
  l.caption = std::move(caption);
  l.category = category;
  if (amount) l.amounts.push_back(*amount);
  return l;
}

// Looks only at level-1 segments and matches the name ignoring case, the masked number text or the
// plain number; the first match in load order wins, and null means no fund matched.
const model::TMirabookSegment* FindFund(model::TMirabookAccountList& list, const std::string& f) {
  for (const model::TMirabookSegment* s : list.Segments().InLoadOrder()) {
    if (s->Level() != 1) continue;
    if (EqualsNoCase(s->Name(), f) || s->NumberText() == f ||
        (!f.empty() && std::to_string(s->Number()) == f))
      return s;
  }
  return nullptr;
}

struct GridLayoutFlags {
  bool value;
  bool weight;
};

}  // namespace

// The ending date is required and a start date, when given, must not follow it; both are refused
// with a statement message before anything loads.
AllocatedReports BuildAllocatedStatement(company::CompanyServices& services, TPostCostsSet* set,
                                         const AllocatedStatementOptions& o) {
  if (o.to.IsEmpty()) throw st::StatementMessage("You must enter the ending date.");
  if (!o.from.IsEmpty() && o.from > o.to)
    throw st::StatementMessage("Start Date must be less than or equal to End Date");
  model::TNewAccumulatorController registry;
  model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  list.LoadAccounts();

  const model::TMirabookSegment* fund = nullptr;
  if (set) {
    // An empty fund option falls back to the set's own fund name; without a set no fund is looked
    // up and none is needed.
    const std::string wanted = o.fund.empty() ? set->fundName : o.fund;
    fund = FindFund(list, wanted);
    if (!fund) throw Error(Sprintf("There is no fund \"%s\" to allocate in", wanted));
  }

  auto params = model::TAbstractFinancialParams::MakeNew(1);
  params->company = model::RunCompany::Of(services);
  params->startDate = o.from;
  params->endDate = o.to;
  params->SetOption(model::kExplicitDateRange, !o.from.IsEmpty());
  params->SetOption(model::kShowZeroLines, o.showZero);
  // Registered before the run so the journal run fills it; the range starts at the parameters'
  // effective start, not necessarily the given start date.
  registry.Register(kActual, {params->EffectiveStart(), o.to});
  if (set) RegisterParameterAccumulators(*set, o.rules, registry);
  // Opening balances are posted before the journal run so the accumulators start from them.
  list.PostOpeningBalances(*params);
  model::JournalSource journal(services.CompanyDb());
  list.Run(journal, *params);

  AllocatedReports out;
  if (set) {
    // The set is applied only after the actual run, so its worksheet works from the loaded
    // balances.
    out.worksheet =
        ApplyAllocationSet(*set, list, fund->Handle(), fund->Name(), params->PeriodCaption());
  }
  // Makes actual activity the current accumulator again for the lines built below.
  registry.SetCurrentAccumulator(kActual);

  std::vector<Group> groups;
  // Page order: organization totals, then funds by number, then cost center groups by key.
  if (o.organizationTotals) groups.push_back({"Organization Totals"});
  std::vector<const model::TMirabookSegment*> funds;
  for (const model::TMirabookSegment* s : list.Segments().InLoadOrder())
    if (s->Level() == 1 && s->OwnHandle() == s->Handle()) funds.push_back(s);
  std::sort(funds.begin(), funds.end(), [](auto* a, auto* b) { return a->Number() < b->Number(); });
  if (o.byFund)
    for (auto* f : funds) groups.push_back({"Fund: " + f->NumberNameText(), f->Handle()});
  if (o.byCostCenterGroup) {
    std::vector<const model::TqxCostCenterGroup*> gs;
    std::set<int64_t> used;
    // A cost center group gets a page only when at least one account uses it and its key is not
    // empty.
    for (const auto& a : list.Accounts()) used.insert(a->CostCenterGroup().Handle());
    for (const auto& g : list.Segments().Groups())
      if (used.count(g->Handle()) && !KeyOfGroup(*g).empty()) gs.push_back(g.get());
    std::sort(gs.begin(), gs.end(),
              [](auto* a, auto* b) { return KeyOfGroup(*a) < KeyOfGroup(*b); });
    for (auto* g : gs)
      groups.push_back({"Cost Center Group: " + g->NumberNameText(), -1, g->Handle()});
  }

  st::Statement& s = out.statement;
  s.kind = st::StatementKind::RevenueExpenses;
  s.templateName = "pprRevenueStatement";
  s.title = params->Title();
  s.dateRange = params->PeriodCaption();
  if (set) s.setInfo = "Allocation set: " + set->setName + " (" + fund->NumberNameText() + ")";
  int index = 0;
  for (const Group& g : groups) {
    // The filter captures the group by reference, so it is cleared after the loop before the
    // groups go out of scope.
    params->accountFilter = [&g](const TAbstractMirabookAccount& a) { return g.Holds(a); };
    std::vector<const model::TObjectCodeOutput*> revenue, expense;
    const auto lines = list.BuildLines(*params);
    for (const auto& l : lines) {
      if (!model::TMirabookAccountList::LinePrints(*params, l)) continue;
      // Only type codes 7 and 8 are printed, as revenue and expense; lines of any other type are
      // skipped.
      const int type = l.account->TypeCode();
      if (type == 7) revenue.push_back(&l);
      if (type == 8) expense.push_back(&l);
    }
    st::StatementPage page;
    page.printIndex = index++;
    page.subHeading = g.caption;
    page.columnTitles = {"Amount"};
    Money totals[2];
    int k = 0;
    for (const auto* part : {&revenue, &expense}) {
      // Categories 1800 and 1900 give the revenue and expense blocks their captions and tag every
      // line of the block.
      const int category = k == 0 ? 1800 : 1900;
      page.lines.push_back(
          Line(st::LineStyle::Caption, 0, model::BreakCaption(category), {}, category));
      for (const auto* l : *part) {
        // Revenue amounts are negated and expense amounts kept; with revenue read as -500 and
        // expense as 300 the page prints 500 and 300 and the excess line shows 200.
        const Money m = l->AmountForDisplay(registry, kActual) * (k == 0 ? -1 : 1);
        st::StatementLine d =
            Line(st::LineStyle::Detail, 1, l->Caption(o.showNumbers), m, category);
        d.objectCode = l->objectCode ? l->objectCode->Number() : 0;
        page.lines.push_back(std::move(d));
        totals[k] += m;
      }
      page.lines.push_back(Line(st::LineStyle::Subtotal, 0,
                                "Total " + model::BreakCaption(category), totals[k], category));
      ++k;
    }
    page.lines.push_back(Line(st::LineStyle::Total, 0,
                              "Excess (Deficiency) of Revenue over Expenses",
                              totals[0] - totals[1]));
    s.pages.push_back(std::move(page));
  }
  params->accountFilter = nullptr;
  // When no grouping option is chosen no page is built and this message is thrown instead of an
  // empty statement.
  if (s.pages.empty()) throw st::StatementMessage("There is no data to print");
  return out;
}

st::Statement WorksheetStatement(const WorksheetReport& w, CrossTab kind) {
  st::Statement s;
  s.kind = st::StatementKind::RevenueExpenses;
  s.templateName = kind == CrossTab::AllocatedFrom ? "pprAllocatedFrom" : "pprAllocatedTo";
  s.title = kind == CrossTab::AllocatedFrom ? "Allocation Worksheet: Allocated From"
                                            : "Allocation Worksheet: Allocated To";
  s.dateRange = w.periodText;
  s.setInfo = "Allocation set: " + w.setName;
  s.landscape = true;

  // One section per pool centre (From) or one for all (To).
  std::map<std::string, std::vector<const WorksheetMove*>> sections;
  // Allocated From keys a section by each pool centre; Allocated To puts every move in one
  // section; the map keeps sections sorted by heading.
  for (const auto& m : w.moves)
    sections[kind == CrossTab::AllocatedFrom ? "Allocated from " + m.primaryCenterDisplay
                                             : std::string("Allocated to")]
        .push_back(&m);
  // Without any moves one placeholder page is returned so the report still prints.
  if (sections.empty()) {
    st::StatementPage empty;
    empty.subHeading = "Nothing was allocated";
    empty.columnTitles = {"Total"};
    empty.lines.push_back(Line(st::LineStyle::Caption, 0, "Nothing was allocated"));
    s.pages.push_back(std::move(empty));
    return s;
  }
  constexpr size_t kPerPage = 6;
  int index = 0;
  for (const auto& [heading, moves] : sections) {
    std::vector<std::string> centers;
    // Rows are keyed by object code and name, so they print sorted by code; amounts for the same
    // code and benefiting centre are summed.
    std::map<std::pair<int64_t, std::string>, std::map<std::string, Money>> cells;
    for (const WorksheetMove* m : moves) {
      if (std::find(centers.begin(), centers.end(), m->benefittingCenterDisplay) == centers.end())
        centers.push_back(m->benefittingCenterDisplay);
      cells[{m->objectCode, m->objectCodeName}][m->benefittingCenterDisplay] += m->allocatedAmount;
    }
    std::sort(centers.begin(), centers.end());
    std::vector<std::string> columns = centers;
    columns.push_back("Total");
    // Columns go six to a page with Total last; 8 centres plus Total make pages of 6 and 3
    // columns, and the row total is computed over every centre whatever the page.
    for (size_t first = 0; first < columns.size(); first += kPerPage) {
      const size_t last = std::min(columns.size(), first + kPerPage);
      st::StatementPage page;
      page.printIndex = index++;
      page.subHeading = heading;
      page.columnTitles.assign(columns.begin() + first, columns.begin() + last);
      std::vector<Money> columnTotals(last - first);
      for (const auto& [code, row] : cells) {
        st::StatementLine l = Line(st::LineStyle::Detail, 0, code.second);
        l.objectCode = code.first;
        Money rowTotal;
        for (const auto& [c, m] : row) rowTotal += m;
        for (size_t c = first; c < last; ++c) {
          // The Total column is recognised by its name and its last position, so a centre that
          // happens to be named "Total" still reads its own cell.
          const Money v = columns[c] == "Total" && c + 1 == columns.size()
                              ? rowTotal
                              : (row.count(columns[c]) ? row.at(columns[c]) : Money());
          l.amounts.push_back(v);
          // Column totals are kept per page, indexed from the page's first column.
          columnTotals[c - first] += v;
        }
        page.lines.push_back(std::move(l));
      }
      st::StatementLine total = Line(st::LineStyle::Total, 0, "Total");
      for (Money m : columnTotals) total.amounts.push_back(m);
      page.lines.push_back(std::move(total));
      s.pages.push_back(std::move(page));
    }
  }
  return s;
}

// Builds one page with a caption line per parameter, followed by its method, pool centre, area and
// benefiting centres.
st::Statement ParameterPrint(const TPostCostsSet& set) {
  st::Statement s;
  s.templateName = "pprAllocationParameters";
  s.title = "Cost Allocation Set: " + set.setName;
  s.dateRange = set.fundName.empty() ? std::string() : "Fund: " + set.fundName;
  st::StatementPage page;
  page.subHeading = "Parameters";
  page.columnTitles = {"Value", "Factor"};
  for (const auto& p : set.parameters) {
    const TAbstractMethod& m = *p.method;
    page.lines.push_back(Line(st::LineStyle::Caption, 0, p.Description()));
    page.lines.push_back(Line(st::LineStyle::Detail, 1, std::string("Method: ") + m.Name()));
    page.lines.push_back(
        Line(st::LineStyle::Detail, 1, "Allocated Cost Center: " + set.KeyOf(m.poolGroup)));
    page.lines.push_back(
        Line(st::LineStyle::Detail, 1, std::string("To be allocated: ") + AreaText(m.area)));
    // The designator line needs a method that takes a designator and at least one instruction; it
    // shows the first instruction's designator.
    if (TMethodFactory::NeedsDesignator(m.Name()) && !m.instructions.empty())
      page.lines.push_back(Line(st::LineStyle::Detail, 1,
                                "Allocation Designator: " + m.instructions[0].accountDesignator));
    // Methods 3, 4 and 6 show the Value column and only method 6 shows Factor; a factor prints
    // only when its weight is positive.
    const GridLayoutFlags flags{m.Number() == 3 || m.Number() == 4 || m.Number() == 6,
                                m.Number() == 6};
    Money total;
    for (const auto& i : m.instructions) {
      st::StatementLine l =
          Line(st::LineStyle::Detail, 2,
               "Benefiting Cost Center: " +
                   (i.costCenterGroup.empty() ? set.KeyOf(i.benefittingGroup) : i.costCenterGroup));
      l.amounts.push_back(flags.value ? std::optional<Money>(i.value) : std::nullopt);
      l.amounts.push_back(flags.weight && i.weight > 0
                              ? std::optional<Money>(Money::RoundedFromDouble(i.weight))
                              : std::nullopt);
      total += i.value;
      page.lines.push_back(std::move(l));
    }
    // Values are summed for every method, but the total prints only where the Value column shows,
    // with an empty Factor cell.
    if (flags.value) {
      st::StatementLine t = Line(st::LineStyle::Subtotal, 1, "Total of Values", total);
      t.amounts.push_back(std::nullopt);
      page.lines.push_back(std::move(t));
    }
  }
  s.pages.push_back(std::move(page));
  return s;
}

}  // namespace mb::allocations
