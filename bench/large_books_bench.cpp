// Measurements on the large books make_large_books makes, one per run so that each starts
// from a fresh process; bench/run_large.sh runs them all and prints the table.
//
//   build/bench/bench_large busiest DIR              account, year and rows of the busiest
//                                                    account-year; a transaction in the middle
//   build/bench/bench_large ledger DIR ACCOUNT YEAR  that account's register over the year
//                                                    with its running balance
//   build/bench/bench_large checks FILE N            a journal file of N checks for the
//                                                    large chart
//   build/bench/bench_large save DIR N               N durable saves of a check against N
//                                                    fsyncs of a file on the same disk
//
// DIR is the data root given to make_large_books. Times are wall clock.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "banking/control_register.h"
#include "bench/bench_books.h"
#include "core/format.h"
#include "journal/posting.h"
#include "store/statement.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string Shown(int64_t fund, int64_t dept, int64_t code) {
  return Sprintf("%02d-%03d-%04d", fund, dept, code);
}

// Check i of the import measurement: one to five expense lines of the bank's fund and
// department 100, dated over the two open years, references not used by the large books.
journal::PostRequest Check(int64_t i, int64_t n) {
  const int64_t fund = i % bench::BenchBooks::kFunds + 1;
  journal::PostRequest r;
  r.journalClass = "jeCDCHECK";
  r.date =
      Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i * 730 / std::max<int64_t>(n, 1))).ToIso();
  r.reference = Sprintf("IMP%d", i);
  r.memo = "Imported check";
  r.control = Shown(fund, 100, 1010);
  r.side = "credit";
  const int lines = static_cast<int>(i % 5) + 1;
  for (int k = 0; k < lines; ++k)
    r.lines.push_back({Shown(fund, 100 + 10 * ((i + k) % 20), 6010 + 10 * ((i * 7 + k) % 26)),
                       Money::FromCents(1000 + (i * 7919 + k * 31) % 90000).ToString(),
                       "Imported line", 0});
  return r;
}

int Busiest(const std::filesystem::path& root) {
  bench::BenchBooks books(root, true);
  store::Database& db = books.Services().CompanyDb();
  store::Statement s(db,
                     "SELECT a, y, count(*) FROM (SELECT \"FKey_AccountNumber_Debit\" AS a, "
                     "substr(\"DateOfTransaction\", 1, 4) AS y FROM \"qxJournal_V1\" UNION ALL "
                     "SELECT \"FKey_AccountNumber_Credit\", substr(\"DateOfTransaction\", 1, 4) "
                     "FROM \"qxJournal_V1\") WHERE a <> 0 GROUP BY a, y ORDER BY 3 DESC LIMIT 1");
  if (!s.Step()) throw Error("The books hold no journal rows.");
  const int64_t middle =
      db.ScalarValue(
            "SELECT \"Key_Transaction\" FROM \"qxJournal_V1\" WHERE \"Pkey_Journal\" >= (SELECT "
            "(min(\"Pkey_Journal\") + max(\"Pkey_Journal\")) / 2 FROM \"qxJournal_V1\") AND "
            "\"Hkey_JournalClass\" <> 991000 ORDER BY \"Pkey_Journal\" LIMIT 1")
          .AsInteger();
  std::printf("%lld %s %lld %lld\n", static_cast<long long>(s.ColumnInt(0)),
              s.ColumnRaw(1).AsString().c_str(), static_cast<long long>(s.ColumnInt(2)),
              static_cast<long long>(middle));
  return 0;
}

int Ledger(const std::filesystem::path& root, int64_t account, int year) {
  const auto start = Clock::now();
  bench::BenchBooks books(root, true);
  banking::TdmRegister reg(books.Services());
  reg.SetShowAll(true);
  // Only the year's rows are read: the lines and balances are those of the whole register
  // filtered to the year.
  if (!reg.Load(account, {Date::Ymd(year, 1, 1), Date::Ymd(year, 12, 31), "", 0}))
    throw Error(Sprintf("No account %d", account));
  const int shown = reg.ShownCount();
  const Money last = shown > 0 ? reg.Shown(shown - 1).runningBalance : Money();
  std::printf("%d lines of %zu, closing balance %s, %.1f ms\n", shown, reg.AllLines().size(),
              last.Format().c_str(), Ms(start));
  return 0;
}

int Checks(const std::string& file, int64_t n) {
  std::ofstream out(file, std::ios::binary);
  out << "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  for (int64_t i = 0; i < n; ++i) {
    const auto r = Check(i, n);
    for (size_t k = 0; k < r.lines.size(); ++k) {
      out << i << ',';
      if (k == 0)
        out << r.date << ',' << r.journalClass << ',' << r.reference << ",," << r.memo << ','
            << r.control << ',' << r.side;
      else
        out << ",,,,,,";
      out << ',' << r.lines[k].account << ',' << r.lines[k].amount << ',' << r.lines[k].description
          << '\n';
    }
  }
  return out ? 0 : 1;
}

int Save(const std::filesystem::path& root, int n) {
  bench::BenchBooks books(root, true);
  journal::JournalPoster poster(books.Services());
  const auto wal = root / "qxadata" / "BENCH" / "books.sqlite-wal";
  auto walSize = [&] {
    std::error_code ec;
    const auto size = std::filesystem::file_size(wal, ec);
    return ec ? uintmax_t{0} : size;
  };
  std::vector<double> saves, syncs;
  std::vector<uintmax_t> grown;  // bytes a commit appended to the write-ahead log
  for (int i = 0; i < n; ++i) {
    journal::PreparedPosting p;
    const auto problems = poster.Prepare(Check(1000000 + i, 2000000), p);
    if (!problems.empty()) throw Error(problems.front().Text());
    const uintmax_t before = walSize();
    const auto start = Clock::now();
    if (poster.Post(p) == 0) throw Error("The save was refused.");
    saves.push_back(Ms(start));
    if (const uintmax_t after = walSize(); after > before) grown.push_back(after - before);
  }
  std::sort(grown.begin(), grown.end());
  const uintmax_t append = grown.empty() ? 4096 + 24 : grown[grown.size() / 2];
  // What a commit does on disk: the same number of bytes appended to a log next to the
  // books, then one fsync; like the log, the probe starts over once it reaches 1000 pages.
  const auto probe = root / "qxadata" / "BENCH" / "fsync-probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw Error("Cannot write " + probe.string());
  const std::string frames(append, 'x');
  const off_t wrapAt = static_cast<off_t>(1000) * (4096 + 24);
  off_t at = 0;
  for (int i = 0; i < n; ++i) {
    if (at + static_cast<off_t>(frames.size()) > wrapAt) at = 0;
    const auto start = Clock::now();
    if (::pwrite(fd, frames.data(), frames.size(), at) < 0 || ::fsync(fd) != 0)
      throw Error("fsync failed");
    syncs.push_back(Ms(start));
    at += static_cast<off_t>(frames.size());
  }
  ::close(fd);
  std::filesystem::remove(probe);
  // The saves stay in the books: they are dated inside the open years like the rest.
  std::printf("save median %.2f ms, fsync of a %ju-byte append median %.2f ms, ratio %.2f\n",
              Median(saves), append, Median(syncs), Median(saves) / std::max(Median(syncs), 1e-9));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if (a.size() == 2 && a[0] == "busiest") return Busiest(a[1]);
    if (a.size() == 4 && a[0] == "ledger") return Ledger(a[1], std::stoll(a[2]), std::stoi(a[3]));
    if (a.size() == 3 && a[0] == "checks") return Checks(a[1], std::stoll(a[2]));
    if (a.size() == 3 && a[0] == "save") return Save(a[1], std::stoi(a[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_large: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "Usage: bench_large busiest DIR | ledger DIR ACCOUNT YEAR | checks FILE N | "
               "save DIR N\n");
  return 2;
}
