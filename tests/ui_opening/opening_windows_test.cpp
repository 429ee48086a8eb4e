// The opening-balance windows offscreen: typing balances, saving and locking them; the
// reconciliation of vendors' and clients' opening balances with its drill-down and lock;
// and how the main window reaches them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <set>

#include "banking/opening_balances.h"
#include "names/customer.h"
#include "names/vendor.h"
#include "store/query.h"
#include "ui/accounts/chart_of_accounts_window.h"
#include "ui/banking/opening_balances_window.h"
#include "ui/banking/opening_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace msg = banking::opening_messages;

Money M(const char* text) { return *Money::Parse(text); }

// Press sends only a key press, with no release, through sendEvent, so the widget handles it
// before the next line runs.
void Press(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Every command of a window has its own Alt key (the windows work without a mouse).
void ExpectOwnMnemonics(const std::vector<QPushButton*>& buttons) {
  // Each button's mnemonic is reduced to its first key as a combined int, and a repeated key makes
  // insert return false. For example, "&Save" and "&Select" would both give Alt+S and fail. A
  // button with no & fails the first check and is left out of the duplicate check.
  std::set<int> keys;
  for (QPushButton* b : buttons) {
    const QKeySequence k = QKeySequence::mnemonic(b->text());
    EXPECT_FALSE(k.isEmpty()) << b->text().toStdString();
    if (!k.isEmpty()) {
      EXPECT_TRUE(keys.insert(k[0].toCombined()).second) << b->text().toStdString();
    }
  }
}

class OpeningWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  // Reads the Beginning Balance column straight from the books' table for one account, so the
  // checks see only what a save wrote and not what the window holds. FieldAt(0) expects the query
  // to return a row.
  Money Stored(int64_t account) {
    store::Query q(Books(),
                   "SELECT \"Beginning Balance\" FROM \"qxCOAInfo_V1\" WHERE "
                   "\"KAccountNumber\" = :a");
    q.SetParam("a", Value(account));
    q.Open();
    return q.FieldAt(0).AsMoney();
  }
  // Types an amount into the row of an account, column 2 (debit) or 3 (credit).
  void Type(ui::TfrmEnterOpeningBalances& w, int64_t account, int column, const char* text) {
    // Locate moves the module's grid to the account's record, and setData is then aimed at
    // m->CurrentRow(). This helper relies on that row being the located record. A failed ASSERT
    // here returns only from this helper.
    auto& g = w.Module().Grid();
    ASSERT_TRUE(g.Locate("KAccountNumber", {Value(account)}));
    ui::DatasetModel* m = w.Grid()->Model();
    ASSERT_TRUE(m->setData(m->index(m->CurrentRow(), column), QString::fromLatin1(text)));
    QApplication::processEvents();
  }
  // Saves a vendor through the vendor module with payables account 01-100-2010 and the given
  // opening balance. It returns the key the save left in v.name.key, even when the save failed.
  int64_t SaveVendor(const char* number, const char* balance) {
    names::TdmVendor dm(Services());
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = std::string("Vendor ") + number;
    v.apAccount = Account("01-100-2010");
    v.terms = 4;
    v.openingBalance = M(balance);
    EXPECT_TRUE(dm.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
};

TEST_F(OpeningWindowsTest, EnterOpeningBalancesTypesSavesAndLocks) {
  ui::TfrmEnterOpeningBalances w(Services());
  w.show();
  EXPECT_EQ(w.windowTitle(), "Enter Opening Balances");
  EXPECT_EQ(w.Heading()->text(), "Opening Balances As Of: 12/31/2025");
  const int64_t bank = Account("01-100-1010"), ap = Account("01-100-2010");
  // A debit of 1500 on the bank and a credit of 1200 on payables give the difference of 300
  // checked below.
  Type(w, bank, 2, "1500");
  Type(w, ap, 3, "1200");
  EXPECT_EQ(w.Totals()->text().toStdString(),
            "Total Debits: 1,500.00    Total Credits: 1,200.00    Difference: 300.00");
  // A credit typed over the debit moves the balance across.
  Type(w, bank, 3, "100");
  // After the bank's credit of 100, a debit of 1200 on the same row leaves Total Credits at 1,200.
  // So the 100 no longer counts, and debits and credits balance at 1,200.
  Type(w, bank, 2, "1200");
  EXPECT_EQ(w.Totals()->text().toStdString(),
            "Total Debits: 1,200.00    Total Credits: 1,200.00    Difference: 0.00");
  // Rows cannot be added.
  const int rows = w.Grid()->Model()->rowCount();
  // The focus goes to the grid so Insert reaches it as a user's key would. The row count must not
  // change.
  w.Grid()->setFocus();
  Press(w.Grid(), Qt::Key_Insert);
  EXPECT_EQ(w.Grid()->Model()->rowCount(), rows);
  EXPECT_TRUE(SaveScreenshot(w, "enter_opening_balances.png"));

  Prompts().Clear();
  // A balanced save raises no prompt. The store keeps a debit as a positive amount and a credit as
  // a negative one, so the bank gets 1200 and payables gets -1200.
  w.SaveButton()->click();
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
  EXPECT_EQ(Stored(bank), M("1200"));
  EXPECT_EQ(Stored(ap), M("-1200"));

  // The Yes is queued before Lock asks kConfirmLockGl. Once locked, only Close stays visible and
  // the grid takes no edits.
  Prompts().AnswerYes();
  ExpectOwnMnemonics({w.SaveButton(), w.LockButton(), w.CloseButton()});
  w.LockButton()->click();
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmLockGl);
  EXPECT_TRUE(w.Module().Locked());
  EXPECT_FALSE(w.SaveButton()->isVisible());
  EXPECT_FALSE(w.CancelButton()->isVisible());
  EXPECT_FALSE(w.LockButton()->isVisible());
  EXPECT_TRUE(w.CloseButton()->isVisible());
  EXPECT_EQ(w.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(SaveScreenshot(w, "enter_opening_balances_locked.png"));
}

TEST_F(OpeningWindowsTest, UnbalancedSaveWarnsAndCancelGoesBack) {
  ui::TfrmEnterOpeningBalances w(Services());
  w.show();
  const int64_t bank = Account("01-100-1010");
  Type(w, bank, 2, "10");
  Prompts().Clear();
  w.SaveButton()->click();
  // The warning does not stop the save: Stored(bank) is 10 right after it.
  EXPECT_EQ(Prompts().LastText(), msg::kNotInBalance);
  EXPECT_EQ(Stored(bank), M("10"));
  Type(w, bank, 2, "99");
  // Cancel drops the unsaved 99, so the module's debits and the stored value are both back at 10.
  w.CancelButton()->click();
  EXPECT_EQ(w.Module().TotalDebits(), M("10"));
  EXPECT_EQ(Stored(bank), M("10"));
}

TEST_F(OpeningWindowsTest, ReconciliationDrillsDownAndLocksTheVendors) {
  // The vendors' balances add up to 30 + 20 = 50. This matches the credit of 50 set on payables
  // below, which is why Lock starts enabled.
  SaveVendor("V2", "30.00");
  SaveVendor("V1", "20.00");
  {
    // The block scope ends the module before the window opens and reads the books.
    banking::TdmEnterOpeningBalances gl(Services());
    gl.Load();
    ASSERT_TRUE(gl.SetCredit(Account("01-100-2010"), M("50")));
    Prompts().Clear();
    ASSERT_TRUE(gl.Save());
  }
  ui::TfrmReconcileOpeningBalances w(Services(), banking::OpeningKind::Payables);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Reconcile Vendor Opening Balances");
  EXPECT_TRUE(w.LockButton()->isEnabled());
  EXPECT_FALSE(w.ReturnButton()->isEnabled());
  EXPECT_TRUE(SaveScreenshot(w, "reconcile_vendors_summary.png"));

  // Positioning the summary on the payables account decides which account the drill-down shows.
  ASSERT_TRUE(w.Module().Summary().Locate("hAccountNumber", {Value(Account("01-100-2010"))}));
  ExpectOwnMnemonics({w.DrillDownButton(), w.ReturnButton(), w.LockButton(), w.CloseButton()});
  w.DrillDownButton()->click();
  EXPECT_EQ(w.Pages()->currentIndex(), 1);
  EXPECT_EQ(w.DrillDownHeading()->text(), "Drill down on account number 01-100-2010");
  EXPECT_EQ(w.DrillDownGrid()->Model()->rowCount(), 2);
  // V1 was saved after V2 but comes first, so the drill-down rows are not in save order.
  EXPECT_EQ(w.DrillDownGrid()->Model()->index(0, 0).data().toString(), "V1");
  EXPECT_TRUE(SaveScreenshot(w, "reconcile_vendors_drill_down.png"));
  w.ReturnButton()->click();
  EXPECT_EQ(w.Pages()->currentIndex(), 0);

  Prompts().AnswerYes();
  w.LockButton()->click();
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmLockNames);
  EXPECT_FALSE(w.LockButton()->isEnabled());
  // The count of journal rows that debit that fixed account is 2, one for each vendor that was
  // locked.
  EXPECT_EQ(Books()
                .ScalarValue("SELECT count(*) FROM \"qxJournal_V1\" WHERE "
                             "\"FKey_AccountNumber_Debit\" = 909999996")
                .AsInteger(),
            2);
  // Locked here: closing asks nothing.
  Prompts().Clear();
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(Prompts().Texts().empty());
}

TEST_F(OpeningWindowsTest, UnreconciledBalancesNeedForceLockAndClosingAsks) {
  // A vendor balance of 20 with no matching credit on payables leaves the reconciliation
  // unbalanced. Lock therefore starts disabled, and only the force-lock action enables it.
  SaveVendor("V1", "20.00");
  ui::TfrmReconcileOpeningBalances w(Services(), banking::OpeningKind::Payables);
  w.show();
  EXPECT_FALSE(w.LockButton()->isEnabled());
  w.ForceLockAction()->trigger();
  EXPECT_TRUE(w.LockButton()->isEnabled());
  Prompts().AnswerNo();
  // While not locked, closing asks kConfirmQuit. No keeps the window open and close returns false.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(Prompts().LastText(), msg::kConfirmQuit);
  EXPECT_TRUE(w.isVisible());
  Prompts().AnswerYes();
  EXPECT_TRUE(w.close());
}

TEST_F(OpeningWindowsTest, MainWindowOpensTheScreensFromCompanyInformationAndTheChart) {
  ui::TfrmMirabookMain& main = Start("alice", "alice-pw");
  // openOpeningBalances is a callable member, checked as set before it is called.
  ASSERT_TRUE(main.openOpeningBalances);
  main.openOpeningBalances(main);
  QApplication::processEvents();
  QMdiSubWindow* sub = main.FindChild(QStringLiteral("EnterOpeningBalances"));
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(qobject_cast<ui::TfrmEnterOpeningBalances*>(sub->widget()), nullptr);
  sub->close();
  QApplication::processEvents();

  // The chart's "Balances" opens the same screen.
  main.Invoke("ChartofAccounts1");
  QApplication::processEvents();
  QMdiSubWindow* chartSub = main.FindChild(QStringLiteral("ChartofAccounts1"));
  ASSERT_NE(chartSub, nullptr);
  auto* chart = qobject_cast<ui::TfrmChartOfAccounts*>(chartSub->widget());
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->BalancesButton()->isEnabled());
  chart->BalancesButton()->click();
  QApplication::processEvents();
  EXPECT_NE(main.FindChild(QStringLiteral("EnterOpeningBalances")), nullptr);

  // The reconciliation service refuses kinds without names, then opens once.
  Prompts().Clear();
  // With no clients saved, OpenReceivables only prompts kNoClients and opens no window.
  ui::OpeningBalanceReconciliation(main).OpenReceivables();
  EXPECT_EQ(Prompts().LastText(), msg::kNoClients);
  EXPECT_EQ(main.FindChild(QStringLiteral("ReconcileReceivableOpeningBalances")), nullptr);
  // One vendor, even with a zero balance, is enough for payables to open. The second OpenPayables
  // call leaves a single window.
  SaveVendor("V1", "0");
  ui::OpeningBalanceReconciliation(main).OpenPayables();
  ui::OpeningBalanceReconciliation(main).OpenPayables();
  QApplication::processEvents();
  int reconcileWindows = 0;
  for (QMdiSubWindow* s : main.Workspace()->subWindowList())
    if (qobject_cast<ui::TfrmReconcileOpeningBalances*>(s->widget())) ++reconcileWindows;
  EXPECT_EQ(reconcileWindows, 1);
  // The default Yes answers the quit question asked when the windows are closed after the test.
  Prompts().SetDefaultAnswer(Answer::Yes);  // "Are you sure you want to quit" on closing
}

TEST_F(OpeningWindowsTest, OverCompanyInformationTheScreenOpensAsADialog) {
  ui::TfrmMirabookMain& main = Start("alice", "alice-pw");
  QDialog outer(&main);
  outer.setModal(true);
  outer.show();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &outer);
  QStringList seen;
  // The timer fires inside the modal loop that openOpeningBalances enters. It records the dialog's
  // title and rejects it so the call returns. If the screen were not modal, the call would return
  // first and seen would stay empty.
  QTimer::singleShot(50, [&seen, &outer] {
    QWidget* m = QApplication::activeModalWidget();
    if (m == nullptr || m == &outer) return;
    seen << m->windowTitle();
    if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
  });
  main.openOpeningBalances(main);
  EXPECT_EQ(seen, QStringList{QStringLiteral("Enter Opening Balances")});
  // Shown as a dialog, the screen leaves no MDI child behind.
  EXPECT_EQ(main.FindChild(QStringLiteral("EnterOpeningBalances")), nullptr);
}

}  // namespace
}  // namespace mb::test
