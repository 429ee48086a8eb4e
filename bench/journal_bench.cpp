// The posting engine on books of ten funds: a durable save, a journal import, loading a
// stored transaction and building a register's navigator list.
//
//   build/bench/bench_journal --benchmark_counters_tabular=true
//
// Every save commits with synchronous=FULL, as the program does: each posted transaction is
// on disk before the save returns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_books.h"
#include "journal/journal_import.h"
#include "journal/posting.h"
#include "store/mem_table.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

std::filesystem::path Root(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("mirabook-bench-journal-" + name);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

// One 5-line check over three funds per save, each its own durable commit.
void BM_SaveCheck(benchmark::State& state) {
  bench::BenchBooks books(Root("save"));
  journal::JournalPoster poster(books.Services());
  std::vector<double> ms;
  int64_t i = 0;
  for (auto _ : state) {
    journal::PreparedPosting p;
    if (!poster.Prepare(bench::BenchBooks::Check(i++), p).empty())
      state.SkipWithError("bad request");
    const auto start = Clock::now();
    const int64_t h = poster.Post(p);
    const auto end = Clock::now();
    if (h == 0) state.SkipWithError("refused");
    const double elapsed = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  std::filesystem::remove_all(Root("save"));
}
BENCHMARK(BM_SaveCheck)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

// The books of 100,000 checks the later benchmarks read; made by the import benchmark.
std::unique_ptr<bench::BenchBooks> large;

// import journal of 100,000 checks: reading the file, checking every transaction and
// posting them all in one write scope.
void BM_ImportJournal(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string csv = bench::BenchBooks::JournalCsv(0, count);
  for (auto _ : state) {
    state.PauseTiming();
    large.reset();
    large = std::make_unique<bench::BenchBooks>(Root("large"));
    NullProgress quiet;
    state.ResumeTiming();
    const auto r = journal::ImportJournal(large->Services(), csv, quiet);
    if (!r.problems.empty()) state.SkipWithError(r.problems.front().Text().c_str());
    state.counters["rows"] = static_cast<double>(r.rows);
  }
  state.counters["transactions_per_s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportJournal)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

bench::BenchBooks& Large() {
  if (!large) {
    large = std::make_unique<bench::BenchBooks>(Root("large"));
    NullProgress quiet;
    journal::ImportJournal(large->Services(), bench::BenchBooks::JournalCsv(0, 100000), quiet);
  }
  return *large;
}

// Loading a stored check into the datasets of an entry module.
void BM_LoadTransaction(benchmark::State& state) {
  auto& books = Large();
  journal::JournalPoster poster(books.Services());
  poster.Engine().ControlFields.AccountNumber = "hControl";
  poster.Engine().ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
  poster.Engine().DetailFields.AccountNumber = "hAccount";
  int64_t k = 0;
  for (auto _ : state) {
    // Checks and their fund balancing alternate: every second handle is a check.
    poster.Engine().LoadTransaction(950000000 + 2 * ((k++ * 7919) % 100000));
  }
  poster.Lines().First();
  if (poster.Lines().RecordCount() == 0) state.SkipWithError("nothing loaded");
}
BENCHMARK(BM_LoadTransaction)->Unit(benchmark::kMicrosecond);

// The navigator list of the check register (100,000 checks): every check of the class
// range (arg 0) or the checks drawn on one bank account (arg 1).
void BM_NavigatorList(benchmark::State& state) {
  auto& books = Large();
  journal::TqxSrcJrnl engine(books.Services());
  engine.OpenJournal();
  engine.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
  engine.ControlFields.SetJournalClass(journal::TJrnlEnum::jeCDCHECK);
  if (state.range(0) == 1) {
    const int64_t bank = books.Services()
                             .CompanyDb()
                             .ScalarValue(
                                 "SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE "
                                 "\"AccountNumber\" = '011001010'")
                             .AsInteger();
    engine.SetNavigationAccount(bank);
  }
  size_t size = 0;
  for (auto _ : state) {
    engine.Navigator().Refresh();
    size = engine.Navigator().List().size();
  }
  state.counters["transactions"] = static_cast<double>(size);
}
BENCHMARK(BM_NavigatorList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
