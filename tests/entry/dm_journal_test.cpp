// The journal-entry and recurring-entry modules on a fixture company: signed lines, totals,
// the automatic entry number and its give-back, the out-of-balance question with its to-do
// item, reversing entries, the recurring mark and its monthly run, read-only entries.
#include <gtest/gtest.h>

#include "entry/dm_journal.h"
#include "entry/dm_recurring.h"
#include "journal/jrnl_class.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

using entry::TdmJournal;
using entry::TdmRecurringEntries;
namespace text = entry::journal_text;

// Dereferences the parse result without checking it, so every literal passed here must be valid
// money text.
Money M(const char* text) { return *Money::Parse(text); }

// The constructor leaves dm on a new, empty entry dated by the fixed clock, in books the comment
// below describes.
class JournalEntryTest : public BooksFixture, public ::testing::Test {
 protected:
  // Books closed 12/31/2025; today is 6/15/2026.
  JournalEntryTest() { dm = Open(); }

  // The clock reads the member today, so a test can change it later. Opening handle 0 starts a new
  // entry, which Enter checks with IsAdding.
  std::unique_ptr<TdmJournal> Open() {
    auto m = std::make_unique<TdmJournal>(Services());
    m->SetClock([this] { return today; });
    m->OpenTransaction(0, false);
    return m;
  }

  // A new entry dated `date` with its lines, saved by moving on; its handle.
  int64_t Enter(TdmJournal& m, Date date, const std::vector<std::pair<int64_t, const char*>>& lines,
                bool reversing = false, bool recurring = false) {
    // Amounts are signed: positive lines debit and negative lines credit. NavigateNext saves the
    // entry and moves on, so LastSaved is the handle just written; if the save is refused, the
    // last prompt text is reported.
    EXPECT_TRUE(m.SrcJrnl().IsAdding());
    m.SetHeaderValue("DateOfTransaction", Value(date));
    if (reversing) m.SetHeaderValue("Reversing", Value(true));
    if (recurring) m.SetHeaderValue("Recurring", Value(true));
    for (const auto& [account, amount] : lines) m.AddLine(account, M(amount));
    EXPECT_TRUE(m.NavigateNext()) << Prompts().LastText();
    return m.LastSaved();
  }

  struct Row {
    int64_t debit, credit;
    Money amount;
  };
  // Reads through dm's store, so dm must be set when this is called. Rows come back in stored
  // order.
  std::vector<Row> Rows(int64_t h) {
    std::vector<Row> out;
    for (const auto& r : dm->SrcJrnl().Store().ReadTransaction(h))
      out.push_back({r.FKey_AccountNumber_Debit, r.FKey_AccountNumber_Credit, r.Amount});
    return out;
  }
  // Binds the handle to the query's :h parameter.
  Value Scalar(const std::string& sql, int64_t h) {
    return Books().ScalarValue(sql, {{"h", Value(h)}});
  }
  std::string ReferenceOf(int64_t h) {
    return Scalar("SELECT \"Reference\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h", h)
        .AsString();
  }

  Date today = Date::Ymd(2026, 6, 15);
  int64_t bank = Account("01-100-1010");
  int64_t supplies = Account("01-100-6100");
  int64_t salaries = Account("01-100-6010");
  // This account sits in fund 02 while the bank is in fund 01. The cross-fund test relies on that
  // to get a fund-balancing transaction.
  int64_t restricted = Account("02-100-6100");
  std::unique_ptr<TdmJournal> dm;
};

// A negative amount moves the line to the credit side and stores the amount unsigned: -250 credits
// supplies with Amount 250, and the running balance is -250. Making the amount positive flips the
// line to the debit side and empties the credit total.
TEST_F(JournalEntryTest, ANegativeAmountCreditsTheAccountAndAPositiveOneDebitsIt) {
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 3, 14)));
  dm->AddLine(supplies, M("-250.00"), "returned");
  auto& lines = dm->mdGeneralJournal();
  EXPECT_EQ(lines.FieldByName("hCredit").AsInteger(), supplies);
  EXPECT_EQ(lines.FieldByName("hDebit").AsInteger(), 0);
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), M("250"));
  EXPECT_EQ(dm->TotalCredits(), M("250"));
  EXPECT_EQ(dm->RunningBalance(), M("-250"));
  dm->SetLineAmount(M("250.00"));
  EXPECT_EQ(lines.FieldByName("hDebit").AsInteger(), supplies);
  EXPECT_EQ(lines.FieldByName("hCredit").AsInteger(), 0);
  EXPECT_EQ(dm->TotalDebits(), M("250"));
  EXPECT_EQ(dm->TotalCredits(), Money());
  dm->AddLine(bank, M("-250"));
  EXPECT_TRUE(dm->InBalance());
  // The balanced entry saves as two rows in line order: supplies debited, then bank credited for
  // 250.
  ASSERT_TRUE(dm->NavigateNext()) << Prompts().LastText();
  const int64_t h = dm->LastSaved();
  ASSERT_GT(h, 0);
  const auto rows = Rows(h);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].debit, supplies);
  EXPECT_EQ(rows[0].credit, 0);
  EXPECT_EQ(rows[1].debit, 0);
  EXPECT_EQ(rows[1].credit, bank);
  EXPECT_EQ(rows[1].amount, M("250"));

  // Loaded again, the lines show their signed amounts and accounts; a deleted line leaves
  // the totals.
  ASSERT_TRUE(dm->NavigatePrior());
  ASSERT_EQ(dm->ThisTransaction(), h);
  lines.Last();
  EXPECT_EQ(lines.FieldByName("AmountToDisplay").AsMoney(), M("-250"));
  EXPECT_EQ(lines.FieldByName("hAccount").AsInteger(), bank);
  EXPECT_EQ(lines.FieldByName("AccountName").AsString(), "01-100-1010 Checking");
  EXPECT_EQ(dm->TotalDebits(), M("250"));
  EXPECT_FALSE(dm->Modified());
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->DeleteLine());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kDeleteLine);
  EXPECT_EQ(dm->TotalCredits(), Money());
  EXPECT_FALSE(dm->InBalance());
}

TEST_F(JournalEntryTest, EntryNumbersRunPerMonthAndComeBackWhenNotUsed) {
  const Date march = Date::Ymd(2026, 3, 14);
  dm->SetHeaderValue("DateOfTransaction", Value(march));
  // The reference is J, the month and two-digit year, then a counter per month: March 2026 gives
  // J0326-001.
  EXPECT_EQ(dm->GetReference(), "J0326-001");
  // Another day of the same month keeps the number.
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 3, 2)));
  EXPECT_EQ(dm->GetReference(), "J0326-001");
  const int64_t first = Enter(*dm, march, {{supplies, "10"}, {bank, "-10"}});
  EXPECT_EQ(ReferenceOf(first), "J0326-001");
  // The next entry starts on the last one's date with the next number.
  EXPECT_EQ(dm->GetTransactionDate(), march);
  // After a save, the next entry starts on the last entry's date and takes the next number.
  EXPECT_EQ(dm->GetReference(), "J0326-002");
  dm->AddLine(supplies, M("5"));
  // Cancelling gives number 002 back, so a new March entry gets it again.
  dm->CancelEntry();
  // Cancelled: the next entry of March gets J0326-002 again.
  dm.reset();
  dm = Open();
  dm->SetHeaderValue("DateOfTransaction", Value(march));
  EXPECT_EQ(dm->GetReference(), "J0326-002");
  // Moving to April gives the March number back first.
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 4, 3)));
  EXPECT_EQ(dm->GetReference(), "J0426-001");
  dm->SetHeaderValue("DateOfTransaction", Value(march));
  EXPECT_EQ(dm->GetReference(), "J0326-002");
  // A new entry left unchanged gives its number back (and the next one takes it again).
  dm->ResetModified();
  // A new entry that was never changed is not saved, and its number goes back for the next entry.
  ASSERT_TRUE(dm->NavigateNew());
  dm->SetHeaderValue("DateOfTransaction", Value(march));
  EXPECT_EQ(dm->GetReference(), "J0326-002");

  // A number someone took later is never handed out twice: giving back an earlier one
  // leaves the counter alone.
  auto other = Open();
  other->SetHeaderValue("DateOfTransaction", Value(march));
  // other reserves 003 while dm still holds 002. Giving 002 back cannot lower the counter past
  // 003, so dm's next entry gets 004.
  EXPECT_EQ(other->GetReference(), "J0326-003");
  dm->CancelEntry();
  dm.reset();
  dm = Open();
  dm->SetHeaderValue("DateOfTransaction", Value(march));
  EXPECT_EQ(dm->GetReference(), "J0326-004");
  // A reference given by the user returns the reserved number.
  other->SetReference("ADJ-1");
  const int64_t adj = Enter(*other, march, {{supplies, "1"}, {bank, "-1"}});
  EXPECT_EQ(ReferenceOf(adj), "ADJ-1");
}

TEST_F(JournalEntryTest, AnEntryOutOfBalanceIsSavedOnlyWhenAcceptedAndGoesOnTheToDoList) {
  // Debits of 100 against credits of 60 leave the entry out of balance. Answering No refuses the
  // save with kMustBalance and writes neither journal rows nor a to-do item.
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 3, 10)));
  dm->AddLine(supplies, M("100"));
  dm->AddLine(bank, M("-60"));
  Prompts().AnswerNo();
  EXPECT_FALSE(dm->NavigateNext());
  EXPECT_TRUE(Prompts().Saw(text::kOutOfBalance));
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kMustBalance);
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger(), 0);
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxToDoList\"").AsInteger(), 0);

  Prompts().AnswerYes();
  ASSERT_TRUE(dm->NavigateNext());
  const int64_t h = dm->LastSaved();
  ASSERT_GT(h, 0);
  EXPECT_TRUE(dm->LastSavedOutOfBalance());
  EXPECT_EQ(Books().ScalarValue("SELECT \"Desc\" FROM \"qxToDoList\"").AsString(),
            "Entry J0326-001 is out of balance");
  EXPECT_EQ(TdmJournal::ToDoText("ADJ-1"), "Journal entry ADJ-1 is out of balance");
  EXPECT_TRUE(dm->SrcJrnl().Store().TransactionsByBackLink(h, journal::kFundBalanceClass).empty());
  // A balanced entry across funds asks nothing and gets its fund balancing.
  Prompts().Clear();
  // A balanced entry across funds 02 and 01 asks nothing and gets one back-linked fund-balancing
  // transaction. The to-do count stays at 1.
  const int64_t across = Enter(*dm, Date::Ymd(2026, 3, 11), {{restricted, "40"}, {bank, "-40"}});
  EXPECT_FALSE(Prompts().Saw(text::kOutOfBalance));
  EXPECT_FALSE(dm->LastSavedOutOfBalance());
  EXPECT_EQ(dm->SrcJrnl().Store().TransactionsByBackLink(across, journal::kFundBalanceClass).size(),
            1u);
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxToDoList\"").AsInteger(), 1);
}

TEST_F(JournalEntryTest, ARefusedLineOrDateSavesNothing) {
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 3, 10)));
  dm->AddLine(supplies, M("10"));
  // A line with account 0 is refused with its 1-based line number.
  dm->AddLine(0, M("-10"));
  EXPECT_FALSE(dm->NavigateNext());
  EXPECT_EQ(Prompts().LastText(), "Line 2 has no account.");
  dm->SetLineAccount(bank);
  dm->mdGeneralJournal().First();
  dm->SetLineAmount(Money());
  EXPECT_FALSE(dm->NavigateNext());
  // The second refusal shows that nothing was written between attempts, and the journal stays
  // empty.
  EXPECT_EQ(Prompts().LastText(), "You cannot post a zero amount in this register.");
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger(), 0);
}

// A reversing entry of 3/20 gets a copy back-linked with the reversing class. The copy is dated
// the first of the next month (2026-04-01), has a reference starting with V, and swaps sides, so
// its first row credits supplies.
TEST_F(JournalEntryTest, AReversingEntryGetsACopyOnTheFirstOfTheNextMonthShownReadOnly) {
  const int64_t h =
      Enter(*dm, Date::Ymd(2026, 3, 20), {{supplies, "75"}, {bank, "-75"}}, /*reversing=*/true);
  ASSERT_GT(h, 0);
  EXPECT_TRUE(
      Scalar("SELECT \"Reversing\" FROM \"qxGenJrnlInfo_V1\" WHERE \"hTransaction\" = :h", h)
          .AsBool());
  const auto copies = dm->SrcJrnl().Store().TransactionsByBackLink(h, journal::kReversingClass);
  ASSERT_EQ(copies.size(), 1u);
  const int64_t copy = copies.front();
  EXPECT_EQ(Scalar("SELECT \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" "
                   "= :h",
                   copy)
                .AsString(),
            "2026-04-01");
  EXPECT_EQ(ReferenceOf(copy).substr(0, 1), "V");
  const auto reversed = Rows(copy);
  ASSERT_EQ(reversed.size(), 2u);
  EXPECT_EQ(reversed[0].credit, supplies);

  // Shown from a register: read-only, neither saved nor deleted; moving on writes nothing.
  auto viewer = Open();
  // Opened with true, the copy shows in reversing mode. It cannot be saved or deleted, and moving
  // on after PrepareToLeave leaves the journal row count unchanged.
  viewer->OpenTransaction(copy, true);
  EXPECT_TRUE(viewer->ReversingMode());
  EXPECT_FALSE(viewer->CheckCanSave());
  EXPECT_EQ(Prompts().LastText(), text::kReversingNoModify);
  EXPECT_FALSE(viewer->DeleteEntry());
  EXPECT_EQ(Prompts().LastText(), text::kReversingNoDelete);
  const int64_t rows = Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  viewer->PrepareToLeave();
  EXPECT_TRUE(viewer->NavigateNew());
  EXPECT_FALSE(viewer->ReversingMode());
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger(), rows);
  EXPECT_EQ(Rows(copy).size(), 2u);

  // The original loads with its box ticked; deleting it takes the copy along.
  viewer->OpenTransaction(h, false);
  EXPECT_FALSE(viewer->ReversingMode());
  EXPECT_TRUE(viewer->mdControl().FieldByName("Reversing").AsBool());
  Prompts().AnswerYes();
  EXPECT_TRUE(viewer->DeleteEntry());
  EXPECT_TRUE(Rows(copy).empty());
  EXPECT_TRUE(
      Scalar("SELECT 1 FROM \"qxGenJrnlInfo_V1\" WHERE \"hTransaction\" = :h", h).IsEmpty());
}

TEST_F(JournalEntryTest, AStoredEntryInTheClosedPeriodIsShownButNeverSavedOrDeleted) {
  // Written while the books were still open.
  auto early = std::make_unique<TdmJournal>(Services());
  early->SrcJrnl().SetBooksClosedDate(Date::Ymd(2025, 1, 31));
  early->SetClock([] { return Date::Ymd(2025, 6, 15); });
  early->OpenTransaction(0, false);
  const int64_t h = Enter(*early, Date::Ymd(2025, 6, 1), {{supplies, "5"}, {bank, "-5"}});
  ASSERT_GT(h, 0);
  early.reset();

  dm->OpenTransaction(h, false);
  EXPECT_TRUE(dm->InClosedPeriod());
  EXPECT_FALSE(dm->CheckCanSave());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kClosedPeriod);
  EXPECT_FALSE(dm->DeleteEntry());
  EXPECT_EQ(Prompts().LastText(), text::kBooksClosedNoDelete);
  // Moving on is not refused and writes nothing (a zero line included).
  dm->mdGeneralJournal().First();
  dm->SetLineAmount(Money());
  Prompts().Clear();
  dm->PrepareToLeave();
  EXPECT_TRUE(dm->NavigateNew());
  EXPECT_TRUE(Prompts().Entries().empty());
  EXPECT_EQ(Rows(h)[0].amount, M("5"));
}

TEST_F(JournalEntryTest, RecurringEntriesRunOncePerMonthAndTheMarkMovesToTheCopies) {
  // Saving with Recurring ticked records a qxRecurring row whose last run is the entry's date,
  // 2026-03-15.
  const int64_t rent =
      Enter(*dm, Date::Ymd(2026, 3, 15), {{supplies, "500"}, {bank, "-500"}}, false, true);
  EXPECT_EQ(Scalar("SELECT \"DateLastRun\" FROM \"qxRecurring\" WHERE \"hTransaction\" = :h", rent)
                .AsString(),
            "2026-03-15");
  // Unticking asks; No keeps the mark.
  dm->OpenTransaction(rent, false);
  ASSERT_TRUE(dm->mdControl().FieldByName("Recurring").AsBool());
  // Unticking asks kUnmarkRecurring. Answering No raises AbortError, which the test catches before
  // cancelling the pending header edit so the mark stays.
  Prompts().AnswerNo();
  try {
    dm->SetHeaderValue("Recurring", Value(false));
  } catch (const AbortError&) {
    dm->mdControl().Cancel();
  }
  EXPECT_EQ(Prompts().LastText(), text::kUnmarkRecurring);
  EXPECT_TRUE(dm->mdControl().FieldByName("Recurring").AsBool());

  struct Case {
    Date date;
    bool offered;
  };
  // An entry last run on 3/15 is offered only from the first day of a later month: not on 3/16 or
  // 3/31, but on 4/1 and 5/20.
  for (const Case c : {Case{Date::Ymd(2026, 3, 16), false}, Case{Date::Ymd(2026, 3, 31), false},
                       Case{Date::Ymd(2026, 4, 1), true}, Case{Date::Ymd(2026, 5, 20), true}})
    EXPECT_EQ(TdmRecurringEntries::OfferedOn(Date::Ymd(2026, 3, 15), c.date), c.offered)
        << c.date.ToUs();

  // The list holds the recurring entries offered on the chosen transaction date, and ToggleCurrent
  // ticks the current one.
  TdmRecurringEntries rec(Services());
  rec.SetClock([this] { return today; });
  ASSERT_TRUE(rec.CheckDefined());
  rec.Load();
  rec.SetTransDate(Date::Ymd(2026, 3, 31));
  EXPECT_EQ(rec.List().RecordCount(), 0);
  rec.SetTransDate(Date::Ymd(2026, 4, 1));
  ASSERT_EQ(rec.List().RecordCount(), 1);
  EXPECT_EQ(rec.List().FieldByName("Reference").AsString(), "J0326-001");
  EXPECT_EQ(rec.List().FieldByName("DebitAmount").AsMoney(), M("500"));
  EXPECT_FALSE(rec.AnySelected());
  rec.ToggleCurrent();
  EXPECT_TRUE(rec.AnySelected());
  // A date outside the open window is refused in the window's label.
  rec.SetTransDate(Date::Ymd(2028, 1, 3));
  EXPECT_EQ(rec.DateError().value_or(""), "Date must be between 12/31/2025 and 12/31/2027");
  EXPECT_TRUE(rec.CreateEntries(false).empty());
  rec.SetTransDate(Date::Ymd(2026, 4, 1));
  Prompts().AnswerYes();
  // Creating asks kConfirmCreate, consuming the queued Yes, then reports kCreated. The copy gets
  // reference RG0426-001 and the same two rows.
  const auto made = rec.CreateEntries();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(Prompts().Saw(entry::recurring_text::kConfirmCreate));
  EXPECT_EQ(Prompts().LastText(), entry::recurring_text::kCreated);
  EXPECT_EQ(made[0].reference, "RG0426-001");
  EXPECT_EQ(ReferenceOf(made[0].copy), "RG0426-001");
  EXPECT_EQ(Rows(made[0].copy).size(), 2u);
  // The mark moved: the source is no longer recurring, the copy is, run on April 1.
  EXPECT_TRUE(Scalar("SELECT 1 FROM \"qxRecurring\" WHERE \"hTransaction\" = :h", rent).IsEmpty());
  EXPECT_EQ(Scalar("SELECT \"DateLastRun\" FROM \"qxRecurring\" WHERE \"hTransaction\" = :h",
                   made[0].copy)
                .AsString(),
            "2026-04-01");
  // On 4/1 nothing is offered any more. On 5/1 the copy is offered, not the source.
  EXPECT_EQ(rec.List().RecordCount(), 0);
  rec.SetTransDate(Date::Ymd(2026, 5, 1));
  ASSERT_EQ(rec.List().RecordCount(), 1);
  EXPECT_EQ(rec.List().FieldByName("hTransaction").AsInteger(), made[0].copy);
  // No answer is left in the queue, and a question would throw, so ConfirmExit returns true here
  // without asking.
  EXPECT_TRUE(rec.ConfirmExit());
}

TEST_F(JournalEntryTest, RecurringEntriesNeedOneDefined) {
  // With no recurring entry saved, CheckDefined refuses with kNoneDefined. ConfirmExit then asks
  // kConfirmExit, and No keeps the module open.
  TdmRecurringEntries rec(Services());
  EXPECT_FALSE(rec.CheckDefined());
  EXPECT_EQ(Prompts().LastText(), entry::recurring_text::kNoneDefined);
  Prompts().AnswerNo();
  EXPECT_FALSE(rec.ConfirmExit());
  EXPECT_EQ(Prompts().LastText(), entry::recurring_text::kConfirmExit);
}

}  // namespace
}  // namespace mb::test
