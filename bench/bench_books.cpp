/*
 * Builds and reopens benchmark books in a data root of their own. The creating constructor empties
 * the root, makes the organization through CreateCompany, adds segment rows for funds, departments
 * and object codes, then links every fund–department–object combination as an account inside one
 * write scope. The other constructor only opens books named "BENCH". Both go through Open, which
 * wires the services to the members registry_, prompts_, progress_ and log_. Check and JournalCsv
 * are static and derive every check purely from its index, so repeated runs produce the same
 * transactions.
 */
#include "bench/bench_books.h"

#include <map>
#include "accounts/account_numbers.h"
#include "accounts/chart_writer.h"
#include "company/company_creation.h"

#include "core/format.h"

namespace mb::bench {

namespace {

// Inserts a top-level segment and returns its row id, which serves as the handle the chart uses.
// The short name is the first 15 characters, and IsControlJournal is true exactly when controls is
// nonzero.
int64_t AddSegment(store::Database& db, int level, int64_t number, const std::string& name,
                   int controls) {
  db.Execute(
      "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
      "\"Short Name\", \"Controls Journal\", \"IsControlJournal\") VALUES (0, :l, :n, :name, "
      ":short, :c, :ic)",
      {{"l", Value(level)},
       {"n", Value(number)},
       {"name", Value(name)},
       {"short", Value(name.substr(0, 15))},
       {"c", Value(controls)},
       {"ic", Value(controls != 0)}});
  return db.ScalarValue("SELECT last_insert_rowid()").AsInteger();
}

// For example, fund 3, department 100 and code 6010 give "03-100-6010".
std::string Shown(int64_t fund, int64_t dept, int64_t code) {
  return Sprintf("%02d-%03d-%04d", fund, dept, code);
}

}  // namespace

ChartShape ChartShape::Small() {
  return {{100, 200}, {{1010, 1}, {2010, 3}, {5010, 0}, {6010, 0}, {6100, 0}, {6200, 0}}};
}

ChartShape ChartShape::Large(int departments) {
  ChartShape s;
  // With 20 departments this gives 100, 110, …, 290.
  for (int d = 0; d < departments; ++d) s.departments.push_back(100 + 10 * d);
  for (int64_t c : {1010, 1020, 1030, 1100, 1200, 1300, 1400, 1510, 1520, 1710})
    s.objectCodes.push_back({c, c == 1010 || c == 1020 ? 1 : 0});
  for (int64_t c : {2010, 2020, 2030, 2100, 2200, 2510, 2520})
    s.objectCodes.push_back({c, c == 2010 ? 3 : 0});
  for (int64_t c : {3100, 3200, 3300}) s.objectCodes.push_back({c, 0});
  for (int64_t c = 5010; c <= 5140; c += 10) s.objectCodes.push_back({c, 0});
  for (int64_t c = 6010; c <= 6260; c += 10) s.objectCodes.push_back({c, 0});
  return s;
}

BenchBooks::BenchBooks(const std::filesystem::path& root, const ChartShape& shape)
    : root_(root), registry_(root / "config") {
  // Everything under root is removed before the books are made.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "qxadata");
  Open();
  company::NewCompanyOptions o;
  o.name = "Bench Books";
  o.subDirectory = "BENCH";
  o.costCenterNames[0] = "Department";
  o.booksClosed = Date::Ymd(2025, 12, 31);
  if (!company::CreateCompany(*services_, o, Date::Ymd(2026, 1, 1)))
    throw Error("Cannot create the benchmark books: " + prompts_.LastText());
  store::Database& db = services_->CompanyDb();
  // The maps are keyed by number, so the nested loops below link accounts in ascending fund,
  // department and code order.
  std::map<int64_t, int64_t> funds, depts, codes;
  for (int f = 1; f <= kFunds; ++f)
    funds[f] = AddSegment(db, accounts::kFundLevel, f, Sprintf("Fund %d", f), 0);
  for (int64_t d : shape.departments)
    depts[d] = AddSegment(db, accounts::kCostCenter1Level, d, Sprintf("Department %d", d), 0);
  for (const auto& c : shape.objectCodes)
    codes[c.number] = AddSegment(db, accounts::kObjectCodeLevel, c.number,
                                 Sprintf("Object %d", c.number), c.controls);
  accounts::ChartWriter writer(db, services_->Definitions(), prompts_);
  // One commit for the whole chart.
  store::WriteScope scope(db);
  // Small shape: 10 funds × 2 departments × 6 codes = 120 accounts; Large(20): 10 × 20 × 60 =
  // 12,000.
  for (const auto& [f, fh] : funds)
    for (const auto& [d, dh] : depts)
      for (const auto& [c, ch] : codes) {
        accounts::NewAccount a;
        // The six slots are fund, first cost center, two unused slots (-1), object code, and one
        // more unused slot.
        a.segments.handles = {fh, dh, -1, -1, ch, -1};
        a.number = accounts::StripHyphens(Shown(f, d, c));
        a.name = Sprintf("Object %d", c);
        a.shortName = a.name.substr(0, 10);
        // Throwing here leaves the write scope uncommitted, so none of the chart's accounts are
        // kept.
        if (writer.AddAccount(a) == 0) throw Error("Cannot link " + Shown(f, d, c));
      }
  scope.Commit();
}

// The bool only selects this overload; nothing is emptied or created.
BenchBooks::BenchBooks(const std::filesystem::path& root, bool)
    : root_(root), registry_(root / "config") {
  Open();
  if (!services_->OpenCompanyBySubdirectory("BENCH"))
    throw Error("No benchmark books in " + root.string());
}

void BenchBooks::Open() {
  // Set before the services exist, so any question asked while opening or creating is answered No.
  prompts_.SetDefaultAnswer(Answer::No);
  company::ProgramContext ctx{root_ / "config", root_ / "qxadata", registry_,
                              prompts_,         progress_,         log_};
  services_ = std::make_unique<company::CompanyServices>(std::move(ctx));
}

journal::PostRequest BenchBooks::Check(int64_t i) {
  const int64_t f = i % kFunds + 1;
  // Fund k steps after the bank's fund, wrapping at kFunds. For i = 9: f = 10, fund(1) = 1 and
  // fund(2) = 2.
  auto fund = [&](int k) { return (f - 1 + k) % kFunds + 1; };
  journal::PostRequest r;
  r.journalClass = "jeCDCHECK";
  // Dates cycle every 720 days from 1/1/2026.
  r.date = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(i % 720)).ToIso();
  r.reference = Sprintf("C%d", i);
  r.memo = "Benchmark check";
  r.control = Shown(f, 100, 1010);
  r.side = "credit";
  // For i = 0, base = 1000 cents, so the lines are 10.00, 3.40, 2.11, 1.55 and 5.17.
  const int64_t base = 1000 + (i * 7919) % 90000;
  r.lines = {{Shown(fund(0), 100, 6010), Money::FromCents(base).ToString(), "Salaries", 0},
             {Shown(fund(0), 200, 6100), Money::FromCents(base / 3 + 7).ToString(), "Supplies", 0},
             {Shown(fund(1), 100, 6100), Money::FromCents(base / 5 + 11).ToString(), "Supplies", 0},
             {Shown(fund(1), 200, 6010), Money::FromCents(base / 7 + 13).ToString(), "Salaries", 0},
             {Shown(fund(2), 100, 6200), Money::FromCents(base / 2 + 17).ToString(), "Rent", 0}};
  return r;
}

std::string BenchBooks::JournalCsv(int64_t first, int64_t count) {
  std::string csv = "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  for (int64_t i = first; i < first + count; ++i) {
    const auto r = Check(i);
    bool head = true;
    for (const auto& l : r.lines) {
      csv += std::to_string(i) + ",";
      // Only the first line of each check carries date, class, reference, the empty name, memo,
      // control and side; the following lines leave those seven columns blank.
      csv += head ? r.date + "," + r.journalClass + "," + r.reference + ",," + r.memo + "," +
                        r.control + "," + r.side + ","
                  : std::string(",,,,,,,");
      csv += l.account + "," + l.amount + "," + l.description + "\n";
      head = false;
    }
  }
  return csv;
}

}  // namespace mb::bench
