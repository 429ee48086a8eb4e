/*
 * Drives the control-account register and the general journal register windows offscreen against
 * the chart of the books fixture. The fixture posts four transactions through the journal poster
 * with checking 01-100-1010 as control: two checks, a deposit, and a general journal entry whose
 * line is in fund 02. The tests open the registers through the main window's menu commands, choose
 * accounts and rows by simulated keys, filter, and print through a replaced date-range asker. They
 * open entries through the shared form dispatcher, where a fake screen records each request, and
 * check that a register re-reads after postings made elsewhere.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "banking/control_register.h"
#include "journal/posting.h"
#include "ui/banking/register_commands.h"
#include "ui/banking/register_windows.h"
#include "ui/entry/journal_entry_commands.h"
#include "ui/entry/jrnl_entries_window.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace msg = banking::register_messages;
using banking::FormKind;
using banking::JournalRegisterTab;

// Sends a key press straight to the widget and returns once it is handled; no release follows.
void Press(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Records what the dispatcher asked a screen to show.
struct FakeScreen : banking::EntryForm {
  explicit FakeScreen(std::vector<std::pair<int64_t, bool>>& log) : log_(log) {}
  bool Alive() const override { return true; }
  void Attach() override {}
  // Each request appends (handle, flag) to the test's vector, which must outlive this screen.
  void ExecuteForm(int64_t h, int, bool flag) override { log_.emplace_back(h, flag); }
  std::vector<std::pair<int64_t, bool>>& log_;
};

class RegisterWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  // Every posting has checking 01-100-1010 as control; Prepare must return no messages, and the
  // handle from Post is returned.
  int64_t Post(const std::string& cls, const std::string& date, const std::string& ref,
               const std::string& side, std::vector<journal::PostLine> lines,
               const std::string& memo = {}) {
    journal::JournalPoster poster(Services());
    journal::PostRequest r;
    r.journalClass = cls;
    r.date = date;
    r.reference = ref;
    r.control = "01-100-1010";
    r.side = side;
    r.memo = memo;
    r.lines = std::move(lines);
    journal::PreparedPosting p;
    EXPECT_TRUE(poster.Prepare(r, p).empty());
    return poster.Post(p);
  }
  void SomeActivity() {
    // The balance is written straight to the table, so the chart cache is marked stale and reads
    // it again.
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = 10000000 WHERE \"KAccountNumber\" = "
        ":a",
        {{"a", Value(Account("01-100-1010"))}});
    Services().ChartOfAccountsCache().MarkStale();
    // Check 1001 totals 40 + 25 + 35 = 100 over two departments; its handle is kept for the
    // opening checks.
    check_ = Post("jeCDCHECK", "01/15/2026", "1001", "credit",
                  {{"01-100-6100", "40", ""}, {"01-200-6100", "25", ""}, {"01-100-6010", "35", ""}},
                  "January supplies");
    Post("jeCDCHECK", "01/20/2026", "D-0120", "debit", {{"01-100-5010", "500", ""}}, "Gifts");
    Post("jeCDCHECK", "02/03/2026", "1002", "credit", {{"01-100-6100", "12.5", ""}});
    // Its line is in fund 02 while the control is in fund 01; the journal register test expects
    // one fund-balancing row for it.
    gj_ = Post("jeGENJRNL", "02/10/2026", "J0226-001", "credit", {{"02-100-6100", "80", ""}},
               "Fund transfer");
  }
  // Handles of check 1001 and of the general journal entry, set by SomeActivity.
  int64_t check_ = 0, gj_ = 0;
};

TEST_F(RegisterWindowsTest, ControlRegisterLoadsFiltersOpensAndPrints) {
  SomeActivity();
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("ControlAccountsRegister1");
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("ControlAccountsRegister1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfrmRegister*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_GE(form->minimumWidth(), 674);
  EXPECT_EQ(form->ModeLabel()->text().toStdString(), msg::kShowingControl);

  // Choosing the bank by keyboard: type the number, Enter.
  form->AccountBox()->setFocus();
  // Typing the number and pressing Enter chooses the account, which sets the title and fills the
  // grid.
  form->AccountBox()->setEditText(QStringLiteral("01-100-1010"));
  Press(form->AccountBox(), Qt::Key_Return);
  EXPECT_EQ(form->Module().Account(), Account("01-100-1010"));
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("Register for Checking"));
  QTableView* grid = form->Grid();
  ASSERT_EQ(grid->model()->rowCount(), 5);  // opening line, check, deposit, check, entry
  EXPECT_EQ(grid->model()->index(1, 4).data().toString(), QStringLiteral("<SPLIT>"));
  // 1,307.50 is 307.50 above the opening balance: -100 + 500 - 12.50 - 80.
  EXPECT_EQ(grid->model()->index(4, 7).data().toString(), QStringLiteral("1,307.50"));
  EXPECT_EQ(grid->currentIndex().row(), 4);  // the last line is current

  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "control_register.png"));

  // Filter by date and type, then Clear.
  form->FromEdit()->setText(QStringLiteral("01/16/2026"));
  // From 01/16 with type CD leaves the deposit and check 1002; the running column counts only
  // those rows: 500.00, then 500 - 12.50 = 487.50.
  form->TypeBox()->setCurrentIndex(form->TypeBox()->findText(QStringLiteral("CD")));
  form->findChild<QPushButton*>(QStringLiteral("btnFilter"))->click();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->index(0, 7).data().toString(), QStringLiteral("500.00"));
  EXPECT_EQ(grid->model()->index(1, 7).data().toString(), QStringLiteral("487.50"));
  // Clear brings back all five rows and empties the from date.
  form->findChild<QPushButton*>(QStringLiteral("btnClear"))->click();
  EXPECT_EQ(grid->model()->rowCount(), 5);
  EXPECT_TRUE(form->FromEdit()->text().isEmpty());

  // Enter on a check opens it through the dispatcher (the check screen comes later: here a
  // fake one); on the opening line it names the beginning balances screen.
  std::vector<std::pair<int64_t, bool>> opened;
  // The factory for checks is registered before Enter is pressed on one.
  ui::SharedIntfForms(w).RegisterForm(FormKind::CashDisbursements,
                                      [&opened] { return std::make_unique<FakeScreen>(opened); });
  grid->setCurrentIndex(grid->model()->index(1, 0));
  Press(grid, Qt::Key_Return);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, check_);
  grid->setCurrentIndex(grid->model()->index(0, 0));
  Press(grid, Qt::Key_Return);
  EXPECT_EQ(Prompts().LastText(), msg::kOpeningBalanceLine);
  // A journal entry opens in the General Journal Entry window.
  grid->setCurrentIndex(grid->model()->index(4, 0));
  Press(grid, Qt::Key_Return);
  // The entry window is looked up after Enter and must hold the general journal transaction.
  ui::TfrmJrnlEntries* entry = ui::OpenJournalEntryWindow(w);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Module().ThisTransaction(), gj_);

  // Print: a reversed range is refused; a good one previews the activity report.
  form->SetPrintRangeAsker([](const QString& caption, Date& from, Date& to, QWidget*) {
    EXPECT_EQ(caption, QStringLiteral("Print Register 01-100-1010 Checking"));
    // The suggested start is 12/31/2025, the books-closed date of the fixture.
    EXPECT_EQ(from, Date::Ymd(2025, 12, 31));
    // March to January is a reversed range, so Print returns nothing.
    from = Date::Ymd(2026, 3, 1);
    to = Date::Ymd(2026, 1, 1);
    return true;
  });
  EXPECT_EQ(form->Print(), nullptr);
  EXPECT_EQ(Prompts().LastText(), msg::kInvalidDateRange);
  form->SetPrintRangeAsker([](const QString&, Date& from, Date& to, QWidget*) {
    from = Date::Ymd(2026, 1, 1);
    to = Date::Ymd(2026, 1, 31);
    return true;
  });
  // January holds check 1001 and the deposit; the first line's running balance is 900, the opening
  // balance less the 100 check.
  auto* preview = qobject_cast<ui::TfrmReportPreview*>(form->Print());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetReport().Name(), "Activity Report");
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 2);  // the January lines
  // The balance carries the opening balance forward.
  EXPECT_EQ(preview->GetReport()
                .Source()
                .ValueAt(0, preview->GetReport().Source().FieldIndex("RunningBalance"))
                .AsMoney(),
            Money::FromUnits(900));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*preview, "control_register_report.png"));
}

TEST_F(RegisterWindowsTest, ShowAllSwitchesTheAccountList) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("ControlAccountsRegister1");
  auto* form = qobject_cast<ui::TfrmRegister*>(
      w.FindChild(QStringLiteral("ControlAccountsRegister1"))->widget());
  ASSERT_NE(form, nullptr);
  // Number of accounts offered while only control accounts are shown.
  const int control = form->AccountBox()->count();
  // 6100 is not offered in this mode, so ShowAccount refuses it until Show All widens the list.
  EXPECT_FALSE(form->ShowAccount(Account("01-100-6100")));
  form->findChild<QPushButton*>(QStringLiteral("btnShowAll"))->click();
  EXPECT_EQ(form->ModeLabel()->text().toStdString(), msg::kShowingAll);
  EXPECT_GT(form->AccountBox()->count(), control);
  EXPECT_TRUE(form->ShowAccount(Account("01-100-6100")));
}

TEST_F(RegisterWindowsTest, JournalRegisterTabsFilterAndOpenTheBalancedEntry) {
  SomeActivity();
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  std::vector<std::pair<int64_t, bool>> opened;
  // Registered before the register opens, for the general journal form.
  ui::SharedIntfForms(w).RegisterForm(FormKind::GeneralJournal,
                                      [&opened] { return std::make_unique<FakeScreen>(opened); });
  w.Invoke("GeneralJournalRegister1");
  // JournalRegisterOpen reports the window until it is closed at the end.
  EXPECT_TRUE(ui::JournalRegisterOpen(w));
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("GeneralJournalRegister1"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<ui::TfrmJournalRegister*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Tabs()->count(), 2);
  QTableView* entries = form->Grid(JournalRegisterTab::Entries);
  QTableView* balancing = form->Grid(JournalRegisterTab::FundBalancing);
  // Only the general journal entry appears; the checks and the deposit were posted as jeCDCHECK.
  ASSERT_EQ(entries->model()->rowCount(), 1);
  EXPECT_EQ(entries->model()->index(0, 4).data().toString(), QStringLiteral("Fund transfer"));
  ASSERT_EQ(balancing->model()->rowCount(), 1);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "journal_register.png"));

  // Enter on the fund-balancing row opens the balanced entry itself, gj_, with flag false.
  form->Tabs()->setCurrentIndex(1);
  balancing->setCurrentIndex(balancing->model()->index(0, 0));
  Press(balancing, Qt::Key_Return);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(gj_, false));

  // A filter matching nothing empties both tabs; clearing it brings the entry back.
  form->FilterEdit()->setText(QStringLiteral("nothing like it"));
  EXPECT_EQ(entries->model()->rowCount(), 0);
  EXPECT_EQ(balancing->model()->rowCount(), 0);
  form->FilterEdit()->clear();
  EXPECT_EQ(entries->model()->rowCount(), 1);

  form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  // Pending events are processed so the close has taken effect before the check.
  QApplication::processEvents();
  EXPECT_FALSE(ui::JournalRegisterOpen(w));
}

TEST_F(RegisterWindowsTest, ControlRegisterFollowsASaveElsewhere) {
  SomeActivity();
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("ControlAccountsRegister1");
  auto* form = qobject_cast<ui::TfrmRegister*>(
      w.FindChild(QStringLiteral("ControlAccountsRegister1"))->widget());
  ASSERT_NE(form, nullptr);
  // With no account chosen there is nothing to re-read, so the grid stays empty.
  w.RefreshRegisters();  // nothing loaded yet: nothing to re-read
  EXPECT_EQ(form->Grid()->model()->rowCount(), 0);
  ASSERT_TRUE(form->ShowAccount(Account("01-100-1010")));
  // Only the checks, the first one current.
  form->TypeBox()->setCurrentIndex(form->TypeBox()->findText(QStringLiteral("CD")));
  form->findChild<QPushButton*>(QStringLiteral("btnFilter"))->click();
  QTableView* grid = form->Grid();
  // Checks 1001 and 1002 plus the deposit, all posted as jeCDCHECK.
  ASSERT_EQ(grid->model()->rowCount(), 3);
  grid->setCurrentIndex(grid->model()->index(0, 0));

  // Another window saves a check dated before it and a journal entry.
  Post("jeCDCHECK", "01/05/2026", "0999", "credit", {{"01-100-6100", "10", ""}});
  Post("jeGENJRNL", "02/11/2026", "J0226-002", "credit", {{"02-100-6100", "5", ""}});
  // RefreshRegisters re-reads under the current filter: the new check joins, and the general
  // journal entry stays out.
  w.RefreshRegisters();
  ASSERT_EQ(grid->model()->rowCount(), 4);  // the filter still holds
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("0999"));
  // The current row follows check 1001 to its new place instead of staying at row 0.
  EXPECT_EQ(form->Module().Shown(grid->currentIndex().row()).hTransaction, check_);
  EXPECT_EQ(form->TypeBox()->currentText(), QStringLiteral("CD"));
}

}  // namespace
}  // namespace mb::test
