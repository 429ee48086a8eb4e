// The control register of a bank account holding 100,000 checks of three expense lines each
// (300,000 journal rows on the account, each check with its memo row): loading, folding and
// completing every line, as the register window does before it shows the first one.
//
//   build/bench/bench_register --benchmark_counters_tabular=true
//
// The books are written once through the store (one prepared insert per row, one write
// scope) and reused by every iteration.
#include <benchmark/benchmark.h>

#include <memory>

#include "banking/control_register.h"
#include "bench/bench_books.h"
#include "core/format.h"
#include "store/database.h"
#include "store/statement.h"

namespace {

using namespace mb;

constexpr int64_t kChecks = 100000;

std::filesystem::path Root() {
  return std::filesystem::temp_directory_path() / "mirabook-bench-register";
}

int64_t AccountOf(company::CompanyServices& s, const std::string& shown) {
  for (const auto& e : s.ChartOfAccountsCache().Entries(s.CompanyDb(), s.Definitions(), false))
    if (e.accountNumberStr == shown) return e.handle;
  throw Error("no account " + shown);
}

std::unique_ptr<bench::BenchBooks> books;
int64_t bank = 0;

void MakeBooks() {
  books = std::make_unique<bench::BenchBooks>(Root());
  company::CompanyServices& s = books->Services();
  bank = AccountOf(s, "01-100-1010");
  const int64_t expenses[3] = {AccountOf(s, "01-100-6010"), AccountOf(s, "01-200-6100"),
                               AccountOf(s, "01-100-6200")};
  store::Database& db = s.CompanyDb();
  store::WriteScope scope(db);
  store::Statement row(db,
                       "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", "
                       "\"Amount\", \"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", "
                       "\"DateOfTransaction\", \"Reference\", \"Description\", \"Fkey_Name\", "
                       "\"Hkey_JournalClass\", \"Fkey_Journal\", \"FKey_Trans\") VALUES "
                       "(:p, :t, :a, :d, :c, :date, :r, 'Supplies', 0, 811000, 0, 0)");
  store::Statement info(db,
                        "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"Memo\") "
                        "VALUES (:t, 'Benchmark check')");
  int64_t pkey = 1000000000;
  for (int64_t i = 0; i < kChecks; ++i) {
    const int64_t t = 950000000 + i;
    const std::string date = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i % 720)).ToIso();
    const std::string ref = Sprintf("%d", 1000 + i);
    for (int k = 0; k < 3; ++k) {
      row.Reset();
      row.Bind("p", Value(pkey++));
      row.Bind("t", Value(t));
      row.Bind("a", Value(Money::FromCents(1000 + (i * 7919 + k * 31) % 90000)));
      row.Bind("d", Value(expenses[k]));
      row.Bind("c", Value(bank));
      row.Bind("date", Value(date));
      row.Bind("r", Value(ref));
      row.Run();
    }
    info.Reset();
    info.Bind("t", Value(t));
    info.Run();
  }
  scope.Commit();
}

void BM_ControlRegisterLoad(benchmark::State& state) {
  if (!books) MakeBooks();
  for (auto _ : state) {
    banking::TdmRegister reg(books->Services());
    if (!reg.Load(bank)) state.SkipWithError("account refused");
    state.counters["lines"] = reg.ShownCount();
    if (reg.ShownCount() != kChecks) state.SkipWithError("wrong line count");
  }
}
BENCHMARK(BM_ControlRegisterLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

// A filter change recomputes the running balance over every line shown.
void BM_ControlRegisterFilter(benchmark::State& state) {
  if (!books) MakeBooks();
  banking::TdmRegister reg(books->Services());
  reg.Load(bank);
  banking::RegisterFilter f;
  f.from = Date::Ymd(2026, 7, 1);
  for (auto _ : state) {
    reg.ApplyFilter(f);
    reg.ClearFilter();
  }
}
BENCHMARK(BM_ControlRegisterFilter)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
