/*
 * Builds the revenue-and-expense, functional-expense, cash-flow and activities statements.
 * Builder::Run checks the options, picks the accounts, and reads each date range into per-account
 * amounts and prior positions, with two ranges when comparing. It then splits the print groups
 * into pages and fills each page's lines. Amounts come from journal rows after the books' closed
 * date: whole months from the monthly period balances and cut months from the journal. Each line
 * is a RowFn that Values evaluates per column, and class lines go through ClassLines with a sum
 * that maps accounts back to their AcctInfo.
 */
#include "reports/statements/financial_statements.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "reports/model/account_list.h"
#include "reports/statements/class_lines.h"
#include "reports/statements/fund_balance.h"
#include "reports/statements/print_groups.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::reports::statements {

namespace {

using model::TAbstractMirabookAccount;

// Categories stamped on the lines of the revenue and expense sections.
constexpr int kRevenueCategory = 1800;
constexpr int kExpenseCategory = 1900;
// Indexes into the cash-flow accumulators: the one whose accounts give the beginning cash, and the
// one that takes type 9 accounts the set places nowhere.
constexpr int kCashBeginning = 13;
constexpr int kOtherCurrentLiabilities = 7;

// Per-account amounts for up to two ranges, where index 1 is filled only when comparing, kept in
// the account's normal sign. The DebitPositive helpers flip credit-normal accounts so that debits
// count as positive.
struct AcctInfo {
  const TAbstractMirabookAccount* account = nullptr;
  int type = 0;
  bool debitNormal = true;
  Money amount[2];  // normal sign, per range
  Money prior[2];   // normal sign, the position on the day before the range starts
  Money DebitPositive(int r) const { return debitNormal ? amount[r] : -amount[r]; }
  Money PriorDebitPositive(int r) const { return debitNormal ? prior[r] : -prior[r]; }
};

// The account types each statement kind reads; any other kind, cash flow included, takes every
// type from 0 to 9.
bool KindTakes(StatementKind kind, int type) {
  switch (kind) {
    case StatementKind::RevenueExpenses:
      return type == 7 || type == 8;
    case StatementKind::FunctionalExpenses:
      return type == 8;
    case StatementKind::Activities:
      return type >= 0 && type <= 8;
    default:
      return type >= 0 && type <= 9;
  }
}

// What a column shows of a row's values for its print group.
struct Col {
  const PrintGroup* group = nullptr;
  // Amount shows the value for range; Change and PercentChange always compare range 1 against
  // range 0 and ignore range.
  enum Kind { Amount, Change, PercentChange } kind = Amount;
  int range = 0;
};

// A row's value for a print group and range.
using RowFn = std::function<Money(const PrintGroup&, int range)>;

class Builder {
 public:
  Builder(company::CompanyServices& services, const StatementOptions& o)
      : services_(services), o_(o), list_(services, registry_) {}
  Statement Run();

 private:
  void Check();
  void ChooseAccounts();
  // Debit-positive journal totals per account of a range; false when it has no row.
  bool Totals(Date from, Date to, std::unordered_map<int64_t, Money>& out);
  bool SqlTotals(Date from, Date to, std::unordered_map<int64_t, Money>& out);
  void ReadRange(int r, Date from, Date to);
  std::vector<std::optional<Money>> Values(const std::vector<Col>& cols, const RowFn& f) const;
  // The class lines of the columns: a line's accounts summed per column.
  ClassLines Lines(const std::vector<Col>& cols) const;
  // The accounts of a type.
  AccountRefs OfType(int type) const;
  void Fill(StatementPage& page, const std::vector<Col>& cols);
  void FillRevenueExpense(StatementPage& page, const std::vector<Col>& cols, bool revenue);
  void FillCashFlow(StatementPage& page, const std::vector<Col>& cols);
  void Add(StatementPage& page, const std::vector<Col>& cols, LineStyle style, int indent,
           const std::string& caption, int category, const RowFn& f, bool always = true,
           int64_t objectCode = 0);

  company::CompanyServices& services_;
  const StatementOptions& o_;
  model::TNewAccumulatorController registry_;
  model::TMirabookAccountList list_;
  // accounts_ holds the chosen accounts in list order, and byHandle_ maps a handle to its index
  // there; journal totals for any other account are skipped.
  std::vector<AcctInfo> accounts_;
  std::unordered_map<int64_t, size_t> byHandle_;
  int ranges_ = 1;
  Date start_[2], end_[2];
  // The books' closed date: only journal rows after it count, and opening balances belong to a
  // range that starts on or before it.
  Date closed_;
};

// Rejects the options before anything is read: both dates are required, the start may not be after
// the end, at least one print-group choice is needed, and cash flow needs a set.
void Builder::Check() {
  if (o_.to.IsEmpty() || o_.from.IsEmpty())
    throw StatementMessage("You must enter the starting and ending dates.");
  if (o_.from > o_.to) throw StatementMessage("Start Date must be less than or equal to End Date");
  if (!o_.organizationTotals && !o_.byFund && !o_.byCostCenter[0] && !o_.byCostCenter[1] &&
      !o_.byCostCenter[2])
    throw StatementMessage(
        "You must check at least one of the Print Group items or nothing will print.");
  if (o_.kind == StatementKind::CashFlow && !o_.cashFlow)
    throw StatementMessage("You must use a Set here to print the Cash Flow report.");
}

// Segments load before accounts. An account is kept when the object-code filter is empty or holds
// its object code, and when the kind takes its type.
void Builder::ChooseAccounts() {
  list_.LoadSegments();
  list_.LoadAccounts();
  auto chosen = [&](const TAbstractMirabookAccount& a) {
    if (!o_.objectCodes.empty() && std::find(o_.objectCodes.begin(), o_.objectCodes.end(),
                                             a.ObjectCode().Handle()) == o_.objectCodes.end())
      return false;
    return KindTakes(o_.kind, a.TypeCode());
  };
  for (const auto& a : list_.Accounts()) {
    if (!chosen(*a)) continue;
    byHandle_[a->Handle()] = accounts_.size();
    accounts_.push_back({a.get(), a->TypeCode(), a->IsDebitNormal(), {}, {}});
  }
  if (accounts_.empty()) throw StatementMessage("List of object codes returned 0");
}

// Debit-positive journal totals: each row adds to its debit account and subtracts from its credit
// account. Only rows inside the range and after :closed count, and rows whose other side is one of
// the two excluded account numbers are left out. An account can come back on two rows, one per
// side.
const char* JournalTotalsSql() {
  return "SELECT \"FKey_AccountNumber_Debit\" AS acctnum, sum(\"Amount\") AS amount "
         "FROM \"qxJournal_V1\" "
         "WHERE (\"DateOfTransaction\" BETWEEN :from AND :to) AND (\"DateOfTransaction\" > "
         ":closed) "
         "AND (\"FKey_AccountNumber_Debit\" > 0) "
         "AND (\"FKey_AccountNumber_Credit\" <> 909999999) "
         "AND (\"FKey_AccountNumber_Credit\" <> 909999996) "
         "GROUP BY +\"FKey_AccountNumber_Debit\" "
         "UNION ALL "
         "SELECT \"FKey_AccountNumber_Credit\" AS acctnum, sum(\"Amount\" * -1) AS amount "
         "FROM \"qxJournal_V1\" "
         "WHERE (\"DateOfTransaction\" BETWEEN :from AND :to) AND (\"DateOfTransaction\" > "
         ":closed) "
         "AND (\"FKey_AccountNumber_Credit\" > 0) "
         "AND (\"FKey_AccountNumber_Debit\" <> 909999999) "
         "AND (\"FKey_AccountNumber_Debit\" <> 909999996) "
         "GROUP BY +\"FKey_AccountNumber_Credit\" "
         "ORDER BY acctnum";
}

// Adds into out, so several calls build one total, and returns whether the range had any row at
// all.
bool Builder::SqlTotals(Date from, Date to, std::unordered_map<int64_t, Money>& out) {
  store::Query q(services_.CompanyDb(), JournalTotalsSql());
  q.SetParam("from", Value(from));
  q.SetParam("to", Value(to));
  q.SetParam("closed", Value(closed_));
  bool any = false;
  for (q.Open(); !q.Eof(); q.Next()) {
    any = true;
    // sum() has no declared type: the stored ten-thousandths come back as an integer.
    out[q.FieldAt(0).AsInteger()] += Money::FromRaw(q.FieldAt(1).AsInteger());
  }
  return any;
}

namespace {

// Year times 100 plus month, so keys compare in calendar order and a BETWEEN over two keys covers
// every month between them; month 3 of year Y gives Y*100+3.
int64_t MonthKey(Date d) { return d.Year() * 100 + d.Month(); }

}  // namespace

// Whole months come from the period balances the posting engine keeps (per account and
// month, rows against the checks-to-print account already left out), less the rows against
// the vendor opening-balance account that the statement leaves out; the days of a month
// the range cuts come from the journal statement.
bool Builder::Totals(Date from, Date to, std::unordered_map<int64_t, Money>& out) {
  store::Database& books = services_.CompanyDb();
  if (!books.TableExists(schema::kJournal)) return false;
  // Rows on or before the closed date never count, so reading starts the day after it at the
  // earliest; a range that ends before that reads nothing.
  const Date lo = std::max(from, closed_.AddDays(1));
  if (lo > to) return false;
  if (!books.TableExists(schema::kPeriodBalance)) return SqlTotals(lo, to, out);
  // firstWhole is lo when lo is a month's first day, else the first of the next month; lastWhole
  // is to when to ends its month, else the end of the previous month. Example: lo on the 15th and
  // to at the end of the second month after it give a journal head from the 15th to that month's
  // end, plus two whole months from the period balances.
  const Date firstWhole = lo.Day() == 1 ? lo : lo.EndOfMonth().AddDays(1);
  const Date lastWhole = to == to.EndOfMonth() ? to : to.StartOfMonth().AddDays(-1);
  // No whole month lies inside the range, so the journal statement reads all of it.
  if (firstWhole > lastWhole) return SqlTotals(lo, to, out);
  bool any = false;
  // SqlTotals sits before ||, so it still runs when any is already true.
  if (lo < firstWhole) any = SqlTotals(lo, firstWhole.AddDays(-1), out) || any;
  if (lastWhole < to) any = SqlTotals(lastWhole.AddDays(1), to, out) || any;

  store::Query months(books,
                      "SELECT \"FKey_AccountNumber\", sum(\"Debit\"), sum(\"Credit\"), "
                      "sum(\"DebitRows\") + sum(\"CreditRows\") FROM \"JournalPeriodBalance\" "
                      "WHERE \"Month\" BETWEEN :a AND :b AND \"FKey_AccountNumber\" > 0 "
                      "GROUP BY \"FKey_AccountNumber\"");
  months.SetParam("a", Value(MonthKey(firstWhole)));
  months.SetParam("b", Value(MonthKey(lastWhole)));
  for (months.Open(); !months.Eof(); months.Next()) {
    // Months with no rows for the account are skipped and do not set any.
    if (months.FieldAt(3).AsInteger() <= 0) continue;
    any = true;
    // Debit less credit keeps the same debit-positive sign as the journal statement.
    out[months.FieldAt(0).AsInteger()] += Money::FromRaw(months.FieldAt(1).AsInteger()) -
                                          Money::FromRaw(months.FieldAt(2).AsInteger());
  }
  // Rows against the vendor opening-balance account: their other side does not count.
  for (const bool debitSide : {true, false}) {
    // Each side's sum over the whole months is taken back out: a debit is subtracted and a credit
    // added back. Rows whose own side is kToBePrinted are not read, and these rows never set any.
    const std::string mine =
        debitSide ? "\"FKey_AccountNumber_Debit\"" : "\"FKey_AccountNumber_Credit\"";
    const std::string other =
        debitSide ? "\"FKey_AccountNumber_Credit\"" : "\"FKey_AccountNumber_Debit\"";
    store::Query q(books, "SELECT " + mine + ", sum(\"Amount\") FROM \"qxJournal_V1\" WHERE " +
                              other +
                              " = :vendor AND \"DateOfTransaction\" BETWEEN :a AND :b AND " + mine +
                              " > 0 AND " + mine + " <> :printed GROUP BY " + mine);
    q.SetParam("vendor", Value(accounts::system_accounts::kVendorOpeningBalances));
    q.SetParam("printed", Value(accounts::system_accounts::kToBePrinted));
    q.SetParam("a", Value(firstWhole));
    q.SetParam("b", Value(lastWhole));
    for (q.Open(); !q.Eof(); q.Next()) {
      const Money a = Money::FromRaw(q.FieldAt(1).AsInteger());
      out[q.FieldAt(0).AsInteger()] += debitSide ? -a : a;
    }
  }
  return any;
}

void Builder::ReadRange(int r, Date from, Date to) {
  // Unless only beginning positions are wanted, the range must have journal rows after the closed
  // date or the statement stops; the totals are stored in the account's normal sign.
  start_[r] = from;
  end_[r] = to;
  if (!o_.beginningOnly) {
    std::unordered_map<int64_t, Money> totals;
    if (!Totals(from, to, totals))
      throw StatementMessage("There are no journal records within the date range of: " +
                             from.ToUs() + " through " + to.ToUs());
    for (const auto& [handle, amount] : totals) {
      auto it = byHandle_.find(handle);
      if (it == byHandle_.end()) continue;
      AcctInfo& a = accounts_[it->second];
      a.amount[r] += a.debitNormal ? amount : -amount;
    }
    // The positions before the range: what the books held between their start and the day
    // before the range.
    if (from.AddDays(-1) > closed_) {
      std::unordered_map<int64_t, Money> before;
      Totals(closed_.AddDays(1), from.AddDays(-1), before);
      for (const auto& [handle, amount] : before) {
        auto it = byHandle_.find(handle);
        if (it == byHandle_.end()) continue;
        AcctInfo& a = accounts_[it->second];
        a.prior[r] += a.debitNormal ? amount : -amount;
      }
    }
  }
  // The opening positions belong to the range when the books start inside it, else to the
  // position before it.
  for (AcctInfo& a : accounts_) {
    const Money opening = a.account->OpeningBalanceNormal();
    // When closed_ >= from, the opening balances fall inside the range and count as its activity;
    // otherwise they belong to the position before it.
    if (closed_ >= from)
      a.amount[r] += opening;
    else
      a.prior[r] += opening;
  }
  // Rounding is applied per account after every sum, so the printed totals add up whole-dollar
  // account amounts.
  if (o_.round)
    for (AcctInfo& a : accounts_) {
      a.amount[r] = RoundToDollar(a.amount[r]);
      a.prior[r] = RoundToDollar(a.prior[r]);
    }
}

std::vector<std::optional<Money>> Builder::Values(const std::vector<Col>& cols,
                                                  const RowFn& f) const {
  std::vector<std::optional<Money>> out;
  for (const Col& c : cols) {
    switch (c.kind) {
      case Col::Amount:
        out.push_back(f(*c.group, c.range));
        break;
      case Col::Change:
        out.push_back(f(*c.group, 1) - f(*c.group, 0));
        break;
      case Col::PercentChange: {
        const Money first = f(*c.group, 0), second = f(*c.group, 1);
        // A zero base gives a default Money instead of dividing by zero. Otherwise the change is
        // scaled to a percent of the base's magnitude: 200 then 250 shows 25, and -200 then -100
        // shows 50.
        out.push_back(first.IsZero()
                          ? Money()
                          : (second - first).MulDiv(100 * Money::kScale, first.Abs().Raw()));
        break;
      }
    }
  }
  return out;
}

void Builder::Add(StatementPage& page, const std::vector<Col>& cols, LineStyle style, int indent,
                  const std::string& caption, int category, const RowFn& f, bool always,
                  int64_t objectCode) {
  StatementLine l;
  l.style = style;
  l.indent = indent;
  l.caption = caption;
  l.category = category;
  l.objectCode = objectCode;
  l.amounts = Values(cols, f);
  // Lines from this Add are kept by default; only callers passing always = false are subject to
  // the zero rule.
  if (!always && !o_.showZero &&
      std::all_of(l.amounts.begin(), l.amounts.end(),
                  [](const std::optional<Money>& m) { return !m || m->IsZero(); }))
    return;
  page.lines.push_back(std::move(l));
}

// The sum over accounts of a print group.
RowFn SumOf(std::vector<const AcctInfo*> accounts,
            std::function<Money(const AcctInfo&, int range)> value) {
  // The account list is moved into the closure, so the RowFn owns it; each call sums only the
  // accounts the print group holds.
  return [accounts = std::move(accounts), value = std::move(value)](const PrintGroup& g, int r) {
    Money sum;
    for (const AcctInfo* a : accounts)
      if (g.Holds(*a->account)) sum += value(*a, r);
    return sum;
  };
}

Money AmountOf(const AcctInfo& a, int r) { return a.amount[r]; }

ClassLines Builder::Lines(const std::vector<Col>& cols) const {
  // The sum keeps this and cols by reference, so the ClassLines must be used while cols lives, as
  // each fill method does. byHandle_.at throws for an account that was not chosen, and OfType only
  // hands out chosen ones.
  return ClassLines(o_, [this, &cols](const AccountRefs& accts) {
    std::vector<const AcctInfo*> infos;
    infos.reserve(accts.size());
    for (const auto* a : accts) infos.push_back(&accounts_[byHandle_.at(a->Handle())]);
    return Values(cols, SumOf(std::move(infos), AmountOf));
  });
}

AccountRefs Builder::OfType(int type) const {
  AccountRefs out;
  for (const AcctInfo& a : accounts_)
    if (a.type == type) out.push_back(a.account);
  return out;
}

void Builder::FillRevenueExpense(StatementPage& page, const std::vector<Col>& cols, bool revenue) {
  // Prints a caption, then the class lines at indent 1 (the set's arrangement when there is one),
  // then an always-printed total. The total covers every account of the type, including any that
  // an arrangement leaves off the lines.
  const int type = revenue ? 7 : 8;
  const int category = revenue ? kRevenueCategory : kExpenseCategory;
  std::vector<const AcctInfo*> all;
  for (const AcctInfo& a : accounts_)
    if (a.type == type) all.push_back(&a);
  page.lines.push_back(
      {LineStyle::Caption, 0, revenue ? "Revenue" : "Expense", category, 0, {}, {}});
  Lines(cols).Add(page, 1, category, type, OfType(type));
  Add(page, cols, LineStyle::Subtotal, 0, revenue ? "Total Revenue" : "Total Expense", category,
      SumOf(all, AmountOf));
}

void Builder::FillCashFlow(StatementPage& page, const std::vector<Col>& cols) {
  // Check has already thrown when a cash-flow statement has no set, so o_.cashFlow is present
  // here.
  const CashFlowGroups& set = *o_.cashFlow;
  // The accumulator of each account: the set's, due to / due from among the other current
  // liabilities when the set does not place them.
  std::array<std::vector<const AcctInfo*>, kCashFlowGroupCount> members;
  std::vector<const AcctInfo*> revenue, expense;
  for (const AcctInfo& a : accounts_) {
    if (a.type == 7) revenue.push_back(&a);
    if (a.type == 8) expense.push_back(&a);
    int placed = -1;
    // An account goes to the first accumulator whose object codes hold its own. An unplaced type 9
    // account falls to kOtherCurrentLiabilities. Revenue and expense accounts enter the change in
    // net assets whether or not they are placed.
    for (int i = 0; i < kCashFlowGroupCount && placed < 0; ++i)
      if (std::find(set.objectCodes[i].begin(), set.objectCodes[i].end(),
                    a.account->ObjectCode().Handle()) != set.objectCodes[i].end())
        placed = i;
    if (placed < 0 && a.type == 9) placed = kOtherCurrentLiabilities;
    if (placed >= 0) members[placed].push_back(&a);
  }
  const RowFn changeInNetAssets = [&](const PrintGroup& g, int r) {
    return SumOf(revenue, AmountOf)(g, r) - SumOf(expense, AmountOf)(g, r);
  };
  // What an accumulator adds to cash: less a balance-sheet account's debit change; a
  // revenue or expense account's activity back out of the change in net assets.
  auto effect = [&](int i) {
    // Example: receivables up 500 in debit terms show -500, a liability up 300 (a credit) shows
    // +300, and an expense account of 200 placed in an accumulator shows +200, adding it back.
    return SumOf(members[i], [](const AcctInfo& a, int r) {
      return a.type == 7 || a.type == 8 ? a.DebitPositive(r) : -a.DebitPositive(r);
    });
  };
  auto section = [&](std::vector<int> groups) {
    // The closure holds effect by reference, so these RowFns must not outlive FillCashFlow; every
    // Add below evaluates them at once.
    return [groups = std::move(groups), &effect](const PrintGroup& g, int r) {
      Money sum;
      for (int i : groups) sum += effect(i)(g, r);
      return sum;
    };
  };
  auto groupLine = [&](int i, int indent) {
    std::string caption = CashFlowGroupName(i);
    if (i >= 1 && i <= 4) caption = "(Increase) decrease in " + caption;
    if (i >= 5 && i <= 7) caption = "Increase (decrease) in " + caption;
    // Accumulator lines are not forced, so one that is zero in every column drops when zero lines
    // are hidden.
    Add(page, cols, LineStyle::Detail, indent, caption, 0, effect(i), false);
  };
  page.lines.push_back(
      {LineStyle::Caption, 0, "Cash Flows from Operating Activities", 0, 0, {}, {}});
  Add(page, cols, LineStyle::Detail, 1, "Change in Net Assets", 0, changeInNetAssets);
  page.lines.push_back(
      {LineStyle::Caption, 1, "Adjustments to reconcile net income to", 0, 0, {}, {}});
  page.lines.push_back(
      {LineStyle::Caption, 1, "cash provided by Operating Activities", 0, 0, {}, {}});
  // Accumulators 0 to 7 are operating, 8 and 9 investing, and 10 to 12 financing; accumulator 13
  // belongs to no section and only gives the beginning cash.
  for (int i = 0; i <= 7; ++i) groupLine(i, 2);
  const RowFn operating = [&, ops = section({0, 1, 2, 3, 4, 5, 6, 7})](const PrintGroup& g, int r) {
    return changeInNetAssets(g, r) + ops(g, r);
  };
  Add(page, cols, LineStyle::Subtotal, 0, "Net Cash from Operating Activities", 0, operating);
  page.lines.push_back(
      {LineStyle::Caption, 0, "Cash Flows from Investing Activities", 0, 0, {}, {}});
  for (int i : {8, 9}) groupLine(i, 1);
  const RowFn investing = section({8, 9});
  Add(page, cols, LineStyle::Subtotal, 0, "Net Cash from Investing Activities", 0, investing);
  page.lines.push_back(
      {LineStyle::Caption, 0, "Cash Flows from Financing Activities", 0, 0, {}, {}});
  for (int i : {10, 11, 12}) groupLine(i, 1);
  const RowFn financing = section({10, 11, 12});
  Add(page, cols, LineStyle::Subtotal, 0, "Net Cash from Financing Activities", 0, financing);
  // Captures the three section RowFns by copy and adds them.
  const RowFn change = [=](const PrintGroup& g, int r) {
    return operating(g, r) + investing(g, r) + financing(g, r);
  };
  Add(page, cols, LineStyle::Total, 0, "Net Increase (Decrease) in Cash", 0, change);
  // Beginning cash is the cash accumulator's position before the range, debit-positive; the ending
  // line adds the period's net change to it.
  const RowFn begin = SumOf(members[kCashBeginning],
                            [](const AcctInfo& a, int r) { return a.PriorDebitPositive(r); });
  Add(page, cols, LineStyle::Detail, 0, "Cash Beginning Balance", 0, begin);
  Add(page, cols, LineStyle::Total, 0, "Cash Ending Balance", 0,
      [=](const PrintGroup& g, int r) { return begin(g, r) + change(g, r); });
}

void Builder::Fill(StatementPage& page, const std::vector<Col>& cols) {
  switch (o_.kind) {
    case StatementKind::RevenueExpenses: {
      FillRevenueExpense(page, cols, true);
      FillRevenueExpense(page, cols, false);
      std::vector<const AcctInfo*> rev, exp;
      // For this kind accounts_ holds only types 7 and 8 (see KindTakes), so every account that is
      // not revenue is expense.
      for (const AcctInfo& a : accounts_) (a.type == 7 ? rev : exp).push_back(&a);
      const RowFn r = SumOf(rev, AmountOf), e = SumOf(exp, AmountOf);
      Add(page, cols, LineStyle::Total, 0, "Excess (Deficiency) of Revenue over Expenses", 0,
          [=](const PrintGroup& g, int x) { return r(g, x) - e(g, x); });
      break;
    }
    case StatementKind::FunctionalExpenses:
      FillRevenueExpense(page, cols, false);
      break;
    case StatementKind::CashFlow:
      FillCashFlow(page, cols);
      break;
    case StatementKind::Activities: {
      FillRevenueExpense(page, cols, true);
      FillRevenueExpense(page, cols, false);
      std::vector<const AcctInfo*> rev, exp, na;
      for (const AcctInfo& a : accounts_) {
        if (a.type == 7) rev.push_back(&a);
        if (a.type == 8) exp.push_back(&a);
        if (a.type == 6) na.push_back(&a);
      }
      const RowFn r = SumOf(rev, AmountOf), e = SumOf(exp, AmountOf);
      const RowFn excess = [=](const PrintGroup& g, int x) { return r(g, x) - e(g, x); };
      Add(page, cols, LineStyle::Total, 0, "Excess (Deficiency) For the Period", 0, excess);
      // Net assets before the range: the net-asset accounts and every earlier revenue less
      // expense.
      const RowFn beginning = [=](const PrintGroup& g, int x) {
        // Prior positions are in normal sign, so revenue less expense gives the earlier surplus
        // that is added to the net-asset accounts.
        auto prior = [](const AcctInfo& a, int y) { return a.prior[y]; };
        return SumOf(na, prior)(g, x) + SumOf(rev, prior)(g, x) - SumOf(exp, prior)(g, x);
      };
      Add(page, cols, LineStyle::Detail, 0, "Net Assets, Beginning of Year", 0, beginning);
      page.lines.push_back({LineStyle::Caption, 0, "Other Net Asset Accounts", 0, 0, {}, {}});
      Lines(cols).Add(page, 1, 0, 6, OfType(6));
      const RowFn adjustments = SumOf(na, AmountOf);
      Add(page, cols, LineStyle::Subtotal, 0, "Other Adjustments to Net Assets", 0, adjustments);
      // Ending net assets are the beginning balance, plus the excess for the period, plus the
      // net-asset accounts' own activity in the range.
      Add(page, cols, LineStyle::Total, 0, "Net Assets, Ending Balance", 0,
          [=](const PrintGroup& g, int x) {
            return beginning(g, x) + excess(g, x) + adjustments(g, x);
          });
      break;
    }
    // BuildStatement sends the fund-balance kinds elsewhere; any other kind that reaches here
    // throws.
    default:
      throw Error("Unknown Report Type");
  }
}

std::string LongDate(Date d) { return d.Format("mmmm dd, yyyy"); }

Statement Builder::Run() {
  Check();
  ChooseAccounts();
  closed_ = services_.BooksClosedDate();
  ReadRange(0, o_.from, o_.to);
  if (o_.compare) {
    ranges_ = 2;
    ReadRange(1, o_.compare->first, o_.compare->second);
  }

  Statement s;
  s.kind = o_.kind;
  s.landscape = o_.landscape;
  s.wholeDollars = o_.round;
  s.setInfo = o_.setName.empty() ? "" : "Report using set: " + o_.setName;
  // Landscape adds "Wide" to the template name; a revenue comparison uses one template whatever
  // the orientation or percentage setting.
  const char* wide = o_.landscape ? "Wide" : "";
  switch (o_.kind) {
    case StatementKind::RevenueExpenses:
      s.title = "Statement of Revenue and Expenses";
      s.templateName = o_.compare
                           ? "rptRevStmtComp"
                           : std::string(o_.percentages ? "rptRevStmtPerc" : "rptRevStmt") + wide;
      break;
    case StatementKind::FunctionalExpenses:
      s.title = "Statement of Functional Expenses";
      s.templateName = std::string("rptFuncExp") + (o_.percentages ? "Perc" : "") + wide;
      break;
    case StatementKind::CashFlow:
      s.title = "Statement of Cash Flows";
      s.templateName = std::string("rptCashFlow") + wide;
      break;
    default:
      s.title = "Statement of Activities and Changes in Net Assets";
      s.templateName = std::string("rptActivities") + wide;
      break;
  }
  // When comparing, the ranges appear in the column titles and no date range text is set.
  if (!o_.compare) {
    if (o_.kind == StatementKind::RevenueExpenses || o_.kind == StatementKind::FunctionalExpenses)
      s.dateRange = "For the period from " + LongDate(o_.from) + " ended " + LongDate(o_.to);
    else
      s.dateRange = "As of " + LongDate(o_.to);
  }

  const std::vector<PrintGroup> groups = PrintGroupsOf(list_, CostCenterLevelNames(services_), o_);
  if (groups.empty()) throw StatementMessage("There is no data to print");
  const bool percentages = o_.percentages && !o_.compare;
  // Columns per page are 4 in portrait or 6 in landscape, one fewer with percentages (never
  // applied when comparing). Example: 12 groups in landscape with percentages make pages of 5, 5
  // and 2.
  const size_t perPage = (o_.landscape ? 6 : 4) - (percentages ? 1 : 0);
  int index = 0;
  // Comparing gives one page per print group, with four columns: each range's amount, the dollar
  // change and the percent change.
  if (o_.compare) {
    const std::string first = o_.from.ToUs() + "-" + o_.to.ToUs();
    const std::string second = o_.compare->first.ToUs() + "-" + o_.compare->second.ToUs();
    for (const PrintGroup& g : groups) {
      StatementPage page;
      page.printIndex = index++;
      page.subHeading = g.caption;
      page.columnTitles = {g.column + "\n" + first, g.column + "\n" + second, "\nDollar Change",
                           "\nPercent Change"};
      // The columns point into groups, which stays unchanged until Run returns.
      Fill(page, {{&g, Col::Amount, 0},
                  {&g, Col::Amount, 1},
                  {&g, Col::Change, 0},
                  {&g, Col::PercentChange, 0}});
      s.pages.push_back(std::move(page));
    }
  } else {
    for (size_t i = 0; i < groups.size(); i += perPage) {
      StatementPage page;
      page.printIndex = index++;
      std::vector<Col> cols;
      for (size_t j = i; j < std::min(groups.size(), i + perPage); ++j) {
        cols.push_back({&groups[j], Col::Amount, 0});
        page.columnTitles.push_back(groups[j].column);
        // A page's sub-heading joins its groups' captions with "; ".
        page.subHeading += (page.subHeading.empty() ? "" : "; ") + groups[j].caption;
      }
      Fill(page, cols);
      s.pages.push_back(std::move(page));
    }
  }
  // At least one detail line is needed across all pages; captions and totals alone count as
  // nothing to print.
  bool any = false;
  for (const auto& p : s.pages)
    for (const auto& l : p.lines)
      if (l.style == LineStyle::Detail) any = true;
  if (!any) throw StatementMessage("There is no data to print");
  if (percentages) ApplyPercentages(s);
  return s;
}

}  // namespace

Statement BuildFinancialStatement(company::CompanyServices& services, const StatementOptions& o) {
  Builder b(services, o);
  return b.Run();
}

// Balance-sheet, fund-balance and changes-in-net-assets kinds use the fund-balance builder; every
// other kind is built here.
Statement BuildStatement(company::CompanyServices& services, const StatementOptions& o) {
  switch (o.kind) {
    case StatementKind::BalanceSheet:
    case StatementKind::FundBalance:
    case StatementKind::ChangesInNetAssets:
      return BuildFundBalanceStatement(services, o);
    default:
      return BuildFinancialStatement(services, o);
  }
}

}  // namespace mb::reports::statements
