/*
 * Groups journal rows by the transaction they belong to. One query orders every row by an owner
 * key: the transaction a fund-balancing row points at through FKey_Trans, otherwise the row's own
 * Key_Transaction, so each group's rows arrive together. Rows fill one reused TransactionGroup,
 * which is passed to the callback each time the owner changes. RowsBalance nets debits against
 * credits.
 */
#include "journal/transaction_groups.h"

#include "journal/jrnl_class.h"
#include "store/statement.h"

namespace mb::journal {

int64_t ForEachTransactionGroup(store::Database& db,
                                const std::function<void(const TransactionGroup&)>& visit) {
  // With no journal table there are no groups, visit is never called and the count is zero.
  if (!db.TableExists("qxJournal_V1")) return 0;
  const std::string sql =
      "SELECT " + std::string(JournalColumns()) +
      ", CASE WHEN \"Hkey_JournalClass\" = ?1 THEN \"FKey_Trans\" ELSE \"Key_Transaction\" END "
      "AS owner FROM \"qxJournal_V1\" ORDER BY owner, \"Key_Transaction\", \"Pkey_Journal\"";
  store::Statement s(db, sql);
  s.Bind(1, Value(kFundBalanceClass));
  TransactionGroup group;
  bool any = false;
  int64_t count = 0;
  while (s.Step()) {
    ++count;
    // The owner alias is read by position, as the column after those of JournalColumns().
    const int64_t owner = s.ColumnInt(16);
    // A changed owner flushes the finished group, e.g. owners 5, 5, 7 visit group 5 on the third
    // row; any keeps the first row from flushing an empty group.
    if (any && owner != group.owner) {
      visit(group);
      group.rows.clear();
      group.balancing.clear();
    }
    any = true;
    group.owner = owner;
    JournalRow r = ReadJournalRow(s);
    if (r.Hkey_JournalClass == kFundBalanceClass) {
      group.balancing.push_back(std::move(r));
    } else {
      group.rows.push_back(std::move(r));
    }
  }
  // The last group is flushed here.
  if (any) visit(group);
  return count;
}

bool RowsBalance(const std::vector<JournalRow>& rows) {
  Money net;
  for (const auto& r : rows) {
    // A row with both accounts set adds and subtracts, netting to zero by itself; a debit-only 100
    // and a credit-only 100 also balance.
    if (r.FKey_AccountNumber_Debit != 0) net += r.Amount;
    if (r.FKey_AccountNumber_Credit != 0) net -= r.Amount;
  }
  return net.IsZero();
}

}  // namespace mb::journal
