// Saving through the posting engine: the rows written, the fund balancing, the date window,
// the balance test and the one-store-transaction rule.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "core/format.h"
#include "engine_fixture.h"
#include "journal/books_check.h"
#include "journal/rebalance.h"

namespace mb::test {
namespace {

using journal::JournalRow;
using journal::TqxSrcJrnl;
using journal::TSrcJrnlException;

// Checks what the posting engine writes when it saves a transaction: journal rows, fund-balancing
// transactions, memos, prompts and period balances. Each test fills the fixture's header and line
// datasets, which are bound to engine_, and saves them. Save returns the header handle, or 0 when
// the save is refused. Fill only loads the datasets; the test then calls SaveTransaction itself.
// An edit of a stored transaction always goes in this order: LoadTransaction, change the lines or
// header, SaveTransaction. Most tests end with CheckBooks(...).Clean(), so each kind of write must
// leave the books consistent.
const Date kJan15 = Date::Ymd(2026, 1, 15);

// Combines gtest's fixture with EngineFixture, which supplies engine_, header_, lines_, the
// account lookup and the row and count helpers used below.
class EngineSave : public ::testing::Test, public EngineFixture {};

TEST_F(EngineSave, CheckWithinOneFundWritesOneRowPerLineAndNoFundBalancing) {
  const int64_t bank = Account("01-100-1010");
  // Both lines are in fund 01, the same fund as the bank, so the save needs no fund balancing.
  const int64_t h = Save(kJan15, "1001", bank,
                         {{Account("01-100-6010"), "60.00", "Salaries"},
                          {Account("01-100-6100"), "40.00", "Supplies"}});
  // The exact handles show that the first save takes the first key of each range. The lines take
  // consecutive journal keys in line order (1000000000, then 1000000001).
  ASSERT_EQ(h, 950000000) << Prompts().LastText();
  const auto rows = Rows(h);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Pkey_Journal, 1000000000);
  EXPECT_EQ(rows[1].Pkey_Journal, 1000000001);
  for (const auto& r : rows) {
    // A check credits the header's bank once for each line and debits that line's account.
    EXPECT_EQ(r.FKey_AccountNumber_Credit, bank);
    EXPECT_EQ(r.Hkey_JournalClass, 811000);
    EXPECT_EQ(r.Reference, "1001");
    EXPECT_EQ(r.DateOfTransaction, kJan15);
    EXPECT_EQ(r.DateOriginallyPosted, Date::Ymd(2026, 6, 15));
  }
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, Account("01-100-6010"));
  EXPECT_EQ(rows[0].Amount, Money::FromUnits(60));
  EXPECT_EQ(rows[0].Description, "Salaries");
  EXPECT_EQ(rows[1].Amount, Money::FromUnits(40));
  // Both lines share the bank's fund, so no balancing transaction is written.
  EXPECT_TRUE(FundBalancing(h).empty());
  EXPECT_EQ(JournalRows(), 2);
  EXPECT_EQ(engine_.Store().Memo(h).value_or(""), "Memo of 1001");
  // The handles went back into the datasets.
  lines_.First();
  EXPECT_EQ(lines_.FieldByName("hThisEntry").AsInteger(), 1000000000);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

// Only the 40.00 line is in fund 02. It needs exactly one balancing row of 40 that debits fund 1's
// Due account and credits fund 2's.
TEST_F(EngineSave, CheckAcrossTwoFundsGetsItsFundBalancingTransaction) {
  const int64_t h = Save(kJan15, "1001", Account("01-100-1010"),
                         {{Account("01-100-6010"), "60.00", "Salaries"},
                          {Account("02-100-6100"), "40.00", "Supplies"}});
  ASSERT_GT(h, 0);
  const auto fb = FundBalancing(h);
  ASSERT_EQ(fb.size(), 1u);
  const JournalRow& r = fb[0];
  // The fund balancing is its own transaction, tied back to the check by FKey_Trans. It has no
  // name, no journal link, and a memo built from the source reference.
  EXPECT_NE(r.Key_Transaction, h);
  EXPECT_EQ(r.Hkey_JournalClass, 991000);
  EXPECT_EQ(r.FKey_Trans, h);
  EXPECT_EQ(r.FKey_AccountNumber_Debit, Due(1));
  EXPECT_EQ(r.FKey_AccountNumber_Credit, Due(2));
  EXPECT_EQ(r.Amount, Money::FromUnits(40));
  EXPECT_EQ(r.Reference, "D0126-001");
  EXPECT_EQ(r.Description, "GJ-FB: 1001");
  EXPECT_EQ(r.DateOfTransaction, kJan15);
  EXPECT_EQ(r.Fkey_Name, 0);
  EXPECT_EQ(r.Fkey_Journal, 0);
  EXPECT_EQ(engine_.Store().Memo(r.Key_Transaction).value_or(""), "GJ-FB: 1001");
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, OneSidedJournalEntryAcrossFundsIsBalancedByOneSidedRows) {
  // A journal entry has no bank (0 is passed). A positive amount lands on the debit side and a
  // negative one on the credit side, and the other side of each row stays 0.
  SetShape(Shape::JournalEntry);
  const int64_t h = Save(
      kJan15, "J0126-001", 0,
      {{Account("01-100-6100"), "50.00", "debit"}, {Account("02-100-5010"), "-50.00", "credit"}});
  ASSERT_GT(h, 0) << Prompts().LastText();
  const auto rows = Rows(h);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, Account("01-100-6100"));
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, 0);
  EXPECT_EQ(rows[1].FKey_AccountNumber_Debit, 0);
  EXPECT_EQ(rows[1].FKey_AccountNumber_Credit, Account("02-100-5010"));
  EXPECT_EQ(rows[1].Hkey_JournalClass, 901000);
  // Fund 1 is debited 50 and fund 2 is credited 50. Each gets a one-sided balancing row of 50.
  auto fb = FundBalancing(h);
  ASSERT_EQ(fb.size(), 2u);
  // The store's order is not asserted, so the rows are sorted by credit account descending. This
  // puts the row that carries a credit before the row whose credit is 0.
  std::sort(fb.begin(), fb.end(), [](const JournalRow& a, const JournalRow& b) {
    return a.FKey_AccountNumber_Credit > b.FKey_AccountNumber_Credit;
  });
  EXPECT_EQ(fb[0].FKey_AccountNumber_Debit, 0);
  EXPECT_EQ(fb[0].FKey_AccountNumber_Credit, Due(1));
  EXPECT_EQ(fb[1].FKey_AccountNumber_Debit, Due(2));
  EXPECT_EQ(fb[1].FKey_AccountNumber_Credit, 0);
  for (const auto& r : fb) EXPECT_EQ(r.Amount, Money::FromUnits(50));
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, ThreeFundEntryGetsOneRowPerUnbalancedFund) {
  // The engine has seen the chart before the third fund was linked.
  ASSERT_GT(Save(kJan15, "1", Account("01-100-1010"), {{Account("02-100-6100"), "1.00", ""}}), 0);
  const int64_t f3 = AddSegment(accounts::kFundLevel, 3, "Endowment");
  (void)f3;
  Link(3, 100, 6100);
  SetShape(Shape::JournalEntry);
  // The amounts 70, 30 and -100 leave every fund unbalanced, which gives three rows. No prompt
  // means each fund found its balancing account.
  const int64_t h = Save(kJan15, "J1", 0,
                         {{Account("01-100-6100"), "70.00", ""},
                          {Account("02-100-6100"), "30.00", ""},
                          {Account("03-100-6100"), "-100.00", ""}});
  ASSERT_GT(h, 0);
  const auto fb = FundBalancing(h);
  ASSERT_EQ(fb.size(), 3u);
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
  for (const auto& r : fb)
    EXPECT_TRUE((r.FKey_AccountNumber_Debit == 0) != (r.FKey_AccountNumber_Credit == 0));
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, ResavingKeepsTheReferenceAndLeavesOneFundBalancingTransaction) {
  const int64_t h =
      Save(kJan15, "1001", Account("01-100-1010"),
           {{Account("01-100-6010"), "60.00", ""}, {Account("02-100-6100"), "40.00", ""}});
  ASSERT_GT(h, 0);
  const auto before = FundBalancing(h);
  ASSERT_EQ(before.size(), 1u);
  const auto rowsBefore = Rows(h);

  // The last line is raised from 40 to 55 and the header from 100 to 115, so the entry stays in
  // balance.
  engine_.LoadTransaction(h);
  lines_.Last();
  lines_.Edit();
  lines_.FieldByName("Amount").Set(Value(Money::FromUnits(55)));
  lines_.Post();
  SetHeader("Amount", Value(Money::FromUnits(115)));
  ASSERT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();

  const auto after = FundBalancing(h);
  ASSERT_EQ(after.size(), 1u);
  // The balancing transaction is rebuilt under a new key but keeps its reference, and its amount
  // follows the new fund-2 total of 55.
  EXPECT_EQ(after[0].Reference, before[0].Reference);
  EXPECT_NE(after[0].Key_Transaction, before[0].Key_Transaction);
  EXPECT_EQ(after[0].Amount, Money::FromUnits(55));
  const auto rowsAfter = Rows(h);
  ASSERT_EQ(rowsAfter.size(), 2u);
  // The edited line keeps its journal key, so it was updated in place rather than deleted and
  // re-inserted.
  EXPECT_EQ(rowsAfter[1].Pkey_Journal, rowsBefore[1].Pkey_Journal);
  // One distinct class-991000 transaction means the old fund balancing was removed. The two info
  // rows belong to the check and its single balancing transaction.
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                  "\"Hkey_JournalClass\" = 991000"),
            1);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournalTransInfo_V1\""), 2);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, DateWindowOnBothEnds) {
  struct Case {
    Date date;
    bool saved;
  } cases[] = {{Date::Ymd(2025, 12, 31), false},
               {Date::Ymd(2026, 1, 1), true},
               {Date::Ymd(2027, 12, 31), true},
               {Date::Ymd(2028, 1, 1), false}};
  // The books close on 2025-12-31, so the earliest date allowed is 2026-01-01. The cases test one
  // day on each side of both bounds.
  ASSERT_EQ(engine_.BooksClosedDate(), Date::Ymd(2025, 12, 31));
  for (const auto& c : cases) {
    const int64_t rowsBefore = JournalRows();
    const int64_t h =
        Save(c.date, "W", Account("01-100-1010"), {{Account("01-100-6100"), "10.00", ""}});
    EXPECT_EQ(h != 0, c.saved) << c.date.ToUs();
    // A refused date writes no row at all, not just a row without a handle.
    EXPECT_EQ(JournalRows(), rowsBefore + (c.saved ? 1 : 0)) << c.date.ToUs();
  }

  // Moving a stored transaction past the window shows the message and changes nothing.
  const int64_t h =
      Save(kJan15, "W2", Account("01-100-1010"), {{Account("01-100-6100"), "10.00", ""}});
  // The stored transaction is loaded and moved to a date past the upper bound. The refusal must
  // leave the stored date unchanged.
  engine_.LoadTransaction(h);
  Prompts().Clear();
  SetHeader("DateOfTransaction", Value(Date::Ymd(2028, 1, 1)));
  EXPECT_FALSE(engine_.SaveTransaction());
  EXPECT_EQ(
      Prompts().Texts(),
      std::vector<std::string>{
          "You cannot delete, modify or add transactions more than two years in the future."});
  EXPECT_EQ(Rows(h)[0].DateOfTransaction, kJan15);
}

// The header and the line total are each truncated to cents before they are compared. First case:
// 60.00 + 39.995 = 99.995, which truncates to 99.99, not 100.00. Third case: 60.005 + 40.0049 =
// 100.0099, which truncates to 100.00, and the header 100.0099 also truncates to 100.00.
TEST_F(EngineSave, BalanceTestComparesTotalsTruncatedToCents) {
  struct Case {
    std::string header;
    std::vector<std::string> lines;
    bool inBalance;
  } cases[] = {
      {"100.00", {"60.00", "39.995"}, false},  // 99.995 truncates to 99.99
      {"100.009", {"60.00", "40.00"}, true},   // 100.009 truncates to 100.00
      {"100.0099", {"60.005", "40.0049"}, true},
      {"-100.00", {"60.00", "40.00"}, true},  // signs are not compared
  };
  for (const auto& c : cases) {
    std::vector<LineSpec> lines;
    for (const auto& a : c.lines) lines.push_back({Account("01-100-6100"), a, ""});
    Fill(kJan15, "B", Account("01-100-1010"), lines, c.header);
    if (c.inBalance) {
      EXPECT_TRUE(engine_.SaveTransaction()) << c.header;
    } else {
      // With no out-of-balance handler, a mismatch raises error 4030 rather than returning false.
      try {
        engine_.SaveTransaction();
        ADD_FAILURE() << c.header << " was saved";
      } catch (const TSrcJrnlException& e) {
        EXPECT_EQ(e.ErrorNumber(), 4030);
        EXPECT_STREQ(e.what(), "Transaction not in balance");
      }
    }
  }
}

TEST_F(EngineSave, TransactionAcceptedOutOfBalanceGetsNoFundBalancing) {
  bool asked = false;
  // The handler receives the header amount (50) and the line total (40). Setting InBalance accepts
  // the transaction as it stands.
  engine_.OnOutOfBalanceError = [&](journal::TOutOfBalanceMsg& msg) {
    asked = true;
    EXPECT_EQ(msg.Message, "Transaction not in balance");
    EXPECT_EQ(msg.HeaderAmount, Money::FromUnits(50));
    EXPECT_EQ(msg.DetailTotal, Money::FromUnits(40));
    msg.InBalance = true;
  };
  Fill(kJan15, "OOB", Account("01-100-1010"), {{Account("02-100-6100"), "40.00", ""}}, "50.00");
  ASSERT_TRUE(engine_.SaveTransaction());
  EXPECT_TRUE(asked);
  const int64_t accepted = HeaderHandle();
  // A transaction accepted out of balance gets no fund balancing, even though its only line is in
  // fund 02.
  EXPECT_TRUE(FundBalancing(accepted).empty());
  // The books check lists it apart from damage, and rebalancing leaves it without fund
  // balancing, as the engine did.
  auto check = journal::CheckBooks(Services());
  EXPECT_TRUE(check.Clean()) << check.problems.front().kind;
  ASSERT_EQ(check.acceptedOutOfBalance.size(), 1u);
  EXPECT_EQ(check.acceptedOutOfBalance[0].transaction, accepted);
  // Rebalancing skips the accepted transaction, so nothing is rebuilt and it still has no fund
  // balancing.
  const auto rebalanced = journal::RebalanceFunds(engine_, Services().Context().progress);
  EXPECT_EQ(rebalanced.rebuilt, 0);
  EXPECT_TRUE(FundBalancing(accepted).empty());
  // Saved again in balance, it loses the mark and gets its fund balancing.
  engine_.OnOutOfBalanceError = nullptr;
  // With the handler removed and the header set to 40, the save is a normal balanced save. It gets
  // its balancing row and loses its place in acceptedOutOfBalance.
  engine_.LoadTransaction(accepted);
  SetHeader("Amount", Value(Money::FromUnits(40)));
  ASSERT_TRUE(engine_.SaveTransaction());
  EXPECT_EQ(FundBalancing(accepted).size(), 1u);
  check = journal::CheckBooks(Services());
  EXPECT_TRUE(check.Clean());
  EXPECT_TRUE(check.acceptedOutOfBalance.empty());
  // A handler that only lowers the raise flag refuses the save quietly.
  engine_.OnOutOfBalanceError = [](journal::TOutOfBalanceMsg& msg) { msg.Raise = false; };
  Fill(kJan15, "OOB2", Account("01-100-1010"), {{Account("02-100-6100"), "40.00", ""}}, "50.00");
  const int64_t before = JournalRows();
  EXPECT_FALSE(engine_.SaveTransaction());
  EXPECT_EQ(JournalRows(), before);
}

TEST_F(EngineSave, ZeroAmountLineIsRefusedUnlessAllowed) {
  Fill(kJan15, "Z", Account("01-100-1010"),
       {{Account("01-100-6100"), "10.00", ""}, {Account("01-100-6010"), "0", ""}});
  // The zero line makes the whole save fail, so the 10.00 line is not written either.
  EXPECT_FALSE(engine_.SaveTransaction());
  EXPECT_EQ(Prompts().LastText(), "You cannot post a zero amount in this register.");
  EXPECT_EQ(JournalRows(), 0);
  engine_.AllowZeroAmount = true;
  // The datasets are still filled, so setting the flag and saving again writes both lines.
  EXPECT_TRUE(engine_.SaveTransaction());
  EXPECT_EQ(JournalRows(), 2);
}

TEST_F(EngineSave, PlaceholderCreditIsLeftOutUntilTheCheckIsPrinted) {
  // While the credit account is the to-be-printed placeholder, no fund balancing is written and no
  // missing-account prompt appears.
  const int64_t placeholder = accounts::system_accounts::kToBePrinted;
  const int64_t h =
      Save(kJan15, "TBP", placeholder,
           {{Account("02-100-6100"), "25.00", ""}, {Account("01-100-6100"), "5.00", ""}});
  ASSERT_GT(h, 0);
  EXPECT_TRUE(FundBalancing(h).empty());
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
  // Printing puts the bank in place of the placeholder; the save balances it.
  engine_.LoadTransaction(h);
  // Replacing the placeholder with a fund-01 bank leaves the 25.00 fund-02 line to be balanced.
  // The 5.00 line shares the bank's fund.
  SetHeader("hBank", Value(Account("01-100-1010")));
  ASSERT_TRUE(engine_.SaveTransaction());
  const auto fb = FundBalancing(h);
  ASSERT_EQ(fb.size(), 1u);
  EXPECT_EQ(fb[0].Amount, Money::FromUnits(25));
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, ChartChangedBetweenSavesIsSeenByTheNextSave) {
  // An account moved to the bank's fund and back, once by another connection and once by
  // this one: the next save follows the chart each time, not the copy of the last save.
  const int64_t moved = Account("02-100-6100");
  // A second connection is opened on the same database file, so the first chart change is made
  // outside the engine's own connection.
  const std::filesystem::path file = sqlite3_db_filename(Books().Raw(), "main");
  store::Database other;
  other.Open(file.parent_path(), file.filename().string());
  auto save = [&](const std::string& ref) {
    const int64_t h = Save(kJan15, ref, Account("01-100-1010"),
                           {{Account("01-100-6010"), "60.00", ""}, {moved, "40.00", ""}});
    EXPECT_GT(h, 0) << Prompts().LastText();
    return FundBalancing(h).size();
  };
  // At first, the moved account sits in fund 2 apart from the bank, so the save needs one
  // balancing row.
  EXPECT_EQ(save("A"), 1u);
  const struct {
    store::Database* by;
    int64_t fund;
    size_t fundBalancing;
  } steps[] = {{&other, 1, 0u}, {&Books(), 2, 1u}};
  for (const auto& step : steps) {
    store::WriteScope w(*step.by);
    step.by->Execute("UPDATE \"qxCOAInfo_V1\" SET \"Fund\" = :f WHERE \"KAccountNumber\" = :a",
                     {{"f", Value(Segment(accounts::kFundLevel, step.fund))}, {"a", Value(moved)}});
    w.Commit();
    // Each save must read the chart as it is now. A chart cached from the previous save would give
    // the wrong count.
    EXPECT_EQ(save("B" + std::to_string(step.fund)), step.fundBalancing) << step.fund;
  }
}

TEST_F(EngineSave, AccountWithoutFundBalancingAccountIsBalancedAgainstMinusOne) {
  // A fund with an account but no system accounts (written past the chart writer).
  const int64_t f9 = AddSegment(accounts::kFundLevel, 9, "Orphan Fund");
  // The account is inserted straight into the chart table in fund 9, which has no system accounts
  // to balance against.
  Books().Execute(
      "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\", \"Fund\", \"Cost "
      "Center "
      "1\", \"Cost Center 2\", \"Cost Center 3\", \"Object Code\", \"Sub Account\") VALUES "
      "(919999999, "
      "'091006100', :f, :d, -1, -1, :o, -1)",
      {{"f", Value(f9)},
       {"d", Value(Segment(accounts::kCostCenter1Level, 100))},
       {"o", Value(Segment(accounts::kObjectCodeLevel, 6100))}});
  const int64_t h = Save(kJan15, "M", Account("01-100-1010"), {{919999999, "12.00", ""}});
  ASSERT_GT(h, 0);
  // The engine reports the missing account through a prompt and still saves. The message is
  // formatted from the fund segment f9 and 908999996 - f9.
  EXPECT_TRUE(Prompts().Saw(
      Sprintf("Can't find Fund/ObjectCode %d %d in FundBalance_Update", f9, 908999996 - f9)));
  const auto fb = FundBalancing(h);
  ASSERT_EQ(fb.size(), 1u);
  // The missing fund-9 account is written as -1 on the credit side. The debit side still goes to
  // fund 1's Due account.
  EXPECT_EQ(fb[0].FKey_AccountNumber_Credit, -1);
  EXPECT_EQ(fb[0].FKey_AccountNumber_Debit, Due(1));
}

TEST_F(EngineSave, ReadyToCommitCancelOrFailureLeavesNothingStored) {
  // What the handler writes is part of the save.
  engine_.OnReadyToCommit = [&](bool&, int64_t h) {
    Books().Execute("INSERT INTO \"qxCheckInfo_V1\" (\"hTransaction\", \"Cleared\") VALUES (:h, 0)",
                    {{"h", Value(h)}});
  };
  const int64_t kept =
      Save(kJan15, "OK", Account("01-100-1010"), {{Account("02-100-6100"), "5.00", ""}});
  ASSERT_GT(kept, 0);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxCheckInfo_V1\""), 1);
  const auto snapshot = [&] {
    // The snapshot covers journal rows, info rows, the side table, the key counters and the period
    // balances. The weights 1, 3, 5 and 7 make a change that only moves amounts or row counts
    // between columns still change the sum.
    return std::vector<int64_t>{JournalRows(),
                                Count("SELECT count(*) FROM \"qxJournalTransInfo_V1\""),
                                Count("SELECT count(*) FROM \"qxCheckInfo_V1\""),
                                Count("SELECT sum(\"Value\") FROM \"DB_HKEYS\""),
                                Count("SELECT count(*) FROM \"JournalPeriodBalance\""),
                                Count("SELECT sum(\"Debit\" + 3 * \"Credit\" + 5 * \"DebitRows\" + "
                                      "7 * \"CreditRows\") FROM \"JournalPeriodBalance\"")};
  };
  const auto before = snapshot();

  // The handler writes a row and then cancels. Both the row and the engine's own writes must be
  // rolled back.
  engine_.OnReadyToCommit = [&](bool& cancel, int64_t h) {
    Books().Execute("INSERT INTO \"qxCheckInfo_V1\" (\"hTransaction\", \"Cleared\") VALUES (:h, 0)",
                    {{"h", Value(h)}});
    cancel = true;
  };
  EXPECT_EQ(Save(kJan15, "CANCEL", Account("01-100-1010"), {{Account("02-100-6100"), "5.00", ""}}),
            0);
  // An unchanged DB_HKEYS sum shows that the keys drawn during the cancelled save were rolled back
  // as well.
  EXPECT_EQ(snapshot(), before);
  lines_.First();
  // After a cancel, the line and header handles are reset to 0, so the datasets do not point at
  // rows that were never stored.
  EXPECT_EQ(lines_.FieldByName("hThisEntry").AsInteger(), 0);
  EXPECT_EQ(HeaderHandle(), 0);

  // An exception from the handler is wrapped as error 4110. Its text names the handler and the
  // save, and the store is left as after a cancel.
  engine_.OnReadyToCommit = [](bool&, int64_t) { throw Error("side table full"); };
  Fill(kJan15, "FAIL", Account("01-100-1010"), {{Account("02-100-6100"), "5.00", ""}});
  try {
    engine_.SaveTransaction();
    ADD_FAILURE() << "saved";
  } catch (const TSrcJrnlException& e) {
    EXPECT_EQ(e.ErrorNumber(), 4110);
    EXPECT_STREQ(
        e.what(),
        "Error Error side table full raised in OnReadyToCommit raised in Save Transaction");
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(HeaderHandle(), 0);
}

TEST_F(EngineSave, ReversingEntryWritesItsCopyWithItsOwnFundBalancing) {
  SetShape(Shape::JournalEntry);
  // With ReversingEntry set, the save also writes a reversing copy of the entry.
  engine_.ReversingEntry = true;
  const int64_t h = Save(Date::Ymd(2026, 3, 20), "J0326-001", 0,
                         {{Account("01-100-6100"), "80.00", "accrual"},
                          {Account("02-100-2010"), "-80.00", "accrual"}});
  ASSERT_GT(h, 0);
  EXPECT_EQ(HeaderHandle(), h);  // the datasets keep the entry, not its copy
  const auto& rev = engine_.LastReversing();
  ASSERT_GT(rev.hReversingTransaction, 0);
  // The copy is dated the first day of the next month (2026-03-20 gives 2026-04-01). It swaps the
  // sides of each row and points back at the entry through FKey_Trans.
  EXPECT_EQ(rev.ReversingReference, "V0426-001");
  const auto copy = Rows(rev.hReversingTransaction);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[0].Hkey_JournalClass, 990000);
  EXPECT_EQ(copy[0].FKey_Trans, h);
  EXPECT_EQ(copy[0].DateOfTransaction, Date::Ymd(2026, 4, 1));
  EXPECT_EQ(copy[0].FKey_AccountNumber_Credit, Account("01-100-6100"));
  EXPECT_EQ(copy[1].FKey_AccountNumber_Debit, Account("02-100-2010"));
  EXPECT_EQ(engine_.Store().Memo(rev.hReversingTransaction).value_or(""),
            "To reverse Journal Entry J0326-001");
  // The entry and its copy each get their own fund balancing, with two one-sided rows each.
  EXPECT_EQ(FundBalancing(rev.hReversingTransaction).size(), 2u);
  EXPECT_EQ(FundBalancing(h).size(), 2u);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());

  // Saving again replaces the copy and its fund balancing: one of each, nothing orphaned.
  engine_.OnSaveFail = [](bool& cont, int64_t, int64_t, int64_t) { cont = true; };
  ASSERT_TRUE(engine_.SaveTransaction());
  // After the resave there is still one copy and two balancing transactions. The four info rows
  // are the entry, the copy and one balancing transaction for each.
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                  "\"Hkey_JournalClass\" = 990000"),
            1);
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                  "\"Hkey_JournalClass\" = 991000"),
            2);
  EXPECT_EQ(Rows(h).size(), 2u);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournalTransInfo_V1\""), 4);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, ChangedLinkedOrClearedTransactionIsRefusedWithNothingWritten) {
  const int64_t check =
      Save(kJan15, "1001", Account("01-100-1010"), {{Account("01-100-6100"), "30.00", ""}});
  // A void pointing back at the check.
  Fill(kJan15, "1001V", Account("01-100-1010"), {{Account("01-100-6100"), "-30.00", ""}});
  lines_.First();
  lines_.Edit();
  lines_.FieldByName("hSourceTransaction").Set(Value(check));
  lines_.Post();
  engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeVOIDCHECK);
  ASSERT_TRUE(engine_.SaveTransaction());
  // The class is reset to a check so that the later reloads of the check save under its own class.
  engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeCDCHECK);

  engine_.LoadTransaction(check);
  SetHeader("DateOfTransaction", Value(Date::Ymd(2026, 1, 20)));
  int fired = 0;
  // Editing a linked check calls OnSaveFail once with the check's handle. back is 0 and forward is
  // the later void's handle. Leaving cont unset refuses the save.
  engine_.OnSaveFail = [&](bool&, int64_t h, int64_t back, int64_t forward) {
    ++fired;
    EXPECT_EQ(h, check);
    EXPECT_EQ(back, 0);
    EXPECT_GT(forward, check);
  };
  EXPECT_FALSE(engine_.SaveTransaction());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Rows(check)[0].DateOfTransaction, kJan15);
  // Once cont is set, the same changed datasets save and the new date is stored.
  engine_.OnSaveFail = [](bool& cont, int64_t, int64_t, int64_t) { cont = true; };
  EXPECT_TRUE(engine_.SaveTransaction());
  EXPECT_EQ(Rows(check)[0].DateOfTransaction, Date::Ymd(2026, 1, 20));

  // Cleared: the message, and a queued line deletion is not carried out either.
  Books().Execute(
      "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"DebitDateCleared\") "
      "VALUES (:h, '2026-02-01 00:00:00') ON CONFLICT (\"hThisTransaction\") DO UPDATE "
      "SET \"DebitDateCleared\" = excluded.\"DebitDateCleared\"",
      {{"h", Value(check)}});
  engine_.LoadTransaction(check);
  // Clearing refuses the whole save: the queued deletion is not carried out and the amount change
  // is not stored.
  engine_.QueueEntryDeletion(Rows(check)[0].Pkey_Journal);
  SetHeader("Amount", Value(Money::FromUnits(31)));
  lines_.First();
  lines_.Edit();
  lines_.FieldByName("Amount").Set(Value(Money::FromUnits(31)));
  lines_.Post();
  Prompts().Clear();
  EXPECT_FALSE(engine_.SaveTransaction());
  EXPECT_EQ(Prompts().LastText(), "This transaction has been cleared.  You cannot modify it.");
  EXPECT_EQ(Rows(check).size(), 1u);
  EXPECT_EQ(Rows(check)[0].Amount, Money::FromUnits(30));
}

TEST_F(EngineSave, SuperAdminSkipsTheTestsOnlyInDebugMode) {
  // The SuperAdmin setting alone does not let the save bypass the closed-books date 2025-06-01.
  GetRegistry().WriteBool(reg::kAccountingKey, "DebugOptions", "SuperAdmin", true);
  // Any user can write the setting; outside debug mode it changes nothing.
  EXPECT_EQ(Save(Date::Ymd(2025, 6, 1), "OLD", Account("01-100-1010"),
                 {{Account("01-100-6100"), "10.00", ""}}),
            0);
  EXPECT_EQ(JournalRows(), 0);
  // Only with debug mode on does the setting skip the date test. The save then succeeds without
  // any prompt.
  Services().SetDebugMode(true);
  const int64_t h = Save(Date::Ymd(2025, 6, 1), "OLD", Account("01-100-1010"),
                         {{Account("01-100-6100"), "10.00", ""}});
  EXPECT_GT(h, 0);
  EXPECT_TRUE(Prompts().Texts().empty());
}

TEST_F(EngineSave, LineAmountPastTheLargestIsRefused) {
  // The total of 999,999,999.99 and 0.02 is 1,000,000,000.01, which is above the line limit. The
  // save still succeeds, because the limit is checked per line.
  Fill(kJan15, "BIG", Account("01-100-1010"),
       {{Account("01-100-6100"), "999999999.99", ""}, {Account("01-100-6010"), "0.02", ""}});
  EXPECT_TRUE(engine_.SaveTransaction());  // the total may pass it, a line may not
  Fill(kJan15, "BIGGER", Account("01-100-1010"), {{Account("01-100-6100"), "1000000000", ""}});
  const int64_t before = JournalRows();
  // A single line of 1,000,000,000 is refused with a formatted message, and no row is written.
  EXPECT_FALSE(engine_.SaveTransaction());
  EXPECT_EQ(Prompts().LastText(),
            "The amount 1,000,000,000.00 is larger than the largest amount a line may hold "
            "(999,999,999.99).");
  EXPECT_EQ(JournalRows(), before);
}

TEST_F(EngineSave, QueuedDeletionRemovesTheRowAndTheFundBalancingFollows) {
  const int64_t h =
      Save(kJan15, "Q", Account("01-100-1010"),
           {{Account("01-100-6100"), "10.00", ""}, {Account("02-100-6100"), "20.00", ""}});
  engine_.LoadTransaction(h);
  lines_.Last();
  // The row key is read before Delete, because the dataset row is gone afterwards.
  // QueueEntryDeletion then tells the engine to remove the stored row during the save.
  const int64_t entry = lines_.FieldByName("hThisEntry").AsInteger();
  lines_.Delete();
  engine_.QueueEntryDeletion(entry);
  std::vector<std::string> events;
  engine_.BeforeDeleteEntry = [&](int64_t e, int64_t) {
    events.push_back("before " + std::to_string(e));
  };
  engine_.AfterDeleteEntry = [&](int64_t e, int64_t) {
    events.push_back("after " + std::to_string(e));
  };
  // The header is lowered to the remaining 10.00 so that the save balances.
  SetHeader("Amount", Value(Money::FromUnits(10)));
  ASSERT_TRUE(engine_.SaveTransaction());
  EXPECT_EQ(Rows(h).size(), 1u);
  // The only fund-02 line was deleted, so the transaction's fund balancing is removed as well.
  EXPECT_TRUE(FundBalancing(h).empty());
  EXPECT_EQ(events, (std::vector<std::string>{"before " + std::to_string(entry),
                                              "after " + std::to_string(entry)}));
  // The save empties the deletion queue, so the deletion is not repeated by a later save.
  EXPECT_TRUE(engine_.QueuedDeletions().empty());
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

TEST_F(EngineSave, ReverseNegativesExchangesSidesOfNegativeLines) {
  // With ReverseNegatives set, a negative line is stored as a positive amount with its debit and
  // credit accounts swapped.
  engine_.ReverseNegatives = true;
  const int64_t h =
      Save(kJan15, "RN", Account("01-100-1010"),
           {{Account("01-100-6100"), "50.00", ""}, {Account("01-100-6010"), "-20.00", ""}});
  ASSERT_GT(h, 0);
  const auto rows = Rows(h);
  EXPECT_EQ(rows[1].FKey_AccountNumber_Debit, Account("01-100-1010"));
  EXPECT_EQ(rows[1].FKey_AccountNumber_Credit, Account("01-100-6010"));
  EXPECT_EQ(rows[1].Amount, Money::FromUnits(20));
}

TEST_F(EngineSave, EventsFireInOrder) {
  std::vector<std::string> events;
  // Each handler records its name, so the test can check the order of the calls during one save.
  engine_.BeforePostEntry = [&](int64_t) { events.push_back("BeforePostEntry"); };
  engine_.AfterPostEntry = [&](int64_t, int64_t) { events.push_back("AfterPostEntry"); };
  engine_.AfterSaveTransaction = [&](int64_t) { events.push_back("AfterSaveTransaction"); };
  engine_.OnReadyToCommit = [&](bool&, int64_t) { events.push_back("OnReadyToCommit"); };
  engine_.OnOutOfBalanceTest = [&](journal::TOutOfBalanceMsg&) {
    events.push_back("OnOutOfBalanceTest");
  };
  Save(kJan15, "EV", Account("01-100-1010"),
       {{Account("01-100-6100"), "1.00", ""}, {Account("02-100-6100"), "2.00", ""}});
  // The balance test runs first. Each line then fires Before and After in line order, then
  // AfterSaveTransaction, and OnReadyToCommit fires last.
  EXPECT_EQ(events, (std::vector<std::string>{"OnOutOfBalanceTest", "BeforePostEntry",
                                              "AfterPostEntry", "BeforePostEntry", "AfterPostEntry",
                                              "AfterSaveTransaction", "OnReadyToCommit"}));
}

TEST_F(EngineSave, ProgrammingErrorsCarryTheirNumbers) {
  struct Case {
    std::function<void(TqxSrcJrnl&)> breakIt;
    std::string message;
  } cases[] = {
      {[](TqxSrcJrnl& e) { e.SetBooksClosedDate(TqxSrcJrnl::BooksClosedNotSet()); },
       "Programmer has not initialized the books closed date"},
      {[](TqxSrcJrnl& e) { e.LinkingFields.hThisEntry.clear(); },
       "You must have debit, credit, detail amount, ThisEntry and ThisTransaction field assigned!"},
      {[](TqxSrcJrnl& e) { e.ControlFields.hName.clear(); },
       "A required field FhName, has not been set in SrcJrnl.ControlFields"},
      {[](TqxSrcJrnl& e) { e.ControlFields.Amount.clear(); },
       "A required field FAmount, has not been set in SrcJrnl.ControlFields"},
  };
  for (const auto& c : cases) {
    // The new engine copies the working engine's field settings, so the broken setting is the only
    // difference between them.
    TqxSrcJrnl e(Services());
    e.OpenJournal();
    e.DataSets.Control = &header_;
    e.DataSets.Detail = &lines_;
    e.ControlFields.AccountNumber = engine_.ControlFields.AccountNumber;
    e.ControlFields.AccountNumberType = engine_.ControlFields.AccountNumberType;
    e.ControlFields.hName = engine_.ControlFields.hName;
    e.ControlFields.Amount = engine_.ControlFields.Amount;
    e.ControlFields.DateOfTransaction = engine_.ControlFields.DateOfTransaction;
    e.DetailFields = engine_.DetailFields;
    e.LinkingFields = engine_.LinkingFields;
    c.breakIt(e);
    Fill(kJan15, "P", Account("01-100-1010"), {{Account("01-100-6100"), "1.00", ""}});
    try {
      e.SaveTransaction();
      ADD_FAILURE() << c.message;
    } catch (const TSrcJrnlException& ex) {
      EXPECT_EQ(ex.ErrorNumber(), 4100);
      EXPECT_EQ(std::string(ex.what()), c.message);
    }
  }
  // A closed detail dataset is reported as error 4020 by the working engine.
  lines_.Close();
  try {
    engine_.SaveTransaction();
    ADD_FAILURE();
  } catch (const TSrcJrnlException& ex) {
    EXPECT_EQ(ex.ErrorNumber(), 4020);
    EXPECT_STREQ(ex.what(), "Cannot save transaction: DataSet Detail is closed");
  }
}

}  // namespace
}  // namespace mb::test

namespace mb::test {
namespace {

// The period balances follow every write of the engine: a save across funds (with its fund
// balancing), an edit that moves the rows to another month, a rebuild of the fund balancing,
// a delete, and an entry with a reversing copy saved twice; after each the table is what
// the journal gives.
TEST_F(EngineSave, PeriodBalancesFollowEveryWrite) {
  // Period balances are checked after each kind of write. PeriodBalanceMismatches compares the
  // table with totals computed from the journal.
  journal::JournalStore& store = engine_.Store();
  // Returns Debit/Credit/DebitRows/CreditRows for one account and one yyyymm month. It returns an
  // empty string when no row exists.
  const auto month = [&](int64_t account, int64_t m) {
    return Books()
        .ScalarValue(
            "SELECT \"Debit\" || '/' || \"Credit\" || '/' || \"DebitRows\" || '/' || "
            "\"CreditRows\" FROM \"JournalPeriodBalance\" WHERE \"FKey_AccountNumber\" = :a "
            "AND \"Month\" = :m",
            {{"a", Value(account)}, {"m", Value(m)}})
        .AsString();
  };
  const int64_t bank = Account("01-100-1010"), supplies = Account("02-100-6100");
  const int64_t h = Save(kJan15, "1001", bank, {{supplies, "40.00", ""}});
  ASSERT_GT(h, 0) << Prompts().LastText();
  // The 40.00 line appears as 400000, so the table stores 10,000 per unit. The bank has one credit
  // row and the expense account has one debit row.
  EXPECT_EQ(month(bank, 202601), "0/400000/0/1");
  EXPECT_EQ(month(supplies, 202601), "400000/0/1/0");
  EXPECT_TRUE(store.PeriodBalanceMismatches().empty());

  engine_.LoadTransaction(h);
  SetHeader("DateOfTransaction", Value(Date::Ymd(2026, 2, 3)));
  ASSERT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();
  // Moving the date to February takes the January row's amounts and counts to zero, and the row
  // itself is removed.
  EXPECT_EQ(month(bank, 202601), "");  // the month lost its last row
  EXPECT_EQ(month(bank, 202602), "0/400000/0/1");
  EXPECT_TRUE(store.PeriodBalanceMismatches().empty());

  {
    // Removing and rebuilding the fund balancing inside one write scope must leave the period
    // totals in step with the journal.
    store::WriteScope w(Books());
    engine_.RemoveFundBalancing(h);
    engine_.RebuildFundBalancing(h);
    w.Commit();
  }
  EXPECT_TRUE(store.PeriodBalanceMismatches().empty());

  engine_.LoadTransaction(h);
  // Deleting the transaction removes its February amounts, so that month's row disappears.
  ASSERT_TRUE(engine_.DeleteTransaction()) << Prompts().LastText();
  EXPECT_EQ(month(bank, 202602), "");
  EXPECT_TRUE(store.PeriodBalanceMismatches().empty());

  SetShape(Shape::JournalEntry);
  engine_.ReversingEntry = true;
  const int64_t j =
      Save(Date::Ymd(2026, 3, 20), "J0326-001", 0,
           {{Account("01-100-6100"), "80.00", ""}, {Account("02-100-2010"), "-80.00", ""}});
  ASSERT_GT(j, 0) << Prompts().LastText();
  // The reversing copy of the March entry lands in April with 01-100-6100 on the credit side.
  EXPECT_EQ(month(Account("01-100-6100"), 202604), "0/800000/0/1");  // the reversing copy
  EXPECT_TRUE(store.PeriodBalanceMismatches().empty());

  // Saved again: the copy and its fund balancing are replaced, the totals stay.
  engine_.OnSaveFail = [](bool& cont, int64_t, int64_t, int64_t) { cont = true; };
  ASSERT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();
  EXPECT_EQ(HeaderHandle(), j);
  // Replacing the copy on the resave leaves the April totals unchanged rather than doubled.
  EXPECT_EQ(month(Account("01-100-6100"), 202604), "0/800000/0/1");
  EXPECT_TRUE(store.PeriodBalanceMismatches().empty());
}

}  // namespace
}  // namespace mb::test
