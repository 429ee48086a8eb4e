// Makes large books for measuring reports and imports: ten funds with a department and
// object-code chart linked in every fund (by default 10 funds x 20 departments x 60 object
// codes = 12,000 accounts), filled with transactions over the two fiscal years after the
// books closed (2026 and 2027), dated in order: checks of one to five lines, deposits of
// one or two lines and journal entries of two one-sided lines, every third transaction
// across funds (with its fund balancing). They go in through the journal import, a block of
// transactions per write scope.
//
//   build/bench/make_large_books [--data-root DIR] [--transactions 1000000]
//                                [--departments 20] [--block 50000]
//
// 1,000,000 transactions make about 2.3 million journal rows. The organization is "Bench
// Books" in subdirectory BENCH of DIR/qxadata (default DIR = /tmp/mirabook-large-books);
// open it with
//   MIRABOOK_CONFIG_DIR=DIR/config mirabook-cli --data-root DIR/qxadata ...
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "core/format.h"
#include "journal/journal_import.h"

namespace {

using namespace mb;

constexpr int kDays = 730;  // 2026-01-01 .. 2027-12-31

uint64_t Mix(uint64_t x) {  // splitmix64: the same books on every run
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

struct Generator {
  bench::ChartShape shape;
  int64_t total = 0;
  std::vector<int64_t> revenues, expenses;

  explicit Generator(bench::ChartShape s, int64_t n) : shape(std::move(s)), total(n) {
    for (const auto& c : shape.objectCodes) {
      if (c.number >= 5000 && c.number < 6000) revenues.push_back(c.number);
      if (c.number >= 6000) expenses.push_back(c.number);
    }
  }

  static std::string Shown(int64_t fund, int64_t dept, int64_t code) {
    return Sprintf("%02d-%03d-%04d", fund, dept, code);
  }

  // Transaction i as the rows of a journal file.
  void Append(int64_t i, std::string& csv) const {
    uint64_t r = Mix(static_cast<uint64_t>(i));
    auto pick = [&](uint64_t n) {
      const uint64_t v = r % n;
      r = Mix(r);
      return v;
    };
    const int64_t fund = pick(bench::BenchBooks::kFunds) + 1;
    const bool acrossFunds = i % 3 == 0;
    auto lineFund = [&](int k) {
      return acrossFunds && k > 0 ? (fund - 1 + k) % bench::BenchBooks::kFunds + 1 : fund;
    };
    auto dept = [&] { return shape.departments[pick(shape.departments.size())]; };
    const std::string date = Date::Ymd(2026, 1, 1)
                                 .AddDays(static_cast<int>(i * kDays / std::max<int64_t>(total, 1)))
                                 .ToIso();
    const uint64_t kind = pick(100);
    const int64_t bankDept = shape.departments.front();
    const std::string bank = Shown(fund, bankDept, pick(4) == 0 ? 1020 : 1010);
    auto amount = [&] { return Money::FromCents(500 + static_cast<int64_t>(pick(250000))); };
    std::string head;
    std::vector<std::pair<std::string, Money>> lines;
    if (kind < 60) {
      // A check of one to five lines.
      const uint64_t l = pick(100);
      const int n = l < 50 ? 1 : l < 75 ? 2 : l < 87 ? 3 : l < 95 ? 4 : 5;
      head = Sprintf("%s,jeCDCHECK,C%d,,Check %d,%s,credit", date, i, i, bank);
      for (int k = 0; k < n; ++k)
        lines.emplace_back(
            Shown(lineFund(acrossFunds && n == 1 ? 1 : k), dept(), expenses[pick(expenses.size())]),
            amount());
    } else if (kind < 85) {
      // A deposit of one or two gifts or fees.
      const int n = pick(3) == 0 ? 2 : 1;
      head = Sprintf("%s,jeDEPOSITEDFUNDS,DEP%d,,Deposit %d,%s,debit", date, i, i, bank);
      for (int k = 0; k < n; ++k)
        lines.emplace_back(
            Shown(lineFund(acrossFunds && n == 1 ? 1 : k), dept(), revenues[pick(revenues.size())]),
            amount());
    } else {
      // A journal entry moving an expense to another department (or fund).
      const Money a = amount();
      head = Sprintf("%s,jeGENJRNL,J%d,,Reclassification,,", date, i);
      lines.emplace_back(Shown(lineFund(0), dept(), expenses[pick(expenses.size())]), a);
      lines.emplace_back(Shown(lineFund(1), dept(), expenses[pick(expenses.size())]), -a);
    }
    for (size_t k = 0; k < lines.size(); ++k) {
      csv += std::to_string(i);
      csv += ',';
      csv += k == 0 ? head : std::string(",,,,,,");
      csv += ',';
      csv += lines[k].first;
      csv += ',';
      csv += lines[k].second.ToString();
      csv += ",Line ";
      csv += std::to_string(k + 1);
      csv += '\n';
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "mirabook-large-books";
  int64_t transactions = 1000000, block = 50000;
  int departments = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--data-root") {
      root = argv[i + 1];
    } else if (a == "--transactions") {
      transactions = std::stoll(argv[i + 1]);
    } else if (a == "--departments") {
      departments = std::stoi(argv[i + 1]);
    } else if (a == "--block") {
      block = std::stoll(argv[i + 1]);
    } else {
      std::fprintf(stderr,
                   "Usage: make_large_books [--data-root DIR] [--transactions N] "
                   "[--departments N] [--block N]\n");
      return 2;
    }
  }
  if (departments < 1 || departments > 90 || transactions < 1 || block < 1) {
    std::fprintf(stderr, "make_large_books: sizes out of range\n");
    return 2;
  }
  try {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const bench::ChartShape shape = bench::ChartShape::Large(departments);
    bench::BenchBooks books(root, shape);
    const double chartSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "chart of %zu accounts in %.1f s\n",
                 static_cast<size_t>(bench::BenchBooks::kFunds) * shape.departments.size() *
                     shape.objectCodes.size(),
                 chartSeconds);
    const Generator gen(shape, transactions);
    NullProgress quiet;
    int64_t rows = 0;
    for (int64_t next = 0; next < transactions; next += block) {
      std::string csv =
          "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
      for (int64_t i = next; i < std::min(transactions, next + block); ++i) gen.Append(i, csv);
      const auto r = journal::ImportJournal(books.Services(), csv, quiet);
      if (!r.problems.empty()) throw Error(r.problems.front().Text());
      rows += r.rows;
      std::fprintf(stderr, "\r%lld transactions, %lld journal rows, %.0f s",
                   static_cast<long long>(std::min(transactions, next + block)),
                   static_cast<long long>(rows),
                   std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::fprintf(stderr, "\n");
    std::printf("%lld transactions, %lld journal rows in %s (%.0f s)\n",
                static_cast<long long>(transactions), static_cast<long long>(rows),
                (root / "qxadata" / "BENCH").c_str(),
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_large_books: %s\n", e.what());
    return 1;
  }
}
