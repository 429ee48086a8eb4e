// The "Cash Disbursements" and "Pay Bills" windows offscreen: a check typed from the
// keyboard paying two bills of a vendor, voided later and seen in the bank's register; a
// check of distribution lines to a payee typed in, with the address kept on the check
// alone and the to-be-printed box; the refusals of a check in the closed period and of a
// cleared one; Add/Edit Vendor's hand-off; and the pay-bills run writing one check per
// vendor, with marking, sorting and totals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "entry/dm_write_checks.h"
#include "entry/invoices_due.h"
#include "journal/entry/dm_ancestor.h"
#include "journal/posting.h"
#include "names/name_types.h"
#include "names/update_name_info.h"
#include "ui/banking/register_windows.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/common/lookup_box.h"
#include "ui/entry/pay_bills_window.h"
#include "ui/entry/write_checks_window.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/report_preview.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace text = entry::check_text;

// A host for the entry forms that counts register refreshes and always agrees to close its child
// windows.
class Host : public ui::EntryFormHost {
 public:
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  int refreshes = 0;
};

// Sends the press and the release straight to the widget, so the key reaches it whatever has the
// focus. The chars give the typed text.
void Press(QWidget* w, int key, const QString& chars = {}) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, chars);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, chars);
  QApplication::sendEvent(w, &up);
}

// Types text key by key into the widget that has the focus.
void Keys(const QString& typed) {
  for (QChar c : typed) {
    // The focus is read again for each character, so keys typed after a focus change go to the new
    // widget.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // Letters and digits map to their key codes, for example '7' to Key_0 + 7; '/' and '.' have
    // keys of their own. Anything else is sent as Key_Space, still carrying its own character as
    // text.
    const int key = c.isLetter()            ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                    : c.isDigit()           ? Qt::Key_0 + (c.unicode() - '0')
                    : c == QLatin1Char('/') ? Qt::Key_Slash
                    : c == QLatin1Char('.') ? Qt::Key_Period
                                            : Qt::Key_Space;
    Press(target, key, QString(c));
  }
}

void Tab() { Press(QApplication::focusWidget(), Qt::Key_Tab); }
// Enter, and what it queued (a grid commits its cell once the event loop runs).
void Enter() {
  // processEvents lets a grid commit the cell it queued on Return before the test reads it.
  Press(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
}

void Type(ui::DbEdit* edit, const QString& t) {
  // Sets a data-bound box's text, marks it modified and commits it to its field, without any key
  // events.
  edit->setText(t);
  edit->setModified(true);
  edit->Commit();
}

// What has the focus, for messages.
std::string Focused() {
  // The widget's class and its nearest ancestor that has an object name, to tell in a failure
  // message where the focus was.
  QWidget* w = QApplication::focusWidget();
  if (!w) return "nothing";
  std::string s = w->metaObject()->className();
  for (; w; w = w->parentWidget())
    if (!w->objectName().isEmpty()) return s + " in " + w->objectName().toStdString();
  return s;
}

Money M(const char* t) { return *Money::Parse(t); }

class CheckWindowsTest : public ::testing::Test, public WindowFixture {
 protected:
  // Adds the name through the name updater, then writes the vendor row with the payables account
  // as its AP account. The memo is "Account 77-" plus the name's first letter, so a name starting
  // with A gives "Account 77-A".
  int64_t AddVendor(const std::string& name, bool inactive = false) {
    names::TdmUpdateNameInfo update(Services());
    names::NameInfo info;
    info.name = name;
    info.address = name + "\n1 Main Street";
    info.nameType = names::kVendorName;
    const int64_t key = update.AddNewName(info);
    store::WriteScope w(Books());
    Books().Execute(
        "INSERT INTO \"qxVendor_V1\" (\"Fkey_Names\", \"FKey_AccountNumber_AP\", \"Inactive\", "
        "\"CheckMemo\") VALUES (:k, :ap, :inactive, :memo)",
        {{"k", Value(key)},
         {"ap", Value(payables)},
         {"inactive", Value(inactive)},
         {"memo", Value("Account 77-" + name.substr(0, 1))}});
    w.Commit();
    return key;
  }
  // Posts a bill that credits the payables control with one supplies line, all on the same fixed
  // date. The due date is stored separately in BillInfo_V1 under the new transaction's handle, so
  // bills differ only by amount and due date.
  int64_t AddBill(const std::string& vendor, const std::string& invoice, const char* amount,
                  Date due) {
    journal::JournalPoster poster(Services());
    journal::PostRequest r;
    r.journalClass = "jeAPBILL";
    r.date = "02/01/2026";
    r.reference = invoice;
    r.name = vendor;
    r.control = "01-100-2010";
    r.side = "credit";
    r.lines = {{"01-100-6100", amount, "supplies"}};
    journal::PreparedPosting p;
    const auto problems = poster.Prepare(r, p);
    EXPECT_TRUE(problems.empty());
    const int64_t h = poster.Post(p);
    store::WriteScope w(Books());
    Books().Execute(
        "INSERT INTO \"BillInfo_V1\" (\"hThisTransaction\", \"DateDue\") VALUES (:h, :d)",
        {{"h", Value(h)}, {"d", Value(due)}});
    w.Commit();
    return h;
  }
  // Handle 0 opens a new check and a saved handle reopens that check. The clock is fixed before
  // the window loads. processEvents after activation lets the focus settle before the tests read
  // it.
  std::unique_ptr<ui::TfrmWriteChecks> OpenChecks(int64_t h = 0) {
    auto f = std::make_unique<ui::TfrmWriteChecks>(Services(), &host);
    f->Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(f->ShowForTransaction(h)) << Prompts().LastText();
    f->show();
    f->activateWindow();
    QApplication::processEvents();
    return f;
  }
  int64_t Count(const std::string& sql, const store::Params& params = {}) {
    return Books().ScalarValue(sql, params).AsInteger();
  }
  // The bills of a vendor as the list computes them: invoice number -> balance.
  std::map<std::string, Money> Balances(int64_t vendor) {
    entry::TdmInvoicesDue due(Services());
    std::map<std::string, Money> out;
    if (!due.Build(vendor, 0)) return out;
    store::MemTable& b = due.Bills();
    for (b.First(); !b.Eof(); b.Next())
      out[b.FieldByName("InvoiceNumber").AsString()] = b.FieldByName("BalanceDue").AsMoney();
    return out;
  }

  Host host;
  // Bases are built before members, so the fixture's books already exist when these account
  // numbers are looked up.
  int64_t bank = Account("01-100-1010");
  int64_t payables = Account("01-100-2010");
  int64_t supplies = Account("01-100-6100");
};

TEST_F(CheckWindowsTest, AVendorCheckTypedFromTheKeyboardPaysTwoBillsAndIsVoidedLater) {
  const int64_t acme = AddVendor("Acme Paper");
  // The second bill is due earlier, so the bills list shows A-200 first.
  AddBill("Acme Paper", "A-100", "100", Date::Ymd(2026, 3, 1));
  AddBill("Acme Paper", "A-200", "50", Date::Ymd(2026, 2, 15));
  auto f = OpenChecks();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Cash Disbursements"));
  EXPECT_EQ(f->ReferenceEdit()->text(), QStringLiteral("1"));  // the bank's first check
  EXPECT_EQ(QApplication::focusWidget(), f->BankBox()) << Focused();

  // Bank (kept), vendor number skipped, the date, the number, then the payee by name.
  Tab();
  Tab();
  Keys(QStringLiteral("03/20/2026"));
  Tab();
  ASSERT_EQ(QApplication::focusWidget(), f->ReferenceEdit()) << Focused();
  f->ReferenceEdit()->selectAll();
  Keys(QStringLiteral("1001"));
  Tab();
  Tab();  // past "To be printed"
  ASSERT_EQ(QApplication::focusWidget(), f->PayeeBox()) << Focused();
  // Enter picks the vendor whose name starts with the typed text. This fills the vendor, the memo
  // and the address, and switches the lower pages to the bills.
  Keys(QStringLiteral("Acme"));
  Enter();
  EXPECT_EQ(f->Module().mdHeader().FieldByName("hVendor").AsInteger(), acme);
  EXPECT_EQ(f->VendorBox()->currentText(),
            f->Module().mdHeader().FieldByName("VendorNumber").AsString().c_str());
  EXPECT_EQ(f->MemoEdit()->text(), QStringLiteral("Account 77-A"));
  EXPECT_TRUE(f->AddressEdit()->toPlainText().startsWith(QStringLiteral("Acme Paper")));
  EXPECT_EQ(f->Pages()->currentWidget(), f->BillsGrid());
  ui::DatasetModel* bills = f->BillsModel();
  ASSERT_EQ(bills->rowCount(), 2);
  EXPECT_EQ(bills->index(0, 1).data().toString(), QStringLiteral("A-200"));  // due first
  EXPECT_EQ(bills->index(1, 3).data().toString(), QStringLiteral("100.00"));

  // Entering the bills puts the cursor on the amount to pay; 150 on a bill of 100 pays 100.
  f->activateWindow();  // the offscreen platform leaves the lookup's popup active
  QApplication::processEvents();
  // Tabbing from the memo enters the bills grid on column 4, the amount to pay.
  f->MemoEdit()->setFocus();
  Tab();
  ASSERT_EQ(QApplication::focusWidget(), f->BillsGrid()) << Focused();
  EXPECT_EQ(f->BillsGrid()->currentIndex().column(), 4);
  // An amount above the bill's balance is cut to the balance: 150 on a bill of 100 stores 100.00.
  // With 50 on the other bill the check totals 150.00.
  EXPECT_TRUE(bills->setData(bills->index(1, 4), QStringLiteral("150")));
  EXPECT_TRUE(bills->setData(bills->index(0, 4), QStringLiteral("50")));
  EXPECT_EQ(bills->index(1, 4).data().toString(), QStringLiteral("100.00"));
  EXPECT_EQ(f->AmountEdit()->text(), QStringLiteral("150.00"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "write_checks_bills.png"));

  Prompts().Clear();
  Prompts().AnswerYes();
  f->OkButton()->click();
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{"Do you wish to save your changes?"});
  EXPECT_FALSE(f->isVisible());
  const int64_t check = f->Module().LastSaved();
  ASSERT_GT(check, 0);
  // One journal row for each bill paid, both carrying the typed number and crediting the bank.
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h AND "
                  "\"Hkey_JournalClass\" = 801000 AND \"FKey_Trans\" > 0 AND \"Reference\" = "
                  "'1001' AND \"FKey_AccountNumber_Credit\" = :bank",
                  {{"h", Value(check)}, {"bank", Value(bank)}}),
            2);
  EXPECT_TRUE(Balances(acme).empty());
  // The first window is destroyed before the check is reopened in a second one.
  f.reset();

  // Opened again, the bills show what the check pays; Void clears it all.
  auto v = OpenChecks(check);
  EXPECT_EQ(v->BillsModel()->rowCount(), 2);
  EXPECT_EQ(v->AmountEdit()->text(), QStringLiteral("150.00"));
  EXPECT_FALSE(v->VoidLabel()->isVisible());
  Prompts().Clear();
  Prompts().AnswerYes();
  // Void asks first. Yes marks the check voided, locks its fields and sets its amount to 0.00.
  v->VoidButton()->click();
  EXPECT_EQ(Prompts().LastText(), text::kConfirmVoid);
  EXPECT_TRUE(v->VoidLabel()->isVisible());
  EXPECT_TRUE(v->MemoEdit()->isReadOnly());
  EXPECT_FALSE(v->PayeeBox()->isEnabled());
  EXPECT_FALSE(v->VoidButton()->isEnabled());
  EXPECT_EQ(v->AmountEdit()->text(), QStringLiteral("0.00"));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*v, "write_checks_void.png"));
  Prompts().AnswerYes();
  v->OkButton()->click();
  EXPECT_FALSE(v->isVisible()) << Prompts().LastText();
  // Saving the void leaves both rows with amount 0 and no bill handle, so both bills are open
  // again at their full balances.
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h AND "
                  "\"Hkey_JournalClass\" = 801999 AND \"Amount\" = 0 AND \"FKey_Trans\" = 0 AND "
                  "\"Reference\" = '1001'",
                  {{"h", Value(check)}}),
            2);
  const auto open = Balances(acme);
  EXPECT_EQ(open, (std::map<std::string, Money>{{"A-100", M("100")}, {"A-200", M("50")}}));
}

TEST_F(CheckWindowsTest, ADistributionCheckToAPayeeTypedInKeepsItsAddressOnTheCheck) {
  auto f = OpenChecks();
  // A payee not in the names: Cancel keeps the field empty, OK adds an other name.
  f->PayeeBox()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), f->PayeeBox()) << Focused();
  Keys(QStringLiteral("Corner Store"));
  // For a payee that is not in the names, No leaves the payee empty with the focus still on the
  // box and writes no name. Yes adds the name and fills in the payee.
  Prompts().AnswerNo();
  Enter();
  EXPECT_EQ(f->Module().mdHeader().FieldByName("hPayee").AsInteger(), 0);
  EXPECT_EQ(QApplication::focusWidget(), f->PayeeBox()) << Focused();
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxName_V1\" WHERE \"Name\" = 'Corner Store'"), 0);
  Prompts().AnswerYes();
  Enter();
  const int64_t payee = Count(
      "SELECT \"Pkey_Names\" FROM \"qxName_V1\" WHERE \"Name\" = 'Corner Store' AND "
      "\"Fkey_NameType\" = 0");
  ASSERT_GT(payee, 0);
  EXPECT_EQ(f->Module().mdHeader().FieldByName("hPayee").AsInteger(), payee);
  // A payee with no bills gets the distribution lines page instead of the bills page.
  EXPECT_EQ(f->Pages()->currentWidget(), f->LinesGrid());

  Tab();
  ASSERT_EQ(QApplication::focusWidget(), f->AmountEdit());
  Keys(QStringLiteral("80"));
  Tab();
  ASSERT_EQ(QApplication::focusWidget(), f->AddressEdit());
  Keys(QStringLiteral("9 Elm Road"));
  // The typed address is held by the module; the name row's address stays empty.
  Tab();  // leaving the box hands the address to the module; the name is not touched
  EXPECT_TRUE(f->Module().AddressChanged());
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                             {{"h", Value(payee)}})
                .AsString(),
            "");
  // A line by keys: Insert starts it, the account typed by number takes the remainder.
  f->LinesGrid()->setFocus();
  // Insert starts a line. The account typed as bare digits is found with its dashes, and the line
  // takes the check's remaining 80.00.
  Press(f->LinesGrid(), Qt::Key_Insert);
  Keys(QStringLiteral("011006100"));
  Enter();
  ASSERT_EQ(f->LinesModel()->rowCount(), 1) << Focused();
  EXPECT_EQ(f->LinesModel()->index(0, 1).data().toString(), QStringLiteral("80.00"));
  EXPECT_EQ(f->LinesModel()->index(0, 0).data().toString(), QStringLiteral("01-100-6100 Supplies"));

  // "To be printed": no bank, no number; off again restores them.
  f->ToBePrintedBox()->click();
  EXPECT_FALSE(f->BankBox()->isVisibleTo(f.get()));
  EXPECT_TRUE(f->ReferenceEdit()->text().isEmpty());
  EXPECT_EQ(f->ReferenceEdit()->placeholderText(), QStringLiteral("<To Be Printed>"));
  EXPECT_TRUE(f->ReferenceEdit()->isReadOnly());
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*f, "write_checks_to_be_printed.png"));
  f->ToBePrintedBox()->click();
  EXPECT_TRUE(f->BankBox()->isVisibleTo(f.get()));
  EXPECT_EQ(f->ReferenceEdit()->text(), QStringLiteral("1"));

  // Saved by Next: the address question, No keeps the address on this check alone.
  Prompts().Clear();
  // No to the address question keeps the new address on this check's own row alone, so the name's
  // address stays empty.
  Prompts().AnswerNo();
  f->NextButton()->click();
  EXPECT_TRUE(Prompts().Saw(text::kAddressChanged));
  const int64_t check = f->Module().LastSaved();
  ASSERT_GT(check, 0);
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                             {{"h", Value(payee)}})
                .AsString(),
            "");
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"AddressChange\" FROM \"qxCheckInfo_V1\" WHERE "
                             "\"hTransaction\" = :h",
                             {{"h", Value(check)}})
                .AsString(),
            "9 Elm Road");
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h AND "
                  "\"Hkey_JournalClass\" = 811000 AND \"Amount\" = 800000",
                  {{"h", Value(check)}}),
            1);
  // The next check offers the next number; Previous shows the saved one with its address.
  EXPECT_EQ(f->ReferenceEdit()->text(), QStringLiteral("2"));
  f->PrevButton()->click();
  EXPECT_EQ(f->Module().ThisTransaction(), check);
  EXPECT_EQ(f->AddressEdit()->toPlainText(), QStringLiteral("9 Elm Road"));

  // Print saves the check and previews its journal.
  f->PrintButton()->click();
  ui::TfrmReportPreview* preview = f->LastPreview();
  ASSERT_NE(preview, nullptr) << Prompts().LastText();
  // The cash disbursements journal of the check's bank and date: its one line.
  EXPECT_EQ(preview->GetReport().Name(), "Cash Disbursements Journal");
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 1);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*preview, "write_checks_print.png"));
  delete preview;
}

TEST_F(CheckWindowsTest, RequiredFieldsInactiveVendorsAndAddEditVendor) {
  AddVendor("Zed Inactive", true);
  auto f = OpenChecks();
  // A check without payee cannot be left.
  Type(f->AmountEdit(), QStringLiteral("25"));
  Prompts().Clear();
  f->NewButton()->click();
  ASSERT_FALSE(Prompts().Entries().empty());
  EXPECT_EQ(Prompts().Entries().back().caption, "Payee");
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\""), 0);

  // An inactive vendor empties both fields.
  f->PayeeBox()->setFocus();
  Keys(QStringLiteral("Zed"));
  Enter();
  // An inactive vendor is refused with its message, and both the payee and the vendor are left
  // empty.
  EXPECT_EQ(Prompts().LastText(), text::kInactiveVendor);
  EXPECT_TRUE(f->PayeeBox()->currentText().isEmpty());
  EXPECT_EQ(f->Module().mdHeader().FieldByName("hVendor").AsInteger(), 0);

  // Add/Edit Vendor: the vendor saved in the list becomes the check's vendor when it closes.
  f->AddEditVendorButton()->click();
  auto* list = qobject_cast<ui::TfrmVendorList*>(f->VendorList());
  ASSERT_NE(list, nullptr);
  const int64_t added = AddVendor("New Supply Co");
  // A vendor offered through the hand-off becomes the check's vendor when the list window closes.
  // processEvents lets that close finish, which also clears the window's pointer to the list.
  f->Module().VendorHandOff().Offer(
      {added, names::kVendorName, std::to_string(added), "New Supply Co", "New Supply Co\nDock 4"});
  list->close();
  QApplication::processEvents();
  EXPECT_EQ(f->VendorList(), nullptr);
  EXPECT_EQ(f->Module().mdHeader().FieldByName("hVendor").AsInteger(), added);
  EXPECT_EQ(f->PayeeBox()->currentText(), QStringLiteral("New Supply Co"));
  EXPECT_EQ(f->Pages()->currentWidget(), f->BillsGrid());
  // Cancel ends the test without saving the check that was built up.
  f->CancelButton()->click();
}

TEST_F(CheckWindowsTest, ChecksInTheClosedPeriodAndClearedChecksAreProtected) {
  journal::JournalPoster poster(Services());
  auto post = [&](const std::string& date, const std::string& ref) {
    journal::PostRequest r;
    r.journalClass = "jeCDCHECK";
    r.date = date;
    r.reference = ref;
    r.control = "01-100-1010";
    r.side = "credit";
    r.lines = {{"01-100-6100", "40", ""}};
    journal::PreparedPosting p;
    EXPECT_TRUE(poster.Prepare(r, p).empty());
    return poster.Post(p);
  };
  // Both checks are posted normally. The first is then moved to a date before the books were
  // closed, and the second is marked as cleared in its transaction info.
  const int64_t old = post("01/05/2026", "900");
  const int64_t cleared = post("01/10/2026", "901");
  {
    // The first check dates from before the books were closed; the second cleared the bank.
    store::WriteScope w(Books());
    Books().Execute(
        "UPDATE \"qxJournal_V1\" SET \"DateOfTransaction\" = '2025-12-10' WHERE "
        "\"Key_Transaction\" = :h",
        {{"h", Value(old)}});
    Books().Execute(
        "INSERT OR REPLACE INTO \"qxJournalTransInfo_V1\" (\"hThisTransaction\", "
        "\"CreditDateCleared\", \"CreditIsCleared\") VALUES (:h, '2026-01-31 00:00:00', 1)",
        {{"h", Value(cleared)}});
    w.Commit();
  }
  auto f = OpenChecks(old);
  // New, Next and Print are each refused with the closed-period message, and the window stays on
  // the old check.
  for (QPushButton* b : {f->NewButton(), f->NextButton(), f->PrintButton()}) {
    Prompts().Clear();
    b->click();
    EXPECT_EQ(Prompts().LastText(), journal::entry_text::kClosedPeriod) << b->text().toStdString();
    EXPECT_EQ(f->Module().ThisTransaction(), old);
  }
  Prompts().Clear();
  // Voiding is refused the same way, so no void mark appears.
  f->VoidButton()->click();
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kClosedPeriod);
  EXPECT_FALSE(f->VoidLabel()->isVisible());
  f->CancelButton()->click();

  auto c = OpenChecks(cleared);
  // A cleared check keeps its header locked but its lines open. Delete is refused, and its one
  // journal row remains.
  EXPECT_FALSE(c->HeaderPanel()->isEnabled());
  EXPECT_TRUE(c->LinesGrid()->isEnabled());
  Prompts().Clear();
  c->DeleteAction()->trigger();
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kCleared);
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h",
                  {{"h", Value(cleared)}}),
            1);
  c->CancelButton()->click();
}

TEST_F(CheckWindowsTest, PayBillsWritesOneToBePrintedCheckPerVendor) {
  const int64_t acme = AddVendor("Acme Paper");
  const int64_t beta = AddVendor("Beta Movers");
  const int64_t a1 = AddBill("Acme Paper", "A-1", "100", Date::Ymd(2026, 3, 1));
  const int64_t a2 = AddBill("Acme Paper", "A-2", "40", Date::Ymd(2026, 3, 5));
  AddBill("Beta Movers", "B-1", "75", Date::Ymd(2026, 2, 20));

  ui::TfrmPayBills p(Services(), &host);
  p.Module().SetClock([] { return Date::Ymd(2026, 6, 15); });
  ASSERT_TRUE(p.ShowForTransaction(0)) << Prompts().LastText();
  p.show();
  QApplication::processEvents();
  EXPECT_EQ(p.windowTitle(), QStringLiteral("Pay Bills"));
  EXPECT_EQ(p.PayDate(), Date::Ymd(2026, 6, 15));
  ui::DatasetModel* m = p.Model();
  // Three open bills sorted by due date, so Beta's single bill comes first. The balance total is
  // 100 + 40 + 75 = 215.00.
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("B-1"));  // by due date
  EXPECT_EQ(p.BalanceTotalLabel()->text(), QStringLiteral("215.00"));
  EXPECT_EQ(p.PayTotalLabel()->text(), QStringLiteral("0.00"));

  // Clicking a title sorts; again reverses.
  QHeaderView* head = p.Grid()->horizontalHeader();
  auto clickTitle = [head](int section) {
    // A press and a release at 5 pixels inside the section and half the header's height, sent to
    // the header's viewport as a real click would be.
    const QPoint at(head->sectionViewportPosition(section) + 5, head->height() / 2);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, at, head->viewport()->mapToGlobal(at), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(head->viewport(), &e);
    }
  };
  clickTitle(3);
  const QString first = m->index(0, 3).data().toString();
  // A second click on the same title reverses the order, so the first of the three rows becomes
  // the last.
  clickTitle(3);
  EXPECT_NE(m->index(0, 3).data().toString(), first);
  EXPECT_EQ(m->index(2, 3).data().toString(), first);

  // Select All, Clear All, then Space on two rows and a double click on the third.
  p.SelectAllButton()->click();
  EXPECT_EQ(p.PayTotalLabel()->text(), QStringLiteral("215.00"));
  p.ClearAllButton()->click();
  EXPECT_EQ(p.PayTotalLabel()->text(), QStringLiteral("0.00"));
  EXPECT_EQ(p.Module().CheckCount(), 0);
  // Space marks the current row and a double click marks the third, so every bill is marked. That
  // gives two checks, one for each vendor.
  for (int row = 0; row < 2; ++row) {
    p.Grid()->setCurrentIndex(m->index(row, 1));
    Press(p.Grid(), Qt::Key_Space, QStringLiteral(" "));
  }
  p.Grid()->setCurrentIndex(m->index(2, 1));
  emit p.Grid()->doubleClicked(m->index(2, 1));
  EXPECT_EQ(m->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(p.PayTotalLabel()->text(), QStringLiteral("215.00"));
  EXPECT_EQ(p.Module().CheckCount(), 2);
  // Unmarking Beta's only bill removes its check; marking it again brings it back.
  const int betaRow = m->index(0, 3).data().toString() == QStringLiteral("B-1")   ? 0
                      : m->index(1, 3).data().toString() == QStringLiteral("B-1") ? 1
                                                                                  : 2;
  p.Grid()->setCurrentIndex(m->index(betaRow, 1));
  // Unmarking Beta's only bill drops its check (2 becomes 1); marking it again brings it back.
  Press(p.Grid(), Qt::Key_Space, QStringLiteral(" "));
  EXPECT_EQ(p.Module().CheckCount(), 1);
  Press(p.Grid(), Qt::Key_Space, QStringLiteral(" "));
  EXPECT_EQ(p.Module().CheckCount(), 2);
  p.SetPayDate(Date::Ymd(2026, 6, 30));
  ASSERT_TRUE(WindowFixture::SaveScreenshot(p, "pay_bills.png"));

  // The filters narrow the list; the marks stay.
  p.DueByBox()->click();
  p.DueByEdit()->setDate(QDate(2026, 2, 28));
  EXPECT_EQ(m->rowCount(), 1);
  p.DueByBox()->click();
  p.VendorFilterBox()->setCurrentIndex(p.VendorFilterBox()->findText(QStringLiteral("Acme Paper")));
  EXPECT_EQ(m->rowCount(), 2);
  p.VendorFilterBox()->setCurrentIndex(0);
  EXPECT_EQ(m->rowCount(), 3);
  EXPECT_EQ(p.Module().CheckCount(), 2);

  // Print asks first; No writes nothing and previews the bills.
  Prompts().Clear();
  Prompts().AnswerNo();
  // Print asks the pay question. No writes nothing and previews all three bills.
  p.PrintButton()->click();
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{std::string(text::kPayTheseBills)});
  ui::TfrmReportPreview* preview = p.LastPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetReport().Source().RowCount(), 3);
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*preview, "pay_bills_print.png"));
  delete preview;
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 801000"), 0);

  Prompts().Clear();
  Prompts().AnswerYes();
  // OK asks the same question once. Yes writes two checks dated on the chosen pay date with an
  // empty number, then closes the window.
  p.OkButton()->click();
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{std::string(text::kPayTheseBills)});
  EXPECT_FALSE(p.isVisible());
  const auto checks = p.Module().PaidChecks();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
                  "\"Hkey_JournalClass\" = 801000 AND \"FKey_AccountNumber_Credit\" = 909999999 "
                  "AND \"Reference\" = '' AND \"DateOfTransaction\" = '2026-06-30'"),
            2);
  // The vendor's one check carries a row for each of its two bills, linked to them.
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Fkey_Name\" = :v AND "
                  "\"FKey_Trans\" IN (:a1, :a2)",
                  {{"v", Value(acme)}, {"a1", Value(a1)}, {"a2", Value(a2)}}),
            2);
  EXPECT_TRUE(Balances(acme).empty());
  EXPECT_TRUE(Balances(beta).empty());
}

TEST_F(CheckWindowsTest, ClosingPayBillsWithMarksAsksTheSameQuestion) {
  AddVendor("Acme Paper");
  AddBill("Acme Paper", "A-1", "100", Date::Ymd(2026, 3, 1));
  // The No case runs first, which the count needs: it counts across both passes, so it gives 0
  // after No and 1 after Yes. SCOPED_TRACE labels failures with the pass.
  for (bool pay : {false, true}) {
    SCOPED_TRACE(pay);
    ui::TfrmPayBills p(Services(), &host);
    ASSERT_TRUE(p.ShowForTransaction(0)) << Prompts().LastText();
    p.show();
    p.SelectAllButton()->click();
    Prompts().Clear();
    Prompts().Answer(pay ? mb::Answer::Yes : mb::Answer::No);
    p.close();
    EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{std::string(text::kPayTheseBills)});
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 801000"),
              pay ? 1 : 0);
  }
}

TEST_F(CheckWindowsTest, TheMainWindowOpensBothScreensAndTheRegisterShowsTheVoidedCheck) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  // No bills: the pay-bills screen does not open.
  Prompts().Clear();
  // With no open bills, Pay Bills is refused with the no-bills message and no window opens.
  w.Invoke("PayBills1");
  EXPECT_EQ(Prompts().LastText(), entry::invoices_due_text::kNoBills);
  EXPECT_EQ(w.FindChild(QStringLiteral("PayBills1")), nullptr);

  const int64_t acme = AddVendor("Acme Paper");
  AddBill("Acme Paper", "A-1", "100", Date::Ymd(2026, 3, 1));
  AddBill("Acme Paper", "A-2", "60", Date::Ymd(2026, 3, 2));
  w.Invoke("CashDisbursements1");
  // A second invoke brings the existing window forward instead of opening another; the loop
  // confirms there is one.
  w.Invoke("CashDisbursements1");  // once only, brought forward
  ui::TfrmWriteChecks* f = ui::OpenWriteChecksWindow(w);
  ASSERT_NE(f, nullptr);
  int windows = 0;
  for (QMdiSubWindow* sub : w.Workspace()->subWindowList())
    if (qobject_cast<ui::TfrmWriteChecks*>(sub->widget())) ++windows;
  EXPECT_EQ(windows, 1);
  Type(f->DateEdit(), QStringLiteral("04/02/2026"));
  // Here the bills are paid through the module instead of the grid: the current bill's source
  // handle, then the next bill's, for 100 + 60 = 160.
  ASSERT_TRUE(f->Module().SetVendor(acme));
  ASSERT_TRUE(f->Module().PayBill(
      f->BillsModel()->Dataset()->FieldByName("hSourceTransaction").AsInteger(), M("100")));
  f->BillsModel()->Dataset()->Next();
  ASSERT_TRUE(f->Module().PayBill(
      f->BillsModel()->Dataset()->FieldByName("hSourceTransaction").AsInteger(), M("60")));
  Prompts().AnswerYes();
  f->OkButton()->click();
  const int64_t check = f->Module().LastSaved();
  ASSERT_GT(check, 0) << Prompts().LastText();
  // A closed window is deleted only later; dispatching the deferred deletes makes the lookup find
  // none.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed window
  EXPECT_EQ(ui::OpenWriteChecksWindow(w), nullptr);

  w.Invoke("ControlAccountsRegister1");
  QMdiSubWindow* sub = w.FindChild(QStringLiteral("ControlAccountsRegister1"));
  ASSERT_NE(sub, nullptr);
  auto* reg = qobject_cast<ui::TfrmRegister*>(sub->widget());
  ASSERT_NE(reg, nullptr);
  reg->AccountBox()->setFocus();
  // The bank account is typed into the register's box and Return loads the register. The check's
  // row is then found by a cell reading 160.00.
  reg->AccountBox()->setEditText(QStringLiteral("01-100-1010"));
  Press(reg->AccountBox(), Qt::Key_Return);
  QTableView* grid = reg->Grid();
  int row = -1;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      if (grid->model()->index(r, c).data().toString() == QStringLiteral("160.00")) row = r;
  ASSERT_GE(row, 0);
  const int rows = grid->model()->rowCount();

  // Enter on the check opens it in the one check window, where it is voided.
  grid->setCurrentIndex(grid->model()->index(row, 0));
  // Enter on the row opens that check in the one check window, where it is voided and saved.
  Press(grid, Qt::Key_Return);
  f = ui::OpenWriteChecksWindow(w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Module().ThisTransaction(), check);
  Prompts().AnswerYes();
  f->VoidButton()->click();
  ASSERT_TRUE(f->Module().IsVoided());
  Prompts().Clear();
  Prompts().AnswerYes();
  f->OkButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{"Do you wish to save your changes?"});
  EXPECT_EQ(Count("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h AND "
                  "\"Hkey_JournalClass\" = 801999 AND \"Amount\" = 0",
                  {{"h", Value(check)}}),
            2);
  // The bank's register, opened again, shows the check with nothing paid.
  sub->close();
  // The old register is deleted before it is invoked again, so the lookup finds the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.Invoke("ControlAccountsRegister1");
  sub = w.FindChild(QStringLiteral("ControlAccountsRegister1"));
  ASSERT_NE(sub, nullptr);
  reg = qobject_cast<ui::TfrmRegister*>(sub->widget());
  reg->AccountBox()->setFocus();
  reg->AccountBox()->setEditText(QStringLiteral("01-100-1010"));
  Press(reg->AccountBox(), Qt::Key_Return);
  grid = reg->Grid();
  // The voided check keeps its row, with number 1 and "CD VOID" in place of the 160.00. Both of
  // the vendor's bills are open again.
  ASSERT_EQ(grid->model()->rowCount(), rows);
  EXPECT_EQ(grid->model()->index(row, 1).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(grid->model()->index(row, 2).data().toString(), QStringLiteral("CD VOID"));
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    EXPECT_NE(grid->model()->index(row, c).data().toString(), QStringLiteral("160.00")) << c;
  ASSERT_TRUE(WindowFixture::SaveScreenshot(*sub, "register_after_void.png"));
  EXPECT_EQ(Balances(acme).size(), 2u);

  // With bills open, Pay Bills opens once.
  w.Invoke("PayBills1");
  // With bills open, a second invoke still leaves a single Pay Bills window.
  w.Invoke("PayBills1");
  EXPECT_NE(w.FindChild(QStringLiteral("PayBills1")), nullptr);
}

}  // namespace
}  // namespace mb::test
