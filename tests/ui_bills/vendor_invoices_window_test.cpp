// The "Vendor Invoices" window offscreen: a bill typed and saved by OK with the address
// question answered No, the vendor list's hand-off, and the command and dispatcher of the
// main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextDocument>

#include "entry/dm_vendor_invoices.h"
#include "journal/jrnl_class.h"
#include "names/vendor.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/entry/vendor_invoices_window.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace text = entry::bill_text;

class Host : public ui::EntryFormHost {
 public:
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  int refreshes = 0;
};

void Type(ui::DbEdit* edit, const QString& t) {
  edit->setText(t);
  edit->setModified(true);
  edit->Commit();
}

// Simulates choosing from a lookup combo by typing part of a name: it focuses the box, sets its
// edit text, marks the line edit modified and sends a Return key press synchronously. The test
// expects the box to resolve "Acme" to the matching vendor.
void Choose(ui::DbLookupCombo* box, const QString& t) {
  box->setFocus();
  box->setEditText(t);
  box->lineEdit()->setModified(true);
  QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box, &e);
}

class VendorInvoicesWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // Saves a vendor through its data module, with supplies as the default account, 01-100-2010 as
  // its payables account and terms 4. A failed save is reported with the last prompt. Returns the
  // key set on the record by Save.
  int64_t AddVendor(const std::string& number, const std::string& name,
                    const std::string& address) {
    names::TdmVendor vendors(Services());
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = name;
    v.name.address = address;
    v.name.defaultAccount = supplies;
    v.apAccount = Account("01-100-2010");
    v.terms = 4;
    EXPECT_TRUE(vendors.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  // h defaults to 0. The clock is fixed at 2026-06-15, and events are processed so the shown
  // window has finished setting up.
  std::unique_ptr<ui::TfrmVendorInvoices> Open(int64_t h = 0) {
    auto f = std::make_unique<ui::TfrmVendorInvoices>(Services(), &host);
    f->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(f->ShowForTransaction(h)) << Prompts().LastText();
    f->show();
    QApplication::processEvents();
    return f;
  }
  // Reads a name's stored address straight from the books. It lets the test see whether answering
  // No left the vendor's record unchanged.
  std::string Address(int64_t name) {
    return Books()
        .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                     {{"h", Value(name)}})
        .AsString();
  }

  Host host;
  // Resolved when the fixture is constructed; AddVendor uses it as the default account, so a
  // bill's single line falls on Supplies.
  int64_t supplies = Account("01-100-6100");
};

// Terms 4 are expected to show as Net 30. 01/31/2026 plus 30 days, with February 2026 having 28
// days, gives 03/02/2026, which is the due date checked later in BillInfo_V1.
TEST_F(VendorInvoicesWindowTest, ABillTypedAndSavedByOkKeepsTheVendorsAddressOnNo) {
  const int64_t acme = AddVendor("V1", "Acme Supplies", "1 Main St");
  auto f = Open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Vendor Invoices"));
  EXPECT_EQ(f->PayablesBox()->currentText(), QStringLiteral("01-100-2010 Accounts Payable"));
  Type(f->DateEdit(), QStringLiteral("01/31/2026"));
  Type(f->ReferenceEdit(), QStringLiteral("INV-9"));
  Choose(f->VendorBox(), QStringLiteral("Acme"));
  EXPECT_EQ(f->VendorNumberBox()->currentText(), QStringLiteral("V1"));
  EXPECT_EQ(f->TermsBox()->currentText(), QStringLiteral("Net 30"));
  EXPECT_EQ(f->DueDateEdit()->text(), QStringLiteral("03/02/2026"));
  EXPECT_EQ(f->AddressBox()->toPlainText(), QStringLiteral("1 Main St"));
  f->AmountEdit()->setText(QStringLiteral("125.00"));
  f->AmountEdit()->setModified(true);
  // setText does not emit editingFinished, so the signal is raised by hand to make the form build
  // the bill's line from the amount.
  emit f->AmountEdit()->editingFinished();
  ui::DatasetModel* m = f->LinesModel();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("01-100-6100 Supplies"));
  EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("125.00"));
  // Editing the address through its document and committing it sets the module's AddressEdited
  // flag. That flag is what makes OK ask about a permanent change.
  f->AddressBox()->setPlainText(QStringLiteral("PO Box 9"));
  f->AddressBox()->document()->setModified(true);
  ASSERT_TRUE(f->AddressBox()->Commit());
  EXPECT_TRUE(f->Module().AddressEdited());
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "vendor_invoices.png"));

  // OK: save? Yes; change the vendor's address permanently? No.
  Prompts().AnswerYes().AnswerNo();
  // Queued answers are used in order: Yes to save, then No to the address question. The stored
  // vendor address must stay "1 Main St".
  f->OkButton()->click();
  EXPECT_TRUE(Prompts().Saw(text::kAddressChanged)) << Prompts().LastText();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(Address(acme), "1 Main St");
  const int64_t h = f->Module().LastSaved();
  ASSERT_GT(h, 0);
  EXPECT_EQ(
      Books()
          .ScalarValue("SELECT \"DateDue\" FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h",
                       {{"h", Value(h)}})
          .AsDate(),
      Date::Ymd(2026, 3, 2));
  EXPECT_EQ(host.refreshes, 1);
}

TEST_F(VendorInvoicesWindowTest, AddEditVendorHandsTheSavedVendorToTheBill) {
  AddVendor("V1", "Acme Supplies", "1 Main St");
  auto f = Open();
  f->AddEditVendorButton()->click();
  auto* list = qobject_cast<ui::TfrmVendorList*>(f->VendorList());
  ASSERT_NE(list, nullptr);
  auto v = names::TdmVendor::NewVendor();
  v.name.number = "V2";
  v.name.name = "Best Paper";
  v.name.address = "9 Mill Rd";
  v.apAccount = Account("01-100-2010");
  v.terms = 2;
  ASSERT_TRUE(list->Module().Save(v)) << Prompts().LastText();
  list->close();
  // Pending deferred deletions are flushed explicitly, so any deleteLater from closing the list
  // has run before the form's list pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(f->VendorList(), nullptr);
  // Saving through the list and closing it hands the new vendor to the bill. Terms 2 are expected
  // to show as Net 10.
  EXPECT_EQ(f->Module().mdControl().FieldByName("hVendor").AsInteger(), v.name.key);
  EXPECT_EQ(f->VendorBox()->currentText(), QStringLiteral("Best Paper"));
  EXPECT_EQ(f->AddressBox()->toPlainText(), QStringLiteral("9 Mill Rd"));
  EXPECT_EQ(f->TermsBox()->currentText(), QStringLiteral("Net 10"));
}

TEST_F(VendorInvoicesWindowTest, TheMainWindowOpensTheScreenOnlyWithVendorsAndShowsStoredBills) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  Prompts().Clear();
  w.Invoke(ui::kVendorInvoicesId);
  // With no vendors on file, the command only shows the no-vendors message and opens no window.
  EXPECT_EQ(Prompts().LastText(), text::kNoVendors);
  EXPECT_EQ(ui::OpenVendorInvoicesWindow(w), nullptr);

  AddVendor("V1", "Acme Supplies", "1 Main St");
  w.Invoke(ui::kVendorInvoicesId);
  ui::TfrmVendorInvoices* f = ui::OpenVendorInvoicesWindow(w);
  ASSERT_NE(f, nullptr);
  entry::TdmVendorInvoices& dm = f->Module();
  dm.SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 2, 1)));
  dm.SetHeaderValue("Reference", Value(std::string("B-1")));
  // The vendor is set through the module, not the box, so the save does not depend on lookup
  // typing.
  ASSERT_TRUE(dm.SetVendor(dm.FindVendor("V1")));
  dm.SetAmountDue(*Money::Parse("40"));
  f->NextButton()->click();
  const int64_t h = dm.LastSaved();
  ASSERT_GT(h, 0);
  // After Next saves, the journal is back in adding mode for the following bill.
  EXPECT_TRUE(dm.SrcJrnl().IsAdding());
  // The dispatcher shows a stored bill in the open window.
  EXPECT_TRUE(ui::SharedIntfForms(w).Dispatch(h, journal::TJrnlEnum::jeAPBILL));
  EXPECT_EQ(ui::OpenVendorInvoicesWindow(w), f);
  EXPECT_EQ(dm.ThisTransaction(), h);
  EXPECT_EQ(f->ReferenceEdit()->text(), QStringLiteral("B-1"));
  // Print previews the bill in the vendor invoices journal.
  f->PrintButton()->click();
  ASSERT_NE(f->LastPreview(), nullptr);
  EXPECT_EQ(f->LastPreview()->GetReport().Name(), "Vendor Invoices Journal");
  // The preview's source has one row for the single stored bill.
  EXPECT_EQ(f->LastPreview()->GetReport().Source().RowCount(), 1);  // under its payables account
}

}  // namespace
}  // namespace mb::test
