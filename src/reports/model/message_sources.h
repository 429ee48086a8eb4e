// Where the account model's messages come from: the journal and the budgets.
//
// A source pours messages into the accounts of a list for one run. JournalRowSource reads
// the journal row by row in two ordered passes (debit side, then credit side).
// JournalSource reads the same journal through the period balances the engine keeps (one
// debit and one credit total per account and month) and leaves the months that a rule or a
// run date cuts to a JournalRowSource limited to those days: accumulators are additive and
// every rule tests only a message's date, so a month's totals dated on its first day give
// the sums of its rows whenever no rule or run date falls inside the month.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/date.h"
#include "core/money.h"
#include "core/progress.h"
#include "store/database.h"

namespace mb::reports::model {

class TMirabookAccountList;
class TAbstractFinancialParams;

class MessageSource {
 public:
  virtual ~MessageSource() = default;
  virtual void Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) = 0;
};

// TJournalDatasetDef: the journal (qxJournal_V1), read twice, ordered by the pass's account
// so the account locator mostly hits the account it found last.
//
// A row is skipped when the pass's account is 0 or less or is 909999999 (checks to be
// printed), when the other side is 909999999, when Amount is 0, when it is dated before
// the run's start date, or when its account is not in the list. Rows after the run's end
// date are not read either: no account would take them.
class JournalRowSource : public MessageSource {
 public:
  explicit JournalRowSource(store::Database& books) : books_(books) {}

  // Reads only rows dated from..to (either may be empty): the part of the journal that a
  // whole-months source leaves to the rows.
  void LimitDates(Date from, Date to) {
    from_ = from;
    to_ = to;
  }
  void Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) override;

  // Reads the rows through the date index (sorting what it reads), for limits of a few
  // days or months; otherwise the passes walk the account indexes in order.
  void ReadByDate(bool byDate) { byDate_ = byDate; }
  void Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params,
           ProgressScope* progress);

  // The SQL of one pass (for plan checks): the debit pass when debit is true.
  static std::string PassSql(bool debit, bool withFrom, bool withTo, bool byDate = false);

 private:
  store::Database& books_;
  Date from_, to_;
  bool byDate_ = false;
};

// TJournalDatasetDef through the period balances: whole months from JournalPeriodBalance,
// the months a rule or run date cuts from the rows, giving exactly what JournalRowSource
// gives. Books without the period-balance table are read row by row.
class JournalSource : public MessageSource {
 public:
  explicit JournalSource(store::Database& books) : books_(books) {}
  void Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) override;

  // The months (yyyymm) that a run reads from the rows: those in which a date of the run or
  // of an accumulator rule starts or ends other than at the month's edge.
  static std::set<int64_t> CutMonths(const TMirabookAccountList& accounts,
                                     const TAbstractFinancialParams& params);

 private:
  store::Database& books_;
};

// TBudgetDatasetDef: the budgets (qxBudgets_V1), one pass. Every row gives twelve debit
// messages to its account, one per month field Jan..Dec, of month x DBCRAdjust, dated the
// first day of the i-th month of fiscal year Year (Jan = the fiscal year's first month).
// A row without a Year stops the run with "There is a problem with your budget file.
// Please contact Corvane support.".
class BudgetSource : public MessageSource {
 public:
  explicit BudgetSource(store::Database& books) : books_(books) {}
  void Run(TMirabookAccountList& accounts, const TAbstractFinancialParams& params) override;

  // The date of month field i (0 = Jan) of a budget year.
  static Date MonthDate(int year, int fiscalStartMonth, int i);

 private:
  store::Database& books_;
};

}  // namespace mb::reports::model
