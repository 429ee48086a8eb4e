/*
 * Implements JournalStore over the company database. Each journal write checks for an open write
 * scope, runs a prepared statement and turns the rows it touches into PeriodDeltas, so that
 * JournalPeriodBalance moves in the same scope. Those deltas are applied at once, or gathered in
 * the open PeriodBatch until Flush. Deletions read the doomed rows' accounts, amounts and dates
 * first (UnpostRowsWhere), because after the DELETE nothing is left to subtract. Alongside the
 * rows it keeps memos and clearing, accepted-out-of-balance marks and import digests, and it hands
 * out keys through the KeyCounters built on the same database.
 */
#include "journal/journal_store.h"

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "journal/jrnl_class.h"
#include "store/borrowed_statement.h"
#include "store/key_counters.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::journal {

namespace {

using store::FieldType;
using store::Statement;

using Prepared = store::BorrowedStatement;

// The order here is the contract for ReadJournalRow's column indexes 0 to 15 and for InsertSql's
// ?1 to ?16 binds; moving a column means changing both.
constexpr std::string_view kColumns =
    "\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", \"FKey_AccountNumber_Debit\", "
    "\"FKey_AccountNumber_Credit\", \"DateOfTransaction\", \"DateOriginallyPosted\", "
    "\"DateLastModified\", \"FKey_UserId_PostedBy\", \"FKey_UserId_ModifiedBy\", \"Reference\", "
    "\"Description\", \"Fkey_Name\", \"Hkey_JournalClass\", \"Fkey_Journal\", \"FKey_Trans\"";

// Built once on first use as a function-local static, so each Insert reuses the same SQL text
// instead of concatenating it again.
const std::string& InsertSql() {
  static const std::string sql =
      "INSERT INTO \"qxJournal_V1\" (" + std::string(kColumns) +
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)";
  return sql;
}

// With Key_Transaction fixed by the WHERE clause, the ORDER BY yields a transaction's rows in
// ascending Pkey_Journal order; TransactionDate uses the same ordering, so both agree on which row
// is first.
const std::string& SelectTransactionSql() {
  static const std::string sql = "SELECT " + std::string(kColumns) +
                                 " FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = ?1 "
                                 "ORDER BY \"Key_Transaction\", \"Pkey_Journal\"";
  return sql;
}

// An empty date is stored as SQL null rather than as a date value, and it reads back as an empty
// Date.
Value DateValue(Date d) { return d.IsEmpty() ? Value() : Value(d); }

// MarkAcceptedOutOfBalance's ON CONFLICT ("Key_Transaction") upsert depends on this table keeping
// Key_Transaction unique.
const store::TableDef& AcceptedOutOfBalanceDef() {
  static const store::TableDef def{std::string(kAcceptedOutOfBalanceTable),
                                   {{"Key_Transaction", FieldType::Integer, 0, true},
                                    {"DateAccepted", FieldType::Date},
                                    {"FKey_UserId", FieldType::Integer}},
                                   {{"", {"Key_Transaction"}, true, true, false}}};
  return def;
}

// A digest may repeat. RecordImport inserts without a conflict clause and ImportedCount counts
// matching rows, so importing the same transaction twice leaves two rows.
const store::TableDef& ImportDigestDef() {
  static const store::TableDef def{std::string(kImportDigestTable),
                                   {{"Digest", FieldType::Text, 64, true},
                                    {"Key_Transaction", FieldType::Integer},
                                    {"DateImported", FieldType::Date}},
                                   {{"DigestIdx", {"Digest"}, false, false, false}}};
  return def;
}

}  // namespace

std::string_view JournalColumns() { return kColumns; }

void PeriodDeltas::Add(const JournalRow& r, int sign) {
  Add(r.FKey_AccountNumber_Debit, r.FKey_AccountNumber_Credit, r.Amount, r.DateOfTransaction, sign);
}

// Example: a 50 row debiting 1010 and crediting 4000 in March of year Y adds debit 50 and
// debitRows 1 under (1010, Y*100+3), and credit 50 and creditRows 1 under (4000, Y*100+3). With
// sign -1 both amounts and counts are subtracted. A side whose account is 0 is passed over, as is
// the whole row when the amount is zero.
void PeriodDeltas::Add(int64_t debitAccount, int64_t creditAccount, Money amount, Date date,
                       int sign) {
  constexpr int64_t printed = accounts::system_accounts::kToBePrinted;
  if (amount == Money() || debitAccount == printed || creditAccount == printed) return;
  const int64_t month = MonthOf(date);
  const Money signedAmount = sign < 0 ? -amount : amount;
  // map::operator[] creates a zeroed Totals for a key not seen yet, so the += below starts from
  // zero.
  if (debitAccount > 0) {
    Totals& t = totals_[{debitAccount, month}];
    t.debit += signedAmount;
    t.debitRows += sign;
  }
  if (creditAccount > 0) {
    Totals& t = totals_[{creditAccount, month}];
    t.credit += signedAmount;
    t.creditRows += sign;
  }
}

// Sums field by field. Keys only in other are created zeroed here first, and deltas that cancel to
// zero stay as entries, which ApplyPeriodDeltas then skips.
void PeriodDeltas::Merge(const PeriodDeltas& other) {
  for (const auto& [key, t] : other.totals_) {
    Totals& into = totals_[key];
    into.debit += t.debit;
    into.credit += t.credit;
    into.debitRows += t.debitRows;
    into.creditRows += t.creditRows;
  }
}

// Indexes follow kColumns. Reference and Description are read raw and converted to strings, and
// the three dates go through the Date field type.
JournalRow ReadJournalRow(Statement& s) {
  JournalRow r;
  r.Pkey_Journal = s.ColumnInt(0);
  r.Key_Transaction = s.ColumnInt(1);
  r.Amount = Money::FromRaw(s.ColumnInt(2));
  r.FKey_AccountNumber_Debit = s.ColumnInt(3);
  r.FKey_AccountNumber_Credit = s.ColumnInt(4);
  r.DateOfTransaction = s.Column(5, FieldType::Date).AsDate();
  r.DateOriginallyPosted = s.Column(6, FieldType::Date).AsDate();
  r.DateLastModified = s.Column(7, FieldType::Date).AsDate();
  r.FKey_UserId_PostedBy = s.ColumnInt(8);
  r.FKey_UserId_ModifiedBy = s.ColumnInt(9);
  r.Reference = s.ColumnRaw(10).AsString();
  r.Description = s.ColumnRaw(11).AsString();
  r.Fkey_Name = s.ColumnInt(12);
  r.Hkey_JournalClass = s.ColumnInt(13);
  r.Fkey_Journal = s.ColumnInt(14);
  r.FKey_Trans = s.ColumnInt(15);
  return r;
}

JournalStore::JournalStore(store::Database& db) : db_(db), counters_(db) {}

// Tables are created only when missing, so calling this again on existing books changes nothing.
void JournalStore::EnsureTables() {
  for (std::string_view t :
       {schema::kJournal, schema::kTransInfo, schema::kRefStore, schema::kHKeys})
    if (!db_.TableExists(t)) schema::CreateTableIfNeeded(&db_, t);
  // The period-balance table is created and filled from the existing journal in a write scope of
  // its own. Existence is checked again once the scope is open, so a table that appeared in
  // between is not filled a second time.
  if (!db_.TableExists(schema::kPeriodBalance)) {
    store::WriteScope w(db_);
    if (!db_.TableExists(schema::kPeriodBalance))
      schema::RefillPeriodBalances(db_, accounts::system_accounts::kToBePrinted);
    w.Commit();
  }
  for (const store::TableDef* def : {&AcceptedOutOfBalanceDef(), &ImportDigestDef()})
    if (!db_.TableExists(def->name)) db_.CreateTableIfNeeded(*def);
}

// Marking a transaction that is already marked overwrites its date and user rather than adding a
// second row.
void JournalStore::MarkAcceptedOutOfBalance(int64_t keyTransaction, int64_t user, Date when) {
  RequireWriteScope();
  Prepared s(db_,
             "INSERT INTO \"JournalAcceptedOutOfBalance\" (\"Key_Transaction\", \"DateAccepted\", "
             "\"FKey_UserId\") VALUES (?1, ?2, ?3) ON CONFLICT (\"Key_Transaction\") DO UPDATE "
             "SET \"DateAccepted\" = excluded.\"DateAccepted\", \"FKey_UserId\" = "
             "excluded.\"FKey_UserId\"");
  s->Bind(1, Value(keyTransaction));
  s->Bind(2, DateValue(when));
  s->Bind(3, Value(user));
  s->Run();
}

// Deleting a mark that does not exist changes nothing and raises no error.
void JournalStore::UnmarkAcceptedOutOfBalance(int64_t keyTransaction) {
  RequireWriteScope();
  Prepared s(db_, "DELETE FROM \"JournalAcceptedOutOfBalance\" WHERE \"Key_Transaction\" = ?1");
  s->Bind(1, Value(keyTransaction));
  s->Run();
}

// Needs no write scope. A missing table returns an empty set, so books created before the table
// existed read as having no accepted transactions.
std::set<int64_t> AcceptedOutOfBalance(store::Database& db) {
  std::set<int64_t> out;
  if (!db.TableExists(kAcceptedOutOfBalanceTable)) return out;
  store::Statement s(db, "SELECT \"Key_Transaction\" FROM \"JournalAcceptedOutOfBalance\"");
  while (s.Step()) out.insert(s.ColumnInt(0));
  return out;
}

// count(*) always returns one row, so the 0 fallback applies only when Step yields nothing.
int64_t JournalStore::ImportedCount(const std::string& digest) {
  Prepared s(db_, "SELECT count(*) FROM \"JournalImportDigest\" WHERE \"Digest\" = ?1");
  s->Bind(1, Value(digest));
  return s->Step() ? s->ColumnInt(0) : 0;
}

// One row per imported transaction, tied to its Key_Transaction and the import date. Repeats of a
// digest accumulate, which is what lets the importer skip the n-th copy only when the books
// already hold n.
void JournalStore::RecordImport(const std::string& digest, int64_t keyTransaction, Date when) {
  RequireWriteScope();
  Prepared s(db_,
             "INSERT INTO \"JournalImportDigest\" (\"Digest\", \"Key_Transaction\", "
             "\"DateImported\") VALUES (?1, ?2, ?3)");
  s->Bind(1, Value(digest));
  s->Bind(2, Value(keyTransaction));
  s->Bind(3, DateValue(when));
  s->Run();
}

// The row is inserted before its deltas are counted, so a failing insert throws before the period
// balances are touched. Inside a batch the deltas wait for Flush.
void JournalStore::Insert(const JournalRow& r) {
  RequireWriteScope();
  Prepared s(db_, InsertSql());
  s->Bind(1, Value(r.Pkey_Journal));
  s->Bind(2, Value(r.Key_Transaction));
  s->Bind(3, Value(r.Amount));
  s->Bind(4, Value(r.FKey_AccountNumber_Debit));
  s->Bind(5, Value(r.FKey_AccountNumber_Credit));
  s->Bind(6, DateValue(r.DateOfTransaction));
  s->Bind(7, DateValue(r.DateOriginallyPosted));
  s->Bind(8, DateValue(r.DateLastModified));
  s->Bind(9, Value(r.FKey_UserId_PostedBy));
  s->Bind(10, Value(r.FKey_UserId_ModifiedBy));
  s->Bind(11, Value(r.Reference));
  s->Bind(12, Value(r.Description));
  s->Bind(13, Value(r.Fkey_Name));
  s->Bind(14, Value(r.Hkey_JournalClass));
  s->Bind(15, Value(r.Fkey_Journal));
  s->Bind(16, Value(r.FKey_Trans));
  s->Run();
  if (batch_) {
    batch_->Add(r, 1);
  } else {
    PeriodDeltas d;
    d.Add(r, 1);
    ApplyPeriodDeltas(d);
  }
}

// Period balances move by old minus new. Example: moving a 50 row from debit 1010 to debit 1020 in
// the same month gives -50 and -1 row under (1010, m), and +50 and +1 row under (1020, m). A
// missing row returns false before anything is written.
bool JournalStore::Update(const JournalRow& r) {
  RequireWriteScope();
  PeriodDeltas d;
  {
    Prepared old(db_,
                 "SELECT \"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", "
                 "\"Amount\", \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE "
                 "\"Pkey_Journal\" = ?1");
    old->Bind(1, Value(r.Pkey_Journal));
    // The old values are taken before the UPDATE overwrites them; afterwards there would be
    // nothing to subtract.
    if (!old->Step()) return false;
    d.Add(old->ColumnInt(0), old->ColumnInt(1), Money::FromRaw(old->ColumnInt(2)),
          old->Column(3, FieldType::Date).AsDate(), -1);
  }
  d.Add(r, 1);
  Prepared s(db_,
             "UPDATE \"qxJournal_V1\" SET \"Amount\" = ?2, \"FKey_AccountNumber_Debit\" = ?3, "
             "\"FKey_AccountNumber_Credit\" = ?4, \"DateOfTransaction\" = ?5, "
             "\"DateLastModified\" = ?6, \"FKey_UserId_ModifiedBy\" = ?7, \"Reference\" = ?8, "
             "\"Description\" = ?9, \"Fkey_Name\" = ?10, \"Hkey_JournalClass\" = ?11, "
             "\"Fkey_Journal\" = ?12, \"FKey_Trans\" = ?13 WHERE \"Pkey_Journal\" = ?1");
  s->Bind(1, Value(r.Pkey_Journal));
  s->Bind(2, Value(r.Amount));
  s->Bind(3, Value(r.FKey_AccountNumber_Debit));
  s->Bind(4, Value(r.FKey_AccountNumber_Credit));
  s->Bind(5, DateValue(r.DateOfTransaction));
  s->Bind(6, DateValue(r.DateLastModified));
  s->Bind(7, Value(r.FKey_UserId_ModifiedBy));
  s->Bind(8, Value(r.Reference));
  s->Bind(9, Value(r.Description));
  s->Bind(10, Value(r.Fkey_Name));
  s->Bind(11, Value(r.Hkey_JournalClass));
  s->Bind(12, Value(r.Fkey_Journal));
  s->Bind(13, Value(r.FKey_Trans));
  // The deltas are kept only when the UPDATE changed a row, so a row that vanished between the
  // SELECT and the UPDATE leaves the balances alone.
  if (s->Run() == 0) return false;
  Keep(d);
  return true;
}

// Returns how many rows were removed: 0 when the handle is unknown, and the balances are then
// unchanged.
int64_t JournalStore::DeleteRow(int64_t pkeyJournal) {
  RequireWriteScope();
  // The subtraction runs before the DELETE on the same condition, so it counts exactly the rows
  // about to go.
  UnpostRowsWhere("\"Pkey_Journal\" = ?1", pkeyJournal);
  Prepared s(db_, "DELETE FROM \"qxJournal_V1\" WHERE \"Pkey_Journal\" = :hEntry");
  s->Bind("hEntry", Value(pkeyJournal));
  return s->Run();
}

int64_t JournalStore::DeleteTransactionRows(int64_t keyTransaction) {
  RequireWriteScope();
  UnpostRowsWhere("\"Key_Transaction\" = ?1", keyTransaction);
  Prepared s(db_, "DELETE FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :hTransaction");
  s->Bind("hTransaction", Value(keyTransaction));
  return s->Run();
}

// The same condition, on both the back link and the class, is used for the subtraction and for the
// delete, so rows of other classes pointing at backLink are untouched on both counts.
int64_t JournalStore::DeleteByBackLink(int64_t backLink, int64_t cls) {
  RequireWriteScope();
  UnpostRowsWhere("\"FKey_Trans\" = ?1 AND \"Hkey_JournalClass\" = ?2", backLink, cls);
  Prepared s(db_,
             "DELETE FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = :hSourceTransaction AND "
             "\"Hkey_JournalClass\" = :hClass");
  s->Bind("hSourceTransaction", Value(backLink));
  s->Bind("hClass", Value(cls));
  return s->Run();
}

// DISTINCT gives each transaction once however many of its rows match; ORDER BY 1 sorts on that
// single column, ascending.
std::vector<int64_t> JournalStore::TransactionsByBackLink(int64_t backLink, int64_t cls) {
  Prepared s(db_,
             "SELECT DISTINCT \"Key_Transaction\" FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = "
             ":hSourceTransaction AND \"Hkey_JournalClass\" = :hClass ORDER BY 1");
  s->Bind("hSourceTransaction", Value(backLink));
  s->Bind("hClass", Value(cls));
  std::vector<int64_t> out;
  while (s->Step()) out.push_back(s->ColumnInt(0));
  return out;
}

// With several matching rows, the one with the lowest Pkey_Journal wins. nullopt means no row of
// that class points back at backLink.
std::optional<std::string> JournalStore::ReferenceByBackLink(int64_t backLink, int64_t cls) {
  Prepared s(db_,
             "SELECT \"Reference\" FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = "
             ":hSourceTransaction AND \"Hkey_JournalClass\" = :FundBalancingClass ORDER BY "
             "\"Pkey_Journal\" LIMIT 1");
  s->Bind("hSourceTransaction", Value(backLink));
  s->Bind("FundBalancingClass", Value(cls));
  if (!s->Step()) return std::nullopt;
  return s->ColumnRaw(0).AsString();
}

// An unknown transaction gives an empty vector, not an error.
std::vector<JournalRow> JournalStore::ReadTransaction(int64_t keyTransaction) {
  Prepared s(db_, SelectTransactionSql());
  s->Bind(1, Value(keyTransaction));
  std::vector<JournalRow> rows;
  while (s->Step()) rows.push_back(ReadJournalRow(*s));
  return rows;
}

bool JournalStore::TransactionExists(int64_t keyTransaction) {
  Prepared s(db_, "SELECT 1 FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = ?1 LIMIT 1");
  s->Bind(1, Value(keyTransaction));
  return s->Step();
}

std::optional<Date> JournalStore::EntryDate(int64_t pkeyJournal) {
  Prepared s(db_, "SELECT \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE \"Pkey_Journal\" = ?1");
  s->Bind(1, Value(pkeyJournal));
  if (!s->Step()) return std::nullopt;
  return s->Column(0, FieldType::Date).AsDate();
}

std::optional<Date> JournalStore::TransactionDate(int64_t keyTransaction) {
  Prepared s(db_,
             "SELECT \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = ?1 "
             "ORDER BY \"Key_Transaction\", \"Pkey_Journal\" LIMIT 1");
  s->Bind(1, Value(keyTransaction));
  if (!s->Step()) return std::nullopt;
  return s->Column(0, FieldType::Date).AsDate();
}

// back is the FKey_Trans of the transaction's first row, by Pkey_Journal, that has a nonzero link
// and is not fund balancing. Example: rows of 7 pointing at 3 give back 3, and rows of 9 pointing
// at 7 give 7 a forward of 9.
TransactionLinks JournalStore::LinksOf(int64_t keyTransaction) {
  TransactionLinks links;
  {
    Prepared s(db_,
               "SELECT \"FKey_Trans\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = ?1 AND "
               "\"FKey_Trans\" <> 0 AND \"Hkey_JournalClass\" <> ?2 ORDER BY \"Pkey_Journal\" "
               "LIMIT 1");
    s->Bind(1, Value(keyTransaction));
    s->Bind(2, Value(kFundBalanceClass));
    if (s->Step()) links.back = s->ColumnInt(0);
  }
  {
    // Key_Transaction <> ?1 drops a transaction's own rows, so a self-link never shows up as its
    // forward. The lowest other pointing transaction wins.
    Prepared s(db_,
               "SELECT \"Key_Transaction\" FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = ?1 AND "
               "\"Key_Transaction\" <> ?1 AND \"Hkey_JournalClass\" <> ?2 ORDER BY "
               "\"Key_Transaction\" LIMIT 1");
    s->Bind(1, Value(keyTransaction));
    s->Bind(2, Value(kFundBalanceClass));
    if (s->Step()) links.forward = s->ColumnInt(0);
  }
  return links;
}

// COALESCE makes a null clearing date and an empty one both count as not cleared.
bool JournalStore::IsCleared(int64_t keyTransaction) {
  Prepared s(db_,
             "SELECT 1 FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = ?1 AND "
             "(COALESCE(\"DebitDateCleared\", '') <> '' OR COALESCE(\"CreditDateCleared\", '') "
             "<> '')");
  s->Bind(1, Value(keyTransaction));
  return s->Step();
}

// nullopt means there is no info row at all, which a caller can tell apart from an empty memo.
std::optional<std::string> JournalStore::Memo(int64_t keyTransaction) {
  Prepared s(db_,
             "SELECT \"Memo\" FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = "
             ":hTransaction");
  s->Bind("hTransaction", Value(keyTransaction));
  if (!s->Step()) return std::nullopt;
  return s->ColumnRaw(0).AsString();
}

// An upsert keyed on hThisTransaction, so writing twice leaves one row holding the newer memo.
void JournalStore::WriteMemo(int64_t keyTransaction, const std::string& memo) {
  RequireWriteScope();
  Prepared s(db_,
             "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"Memo\") VALUES "
             "(:hTransaction, :memo) ON CONFLICT (\"hThisTransaction\") DO UPDATE SET \"Memo\" = "
             "excluded.\"Memo\"");
  s->Bind("hTransaction", Value(keyTransaction));
  s->Bind("memo", Value(memo));
  s->Run();
}

void JournalStore::DeleteMemo(int64_t keyTransaction) {
  RequireWriteScope();
  Prepared s(db_,
             "DELETE FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :hTransaction");
  s->Bind("hTransaction", Value(keyTransaction));
  s->Run();
}

// count(*) always yields a row and coalesce turns the max and sums of an empty chart into 0, so an
// empty chart gives {0, 0, 0, 0}.
std::array<int64_t, 4> JournalStore::ChartFingerprint() {
  Prepared s(db_,
             "SELECT count(*), coalesce(max(\"KAccountNumber\"), 0), coalesce(sum(\"Fund\"), 0), "
             "coalesce(sum(\"Object Code\"), 0) FROM \"qxCOAInfo_V1\"");
  if (!s->Step()) return {};
  return {s->ColumnInt(0), s->ColumnInt(1), s->ColumnInt(2), s->ColumnInt(3)};
}

// The WHERE text is pasted into the SQL. Its placeholders must be ?1 and, only when b is given,
// ?2, matching the binds below.
void JournalStore::UnpostRowsWhere(std::string_view where, int64_t a, std::optional<int64_t> b) {
  Prepared s(db_,
             "SELECT \"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Amount\", "
             "\"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE " +
                 std::string(where));
  s->Bind(1, Value(a));
  if (b) s->Bind(2, Value(*b));
  PeriodDeltas d;
  while (s->Step())
    d.Add(s->ColumnInt(0), s->ColumnInt(1), Money::FromRaw(s->ColumnInt(2)),
          s->Column(3, FieldType::Date).AsDate(), -1);
  Keep(d);
}

// Update and the deletes route through here, so with a batch open their deltas join the batch just
// as Insert's do.
void JournalStore::Keep(const PeriodDeltas& d) {
  if (batch_)
    batch_->Merge(d);
  else
    ApplyPeriodDeltas(d);
}

// Applies deltas as additive upserts per (account, month), then removes months whose row counts
// fell to zero. Example: deleting the only 50 debit row of (1010, m) upserts -50 and -1, which
// leaves 0 and 0 rows, and the second loop deletes that row.
void JournalStore::ApplyPeriodDeltas(const PeriodDeltas& d) {
  RequireWriteScope();
  if (d.Empty()) return;
  Prepared up(db_,
              "INSERT INTO \"JournalPeriodBalance\" (\"FKey_AccountNumber\", \"Month\", "
              "\"Debit\", \"Credit\", \"DebitRows\", \"CreditRows\") VALUES (?1, ?2, ?3, ?4, ?5, "
              "?6) ON CONFLICT (\"FKey_AccountNumber\", \"Month\") DO UPDATE SET \"Debit\" = "
              "\"Debit\" + excluded.\"Debit\", \"Credit\" = \"Credit\" + excluded.\"Credit\", "
              "\"DebitRows\" = \"DebitRows\" + excluded.\"DebitRows\", \"CreditRows\" = "
              "\"CreditRows\" + excluded.\"CreditRows\"");
  bool emptied = false;
  for (const auto& [key, t] : d.Items()) {
    // An entry whose totals and counts are all zero, such as a delete and re-insert of the same
    // row in one batch, would upsert nothing useful, so it is skipped.
    if (t.debitRows == 0 && t.creditRows == 0 && t.debit == Money() && t.credit == Money())
      continue;
    up->Bind(1, Value(key.first));
    up->Bind(2, Value(key.second));
    up->Bind(3, Value(t.debit));
    up->Bind(4, Value(t.credit));
    up->Bind(5, Value(t.debitRows));
    up->Bind(6, Value(t.creditRows));
    up->Run();
    // Only a key whose counts did not grow can have reached zero, so the cleanup below is prepared
    // only when such a key exists.
    emptied = emptied || (t.debitRows <= 0 && t.creditRows <= 0);
  }
  if (!emptied) return;
  // A month whose last rows went keeps no row of its own.
  Prepared gone(db_,
                "DELETE FROM \"JournalPeriodBalance\" WHERE \"FKey_AccountNumber\" = ?1 AND "
                "\"Month\" = ?2 AND \"DebitRows\" = 0 AND \"CreditRows\" = 0");
  for (const auto& [key, t] : d.Items()) {
    // A month that gained a row keeps one; any other may have lost its last.
    if (t.debitRows > 0 || t.creditRows > 0) continue;
    gone->Bind(1, Value(key.first));
    gone->Bind(2, Value(key.second));
    gone->Run();
  }
}

void JournalStore::RebuildPeriodBalances() {
  RequireWriteScope();
  schema::RefillPeriodBalances(db_, accounts::system_accounts::kToBePrinted);
}

// Stored and recomputed totals are merged into one map keyed on (account, month). A key found on
// only one side keeps zero Totals on the other, so it is reported unless that side is all zero
// too. Example: a stored debit 50 for a month with no journal rows is reported.
std::vector<PeriodBalanceMismatch> JournalStore::PeriodBalanceMismatches() {
  std::map<std::pair<int64_t, int64_t>, PeriodBalanceMismatch> all;
  const auto read = [&](store::Statement& s) {
    while (s.Step()) {
      const std::pair<int64_t, int64_t> key{s.ColumnInt(0), s.ColumnInt(1)};
      PeriodBalanceMismatch& m = all[key];
      m.account = key.first;
      m.month = key.second;
      PeriodDeltas::Totals& t = m.stored;
      t.debit = Money::FromRaw(s.ColumnInt(2));
      t.credit = Money::FromRaw(s.ColumnInt(3));
      t.debitRows = s.ColumnInt(4);
      t.creditRows = s.ColumnInt(5);
    }
  };
  // Without the table every stored total stays zero, so each nonzero month of the journal comes
  // out as a mismatch.
  if (db_.TableExists(schema::kPeriodBalance)) {
    store::Statement s(db_,
                       "SELECT \"FKey_AccountNumber\", \"Month\", \"Debit\", \"Credit\", "
                       "\"DebitRows\", \"CreditRows\" FROM \"JournalPeriodBalance\"");
    read(s);
  }
  for (const schema::PeriodTotal& t :
       schema::PeriodTotalsOfJournal(db_, accounts::system_accounts::kToBePrinted)) {
    PeriodBalanceMismatch& m = all[{t.account, t.month}];
    m.account = t.account;
    m.month = t.month;
    m.journal = {Money::FromRaw(t.debit), Money::FromRaw(t.credit), t.debitRows, t.creditRows};
  }
  std::vector<PeriodBalanceMismatch> out;
  for (const auto& [key, m] : all) {
    if (m.stored.debit != m.journal.debit || m.stored.credit != m.journal.credit ||
        m.stored.debitRows != m.journal.debitRows || m.stored.creditRows != m.journal.creditRows)
      out.push_back(m);
  }
  return out;
}

// Only one batch may be open per store. Inserts find the batch through the pointer to deltas_,
// which the destructor clears so no write reaches a destroyed batch.
JournalStore::PeriodBatch::PeriodBatch(JournalStore& store) : store_(store) {
  if (store_.batch_) throw Error("Programmer error: a period batch is already open");
  store_.batch_ = &deltas_;
}

JournalStore::PeriodBatch::~PeriodBatch() { store_.batch_ = nullptr; }

// Clearing after applying means a second Flush adds nothing twice, and the batch stays open for
// further rows.
void JournalStore::PeriodBatch::Flush() {
  store_.ApplyPeriodDeltas(deltas_);
  deltas_.Clear();
}

// Every writer in this file starts here, so a write attempted outside a database transaction
// throws before any SQL runs.
void JournalStore::RequireWriteScope() const {
  if (!db_.InTransaction())
    throw Error("Programmer error: the journal is written only inside a write scope");
}

int64_t JournalStore::TakeKeys(std::string_view counter, int64_t start, int64_t count) {
  return counters_.TakeBlock(counter, start, count);
}

// Each call takes one value from the transaction counter.
int64_t JournalStore::NewTransactionHandle() {
  return TakeKeys(store::counters::kTransaction, store::counters::kTransactionStart, 1);
}

// Returns the first of count consecutive row keys, and the caller numbers its rows from it.
int64_t JournalStore::NewRowKeys(int64_t count) {
  return TakeKeys(store::counters::kJournalRow, store::counters::kJournalRowStart, count);
}

// given is passed both as the requested value and as the start used for a missing counter.
int64_t JournalStore::TakeAtLeast(std::string_view counter, int64_t given) {
  RequireWriteScope();
  return counters_.Take(counter, given, store::KeyCounters::Mode::AtLeast, given);
}

}  // namespace mb::journal
