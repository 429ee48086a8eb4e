// The entry-module base through a small check module on a fixture company: the flow of
// new, next, prior, save and cancel, the refusals with their messages, the date corrections,
// the remainder, deletions of linked transactions, the automatic decimal point and the checks
// on stored transactions.
#include <gtest/gtest.h>

#include "journal/jrnl_class.h"
#include "support/books_fixture.h"
#include "test_checks_module.h"

namespace mb::test {
namespace {

using journal::TJrnlEnum;
namespace text = journal::entry_text;

// Counts register refreshes and records the total handed to each point-of-entry window. It reports
// an open window by default and always agrees to close child windows.
class FakeShell : public journal::EntryShell {
 public:
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  bool HasPointOfEntryWindow() const override { return hasWindow; }
  void OpenPointOfEntryWindow(const journal::PointOfEntryRequest& r) override {
    handed.push_back(r.total);
  }
  int refreshes = 0;
  bool hasWindow = true;
  std::vector<Money> handed;
};

// Every test starts with a fresh module built by Open. It is wired to a clock that reads the
// fixture's today, to the fake shell, to a save counter and to the bank as control account.
class DmAncestorTest : public BooksFixture, public ::testing::Test {
 protected:
  // Books closed 12/31/2025; today is 6/15/2026.
  DmAncestorTest() { Open(); }

  void Open() {
    dm = std::make_unique<TdmTestChecks>(Services());
    // The lambda reads today at every call, so a test that reassigns today moves the module's date
    // without rebuilding it.
    dm->SetClock([this] { return today; });
    dm->SetShell(&shell);
    dm->OnTransactionSaved = [this](int64_t) { ++saves; };
    dm->SetControlAccount(bank);
    // Handle 0 starts the module on a blank new check.
    dm->ShowTransaction(0);
  }

  // A new check as the user writes it, left unsaved.
  void Write(const std::string& reference, const std::string& total,
             const std::vector<std::pair<int64_t, std::string>>& lines, int64_t name = 0) {
    // Header fields are set first so that AddLine can work out remainders against the header
    // total.
    dm->SetHeader("hBank", Value(bank));
    dm->SetHeader("Reference", Value(reference));
    dm->SetHeader("hName", Value(name));
    dm->SetHeader("Amount", Value(*Money::Parse(total)));
    for (const auto& [account, amount] : lines) dm->AddLine(account, amount);
  }
  // Writes a check and saves it by moving on to a new one; returns its handle.
  int64_t Saved(const std::string& reference, const std::string& total,
                const std::vector<std::pair<int64_t, std::string>>& lines, int64_t name = 0) {
    // A new check is started only when the module is not already adding one, so consecutive calls
    // chain cleanly.
    if (!dm->SrcJrnl().IsAdding()) {
      EXPECT_TRUE(dm->NavigateNew());
    }
    Write(reference, total, lines, name);
    // Resetting lastSaved ensures the returned handle comes from this save and not an earlier one.
    dm->lastSaved = 0;
    EXPECT_TRUE(dm->NavigateNext());
    EXPECT_TRUE(dm->SrcJrnl().IsAdding());
    return dm->lastSaved;
  }
  // Runs a scalar query and reads the result as an integer; RowsOf binds the handle as :h.
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }
  int64_t JournalRows() { return Count("SELECT count(*) FROM \"qxJournal_V1\""); }
  int64_t RowsOf(int64_t h) {
    return Books()
        .ScalarValue("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h",
                     {{"h", Value(h)}})
        .AsInteger();
  }

  Date today = Date::Ymd(2026, 6, 15);
  // Account handles are looked up from the fixture's account numbers; the first one is the control
  // bank.
  int64_t bank = Account("01-100-1010");
  int64_t supplies = Account("01-100-6100");
  int64_t salaries = Account("01-100-6010");
  FakeShell shell;
  int saves = 0;
  std::unique_ptr<TdmTestChecks> dm;
};

// Choosing only the bank does not mark a new check modified. Moving on therefore writes nothing,
// counts no save and shows no prompt.
TEST_F(DmAncestorTest, ANewCheckWithOnlyItsBankChosenIsNotModifiedAndMovingOnSavesNothing) {
  ASSERT_TRUE(dm->SrcJrnl().IsAdding());
  EXPECT_TRUE(dm->JustStarted());
  EXPECT_EQ(dm->header.FieldByName("DateOfTransaction").AsDate(), today);
  dm->SetHeader("hBank", Value(bank));
  EXPECT_FALSE(dm->Modified());
  EXPECT_TRUE(dm->NavigateNext());
  EXPECT_EQ(JournalRows(), 0);
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(Prompts().Entries().empty());
  // Any other field makes it modified; so does a line.
  dm->SetHeader("Reference", Value("1001"));
  EXPECT_TRUE(dm->Modified());
  // A new transaction dropped unmodified is abandoned (the journal module gives back its
  // reserved reference there).
  dm->ResetModified();
  // Remembered so the increment below can be checked against the starting count.
  const int abandoned = dm->abandoned;
  EXPECT_TRUE(dm->NavigateNew());
  EXPECT_EQ(dm->abandoned, abandoned + 1);
  EXPECT_EQ(JournalRows(), 0);
}

// The first save writes one row per line (2), counts one save and refreshes the registers once.
// lastIsExisting is false because the check was new.
TEST_F(DmAncestorTest, MovingOnSavesAndLeavingAStoredCheckSavesItAgainUnlessCancelled) {
  Write("1001", "100", {{supplies, "60"}, {salaries, "40"}});
  ASSERT_TRUE(dm->NavigateNext());
  const int64_t first = dm->lastSaved;
  ASSERT_GT(first, 0);
  EXPECT_EQ(RowsOf(first), 2);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(shell.refreshes, 1);
  EXPECT_FALSE(dm->lastIsExisting);
  // The saved check is not moved away from by the engine: a blank one follows it.
  EXPECT_TRUE(dm->SrcJrnl().IsAdding());
  EXPECT_TRUE(dm->JustStarted());
  EXPECT_EQ(dm->ThisTransaction(), 0);
  EXPECT_FALSE(dm->Modified());

  // Back to it: the lines show their accounts' names.
  ASSERT_TRUE(dm->NavigatePrior());
  EXPECT_EQ(dm->ThisTransaction(), first);
  EXPECT_EQ(dm->header.FieldByName("Amount").AsMoney(), Money::FromUnits(100));
  dm->lines.First();
  EXPECT_EQ(dm->lines.FieldByName("AccountName").AsString(), "01-100-6100 Supplies");
  // The first saved check is the bank's earliest one.
  EXPECT_TRUE(dm->IsFirstTransaction());
  // Leaving a stored check saves it again, though nothing changed.
  ASSERT_TRUE(dm->NavigateNew());
  // The re-save raises saves to 2 but leaves 2 rows, so the stored rows are replaced rather than
  // duplicated.
  EXPECT_EQ(saves, 2);
  EXPECT_TRUE(dm->lastIsExisting);
  EXPECT_EQ(RowsOf(first), 2);
  // Saved starts from the blank new check here, so this is the third save.
  const int64_t second = Saved("1002", "25", {{supplies, "25"}});
  EXPECT_EQ(saves, 3);

  // Prior and next walk the bank's checks.
  ASSERT_TRUE(dm->NavigatePrior());
  EXPECT_EQ(dm->ThisTransaction(), second);
  ASSERT_TRUE(dm->NavigatePrior());
  EXPECT_EQ(dm->ThisTransaction(), first);
  ASSERT_TRUE(dm->NavigateNext());
  EXPECT_EQ(dm->ThisTransaction(), second);
  // Leaving the blank new check saves nothing. Leaving second counts save 4 and leaving first
  // counts save 5.
  EXPECT_EQ(saves, 5);

  // Cancel: a change is abandoned and nothing is saved.
  dm->SetHeader("Reference", Value("1002-X"));
  ASSERT_TRUE(dm->Modified());
  const int before = saves;
  // Cancelling drops the pending change, so SaveIfNeeded has nothing to write and the stored
  // reference stays "1002".
  EXPECT_TRUE(dm->CancelChanges());
  EXPECT_TRUE(dm->SaveIfNeeded());
  EXPECT_EQ(saves, before);
  EXPECT_EQ(Books()
                .ScalarValue("SELECT DISTINCT \"Reference\" FROM \"qxJournal_V1\" WHERE "
                             "\"Key_Transaction\" = :h",
                             {{"h", Value(second)}})
                .AsString(),
            "1002");
}

// With allowSave false, moves that would save are refused and the module stays on h with its
// change pending. Closing is still allowed and the module is not busy. Once saving is allowed, the
// pending "1001-B" is stored.
TEST_F(DmAncestorTest, CanSaveHasTheLastWord) {
  const int64_t h = Saved("1001", "10", {{supplies, "10"}});
  dm->DisplayTransaction(h);
  dm->SetHeader("Reference", Value("1001-B"));
  dm->allowSave = false;
  EXPECT_FALSE(dm->NavigatePrior());
  EXPECT_FALSE(dm->NavigateNew());
  EXPECT_EQ(dm->ThisTransaction(), h);
  EXPECT_TRUE(dm->Modified());
  EXPECT_TRUE(dm->CanClose());
  EXPECT_FALSE(dm->Busy());
  dm->allowSave = true;
  EXPECT_TRUE(dm->NavigateNew());
  EXPECT_EQ(Books()
                .ScalarValue("SELECT DISTINCT \"Reference\" FROM \"qxJournal_V1\" WHERE "
                             "\"Key_Transaction\" = :h",
                             {{"h", Value(h)}})
                .AsString(),
            "1001-B");
}

TEST_F(DmAncestorTest, SavingIsRefusedWithTheRightMessage) {
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string_view message;
  };
  // Each case is expected to be refused with the message shown: no lines gives kMustDistribute, a
  // line without an account or a check without a bank gives kAssignAccounts, and 60 of 100 gives
  // kMustBalance.
  const Case cases[] = {
      {"no lines", [&] { Write("2001", "100", {}); }, text::kMustDistribute},
      {"a line without account",
       [&] {
         Write("2002", "100", {});
         dm->lines.Append();
         dm->lines.FieldByName("Amount").Set(Value(Money::FromUnits(100)));
         dm->lines.Post();
       },
       text::kAssignAccounts},
      {"no bank",
       [&] {
         Write("2003", "100", {{supplies, "100"}});
         dm->SetHeader("hBank", Value(int64_t{0}));
       },
       text::kAssignAccounts},
      {"out of balance",
       [&] {
         Write("2004", "100", {{supplies, "60"}});
       },
       text::kMustBalance},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(dm->SrcJrnl().IsAdding());
    c.write();
    // Clearing the prompts first makes LastText the refusal of this case alone.
    Prompts().Clear();
    EXPECT_FALSE(dm->NavigateNext());
    EXPECT_EQ(Prompts().LastText(), c.message);
    EXPECT_EQ(JournalRows(), 0);
    EXPECT_TRUE(dm->SrcJrnl().IsAdding());  // still on the check
    // Cancelling and restarting gives the next case a clean new check.
    dm->CancelChanges();
    dm->StartNewTransaction();
  }
  // A general-journal transaction is not held to the control-account check.
  dm->SetJournalClass(TJrnlEnum::jeGENJRNL);
  Write("GJ-1", "100", {{supplies, "100"}});
  dm->SetHeader("hBank", Value(int64_t{0}));
  Prompts().Clear();
  // Saved directly with no bank, it writes its one line.
  EXPECT_TRUE(dm->SaveTransaction());
  EXPECT_FALSE(Prompts().Saw(text::kAssignAccounts));
  EXPECT_EQ(RowsOf(dm->ThisTransaction()), 1);
}

TEST_F(DmAncestorTest, TransactionDatesAreKeptInsideTheOpenWindow) {
  struct Case {
    Date typed;
    Date kept;
    std::string message;  // "" for none
  };
  // Dates inside the open window are kept. A date on or before the books-closed date is replaced
  // by DefaultDate, and one too far ahead by today. dateAccepted is true only when no message was
  // shown.
  const Case cases[] = {
      {Date::Ymd(2026, 1, 1), Date::Ymd(2026, 1, 1), ""},
      {Date::Ymd(2027, 12, 31), Date::Ymd(2027, 12, 31), ""},
      // On the books-closed date: DefaultDate (today, later than the day after it).
      {Date::Ymd(2025, 12, 31), today, "Date cannot be before books close date: 12/31/2025"},
      {Date::Ymd(2025, 3, 1), today, "Date cannot be before books close date: 12/31/2025"},
      // More than 24 months ahead: today.
      {Date::Ymd(2028, 1, 1), today, std::string(text::kTooManyMonths)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.ToUs());
    Prompts().Clear();
    dm->header.Edit();
    dm->header.FieldByName("DateOfTransaction").SetText(c.typed.ToUs());
    EXPECT_EQ(dm->header.FieldByName("DateOfTransaction").AsDate(), c.kept);
    EXPECT_EQ(dm->dateAccepted, c.message.empty());
    EXPECT_EQ(Prompts().LastText(), c.message);
    // Cancelling between cases keeps each case's edit apart from the next.
    dm->header.Cancel();
  }
  // The last day inside the window passes; the next day does not.
  EXPECT_TRUE(dm->CheckOpenPeriod(Date::Ymd(2027, 12, 31)));
  EXPECT_FALSE(dm->CheckOpenPeriod(Date::Ymd(2028, 1, 1)));

  // When today is not after the books-closed date the module's default is the day after it.
  today = Date::Ymd(2025, 11, 20);
  dm->SetClock([this] { return today; });
  // With today before the books-closed date, the default is the day after that date, 1/1/2026.
  EXPECT_EQ(dm->DefaultDate(), Date::Ymd(2026, 1, 1));
  Prompts().Clear();
  dm->header.Edit();
  // A date set as a value, not typed, is corrected the same way.
  dm->header.FieldByName("DateOfTransaction").Set(Value(Date::Ymd(2025, 12, 31)));
  EXPECT_EQ(dm->header.FieldByName("DateOfTransaction").AsDate(), Date::Ymd(2026, 1, 1));
  EXPECT_EQ(Prompts().LastText(), "Date cannot be before books close date: 12/31/2025");
  dm->header.Cancel();
}

// The remainder is the header total minus the lines so far: 100.00 - 60.00 = 40.00. The new line
// is posted, not left in edit mode.
TEST_F(DmAncestorTest, ChoosingALineAccountFillsTheRemainder) {
  // A check for 100.00 with 60.00 distributed: the next line gets 40.00.
  Write("3001", "100", {{supplies, "60"}});
  dm->AddLine(salaries);
  EXPECT_EQ(dm->lines.FieldByName("Amount").AsMoney(), Money::FromUnits(40));
  EXPECT_FALSE(dm->lines.Editing());
  // Without a header total the line receives the sum of the other lines.
  dm->SetHeader("Amount", Value(Money()));
  dm->AddLine(supplies);
  EXPECT_EQ(dm->lines.FieldByName("Amount").AsMoney(), Money::FromUnits(100));
  // A line that already has an amount keeps it when its account changes.
  dm->lines.First();
  dm->lines.Edit();
  dm->lines.FieldByName("hAccount").Set(Value(salaries));
  // Changing the account of a line that already has an amount leaves the amount at 60.00.
  EXPECT_EQ(dm->lines.FieldByName("Amount").AsMoney(), Money::FromUnits(60));
  EXPECT_TRUE(dm->Interactive);
}

// With the preference on, digits without a point are cents ("1234" gives 12.34, "-5" gives -0.05),
// while a typed point keeps its place. With it off, the digits are whole units. Header and line
// fields follow the same rule, and empty text gives zero.
TEST_F(DmAncestorTest, TheAutomaticDecimalPointFollowsThePreference) {
  struct Case {
    const char* typed;
    bool on;
    Money amount;
  };
  const Case cases[] = {
      {"1234", true, Money::FromCents(1234)},
      {"12.5", true, Money::FromCents(1250)},
      {"-5", true, Money::FromCents(-5)},
      {"$1,234", true, Money::FromCents(1234)},
      {"", true, Money()},
      {"1234", false, Money::FromUnits(1234)},
      {"-5", false, Money::FromUnits(-5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.on ? " on" : " off"));
    // The preference is read from the registry at each entry, so changing it between cases takes
    // effect at once.
    GetRegistry().WriteBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", c.on);
    dm->header.Edit();
    dm->header.FieldByName("Amount").SetText(c.typed);
    EXPECT_EQ(dm->header.FieldByName("Amount").AsMoney(), c.amount);
    dm->lines.Append();
    dm->lines.FieldByName("Amount").SetText(c.typed);
    EXPECT_EQ(dm->lines.FieldByName("Amount").AsMoney(), c.amount);
    dm->lines.Cancel();
    dm->header.Cancel();
  }
}

// The second check's line points back to the first through hSourceTransaction. CheckBrowseMode
// posts that line before saving.
TEST_F(DmAncestorTest, ALinkedCheckIsDeletedOnlyWhenNothingWasMadeFromIt) {
  const int64_t original = Saved("4001", "50", {{supplies, "50"}});
  // A second transaction made from the first (a payment of it, say): its line points back.
  Write("4002", "50", {});
  dm->lines.Append();
  dm->lines.FieldByName("hSourceTransaction").Set(Value(original));
  dm->lines.FieldByName("Amount").Set(Value(Money::FromUnits(50)));
  dm->lines.FieldByName("hAccount").Set(Value(supplies));
  dm->lines.CheckBrowseMode();
  ASSERT_TRUE(dm->NavigateNext());
  const int64_t made = dm->lastSaved;
  ASSERT_GT(made, original);

  // The original: refused with the two-line message, nothing deleted.
  dm->DisplayTransaction(original);
  // The delete is confirmed, yet it is refused after the second message: the original stays with
  // its row and remains on display.
  Prompts().AnswerYes();
  EXPECT_FALSE(dm->DeleteCurrentTransaction());
  EXPECT_EQ(Prompts().Texts(), (std::vector<std::string>{std::string(text::kConfirmDelete),
                                                         std::string(text::kLinked)}));
  EXPECT_EQ(RowsOf(original), 1);
  EXPECT_EQ(dm->ThisTransaction(), original);

  // No: nothing happens.
  dm->DisplayTransaction(made);
  // Answering No to the confirmation deletes nothing.
  Prompts().AnswerNo();
  EXPECT_FALSE(dm->DeleteCurrentTransaction());
  EXPECT_EQ(RowsOf(made), 1);
  // The one made from another goes; the registers hear of it.
  const int refreshes = shell.refreshes;
  Prompts().AnswerYes();
  // The dependent check goes, the original keeps its row, the registers refresh once and the
  // module is left unmodified.
  EXPECT_TRUE(dm->DeleteCurrentTransaction());
  EXPECT_EQ(RowsOf(made), 0);
  EXPECT_EQ(RowsOf(original), 1);
  EXPECT_EQ(shell.refreshes, refreshes + 1);
  EXPECT_FALSE(dm->Modified());
}

// References are compared as bound values, so quote-laden text matches no row and leaves the 3
// rows intact. The excluded handle does not count against itself, and letter case matters. A match
// for the account also covers line accounts: supplies used 1002, salaries did not.
TEST_F(DmAncestorTest, DuplicateReferencesAreFoundByBoundValuesOnly) {
  const int64_t vendor = 77;
  const int64_t first = Saved("1001", "10", {{supplies, "10"}}, vendor);
  Saved("1002", "20", {{supplies, "20"}}, vendor);
  Saved("inv-9", "5", {{supplies, "5"}}, vendor);
  struct Case {
    std::string reference;
    int64_t excluding;
    bool used;
  };
  const Case cases[] = {
      {"1001", 0, true},           {"1001", first, false},  // the transaction itself does not count
      {"1003", 0, false},          {"1001' OR '1'='1", 0, false},
      {"x') OR 1=1 --", 0, false}, {"'", 0, false},
      {"inv-9", 0, true},          {"INV-9", 0, false},  // the letter case counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(dm->ReferenceUsedForName(vendor, c.excluding, c.reference), c.used);
    EXPECT_EQ(dm->ReferenceUsedForAccount(bank, c.excluding, c.reference), c.used);
  }
  EXPECT_FALSE(dm->ReferenceUsedForName(vendor + 1, 0, "1001"));
  EXPECT_TRUE(dm->ReferenceUsedForAccount(supplies, 0, "1002"));
  EXPECT_FALSE(dm->ReferenceUsedForAccount(salaries, 0, "1002"));
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\""), 3);
}

TEST_F(DmAncestorTest, StoredTransactionsAreCheckedForClosingClearingAndFundRaising) {
  // Rows written directly, as the companion fund-raising program and earlier years left them.
  auto addRow = [&](int64_t pkey, int64_t h, Date d, TJrnlEnum cls) {
    // The row carries the class number, not the member, so the checks below read the class from
    // stored numbers.
    Books().Execute(
        "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", "
        "\"DateOfTransaction\", \"Hkey_JournalClass\", \"Amount\") VALUES (:p, :h, :d, :c, 10000)",
        {{"p", Value(pkey)},
         {"h", Value(h)},
         {"d", Value(d)},
         {"c", Value(journal::JrnlClassNumber(cls))}});
  };
  // Adds one transaction-info row with the two cleared flags and an optional cleared date for
  // debits.
  auto clear = [&](int64_t h, bool debitCleared, bool creditCleared, bool dated) {
    Books().Execute(
        "INSERT INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", \"DebitIsCleared\", "
        "\"CreditIsCleared\", \"DebitDateCleared\") VALUES (:h, :d, :c, :dc)",
        {{"h", Value(h)},
         {"d", Value(debitCleared)},
         {"c", Value(creditCleared)},
         {"dc", dated ? Value(DateTime::FromDate(Date::Ymd(2026, 2, 1))) : Value()}});
  };
  addRow(1, 101, Date::Ymd(2025, 12, 31), TJrnlEnum::jeCDCHECK);
  addRow(2, 102, Date::Ymd(2026, 1, 1), TJrnlEnum::jeCDCHECK);
  addRow(3, 103, Date::Ymd(2026, 1, 2), TJrnlEnum::jePLEDGEPAYMENT);
  addRow(4, 104, Date::Ymd(2026, 1, 3), TJrnlEnum::jeCASHGIFT);
  addRow(5, 105, Date::Ymd(2026, 1, 4), TJrnlEnum::jeCDCHECK);
  clear(102, false, false, true);
  clear(103, false, true, false);
  clear(105, false, false, false);  // a memo row, not cleared

  Prompts().Clear();
  // 101 is dated on the books-closed date and counts as closed, showing kClosedPeriod.
  // IsEntryInClosedPeriod looks rows up by Pkey_Journal, and an unknown key is not closed. Two
  // messages appear across these five calls.
  EXPECT_TRUE(dm->IsTransactionInClosedPeriod(101));
  EXPECT_EQ(Prompts().LastText(), text::kClosedPeriod);
  EXPECT_TRUE(dm->IsEntryInClosedPeriod(1));
  EXPECT_FALSE(dm->IsTransactionInClosedPeriod(102));
  EXPECT_FALSE(dm->IsEntryInClosedPeriod(2));
  EXPECT_FALSE(dm->IsEntryInClosedPeriod(999));
  EXPECT_EQ(Prompts().Entries().size(), 2u);

  struct Case {
    int64_t h;
    bool result;
    std::string message;
  };
  // 105 has no flag and no date, so it is not cleared. 102 is cleared by its date and gets
  // kCleared. 103 is a pledge payment cleared on the credit side and gets kFundRaising. 104 is a
  // cash gift with no info row: it is still refused, but silently.
  const Case cases[] = {
      {105, false, ""},                              // neither
      {102, true, std::string(text::kCleared)},      // cleared by date
      {103, true, std::string(text::kFundRaising)},  // cleared pledge payment
      {104, true, ""},                               // fund-raising, not cleared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    Prompts().Clear();
    EXPECT_EQ(dm->IsTransactionCleared(c.h), c.result);
    EXPECT_EQ(Prompts().LastText(), c.message);
  }
  // Fund raising is judged by class: the cash gift counts and the check does not.
  EXPECT_TRUE(dm->IsFundRaisingTransaction(104));
  EXPECT_FALSE(dm->IsFundRaisingTransaction(102));
}

TEST_F(DmAncestorTest, LinesAreDeletedThroughTheModule) {
  const int64_t h = Saved("5001", "100", {{supplies, "60"}, {salaries, "40"}});
  dm->DisplayTransaction(h);
  dm->lines.First();
  const int64_t firstEntry = dm->lines.FieldByName("hThisEntry").AsInteger();
  ASSERT_GT(firstEntry, 0);
  Prompts().AnswerNo();
  // Answering No keeps the line and leaves the module unmodified.
  EXPECT_FALSE(dm->ConfirmDeleteLine(firstEntry));
  EXPECT_EQ(Prompts().LastText(), text::kDeleteLine);
  EXPECT_FALSE(dm->Modified());
  Prompts().AnswerYes();
  // Yes marks the module modified and queues the entry's handle for deletion. The line itself is
  // removed from the table separately.
  ASSERT_TRUE(dm->ConfirmDeleteLine(firstEntry));
  EXPECT_TRUE(dm->Modified());
  EXPECT_EQ(dm->SrcJrnl().QueuedDeletions(), std::vector<int64_t>{firstEntry});
  dm->lines.Delete();
  // Lowering the header to the remaining 40.00 keeps the check balanced, so the save writes one
  // row.
  dm->SetHeader("Amount", Value(Money::FromUnits(40)));
  ASSERT_TRUE(dm->SaveIfNeeded());
  EXPECT_EQ(RowsOf(h), 1);

  // Point-of-entry allocation: an amount is needed; the lines go only when the user agrees.
  dm->SetHeader("Amount", Value(Money()));
  Prompts().Clear();
  // A zero amount stops at kNothingToDistribute. With 40.00 and a No, kRemoveDistribution is
  // shown, the line stays and the shell gets nothing. With a Yes, the lines are removed, a window
  // is opened with 40.00 and one deletion is queued.
  dm->OpenPointOfEntryAllocation(dm->lines.FieldByName("hThisEntry"),
                                 dm->lines.FieldByName("hAccount"), dm->lines,
                                 dm->lines.FieldByName("Amount"), Money());
  EXPECT_EQ(Prompts().LastText(), text::kNothingToDistribute);
  Prompts().AnswerNo();
  dm->OpenPointOfEntryAllocation(dm->lines.FieldByName("hThisEntry"),
                                 dm->lines.FieldByName("hAccount"), dm->lines,
                                 dm->lines.FieldByName("Amount"), Money::FromUnits(40));
  EXPECT_EQ(Prompts().LastText(), text::kRemoveDistribution);
  EXPECT_EQ(dm->lines.RecordCount(), 1);
  EXPECT_TRUE(shell.handed.empty());
  Prompts().AnswerYes();
  dm->OpenPointOfEntryAllocation(dm->lines.FieldByName("hThisEntry"),
                                 dm->lines.FieldByName("hAccount"), dm->lines,
                                 dm->lines.FieldByName("Amount"), Money::FromUnits(40));
  EXPECT_EQ(dm->lines.RecordCount(), 0);
  EXPECT_EQ(shell.handed, std::vector<Money>{Money::FromUnits(40)});
  EXPECT_EQ(dm->SrcJrnl().QueuedDeletions().size(), 1u);
  EXPECT_TRUE(dm->Modified());
}

TEST_F(DmAncestorTest, TheControlAccountIsRemembered) {
  // The first control account chosen is also reported as the previous one.
  EXPECT_EQ(dm->CurrentControlAccount(), bank);
  EXPECT_EQ(dm->PreviousControlAccount(), bank);  // the first one chosen
  const int64_t other = Account("02-100-1010");
  // Choosing another moves current to it while previous keeps the bank; GetControlAccount returns
  // the current one.
  dm->SetControlAccount(other);
  EXPECT_EQ(dm->PreviousControlAccount(), bank);
  EXPECT_EQ(dm->CurrentControlAccount(), other);
  EXPECT_EQ(dm->GetControlAccount(), other);
  dm->SetControlAccount(0);  // ignored
  EXPECT_EQ(dm->CurrentControlAccount(), other);
}

}  // namespace
}  // namespace mb::test
