// Checking and rebalancing whole books, and posting transactions given as text.
#include <gtest/gtest.h>

#include <map>

#include "accounts/account_structure.h"
#include "core/format.h"
#include "engine_fixture.h"
#include "journal/books_check.h"
#include "journal/journal_import.h"
#include "journal/posting.h"
#include "journal/rebalance.h"
#include "store/statement.h"

namespace mb::test {
namespace {

// A date in the open period used by most saves here; the poster test shows that 2025-12-31 is
// refused as before the books-closing date.
const Date kJan15 = Date::Ymd(2026, 1, 15);

// Engine-backed books in the fixture's default shape. Each test saves through the engine, then
// damages the journal directly and checks what CheckBooks and RebalanceFunds make of it.
class WholeBooks : public ::testing::Test, public EngineFixture {
 protected:
  // The kind of each problem CheckBooks reports, in the order reported, so a test can compare the
  // whole list at once.
  std::vector<std::string> Kinds() {
    std::vector<std::string> out;
    for (const auto& p : journal::CheckBooks(Services()).problems) out.push_back(p.kind);
    return out;
  }
  // Counts transactions of class 991000. The poster test shows that class is jeFUNDBALANCE, so
  // this is the number of fund-balancing transactions.
  int64_t FbTransactions() {
    return Count(
        "SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
        "\"Hkey_JournalClass\" = 991000");
  }
};

// a and b move money from fund 01's bank to fund 02 expenses, so each gets a fund-balancing
// transaction. c stays inside fund 01 and gets none.
TEST_F(WholeBooks, CheckFindsWhatBreaksFundBalance) {
  const int64_t a =
      Save(kJan15, "A", Account("01-100-1010"), {{Account("02-100-6100"), "40.00", ""}});
  const int64_t b =
      Save(kJan15, "B", Account("01-100-1010"), {{Account("02-200-6010"), "10.00", ""}});
  const int64_t c =
      Save(kJan15, "C", Account("01-100-1010"), {{Account("01-100-6010"), "10.00", ""}});
  // The books must start clean, so every problem found later comes from the edits below.
  ASSERT_TRUE(journal::CheckBooks(Services()).Clean());
  const auto fbA = FundBalancing(a);
  const auto fbB = FundBalancing(b);

  // a loses its fund balancing, b's is doubled, c is gone and leaves a stray one behind.
  AlterJournal("DELETE FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h",
               {{"h", Value(fbA[0].Key_Transaction)}});
  // The direct inserts bypass the engine. They only persist because of the Commit at the end of
  // this scope.
  store::WriteScope scope(Books());
  journal::JournalRow extra = fbB[0];
  // The keys are changed so the copy is stored as a second fund-balancing row for b, not written
  // over the first.
  extra.Pkey_Journal = 1999999999;
  extra.Key_Transaction = 959999999;
  engine_.Store().Insert(extra);
  // Once c's rows are deleted, a fund-balancing row pointing at c through FKey_Trans has no source
  // transaction left, which is the orphan the check must name.
  AlterJournal("DELETE FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h", {{"h", Value(c)}});
  journal::JournalRow stray = fbB[0];
  stray.Pkey_Journal = 1999999998;
  stray.Key_Transaction = 959999998;
  stray.FKey_Trans = c;
  engine_.Store().Insert(stray);
  scope.Commit();

  // Two transactions, because only a and b remain of the three saved.
  const auto r = journal::CheckBooks(Services());
  EXPECT_EQ(r.transactions, 2);
  std::vector<std::pair<std::string, int64_t>> found;
  for (const auto& p : r.problems) found.emplace_back(p.kind, p.transaction);
  // b shows two problems: its doubled fund balancing moves the funds twice, so b is both
  // duplicated and out of balance.
  EXPECT_EQ(found,
            (std::vector<std::pair<std::string, int64_t>>{{"missing fund balancing", a},
                                                          {"duplicate fund balancing", b},
                                                          {"fund out of balance", b},
                                                          {"orphan fund balancing", 959999998}}));
  // a's 40.00 leaves fund 1's bank with no fund balancing to offset it. Fund 1 is therefore off by
  // -40.00 and fund 2 by +40.00.
  EXPECT_NE(r.problems[0].detail.find("fund 1 by -40.00, fund 2 by 40.00"), std::string::npos)
      << r.problems[0].detail;

  // Rebalancing puts it right, keeps b's reference, and a second run changes nothing.
  const auto result = journal::RebalanceFunds(engine_, engine_.Services().Context().progress);
  // a and b are rebuilt, and the stray row whose transaction c is gone is removed as an orphan.
  EXPECT_EQ(result.transactions, 2);
  EXPECT_EQ(result.rebuilt, 2);
  EXPECT_EQ(result.orphansRemoved, 1);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
  // b's surviving fund-balancing row keeps its reference, while a's new one takes the next number
  // in the engine's reference sequence.
  EXPECT_EQ(FundBalancing(b)[0].Reference, fbB[0].Reference);
  EXPECT_EQ(FundBalancing(a)[0].Reference, "D0126-003");
  // The sum of every row's keys changes if any row is deleted, added or rewritten under new keys.
  // An equal sum after a second run shows that run touched nothing.
  const auto snapshot =
      Count("SELECT sum(\"Pkey_Journal\" + \"Key_Transaction\") FROM \"qxJournal_V1\"");
  const auto again = journal::RebalanceFunds(engine_, engine_.Services().Context().progress);
  EXPECT_EQ(again.rebuilt + again.removed + again.orphansRemoved, 0);
  EXPECT_EQ(Count("SELECT sum(\"Pkey_Journal\" + \"Key_Transaction\") FROM \"qxJournal_V1\""),
            snapshot);
  // One fund-balancing transaction each for a and b, none left for c.
  EXPECT_EQ(FbTransactions(), 2);
}

// Two positive lines of 50.00 make debits of 100.00 and no credits. The entry is saved only
// because the out-of-balance hook is cleared.
TEST_F(WholeBooks, CheckReportsEntriesSavedOutOfBalanceAndStrayReversingCopies) {
  SetShape(Shape::JournalEntry);
  engine_.OnOutOfBalanceTest = nullptr;  // the header total of the entry is taken as it is
  const int64_t h =
      Save(kJan15, "J", 0,
           {{Account("01-100-6100"), "50.00", ""}, {Account("01-100-5010"), "50.00", ""}});
  ASSERT_GT(h, 0);
  // With ReversingEntry set, the save also writes a reversing copy under another transaction.
  // Deleting r's own rows leaves that copy behind as an orphan.
  engine_.ReversingEntry = true;
  const int64_t r =
      Save(kJan15, "R", 0,
           {{Account("01-100-6100"), "5.00", ""}, {Account("01-100-5010"), "-5.00", ""}});
  AlterJournal("DELETE FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h", {{"h", Value(r)}});
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"does not balance", "orphan reversing copy"}));
  // Rebalancing agrees with the engine, which balanced the entry's funds when it was saved
  // (only a transaction accepted out of balance goes without).
  const auto before = FundBalancing(h);
  ASSERT_FALSE(before.empty());
  journal::RebalanceFunds(engine_, engine_.Services().Context().progress);
  const auto after = FundBalancing(h);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].Pkey_Journal, before[0].Pkey_Journal);
}

// Rows are inserted directly as the lock would write them. Each pairs a fund account with a pseudo
// account, so neither can put a fund out of balance.
TEST_F(WholeBooks, OpeningBalanceRowsOfNamesTakeNoFundBalancing) {
  // A vendor's and a client's opening balance, as the opening-balance lock writes them: on the
  // books-closed date against the pseudo accounts, which belong to no fund.
  store::WriteScope scope(Books());
  journal::JournalRow row;
  row.Pkey_Journal = 1999999990;
  row.Key_Transaction = 959999990;
  row.Hkey_JournalClass = 501000;
  // Dated on the books-closed date, the day before the first open day.
  row.DateOfTransaction = Date::Ymd(2025, 12, 31);
  row.Reference = "OpenBal";
  row.Amount = *Money::Parse("400.00");
  row.FKey_AccountNumber_Debit = accounts::system_accounts::kVendorOpeningBalances;
  row.FKey_AccountNumber_Credit = Account("01-100-6100");
  engine_.Store().Insert(row);
  row.Pkey_Journal = 1999999991;
  row.Key_Transaction = 959999991;
  row.FKey_AccountNumber_Debit = Account("02-100-1010");
  row.FKey_AccountNumber_Credit = accounts::system_accounts::kClientOpeningBalances;
  engine_.Store().Insert(row);
  scope.Commit();

  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
  // The row count is taken before and after RebalanceFunds, to show it added no fund-balancing
  // rows for these openings.
  const auto rows = Count("SELECT count(*) FROM \"qxJournal_V1\"");
  const auto result = journal::RebalanceFunds(engine_, engine_.Services().Context().progress);
  EXPECT_EQ(result.rebuilt, 0);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(FbTransactions(), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\""), rows);
}

// The check first crosses funds and so gets fund balancing. Moving its debit to fund 01's 6100
// makes both sides fund 01, so the existing fund balancing now puts the funds out of balance.
TEST_F(WholeBooks, RebalanceRemovesFundBalancingThatIsNoLongerDue) {
  const int64_t h =
      Save(kJan15, "A", Account("01-100-1010"), {{Account("02-100-6100"), "40.00", ""}});
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"FKey_AccountNumber_Debit\" = :a WHERE "
      "\"Key_Transaction\" = :h",
      {{"a", Value(Account("01-100-6100"))}, {"h", Value(h)}});
  EXPECT_EQ(Kinds(), std::vector<std::string>{"fund out of balance"});
  const auto result = journal::RebalanceFunds(engine_, engine_.Services().Context().progress);
  // The no-longer-due fund balancing is removed rather than rebuilt, leaving no class-991000
  // transaction.
  EXPECT_EQ(result.removed, 1);
  EXPECT_EQ(FbTransactions(), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournalTransInfo_V1\""), 1);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

// Amounts are held in ten-thousandths, with 40.00 stored as 400000. Setting the check's row to
// 400001 makes it 40.0001, while its fund-balancing transaction, keyed separately, still moves
// 40.00. That leaves each fund off by 0.0001.
TEST_F(WholeBooks, CheckShowsSubCentImbalanceAndFindsAmountsPastTheLimit) {
  const int64_t h =
      Save(kJan15, "A", Account("01-100-1010"), {{Account("02-100-6100"), "40.00", ""}});
  AlterJournal("UPDATE \"qxJournal_V1\" SET \"Amount\" = 400001 WHERE \"Key_Transaction\" = :h",
               {{"h", Value(h)}});
  auto r = journal::CheckBooks(Services());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].detail, "fund 1 by -0.0001, fund 2 by 0.0001");

  // Rows written past the engine (older books, other tools): too large, and a journal
  // whose sum no longer fits in 64 bits.
  AlterJournal("UPDATE \"qxJournal_V1\" SET \"Amount\" = 400000");
  const int64_t huge =
      Save(kJan15, "B", Account("01-100-1010"), {{Account("01-100-6100"), "1", ""}});
  // (The period balances cannot hold that sum either; the overflow is what the check tells.)
  Books().Execute("UPDATE \"qxJournal_V1\" SET \"Amount\" = :a WHERE \"Key_Transaction\" = :h",
                  {{"a", Value(int64_t{9223372036854775807})}, {"h", Value(huge)}});
  r = journal::CheckBooks(Services());
  std::vector<std::string> kinds;
  for (const auto& p : r.problems) kinds.push_back(p.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"sum overflow", "amount too large"}));
}

// Prepare collects every problem of a request instead of stopping at the first. It writes nothing,
// so the row count stays zero afterwards.
TEST_F(WholeBooks, PosterNamesEveryProblemOfARequest) {
  journal::JournalPoster poster(Services());
  // Line problems carry the line's own number, and request-wide problems carry the request's
  // number (7 in the second case). With number 0 there is no "line" prefix, as the last two cases
  // show. The stored form "011006100" raises no problem, and "10.500" passes because its extra
  // decimal is zero.
  struct Case {
    journal::PostRequest request;
    std::vector<std::string> problems;
  } cases[] = {
      {{"jeCDCHECK",
        "01/15/2026",
        "1",
        "",
        "",
        "01-100-1010",
        "credit",
        false,
        {{"01-100-9999", "10.00", "", 3},
         {"01-100-6100", "ten", "", 4},
         {"01-100-6100", "0", "", 5},
         {"01-100-6100", "10.005", "", 6},
         {"01-100-6100", "1,000,000,000.00", "", 7},
         {"01-100-6100", "10.500", std::string("a\0b", 3), 8},
         {"01-100-6100", "10", "\xC3\x28", 9}},
        2},
       {"line 3: '01-100-9999' is not an account of the chart of accounts.",
        "line 4: 'ten' is not an amount.",
        "line 5: You cannot post a zero amount in this register.",
        "line 6: The amount '10.005' has more than two decimals.",
        "line 7: The amount '1,000,000,000.00' is larger than 999,999,999.99.",
        "line 8: Description may not contain control characters.",
        "line 9: Description is not valid text (UTF-8 expected)."}},
      {{"cheque", "02/30/2026", "1234567890123456", "Nobody", "", "", "", false, {}, 7},
       {"line 7: 'cheque' is not a journal class.",
        "line 7: '02/30/2026' is not a date (use mm/dd/yyyy or YYYY-MM-DD).",
        "line 7: The reference '1234567890123456' is longer than 15 characters.",
        "line 7: There is no name 'Nobody'.", "line 7: A transaction needs at least one line."}},
      {{"GJ",
        "2025-12-31",
        "",
        "",
        "",
        "",
        "",
        false,
        {{"01-100-6100", "10", "", 0}, {"01-100-5010", "-9", "", 0}},
        0},
       {"You cannot delete, modify or add transactions prior to the books closing date.",
        "The journal entry does not balance: debits 10.00, credits 9.00."}},
      {{"991000",
        "2028-01-01",
        "",
        "",
        "",
        "01-100-1010",
        "sideways",
        false,
        {{"011006100", "10", "", 0}},
        0},
       {"Class jeFUNDBALANCE is written by the posting engine itself.",
        "You cannot delete, modify or add transactions more than two years in the future.",
        "'sideways' is not a side (use debit or credit)."}},
  };
  for (const auto& c : cases) {
    journal::PreparedPosting p;
    std::vector<std::string> texts;
    for (const auto& problem : poster.Prepare(c.request, p)) texts.push_back(problem.Text());
    EXPECT_EQ(texts, c.problems);
  }
  EXPECT_EQ(JournalRows(), 0);

  // Shown and stored account numbers both work.
  journal::PostRequest ok{
      "CD",     "2026-01-15", "1",
      "",       "memo",       "01-100-1010",
      "credit", false,        {{"011006100", "10", "", 0}, {"02-100-6100", "5.50", "x", 0}},
      0};
  journal::PreparedPosting p;
  ASSERT_TRUE(poster.Prepare(ok, p).empty());
  const int64_t h = poster.Post(p);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Rows(h).size(), 2u);
  EXPECT_EQ(FundBalancing(h).size(), 1u);
}

// The import writes what a save of the posting engine writes, transaction for transaction:
// the same rows, memos, fund balancing and fund-balancing references; a transaction whose
// rows are spread over the file is posted whole, in the order of its first row.
TEST_F(WholeBooks, ImportWritesWhatTheEnginesSaveWrites) {
  // Transaction a's two rows are split by one of b's. A side of "debit" puts the control account
  // on the debit side for c's refund.
  const std::string file =
      "txn,date,class,reference,name,memo,control,side,account,amount,description\n"
      "a,2026-01-15,CD,1001,,Rent,01-100-1010,credit,01-100-6100,60.00,Rent\n"
      "b,2026-02-16,GJ,J1,,,,,01-100-6100,25.00,one\n"
      "a,,,,,,,,02-100-6100,40.00,Rent\n"
      "b,,,,,,,,02-200-6010,-25.00,two\n"
      "c,2026-01-20,CD,R7,,Refund,01-100-1010,debit,02-200-6010,-12.50,\n";
  const auto parsed = journal::ReadJournalFile(file);
  ASSERT_TRUE(parsed.problems.empty());
  journal::JournalPoster poster(Services());
  // The file is first posted through the poster, giving the rows the import must match.
  for (const auto& t : parsed.transactions) {
    journal::PreparedPosting p;
    ASSERT_TRUE(poster.Prepare(t, p).empty());
    ASSERT_GT(poster.Post(p), 0);
  }
  // Every row the import writes has a key above this, which is how batch() tells the two sets
  // apart.
  const int64_t saved = Count("SELECT max(\"Pkey_Journal\") FROM \"qxJournal_V1\"");
  NullProgress quiet;
  const auto r = journal::ImportJournal(Services(), file, quiet);
  ASSERT_TRUE(r.problems.empty()) << r.problems.front().Text();
  EXPECT_EQ(r.transactions, 3u);

  // Every row of a batch with its handles counted from the batch's first, its memo, and the
  // fund-balancing reference's number counted from the month's first in the batch.
  auto batch = [&](bool imported) {
    std::vector<std::string> rows;
    store::Statement s(Books(), "SELECT " + std::string(journal::JournalColumns()) +
                                    " FROM \"qxJournal_V1\" WHERE (\"Pkey_Journal\" > ?1) = ?2 "
                                    "ORDER BY \"Pkey_Journal\"");
    s.Bind(1, Value(saved));
    s.Bind(2, Value(imported));
    // Keys and transactions are written relative to the first row of their batch, so two batches
    // posted at different times can compare equal.
    int64_t firstKey = 0, firstTransaction = 0;
    std::map<std::string, int64_t> firstNumber;
    while (s.Step()) {
      const journal::JournalRow j = journal::ReadJournalRow(s);
      if (firstKey == 0) {
        firstKey = j.Pkey_Journal;
        firstTransaction = j.Key_Transaction;
      }
      std::string ref = j.Reference;
      // A fund-balancing reference is "month-number". The number is rewritten relative to the
      // batch's first number for that month: a batch starting at -003 gives +0, then +1 for -004.
      if (j.Hkey_JournalClass == journal::kFundBalanceClass) {
        const std::string month = ref.substr(0, ref.find('-'));
        const int64_t n = std::stoll(ref.substr(ref.find('-') + 1));
        firstNumber.try_emplace(month, n);
        ref = month + "+" + std::to_string(n - firstNumber[month]);
      }
      rows.push_back(Sprintf(
          "%d %d %s %d %d %s %s %s %d %d %s %s %d %d %d %d %s", j.Pkey_Journal - firstKey,
          j.Key_Transaction - firstTransaction, j.Amount.ToString(), j.FKey_AccountNumber_Debit,
          j.FKey_AccountNumber_Credit, j.DateOfTransaction.ToIso(), j.DateOriginallyPosted.ToIso(),
          j.DateLastModified.ToIso(), j.FKey_UserId_PostedBy, j.FKey_UserId_ModifiedBy, ref,
          j.Description, j.Fkey_Name, j.Hkey_JournalClass, j.Fkey_Journal,
          j.FKey_Trans ? j.FKey_Trans - firstTransaction : -1,
          engine_.Store().Memo(j.Key_Transaction).value_or("(none)")));
    }
    return rows;
  };
  const auto viaSave = batch(false);
  EXPECT_EQ(viaSave.size(), 9u);  // 2 + 2 + 1 rows, one fund-balancing row each
  // Identical lists mean identical amounts, accounts, dates, users, references, memos and links,
  // row for row and in the same order.
  EXPECT_EQ(batch(true), viaSave);
  EXPECT_EQ(r.rows, static_cast<int64_t>(viaSave.size()));
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

// The reader accepts a CRLF header, quoted commas, doubled quotes and a newline inside quotes, and
// skips a blank line. Rows group by the txn column in the order each txn first appears.
TEST(JournalFile, RowsMakeTransactionsAndBadRowsAreNamedByLine) {
  const std::string good =
      "txn,date,class,reference,name,memo,control,side,account,amount,description\r\n"
      "1,2026-01-15,CD,1001,,\"Rent, January\",01-100-1010,credit,01-100-6100,60.00,\"Office "
      "\"\"A\"\"\"\n"
      "\n"
      "2,2026-01-16,GJ,J1,,,,,01-100-6100,5.00,\"two\nlines\"\n"
      "1,,,,,,,,02-100-6100,40.00,\n"
      "2,,,,,,,,01-100-5010,-5.00,\n";
  const auto file = journal::ReadJournalFile(good);
  ASSERT_TRUE(file.problems.empty()) << file.problems.front().Text();
  ASSERT_EQ(file.transactions.size(), 2u);
  const auto& t1 = file.transactions[0];
  EXPECT_EQ(t1.memo, "Rent, January");
  ASSERT_EQ(t1.lines.size(), 2u);
  EXPECT_EQ(t1.lines[0].description, "Office \"A\"");
  EXPECT_EQ(t1.lines[1].sourceLine, 6);
  EXPECT_EQ(file.transactions[1].lines[0].description, "two\nlines");
  EXPECT_EQ(file.transactions[1].lines[1].sourceLine, 7);

  struct Case {
    std::string text;
    std::vector<std::string> problems;
  } bad[] = {
      {"txn,date,class,reference,name,memo,control,side,account,description\n",
       {"line 1: The column 'amount' is missing."}},
      {"txn,date,class,reference,name,memo,control,side,account,amount,description,colour\n",
       {"line 1: 'colour' is not a column of a journal file."}},
      {"txn,date,class,reference,name,memo,control,side,account,amount,description\n"
       "1,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100,5,\n"
       "1,2026-01-16,CD,1,,,01-100-1010,credit,01-100-6100,5,\n"
       "2,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100\n",
       {"line 3: Transaction 1 has date '2026-01-16' here but '2026-01-15' on line 2.",
        "line 4: The row has 9 fields; the header has 11."}},
      {"txn,date,class,reference,name,memo,control,side,account,amount,description\n"
       "1,2026-01-15,CD,1,,\"open,,,,,\n",
       {"line 2: A quoted field is not closed."}},
      {"", {"The file holds no header row."}},
  };
  for (const auto& c : bad) {
    std::vector<std::string> texts;
    for (const auto& p : journal::ReadJournalFile(c.text).problems) texts.push_back(p.Text());
    EXPECT_EQ(texts, c.problems);
  }
}

}  // namespace
}  // namespace mb::test

namespace mb::test {
namespace {

// A bulk writer's batch: the period balances change when it is flushed, inside the writer's
// scope, and not at all when the scope is rolled back.
TEST_F(WholeBooks, PeriodBatchWritesOnFlushAndNothingWhenRolledBack) {
  const int64_t h =
      Save(kJan15, "A", Account("01-100-1010"), {{Account("01-100-6100"), "40.00", ""}});
  ASSERT_GT(h, 0);
  journal::JournalStore& store = engine_.Store();
  // Packs the table into one number: row count times a million plus the sum of Debit and Credit in
  // whole units. 40.00 stored as 400000 adds 40.
  const auto table = [&] {
    return Count(
        "SELECT count(*) * 1000000 + coalesce(sum(\"Debit\" + \"Credit\"), 0) / 10000 FROM "
        "\"JournalPeriodBalance\"");
  };
  const int64_t before = table();
  journal::JournalRow row = Rows(h).front();
  // Moving the copy to February makes it touch account-months that do not yet exist. It therefore
  // adds rows to the table instead of changing January's.
  row.DateOfTransaction = Date::Ymd(2026, 2, 2);
  // The first pass leaves the scope without Commit, so its insert and its flushed balances are
  // rolled back. Only the second pass stays.
  for (bool commit : {false, true}) {
    store::WriteScope scope(Books());
    journal::JournalStore::PeriodBatch batch(store);
    // Each pass takes a fresh key from the store, since the row is inserted again.
    row.Pkey_Journal = store.NewRowKeys(1);
    store.Insert(row);
    EXPECT_EQ(table(), before);  // held by the batch
    // Until Flush, the inserted row is in the journal but not in the period balances, so the store
    // reports them as mismatched.
    EXPECT_FALSE(store.PeriodBalanceMismatches().empty());
    batch.Flush();
    EXPECT_TRUE(store.PeriodBalanceMismatches().empty());
    if (commit) scope.Commit();
  }
  // The rolled-back batch left nothing; the committed one added two account-months.
  EXPECT_EQ(table(), before + 2 * 1000000 + 2 * 40);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

}  // namespace
}  // namespace mb::test

namespace mb::test {
namespace {

// An index of the journal that does not hold one entry per row is damage the check names.
TEST_F(WholeBooks, CheckFindsAJournalIndexThatMissesRows) {
  ASSERT_GT(Save(kJan15, "A", Account("01-100-1010"), {{Account("01-100-6100"), "40.00", ""}}), 0);
  ASSERT_GT(Save(kJan15, "B", Account("01-100-1010"), {{Account("01-100-6100"), "-5.00", ""}}), 0);
  ASSERT_TRUE(journal::CheckBooks(Services()).Clean());
  // The index is rebuilt as a partial index that holds only rows with a positive Amount. It no
  // longer has one entry per journal row, which the check reports as a single integrity problem
  // naming the index.
  Books().Execute("DROP INDEX \"qxJournal_V1$FKey_Name\"");
  Books().Execute(
      "CREATE INDEX \"qxJournal_V1$FKey_Name\" ON \"qxJournal_V1\" (\"Fkey_Name\") WHERE "
      "\"Amount\" > 0");
  Books().ForgetDefinitions();
  const auto r = journal::CheckBooks(Services());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].kind, "integrity");
  EXPECT_NE(r.problems[0].detail.find("index FKey_Name"), std::string::npos)
      << r.problems[0].detail;
}

}  // namespace
}  // namespace mb::test
