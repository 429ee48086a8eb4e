/*
 * Starts the main window through the fixture's log-on and checks what a session sees: the title,
 * the status bar, and commands and Tasks entries filtered by the user's labels. It also checks MDI
 * child windows, the exit and re-log-on questions, the Window menu and the debug-mode menu.
 * logon.Then queues the credentials for the next log-on, and Start returns the window it built.
 * The fixtures that follow in this file open the chart of accounts and its print previews inside
 * the workspace. They also exercise two journal tools: the class translator, and the rebuild of
 * one transaction's fund balancing after its rows are deleted directly from the books.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "shell/main_form.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

// Matches a menu-bar entry by its full caption, including the '&' mnemonic marker, and returns
// null when none matches.
QMenu* TopMenu(ui::TfrmMirabookMain& w, const QString& title) {
  for (QAction* a : w.menuBar()->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

class MainWindowTest : public WindowFixture, public ::testing::Test {};

TEST_F(MainWindowTest, TheOnlyCompanyOpensWithoutADialogAndTheWindowShowsIt) {
  ModalWatch watch;
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  // No modal window may appear during Start; the watch's titles name any that did.
  EXPECT_EQ(watch.seen, 0) << watch.titles.join(", ").toStdString();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Mirabook Accounting - Test Org"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(w.UserNameShown(), QStringLiteral("alice"));
  EXPECT_EQ(Services().UserId(), UserHandle(aliceId));
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("eVersionInfo"))->text(),
            QStringLiteral("Version " MIRABOOK_VERSION));
  EXPECT_NE(w.findChild<QProgressBar*>(QStringLiteral("eApplicationProgress")), nullptr);
  EXPECT_EQ(w.ActionPanelText(), QStringLiteral("Mirabook Accounting"));
  // The frame's commands; the Debug menu only in debug mode.
  for (const char* id :
       {"ChangeCompany1", "CompanyInformation1", "PrinterSetup1", "LogonDifferentUser1",
        "Security1", "Exit1", "Calculator1", "Cascade1", "ArrangeIcons1", "HelpTopics1", "About1",
        "NewCompany1", "ChartofAccounts1"})
    EXPECT_TRUE(w.CommandAction(id) && w.CommandAction(id)->isVisible()) << id;
  EXPECT_FALSE(w.DebugMenu()->menuAction()->isVisible());
  EXPECT_NE(TopMenu(w, QStringLiteral("&Transactions")), nullptr);
  ASSERT_TRUE(w.TasksBar()->isVisible());
  // Every screen built so far has its Tasks entry; the chart of accounts comes first.
  QStringList tasks;
  // Tasks entries are gathered in order, so the first two places are checked exactly and the rest
  // only by presence.
  for (int i = 0; i < w.TasksBar()->count(); ++i) tasks << w.TasksBar()->item(i)->text();
  EXPECT_EQ(tasks.value(0), QStringLiteral("Chart of Accounts"));
  EXPECT_EQ(tasks.value(1), QStringLiteral("Cash Disbursements"));
  for (const char* task : {"Journal Entries", "Vendor Invoices", "Make Deposit", "Client Billing",
                           "Cash Receipts", "Pay Bills"})
    EXPECT_TRUE(tasks.contains(QString::fromUtf8(task))) << task;

  // The progress of long runs shows in the status bar.
  w.StatusProgress().Start("Rebuilding", 4);
  w.StatusProgress().Step(2);
  EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("eApplicationProgress"))->value(), 2);
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("eApplicationMessage"))->text(),
            QStringLiteral("Rebuilding"));
  w.StatusProgress().End();
  EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("eApplicationMessage"))->text().isEmpty());

  ASSERT_TRUE(SaveScreenshot(w, "main_window.png"));
  // A screenshot file over 1000 bytes is taken as a drawn window.
  EXPECT_GT(std::filesystem::file_size(ScreenshotDir() / "main_window.png"), 1000u);
}

TEST_F(MainWindowTest, AUserWithoutLabelMSeesNoCashDisbursementsAndItsTasksEntryIsADash) {
  ui::TfrmMirabookMain& w = Start("bob", "bob-pass");
  QAction* cd = w.CommandAction("CashDisbursements1");
  ASSERT_NE(cd, nullptr);
  EXPECT_FALSE(cd->isVisible());
  EXPECT_FALSE(TopMenu(w, QStringLiteral("&Transactions"))->menuAction()->isVisible());
  // Entry 0 is the chart of accounts, entry 1 cash disbursements: a dash keeps its place.
  ASSERT_GE(w.TasksBar()->count(), 3);
  EXPECT_EQ(w.TasksBar()->item(1)->text(), QStringLiteral("-"));
  EXPECT_EQ(w.TasksBar()->item(1)->flags(), Qt::NoItemFlags);
  EXPECT_TRUE(w.CommandAction("CompanyInformation1")->isVisible());  // bob has '?'
  EXPECT_FALSE(w.CommandAction("Security1")->isVisible());

  // Neither its shortcut (a trigger of the hidden action) nor a direct call opens it.
  cd->trigger();
  EXPECT_TRUE(w.Workspace()->subWindowList().isEmpty());
  w.Invoke("CashDisbursements1");
  EXPECT_TRUE(w.Workspace()->subWindowList().isEmpty());
  // Invoke leaves the no-right message, and neither it nor the trigger opens a child window.
  EXPECT_EQ(Prompts().LastText(), std::string(shell::kNoRightMessage));

  // alice may: the command shows, opens once and is brought forward the second time.
  logon.Then("alice", "alice-pw");
  w.LogonDifferentUser();
  EXPECT_EQ(w.UserNameShown(), QStringLiteral("alice"));
  EXPECT_TRUE(cd->isVisible());
  EXPECT_EQ(w.TasksBar()->item(1)->text(), QStringLiteral("Cash Disbursements"));
  // Clicking the Tasks entry and then triggering the action still leaves one child, because the
  // second opening reuses the window already open.
  emit w.TasksBar()->itemClicked(w.TasksBar()->item(1));
  cd->trigger();
  EXPECT_EQ(w.Workspace()->subWindowList().size(), 1);
  EXPECT_EQ(w.ActionPanelText(), QStringLiteral("Mirabook Accounting - Cash Disbursements"));
}

TEST_F(MainWindowTest, ClosingAsksOnlyWhenAChildWindowIsOpen) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("CashDisbursements1");
  ASSERT_EQ(w.Workspace()->subWindowList().size(), 1);
  Prompts().Clear();
  Prompts().AnswerNo();
  // close() returns false because the queued No refuses the exit question, and the child window
  // stays.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{"Are you sure you want to exit?"});
  EXPECT_EQ(w.Workspace()->subWindowList().size(), 1);

  // "Logon Different User" with a child open asks to close it first.
  Prompts().AnswerYes();
  logon.Then("alice", "alice-pw");
  w.LogonDifferentUser();
  EXPECT_EQ(Prompts().LastText(), std::string(shell::kCloseAllQuestion));
  EXPECT_EQ(logon.Pending(), 0u);  // the windows closed, so the log-on ran
  EXPECT_TRUE(w.Workspace()->subWindowList().isEmpty());

  Prompts().Clear();
  // With no child open, close asks nothing and the session is logged off.
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(Prompts().Entries().empty());
  EXPECT_FALSE(security.LoggedOn());
}

TEST_F(MainWindowTest, TheWindowMenuListsTheOpenWindowsAndBringsOneForward) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  for (const char* title : {"Checks", "Deposits"})
    w.OpenChild(QString::fromLatin1(title), [title] {
      auto* screen = new QLabel(QString::fromLatin1(title));
      screen->setWindowTitle(QString::fromLatin1(title));
      return screen;
    });
  QMenu* menu = TopMenu(w, QStringLiteral("&Window"));
  ASSERT_NE(menu, nullptr);
  const auto listed = [&] {
    QStringList out;
    for (QAction* a : menu->actions())
      if (a->isCheckable()) out << (a->isChecked() ? "* " : "  ") + a->text();
    return out;
  };
  // Listed afresh each time the menu opens: no entries pile up.
  for (int i = 0; i < 2; ++i) emit menu->aboutToShow();
  // Entries are numbered from 1 in opening order, and only the active one is checked.
  EXPECT_EQ(listed(), (QStringList{"  &1 Checks", "* &2 Deposits"}));
  for (QAction* a : menu->actions())
    if (a->text() == "&1 Checks") a->trigger();
  EXPECT_EQ(w.Workspace()->activeSubWindow()->windowTitle(), QStringLiteral("Checks"));
  w.Workspace()->activeSubWindow()->close();
  // Events are processed so the closed child leaves the workspace before the menu is rebuilt;
  // Deposits is then renumbered 1.
  QCoreApplication::processEvents();
  emit menu->aboutToShow();
  EXPECT_EQ(listed(), (QStringList{"* &1 Deposits"}));
}

TEST_F(MainWindowTest, TheDebugMenuAndItsViewersNeedDebugMode) {
  {
    ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
    // In a normal session a debug command opens nothing; the window is then reset so the next
    // Start builds a new one.
    w.Invoke("DebugSQL1");
    EXPECT_TRUE(w.Workspace()->subWindowList().isEmpty());
    window.reset();
  }
  // Adds a supervisor administrator and sets DebugFlag in the registry. The command registry is
  // then rebuilt so the second Start registers its commands afresh.
  shell::SecurityAdmin admin(security.Store(), Prompts(), -1, true, /*minPasswordLength=*/1);
  admin.AddUser({.name = "supervisor", .password = "kq7", .administrator = true});
  GetRegistry().WriteBool(reg::kAccountingKey, "DebugOptions", "DebugFlag", true);
  commands = ui::CommandRegistry();
  ui::TfrmMirabookMain& w = Start("unused", "unused");
  // The second window starts in debug mode as DebugMode with user id 999999, and does not ask;
  // logonDialogs stays at 1, from the first window.
  EXPECT_EQ(logon.logonDialogs, 1);  // only the first window asked
  EXPECT_EQ(w.UserNameShown(), QStringLiteral("DebugMode"));
  EXPECT_EQ(Services().UserId(), UserHandle(999999));
  EXPECT_TRUE(w.DebugMenu()->menuAction()->isVisible());
  QStringList captions;
  for (QAction* a : w.DebugMenu()->actions())
    if (!a->isSeparator()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Sets", "&Journal", "&SysInfo", "&COA", "&Segments", "&Names",
                                   "&Receivable", "&Vendor", "Journal &Transaction Info",
                                   "Index Table", "Budgets", "SQL", "Jrnl Class Translator",
                                   "Display Accounts", "Test Rebuild"}));
  w.Invoke("DebugCOA1");
  w.Invoke("DebugSysInfo1");
  w.Invoke("DebugDisplayAccounts1");
  // Each of the three viewers opens its own child, and the last one opened, Display Accounts, is
  // active.
  EXPECT_EQ(w.Workspace()->subWindowList().size(), 3);
  auto* accounts = w.Workspace()->activeSubWindow();
  ASSERT_NE(accounts, nullptr);
  auto* view = accounts->widget()->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  QStringList shown;
  // Each shown row joins columns 1 to 3 as "number name / class".
  for (int r = 0; r < view->model()->rowCount(); ++r)
    shown << view->model()->index(r, 1).data().toString() + " " +
                 view->model()->index(r, 2).data().toString() + " / " +
                 view->model()->index(r, 3).data().toString();
  // Classes come from the object codes' numbers.
  for (const char* expected :
       {"01-100-1010 Checking / Current Assets", "01-100-6100 Supplies / Expense",
        "01-200-5010 Contributions / Income", "01-000-2499 Due To/Due From / Due To/Due From",
        "01-000-1000 Undeposited Funds / Current Assets",
        "02-100-2010 Accounts Payable / Current Liabilities"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(expected)))
        << expected << ": " << shown.join(", ").toStdString();
  EXPECT_TRUE(SaveScreenshot(w, "main_window_debug.png"));
}

}  // namespace
}  // namespace mb::test

namespace mb::test {
namespace {

class ChartCommandsTest : public WindowFixture, public ::testing::Test {};

// The chart screen opens inside the main window from its command, once, and its "Print"
// shows the chart printout and the segment list as previews in the same workspace.
TEST_F(ChartCommandsTest, ChartOfAccountsOpensInsideTheWindowAndPrints) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("ChartofAccounts1");
  // Invoking the command twice still leaves one child, so the second call reuses the open chart.
  w.Invoke("ChartofAccounts1");
  QApplication::processEvents();
  ASSERT_EQ(w.Workspace()->subWindowList().size(), 1);
  QWidget* chart = w.Workspace()->subWindowList().front()->widget();
  EXPECT_EQ(w.ActionPanelText(), QStringLiteral("Mirabook Accounting - Chart of Accounts"));
  QPushButton* print = nullptr;
  // The Print button is found by its text among the chart's buttons.
  for (QPushButton* b : chart->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Print")) print = b;
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(print->isVisible());
  print->click();
  QApplication::processEvents();
  QStringList titles;
  // CreationOrder lists the children by when they opened, so the chart comes first and the two
  // previews follow in order.
  for (QMdiSubWindow* sub : w.Workspace()->subWindowList(QMdiArea::CreationOrder))
    titles << sub->windowTitle();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Chart of Accounts"),
                                 QStringLiteral("Preview - Chart of Accounts"),
                                 QStringLiteral("Preview - Segment List")}));
}

}  // namespace
}  // namespace mb::test

#include <QLineEdit>
#include <QTableWidget>

#include "accounts/account_structure.h"
#include "journal/books_check.h"
#include "journal/posting.h"
#include "store/schema.h"
#include "ui/shell/journal_windows.h"

namespace mb::test {
namespace {

class JournalToolsTest : public WindowFixture, public ::testing::Test {};

TEST_F(JournalToolsTest, TranslatorFindsAClassByAnyOfItsNames) {
  ui::TfrmJrnlClassTranslator w;
  // The table lists 19 classes. A short name such as CD selects exactly one row, and its answer
  // begins with the jeCDCHECK name; unknown text is quoted back in the refusal.
  EXPECT_EQ(w.Table()->rowCount(), 19);
  w.Input()->setText(QStringLiteral("CD"));
  EXPECT_TRUE(w.Answer()->text().startsWith(QStringLiteral("jeCDCHECK = ")))
      << w.Answer()->text().toStdString();
  ASSERT_EQ(w.Table()->selectionModel()->selectedRows().size(), 1);
  w.Input()->setText(QStringLiteral("nonsense"));
  EXPECT_EQ(w.Answer()->text(), QStringLiteral("'nonsense' is not a journal class."));
}

// A transaction whose fund balancing was lost gets it back from "Test Rebuild".
TEST_F(JournalToolsTest, TestRebuildRestoresATransactionsFundBalancing) {
  journal::JournalPoster poster(Services());
  journal::PostRequest r;
  r.journalClass = "jeCDCHECK";
  r.date = "01/15/2026";
  r.control = "01-100-1010";
  r.side = "credit";
  // Posts a check of 100 split 60 and 40 across the 6100 accounts of two funds, credited to the 01
  // checking account.
  r.lines = {{"01-100-6100", "60"}, {"02-100-6100", "40"}};
  journal::PreparedPosting p;
  ASSERT_TRUE(poster.Prepare(r, p).empty());
  const int64_t h = poster.Post(p);
  ASSERT_NE(h, 0);
  {
    // The fund balancing goes behind the engine's back; the period balances follow.
    store::WriteScope w(Books());
    // Removing these journal rows and refilling the period balances leaves the books unbalanced,
    // which CheckBooks must report before the rebuild.
    Books().Execute("DELETE FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 991000");
    schema::RefillPeriodBalances(Books(), accounts::system_accounts::kToBePrinted);
    w.Commit();
  }
  ASSERT_FALSE(journal::CheckBooks(Services()).Clean());

  ui::TfrmRebuildFundBalancing dialog(Services());
  dialog.TransactionNumber()->setText(QStringLiteral("12a"));
  // "12a" passes if the field's validator rejects it or the field does not keep it as typed.
  EXPECT_FALSE(dialog.TransactionNumber()->hasAcceptableInput() &&
               dialog.TransactionNumber()->text() == QStringLiteral("12a"));
  dialog.TransactionNumber()->setText(QString::number(h));
  // Rebuild on the posted transaction's number restores its fund balancing, so CheckBooks is clean
  // again, and the dialog accepts.
  dialog.Rebuild();
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace mb::test
