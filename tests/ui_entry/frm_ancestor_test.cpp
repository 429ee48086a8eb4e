// The entry-form base offscreen, on a small check form over the test check module: OK saves
// after its question, required fields turn yellow and are listed, Ctrl+D asks the delete
// question, Cancel saves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/account_listing.h"
#include "journal_entry/test_checks_module.h"
#include "support/books_fixture.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/field_editors.h"
#include "ui/entry/frm_ancestor.h"

namespace mb::test {
namespace {

namespace text = journal::entry_text;

class FakeHost : public ui::EntryFormHost {
 public:
  // Both overrides only count calls, so a test can check how many times the form asked for a
  // register refresh or a to-do entry; closing child windows and adding to-dos are always allowed.
  void RefreshRegisters() override { ++refreshes; }
  bool CloseAllChildWindows() override { return true; }
  bool CanAddToDo() const override { return true; }
  void AddToDo() override { ++toDos; }
  int refreshes = 0;
  int toDos = 0;
};

// A small check-writing form: header edits and a line grid bound to the test check module's
// datasets, with Check Number and Memo marked required.
class TfrmTestChecks : public ui::TfrmAncestor {
 public:
  TfrmTestChecks(company::CompanyServices& services, ui::EntryFormHost* host,
                 store::MemTable& accounts)
      : TfrmAncestor(services, host, QStringLiteral("Write Checks")) {
    // The clock is fixed at 2026-06-15, so any date the module takes from today comes out the same
    // on every run.
    auto module = std::make_unique<TdmTestChecks>(services);
    module->SetClock([] { return Date::Ymd(2026, 6, 15); });
    // The raw pointer is taken before the unique_ptr is moved into the base, because after
    // SetDataModule the local `module` is empty.
    checks = module.get();
    SetDataModule(std::move(module));
    // One lookup source serves both the bank combo and the grid's account column: rows are matched
    // on hAccount and shown by number and name from the fixture's account list.
    const ui::LookupSource list{.list = &accounts,
                                .keyField = "hAccount",
                                .numberField = "AccountNumberStr",
                                .nameField = "AccountName"};
    // The form layout has no parent here; it is adopted by the vertical layout at addLayout below.
    auto* form = new QFormLayout;
    bank = new ui::DbLookupCombo(Body());
    bank->Bind(checks->header, "hBank", list);
    number = new ui::DbEdit(Body());
    number->Bind(checks->header, "Reference");
    date = new ui::DbDateEdit(Body());
    date->Bind(checks->header, "DateOfTransaction");
    amount = new ui::DbMoneyEdit(Body());
    amount->Bind(checks->header, "Amount");
    payee = new ui::DbEdit(Body());
    payee->Bind(checks->header, "Memo");
    form->addRow(QStringLiteral("Bank Account"), bank);
    form->addRow(QStringLiteral("Check Number"), number);
    form->addRow(QStringLiteral("Date"), date);
    form->addRow(QStringLiteral("Amount"), amount);
    form->addRow(QStringLiteral("Memo"), payee);
    // The first column shows AccountName but edits hAccount through the lookup; the model is
    // parented to the form, so Qt deletes it with the form.
    model = new ui::DatasetModel(checks->lines,
                                 {{.field = "AccountName",
                                   .title = "Account",
                                   .editField = "hAccount",
                                   .lookup = list,
                                   .width = 260},
                                  {.field = "Amount", .width = 90},
                                  {.field = "Description"}},
                                 this);
    grid = new ui::DatasetGrid(Body());
    grid->SetModel(model);
    // Lets the grid append a new line row.
    grid->allowAppend = true;
    auto* layout = new QVBoxLayout(Body());
    layout->addLayout(form);
    layout->addWidget(grid);
    // Sends the form's field errors to the services' prompt object, where the tests' scripted
    // prompts can record them.
    ui::RouteFieldErrors(this, services.GetPrompts());
    // Fields are listed in the order they are added here: the missing-fields test expects the
    // caption "Check Number\nMemo".
    RequiredFields().Add(number, "Check Number");
    RequiredFields().Add(payee, "Memo");
    // Gives the offscreen window a fixed size, so the saved screenshot has the same dimensions on
    // every run.
    resize(560, 420);
  }

  // `checks` is owned by the base form through SetDataModule; the widgets are children of Body()
  // and are deleted by Qt with the form.
  TdmTestChecks* checks;
  ui::DbLookupCombo* bank;
  ui::DbEdit* number;
  ui::DbDateEdit* date;
  ui::DbMoneyEdit* amount;
  ui::DbEdit* payee;
  ui::DatasetModel* model;
  ui::DatasetGrid* grid;
};

// Does what a user's edit does: sets the text, marks it modified the way a keystroke would, then
// commits it to the bound field.
void Type(ui::DbEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setModified(true);
  edit->Commit();
}

// Sends w the two events a real key produces, ShortcutOverride first and then KeyPress, so that
// Ctrl+D and Ctrl+Enter are delivered as if pressed on that widget.
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent over(QEvent::ShortcutOverride, key, mods);
  QApplication::sendEvent(w, &over);
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
}

// Writes the grab to screenshots/entry_form.png under the build directory, creating the folder if
// needed; it returns false when the image cannot be saved.
bool WindowFixtureShot(QWidget& w) {
  auto dir = std::filesystem::path(MIRABOOK_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return w.grab().save(QString::fromStdString((dir / "entry_form.png").string()));
}

class FrmAncestorTest : public BooksFixture, public ::testing::Test {
 protected:
  // Fills accountList from the chart of accounts, with bank control accounts and non-control
  // accounts included, before any form is opened on it.
  FrmAncestorTest() {
    accounts::TqxAccountListing listing(Services().ChartOfAccountsCache(), Books(),
                                        Services().Definitions());
    listing.IncludeBankControlAccounts = true;
    listing.IncludeNonControlAccounts = true;
    // The target table has to be defined before the listing is pointed at it and refreshed.
    accounts::TqxAccountListing::DefineTarget(accountList);
    listing.TargetMemoryData = &accountList;
    listing.Refresh();
  }

  // Opens the form on transaction 0; every test here starts a new check on it. processEvents lets
  // the work queued by show() run before the test touches the window.
  std::unique_ptr<TfrmTestChecks> Open() {
    auto form = std::make_unique<TfrmTestChecks>(Services(), &host, accountList);
    EXPECT_TRUE(form->ShowForTransaction(0));
    form->show();
    QApplication::processEvents();
    return form;
  }
  // A check as the user writes it on the form.
  void Write(TfrmTestChecks& f, const QString& number) {
    // Clears the combo's key, types the bank number and sends Return, so the combo resolves the
    // number to hBank as it would for a user.
    f.bank->ShowKey(Value());
    f.bank->lineEdit()->setText(QStringLiteral("01-100-1010"));
    f.bank->lineEdit()->setModified(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.bank->lineEdit(), &enter);
    Type(f.number, number);
    Type(f.amount, QStringLiteral("100"));
    // The detail line goes in through the module, not through the grid.
    f.checks->AddLine(Account("01-100-6100"));
  }
  // Used as the measure of whether a save wrote anything.
  int64_t JournalRows() {
    return Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  }

  // Fixture members outlive each form, which keeps a pointer to accountList through its lookup
  // source.
  store::MemTable accountList{"accounts"};
  FakeHost host;
};

TEST_F(FrmAncestorTest, OkAsksThenSavesAndCloses) {
  auto f = Open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Write Checks"));
  // Passes whether the Delete action is shown directly or sits in the Edit menu.
  EXPECT_TRUE(f->DeleteAction()->isVisible() ||
              f->EditMenu()->actions().contains(f->DeleteAction()));
  EXPECT_EQ(f->DeleteAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
  EXPECT_FALSE(f->CostAllocationsMenu()->menuAction()->isVisible());  // no allocation window yet
  Write(*f, QStringLiteral("1001"));
  Type(f->payee, QStringLiteral("Office supplies"));
  EXPECT_EQ(f->checks->header.FieldByName("hBank").AsInteger(), Account("01-100-1010"));
  // The 100 typed into the header shows in the line's amount column as 100.00.
  EXPECT_EQ(f->model->index(0, 1).data().toString(), QStringLiteral("100.00"));
  ASSERT_TRUE(WindowFixtureShot(*f));

  // No: nothing happens.
  Prompts().AnswerNo();
  // The answer is No, so the click must leave the journal empty and the window open.
  f->OkButton()->click();
  EXPECT_EQ(JournalRows(), 0);
  EXPECT_TRUE(f->isVisible());
  // Yes: saved, and the window closes.
  Prompts().AnswerYes();
  f->OkButton()->click();
  EXPECT_EQ(Prompts().LastText(), "Do you wish to save your changes?");
  EXPECT_EQ(JournalRows(), 1);
  // Only the save that went through refreshed the registers, so the count is 1, not 2.
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_TRUE(f->ClosingByButton());
  EXPECT_FALSE(f->isVisible());
  // The OK button is enabled again once the save and close have finished.
  EXPECT_TRUE(f->OkButton()->isEnabled());
}

TEST_F(FrmAncestorTest, MissingRequiredFieldsAreListedAndColoured) {
  auto f = Open();
  // An empty check number and a Memo that is never typed leave both required fields missing.
  Write(*f, QString());
  Prompts().Clear();
  // Moving to the next transaction runs the required-field check: one prompt lists the missing
  // captions, the first empty edit turns yellow, and nothing is saved.
  f->NextButton()->click();
  ASSERT_EQ(Prompts().Entries().size(), 1u);
  EXPECT_EQ(Prompts().Entries()[0].kind, ScriptedPrompts::Kind::MissingRequiredFields);
  EXPECT_EQ(Prompts().Entries()[0].caption, "Check Number\nMemo");
  EXPECT_EQ(f->number->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(JournalRows(), 0);
  // Filled in: the next move saves and the colour goes back to normal.
  Type(f->number, QStringLiteral("1002"));
  Type(f->payee, QStringLiteral("Rent"));
  Prompts().Clear();
  f->NextButton()->click();
  EXPECT_TRUE(Prompts().Entries().empty());
  EXPECT_EQ(JournalRows(), 1);
  EXPECT_EQ(f->number->palette().color(QPalette::Base), ui::NormalEditColour(f->number));
  // A blank header leaves without asking or saving.
  f->BlankTransaction() = true;
  Type(f->number, QString());
  f->NextButton()->click();
  EXPECT_TRUE(Prompts().Entries().empty());
  EXPECT_EQ(JournalRows(), 1);
  EXPECT_TRUE(host.BlankTransaction);  // one flag for every entry form
}

TEST_F(FrmAncestorTest, CtrlDAsksTheDeleteQuestionAndCtrlEnterDoesNothing) {
  auto f = Open();
  Write(*f, QStringLiteral("1003"));
  Type(f->payee, QStringLiteral("Rent"));
  // Next saves check 1003 and Prev goes back to it, so a stored transaction is showing before
  // Delete is tried.
  f->NextButton()->click();
  ASSERT_EQ(JournalRows(), 1);
  f->PrevButton()->click();
  ASSERT_GT(f->checks->ThisTransaction(), 0);
  Prompts().Clear();
  Prompts().AnswerNo();
  // Ctrl+D from a header edit asks kConfirmDelete once; the No answer keeps the row.
  Press(f->number, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{std::string(text::kConfirmDelete)});
  EXPECT_EQ(JournalRows(), 1);
  Prompts().AnswerYes();
  // The same shortcut from the grid reaches the Delete action too, and with Yes the check is
  // deleted.
  Press(f->grid, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(JournalRows(), 0);
  // Ctrl+Enter is taken and does nothing: no question, no save.
  Prompts().Clear();
  Press(f->number, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(Prompts().Entries().empty());
  // "&Add To Do" goes to the to-do list.
  f->AddToDoAction()->trigger();
  EXPECT_EQ(host.toDos, 1);
}

TEST_F(FrmAncestorTest, CancelSavesNothingAndClosingAModifiedCheckSavesIt) {
  auto f = Open();
  Write(*f, QStringLiteral("1004"));
  // Cancel hides the form and writes nothing, even though a check was written on it.
  f->CancelButton()->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(JournalRows(), 0);

  auto g = Open();
  Write(*g, QStringLiteral("1005"));
  // Closing a second form that has a modified check saves it: close() succeeds and one row is
  // stored.
  EXPECT_TRUE(g->close());
  EXPECT_EQ(JournalRows(), 1);
}

}  // namespace
}  // namespace mb::test
