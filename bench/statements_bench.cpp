// Every financial statement of one fiscal year on the large books (make_large_books), by
// fund (10 print groups, organisation totals off), each built and laid out with the real
// fonts; wall clock per statement, best of RUNS (default 3).
//
//   build/bench/bench_statements DIR [YEAR] [RUNS]
//
// DIR is the data root given to make_large_books. Run it under the build lock:
//   flock /tmp/mirabook-build.lock build/bench/bench_statements /tmp/large1m
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/model/account_list.h"
#include "reports/statements/financial_statements.h"

namespace {

using namespace mb;
namespace st = reports::statements;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A cash-flow arrangement by account class, as a set would make it: the banks (object codes
// that control the bank register) as cash.
st::CashFlowGroups ClassGroups(company::CompanyServices& services) {
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  list.LoadAccounts();
  st::CashFlowGroups g;
  for (const auto* s : list.Segments().InLoadOrder()) {
    if (s->Level() != 5) continue;
    int group = -1;
    switch (s->ObjectCodeType()) {
      case 0:
        group = s->ControlsJournal() == 1 ? 13 : 4;
        break;
      case 1:
        group = 8;
        break;
      case 2:
        group = 9;
        break;
      case 3:
        group = 7;
        break;
      case 4:
        group = 10;
        break;
      case 6:
        group = 12;
        break;
      default:
        break;
    }
    if (group >= 0) g.objectCodes[group].push_back(s->Handle());
  }
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_statements DIR [YEAR] [RUNS]\n");
    return 2;
  }
  const int year = argc > 2 ? std::stoi(argv[2]) : 2026;
  const int runs = argc > 3 ? std::stoi(argv[3]) : 3;
  render::OffscreenGui gui;
  bench::BenchBooks books(argv[1], true);
  company::CompanyServices& services = books.Services();
  const st::CashFlowGroups cashFlow = ClassGroups(services);

  const st::StatementKind kinds[] = {
      st::StatementKind::BalanceSheet,       st::StatementKind::FundBalance,
      st::StatementKind::ChangesInNetAssets, st::StatementKind::RevenueExpenses,
      st::StatementKind::FunctionalExpenses, st::StatementKind::CashFlow,
      st::StatementKind::Activities};
  std::printf("%-24s %10s %10s %10s %6s %6s\n", "statement", "build ms", "layout ms", "total ms",
              "groups", "pages");
  for (const st::StatementKind kind : kinds) {
    st::StatementOptions o;
    o.kind = kind;
    o.from = Date::Ymd(year, 1, 1);
    o.to = Date::Ymd(year, 12, 31);
    o.organizationTotals = false;
    o.byFund = true;
    o.landscape = true;
    if (kind == st::StatementKind::CashFlow) o.cashFlow = cashFlow;
    double best = 1e18, bestBuild = 0, bestLayout = 0;
    size_t groups = 0;
    int pages = 0;
    for (int r = 0; r < runs; ++r) {
      const auto start = Clock::now();
      const st::Statement s = st::BuildStatement(services, o);
      const double built = Ms(start);
      const auto report = st::StatementReport(s, services.CompanyName());
      const auto laidOut = render::LayOut(*report);
      const double total = Ms(start);
      if (total < best) {
        best = total;
        bestBuild = built;
        bestLayout = total - built;
      }
      groups = s.pages.size();
      pages = static_cast<int>(laidOut.pages.size());
    }
    std::printf("%-24s %10.1f %10.1f %10.1f %6zu %6d\n", st::KindName(kind), bestBuild, bestLayout,
                best, groups, pages);
  }
  return 0;
}
