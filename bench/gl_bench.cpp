// The general ledger activity report on the large books (make_large_books): the busiest
// account over its busiest year, and every account for one month. Each figure is the
// report's data built as the preview receives it (lines, rows and the report), wall clock,
// the first run of the process and the best of RUNS (default 3).
//
//   build/bench/bench_gl DIR [MONTH yyyy-mm] [RUNS]
//
// DIR is the data root given to make_large_books. Run it under the build lock:
//   flock /tmp/mirabook-build.lock build/bench/bench_gl /tmp/large1m
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "reports/gl_activity.h"
#include "store/statement.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Figure {
  double first = 0, best = 1e18;
  double bestLines = 0;  // of the best run: the lines alone (BuildGlActivity)
  size_t lines = 0;
};

Figure Measure(company::CompanyServices& services, const reports::GlActivityOptions& o, int runs) {
  Figure f;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    const auto report = reports::GlActivityReport(services, o);
    const double ms = Ms(start);
    start = Clock::now();
    const auto gl = reports::BuildGlActivity(services, o);
    const double lines = Ms(start);
    if (r == 0) f.first = ms;
    if (ms < f.best) {
      f.best = ms;
      f.bestLines = lines;
    }
    f.lines = static_cast<size_t>(report->Source().RowCount());
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_gl DIR [MONTH yyyy-mm] [RUNS]\n");
    return 2;
  }
  const std::string month = argc > 2 ? argv[2] : "2026-06";
  const int runs = argc > 3 ? std::stoi(argv[3]) : 3;
  try {
    bench::BenchBooks books(argv[1], true);
    company::CompanyServices& services = books.Services();
    store::Database& db = services.CompanyDb();
    // The busiest account-year, counted from the period balances.
    store::Statement s(db,
                       "SELECT \"FKey_AccountNumber\", \"Month\" / 100, sum(\"DebitRows\" + "
                       "\"CreditRows\") FROM \"JournalPeriodBalance\" WHERE \"Month\" > 0 GROUP "
                       "BY 1, 2 ORDER BY 3 DESC LIMIT 1");
    if (!s.Step()) throw Error("The books hold no journal rows.");
    const int64_t account = s.ColumnInt(0);
    const int year = static_cast<int>(s.ColumnInt(1));
    const int64_t rows = s.ColumnInt(2);
    std::string shown;
    for (const auto& a : reports::GlAccounts(services))
      if (a.handle == account) shown = a.number;

    reports::GlActivityOptions one;
    one.start = Date::Ymd(year, 1, 1);
    one.end = Date::Ymd(year, 12, 31);
    one.fromAccount = one.toAccount = shown;
    const Figure a = Measure(services, one, runs);
    std::printf(
        "account %s over %d (%lld journal rows): %zu lines, first %.1f ms, best %.1f ms (lines "
        "alone %.1f ms)\n",
        shown.c_str(), year, static_cast<long long>(rows), a.lines, a.first, a.best, a.bestLines);

    const int y = std::stoi(month.substr(0, 4)), m = std::stoi(month.substr(5, 2));
    reports::GlActivityOptions all;
    all.start = Date::Ymd(y, m, 1);
    all.end = all.start.AddMonths(1).AddDays(-1);
    const Figure b = Measure(services, all, runs);
    std::printf(
        "every account for %s: %zu lines, first %.1f ms, best %.1f ms (lines alone %.1f ms)\n",
        month.c_str(), b.lines, b.first, b.best, b.bestLines);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_gl: %s\n", e.what());
    return 1;
  }
  return 0;
}
