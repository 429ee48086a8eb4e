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

std::string JournalRowSource::PassSql(bool debit, bool withFrom, bool withTo) {
  const std::string side = debit ? "\"FKey_AccountNumber_Debit\"" : "\"FKey_AccountNumber_Credit\"";
  const std::string other =
      debit ? "\"FKey_AccountNumber_Credit\"" : "\"FKey_AccountNumber_Debit\"";
  std::string sql = "SELECT " + side + ", \"Amount\", \"DateOfTransaction\" FROM \"qxJournal_V1\"" +
                    " WHERE " + side + " > 0 AND " + side + " <> :printed AND " + other +
                    " IS NOT :printed AND \"Amount\" <> 0";
  // The unary plus keeps the date out of index choice: a date range would otherwise lead the
  // planner to the date index and a sort of every row in range, where the pass wants the
  // rows in account order straight from the account index.
  if (withFrom) sql += " AND +\"DateOfTransaction\" >= :from";
  if (withTo) sql += " AND +\"DateOfTransaction\" <= :to";
  return sql + " ORDER BY " + side;
}

void JournalRowSource::Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) {
  if (!books_.TableExists(schema::kJournal)) return;
  // The run's start date skips earlier rows; its end date too, since no account takes a
  // dated message after it. A limit narrows both further.
  Date from = params.startDate;
  if (!from_.IsEmpty() && from_ > from) from = from_;
  Date to = params.endDate;
  if (!to_.IsEmpty() && (to.IsEmpty() || to_ < to)) to = to_;

  const int64_t rows = books_.ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  ProgressScope progress(accounts.GetProgress(), "Generating", static_cast<int>(2 * rows));
  for (bool debit : {true, false}) {
    store::Query q(books_, PassSql(debit, !from.IsEmpty(), !to.IsEmpty()));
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
        progress.Step(pending);
        pending = 0;
      }
    }
    progress.Step(pending);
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
