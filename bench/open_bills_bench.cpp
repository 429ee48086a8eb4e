// The open-bill list of every vendor on large books, one measurement per run.
//
//   build/bench/bench_open_bills add DIR BILLS [VENDORS]
//       adds VENDORS vendors (default 1,000) and BILLS bills (one expense line each, due over
//       2026, posted through the journal import with their due dates) to the books that
//       make_large_books made in DIR, then pays every third bill through the Pay Bills
//       module (half of those in part), as one run of checks to be printed.
//   build/bench/bench_open_bills list DIR
//       builds the list of every vendor's open bills three times and prints each time, the
//       rows read and the bills listed.
//
// Times are wall clock.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "core/format.h"
#include "entry/dm_write_checks.h"
#include "entry/invoices_due.h"
#include "journal/journal_import.h"
#include "names/vendor.h"
#include "store/database.h"
#include "store/statement.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string Shown(int64_t fund, int64_t dept, int64_t code) {
  return Sprintf("%02d-%03d-%04d", fund, dept, code);
}

int Add(const std::filesystem::path& root, int64_t bills, int64_t vendors) {
  bench::BenchBooks books(root, true);
  company::CompanyServices& s = books.Services();
  books.Prompts().SetDefaultAnswer(Answer::Yes);
  const auto start = Clock::now();
  store::Database& db = s.CompanyDb();
  const int64_t ap = db.ScalarValue(
                           "SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE "
                           "\"AccountNumber\" = '011002010'")
                         .AsInteger();
  if (ap == 0) throw Error("the books have no payables account 01-100-2010");
  {
    names::TdmVendor dm(s);
    for (int64_t v = 1; v <= vendors; ++v) {
      auto r = names::TdmVendor::NewVendor();
      r.name.number = Sprintf("V%05d", v);
      r.name.name = Sprintf("Vendor %05d", v);
      r.apAccount = ap;
      r.terms = 4;
      if (!dm.Save(r)) throw Error("vendor " + r.name.number + ": " + books.Prompts().LastText());
    }
  }
  std::fprintf(stderr, "%lld vendors in %.1f s\n", static_cast<long long>(vendors), Seconds(start));

  std::string csv = "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  for (int64_t i = 0; i < bills; ++i) {
    const Date date = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i * 330 / bills));
    csv += Sprintf("%d,%s,jeAPBILL,B%d,V%05d,Bill %d,01-100-2010,credit,%s,%s,Bill\n", i,
                   date.ToIso(), i, i % vendors + 1, i, Shown(1, 100, 6010 + (i % 20) * 10),
                   Money::FromCents(1000 + (i * 7919) % 500000).ToString());
  }
  NullProgress quiet;
  const auto r = journal::ImportJournal(s, csv, quiet);
  if (!r.problems.empty()) throw Error(r.problems.front().Text());
  {
    // Due dates: thirty days after each bill.
    store::WriteScope w(db);
    db.Execute(
        "INSERT INTO \"BillInfo_V1\" (\"hThisTransaction\", \"DateDue\", \"hTerms\") SELECT "
        "\"Key_Transaction\", date(\"DateOfTransaction\", '+30 days'), 4 FROM \"qxJournal_V1\" "
        "WHERE \"Hkey_JournalClass\" = 501000 AND \"FKey_AccountNumber_Credit\" = :ap",
        {{"ap", Value(ap)}});
    w.Commit();
  }
  std::fprintf(stderr, "%lld bills (%lld rows) in %.1f s\n", static_cast<long long>(bills),
               static_cast<long long>(r.rows), Seconds(start));

  entry::TdmWriteChecks pay(s, entry::TdmWriteChecks::Mode::PayBills);
  if (!pay.Open(0)) throw Error("no open bills");
  entry::TdmInvoicesDue& list = pay.InvoicesDue();
  list.Sort("hVendor", false);  // one vendor's bills together: each check is found once
  store::MemTable& b = list.Bills();
  int64_t paid = 0;
  b.First();
  for (int64_t i = 0; !b.Eof(); ++i) {
    if (i % 3 == 0) {
      const Money balance = b.FieldByName("BalanceDue").AsMoney();
      list.SetAmount(i % 2 == 0 ? balance : Money::FromRaw(balance.Raw() / 2));
      ++paid;
    }
    b.Next();
  }
  if (!pay.PayBills(Date::Ymd(2026, 12, 1))) throw Error("the bills were not paid");
  std::printf("%lld vendors, %lld bills, %lld paid by %zu checks to be printed (%.1f s)\n",
              static_cast<long long>(vendors), static_cast<long long>(bills),
              static_cast<long long>(paid), pay.PaidChecks().size(), Seconds(start));
  return 0;
}

int List(const std::filesystem::path& root) {
  bench::BenchBooks books(root, true);
  company::CompanyServices& s = books.Services();
  const int64_t rows =
      s.CompanyDb().ScalarValue("SELECT COUNT(*) FROM \"qxJournal_V1\"").AsInteger();
  for (int run = 1; run <= 3; ++run) {
    entry::TdmInvoicesDue list(s);
    const auto start = Clock::now();
    list.Build(0, 0);
    const double seconds = Seconds(start);
    std::printf("run %d: %.3f s, %lld vendor rows read of %lld journal rows, %d open bills\n", run,
                seconds, static_cast<long long>(list.RowsRead()), static_cast<long long>(rows),
                list.IsOpen() ? list.Bills().RecordCount() : 0);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string what = argc > 2 ? argv[1] : "";
    if (what == "add" && argc >= 4)
      return Add(argv[2], std::stoll(argv[3]), argc > 4 ? std::stoll(argv[4]) : 1000);
    if (what == "list" && argc == 3) return List(argv[2]);
    std::fprintf(stderr,
                 "Usage: bench_open_bills add DIR BILLS [VENDORS] | bench_open_bills list DIR\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_open_bills: %s\n", e.what());
    return 1;
  }
}
