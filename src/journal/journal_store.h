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
#include <map>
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

// What a set of journal rows adds to the period balances (JournalPeriodBalance): per account
// and month (yyyymm, 0 for an undated row), the debit and credit totals and how many rows
// made them. A row counts on a side whose account is above 0 when its amount is not 0 and
// neither account is the "to be printed" placeholder, exactly as the report passes read it.
class PeriodDeltas {
 public:
  struct Totals {
    Money debit, credit;
    int64_t debitRows = 0, creditRows = 0;
  };
  // Adds (sign 1) or takes away (sign -1) one row.
  void Add(const JournalRow& r, int sign);
  void Add(int64_t debitAccount, int64_t creditAccount, Money amount, Date date, int sign);
  void Merge(const PeriodDeltas& other);
  bool Empty() const { return totals_.empty(); }
  void Clear() { totals_.clear(); }
  const std::map<std::pair<int64_t, int64_t>, Totals>& Items() const { return totals_; }

  // The month key of a date.
  static int64_t MonthOf(Date d) { return d.IsEmpty() ? 0 : d.Year() * 100 + d.Month(); }

 private:
  std::map<std::pair<int64_t, int64_t>, Totals> totals_;
};

// A difference between the stored period balances and what the journal gives.
struct PeriodBalanceMismatch {
  int64_t account = 0;
  int64_t month = 0;  // yyyymm, 0 for undated rows
  PeriodDeltas::Totals stored, journal;
};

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

  // Rows. Every writer keeps the period balances in step in the same write scope.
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

  // Period balances.
  // Adds deltas to the stored period balances (a month left without rows is removed).
  void ApplyPeriodDeltas(const PeriodDeltas& d);
  // Fills the period balances anew from the journal.
  void RebuildPeriodBalances();
  // Every account and month where the stored period balances differ from the journal's
  // (the table missing counts as every month of the journal differing).
  std::vector<PeriodBalanceMismatch> PeriodBalanceMismatches();

  // While a batch is open, rows inserted add to it instead of being written to the period
  // balances one by one; Flush writes what it holds (inside the caller's write scope) and
  // the batch closes on destruction, dropping anything not flushed. For a bulk writer (an
  // import) whose write scope lands whole or is rolled back whole: open the batch after the
  // scope, insert the rows, Flush before the scope commits.
  class PeriodBatch {
   public:
    explicit PeriodBatch(JournalStore& store);
    ~PeriodBatch();
    PeriodBatch(const PeriodBatch&) = delete;
    PeriodBatch& operator=(const PeriodBatch&) = delete;
    void Flush();

   private:
    JournalStore& store_;
    PeriodDeltas deltas_;
  };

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
  // Takes the rows a DELETE with this WHERE clause (on one bound value) removes away from the
  // period balances.
  void UnpostRowsWhere(std::string_view where, int64_t a, std::optional<int64_t> b = {});
  // Applies deltas now, or adds them to the open batch.
  void Keep(const PeriodDeltas& d);
  store::Database& db_;
  PeriodDeltas* batch_ = nullptr;
  store::KeyCounters counters_;
};

// The quoted column list of a journal row, in field order.
std::string_view JournalColumns();
// Reads a row from a statement whose first sixteen columns are JournalColumns().
JournalRow ReadJournalRow(store::Statement& s);

}  // namespace mb::journal
