// The payables and receivables agings on large books, one measurement per run.
//
//   build/bench/bench_agings add DIR INVOICES [CLIENTS]
//       makes object code 1200 a receivables control account (type R) when it is not one,
//       adds CLIENTS clients (default 5,000) on 01-100-1200 and INVOICES one-line invoices
//       (class jeARBILL, dated over 2026, through the journal import).
//   build/bench/bench_agings run DIR [THROUGH]
//       computes the payables aging of 01-100-2010 and the receivables aging of 01-100-1200
//       as of THROUGH (default 12/31/2026) three times each and prints each time, the rows
//       read and the names listed.
//
// The bills come from bench_open_bills add DIR BILLS VENDORS. Times are wall clock.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "core/format.h"
#include "journal/journal_import.h"
#include "names/customer.h"
#include "reports/names/aging_report.h"
#include "store/database.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

int64_t AccountOf(store::Database& db, const char* stored) {
  return db
      .ScalarValue("SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" = :n",
                   {{"n", Value(std::string(stored))}})
      .AsInteger();
}

int Add(const std::filesystem::path& root, int64_t invoices, int64_t clients) {
  bench::BenchBooks books(root, true);
  company::CompanyServices& s = books.Services();
  books.Prompts().SetDefaultAnswer(Answer::Yes);
  const auto start = Clock::now();
  store::Database& db = s.CompanyDb();
  const int64_t ar = AccountOf(db, "011001200");
  if (ar == 0) throw Error("the books have no account 01-100-1200");
  {
    // The large chart has no receivables account: 1200 becomes one, of the regular type.
    store::WriteScope w(db);
    const int64_t segment =
        db.ScalarValue(
              "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = 5 AND "
              "\"SegmentNumber\" = 1200")
            .AsInteger();
    if (segment == 0) throw Error("the books have no object code 1200");
    db.Execute("UPDATE \"Segments\" SET \"Controls Journal\" = 2 WHERE \"PKey_Segment\" = :s",
               {{"s", Value(segment)}});
    db.Execute("DELETE FROM \"qxReceivableType\" WHERE \"hSegment\" = :s", {{"s", Value(segment)}});
    db.Execute(
        "INSERT INTO \"qxReceivableType\" (\"hSegment\", \"hReceivableType\") VALUES (:s, 1)",
        {{"s", Value(segment)}});
    w.Commit();
    s.ChartOfAccountsCache().MarkStale();
  }
  {
    names::TdmCustomer dm(s);
    for (int64_t c = 1; c <= clients; ++c) {
      auto r = names::TdmCustomer::NewClient();
      r.name.number = Sprintf("C%05d", c);
      r.name.name = Sprintf("Client %05d", c);
      r.accounts[names::Slot(names::rtRec)] = ar;
      r.terms = 4;
      if (!dm.Save(r)) throw Error("client " + r.name.number + ": " + books.Prompts().LastText());
    }
  }
  std::fprintf(stderr, "%lld clients in %.1f s\n", static_cast<long long>(clients), Seconds(start));
  std::string csv = "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  for (int64_t i = 0; i < invoices; ++i) {
    const Date date = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i * 330 / invoices));
    csv +=
        Sprintf("%d,%s,jeARBILL,I%d,C%05d,Invoice %d,01-100-1200,debit,01-%03d-5010,%s,Tuition\n",
                i, date.ToIso(), i, i % clients + 1, i, 100,
                Money::FromCents(1000 + (i * 7919) % 500000).ToString());
  }
  NullProgress quiet;
  auto r = journal::ImportJournal(s, csv, quiet);
  if (!r.problems.empty()) throw Error(r.problems.front().Text());
  std::fprintf(stderr, "%lld invoices (%lld rows) in %.1f s\n", static_cast<long long>(invoices),
               static_cast<long long>(r.rows), Seconds(start));
  std::printf("%lld clients, %lld invoices (%.1f s)\n", static_cast<long long>(clients),
              static_cast<long long>(invoices), Seconds(start));
  return 0;
}

int Run(const std::filesystem::path& root, Date through) {
  bench::BenchBooks books(root, true);
  company::CompanyServices& s = books.Services();
  store::Database& db = s.CompanyDb();
  const int64_t rows = db.ScalarValue("SELECT COUNT(*) FROM \"qxJournal_V1\"").AsInteger();
  struct Side {
    const char* what;
    reports::NameSide side;
    const char* account;
  } sides[] = {{"payables", reports::NameSide::Payables, "011002010"},
               {"receivables", reports::NameSide::Receivables, "011001200"}};
  for (const auto& side : sides) {
    const int64_t account = AccountOf(db, side.account);
    for (int run = 1; run <= 3; ++run) {
      reports::TdmAgingReport aging(s, side.side);
      const auto start = Clock::now();
      auto table = aging.Compute(account, through, {});
      const double seconds = Seconds(start);
      std::printf("%s run %d: %.3f s, %lld rows read of %lld journal rows, %d names\n", side.what,
                  run, seconds, static_cast<long long>(aging.RowsRead()),
                  static_cast<long long>(rows), table->RecordCount());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string what = argc > 2 ? argv[1] : "";
    if (what == "add" && argc >= 4)
      return Add(argv[2], std::stoll(argv[3]), argc > 4 ? std::stoll(argv[4]) : 5000);
    if (what == "run" && argc >= 3) {
      Date through = Date::Ymd(2026, 12, 31);
      if (argc > 3) {
        const auto d = Date::Parse(argv[3]);
        if (!d) throw Error(std::string("not a date: ") + argv[3]);
        through = *d;
      }
      return Run(argv[2], through);
    }
    std::fprintf(stderr,
                 "Usage: bench_agings add DIR INVOICES [CLIENTS] | bench_agings run DIR "
                 "[THROUGH]\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_agings: %s\n", e.what());
    return 1;
  }
}
