/*
 * Tests banking::BooksClosing on books closed at 12/31/2025. Close confirms with the user, rounds
 * the chosen date up to its month end and moves the company's posting lock date there. After that,
 * the posting engine refuses entries dated on or before the lock. Closing an earlier month than
 * the last close is refused, a year-end date asks its own question, and an unprinted check dated
 * before the new date blocks the close.
 */
#include <gtest/gtest.h>

#include "banking/books_closing.h"
#include "journal/posting.h"
#include "store/database.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

namespace msg = banking::books_closing_messages;

// Books closed 12/31/2025, fiscal year from January.
class BooksClosingTest : public ::testing::Test, public BooksFixture {
 protected:
  // Prepare returns the problems it found, and an empty list lets Post save the entry and return
  // its handle. A refusal returns 0, and the tests read that as "not posted".
  int64_t PostCheck(const std::string& date, const std::string& control = "01-100-1010") {
    journal::JournalPoster poster(Services());
    journal::PostRequest r;
    r.journalClass = "jeCDCHECK";
    r.date = date;
    r.control = control;
    r.side = "credit";
    r.lines = {{"01-100-6100", "60", ""}};
    journal::PreparedPosting p;
    // Returning here keeps a refused posting from reaching Post at all.
    if (!poster.Prepare(r, p).empty()) return 0;  // refused before the engine saves
    return poster.Post(p);
  }
  // A check waiting to be printed credits the placeholder account.
  void AddUnprintedCheck(Date date) {
    // The row is written straight into the journal table, inside a write scope that is committed
    // before it ends. It credits the placeholder account named in the comment above rather than
    // the bank.
    store::Database& db = Services().CompanyDb();
    store::WriteScope scope(db);
    db.Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
        "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"DateOfTransaction\", "
        "\"Hkey_JournalClass\") VALUES (1999999999, 959999999, 250000, :debit, 909999999, :d, "
        "201000)",
        {{"debit", Value(Account("01-100-6100"))}, {"d", Value(date)}});
    scope.Commit();
  }
};

// The first proposed date is the month end after the last close. Closing on 6/10/2026 closes as of
// 6/30/2026.
TEST_F(BooksClosingTest, ClosesAsOfTheMonthEndAndTheEngineThenRefusesEarlierDates) {
  banking::BooksClosing closing(Services());
  EXPECT_EQ(closing.LastClosed(), Date::Ymd(2025, 12, 31));
  EXPECT_EQ(closing.Proposed(), Date::Ymd(2026, 1, 31));

  Prompts().AnswerYes();
  ASSERT_TRUE(closing.Close(Date::Ymd(2026, 6, 10)));
  EXPECT_TRUE(Prompts().Saw(msg::kConfirm));
  EXPECT_EQ(closing.LastClosed(), Date::Ymd(2026, 6, 30));
  EXPECT_EQ(Services().PostingLockDate(), Date::Ymd(2026, 6, 30));

  // A second close in the same month is allowed; an earlier month is refused.
  Prompts().AnswerYes();
  // Closing on 6/2/2026 rounds to the same 6/30/2026 and is allowed.
  EXPECT_TRUE(banking::BooksClosing(Services()).Close(Date::Ymd(2026, 6, 2)));
  Prompts().Clear();
  // Closing on 5/31/2026 is before the last close, so it is refused with kBeforePrevious, and the
  // lock date is unchanged.
  EXPECT_FALSE(banking::BooksClosing(Services()).Close(Date::Ymd(2026, 5, 31)));
  EXPECT_TRUE(Prompts().Saw(msg::kBeforePrevious));
  EXPECT_EQ(Services().PostingLockDate(), Date::Ymd(2026, 6, 30));

  // Any question raised while posting is answered "No". A check dated on the lock date is refused,
  // and a check dated the day after posts.
  Prompts().SetDefaultAnswer(Answer::No);
  EXPECT_EQ(PostCheck("06/30/2026"), 0);
  EXPECT_NE(PostCheck("07/01/2026"), 0);
}

// With a fiscal year starting in January, 12/31 counts as a year end and 11/30 does not. Closing
// on 12/5 rounds to 12/31, so the user is asked the year-end question, and the answer "No" leaves
// the lock at 12/31/2025.
TEST_F(BooksClosingTest, YearEndAsksItsOwnQuestionAndNoChangesNothing) {
  banking::BooksClosing closing(Services());
  EXPECT_TRUE(closing.IsYearEnd(Date::Ymd(2026, 12, 31)));
  EXPECT_FALSE(closing.IsYearEnd(Date::Ymd(2026, 11, 30)));
  Prompts().AnswerNo();
  EXPECT_FALSE(closing.Close(Date::Ymd(2026, 12, 5)));
  EXPECT_TRUE(Prompts().Saw(msg::kYearEnd));
  EXPECT_EQ(Services().PostingLockDate(), Date::Ymd(2025, 12, 31));
}

// Closing on 3/1 would lock through 3/31, which covers the unprinted check dated 3/15, so the
// close is blocked. Closing on 2/1 locks only through 2/28.
TEST_F(BooksClosingTest, AnUnprintedCheckBeforeTheNewDateBlocks) {
  AddUnprintedCheck(Date::Ymd(2026, 3, 15));
  banking::BooksClosing closing(Services());
  EXPECT_FALSE(closing.Close(Date::Ymd(2026, 3, 1)));
  EXPECT_TRUE(Prompts().Saw(msg::kChecksToPrint));
  // Closing before the check's month is not blocked by it.
  Prompts().AnswerYes();
  EXPECT_TRUE(closing.Close(Date::Ymd(2026, 2, 1)));
  EXPECT_EQ(Services().PostingLockDate(), Date::Ymd(2026, 2, 28));
}

}  // namespace
}  // namespace mb::test
