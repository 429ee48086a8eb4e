// The "General Journal Entry" and "Recurring Entries" windows offscreen: an entry typed and
// saved by OK, the out-of-balance question, a reversing copy shown read-only, Print's
// preview; recurring entries ticked and created, the date refused in the label; and both
// commands and the dispatcher's journal row in the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include "entry/dm_journal.h"
#include "journal/jrnl_class.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/entry/journal_entry_commands.h"
#include "ui/entry/jrnl_entries_window.h"
#include "ui/entry/recurring_entries_window.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace text = entry::journal_text;

class Host : public ui::EntryFormHost {
 public:
  // Counts register refreshes so the tests can check that only a completed save asks for one.
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  int refreshes = 0;
};

void Type(ui::DbEdit* edit, const QString& t) {
  edit->setText(t);
  edit->setModified(true);
  edit->Commit();
}

// Dereferences the parse result without a check, so callers must pass valid money literals.
Money M(const char* t) { return *Money::Parse(t); }

class JournalEntryWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  // h = 0 opens a new entry, and any other value shows that stored transaction. The clock is fixed
  // and reversing is set before ShowForTransaction, so the load already sees the mode; on failure
  // the last prompt text is printed.
  std::unique_ptr<ui::TfrmJrnlEntries> Open(int64_t h = 0, bool reversing = false) {
    auto f = std::make_unique<ui::TfrmJrnlEntries>(Services(), &host);
    f->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
    f->SetReversing(reversing);
    EXPECT_TRUE(f->ShowForTransaction(h)) << Prompts().LastText();
    f->show();
    QApplication::processEvents();
    return f;
  }
  // An entry typed on the window: the date, the memo, the lines.
  void Write(ui::TfrmJrnlEntries& f, const QString& date,
             const std::vector<std::pair<int64_t, const char*>>& lines) {
    Type(f.DateEdit(), date);
    Type(f.MemoEdit(), QStringLiteral("Reclass supplies"));
    for (const auto& [account, amount] : lines)
      f.Module().AddLine(account, M(amount), "line " + std::string(amount));
  }
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }

  Host host;
  // Account keys are looked up once, when the fixture is built, and shared by every test.
  int64_t bank = Account("01-100-1010");
  int64_t supplies = Account("01-100-6100");
  int64_t salaries = Account("02-200-6010");
};

TEST_F(JournalEntryWindowsTest, AnEntryTypedAndSavedByOk) {
  auto f = Open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("General Journal Entry"));
  Write(*f, QStringLiteral("03/14/2026"), {{supplies, "250.00"}, {salaries, "-100"}});
  // The number follows the entry date's month and year: 03/14/2026 gives J0326-001.
  EXPECT_EQ(f->EntryNumberEdit()->text(), QStringLiteral("J0326-001"));
  EXPECT_TRUE(f->EntryNumberEdit()->isReadOnly());
  ui::DatasetModel* m = f->LinesModel();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("01-100-6100 Supplies"));
  EXPECT_EQ(m->index(1, 3).data().toString(), QStringLiteral("-100.00"));
  // The running balance is the sum of the lines: 250.00 + (-100.00) = 150.00, which is what is out
  // of balance.
  EXPECT_EQ(f->findChild<ui::DbMoneyEdit*>(QStringLiteral("dbeRunningBalance"))->text(),
            QStringLiteral("150.00"));
  // Out of balance: No keeps the window open with nothing saved.
  Prompts().AnswerYes().AnswerNo();
  f->OkButton()->click();
  EXPECT_TRUE(Prompts().Saw(text::kOutOfBalance));
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\""), 0);
  EXPECT_TRUE(f->isVisible());
  // Balanced, it is saved and the window closes.
  f->Module().AddLine(bank, M("-150"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "journal_entry.png"));
  Prompts().Clear();
  Prompts().AnswerYes();
  f->OkButton()->click();
  EXPECT_FALSE(Prompts().Saw(text::kOutOfBalance));
  EXPECT_FALSE(f->isVisible());
  // Each line of an entry is its own journal row, so distinct transaction keys are counted to
  // check that exactly one entry was stored.
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                  "\"Reference\" = 'J0326-001'"),
            1);
  // The refused OK did not refresh; only the successful save did.
  EXPECT_EQ(host.refreshes, 1);
}

TEST_F(JournalEntryWindowsTest, AReversingCopyIsReadOnlyAndPrintShowsTheEntry) {
  auto f = Open();
  Write(*f, QStringLiteral("03/20/2026"), {{supplies, "75"}, {bank, "-75"}});
  // Ticking the box sets the control record's Reversing field; Next then saves the entry, and that
  // save creates the linked copy found below by its FKey_Trans and journal class.
  f->ReversingBox()->click();
  EXPECT_TRUE(f->Module().mdControl().FieldByName("Reversing").AsBool());
  ASSERT_TRUE(f->NextButton()->isEnabled());
  f->NextButton()->click();
  const int64_t h = f->Module().LastSaved();
  ASSERT_GT(h, 0);
  const int64_t copy = Books()
                           .ScalarValue(
                               "SELECT \"Key_Transaction\" FROM \"qxJournal_V1\" WHERE "
                               "\"FKey_Trans\" = :h AND \"Hkey_JournalClass\" = 990000",
                               {{"h", Value(h)}})
                           .AsInteger();
  ASSERT_GT(copy, 0);
  // The first window is destroyed before the copy is opened in a new one.
  f.reset();

  auto v = Open(copy, true);
  EXPECT_TRUE(v->Module().ReversingMode());
  EXPECT_TRUE(v->DateEdit()->isReadOnly());
  EXPECT_FALSE(v->RecurringBox()->isEnabled());
  EXPECT_EQ(v->ModeLabel()->text(), QStringLiteral("Reversing entry (read only)"));
  EXPECT_EQ(v->EntryNumberEdit()->text().left(1), QStringLiteral("V"));
  // The row count is taken here, so the end of the test can show that the refused OK, the refused
  // delete, Print and New wrote nothing.
  const int64_t rows = Count("SELECT count(*) FROM \"qxJournal_V1\"");
  // In reversing mode, OK and Delete are both refused with their messages and the window stays
  // open.
  v->OkButton()->click();
  EXPECT_EQ(Prompts().LastText(), text::kReversingNoModify);
  EXPECT_TRUE(v->isVisible());
  v->DeleteAction()->trigger();
  EXPECT_EQ(Prompts().LastText(), text::kReversingNoDelete);
  // Print previews the entry without saving it.
  v->PrintButton()->click();
  ui::TfrmReportPreview* preview = v->LastPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_GE(preview->PageCount(), 1);
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 2);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*preview, "journal_entry_print.png"));
  // The test deletes the preview it got from LastPreview.
  delete preview;
  // Leaving it writes nothing.
  v->NewButton()->click();
  EXPECT_FALSE(v->Module().ReversingMode());
  EXPECT_FALSE(v->DateEdit()->isReadOnly());
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\""), rows);
}

TEST_F(JournalEntryWindowsTest, RecurringEntriesAreTickedAndCreated) {
  {
    auto f = Open();
    Write(*f, QStringLiteral("03/15/2026"), {{supplies, "500"}, {bank, "-500"}});
    f->RecurringBox()->click();
    f->NextButton()->click();
    ASSERT_GT(f->Module().LastSaved(), 0);
  }
  ui::TfrmRecurringEntries r(Services());
  r.Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
  ASSERT_TRUE(r.Start());
  r.show();
  // The entry dated 03/15/2026 is not listed for 03/31/2026 but is listed for 04/01/2026.
  r.SetDate(Date::Ymd(2026, 3, 31));
  EXPECT_EQ(r.Grid()->model()->rowCount(), 0);
  r.SetDate(Date::Ymd(2026, 4, 1));
  ASSERT_EQ(r.Grid()->model()->rowCount(), 1);
  // Create stays disabled until a row is ticked; Space on column 1 of the current row ticks it.
  EXPECT_FALSE(r.CreateButton()->isEnabled());
  r.Grid()->setCurrentIndex(r.Grid()->model()->index(0, 1));
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(r.Grid(), &space);
  EXPECT_TRUE(r.CreateButton()->isEnabled());
  ASSERT_TRUE(WindowFixture::SaveScreenshot(r, "recurring_entries.png"));
  // A date past the open window is told in the label.
  r.SetDate(Date::Ymd(2028, 1, 3));
  r.CreateButton()->click();
  EXPECT_EQ(r.DateErrorLabel()->text(),
            QStringLiteral("Date must be between 12/31/2025 and 12/31/2027"));
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Reference\" LIKE 'RG%'"), 0);
  r.SetDate(Date::Ymd(2026, 4, 1));
  // Setting a valid date clears the label.
  EXPECT_TRUE(r.DateErrorLabel()->text().isEmpty());
  Prompts().AnswerYes();
  r.CreateButton()->click();
  EXPECT_EQ(Prompts().LastText(), entry::recurring_text::kCreated);
  // For 04/01/2026 the entry is created as RG0426-001, and the window closes afterward.
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                  "\"Reference\" = 'RG0426-001'"),
            1);
  EXPECT_FALSE(r.isVisible());
}

TEST_F(JournalEntryWindowsTest, TheMainWindowOpensBothAndTheRegistersOpenEntries) {
  // On the freshly started main window there is no recurring entry yet, so the command only tells
  // the user and opens no subwindow.
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  Prompts().Clear();
  w.Invoke("RecurringEntries1");
  EXPECT_EQ(Prompts().LastText(), entry::recurring_text::kNoneDefined);
  EXPECT_EQ(w.FindChild(QStringLiteral("RecurringEntries1")), nullptr);

  w.Invoke("General1");
  // General1 opens the journal window; OpenJournalEntryWindow finds it, and it is in adding mode.
  ui::TfrmJrnlEntries* f = ui::OpenJournalEntryWindow(w);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Module().SrcJrnl().IsAdding());
  Write(*f, QStringLiteral("03/10/2026"), {{supplies, "20"}, {bank, "-20"}});
  f->NextButton()->click();
  const int64_t h = f->Module().LastSaved();
  ASSERT_GT(h, 0);
  // The dispatcher shows a stored entry in the open window.
  EXPECT_TRUE(ui::SharedIntfForms(w).Dispatch(h, journal::TJrnlEnum::jeGENJRNL));
  EXPECT_EQ(ui::OpenJournalEntryWindow(w), f);
  EXPECT_EQ(f->Module().ThisTransaction(), h);
  EXPECT_EQ(f->EntryNumberEdit()->text(), QStringLiteral("J0326-001"));

  // Recurring entries wait for the journal register to close.
  w.Invoke("GeneralJournalRegister1");
  Prompts().Clear();
  w.Invoke("RecurringEntries1");
  EXPECT_EQ(Prompts().LastText(), ui::kJournalRegisterMustClose);
}

}  // namespace
}  // namespace mb::test
