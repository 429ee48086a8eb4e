/*
 * Rebuilds fund balancing in two passes. The first walks every transaction group and compares the
 * balancing rows the accumulator produces with the stored ones, keeping only the groups that
 * differ as changes. The second writes those changes after the walk ends. The scan, every change
 * and the period-balance check share one write scope, committed once at the end. TestRebuild works
 * on one transaction through the engine's own removal and rebuild.
 */
#include "journal/rebalance.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "core/format.h"
#include "journal/transaction_groups.h"

namespace mb::journal {

namespace {

// Orders rows by every field that decides what a balancing row posts. Row keys, transaction
// handles and references are left out, so rebuilt rows with new keys compare equal to the stored
// ones.
auto RowKey(const JournalRow& r) {
  return std::make_tuple(r.FKey_AccountNumber_Debit, r.FKey_AccountNumber_Credit, r.Amount.Raw(),
                         r.DateOfTransaction.DayNumber(), r.Description, r.Fkey_Name,
                         r.Fkey_Journal);
}

// The stored fund balancing is what the rows call for: one transaction (or none) holding
// the same rows.
bool Matches(std::vector<JournalRow> expected, std::vector<JournalRow> stored,
             size_t storedTransactions) {
  // No rows due requires no stored balancing transaction, and any rows due require exactly one.
  // Two stored transactions that hold the right rows between them still count as a mismatch.
  if (storedTransactions != (expected.empty() ? 0u : 1u)) return false;
  if (expected.size() != stored.size()) return false;
  // Both lists are sorted by the same key, so the comparison ignores row order; they are taken by
  // value, so the callers' vectors stay unsorted.
  auto less = [](const JournalRow& a, const JournalRow& b) { return RowKey(a) < RowKey(b); };
  std::sort(expected.begin(), expected.end(), less);
  std::sort(stored.begin(), stored.end(), less);
  for (size_t i = 0; i < expected.size(); ++i)
    if (RowKey(expected[i]) != RowKey(stored[i])) return false;
  return true;
}

// One pending rewrite: the owning transaction, the rows it should have (empty means removal only)
// and the reference to keep when it had balancing rows.
struct Change {
  int64_t owner = 0;
  std::vector<JournalRow> expected;
  std::optional<std::string> reference;
};

}  // namespace

RebalanceResult RebalanceFunds(TqxSrcJrnl& engine, Progress& progress) {
  store::Database& db = engine.Services().CompanyDb();
  JournalStore& st = engine.Store();
  RebalanceResult result;
  AccountFundMap accounts;
  accounts.Load(db);
  FundBalanceAccumulator acc(accounts);
  const int64_t user = engine.ControlFields.UserId;
  const Date today = engine.Today();

  // This scope's Commit at the end is the only commit of the run; the scan, the rewrites and the
  // period rebuild all happen inside it.
  store::WriteScope scope(db);
  const std::set<int64_t> accepted = AcceptedOutOfBalance(db);
  // Counts distinct transactions, balancing ones included. Each step below therefore adds the
  // group's balancing transactions plus one for the group's own rows.
  const int64_t total =
      db.TableExists("qxJournal_V1")
          ? db.ScalarValue("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\"")
                .AsInteger()
          : 0;
  std::vector<Change> changes;
  {
    ProgressScope p(progress, "Rebalancing Funds...", static_cast<int>(total));
    ForEachTransactionGroup(db, [&](const TransactionGroup& g) {
      std::set<int64_t> fbTransactions;
      for (const auto& r : g.balancing) fbTransactions.insert(r.Key_Transaction);
      p.Step(static_cast<int>(fbTransactions.size()) + (g.rows.empty() ? 0 : 1));
      // A group with balancing rows but no rows of its own is an orphan; its change carries no
      // expected rows, so only the removal follows.
      if (g.rows.empty()) {
        if (!fbTransactions.empty()) {
          result.orphansRemoved += static_cast<int64_t>(fbTransactions.size());
          changes.push_back({g.owner, {}, std::nullopt});
        }
        return;
      }
      ++result.transactions;
      std::vector<JournalRow> expected;
      // A transaction the user accepted out of balance gets no fund balancing, as the
      // engine decided when it was saved.
      if (!accepted.count(g.owner)) {
        acc.Clear();
        for (const auto& r : g.rows) acc.Update(r, g.owner, user, today);
        expected = acc.Rows();
        for (auto& m : acc.TakeMessages()) result.messages.push_back(std::move(m));
      }
      // Groups already right are recorded nowhere and counted neither as rebuilt nor as removed.
      if (Matches(expected, g.balancing, fbTransactions.size())) return;
      Change c{g.owner, std::move(expected), std::nullopt};
      // The first stored balancing row's reference is kept for the rebuilt rows. With none stored,
      // a new D reference is made when the rows are written.
      if (!g.balancing.empty()) c.reference = g.balancing.front().Reference;
      if (c.expected.empty()) {
        ++result.removed;
      } else {
        ++result.rebuilt;
      }
      changes.push_back(std::move(c));
    });
  }
  for (Change& c : changes) {
    // The old balancing goes first in every case, so a rebuild never leaves two balancing
    // transactions for one owner.
    engine.RemoveFundBalancing(c.owner);
    if (c.expected.empty()) continue;
    const int64_t h = st.NewTransactionHandle();
    // Keys are reserved as one block of the rows' count and handed out in turn; three rows
    // starting at key 50 take 50, 51 and 52.
    int64_t key = st.NewRowKeys(static_cast<int64_t>(c.expected.size()));
    const std::string reference =
        c.reference ? *c.reference
                    : engine.MakeReference('D', c.expected.front().DateOfTransaction);
    for (auto& r : c.expected) {
      r.Pkey_Journal = key++;
      r.Key_Transaction = h;
      r.Reference = reference;
      st.Insert(r);
    }
    // The new balancing transaction's memo is the description of its last row.
    st.WriteMemo(h, c.expected.back().Description);
  }
  // The period balances follow the journal as it now stands; they are written anew only
  // when some month differs, so a second run changes nothing.
  const auto wrong = st.PeriodBalanceMismatches();
  if (!wrong.empty()) st.RebuildPeriodBalances();
  // The number of account-months found wrong before the rebuild; 0 when none were.
  result.periodMonthsCorrected = static_cast<int64_t>(wrong.size());
  scope.Commit();
  return result;
}

bool TestRebuild(company::CompanyServices& services, std::string_view typedNumber) {
  // Stays -1 unless the trimmed text is 1 to 18 digits only. Eighteen digits always fit in int64,
  // so stoll cannot overflow, and signs are rejected.
  int64_t h = -1;
  const std::string text = Trim(typedNumber);
  if (!text.empty() && text.size() <= 18 &&
      text.find_first_not_of("0123456789") == std::string::npos)
    h = std::stoll(text);
  TqxSrcJrnl engine(services);
  engine.OpenJournal();
  const auto rows = engine.Store().ReadTransaction(h);
  if (rows.empty()) {
    services.GetPrompts().Information(Sprintf("Transaction %d has no journal rows.", h));
    return false;
  }
  // The class of the first row decides whether the transaction is itself a fund-balancing one.
  if (rows.front().Hkey_JournalClass == kFundBalanceClass) {
    services.GetPrompts().Information(Sprintf(
        "Transaction %d is a fund-balancing transaction; rebuild the transaction it balances.", h));
    return false;
  }
  // The removal and the rebuild are committed together by this scope.
  store::WriteScope scope(services.CompanyDb());
  engine.RemoveFundBalancing(h);
  engine.RebuildFundBalancing(h);
  scope.Commit();
  return true;
}

}  // namespace mb::journal
