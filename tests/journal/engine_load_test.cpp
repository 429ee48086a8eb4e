// Loading, navigating, deleting, copying and rebuilding through the posting engine.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "journal/books_check.h"
#include "journal/navigator.h"
#include "journal/rebalance.h"
#include "store/statement.h"

namespace mb::test {
namespace {

using journal::TFailureType;

// The shared transaction date of most saves.
const Date kJan15 = Date::Ymd(2026, 1, 15);

class EngineLoad : public ::testing::Test, public EngineFixture {};

// The class is switched to jeAPCHECK before loading. The load must set it back to jeCDCHECK from
// the stored rows.
TEST_F(EngineLoad, LoadRefillsTheDatasetsAndFiresItsEvents) {
  const int64_t bank = Account("01-100-1010");
  const int64_t h = Save(kJan15, "1001", bank,
                         {{Account("01-100-6010"), "60.00", "Salaries"},
                          {Account("02-100-6100"), "40.00", "Supplies"}});
  header_.EmptyTable();
  lines_.EmptyTable();
  engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeAPCHECK);
  std::vector<std::string> events;
  engine_.BeforeLoadTransaction = [&](int64_t t) {
    events.push_back("Before " + std::to_string(t));
  };
  engine_.AfterLoadEntry = [&](int64_t e, int64_t) {
    events.push_back("Entry " + std::to_string(e));
  };
  engine_.AfterLoadTransaction = [&](int64_t t) { events.push_back("After " + std::to_string(t)); };
  engine_.LoadTransaction(h);

  // The events run in order: Before once, Entry once per journal row in row order, then After
  // once.
  const auto rows = Rows(h);
  EXPECT_EQ(events,
            (std::vector<std::string>{
                "Before " + std::to_string(h), "Entry " + std::to_string(rows[0].Pkey_Journal),
                "Entry " + std::to_string(rows[1].Pkey_Journal), "After " + std::to_string(h)}));
  ASSERT_EQ(header_.RecordCount(), 1);
  header_.First();
  EXPECT_EQ(header_.FieldByName("hThisTransaction").AsInteger(), h);
  EXPECT_EQ(header_.FieldByName("hBank").AsInteger(), bank);
  // The header amount is rebuilt as 60.00 + 40.00.
  EXPECT_EQ(header_.FieldByName("Amount").AsMoney(), Money::FromUnits(100));
  EXPECT_EQ(header_.FieldByName("DateOfTransaction").AsDate(), kJan15);
  EXPECT_EQ(header_.FieldByName("Reference").AsString(), "1001");
  EXPECT_EQ(header_.FieldByName("Memo").AsString(), "Memo of 1001");
  ASSERT_EQ(lines_.RecordCount(), 2);
  lines_.Last();
  EXPECT_EQ(lines_.FieldByName("hAccount").AsInteger(), Account("02-100-6100"));
  EXPECT_EQ(lines_.FieldByName("Amount").AsMoney(), Money::FromUnits(40));
  EXPECT_EQ(lines_.FieldByName("Description").AsString(), "Supplies");
  // hThisEntry carries each line's Pkey_Journal, tying the line to its stored row.
  EXPECT_EQ(lines_.FieldByName("hThisEntry").AsInteger(), rows[1].Pkey_Journal);
  EXPECT_EQ(engine_.ControlFields.JournalClass(), journal::TJrnlEnum::jeCDCHECK);
  EXPECT_FALSE(engine_.IsAdding());

  // An unchanged reload saves as it is: the same rows, the same fund balancing reference.
  const auto fbBefore = FundBalancing(h);
  ASSERT_TRUE(engine_.SaveTransaction());
  EXPECT_EQ(Rows(h).size(), 2u);
  EXPECT_EQ(FundBalancing(h)[0].Reference, fbBefore[0].Reference);

  // Loading 0 only empties the datasets.
  engine_.LoadTransaction(0);
  EXPECT_EQ(header_.RecordCount(), 0);
  EXPECT_EQ(lines_.RecordCount(), 0);
}

// An exception from a load handler comes back as a TSrcJrnlException: number 4300 from
// AfterLoadEntry, 4400 from AfterLoadTransaction. The message reads "Error <text> raised in
// <handler>".
TEST_F(EngineLoad, FailingLoadHandlersCarryTheirNumbers) {
  const int64_t h =
      Save(kJan15, "1", Account("01-100-1010"), {{Account("01-100-6100"), "5.00", ""}});
  engine_.AfterLoadEntry = [](int64_t, int64_t) { throw Error("boom"); };
  try {
    engine_.LoadTransaction(h);
    ADD_FAILURE();
  } catch (const journal::TSrcJrnlException& e) {
    EXPECT_EQ(e.ErrorNumber(), 4300);
    EXPECT_STREQ(e.what(), "Error boom raised in AfterLoadEntry");
  }
  // Clearing AfterLoadEntry lets the second load reach AfterLoadTransaction.
  engine_.AfterLoadEntry = nullptr;
  engine_.AfterLoadTransaction = [](int64_t) { throw Error("bang"); };
  try {
    engine_.LoadTransaction(h);
    ADD_FAILURE();
  } catch (const journal::TSrcJrnlException& e) {
    EXPECT_EQ(e.ErrorNumber(), 4400);
    EXPECT_STREQ(e.what(), "Error bang raised in AfterLoadTransaction");
  }
  // The navigator is not left paused.
  EXPECT_TRUE(engine_.Navigator().Enabled());
}

// A journal entry saves with bank 0, and its lines load back split into hDebit and hCredit by
// their sign.
TEST_F(EngineLoad, JournalEntryLinesComeBackOneSided) {
  SetShape(Shape::JournalEntry);
  const int64_t h =
      Save(kJan15, "J1", 0,
           {{Account("01-100-6100"), "50.00", ""}, {Account("02-100-5010"), "-50.00", ""}});
  engine_.LoadTransaction(h);
  lines_.First();
  EXPECT_EQ(lines_.FieldByName("hDebit").AsInteger(), Account("01-100-6100"));
  EXPECT_EQ(lines_.FieldByName("hCredit").AsInteger(), 0);
  lines_.Next();
  EXPECT_EQ(lines_.FieldByName("hDebit").AsInteger(), 0);
  EXPECT_EQ(lines_.FieldByName("hCredit").AsInteger(), Account("02-100-5010"));
  header_.First();
  // The header amount is the sum of the absolute line amounts: 50.00 + 50.00.
  EXPECT_EQ(header_.FieldByName("Amount").AsMoney(), Money::FromUnits(100));
}

// The saves are dated March, January and February. Navigation follows the order of saving, not the
// dates. With AllowAddNew, moving past the last transaction lands on a new one.
TEST_F(EngineLoad, NavigatorFollowsTheOrderOfSaving) {
  engine_.SetAllowAddNew(true);
  const int64_t bank = Account("01-100-1010");
  const int64_t a = Save(Date::Ymd(2026, 3, 1), "A", bank, {{Account("01-100-6100"), "1.00", ""}});
  const int64_t b = Save(Date::Ymd(2026, 1, 1), "B", bank, {{Account("01-100-6100"), "2.00", ""}});
  const int64_t c = Save(Date::Ymd(2026, 2, 1), "C", bank, {{Account("01-100-6100"), "3.00", ""}});
  std::vector<std::pair<bool, int64_t>> navigations;
  // Records each move as (adding, handle). The new position reports (true, 0).
  engine_.AfterNavigation = [&](bool adding, int64_t t) { navigations.push_back({adding, t}); };

  engine_.NewTransaction();
  EXPECT_TRUE(engine_.IsAdding());
  EXPECT_TRUE(engine_.PriorTransaction());  // from new: the last saved
  EXPECT_EQ(HeaderHandle(), c);
  EXPECT_FALSE(engine_.IsAdding());
  EXPECT_TRUE(engine_.PriorTransaction());
  EXPECT_EQ(HeaderHandle(), b);  // dated earliest, saved second
  EXPECT_TRUE(engine_.PriorTransaction());
  EXPECT_EQ(HeaderHandle(), a);
  EXPECT_FALSE(engine_.PriorTransaction());  // stays on the first
  EXPECT_EQ(HeaderHandle(), a);
  ASSERT_TRUE(engine_.GotoTransaction(c));
  EXPECT_TRUE(engine_.NextTransaction());  // past the last: new
  EXPECT_TRUE(engine_.IsAdding());
  EXPECT_EQ(header_.RecordCount(), 0);
  EXPECT_EQ(navigations.back(), (std::pair<bool, int64_t>{true, 0}));

  // Without AllowAddNew, Next at the last transaction returns false and stays there. An unknown
  // handle cannot be reached with Goto.
  engine_.SetAllowAddNew(false);
  ASSERT_TRUE(engine_.GotoTransaction(c));
  EXPECT_FALSE(engine_.NextTransaction());  // stays on the last
  EXPECT_EQ(HeaderHandle(), c);
  EXPECT_FALSE(engine_.GotoTransaction(123));

  // Restricted to an account nobody posted to: the new position.
  engine_.SetNavigationAccount(Account("02-200-1010"));
  EXPECT_TRUE(engine_.Navigator().AtNew());
  engine_.SetNavigationAccount(bank);
  EXPECT_EQ(engine_.Navigator().Current(), a);
  EXPECT_EQ(engine_.Navigator().List().size(), 3u);
  // A class range without them.
  engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeAPBILL);
  EXPECT_TRUE(engine_.Navigator().List().empty());
}

// The list of a whole class range comes from the class index alone: on a register of
// 100,000 transactions a plan that visits the journal rows takes twice as long.
TEST_F(EngineLoad, ClassRangeListIsReadFromAnIndexAlone) {
  // Column 3 of SQLite's EXPLAIN QUERY PLAN rows is the detail text, which names the index used.
  store::Statement plan(Books(), "EXPLAIN QUERY PLAN " +
                                     std::string(journal::TSrcJrnlNavigatorDataSource::StatementOf(
                                         journal::TSrcJrnlNavigatorDataSource::kAllOfRange)));
  std::string detail;
  while (plan.Step()) detail += plan.ColumnRaw(3).AsString() + "\n";
  EXPECT_NE(detail.find("COVERING INDEX qxJournal_V1$HKey_JournalClass"), std::string::npos)
      << detail;
}

// The second transaction links its line to the check through hSourceTransaction. Deleting the
// check then calls OnDeleteFail with the check, back link 0, forward link the linked transaction
// and ftLinked. Leaving anyway false refuses the deletion and changes nothing.
TEST_F(EngineLoad, DeletingALinkedTransactionNeedsTheHandlersConsent) {
  const int64_t check =
      Save(kJan15, "1001", Account("01-100-1010"), {{Account("02-100-6100"), "30.00", ""}});
  Fill(kJan15, "1001V", Account("01-100-1010"), {{Account("02-100-6100"), "-30.00", ""}});
  lines_.First();
  lines_.Edit();
  lines_.FieldByName("hSourceTransaction").Set(Value(check));
  lines_.Post();
  ASSERT_TRUE(engine_.SaveTransaction());
  const int64_t voided = HeaderHandle();
  const int64_t rowsBefore = JournalRows();

  std::vector<std::tuple<int64_t, int64_t, int64_t, TFailureType>> fails;
  bool agree = false;
  engine_.OnDeleteFail = [&](bool& anyway, int64_t h, int64_t back, int64_t fwd, TFailureType t) {
    fails.emplace_back(h, back, fwd, t);
    anyway = agree;
  };
  ASSERT_TRUE(engine_.GotoTransaction(check));
  EXPECT_FALSE(engine_.DeleteTransaction());
  ASSERT_EQ(fails.size(), 1u);
  EXPECT_EQ(fails[0], std::make_tuple(check, int64_t{0}, voided, TFailureType::ftLinked));
  EXPECT_EQ(JournalRows(), rowsBefore);

  // With consent, the check's rows, fund balancing and memo go; the linked transaction stays.
  agree = true;
  EXPECT_TRUE(engine_.DeleteTransaction());
  EXPECT_TRUE(Rows(check).empty());
  EXPECT_TRUE(FundBalancing(check).empty());
  EXPECT_FALSE(engine_.Store().Memo(check).has_value());
  EXPECT_FALSE(Rows(voided).empty());
  // The navigator stands on the neighbour, which is loaded.
  EXPECT_EQ(HeaderHandle(), voided);
}

// Consent is given up front, so any failure callback lets the deletion go on. All journal and
// transaction-info rows go, the reversing copy's included.
TEST_F(EngineLoad, DeletionRemovesTheReversingCopyAndEveryFundBalancing) {
  SetShape(Shape::JournalEntry);
  engine_.ReversingEntry = true;
  const int64_t h =
      Save(Date::Ymd(2026, 3, 20), "J", 0,
           {{Account("01-100-6100"), "80.00", ""}, {Account("02-100-2010"), "-80.00", ""}});
  engine_.OnDeleteFail = [](bool& anyway, int64_t, int64_t, int64_t, TFailureType) {
    anyway = true;
  };
  ASSERT_TRUE(engine_.GotoTransaction(h));
  ASSERT_TRUE(engine_.DeleteTransaction());
  EXPECT_EQ(JournalRows(), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournalTransInfo_V1\""), 0);
}

// The cleared date is set directly in the table. A cleared transaction cannot be deleted.
TEST_F(EngineLoad, ClearedOrClosedTransactionIsNotDeleted) {
  const int64_t h =
      Save(kJan15, "C", Account("01-100-1010"), {{Account("01-100-6100"), "5.00", ""}});
  Books().Execute(
      "UPDATE \"qxJournalTransInfo_V1\" SET \"CreditDateCleared\" = '2026-02-01 00:00:00' "
      "WHERE \"hThisTransaction\" = :h",
      {{"h", Value(h)}});
  ASSERT_TRUE(engine_.GotoTransaction(h));
  EXPECT_FALSE(engine_.DeleteTransaction());
  EXPECT_EQ(Prompts().LastText(), "This transaction has been cleared.  You cannot modify it.");
  // Clearing the cleared date from every row leaves the closing date as the only obstacle. A
  // closing date of Jan 31 falls after the Jan 15 transaction and refuses the deletion too.
  Books().Execute("UPDATE \"qxJournalTransInfo_V1\" SET \"CreditDateCleared\" = NULL");
  engine_.SetBooksClosedDate(Date::Ymd(2026, 1, 31));
  EXPECT_FALSE(engine_.DeleteTransaction());
  EXPECT_EQ(Prompts().LastText(),
            "You cannot delete, modify or add transactions prior to the books closing date.");
  // Neither refusal removed the transaction's row.
  EXPECT_EQ(Rows(h).size(), 1u);
}

// The copy is posted by user 7 with a new reference and date. Its fund-balancing reference
// D0226-001 follows the MakeReference pattern for February 2026: letter, month, year, then a
// counter.
TEST_F(EngineLoad, CopyTransactionMakesANewBalancedTransaction) {
  const int64_t src =
      Save(kJan15, "R1", Account("01-100-1010"),
           {{Account("01-100-6100"), "10.00", "a"}, {Account("02-100-6100"), "15.00", "b"}});
  int64_t copy = 0;
  ASSERT_TRUE(engine_.CopyTransaction(7, src, copy, "RG0226-001", Date::Ymd(2026, 2, 10)));
  ASSERT_GT(copy, src);
  const auto rows = Rows(copy);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    EXPECT_EQ(r.Reference, "RG0226-001");
    EXPECT_EQ(r.DateOfTransaction, Date::Ymd(2026, 2, 10));
    EXPECT_EQ(r.FKey_UserId_PostedBy, 7);
    EXPECT_EQ(r.Hkey_JournalClass, 811000);
  }
  EXPECT_EQ(rows[1].Description, "b");
  EXPECT_EQ(engine_.Store().Memo(copy).value_or(""), "Memo of R1");
  const auto fb = FundBalancing(copy);
  ASSERT_EQ(fb.size(), 1u);
  EXPECT_EQ(fb[0].Reference, "D0226-001");
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
}

// The transaction is saved with kToBePrinted as its bank, then its credit is moved to the bank
// account behind the engine's back, so the check is no longer clean.
TEST_F(EngineLoad, RebuildAddsFundBalancingAndTestRebuildReplacesIt) {
  const int64_t h = Save(kJan15, "P", accounts::system_accounts::kToBePrinted,
                         {{Account("02-100-6100"), "25.00", ""}});
  // Printed behind the engine's back: the credit now is the bank.
  AlterJournal(
      "UPDATE \"qxJournal_V1\" SET \"FKey_AccountNumber_Credit\" = :b WHERE "
      "\"Key_Transaction\" = :h",
      {{"b", Value(Account("01-100-1010"))}, {"h", Value(h)}});
  EXPECT_FALSE(journal::CheckBooks(Services()).Clean());
  engine_.RebuildFundBalancing(h);
  ASSERT_EQ(FundBalancing(h).size(), 1u);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
  // The engine operation leaves what exists; "Test Rebuild" replaces it.
  engine_.RebuildFundBalancing(h);
  EXPECT_EQ(FundBalancing(h).size(), 2u);
  ASSERT_TRUE(journal::TestRebuild(Services(), std::to_string(h)));
  EXPECT_EQ(FundBalancing(h).size(), 1u);
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());

  // Text that is not a handle is read as -1 and refused. A fund-balancing transaction's own handle
  // is refused as well, and nothing changes.
  EXPECT_FALSE(journal::TestRebuild(Services(), "12x"));
  EXPECT_EQ(Prompts().LastText(), "Transaction -1 has no journal rows.");
  const int64_t fb = FundBalancing(h)[0].Key_Transaction;
  EXPECT_FALSE(journal::TestRebuild(Services(), std::to_string(fb)));
  EXPECT_EQ(FundBalancing(h).size(), 1u);
}

// A reference is the letter, mmyy, '-' and a counter per letter-month-year. The counter is at
// least three digits wide: Jan 9 and Jan 31 share it, February restarts it, and the letter V has
// its own. Setting the stored D0106 value to 999 makes the next reference D0106-1000.
TEST_F(EngineLoad, ReferencesCountPerLetterMonthAndYear) {
  EXPECT_EQ(engine_.MakeReference('D', Date::Ymd(2006, 1, 9)), "D0106-001");
  EXPECT_EQ(engine_.MakeReference('D', Date::Ymd(2006, 1, 31)), "D0106-002");
  EXPECT_EQ(engine_.MakeReference('D', Date::Ymd(2006, 2, 1)), "D0206-001");
  EXPECT_EQ(engine_.MakeReference('V', Date::Ymd(2006, 1, 1)), "V0106-001");
  Books().Execute("UPDATE \"DB_HKEYS\" SET \"Value\" = 999 WHERE \"HKEY\" = 'D0106'");
  EXPECT_EQ(engine_.MakeReference('D', Date::Ymd(2006, 1, 9)), "D0106-1000");

  // StoreNextRefValue 1041 makes the next value 1042. SetRefValue 0 afterwards leaves it at 1042.
  EXPECT_EQ(engine_.GetRefValue("NextCheck"), 1);
  engine_.StoreNextRefValue("NextCheck", 1041);
  EXPECT_EQ(engine_.GetRefValue("NextCheck"), 1042);
  engine_.SetRefValue("NextCheck", 0);
  EXPECT_EQ(engine_.GetRefValue("NextCheck"), 1042);
}

// Setting the same class twice calls the handler only once. The old class is the fixture's
// jeCDCHECK, and the navigator range moves to that of jeARPAYMENT.
TEST_F(EngineLoad, JournalClassChangeMovesTheRangeAndTellsTheModule) {
  std::vector<std::pair<journal::TJrnlEnum, journal::TJrnlEnum>> changes;
  engine_.AfterJournalClassChange = [&](const journal::TJournalEvent& e) {
    changes.emplace_back(e.OldClass, e.NewClass);
  };
  engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeARPAYMENT);
  engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeARPAYMENT);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, journal::TJrnlEnum::jeCDCHECK);
  EXPECT_EQ(engine_.JrnlClass().JournalClass(), journal::TJrnlEnum::jeARPAYMENT);
  EXPECT_EQ(engine_.Navigator().RangeStart(), 200000);
  EXPECT_EQ(engine_.Navigator().RangeEnd(), 290000);
}

// The default date is the clock's day, or the day after the closing date when that is later. A
// closing date on the clock's own day also gives the day after.
TEST_F(EngineLoad, DefaultDateIsTodayOrTheDayAfterTheBooksClosed) {
  EXPECT_EQ(engine_.DefaultTransactionDate(), Date::Ymd(2026, 6, 15));
  engine_.SetBooksClosedDate(Date::Ymd(2026, 6, 30));
  EXPECT_EQ(engine_.DefaultTransactionDate(), Date::Ymd(2026, 7, 1));
  engine_.SetBooksClosedDate(Date::Ymd(2026, 6, 15));
  EXPECT_EQ(engine_.DefaultTransactionDate(), Date::Ymd(2026, 6, 16));
}

}  // namespace
}  // namespace mb::test
