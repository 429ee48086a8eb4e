/*
 * Computes the payables or receivables aging table for one control account as of a through date.
 * Compute builds the result MemTable and runs one journal query whose rows arrive grouped by name.
 * It collects each name's rows into bills and payments. When the name changes, finishName matches
 * payments to bills, ages each bill's open amount into a bucket and queues a row. Queued rows are
 * appended only after the query is exhausted, then sorted by Number. rowsRead_ is reset on each
 * call and counts every row stepped, including those of names that get no row.
 */
#include "reports/names/aging_report.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/errors.h"
#include "core/money.h"

namespace mb::reports {

using store::FieldType;

namespace {

// One journal row of the current name. backLink 0 makes it a bill; any other value makes it a
// payment, matched to bills by comparing it with their transaction keys.
struct AgingRow {
  int64_t transaction = 0;
  int64_t backLink = 0;  // FKey_Trans
  int64_t debit = 0, credit = 0;
  Money amount;
  Date date;
};

// Bucket column names, in the index order that AgingBucket returns and that the buckets array in
// Compute uses.
const char* const kBucketFields[] = {"0to30", "31to60", "61to90", "Over90"};

}  // namespace

// Ages of 30 days or less fall in bucket 0, and so do negative ages. Example: through day 1000 and
// bill day 945 give age 55, so bucket 1; age 91 gives bucket 3.
int AgingBucket(int days) {
  if (days > 90) return 3;
  if (days > 60) return 2;
  if (days <= 30) return 0;
  return 1;
}

TdmAgingReport::TdmAgingReport(company::CompanyServices& services, int kind)
    : services_(services), side_(NameSide::Payables) {
  // side_ is first set to Payables and then overwritten; any kind other than 0 or 1 throws before
  // the object is usable.
  if (kind == 0)
    side_ = NameSide::Payables;
  else if (kind == 1)
    side_ = NameSide::Receivables;
  else
    throw Error("Unknown AgingReportType");
}

TdmAgingReport::TdmAgingReport(company::CompanyServices& services, NameSide side)
    : services_(services), side_(side) {}

std::shared_ptr<store::MemTable> TdmAgingReport::Compute(int64_t controlAccount, Date through,
                                                         const NameRange& range) {
  auto table = std::make_shared<store::MemTable>("mdAging");
  table->AddField("Number", FieldType::Text, 12);
  table->AddField("Name", FieldType::Text, 100);
  table->AddField("Total", FieldType::Money);
  for (const char* f : kBucketFields) table->AddField(f, FieldType::Money);
  table->AddField("hNumber", FieldType::Integer);
  table->Open();
  rowsRead_ = 0;

  const bool payables = side_ == NameSide::Payables;
  if (through.IsEmpty() && payables) through = Date::Today();
  if (through.IsEmpty()) return table;  // the receivables aging takes the date as entered
  // When a books-closed date is set, rows dated on or after it are read; that day itself is
  // included.
  const Date opening = services_.BooksClosedDate();

  std::string sql;
  if (payables)
    sql =
        "SELECT v.\"Fkey_Names\", n.\"Number\", n.\"Name\", j.\"Key_Transaction\", "
        "j.\"FKey_Trans\", j.\"FKey_AccountNumber_Debit\", j.\"FKey_AccountNumber_Credit\", "
        "j.\"Amount\", j.\"DateOfTransaction\" FROM \"qxVendor_V1\" v "
        "JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = v.\"Fkey_Names\" "
        "CROSS JOIN \"qxJournal_V1\" j "
        "WHERE v.\"FKey_AccountNumber_AP\" = :c AND j.\"Fkey_Name\" = v.\"Fkey_Names\"";
  else
    sql =
        "SELECT r.\"Fkey_Names\", n.\"Number\", n.\"Name\", j.\"Key_Transaction\", "
        "j.\"FKey_Trans\", j.\"FKey_AccountNumber_Debit\", j.\"FKey_AccountNumber_Credit\", "
        "j.\"Amount\", j.\"DateOfTransaction\" FROM \"qxReceivable_V1\" r "
        "JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = r.\"Fkey_Names\" "
        "CROSS JOIN \"qxJournal_V1\" j "
        "WHERE :c IN (r.\"FKey_AccountNumber_Reg\", r.\"FKey_AccountNumber_Med\", "
        "r.\"FKey_AccountNumber_Cust\", r.\"FKey_AccountNumber_Edu\") "
        "AND j.\"Fkey_Name\" = r.\"Fkey_Names\" "
        "AND (j.\"FKey_AccountNumber_Debit\" = :c OR j.\"FKey_AccountNumber_Credit\" = :c)";
  sql += " AND j.\"DateOfTransaction\" <= :t";
  if (!opening.IsEmpty()) sql += " AND j.\"DateOfTransaction\" >= :b";
  // The range ends use the parameter names :rangeFrom and :rangeTo, so BindRange below must get
  // the same range.
  sql += RangeCondition(range, "n.\"Number\"");
  sql += payables ? " ORDER BY v.\"Fkey_Names\"" : " ORDER BY r.\"Fkey_Names\"";

  store::Statement q(services_.CompanyDb(), sql);
  q.Bind("c", Value(controlAccount));
  q.Bind("t", Value(through));
  if (!opening.IsEmpty()) q.Bind("b", Value(opening));
  BindRange(q, range);

  std::vector<std::vector<Value>> out;
  std::vector<AgingRow> bills, payments;
  // name starts at 0, so the first row always calls finishName, which returns at once because
  // bills is still empty.
  int64_t name = 0;
  std::string number, nameText;

  // One name's rows: bills in transaction order, payments in back-link order, both read
  // forward once.
  auto finishName = [&] {
    if (bills.empty()) return;  // payments only
    auto byTransaction = [](const AgingRow& a, const AgingRow& b) {
      return a.transaction < b.transaction;
    };
    // Both sorts are stable, so rows with equal keys keep the query's order.
    std::stable_sort(bills.begin(), bills.end(), byTransaction);
    std::stable_sort(payments.begin(), payments.end(),
                     [](const AgingRow& a, const AgingRow& b) { return a.backLink < b.backLink; });
    Money total;
    std::array<Money, 4> buckets{};
    size_t p = 0;
    for (const AgingRow& bill : bills) {
      const bool controlSide =
          payables ? bill.credit == controlAccount : bill.debit == controlAccount;
      // A payables bill that credits the control account with 100 opens at +100; one that debits
      // an expense opens at -100.
      Money open = controlSide ? bill.amount : -bill.amount;
      // Example: with bills 10 and 20 and payments linked to 5, 10, 20 and 30, bill 10 takes
      // payments 5 and 10, bill 20 takes payment 20, and payment 30 is left for rest. Payments
      // subtract their stored Amount without the side test that bills get.
      while (p < payments.size() && payments[p].backLink <= bill.transaction)
        open -= payments[p++].amount;
      total += open;
      // The age is the through day number minus the bill's day number, so a bill dated on the
      // through date lands in bucket 0.
      buckets[AgingBucket(through.DayNumber() - bill.date.DayNumber())] += open;
    }
    Money rest;
    for (; p < payments.size(); ++p) rest += payments[p].amount;
    total -= rest;
    // Leftover payments come off both the total and bucket 0 by the same amount, so total stays
    // equal to the sum of the buckets.
    buckets[0] -= rest;
    // Because total always equals the sum of the buckets, a name whose buckets are all zero is
    // dropped.
    if (std::all_of(buckets.begin(), buckets.end(), [](Money m) { return m.IsZero(); })) return;
    out.push_back({Value(number), Value(nameText), Value(total), Value(buckets[0]),
                   Value(buckets[1]), Value(buckets[2]), Value(buckets[3]), Value(name)});
  };

  // The query orders rows by name key, so each name's rows are adjacent; the change of key below
  // depends on that order.
  while (q.Step()) {
    ++rowsRead_;
    const int64_t key = q.ColumnInt(0);
    if (key != name) {
      finishName();
      bills.clear();
      payments.clear();
      name = key;
      number = q.Column(1, FieldType::Text).AsString();
      nameText = q.Column(2, FieldType::Text).AsString();
    }
    AgingRow r;
    r.transaction = q.ColumnInt(3);
    r.backLink = q.ColumnInt(4);
    r.debit = q.ColumnInt(5);
    r.credit = q.ColumnInt(6);
    r.amount = q.Column(7, FieldType::Money).AsMoney();
    r.date = q.Column(8, FieldType::Date).AsDate();
    (r.backLink == 0 ? bills : payments).push_back(r);
  }
  // Flushes the last name, which no key change follows.
  finishName();

  // Rows are appended only after the query is exhausted, then sorted by Number and positioned at
  // the first record.
  for (const auto& row : out) table->AppendRecord(row);
  table->SortOn({{"Number", store::SortOptions{false, true}}});
  table->First();
  return table;
}

}  // namespace mb::reports
