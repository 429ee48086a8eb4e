#include "reports/model/message_sources.h"

#include <array>
#include <string>

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/progress.h"
#include "reports/model/account_list.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports::model {

namespace {

constexpr int kProgressBlock = 1024;

}  // namespace

std::string JournalRowSource::PassSql(bool debit, bool withFrom, bool withTo, bool byDate) {
  const std::string side = debit ? "\"FKey_AccountNumber_Debit\"" : "\"FKey_AccountNumber_Credit\"";
  const std::string other =
      debit ? "\"FKey_AccountNumber_Credit\"" : "\"FKey_AccountNumber_Debit\"";
  std::string sql = "SELECT " + side + ", \"Amount\", \"DateOfTransaction\" FROM \"qxJournal_V1\"" +
                    " WHERE " + side + " > 0 AND " + side + " <> :printed AND " + other +
                    " IS NOT :printed AND \"Amount\" <> 0";
  // The unary plus keeps the date out of index choice: a date range would otherwise lead the
  // planner to the date index and a sort of every row in range, where the pass wants the
  // rows in account order straight from the account index. A read of a few days wants just
  // that: the date index, which carries both accounts and the amount.
  const std::string date = byDate ? "\"DateOfTransaction\"" : "+\"DateOfTransaction\"";
  if (withFrom) sql += " AND " + date + " >= :from";
  if (withTo) sql += " AND " + date + " <= :to";
  return sql + " ORDER BY " + side;
}

void JournalRowSource::Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) {
  if (!books_.TableExists(schema::kJournal)) return;
  const int64_t rows = books_.ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  ProgressScope progress(accounts.GetProgress(), "Generating", static_cast<int>(2 * rows));
  Run(accounts, params, &progress);
}

void JournalRowSource::Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params,
                           ProgressScope* progress) {
  if (!books_.TableExists(schema::kJournal)) return;
  // The run's start date skips earlier rows; its end date too, since no account takes a
  // dated message after it. A limit narrows both further.
  Date from = params.startDate;
  if (!from_.IsEmpty() && from_ > from) from = from_;
  Date to = params.endDate;
  if (!to_.IsEmpty() && (to.IsEmpty() || to_ < to)) to = to_;
  if (!from.IsEmpty() && !to.IsEmpty() && to < from) return;

  for (bool debit : {true, false}) {
    store::Query q(books_, PassSql(debit, !from.IsEmpty(), !to.IsEmpty(), byDate_));
    q.SetParam("printed", Value(accounts::system_accounts::kToBePrinted));
    if (!from.IsEmpty()) q.SetParam("from", Value(from));
    if (!to.IsEmpty()) q.SetParam("to", Value(to));
    int pending = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
      TAccumulatorMessage msg;
      msg.debit = debit;
      msg.amount = q.FieldAt(1).AsMoney();
      msg.date = q.FieldAt(2).AsDate();
      msg.params = &params;
      accounts.Post(q.FieldAt(0).AsInteger(), msg);
      if (++pending == kProgressBlock) {
        if (progress) progress->Step(pending);
        pending = 0;
      }
    }
    if (progress) progress->Step(pending);
  }
}

namespace {

int64_t MonthOf(Date d) { return d.IsEmpty() ? 0 : d.Year() * 100 + d.Month(); }

Date FirstOfMonth(int64_t month) {
  return Date::Ymd(static_cast<int>(month / 100), static_cast<int>(month % 100), 1);
}

int64_t NextMonth(int64_t month) {
  return month % 100 == 12 ? (month / 100 + 1) * 100 + 1 : month + 1;
}

}  // namespace

std::set<int64_t> JournalSource::CutMonths(const TMirabookAccountList& accounts,
                                           const TAbstractFinancialParams& params) {
  // A rule or run range [start, end] treats every day of a month alike unless start or
  // end + 1 falls inside the month (on another day than its first).
  std::set<int64_t> cut;
  const auto edge = [&](Date firstIn) {
    if (!firstIn.IsEmpty() && firstIn.Day() != 1) cut.insert(MonthOf(firstIn));
  };
  const auto range = [&](Date start, Date end) {
    edge(start);
    if (!end.IsEmpty()) edge(end.AddDays(1));
  };
  range(params.startDate, params.endDate);
  range(params.EffectiveStart(), params.endDate);
  for (const auto& line : accounts.Registry().Lines()) range(line.rule.start, line.rule.end);
  // Fiscal years begin on the first day of a month, so the closing rule never cuts one.
  return cut;
}

void JournalSource::Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) {
  if (!books_.TableExists(schema::kJournal)) return;
  if (!books_.TableExists(schema::kPeriodBalance)) {
    JournalRowSource rows(books_);
    rows.Run(accounts, params);
    return;
  }
  // The months the row passes would read: from the start date's to the end date's. Rows of
  // no date count only when the run has neither date (a date test never passes them).
  const Date from = params.startDate, to = params.endDate;
  if (!from.IsEmpty() && !to.IsEmpty() && to < from) return;
  const int64_t first = from.IsEmpty() ? (to.IsEmpty() ? 0 : 1) : MonthOf(from);
  const int64_t last = to.IsEmpty() ? 999999 : MonthOf(to);
  const std::set<int64_t> cut = CutMonths(accounts, params);

  const int64_t stored =
      books_
          .ScalarValue(
              "SELECT count(*) FROM \"JournalPeriodBalance\" WHERE \"Month\" BETWEEN :a AND :b",
              {{"a", Value(first)}, {"b", Value(last)}})
          .AsInteger();
  ProgressScope progress(accounts.GetProgress(), "Generating", static_cast<int>(stored));

  store::Query q(books_,
                 "SELECT \"FKey_AccountNumber\", \"Month\", \"Debit\", \"Credit\", "
                 "\"DebitRows\", \"CreditRows\" FROM \"JournalPeriodBalance\" WHERE \"Month\" "
                 "BETWEEN :a AND :b ORDER BY \"FKey_AccountNumber\", \"Month\"");
  q.SetParam("a", Value(first));
  q.SetParam("b", Value(last));
  int pending = 0;
  for (q.Open(); !q.Eof(); q.Next()) {
    if (++pending == kProgressBlock) {
      progress.Step(pending);
      pending = 0;
    }
    const int64_t month = q.FieldAt(1).AsInteger();
    if (cut.count(month)) continue;
    const int64_t account = q.FieldAt(0).AsInteger();
    const Date date = month == 0 ? Date() : FirstOfMonth(month);
    for (bool debit : {true, false}) {
      if (q.FieldAt(debit ? 4 : 5).AsInteger() <= 0) continue;
      TAccumulatorMessage msg;
      msg.debit = debit;
      msg.amount = q.FieldAt(debit ? 2 : 3).AsMoney();
      msg.date = date;
      msg.params = &params;
      accounts.Post(account, msg);
    }
  }
  progress.Step(pending);

  // The cut months, from the rows, a run of consecutive months at a time.
  for (auto it = cut.begin(); it != cut.end();) {
    const int64_t start = *it;
    int64_t end = start;
    for (++it; it != cut.end() && *it == NextMonth(end); ++it) end = *it;
    if (end < first || start > last || start == 0) continue;
    JournalRowSource rows(books_);
    rows.LimitDates(FirstOfMonth(start), FirstOfMonth(NextMonth(end)).AddDays(-1));
    rows.ReadByDate(true);
    rows.Run(accounts, params, nullptr);
  }
}

Date BudgetSource::MonthDate(int year, int fiscalStartMonth, int i) {
  const int start = fiscalStartMonth >= 1 && fiscalStartMonth <= 12 ? fiscalStartMonth : 1;
  const Date first = Date::Ymd(start > 1 ? year - 1 : year, start, 1);
  return first.AddMonths(i);
}

void BudgetSource::Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) {
  if (!books_.TableExists(schema::kBudgets)) return;
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string sql = "SELECT \"hAccountNumber\", \"Year\", \"DBCRAdjust\"";
  for (const char* m : kMonths) sql += std::string(", \"") + m + "\"";
  sql += " FROM \"qxBudgets_V1\" ORDER BY \"hAccountNumber\", \"Year\"";
  const int64_t rows = books_.ScalarValue("SELECT count(*) FROM \"qxBudgets_V1\"").AsInteger();
  ProgressScope progress(accounts.GetProgress(), "Generating", static_cast<int>(rows));
  store::Query q(books_, sql);
  for (q.Open(); !q.Eof(); q.Next()) {
    progress.Step();
    if (q.FieldAt(1).IsNull())
      throw Error("There is a problem with your budget file.  Please contact Corvane support.");
    const int64_t account = q.FieldAt(0).AsInteger();
    const int year = static_cast<int>(q.FieldAt(1).AsInteger());
    const int64_t adjust = q.FieldAt(2).AsInteger();
    for (int i = 0; i < 12; ++i) {
      TAccumulatorMessage msg;
      msg.debit = true;
      msg.amount = q.FieldAt(3 + i).AsMoney() * adjust;
      msg.date = MonthDate(year, params.company.fiscalStartMonth, i);
      msg.params = &params;
      accounts.Post(account, msg);
    }
  }
}

}  // namespace mb::reports::model
