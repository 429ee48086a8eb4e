// The budget reports: budget comparison (actual against budget, with variances) and budget
// data (the budget amounts alone), for a month and the year to date, the year to date
// only, the whole year, or a custom date range, printed per organisation, fund and cost
// centre. They run on the account model:
//
//   1. Register "Actual Activity" (the period) and "Actual Activity YTD" (fiscal-year start
//      to the end), and one hidden line per month of the fiscal year when the chart is
//      asked for; post the opening balances and read the journal.
//   2. Disable the actual lines, register "Budgetary Activity" (the period), "Budgetary
//      Activity YTD" and "Annual Budget" (the whole fiscal year, or years, up to the end of
//      the fiscal year that holds the end date), and pour the budget table; enable the
//      actual lines again.
//   3. Per print group and object code one output row (the fields of BudgetLine), in the
//      accounts' normal sign: a revenue budget stored with DBCRAdjust -1 and revenue of the
//      same amount give a variance of 0. The fields ending in Adj hold the same amounts in
//      display sign (debit-positive).
//
// Variance = budget - actual (period and year to date); remaining = annual budget - year-to-
// date actual. The builder is a function of a loaded account list, so a caller that moves
// amounts between accounts (allocated budgets) runs it on its own list through the hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/money.h"
#include "reports/model/account_list.h"
#include "reports/model/financial_params.h"
#include "reports/report.h"
#include "reports/statements/statement.h"
#include "store/mem_table.h"

namespace mb::reports::budget {

inline constexpr const char* kActualActivity = "Actual Activity";
inline constexpr const char* kActualActivityYtd = "Actual Activity YTD";
inline constexpr const char* kBudgetaryActivity = "Budgetary Activity";
inline constexpr const char* kBudgetaryActivityYtd = "Budgetary Activity YTD";
inline constexpr const char* kAnnualBudget = "Annual Budget";

enum class BudgetKind { Comparison, Data };
// Month: the month of the end date and the year to date ("Period and Year to Date");
// YearToDate: the year to date only; Annual: the year's budget against the year to date;
// Custom: from..to ("Custom Date Range").
enum class BudgetPeriod { Month, YearToDate, Annual, Custom };

// The report type of the account model: comparison 5 (year to date, annual), 4 (month), 6
// (custom); data 7, 3, 8.
int ReportType(BudgetKind kind, BudgetPeriod period);
const char* KindName(BudgetKind kind);        // "comparison", "data"
const char* PeriodName(BudgetPeriod period);  // "month", "ytd", "annual", "custom"
std::optional<BudgetKind> KindFromName(const std::string& name);
std::optional<BudgetPeriod> PeriodFromName(const std::string& name);

struct BudgetOptions {
  BudgetKind kind = BudgetKind::Comparison;
  BudgetPeriod period = BudgetPeriod::Month;
  Date from;  // the custom range's first day
  Date to;
  bool organizationTotals = true;
  bool byFund = false;
  std::array<bool, 3> byCostCenter{};
  std::vector<int64_t> funds;        // segment handles; empty: every fund
  std::vector<int64_t> costCenters;  // segment handles; empty: every cost centre
  bool showZero = false;
  bool showNumbers = false;
  bool round = false;
  bool percentages = false;  // each amount's percent of its category's total
  bool months = false;       // gather the monthly amounts the chart draws
  std::string setName;       // a segment set's exclusions apply
};

// The dates of a run.
struct BudgetDates {
  Date periodStart, periodEnd;
  Date yearStart;  // the start of the fiscal year that holds the period's start
  Date yearEnd;    // the end of the fiscal year that holds the period's end
};
// Throws statements::StatementMessage for a missing or reversed range.
BudgetDates DatesOf(const BudgetOptions& o, const model::RunCompany& company);

// One output row (an object code of a print group).
struct BudgetLine {
  int pass = 0;      // the print group's index
  int category = 0;  // 1800 revenue, 1900 expense
  int64_t objectCode = 0;
  std::string objectCodeName;
  bool debitNormal = true;
  Money prdActual, prdBudget, ytdActual, ytdBudget, annualBudget;

  // Display sign: kept for debit-normal lines, negated for credit-normal ones.
  Money Adj(Money m) const { return debitNormal ? m : -m; }
  Money PrdVariance() const { return prdBudget - prdActual; }
  Money YtdVariance() const { return ytdBudget - ytdActual; }
  Money AnnualRemaining() const { return annualBudget - ytdActual; }
};

// The twelve months of the fiscal year that holds the end date, for the chart.
struct BudgetMonth {
  Date first;  // the month's first day
  Money revenueActual, revenueBudget, expenseActual, expenseBudget;
  bool actualKnown = false;  // the month starts on or before the end date
};

struct BudgetGroup {
  int printIndex = 0;
  std::string heading;  // "Organization Totals", "Fund: 01 General Fund", ...
  std::string column;   // its short name: "Total", "01 General Fund", ...
  std::vector<BudgetLine> lines;
  std::vector<BudgetMonth> months;  // empty unless asked for
};

struct BudgetReport {
  BudgetKind kind = BudgetKind::Comparison;
  BudgetPeriod period = BudgetPeriod::Month;
  int reportType = 4;
  std::string title;      // "Budget Comparison" / "Budget Data"
  std::string dateRange;  // the period caption
  std::string setInfo;
  BudgetDates dates;
  bool wholeDollars = false;
  bool showNumbers = false;
  bool percentages = false;
  std::vector<BudgetGroup> groups;

  const BudgetGroup* Group(const std::string& heading) const;
};

// What a caller may do to the run on the way: after the accumulators are registered (an
// allocation registers its own), and before the lines are built (apply the allocation).
struct BudgetRunHooks {
  std::function<void(model::TMirabookAccountList&, model::TBudgetParams&)> afterRegister;
  std::function<void(model::TMirabookAccountList&, model::TBudgetParams&)> beforeLines;
};

// The report on a loaded account list (segments and accounts loaded). levelNames are the
// company's cost-centre level names; excluded segment handles come from a set.
BudgetReport BuildBudgetReport(model::TMirabookAccountList& list, store::Database& books,
                               const model::RunCompany& company,
                               const std::array<std::string, 3>& levelNames, const BudgetOptions& o,
                               const std::vector<int64_t>& excluded = {},
                               const BudgetRunHooks& hooks = {});
// The report on the open company's books. Throws statements::StatementMessage for what the
// screens show in an information box ("There is no data to print", a range, a set).
BudgetReport BuildBudgetReport(company::CompanyServices& services, const BudgetOptions& o);

// The columns a report prints: a field name of BudgetRows and its title.
struct BudgetColumn {
  std::string field;  // "prdActual", "cprdVariance", ...
  std::string title;  // "Period\nActual", ...
};
std::vector<BudgetColumn> ColumnsOf(BudgetKind kind, BudgetPeriod period);

// The rows (mdBR): Pass, PrintGroup, Category, cCategoryStr, ObjectCode, ObjectCodeName and
// the amounts prdActual ... AnnualBudgetAdj with the calculated variances and remainders.
std::shared_ptr<store::MemTable> BudgetRows(const BudgetReport& r);

// The report as a statement (captions, detail lines, category totals and the excess line
// per print group) for the report engine's layout.
statements::Statement AsStatement(const BudgetReport& r);
std::shared_ptr<Report> BudgetReportForPrint(const BudgetReport& r, const std::string& company);

// The report as JSON: its texts and, per print group, every row's fields as numbers.
std::string BudgetJson(const BudgetReport& r, const std::string& company);

}  // namespace mb::reports::budget
