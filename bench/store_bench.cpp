// Store throughput on a journal-shaped table carrying every index of the journal.
//
//   build/bench/bench_store --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "store/database.h"
#include "store/table.h"

namespace {

using namespace mb;
using namespace mb::store;

// Describes a table with the sixteen journal fields. Every field except Description has its own
// index: Pkey_Journal's entry has an empty name, thirteen entries are named after their field, and
// ReferenceIdx covers Reference. Each insert therefore updates fifteen indexes.
TableDef JournalShape() {
  TableDef t;
  t.name = "qxJournal_V1";
  t.fields = {{"Pkey_Journal", FieldType::Integer},
              {"Key_Transaction", FieldType::Integer},
              {"Amount", FieldType::Money},
              {"FKey_AccountNumber_Debit", FieldType::Integer},
              {"FKey_AccountNumber_Credit", FieldType::Integer},
              {"DateOfTransaction", FieldType::Date},
              {"DateOriginallyPosted", FieldType::Date},
              {"DateLastModified", FieldType::Date},
              {"FKey_UserId_PostedBy", FieldType::Integer},
              {"FKey_UserId_ModifiedBy", FieldType::Integer},
              {"Reference", FieldType::Text, 15},
              {"Description", FieldType::Text, 50},
              {"Fkey_Name", FieldType::Integer},
              {"Hkey_JournalClass", FieldType::Integer},
              {"Fkey_Journal", FieldType::Integer},
              {"FKey_Trans", FieldType::Integer}};
  t.indexes.push_back({"", {"Pkey_Journal"}, true, true, false});
  for (const char* f :
       {"Key_Transaction", "Amount", "FKey_AccountNumber_Debit", "FKey_AccountNumber_Credit",
        "DateOfTransaction", "DateOriginallyPosted", "DateLastModified", "FKey_UserId_PostedBy",
        "FKey_UserId_ModifiedBy", "Fkey_Name", "Hkey_JournalClass", "Fkey_Journal", "FKey_Trans"})
    t.indexes.push_back({f, {f}, false, false, false});
  t.indexes.push_back({"ReferenceIdx", {"Reference"}, false, false, true});
  return t;
}

// Removes whatever an earlier run left in the directory, so every benchmark starts on an empty
// database.
std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("mirabook-bench-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Appends and posts one row whose values derive only from i. Four consecutive rows share a
// transaction and a reference: for i = 9, Key_Transaction is 950000002 and Reference is "R2". The
// debit and credit keys spread over 500 accounts, dates cycle through 365 days, and Fkey_Name
// cycles through 300 values.
void FillRow(Table& t, int64_t i) {
  t.Append();
  t.FieldByName("Pkey_Journal").Set(Value(1000000000 + i));
  t.FieldByName("Key_Transaction").Set(Value(950000000 + i / 4));
  t.FieldByName("Amount").Set(Money::FromCents(1000 + (i * 7919) % 100000));
  t.FieldByName("FKey_AccountNumber_Debit").Set(Value(910000000 + (i * 31) % 500));
  t.FieldByName("FKey_AccountNumber_Credit").Set(Value(910000000 + (i * 17) % 500));
  const Date d = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i % 365));
  t.FieldByName("DateOfTransaction").Set(d);
  t.FieldByName("DateOriginallyPosted").Set(d);
  t.FieldByName("DateLastModified").Set(d);
  t.FieldByName("FKey_UserId_PostedBy").Set(1);
  t.FieldByName("FKey_UserId_ModifiedBy").Set(1);
  t.FieldByName("Reference").Set("R" + std::to_string(i / 4));
  t.FieldByName("Description").Set("Office supplies for the programme");
  t.FieldByName("Fkey_Name").Set(Value(i % 300));
  t.FieldByName("Hkey_JournalClass").Set(301000);
  t.FieldByName("Fkey_Journal").Set(0);
  t.FieldByName("FKey_Trans").Set(0);
  t.Post();
}

// Rows appended through the table cursor, committed once per 4-row transaction batch of
// 1,000 rows, into a table that already holds `range(0)` rows.
void BM_InsertJournalRows(benchmark::State& state) {
  // Fills range(0) rows in one write scope before timing starts, so the measured inserts land in a
  // table of that size.
  const auto dir = FreshDir("insert");
  Database db;
  db.Open(dir);
  db.CreateTable(JournalShape());
  Table t(db, "qxJournal_V1");
  t.Open();
  int64_t next = 0;
  {
    WriteScope w(db);
    for (; next < state.range(0); ++next) FillRow(t, next);
    w.Commit();
  }
  for (auto _ : state) {
    WriteScope w(db);
    // `next` keeps counting across iterations, so every Pkey_Journal stays distinct however many
    // iterations the framework runs.
    for (int k = 0; k < 1000; ++k) FillRow(t, next++);
    w.Commit();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  t.Close();
  db.Close();
  std::filesystem::remove_all(dir);
}
// Arg(0) inserts into an empty table and Arg(100000) into a filled one, showing how index size
// affects insert cost.
BENCHMARK(BM_InsertJournalRows)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// A full scan through the cursor in primary order, and the rows of one transaction by
// its index.
void BM_ScanJournal(benchmark::State& state) {
  const auto dir = FreshDir("scan");
  Database db;
  db.Open(dir);
  db.CreateTable(JournalShape());
  Table t(db, "qxJournal_V1");
  t.Open();
  const int64_t rows = state.range(0);
  {
    WriteScope w(db);
    for (int64_t i = 0; i < rows; ++i) FillRow(t, i);
    w.Commit();
  }
  for (auto _ : state) {
    Money total;
    // Walks the cursor from First until Eof in the table's current order and sums Amount, so every
    // row is read.
    for (t.First(); !t.Eof(); t.Next()) total += t.FieldByName("Amount").AsMoney();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  t.Close();
  db.Close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScanJournal)->Arg(100000)->Unit(benchmark::kMillisecond);

// After the fill, Key_Transaction takes 25,000 values (950000000 to 950024999), each shared by
// four rows.
void BM_RangeOneTransaction(benchmark::State& state) {
  const auto dir = FreshDir("range");
  Database db;
  db.Open(dir);
  db.CreateTable(JournalShape());
  Table t(db, "qxJournal_V1");
  t.Open();
  {
    WriteScope w(db);
    for (int64_t i = 0; i < 100000; ++i) FillRow(t, i);
    w.Commit();
  }
  // The range below applies to the index that is current, so it has to be chosen before SetRange.
  t.SetIndexName("Key_Transaction");
  int64_t k = 0;
  for (auto _ : state) {
    // For k = 1, (1 * 7919) % 25000 picks transaction 950007919. The step scatters lookups over
    // all 25,000 transactions, and int64_t k keeps k * 7919 from overflowing.
    const Value key(950000000 + (k++ * 7919) % 25000);
    t.SetRange({key}, {key});
    int n = 0;
    // Counts rows from where SetRange leaves the cursor until Eof.
    for (; !t.Eof(); t.Next()) ++n;
    benchmark::DoNotOptimize(n);
  }
  // One item per iteration: each iteration is a single transaction lookup.
  state.SetItemsProcessed(state.iterations());
  t.Close();
  db.Close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RangeOneTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
