// The journal register over 100,000 journal entries of two lines each, a third of them
// across funds with their fund-balancing entry: loading both tabs (grouping, memos, sorting)
// as the register window does before it shows the first line, and a change of the text
// filter over every line. The two register windows are measured from their creation to the
// first picture of their grid (offscreen): the journal register, and the control register of
// the bank that every entry credits (100,000 lines).
//
//   build/bench/bench_journal_register --benchmark_counters_tabular=true
//
// The books are written once through the store (one prepared insert per row, one write
// scope) and reused by every iteration.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <cstdlib>
#include <memory>

#include "banking/journal_register.h"
#include "bench/bench_books.h"
#include "core/format.h"
#include "store/database.h"
#include "store/statement.h"
#include "ui/banking/register_windows.h"

namespace {

using namespace mb;

constexpr int64_t kEntries = 100000;

std::filesystem::path Root() {
  return std::filesystem::temp_directory_path() / "mirabook-bench-journal-register";
}

int64_t AccountOf(company::CompanyServices& s, const std::string& shown) {
  for (const auto& e : s.ChartOfAccountsCache().Entries(s.CompanyDb(), s.Definitions(), false))
    if (e.accountNumberStr == shown) return e.handle;
  throw Error("no account " + shown);
}

std::unique_ptr<bench::BenchBooks> books;
int64_t fundBalancingEntries = 0;
int64_t bank = 0;

void MakeBooks() {
  books = std::make_unique<bench::BenchBooks>(Root());
  company::CompanyServices& s = books->Services();
  bank = AccountOf(s, "01-100-1010");
  const int64_t otherBank = AccountOf(s, "02-100-1010");
  const int64_t expenses[2] = {AccountOf(s, "01-100-6010"), AccountOf(s, "01-200-6100")};
  const int64_t otherExpense = AccountOf(s, "02-200-6100");
  store::Database& db = s.CompanyDb();
  store::WriteScope scope(db);
  store::Statement row(db,
                       "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", "
                       "\"Amount\", \"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", "
                       "\"DateOfTransaction\", \"Reference\", \"Description\", \"Fkey_Name\", "
                       "\"Hkey_JournalClass\", \"Fkey_Journal\", \"FKey_Trans\") VALUES "
                       "(:p, :t, :a, :d, :c, :date, :r, :text, 0, :class, 0, :source)");
  store::Statement info(db,
                        "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"Memo\") "
                        "VALUES (:t, :memo)");
  int64_t pkey = 1000000000;
  int64_t handle = 950000000;
  auto insert = [&](int64_t t, int64_t amount, int64_t debit, int64_t credit,
                    const std::string& date, const std::string& ref, const char* text, int64_t cls,
                    int64_t source) {
    row.Reset();
    row.Bind("p", Value(pkey++));
    row.Bind("t", Value(t));
    row.Bind("a", Value(Money::FromCents(amount)));
    row.Bind("d", Value(debit));
    row.Bind("c", Value(credit));
    row.Bind("date", Value(date));
    row.Bind("r", Value(ref));
    row.Bind("text", Value(std::string(text)));
    row.Bind("class", Value(cls));
    row.Bind("source", Value(source));
    row.Run();
  };
  for (int64_t i = 0; i < kEntries; ++i) {
    const int64_t t = handle++;
    const Date day = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i % 720));
    const std::string date = day.ToIso();
    const std::string ref = Sprintf("J%02d%02d-%03d", day.Month(), day.Year() % 100, i % 1000);
    const int64_t a = 1000 + (i * 7919) % 90000, b = 500 + (i * 104729) % 40000;
    const bool acrossFunds = i % 3 == 0;
    insert(t, a, expenses[0], bank, date, ref, "Reclass", 901000, 0);
    insert(t, b, acrossFunds ? otherExpense : expenses[1], bank, date, ref, "Reclass", 901000, 0);
    info.Reset();
    info.Bind("t", Value(t));
    info.Bind("memo", Value(Sprintf("Entry %d", i)));
    info.Run();
    if (acrossFunds) {
      const int64_t fb = handle++;
      insert(fb, b, bank, otherBank, date, ref, "Fund balancing", 991000, t);
      insert(fb, b, otherBank, bank, date, ref, "Fund balancing", 991000, t);
      ++fundBalancingEntries;
    }
  }
  scope.Commit();
}

void BM_JournalRegisterLoad(benchmark::State& state) {
  if (!books) MakeBooks();
  for (auto _ : state) {
    banking::TdmJournalRegister reg(books->Services());
    reg.Load();
    const int entries = reg.ShownCount(banking::JournalRegisterTab::Entries);
    const int balancing = reg.ShownCount(banking::JournalRegisterTab::FundBalancing);
    state.counters["entries"] = entries;
    state.counters["balancing"] = balancing;
    if (entries != kEntries || balancing != fundBalancingEntries)
      state.SkipWithError("wrong line count");
  }
}
BENCHMARK(BM_JournalRegisterLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

// A change of the text filter runs over every line of both tabs.
void BM_JournalRegisterFilter(benchmark::State& state) {
  if (!books) MakeBooks();
  banking::TdmJournalRegister reg(books->Services());
  reg.Load();
  for (auto _ : state) {
    reg.SetTextFilter("entry 4711");
    if (reg.ShownCount(banking::JournalRegisterTab::Entries) == 0)
      state.SkipWithError("filter found nothing");
    reg.SetTextFilter("");
  }
}
BENCHMARK(BM_JournalRegisterFilter)->Iterations(5)->Unit(benchmark::kMillisecond);

// From the window's creation to the first picture of its grid, the last line current.
void BM_JournalRegisterWindow(benchmark::State& state) {
  if (!books) MakeBooks();
  banking::TIntfForms forms(books->Prompts());
  for (auto _ : state) {
    ui::TfrmJournalRegister window(books->Services(), forms, books->Prompts());
    window.show();
    const QPixmap shot = window.grab();
    benchmark::DoNotOptimize(shot);
    if (window.Grid(banking::JournalRegisterTab::Entries)->model()->rowCount() != kEntries)
      state.SkipWithError("wrong line count");
  }
}
BENCHMARK(BM_JournalRegisterWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ControlRegisterWindow(benchmark::State& state) {
  if (!books) MakeBooks();
  banking::TIntfForms forms(books->Prompts());
  for (auto _ : state) {
    ui::TfrmRegister window(books->Services(), forms, books->Prompts());
    window.show();
    if (!window.ShowAccount(bank)) state.SkipWithError("account refused");
    const QPixmap shot = window.grab();
    benchmark::DoNotOptimize(shot);
    state.counters["lines"] = window.Grid()->model()->rowCount();
    if (window.Grid()->model()->rowCount() != kEntries + fundBalancingEntries)
      state.SkipWithError("wrong line count");
  }
}
BENCHMARK(BM_ControlRegisterWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The windows are drawn offscreen; the platform is chosen before the application exists.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
