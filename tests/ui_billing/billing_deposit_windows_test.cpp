// The "Revenue Journal" and deposit windows offscreen: an invoice typed and saved by OK,
// Add/Edit Client handing the saved client back, receipts ticked with their total and
// deposited, and both commands and the dispatcher's rows in the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

#include "billing/billing_fixture.h"
#include "entry/dm_client_billing.h"
#include "entry/dm_deposits.h"
#include "journal/jrnl_class.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/entry/billing_deposit_commands.h"
#include "ui/entry/client_billing_window.h"
#include "ui/entry/deposits_window.h"
#include "ui/names/name_list_windows.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

class Host : public ui::EntryFormHost {
 public:
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  int refreshes = 0;
};

// Fills an edit the way typing would: it sets the text and the modified flag that keyboard input
// leaves behind, then calls Commit so the value reaches the field the edit is bound to.
void Type(ui::DbEdit* edit, const QString& t) {
  edit->setText(t);
  edit->setModified(true);
  edit->Commit();
}

class BillingWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  // Every test starts with one client, Acme School, with terms 3, a two-line address and the
  // contributions account as its default. The prompt log is cleared last, so setup prompts never
  // show up in a test's LastText.
  BillingWindowsTest() : kit(*this) {
    acme = kit.AddClient({.name = "Acme School",
                          .number = "C1",
                          .receivable = kit.receivable,
                          .terms = 3,
                          .address = "1 Main St\nSpringfield",
                          .defaultAccount = kit.contributions});
    Prompts().Clear();
  }

  // The module's clock is pinned to 2026-06-15 so that date defaults are the same on every run.
  // ShowForTransaction(0) must succeed, and if it fails the last prompt explains why.
  // processEvents lets the shown window finish its queued setup before the test reads it.
  std::unique_ptr<ui::TfrmRevenueJournal> OpenBilling() {
    auto f = std::make_unique<ui::TfrmRevenueJournal>(Services(), &host);
    f->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(f->ShowForTransaction(0)) << Prompts().LastText();
    f->show();
    QApplication::processEvents();
    return f;
  }

  // Reads the first value of a scalar query as an integer. The tests use it for COUNT(*) checks.
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }

  Receivables kit;
  Host host;
  // Key of the client added in the constructor.
  int64_t acme = 0;
};

TEST_F(BillingWindowsTest, AnInvoiceTypedAndSavedByOk) {
  auto f = OpenBilling();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Revenue Journal"));
  EXPECT_EQ(f->ReceivableAccountBox()->currentText(),
            QStringLiteral("01-100-1200 Accounts Receivable"));
  // The client chosen in the name box.
  emit f->ClientBox()->keyChosen(QVariant::fromValue<qlonglong>(acme));
  QApplication::processEvents();
  EXPECT_EQ(f->ClientNumberBox()->currentText(), QStringLiteral("C1"));
  EXPECT_EQ(f->AddressBox()->toPlainText(), QStringLiteral("1 Main St\nSpringfield"));
  EXPECT_EQ(f->TermsBox()->currentText(), QStringLiteral("Net 15"));
  Type(f->DateEdit(), QStringLiteral("02/10/2026"));
  EXPECT_EQ(f->DueDateEdit()->text(), QStringLiteral("02/25/2026"));
  Type(f->ReferenceEdit(), QStringLiteral("INV-100"));
  Type(f->AmountDueEdit(), QStringLiteral("450.00"));
  ui::DatasetModel* m = f->LinesModel();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("01-100-5010 Contributions"));
  EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("450.00"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "revenue_journal.png"));

  // The queued Yes answers the save question asked by OK. The window then hides, one journal row
  // carries INV-100, the due date is stored, and the host is refreshed exactly once.
  Prompts().AnswerYes();
  f->OkButton()->click();
  EXPECT_FALSE(f->isVisible()) << Prompts().LastText();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Reference\" = 'INV-100' AND "
                  "\"Hkey_JournalClass\" = 401000"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"RevenueInfo\" WHERE \"DateDue\" = '2026-02-25'"), 1);
  EXPECT_EQ(host.refreshes, 1);
}

// The client list opened from the form is watched: a client saved through the list's module,
// followed by closing the list, makes the form drop its list pointer and load that client. Terms 4
// are expected to show as Net 30.
TEST_F(BillingWindowsTest, AddEditClientHandsTheSavedClientBack) {
  auto f = OpenBilling();
  f->AddEditClientButton()->click();
  QApplication::processEvents();
  ui::TfrmClientList* list = f->ClientList();
  ASSERT_NE(list, nullptr);
  // A client saved in the list (as its edit window saves it).
  names::ClientRecord r = names::TdmCustomer::NewClient();
  r.name.name = "Zeta Academy";
  r.name.number = "C7";
  r.name.address = "7 Hill Rd";
  r.terms = 4;
  names::TdmCustomer::SetReceivableAccount(r, names::rtRec, kit.receivable);
  ASSERT_TRUE(list->Module().Save(r)) << Prompts().LastText();
  list->close();
  QApplication::processEvents();
  EXPECT_EQ(f->ClientList(), nullptr);
  // The new key is read from the control dataset, not from the box, so the stored header really
  // points at the new client.
  EXPECT_EQ(f->Module().mdControl().FieldByName("hClient").AsInteger(), r.name.key);
  EXPECT_EQ(f->ClientBox()->currentText(), QStringLiteral("Zeta Academy"));
  EXPECT_EQ(f->AddressBox()->toPlainText(), QStringLiteral("7 Hill Rd"));
  EXPECT_EQ(f->TermsBox()->currentText(), QStringLiteral("Net 30"));
}

// Two receipts dated 04/01/2026, for 10 and 32.50, are offered. The total follows the ticks: item
// 1 alone gives $32.50, and Select All gives 10 + 32.50 = $42.50. Clear All goes back to $0.00.
// Only item 0 ($10) is ticked before OK, so the deposit lists just R10.
TEST_F(BillingWindowsTest, ReceiptsAreTickedTotalledAndDeposited) {
  for (const char* amount : {"10", "32.50"})
    ASSERT_GT(kit.WriteReceipt(Date::Ymd(2026, 4, 1), std::string("R") + amount, acme, 1,
                               {{.account = kit.contributions, .amount = M(amount)}}),
              0);
  ui::TfrmNewDeposit select(Services(), &host);
  select.Module()->SetClock([] { return Date::Ymd(2026, 6, 15); });
  ASSERT_TRUE(select.Start()) << Prompts().LastText();
  select.show();
  EXPECT_EQ(select.windowTitle(), QStringLiteral("Select Receipts To Deposit"));
  QListWidget* list = select.ReceiptList();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("04/01/2026\tR32.50\tAcme School\t$32.50"));
  EXPECT_EQ(select.TotalLabel()->text(), QStringLiteral("$0.00"));
  list->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(select.TotalLabel()->text(), QStringLiteral("$32.50"));
  select.SelectAllButton()->click();
  EXPECT_EQ(select.TotalLabel()->text(), QStringLiteral("$42.50"));
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(select, "select_receipts.png"));
  select.ClearAllButton()->click();
  EXPECT_EQ(select.TotalLabel()->text(), QStringLiteral("$0.00"));
  list->item(0)->setCheckState(Qt::Checked);
  select.OkButton()->click();
  QApplication::processEvents();

  ui::TfrmDepositHistory* deposit = select.LastDepositWindow();
  ASSERT_NE(deposit, nullptr);
  EXPECT_EQ(deposit->windowTitle(), QStringLiteral("Deposits"));
  ASSERT_EQ(deposit->DepositList()->count(), 1);
  EXPECT_EQ(deposit->DepositList()->item(0)->text(), QStringLiteral("R10\tAcme School\t$10.00"));
  EXPECT_EQ(deposit->TotalLabel()->text(), QStringLiteral("$10.00"));
  EXPECT_EQ(deposit->BankAccountBox()->currentText(), QStringLiteral("01-100-1010 Checking"));
  // A deposit reached from the selection window hides Next.
  EXPECT_FALSE(deposit->NextButton()->isVisible());
  Type(deposit->ReferenceEdit(), QStringLiteral("DEP-1"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*deposit, "deposit.png"));
  // Yes answers the save question; the check then counts the one deposit journal row carrying
  // DEP-1.
  Prompts().AnswerYes();
  deposit->OkButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Reference\" = 'DEP-1' AND "
                  "\"Hkey_JournalClass\" = 301000"),
            1)
      << Prompts().LastText();
}

// A receipt is written before the main window starts, so the Make Deposit window has something to
// select.
TEST_F(BillingWindowsTest, TheMainWindowOpensBothAndTheDispatcherShowsStoredOnes) {
  const int64_t receipt = kit.WriteReceipt(Date::Ymd(2026, 4, 1), "R-1", acme, 1,
                                           {{.account = kit.contributions, .amount = M("25")}});
  ASSERT_GT(receipt, 0);
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke(ui::kClientBillingId);
  ui::TfrmRevenueJournal* f = ui::OpenClientBillingWindow(w);
  ASSERT_NE(f, nullptr);
  f->Module().SetHeaderValue("hClient", Value(acme));
  f->Module().SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 5, 1)));
  f->Module().SetHeaderValue("Reference", Value(std::string("INV-5")));
  f->Module().SetHeaderValue("AmountDue", Value(M("90")));
  // Next saves the invoice without closing, and LastSaved returns its key.
  f->NextButton()->click();
  const int64_t invoice = f->Module().LastSaved();
  ASSERT_GT(invoice, 0) << Prompts().LastText();
  w.Invoke(ui::kClientBillingId);
  // A second Invoke reuses the open billing window instead of opening another one.
  EXPECT_EQ(ui::OpenClientBillingWindow(w), f);
  // Dispatching the stored invoice with its journal class loads it into that same window.
  EXPECT_TRUE(ui::SharedIntfForms(w).Dispatch(invoice, journal::TJrnlEnum::jeARBILL));
  EXPECT_EQ(f->Module().ThisTransaction(), invoice);

  w.Invoke(ui::kMakeDepositId);
  // The Make Deposit window is found by its command id as the subwindow's name.
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(ui::kMakeDepositId));
  ASSERT_NE(sub, nullptr);
  auto* select = qobject_cast<ui::TfrmNewDeposit*>(sub->widget());
  ASSERT_NE(select, nullptr);
  select->SelectAllButton()->click();
  // OK on the selection hands every ticked receipt to the Deposits window, which OpenDepositWindow
  // then finds.
  select->OkButton()->click();
  QApplication::processEvents();
  ui::TfrmDepositHistory* d = ui::OpenDepositWindow(w);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->Module().SaveDeposit()) << Prompts().LastText();
  const int64_t deposit = d->Module().LastSaved();
  ASSERT_GT(deposit, 0);
  // The deposit window is closed before the dispatch, so the window checked afterwards is whatever
  // Dispatch shows.
  d->close();
  QApplication::processEvents();
  // A stored deposit opens from its class in the "Deposits" window.
  EXPECT_TRUE(ui::SharedIntfForms(w).Dispatch(deposit, journal::TJrnlEnum::jeDEPOSITEDFUNDS));
  ui::TfrmDepositHistory* shown = ui::OpenDepositWindow(w);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Module().ThisTransaction(), deposit);
  // The shown deposit lists the receipt R-1 from the start of the test.
  EXPECT_EQ(shown->DepositList()->item(0)->text(), QStringLiteral("R-1\tAcme School\t$25.00"));
}

}  // namespace
}  // namespace mb::test
