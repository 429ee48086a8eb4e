// The name list and edit windows: opening from the main window, incremental search by
// number and by name, adding through the edit window, refusals from the modules, moving
// between names and the hand-off to an entry screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "ui/common/dataset_grid.h"
#include "ui/common/lookup_box.h"
#include "ui/names/client_balances_window.h"
#include "ui/names/name_edit_windows.h"
#include "ui/names/name_list_windows.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

using Kind = ScriptedPrompts::Kind;

// Typing as the keyboard does it, one key press a character.
void KeyClicks(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}
void KeyClick(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}
void Click(QPushButton* b) { b->click(); }

class NameWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  int64_t Rows(const char* table) {
    return Books().ScalarValue(std::string("SELECT count(*) FROM \"") + table + "\"").AsInteger();
  }
  int64_t AddVendor(names::TdmVendor& dm, const std::string& number, const std::string& name) {
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = name;
    v.apAccount = Account("01-100-2010");
    v.terms = 4;
    EXPECT_TRUE(dm.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  template <class T>
  T* Child(ui::TfrmMirabookMain& w, const char* id) {
    QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(id));
    return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
  }
  static void Type(QLineEdit* e, const QString& text) {
    e->clear();
    KeyClicks(e, text);
  }
  // Fills the fields of a vendor the module accepts.
  void FillVendor(ui::TfrmVendorEdit& e, const QString& number, const QString& name) {
    Type(e.NumberEdit(), number);
    Type(e.NameEdit(), name);
    e.AddressEdit()->setPlainText(QStringLiteral("12 Mill Road\nSpringfield"));
    e.ApAccountBox()->ShowKey(Value(Account("01-100-2010")));
    e.TermsBox()->setCurrentIndex(1);
  }
};

TEST_F(NameWindowsTest, VendorListSearchesAndAddsThroughTheEditWindow) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("Vendors1");
  auto* list = Child<ui::TfrmVendorList>(w, "Vendors1");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->NumberSearch()->placeholderText(), "<Vendor Number>");
  EXPECT_EQ(list->NameSearch()->placeholderText(), "<Vendor Name>");
  EXPECT_TRUE(list->ReconcileButton()->isVisibleTo(list));  // opening balances not locked

  const int64_t zeta = AddVendor(list->Module(), "V100", "Zeta Supplies");
  const int64_t acme = AddVendor(list->Module(), "V200", "Acme Paper");
  const int64_t acorn = AddVendor(list->Module(), "V210", "Acorn Printing");
  list->Reload();
  EXPECT_EQ(list->Grid()->model()->rowCount(), 3);
  // Reconcile opens the vendors' opening-balance reconciliation.
  list->ReconcileButton()->click();
  EXPECT_NE(w.FindChild(QStringLiteral("ReconcileVendorOpeningBalances")), nullptr);

  // By number: each key narrows; by name: case ignored; no match leaves the row.
  Type(list->NumberSearch(), "V2");
  EXPECT_EQ(list->CurrentKey(), acme);
  KeyClicks(list->NumberSearch(), "1");
  EXPECT_EQ(list->CurrentKey(), acorn);
  Type(list->NameSearch(), "zet");
  EXPECT_EQ(list->CurrentKey(), zeta);
  EXPECT_EQ(list->Grid()->currentIndex().row(), 2);  // the grid follows, sorted by name
  KeyClicks(list->NameSearch(), "q");
  EXPECT_EQ(list->CurrentKey(), zeta);

  // "&New": the edit window saves through the module and the list shows the vendor.
  bool shot = false;
  list->runEditor = [&](ui::TfrmNameEditor& editor) {
    auto& e = dynamic_cast<ui::TfrmVendorEdit&>(editor);
    FillVendor(e, "V300", "Birch Office");
    EXPECT_EQ(e.windowTitle(), "Vendor - Birch Office");
    e.Print1099Box()->setChecked(true);
    e.IndivCorpBox()->setCurrentIndex(1);  // an individual: 999-99-9999
    e.FedTaxIdEdit()->setFocus();
    e.FedTaxIdEdit()->setCursorPosition(0);
    KeyClicks(e.FedTaxIdEdit(), "123456789");
    e.Pages()->setCurrentIndex(2);
    shot = SaveScreenshot(e, "vendor_edit.png");
    Click(e.OkButton());
    EXPECT_EQ(e.result(), QDialog::Accepted);
  };
  Click(list->NewButton());
  EXPECT_TRUE(shot);
  EXPECT_EQ(list->Grid()->model()->rowCount(), 4);
  Type(list->NameSearch(), "birch");
  const int64_t birch = list->CurrentKey();
  auto stored = list->Module().Load(birch);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name.number, "V300");
  EXPECT_EQ(stored->indivCorp, "I");
  EXPECT_EQ(stored->fedTaxId, "123456789");
  EXPECT_EQ(stored->name.address, "12 Mill Road\nSpringfield");
  EXPECT_EQ(list->TotalLabel()->text(), "Total: 0.00");
  EXPECT_TRUE(SaveScreenshot(*list, "vendor_list.png"));

  // The hidden Unlock answers with its message.
  list->UnlockAction()->trigger();
  EXPECT_EQ(Prompts().LastText(), "Locking Overriden");

  // Delete asks (a question) and removes the vendor from the list.
  Prompts().AnswerYes();
  list->DeleteCurrent();
  EXPECT_EQ(Prompts().Entries().back().kind, Kind::YesNo);
  EXPECT_EQ(Prompts().LastText(), "Delete Vendor 'Birch Office' From System?");
  EXPECT_EQ(list->Grid()->model()->rowCount(), 3);
  EXPECT_FALSE(list->Module().Load(birch));
}

TEST_F(NameWindowsTest, ARefusedSaveShowsTheModulesMessageAndKeepsWhatWasTyped) {
  names::TdmVendor dm(Services());
  ui::TfrmVendorEdit e(dm);
  EXPECT_EQ(e.windowTitle(), "Vendor ");
  Type(e.NumberEdit(), "V9");
  Type(e.NameEdit(), "Cedar Supply");
  e.AddressEdit()->setPlainText(QStringLiteral("1 Elm"));

  Click(e.OkButton());
  ASSERT_FALSE(Prompts().Entries().empty());
  EXPECT_EQ(Prompts().Entries().back().kind, Kind::Information);
  EXPECT_EQ(Prompts().LastText(), "Accounts Payable Account Is Required.");
  EXPECT_EQ(e.Pages()->currentWidget(), e.ApAccountBox()->parentWidget());  // its page
  EXPECT_NE(e.result(), QDialog::Accepted);
  EXPECT_EQ(e.NameEdit()->text(), "Cedar Supply");
  EXPECT_EQ(e.NumberEdit()->text(), "V9");
  EXPECT_EQ(e.AddressEdit()->toPlainText(), "1 Elm");
  EXPECT_EQ(Rows("qxName_V1"), 0);

  // A 1099 vendor needs a tax id: the 1099 page, nothing stored.
  e.ApAccountBox()->ShowKey(Value(Account("01-100-2010")));
  e.TermsBox()->setCurrentIndex(1);
  e.Print1099Box()->setChecked(true);
  Click(e.OkButton());
  EXPECT_EQ(Prompts().LastText(), "Federal Tax ID is Required for 1099 Vendor.");
  EXPECT_EQ(e.Pages()->currentWidget(), e.FedTaxIdEdit()->parentWidget());
  EXPECT_EQ(Rows("qxVendor_V1"), 0);

  // An amount that is no amount is refused naming its field, before the module.
  e.Print1099Box()->setChecked(false);
  Type(e.OpeningBalanceEdit(), "12x");
  Click(e.OkButton());
  EXPECT_EQ(Prompts().LastText(), "Opening Balance must be an amount.");
  EXPECT_EQ(e.OpeningBalanceEdit()->text(), "12x");

  Type(e.OpeningBalanceEdit(), "250.5");
  Click(e.OkButton());
  EXPECT_EQ(e.result(), QDialog::Accepted);
  EXPECT_EQ(Rows("qxVendor_V1"), 1);
  EXPECT_EQ(e.Record().openingBalance, *Money::Parse("250.50"));

  // A second vendor with the same number is refused on the number.
  ui::TfrmVendorEdit second(dm);
  FillVendor(second, "V9", "Other Cedar");
  Click(second.OkButton());
  EXPECT_EQ(Prompts().LastText(), "Duplicate Vendor Number.");
  EXPECT_EQ(second.Pages()->currentIndex(), 0);
  EXPECT_EQ(Rows("qxVendor_V1"), 1);
}

TEST_F(NameWindowsTest, MovingAndClosingAskAboutChangesAndAddressesStopAtFourLines) {
  names::TdmVendor dm(Services());
  const int64_t a = AddVendor(dm, "A1", "Alder");
  const int64_t b = AddVendor(dm, "B1", "Beech");
  dm.Refresh();
  ui::TfrmVendorEdit e(dm);
  ASSERT_TRUE(e.LoadKey(a));
  dm.List().LocateKey(a);
  EXPECT_FALSE(e.Modified());
  EXPECT_FALSE(e.OpeningBalanceEdit()->isHidden());

  // Next with a change: No drops it and moves on; Cancel stays with the typing.
  Type(e.NameEdit(), "Alder Ltd");
  Prompts().AnswerNo();
  EXPECT_TRUE(e.MoveNext());
  EXPECT_EQ(Prompts().Entries().back().kind, Kind::YesNoCancel);
  EXPECT_EQ(Prompts().LastText(), "Record Modified.  Save Changes?");
  EXPECT_EQ(e.Key(), b);
  EXPECT_EQ(dm.Load(a)->name.name, "Alder");
  Type(e.NameEdit(), "Beech & Co");
  Prompts().Answer(Answer::Cancel);
  EXPECT_FALSE(e.MovePrior());
  EXPECT_EQ(e.NameEdit()->text(), "Beech & Co");
  // Yes saves, then moves.
  Prompts().AnswerYes();
  EXPECT_TRUE(e.MovePrior());
  EXPECT_EQ(e.Key(), a);
  EXPECT_EQ(dm.Load(b)->name.name, "Beech & Co");
  EXPECT_EQ(e.windowTitle(), "Vendor - Alder");

  // Enter in an address of four lines adds none.
  e.AddressEdit()->setPlainText(QStringLiteral("1\n2\n3"));
  e.AddressEdit()->moveCursor(QTextCursor::End);
  KeyClick(e.AddressEdit(), Qt::Key_Return);
  KeyClicks(e.AddressEdit(), "x");
  KeyClick(e.AddressEdit(), Qt::Key_Return);
  EXPECT_EQ(e.AddressEdit()->toPlainText(), "1\n2\n3\nx");

  // Once an opening row exists the opening balance is locked and hidden.
  Books().Execute(
      "INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", "
      "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\", \"Amount\") "
      "VALUES (1, 1, 909999996, :ap, 0)",
      {{"ap", Value(Account("01-100-2010"))}});
  ASSERT_TRUE(e.LoadKey(b));
  EXPECT_TRUE(e.OpeningBalanceEdit()->isHidden());
}

TEST_F(NameWindowsTest, ClientListBalancesSearchAndTheHandOff) {
  names::NameHandOff handOff;
  std::unique_ptr<ui::TfrmClientList> list(ui::TfrmClientList::Create(Services(), &handOff));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->NumberSearch()->placeholderText(), "<Customer Number>");
  EXPECT_EQ(list->NameSearch()->placeholderText(), "<Customer Name>");
  EXPECT_GT(list->BalanceAccountBox()->count(), 0);

  bool shot = false;
  list->runEditor = [&](ui::TfrmNameEditor& editor) {
    auto& e = dynamic_cast<ui::TfrmClientEdit&>(editor);
    Type(e.NumberEdit(), "C-7");
    Type(e.NameEdit(), "Dogwood School");
    e.AddressEdit()->setPlainText(QStringLiteral("4 Oak Lane"));
    auto* regular = e.ReceivableBox(names::rtRec);
    regular->ShowKey(Value(Account("01-100-1200")));
    emit regular->keyChosen(QVariant::fromValue<qlonglong>(Account("01-100-1200")));
    Type(e.OpeningEdit(names::rtRec), "150");
    e.TermsBox()->setCurrentIndex(1);
    e.Pages()->setCurrentIndex(1);
    shot = SaveScreenshot(e, "client_edit.png");
    Click(e.OkButton());
    EXPECT_EQ(e.result(), QDialog::Accepted) << Prompts().LastText();
  };
  list->NewName();
  EXPECT_TRUE(shot);
  Type(list->NumberSearch(), "c-");
  const int64_t key = list->CurrentKey();
  ASSERT_NE(key, 0);
  EXPECT_EQ(list->TotalLabel()->text(), "Total: 150.00");
  EXPECT_TRUE(SaveScreenshot(*list, "client_list.png"));

  // The entry screen that opened the list takes the saved name and its address, once.
  auto saved = handOff.Take();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->key, key);
  EXPECT_EQ(saved->name, "Dogwood School");
  EXPECT_EQ(saved->address, "4 Oak Lane");
  EXPECT_FALSE(handOff.Take());

  // The current balances: the account, then its clients.
  {
    ui::TfrmClientBalances balances(list->Module());
    QTableWidget* accounts = balances.AccountGrid();
    int row = -1;
    for (int r = 0; r < accounts->rowCount(); ++r)
      if (accounts->item(r, 0)->text().contains(QStringLiteral("01-100-1200"))) row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(accounts->item(row, 1)->text(), "150.00");
    accounts->setCurrentCell(row, 0);
    ASSERT_EQ(balances.ClientGrid()->rowCount(), 1);
    EXPECT_EQ(balances.ClientGrid()->item(0, 0)->text(), "Dogwood School");
    EXPECT_EQ(balances.ClientGrid()->item(0, 2)->text(), "150.00");
    EXPECT_TRUE(SaveScreenshot(balances, "client_balances.png"));
  }

  // A client with a balance cannot be made inactive: the box is disabled.
  ui::TfrmClientEdit e(list->Module());
  ASSERT_TRUE(e.LoadKey(key));
  EXPECT_FALSE(e.InactiveBox()->isEnabled());
  // Choosing another account of a type starts its opening balance at zero.
  EXPECT_EQ(e.OpeningEdit(names::rtRec)->text(), "150.00");
  e.ReceivableBox(names::rtRec)->ShowKey(Value());
  emit e.ReceivableBox(names::rtRec)->keyChosen(QVariant());
  EXPECT_EQ(e.OpeningEdit(names::rtRec)->text(), "0.00");
}

TEST_F(NameWindowsTest, OtherNamesFromTheMainWindow) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("OtherNames1");
  auto* list = Child<ui::TfrmNameList>(w, "OtherNames1");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->NumberSearch()->placeholderText(), "<Number>");
  EXPECT_EQ(list->NameSearch()->placeholderText(), "<Name>");
  list->runEditor = [&](ui::TfrmNameEditor& e) {
    EXPECT_EQ(e.NumberEdit(), nullptr);  // other names keep no number
    Type(e.NameEdit(), "Elm Street Church");
    EXPECT_EQ(e.windowTitle(), "Names - Elm Street Church");
    EXPECT_TRUE(SaveScreenshot(e, "name_edit.png"));
    Click(e.OkButton());
  };
  list->NewName();
  // An empty name is refused by the module.
  list->runEditor = [&](ui::TfrmNameEditor& e) {
    Click(e.OkButton());
    EXPECT_EQ(Prompts().LastText(), "Name Is Required.");
    e.done(QDialog::Rejected);
  };
  list->NewName();
  Type(list->NameSearch(), "elm");
  EXPECT_NE(list->CurrentKey(), 0);
  EXPECT_EQ(list->Grid()->model()->rowCount(), 1);
  EXPECT_TRUE(SaveScreenshot(*list, "name_list.png"));

  // Opening again brings the same window forward.
  w.Invoke("OtherNames1");
  EXPECT_EQ(Child<ui::TfrmNameList>(w, "OtherNames1"), list);
}

}  // namespace
}  // namespace mb::test
