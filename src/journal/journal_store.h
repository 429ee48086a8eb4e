// The journal as the posting engine reads and writes it: rows of qxJournal_V1, the memo and
// clearing rows of qxJournalTransInfo_V1, the links between transactions and the handle
// counters, all through prepared statements with bound values.
//
// Every write here runs inside the caller's write scope (a writer called outside one throws):
// the engine opens one scope per save, so a save lands whole or not at all. Handles come
// from the DB_HKEYS counters through KeyCounters; a block of n values is what n single
// takes in increment mode would have handed out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "store/database.h"
#include "store/key_counters.h"

namespace mb::journal {

// One row of qxJournal_V1.
struct JournalRow {
  int64_t Pkey_Journal = 0;
  int64_t Key_Transaction = 0;
  Money Amount;
  int64_t FKey_AccountNumber_Debit = 0;
  int64_t FKey_AccountNumber_Credit = 0;
  Date DateOfTransaction;
  Date DateOriginallyPosted;
  Date DateLastModified;
  int64_t FKey_UserId_PostedBy = 0;
  int64_t FKey_UserId_ModifiedBy = 0;
  std::string Reference;
  std::string Description;
  int64_t Fkey_Name = 0;
  int64_t Hkey_JournalClass = 0;
  int64_t Fkey_Journal = 0;
  int64_t FKey_Trans = 0;
};

// The links of a transaction: the transaction it settles, reverses or balances (back), and
// the first transaction that points at it (forward). Fund-balancing rows never count.
struct TransactionLinks {
  int64_t back = 0;
  int64_t forward = 0;
  bool Any() const { return back != 0 || forward != 0; }
};

// Transactions the balance test let through out of balance: they carry no fund balancing,
// and the books check and rebalancing leave them so (the rows alone cannot tell).
inline constexpr std::string_view kAcceptedOutOfBalanceTable = "JournalAcceptedOutOfBalance";
// One row per transaction brought in by a journal import: a digest of what it posts, so
// that importing the same transactions again is noticed.
inline constexpr std::string_view kImportDigestTable = "JournalImportDigest";

// The transactions marked as accepted out of balance (none when the books have no mark
// table yet).
std::set<int64_t> AcceptedOutOfBalance(store::Database& db);

class JournalStore {
 public:
  explicit JournalStore(store::Database& db);

  store::Database& Db() { return db_; }
  // Creates qxJournal_V1, qxJournalTransInfo_V1, RefStore, DB_HKEYS and the two tables
  // above when missing.
  void EnsureTables();

  void MarkAcceptedOutOfBalance(int64_t keyTransaction, int64_t user, Date when);
  void UnmarkAcceptedOutOfBalance(int64_t keyTransaction);
  // How many imported transactions carry this digest.
  int64_t ImportedCount(const std::string& digest);
  void RecordImport(const std::string& digest, int64_t keyTransaction, Date when);

  // Rows.
  void Insert(const JournalRow& r);
  // Rewrites the fields an edit sets (everything but the row's handle, its transaction, and
  // who first posted it when); false when the row is gone.
  bool Update(const JournalRow& r);
  int64_t DeleteRow(int64_t pkeyJournal);
  int64_t DeleteTransactionRows(int64_t keyTransaction);
  // Removes the rows of class cls pointing back at backLink.
  int64_t DeleteByBackLink(int64_t backLink, int64_t cls);
  // The transactions of class cls pointing back at backLink, ascending.
  std::vector<int64_t> TransactionsByBackLink(int64_t backLink, int64_t cls);
  // The Reference of the first row of class cls pointing back at backLink.
  std::optional<std::string> ReferenceByBackLink(int64_t backLink, int64_t cls);
  // The rows of a transaction in the order of the Key_Transaction index.
  std::vector<JournalRow> ReadTransaction(int64_t keyTransaction);
  bool TransactionExists(int64_t keyTransaction);
  // The date a stored row carries (nullopt when the row is gone, empty when it has none).
  std::optional<Date> EntryDate(int64_t pkeyJournal);
  // The date of a transaction's first row in key order (nullopt when it has no rows).
  std::optional<Date> TransactionDate(int64_t keyTransaction);
  TransactionLinks LinksOf(int64_t keyTransaction);

  // qxJournalTransInfo_V1.
  // Cleared when either side's clearing date is filled.
  bool IsCleared(int64_t keyTransaction);
  std::optional<std::string> Memo(int64_t keyTransaction);
  // Edits the transaction's row, or inserts one.
  void WriteMemo(int64_t keyTransaction, const std::string& memo);
  void DeleteMemo(int64_t keyTransaction);

  // A value that changes whenever an account is added, removed or moved to another fund or
  // object code: the count, the highest handle and the sums of Fund and Object Code.
  std::array<int64_t, 4> ChartFingerprint();

  // Counters; the caller's write scope must be open.
  // count consecutive values in increment mode; returns the first.
  int64_t TakeKeys(std::string_view counter, int64_t start, int64_t count);
  // A new Key_Transaction.
  int64_t NewTransactionHandle();
  // The first of `count` new consecutive Pkey_Journal values (0 when count is 0).
  int64_t NewRowKeys(int64_t count);
  // One value in "at least" mode (a missing counter starts at given).
  int64_t TakeAtLeast(std::string_view counter, int64_t given);

 private:
  void RequireWriteScope() const;
  store::Database& db_;
  store::KeyCounters counters_;
};

// The quoted column list of a journal row, in field order.
std::string_view JournalColumns();
// Reads a row from a statement whose first sixteen columns are JournalColumns().
JournalRow ReadJournalRow(store::Statement& s);

}  // namespace mb::journal
