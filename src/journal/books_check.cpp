#include "journal/books_check.h"

#include <map>
#include <set>

#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "core/format.h"
#include "journal/fund_balance.h"
#include "journal/journal_store.h"
#include "journal/jrnl_class.h"
#include "journal/transaction_groups.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::journal {

namespace {

std::string FundText(int64_t fund, const accounts::SegmentLookup& segments) {
  if (const auto* s = segments.Find(fund)) return std::to_string(s->number);
  return Sprintf("(segment %d)", fund);
}

// Whole cents as usual; an amount with a fraction of a cent shows it, so a sub-cent
// imbalance never reads "by 0.00".
std::string AmountText(Money amount) {
  if (amount == amount.TruncatedToCents()) return amount.Format();
  return FormatMoneyMask(amount, ",0.0000");
}

std::string MonthText(int64_t month) {
  if (month == 0) return "undated rows";
  return Sprintf("%04d-%02d", month / 100, month % 100);
}

std::string TotalsText(const PeriodDeltas::Totals& t) {
  return Sprintf("debit %s (%d rows), credit %s (%d rows)", AmountText(t.debit), t.debitRows,
                 AmountText(t.credit), t.creditRows);
}

// The stored period balances against the journal's rows, month by month.
void PeriodBalanceProblems(store::Database& db, BooksCheckResult& result) {
  if (!db.TableExists(schema::kPeriodBalance)) {
    result.problems.push_back(
        {"period balances", 0, "the period-balance table is missing; rebalance funds to make it"});
    return;
  }
  JournalStore store(db);
  for (const PeriodBalanceMismatch& m : store.PeriodBalanceMismatches()) {
    std::string account = Sprintf("account %d", m.account);
    const bool chart = db.TableExists(schema::kCoa);
    const Value number = !chart ? Value()
                                : db.ScalarValue(
                                      "SELECT \"AccountNumber\" FROM \"qxCOAInfo_V1\" WHERE "
                                      "\"KAccountNumber\" = :h",
                                      {{"h", Value(m.account)}});
    if (!number.IsEmpty()) account = "account " + number.AsString();
    result.problems.push_back(
        {"period balances", 0,
         Sprintf("%s, %s: the period balances hold %s, the journal %s; rebalance funds to "
                 "rebuild them",
                 account, MonthText(m.month), TotalsText(m.stored), TotalsText(m.journal))});
  }
}

}  // namespace

BooksCheckResult CheckBooks(company::CompanyServices& services) {
  store::Database& db = services.CompanyDb();
  BooksCheckResult result;
  {
    // Every page, record and constraint of every table and index. The full integrity check
    // would also look every row up in every index, most of the time on large books; the
    // journal's indexes are counted against its rows below instead.
    store::Statement s(db, "PRAGMA quick_check");
    while (s.Step()) {
      const std::string line = s.ColumnRaw(0).AsString();
      if (line != "ok") result.problems.push_back({"integrity", 0, line});
    }
  }
  if (!db.TableExists("qxJournal_V1")) return result;
  {
    // Each of the journal's indexes holds one entry per row: a lost or extra entry would
    // hide rows from, or show rows to, the statements that search by it.
    const int64_t rows = db.ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
    for (const auto& idx : db.Describe("qxJournal_V1").indexes) {
      if (idx.primary) continue;
      // Read through the index itself (a bare count would take the smallest index): its
      // entries with a first key and those without. An index that cannot serve that read
      // is no index of the books' making.
      const std::string from = "SELECT count(*) FROM \"qxJournal_V1\" INDEXED BY " +
                               store::QuoteIdent("qxJournal_V1$" + idx.name) + " WHERE " +
                               store::QuoteIdent(idx.fields.front());
      try {
        const int64_t entries =
            db.ScalarValue("SELECT (" + from + " IS NOT NULL) + (" + from + " IS NULL)")
                .AsInteger();
        if (entries != rows)
          result.problems.push_back(
              {"integrity", 0,
               Sprintf("index %s holds %d entries for %d journal rows", idx.name, entries, rows)});
      } catch (const store::StoreError& e) {
        result.problems.push_back(
            {"integrity", 0, Sprintf("index %s cannot be read: %s", idx.name, e.what())});
      }
    }
  }
  // The sum of every amount: SQLite refuses it ("integer overflow") when it leaves 64 bits.
  try {
    db.ScalarValue("SELECT sum(\"Amount\") FROM \"qxJournal_V1\"");
  } catch (const store::StoreError& e) {
    result.problems.push_back(
        {"sum overflow", 0,
         Sprintf("the amounts of the journal add up past 64 bits: %s", e.what())});
  }
  try {
    PeriodBalanceProblems(db, result);
  } catch (const store::StoreError& e) {
    // Sums past 64 bits: told once, as the journal's own overflow when that is the cause.
    bool told = false;
    for (const auto& p : result.problems) told = told || p.kind == "sum overflow";
    if (!told)
      result.problems.push_back(
          {"period balances", 0, Sprintf("the period balances cannot be compared: %s", e.what())});
  }
  const std::set<int64_t> accepted = AcceptedOutOfBalance(db);
  AccountFundMap accounts;
  accounts.Load(db);
  accounts::SegmentLookup segments;
  segments.Load(db);

  // The duplicate and fund-net tests of one transaction; sums that leave 64 bits throw.
  const auto checkFundBalance = [&](const TransactionGroup& g,
                                    const std::set<int64_t>& fbTransactions) {
    if (fbTransactions.size() > 1)
      result.problems.push_back(
          {"duplicate fund balancing", g.owner,
           Sprintf("%d fund-balancing transactions point at it", fbTransactions.size())});

    // Net of every fund over the transaction and its fund balancing; rows crediting the
    // "to be printed" placeholder and the names' opening-balance rows are never balanced and
    // stay out.
    std::map<int64_t, Money> net;
    std::set<int64_t> unknown;
    auto add = [&](int64_t account, Money amount) {
      if (account == 0 || accounts::system_accounts::IsPseudoAccount(account)) return;
      const auto* e = accounts.Find(account);
      if (!e) {
        unknown.insert(account);
        return;
      }
      net[e->fund] += amount;
    };
    auto addRows = [&](const std::vector<JournalRow>& rows) {
      for (const auto& r : rows) {
        if (r.FKey_AccountNumber_Debit != 0 && r.FKey_AccountNumber_Credit != 0 &&
            r.FKey_AccountNumber_Credit == accounts::system_accounts::kToBePrinted)
          continue;
        if (accounts::system_accounts::IsOpeningBalanceAccount(r.FKey_AccountNumber_Debit) ||
            accounts::system_accounts::IsOpeningBalanceAccount(r.FKey_AccountNumber_Credit))
          continue;
        add(r.FKey_AccountNumber_Debit, r.Amount);
        add(r.FKey_AccountNumber_Credit, -r.Amount);
      }
    };
    addRows(g.rows);
    addRows(g.balancing);
    for (int64_t a : unknown)
      result.problems.push_back(
          {"unknown account", g.owner, Sprintf("account %d is not in the chart of accounts", a)});
    if (!RowsBalance(g.rows)) {
      result.problems.push_back(
          {"does not balance", g.owner, "its debits and credits differ (saved out of balance)"});
      return;
    }
    std::string outOfBalance;
    for (const auto& [fund, amount] : net) {
      if (amount.IsZero() || fund <= 0) continue;
      if (!outOfBalance.empty()) outOfBalance += ", ";
      outOfBalance += Sprintf("fund %s by %s", FundText(fund, segments), AmountText(amount));
    }
    if (outOfBalance.empty()) return;
    if (g.balancing.empty()) {
      result.problems.push_back({"missing fund balancing", g.owner,
                                 "it has no fund-balancing rows; out of balance: " + outOfBalance});
    } else {
      result.problems.push_back({"fund out of balance", g.owner, outOfBalance});
    }
  };

  result.rows = ForEachTransactionGroup(db, [&](const TransactionGroup& g) {
    std::set<int64_t> fbTransactions;
    for (const auto& r : g.balancing) fbTransactions.insert(r.Key_Transaction);
    if (g.rows.empty()) {
      for (int64_t fb : fbTransactions)
        result.problems.push_back(
            {"orphan fund balancing", fb,
             Sprintf("fund-balancing transaction %d points at transaction %d, which has no rows",
                     fb, g.owner)});
      return;
    }
    ++result.transactions;
    for (const auto* rows : {&g.rows, &g.balancing})
      for (const auto& r : *rows)
        if (r.Amount.Abs() > kLargestLineAmount)
          result.problems.push_back({"amount too large", r.Key_Transaction,
                                     Sprintf("row %d holds %s, more than %s", r.Pkey_Journal,
                                             r.Amount.ToString(), kLargestLineAmount.Format())});
    if (accepted.count(g.owner)) {
      result.acceptedOutOfBalance.push_back(
          {"accepted out of balance", g.owner, "saved out of balance by the user's choice"});
      if (!g.balancing.empty())
        result.problems.push_back(
            {"unexpected fund balancing", g.owner,
             "it was accepted out of balance and should have no fund-balancing rows"});
      return;
    }
    try {
      checkFundBalance(g, fbTransactions);
    } catch (const Error& e) {
      result.problems.push_back(
          {"sum overflow", g.owner, Sprintf("its amounts add up past 64 bits: %s", e.what())});
    }
  });

  // Reversing copies whose entry is gone.
  {
    store::Statement s(
        db,
        "SELECT DISTINCT r.\"Key_Transaction\", r.\"FKey_Trans\" FROM \"qxJournal_V1\" r WHERE "
        "r.\"Hkey_JournalClass\" = ?1 AND NOT EXISTS (SELECT 1 FROM \"qxJournal_V1\" o WHERE "
        "o.\"Key_Transaction\" = r.\"FKey_Trans\") ORDER BY 1");
    s.Bind(1, Value(kReversingClass));
    while (s.Step())
      result.problems.push_back(
          {"orphan reversing copy", s.ColumnInt(0),
           Sprintf("it reverses transaction %d, which has no rows", s.ColumnInt(1))});
  }
  return result;
}

}  // namespace mb::journal
