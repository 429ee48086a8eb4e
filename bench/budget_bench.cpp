// A budget comparison by fund (10 print groups, organisation totals off) for one fiscal year
// on the large books (make_large_books): built on the account model and laid out with the
// real fonts; wall clock, best of RUNS (default 3). Books without a budget for YEAR first get
// one for every active revenue and expense account (twelve months from the account's handle,
// DBCRAdjust -1 for revenue, +1 for expense), written in one write scope and kept.
//
//   build/bench/bench_budget DIR [YEAR] [RUNS]
//
// DIR is the data root given to make_large_books. Run it under the build lock:
//   flock /tmp/mirabook-build.lock build/bench/bench_budget /tmp/large1m
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "reports/budget/budget_report.h"
#include "store/database.h"
#include "store/schema.h"

namespace {

using namespace mb;
namespace bg = reports::budget;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A budget row per revenue and expense account that has none for the year; returns how many.
int64_t AddBudgets(company::CompanyServices& services, int year) {
  store::Database& db = services.CompanyDb();
  const int64_t revenueStart = services.Definitions().Range(7).start;
  const int64_t expenseStart = services.Definitions().Range(8).start;
  store::WriteScope scope(db);
  db.Execute(
      "INSERT INTO \"qxBudgets_V1\" (\"hAccountNumber\", \"Year\", \"Total\", \"Jan\", \"Feb\", "
      "\"Mar\", \"Apr\", \"May\", \"Jun\", \"Jul\", \"Aug\", \"Sep\", \"Oct\", \"Nov\", \"Dec\", "
      "\"DBCRAdjust\") "
      "SELECT c.\"KAccountNumber\", :y, 12 * (1000000 + (c.\"KAccountNumber\" % 97) * 10000), "
      "1000000 + (c.\"KAccountNumber\" % 97) * 10000, 1000000 + (c.\"KAccountNumber\" % 97) * "
      "10000, 1000000 + (c.\"KAccountNumber\" % 97) * 10000, 1000000 + (c.\"KAccountNumber\" % "
      "97) * 10000, 1000000 + (c.\"KAccountNumber\" % 97) * 10000, 1000000 + "
      "(c.\"KAccountNumber\" % 97) * 10000, 1000000 + (c.\"KAccountNumber\" % 97) * 10000, "
      "1000000 + (c.\"KAccountNumber\" % 97) * 10000, 1000000 + (c.\"KAccountNumber\" % 97) * "
      "10000, 1000000 + (c.\"KAccountNumber\" % 97) * 10000, 1000000 + (c.\"KAccountNumber\" % "
      "97) * 10000, 1000000 + (c.\"KAccountNumber\" % 97) * 10000, "
      "CASE WHEN s.\"SegmentNumber\" < :e THEN -1 ELSE 1 END "
      "FROM \"qxCOAInfo_V1\" c JOIN \"Segments\" s ON s.\"PKey_Segment\" = c.\"Object Code\" "
      "WHERE s.\"SegmentNumber\" >= :r AND NOT COALESCE(c.\"IsInActive\", 0) AND NOT EXISTS "
      "(SELECT 1 FROM \"qxBudgets_V1\" b WHERE b.\"hAccountNumber\" = c.\"KAccountNumber\" AND "
      "b.\"Year\" = :y)",
      {{"y", Value(year)}, {"r", Value(revenueStart)}, {"e", Value(expenseStart)}});
  const int64_t added = db.ScalarValue("SELECT changes()").AsInteger();
  scope.Commit();
  return added;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_budget DIR [YEAR] [RUNS]\n");
    return 2;
  }
  const int year = argc > 2 ? std::stoi(argv[2]) : 2026;
  const int runs = argc > 3 ? std::stoi(argv[3]) : 3;
  render::OffscreenGui gui;
  bench::BenchBooks books(argv[1], true);
  company::CompanyServices& services = books.Services();
  // Books whose generator left the period balances empty get them from their journal, as the
  // upgrade step does for books made before the engine kept them.
  store::Database& db = services.CompanyDb();
  if (db.ScalarValue("SELECT count(*) FROM \"JournalPeriodBalance\"").AsInteger() == 0) {
    store::WriteScope scope(db);
    schema::RefillPeriodBalances(db, 909999999);
    scope.Commit();
    std::printf("period balances refilled from the journal\n");
  }
  const int64_t added = AddBudgets(services, year);
  const int64_t rows =
      services.CompanyDb().ScalarValue("SELECT count(*) FROM \"qxBudgets_V1\"").AsInteger();
  std::printf("budget rows: %lld (%lld added for %d)\n", static_cast<long long>(rows),
              static_cast<long long>(added), year);

  bg::BudgetOptions o;
  o.kind = bg::BudgetKind::Comparison;
  o.period = bg::BudgetPeriod::YearToDate;
  o.to = services.FirstDayOfFiscalYear(year).AddMonths(12).AddDays(-1);
  o.organizationTotals = false;
  o.byFund = true;
  double best = 1e18, bestBuild = 0, bestLayout = 0;
  size_t groups = 0, pages = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    const bg::BudgetReport report = bg::BuildBudgetReport(services, o);
    const double built = Ms(start);
    const auto laidOut = render::LayOut(*bg::BudgetReportForPrint(report, services.CompanyName()));
    const double total = Ms(start);
    if (total < best) {
      best = total;
      bestBuild = built;
      bestLayout = total - built;
    }
    groups = report.groups.size();
    pages = laidOut.pages.size();
  }
  std::printf("%-28s %10s %10s %10s %6s %6s\n", "report", "build ms", "layout ms", "total ms",
              "groups", "pages");
  std::printf("%-28s %10.1f %10.1f %10.1f %6zu %6zu\n", "budget comparison by fund", bestBuild,
              bestLayout, best, groups, pages);
  return 0;
}
