// The "Cash Receipts" window offscreen: a client payment typed on the invoices page and saved
// by OK, a cash receipt from a payer typed in as a new name, the required fields, the client
// list's hand-off, Print's preview, and the command and dispatcher rows in the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include "journal/jrnl_class.h"
#include "journal/posting.h"
#include "journal/src_jrnl.h"
#include "names/customer.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/entry/cash_receipts_window.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace text = entry::receipt_text;

// Host for the receipts window. It counts each RefreshRegisters call so a test can check that a
// save asks for exactly one refresh, and it answers true to every request to close the child
// windows.
class Host : public ui::EntryFormHost {
 public:
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  int refreshes = 0;
};

// Dereferences the parse result directly, so callers must pass text that parses as money, such as
// "500.00" or "75".
Money M(const char* t) { return *Money::Parse(t); }

// Enters text as a user edit would. The modified flag is set before Commit, so the commit sees a
// changed editor and writes the text to the bound field.
void Type(ui::DbEdit* edit, const QString& t) {
  edit->setText(t);
  edit->setModified(true);
  edit->Commit();
}

// Types into a lookup box and presses Enter, as the user picks a row.
void Choose(ui::LookupBox* box, const QString& typed) {
  // Selecting everything first makes the typed characters replace what the box holds rather than
  // add to it.
  box->lineEdit()->selectAll();
  for (const QChar c : typed) {
    // Each character is sent as its own key press with key code 0 and the character as its text,
    // so the box receives typing and not a setText.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box->lineEdit(), &press);
  }
  // Return confirms the match, as when the user picks the row.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box->lineEdit(), &enter);
}

// Each test starts with one client, C1 Hope Shelter, saved in the constructor; its key is kept in
// client for the invoices and payer checks.
class CashReceiptsWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  CashReceiptsWindowTest() {
    names::TdmCustomer clients(Services());
    // The client's receivable slot is the fixture's ar account, so the invoices written by Invoice
    // below debit that client's receivable.
    auto c = names::TdmCustomer::NewClient();
    c.name.number = "C1";
    c.name.name = "Hope Shelter";
    c.accounts[names::Slot(names::rtRec)] = ar;
    c.terms = 4;
    // On a failed save the message shows the last prompt; client is read from c.name.key after
    // Save has filled it in.
    EXPECT_TRUE(clients.Save(c)) << Prompts().LastText();
    client = c.name.key;
  }

  // An invoice as the billing screen writes it: a debit of the receivable account.
  int64_t Invoice(const char* reference, const char* amount) {
    // Builds the header and detail as in-memory tables whose field names are bound to the source
    // journal, then saves one billing transaction and returns its key.
    journal::TqxSrcJrnl e(Services());
    store::MemTable header("Control"), lines("Detail");
    header.AddField("hThisTransaction", store::FieldType::Integer);
    header.AddField("DateOfTransaction", store::FieldType::Date);
    header.AddField("Reference", store::FieldType::Text, 15);
    header.AddField("hName", store::FieldType::Integer);
    header.AddField("hBank", store::FieldType::Integer);
    header.AddField("Amount", store::FieldType::Money);
    header.AddField("Memo", store::FieldType::Memo);
    lines.AddField("hAccount", store::FieldType::Integer);
    lines.AddField("Amount", store::FieldType::Money);
    lines.AddField("Description", store::FieldType::Text, 50);
    lines.AddField("hThisEntry", store::FieldType::Integer);
    // Both tables are opened before the journal is opened and its fields are bound to them.
    header.Open();
    lines.Open();
    e.OpenJournal();
    journal::BindCommonFields(e, header, lines);
    // hBank holds the ar account and is posted as a debit, and each detail row's hAccount carries
    // the other side, here income.
    e.ControlFields.AccountNumber = "hBank";
    e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
    e.DetailFields.AccountNumber = "hAccount";
    // The journal class marks this as a billing entry, the kind the receipts window lists on its
    // invoices page.
    e.ControlFields.SetJournalClass(journal::TJrnlEnum::jeARBILL);
    // NewTransaction comes before the rows are appended, so the rows belong to the new
    // transaction.
    e.NewTransaction();
    lines.AppendRecord(
        {Value(income), Value(M(amount)), Value(std::string("billed")), Value(int64_t{0})});
    // hThisTransaction starts at 0; after the save the header row holds the key that is read back
    // below.
    header.AppendRecord({Value(int64_t{0}), Value(Date::Ymd(2026, 2, 10)),
                         Value(std::string(reference)), Value(client), Value(ar), Value(M(amount)),
                         Value(std::string())});
    EXPECT_TRUE(e.SaveTransaction()) << Prompts().LastText();
    // Rewinds to the header row so hThisTransaction returns the saved key.
    header.First();
    return header.FieldByName("hThisTransaction").AsInteger();
  }

  // h 0 opens a blank receipt; a nonzero h opens that saved transaction.
  std::unique_ptr<ui::TfrmCashReceipts> Open(int64_t h = 0) {
    auto f = std::make_unique<ui::TfrmCashReceipts>(Services(), &host);
    // The clock is fixed at 15 June 2026, so date defaults do not depend on the day the test runs.
    f->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(f->ShowForTransaction(h)) << Prompts().LastText();
    // Showing the window and processing events makes isVisible and tab-visibility checks reflect
    // the laid-out window.
    f->show();
    QApplication::processEvents();
    return f;
  }
  // Runs a scalar SQL query on the books and returns its result as an integer.
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }

  Host host;
  // Accounts are looked up by number: ar is the client's receivable and income is the account for
  // invoice lines and gifts.
  int64_t ar = Account("01-100-1200");
  int64_t income = Account("01-100-5010");
  int64_t client = 0;
};

TEST_F(CashReceiptsWindowTest, AClientPaymentTypedOnTheInvoicesPageAndSavedByOk) {
  const int64_t invoice = Invoice("INV-1", "500.00");
  auto f = Open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Cash Receipts"));
  // A new receipt comes with the undeposited-funds account already chosen.
  EXPECT_EQ(f->UndepositedBox()->currentText(), QStringLiteral("01-000-1000 Undeposited Funds"));
  EXPECT_TRUE(f->ClientBox()->isVisible());
  // Typing "Hope" and pressing Enter picks Hope Shelter, which sets the client and fills the
  // client box with its number.
  Choose(f->PayerBox(), QStringLiteral("Hope"));
  EXPECT_EQ(f->Module().Client(), client);
  EXPECT_EQ(f->ClientBox()->currentText(), QStringLiteral("C1"));
  QTabWidget* pages = f->Pages();
  // A client payer switches the window to the invoices page.
  EXPECT_EQ(pages->currentWidget(), f->InvoicesGrid()->parentWidget());
  EXPECT_FALSE(pages->isTabVisible(0));  // the distribution page is not a client's
  ui::DatasetModel* m = f->InvoicesModel();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("INV-1"));
  EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("500.00"));
  EXPECT_FALSE(m->setData(m->index(0, 2), QStringLiteral("1")));  // only the amount received
  // Entering the grid puts the cursor on the amount received.
  f->InvoicesGrid()->setFocus();
  QFocusEvent focusIn(QEvent::FocusIn);
  QApplication::sendEvent(f->InvoicesGrid(), &focusIn);
  EXPECT_EQ(f->InvoicesGrid()->currentIndex().column(), 3);
  // Entering 200 against the 500.00 invoice gives a total received of 200.00 and leaves the total
  // due at 500.00. The receipt amount follows the total received.
  ASSERT_TRUE(m->setData(m->index(0, 3), QStringLiteral("200")));
  EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("200.00"));
  EXPECT_EQ(f->TotalDueEdit()->text(), QStringLiteral("500.00"));
  EXPECT_EQ(f->AmountEdit()->text(), QStringLiteral("200.00"));
  Type(f->ReferenceEdit(), QStringLiteral("R-100"));
  Type(f->DateEdit(), QStringLiteral("03/10/2026"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "cash_receipts_client_payment.png"));
  // The Yes answer is queued before OK, so any confirmation that OK raises is answered.
  Prompts().AnswerYes();
  f->OkButton()->click();
  // A successful save closes the window; if the save fails, the last prompt text explains why.
  EXPECT_FALSE(f->isVisible()) << Prompts().LastText();
  // Exactly one journal row of this class links back to the invoice's transaction with the amount
  // received.
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 201000 "
                  "AND \"FKey_Trans\" = " +
                  std::to_string(invoice) + " AND \"Amount\" = 2000000"),
            1);
  // A single save refreshes the host's registers once.
  EXPECT_EQ(host.refreshes, 1);
}

TEST_F(CashReceiptsWindowTest, ACashReceiptFromANewPayerWithItsRequiredFields) {
  auto f = Open();
  // With no payer chosen, the window opens on the distribution-lines page.
  EXPECT_EQ(f->Pages()->currentWidget(), f->LinesGrid()->parentWidget());
  Prompts().AnswerYes();  // add the name typed as an other name
  Choose(f->PayerBox(), QStringLiteral("Walk In"));
  EXPECT_TRUE(
      Prompts().Saw("Walk In will be added as an Other Name.  To add as a Vendor or Client, \n"
                    "please use Vendor or Client edit."));
  // The typed name was added with a new key. Because it is not a client, the receipt stays a plain
  // cash receipt.
  const int64_t payer = f->Module().Payer();
  ASSERT_GT(payer, 0);
  EXPECT_EQ(f->PayerBox()->currentText(), QStringLiteral("Walk In"));
  EXPECT_FALSE(f->Module().IsClientPayment());
  // The amount of 75 matches the one line of 75 to income.
  Type(f->AmountEdit(), QStringLiteral("75"));
  ASSERT_TRUE(f->Module().AddLine(income, M("75"), "gift"));
  // The line's account shows as its number followed by its name.
  EXPECT_EQ(f->LinesModel()->index(0, 0).data().toString(),
            QStringLiteral("01-100-5010 Contributions"));
  // No reference yet: the move is refused with the missing field named.
  f->NextButton()->click();
  ASSERT_FALSE(Prompts().Entries().empty());
  EXPECT_EQ(Prompts().Entries().back().kind, ScriptedPrompts::Kind::MissingRequiredFields);
  EXPECT_EQ(Prompts().Entries().back().caption, "Ref No");
  Type(f->ReferenceEdit(), QStringLiteral("G-1"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "cash_receipts_cash_receipt.png"));
  // With the reference filled in, Next saves the receipt and moves to a blank one; LastSaved holds
  // the saved key.
  f->NextButton()->click();
  const int64_t h = f->Module().LastSaved();
  ASSERT_GT(h, 0);
  // The saved transaction's journal class is checked against the value expected for a cash receipt
  // from a payer who is not a client.
  EXPECT_EQ(Count("SELECT \"Hkey_JournalClass\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" "
                  "= " +
                  std::to_string(h)),
            220000);
  // A blank receipt is left without questions; Print saves nothing and previews the one shown.
  Prompts().Clear();
  f->PrevButton()->click();
  EXPECT_TRUE(Prompts().Entries().empty());
  EXPECT_EQ(f->Module().ThisTransaction(), h);
  // Print previews only the receipt on screen, so the report's source holds one row.
  f->PrintButton()->click();
  ASSERT_NE(f->LastPreview(), nullptr);
  EXPECT_EQ(f->LastPreview()->GetReport().Name(), "Cash Receipts Journal");
  EXPECT_EQ(f->LastPreview()->GetReport().Source().RowCount(), 1);
  f->LastPreview()->close();
}

TEST_F(CashReceiptsWindowTest, TheClientSavedInTheClientListBecomesThePayer) {
  auto f = Open();
  // Add/Edit Client opens a client list that the receipts window keeps track of through
  // ClientList.
  f->AddEditClientButton()->click();
  ui::TfrmClientList* list = f->ClientList();
  ASSERT_NE(list, nullptr);
  auto c = names::TdmCustomer::NewClient();
  c.name.number = "C2";
  c.name.name = "New Client";
  c.name.address = "1 Main St";
  c.accounts[names::Slot(names::rtRec)] = ar;
  c.terms = 4;
  // The new client is saved through the list's own module, as the list's editor would save it.
  ASSERT_TRUE(list->Module().Save(c)) << Prompts().LastText();
  // Closing the list and flushing deferred deletes destroys it, so the receipts window sees the
  // list gone and its ClientList returns null.
  list->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f->ClientList(), nullptr);
  // The client saved in the list becomes both the payer and the client, with its number and
  // address shown.
  EXPECT_EQ(f->Module().Payer(), c.name.key);
  EXPECT_EQ(f->Module().Client(), c.name.key);
  EXPECT_EQ(f->ClientBox()->currentText(), QStringLiteral("C2"));
  EXPECT_EQ(f->AddressEdit()->toPlainText(), QStringLiteral("1 Main St"));
  EXPECT_TRUE(f->Module().IsClientPayment());
}

TEST_F(CashReceiptsWindowTest, TheCommandAndTheDispatcherOpenTheOneWindow) {
  const int64_t invoice = Invoice("INV-9", "90.00");
  // Logs in to the main window as the fixture's user alice.
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  // The command id opens the receipts window as a workspace child named by that same id.
  w.Invoke(ui::kCashReceiptsId);
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(ui::kCashReceiptsId));
  ASSERT_NE(sub, nullptr);
  auto* f = qobject_cast<ui::TfrmCashReceipts*>(sub->widget());
  ASSERT_NE(f, nullptr);
  // Header values are set on the module directly rather than typed into the editors.
  f->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
  f->Module().SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 3, 1)));
  f->Module().SetHeaderValue("hClient", Value(client));
  // Applies 90 to the 90.00 invoice, so the receipt covers it in full.
  ASSERT_TRUE(f->Module().ApplyToInvoice(invoice, M("90")));
  f->Module().SetHeaderValue("Reference", Value(std::string("R-9")));
  f->NextButton()->click();
  const int64_t h = f->Module().LastSaved();
  ASSERT_GT(h, 0);
  // Dispatching the saved key with the client-payment class reuses the open window, the same
  // widget as before, and loads h into it.
  EXPECT_TRUE(ui::SharedIntfForms(w).Dispatch(h, journal::TJrnlEnum::jeARPAYMENT));
  EXPECT_EQ(w.FindChild(QString::fromLatin1(ui::kCashReceiptsId))->widget(), f);
  EXPECT_EQ(f->Module().ThisTransaction(), h);
  // After reloading, the invoices page shows the 90.00 applied in column 3, the amount-received
  // column.
  EXPECT_EQ(f->InvoicesModel()->index(0, 3).data().toString(), QStringLiteral("90.00"));
  EXPECT_EQ(f->ReferenceEdit()->text(), QStringLiteral("R-9"));
}

}  // namespace
}  // namespace mb::test
