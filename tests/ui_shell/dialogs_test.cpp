/*
 * Drives the shell's dialogs offscreen through their public accessors, and checks both what they
 * show and what they write to the stores. Each test builds on WindowFixture, which supplies the
 * services, the security object, screenshots, and Prompts(), a recorder that keeps the texts of
 * messages and replays queued answers. Stored reads one column of company row 1 back from the
 * system database, so a test can see what a dialog saved. Modal dialogs are driven by a zero-delay
 * QTimer callback queued before the blocking call. Once the dialog's event loop runs, the callback
 * finds the active modal widget and clicks through it. The prompt texts are checked after the call
 * returns.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>

#include "ui/common/qt_prompts.h"
#include "ui/shell/calculator_window.h"
#include "ui/shell/company_information_dialog.h"
#include "ui/shell/debug_windows.h"
#include "ui/shell/error_message_window.h"
#include "ui/shell/help_window.h"
#include "ui/shell/logon_dialog.h"
#include "ui/shell/open_organization_dialog.h"
#include "ui/shell/security_dialog.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

class DialogsTest : public WindowFixture, public ::testing::Test {
 protected:
  // Quotes the column name as an identifier, so names with spaces such as "Phone Number" or
  // "Federal ID Number" can be read. An empty value is how later tests see that nothing was saved.
  Value Stored(const char* field) {
    return Services().SystemDb().ScalarValue(std::string("SELECT \"") + field +
                                             "\" FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = 1");
  }
};

// The callback runs inside LogOnWithDialog's modal loop. The first OK, with a wrong password, must
// leave the same dialog open with its password box cleared. The second OK, with the right
// password, lets the call return true.
TEST_F(DialogsTest, TheLogonDialogRefusesAWrongPasswordAndAcceptsTheRightOne) {
  ui::QtLogonPrompt prompt(Prompts());
  bool stayedOpen = false;
  // Zero delay means the callback fires only once the dialog's own event loop is running; before
  // that there is no active modal widget to find.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ui::TfrmLogon*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->UserName()->setText(QStringLiteral("bob"));
    dialog->Password()->setText(QStringLiteral("wrong"));
    dialog->OkButton()->click();
    // This is read right after the refused click, so it records whether the dialog kept itself
    // shown for the retry.
    stayedOpen = dialog->isVisible();
    EXPECT_TRUE(dialog->Password()->text().isEmpty());
    dialog->Password()->setText(QStringLiteral("bob-pass"));
    dialog->OkButton()->click();
  });
  EXPECT_TRUE(security.LogOnWithDialog(prompt));
  EXPECT_TRUE(stayedOpen);
  // Exactly one message is recorded, the refusal, so the accepted password raised none.
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{std::string(shell::kLogonRefused)});
  EXPECT_EQ(security.Current().name, "bob");
  EXPECT_EQ(security.Store().UserById(bobId)->accessCount, 1);

  // Cancel fails the log-on.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  // Closing the window acts as Cancel, so LogOnWithDialog returns false rather than asking again.
  EXPECT_FALSE(security.LogOnWithDialog(prompt));
}

// With no users yet, the log-on path shows TfrmNewPassword instead of TfrmLogon, and the user
// created there becomes an administrator.
TEST_F(DialogsTest, TheFirstAdministratorTypesThePasswordTwice) {
  // A fresh data root: no users yet.
  CompanyFixture fresh;
  // Security takes a callable that returns the database reference rather than the database itself;
  // here it returns the fresh fixture's system database.
  shell::Security sec([&]() -> store::Database& { return fresh.Services().SystemDb(); },
                      fresh.Prompts(), "t");
  ui::QtLogonPrompt prompt(fresh.Prompts());
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ui::TfrmNewPassword*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Typing starts at the name and Tab goes on to the password.
    EXPECT_EQ(dialog->focusWidget(), dialog->UserName());
    EXPECT_EQ(dialog->UserName()->nextInFocusChain(), dialog->Password());
    dialog->UserName()->setText(QStringLiteral("Pat"));
    dialog->Password()->setText(QStringLiteral("pat-password"));
    // The confirm box differs by one letter, so the first OK must be refused with the mismatch
    // message and the dialog must stay up for the corrected second OK.
    dialog->Confirm()->setText(QStringLiteral("pat-passwXrd"));
    dialog->OkButton()->click();
    dialog->Password()->setText(QStringLiteral("pat-password"));
    dialog->Confirm()->setText(QStringLiteral("pat-password"));
    dialog->OkButton()->click();
  });
  ASSERT_TRUE(sec.LogOnWithDialog(prompt));
  EXPECT_EQ(fresh.Prompts().Texts(), std::vector<std::string>{"The two passwords do not match."});
  EXPECT_TRUE(sec.Current().administrator);
  const auto dialogShot = ScreenshotDir() / "logon_dialog.png";
  // This log-on dialog is built only to be shown and saved as a screenshot; its verdict function
  // always answers GiveUp and nothing is clicked.
  ui::TfrmLogon shown(
      [](const std::string&, const std::string&) { return shell::LogonVerdict::GiveUp; },
      QStringLiteral("Pat"));
  shown.show();
  EXPECT_TRUE(shown.grab().save(QString::fromStdString(dialogShot.string())));
}

TEST_F(DialogsTest, OpenOrganizationShowsTheChosenRowsDetails) {
  Create("River Trust");
  const auto companies = Services().ListCompanies();
  ASSERT_EQ(companies.size(), 2u);
  // No timer is queued here, so Choose with a one-entry list has to return that entry's handle
  // without waiting on the user.
  EXPECT_EQ(ui::TfrmOpenOrganization::Choose(nullptr, {companies[1]}), companies[1].handle);
  ui::TfrmOpenOrganization dialog(companies);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Organization"));
  EXPECT_EQ(dialog.OpenButton()->text(), QStringLiteral("&Open Organization"));
  // Selecting row 1 must refresh the sub-directory and books-closed labels, and Chosen, from the
  // second company returned by ListCompanies.
  dialog.List()->setCurrentRow(1);
  EXPECT_EQ(dialog.SubDirectoryShown(), QString::fromStdString(companies[1].subDirectory));
  EXPECT_EQ(dialog.BooksClosedShown(), QString::fromStdString(companies[1].booksClosed.ToUs()));
  EXPECT_EQ(dialog.Chosen(), companies[1].handle);
  // Enter in the list chooses the row.
  dialog.open();
  emit dialog.List()->itemActivated(dialog.List()->item(1));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Two dialogs are used in turn. The first sits in its own scope, so it is gone before the stored
// values are read, and it saves on OK. The second receives a callback, and on reject it asks
// whether to save.
TEST_F(DialogsTest, CompanyInformationSavesOnOkAndAsksOnCancel) {
  {
    // An empty callback leaves the opening balance button disabled; the second dialog below passes
    // a non-empty one and the button is enabled.
    ui::TfrmCompanyInformation dialog(Services(), {});
    EXPECT_EQ(dialog.Tabs()->count(), 2);
    EXPECT_EQ(dialog.Tabs()->tabText(0), QStringLiteral("Company Information"));
    EXPECT_EQ(dialog.Tabs()->tabText(1), QStringLiteral("Account Information"));
    EXPECT_FALSE(dialog.OpeningBalanceButton()->isEnabled());
    EXPECT_EQ(dialog.Edit("State")->maxLength(), 2);
    dialog.show();
    const auto shot = ScreenshotDir() / "company_information.png";
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(shot.string())));
    dialog.Edit("Address")->setText(QStringLiteral("12 Elm Street"));
    // On OK the auto-decimal box goes to the registry as DecimalPreference rather than to the
    // company row. The read below defaults to false, so it only passes if the value was written as
    // true.
    dialog.AutoDecimal()->setChecked(true);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Stored("Address").AsString(), "12 Elm Street");
  EXPECT_TRUE(
      GetRegistry().ReadBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", false));

  ui::TfrmCompanyInformation dialog(Services(), [] {});
  EXPECT_TRUE(dialog.OpeningBalanceButton()->isEnabled());  // once that screen exists
  dialog.Edit("City")->setText(QStringLiteral("Salem"));
  Prompts().Clear();
  // The queued No answers the save question that reject raises, which discards the City edit.
  Prompts().AnswerNo();
  dialog.reject();
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{"Do you want to save your changes?"});
  EXPECT_TRUE(Stored("City").IsEmpty());
}

TEST_F(DialogsTest, SecuritySetUpChangesRightsAndListsTheLabels) {
  // The security dialog works on the logged-on session, so alice logs on before it is built.
  ASSERT_EQ(security.LogOn("alice", "alice-pw"), shell::LogonResult::Ok);
  ui::TfrmSecurity dialog(security, Prompts(), false);
  // Each of the 27 rows pairs a label letter in column 0 with the caption of the command it guards
  // in column 1; row 11 is label M.
  EXPECT_EQ(dialog.LabelsTable()->rowCount(), 27);
  EXPECT_EQ(dialog.LabelsTable()->item(11, 0)->text(), QStringLiteral("M"));
  // Commands by their captions, not by the names of the menu items.
  EXPECT_EQ(dialog.LabelsTable()->item(11, 1)->text(), QStringLiteral("Cash Disbursements"));
  EXPECT_EQ(dialog.LabelsTable()->item(0, 1)->text(), QStringLiteral("Setup Wizard"));
  EXPECT_EQ(dialog.UsersTable()->rowCount(), 2);
  dialog.SelectUser(QStringLiteral("bob"));
  QListWidget* rights = dialog.UserRights();
  // Rights are matched by the label letter kept under Qt::UserRole rather than by their shown
  // text.
  for (int i = 0; i < rights->count(); ++i)
    if (rights->item(i)->data(Qt::UserRole).toChar() == QLatin1Char('M'))
      rights->item(i)->setCheckState(Qt::Checked);
  dialog.SaveUserButton()->click();
  // bob's existing '?' label is kept and M follows it, giving "?M".
  EXPECT_EQ(security.Store().UserById(bobId)->labels, "?M");

  // The last administrator keeps the rights.
  dialog.SelectUser(QStringLiteral("alice"));
  // alice is the only administrator, so clearing her flag and saving must be refused.
  dialog.UserAdministrator()->setChecked(false);
  dialog.SaveUserButton()->click();
  EXPECT_EQ(Prompts().LastText(), std::string(shell::kLastAdministrator));
  EXPECT_TRUE(security.Store().UserById(aliceId)->administrator);

  // AnswerText queues the reply to the group-name question AddGroup asks, so no dialog needs
  // driving.
  Prompts().AnswerText("Clerks");
  dialog.AddGroup();
  EXPECT_TRUE(security.Store().FindGroup("Clerks").has_value());
  dialog.show();
  const auto shot = ScreenshotDir() / "security_dialog.png";
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString(shot.string())));
}

// A new user's name, initials and rights are not lost by clicking another user: the
// window asks, Cancel stays with the edits, No drops them, Yes saves them.
TEST_F(DialogsTest, SecurityAsksBeforeLeavingAnEditedUser) {
  ASSERT_EQ(security.LogOn("alice", "alice-pw"), shell::LogonResult::Ok);
  ui::TfrmSecurity dialog(security, Prompts(), false);
  dialog.show();
  // The timer answers the Add User dialog that AddUser opens modally; the passwords match, so one
  // OK creates carol.
  QTimer::singleShot(0, [] {
    auto* add = qobject_cast<ui::TfrmNewPassword*>(QApplication::activeModalWidget());
    ASSERT_NE(add, nullptr);
    add->UserName()->setText(QStringLiteral("carol"));
    add->Password()->setText(QStringLiteral("carol-password"));
    add->Confirm()->setText(QStringLiteral("carol-password"));
    add->OkButton()->click();
  });
  dialog.AddUser();
  const auto carol = security.Store().FindUser("carol");
  ASSERT_TRUE(carol.has_value());
  QTableWidget* users = dialog.UsersTable();
  ASSERT_EQ(users->item(users->currentRow(), 0)->text(), QStringLiteral("carol"));
  // otherRow is any row that is not carol's: row 1 when carol is row 0, otherwise row 0. This
  // needs at least two users in the table.
  int carolRow = users->currentRow(), otherRow = carolRow == 0 ? 1 : 0;

  // Changes the full name, the initials and the L right. textEdited is emitted by hand because
  // setText does not emit it, and UserModified must be true afterwards.
  const auto edit = [&] {
    auto* fullName = dialog.findChild<QLineEdit*>(QStringLiteral("edtFullName"));
    auto* initials = dialog.findChild<QLineEdit*>(QStringLiteral("edtInitials"));
    fullName->setText(QStringLiteral("Carol Jones"));
    emit fullName->textEdited(fullName->text());
    initials->setText(QStringLiteral("CJ"));
    emit initials->textEdited(initials->text());
    QListWidget* rights = dialog.UserRights();
    for (int i = 0; i < rights->count(); ++i)
      if (rights->item(i)->data(Qt::UserRole).toChar() == QLatin1Char('L'))
        rights->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog.UserModified());
  };
  // Selecting a cell in another row and then processing events lets the dialog's row-change
  // handling ask its question before the checks run.
  const auto click = [&](int row) {
    users->setCurrentCell(row, 1);
    QApplication::processEvents();
  };
  edit();
  SaveScreenshot(dialog, "security_edited_user.png");

  Prompts().Clear();
  // Cancel must keep the selection on carol's row, with the typed name still shown and still
  // marked modified.
  Prompts().Answer(Answer::Cancel);
  click(otherRow);
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{"Do you want to save your changes?"});
  EXPECT_EQ(users->currentRow(), carolRow);
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtFullName"))->text(),
            QStringLiteral("Carol Jones"));
  EXPECT_TRUE(dialog.UserModified());

  // No moves to the other row and drops the edits, so carol's stored full name stays empty.
  Prompts().AnswerNo();
  click(otherRow);
  EXPECT_NE(users->item(users->currentRow(), 0)->text(), QStringLiteral("carol"));
  EXPECT_TRUE(security.Store().UserById(carol->id)->fullName.empty());

  dialog.SelectUser(QStringLiteral("carol"));
  carolRow = users->currentRow();
  edit();
  // Yes saves before moving, so the stored name, initials and labels become those typed, and the
  // modified flag clears.
  Prompts().AnswerYes();
  click(otherRow);
  const auto saved = security.Store().UserById(carol->id);
  EXPECT_EQ(saved->fullName, "Carol Jones");
  EXPECT_EQ(saved->initials, "CJ");
  EXPECT_EQ(saved->labels, "L");
  EXPECT_NE(users->item(users->currentRow(), 0)->text(), QStringLiteral("carol"));
  EXPECT_FALSE(dialog.UserModified());

  // Closing with edits asks too.
  dialog.SelectUser(QStringLiteral("carol"));
  edit();
  Prompts().Clear();
  Prompts().Answer(Answer::Cancel);
  // Cancel on the save question, when closing, keeps the dialog shown.
  dialog.reject();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Prompts().Texts(), std::vector<std::string>{"Do you want to save your changes?"});
}

// Phone and tax numbers typed with their separators keep every digit; a state name that
// does not fit is refused by name, and nothing is written.
TEST_F(DialogsTest, CompanyInformationKeepsEveryDigit) {
  ui::TfrmCompanyInformation dialog(Services(), {});
  EXPECT_GE(dialog.Edit("Phone Number")->maxLength(), 14);  // room for "(503) 555-0100"
  EXPECT_EQ(dialog.Edit("State")->maxLength(), 2);
  dialog.Edit("Phone Number")->setText(QStringLiteral("503-555-0100"));
  dialog.Edit("Federal ID Number")->setText(QStringLiteral("93-1234567"));
  dialog.Edit("Zip")->setText(QStringLiteral("97301-1234"));
  // The tab character in City makes OK fail, so the first click stores nothing, not even the valid
  // phone number.
  dialog.Edit("City")->setText(QStringLiteral("Salem\tOR"));
  dialog.OkButton()->click();
  EXPECT_EQ(Prompts().Texts(),
            std::vector<std::string>{"City may not contain control characters."});
  // Either the dialog still being shown or its result not being Accepted counts as a refusal, so
  // the check does not depend on how the dialog stays open.
  EXPECT_TRUE(dialog.isVisible() || dialog.result() != QDialog::Accepted);
  EXPECT_TRUE(Stored("Phone Number").IsEmpty());
  dialog.Edit("City")->setText(QStringLiteral("Salem"));
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The phone and federal ID are stored with their separators removed ("503-555-0100" becomes
  // "5035550100"), while the zip keeps its dash.
  EXPECT_EQ(Stored("Phone Number").AsString(), "5035550100");
  EXPECT_EQ(Stored("Federal ID Number").AsString(), "931234567");
  EXPECT_EQ(Stored("Zip").AsString(), "97301-1234");
}

TEST_F(DialogsTest, TheErrorWindowPrintsAndMailsTheReport) {
  QUrl mailed;
  bool mailWorks = false;
  // The mail callback records the URL it is given and returns mailWorks. With false, Mail shows
  // the no-mail message; with true, it shows nothing.
  ui::TfrmErrorMessage errors("Mirabook Accounting", "1.0.2", "help@example.org", Prompts(),
                              [&](const QUrl& url) {
                                mailed = url;
                                return mailWorks;
                              });
  // Add takes the message and the sender's name. The information box joins them with the version
  // and a dashed separator line, one item per line.
  errors.Add("Disk full", "btnSave");
  EXPECT_EQ(errors.windowTitle(), QStringLiteral("Mirabook Accounting Error Detected"));
  EXPECT_EQ(errors.Heading()->text(),
            QStringLiteral("Mirabook Accounting has detected the following error:"));
  EXPECT_EQ(
      errors.Information()->toPlainText(),
      QStringLiteral("Disk full\nError sent by btnSave\nVersion 1.0.2\n--------------------\n"));
  EXPECT_TRUE(errors.Note()->toPlainText().startsWith(QStringLiteral("Contact Information:")));

  errors.Mail();
  EXPECT_EQ(Prompts().LastText(), std::string(shell::kNoMailMessage));
  EXPECT_TRUE(
      mailed.toString().startsWith(QStringLiteral("mailto:help@example.org?subject=Error")));
  mailWorks = true;
  Prompts().Clear();
  errors.Mail();
  EXPECT_TRUE(Prompts().Entries().empty());

  TempDir dir;
  // Printing to a PDF file exercises PrintTo without a printer; a file over 500 bytes is taken as
  // a non-empty document.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "error.pdf").string()));
  errors.PrintTo(printer);
  EXPECT_GT(std::filesystem::file_size(dir / "error.pdf"), 500u);
  QLabel label;
  // SenderOf gives the class name while the object has no name, the object name once one is set,
  // and an empty string for null.
  EXPECT_EQ(ui::TfrmErrorMessage::SenderOf(&label), "QLabel");
  label.setObjectName(QStringLiteral("lblTotal"));
  EXPECT_EQ(ui::TfrmErrorMessage::SenderOf(&label), "lblTotal");
  EXPECT_EQ(ui::TfrmErrorMessage::SenderOf(nullptr), "");
}

TEST_F(DialogsTest, TheSqlWindowRunsOnlySelectStatements) {
  // count reads the table straight from the company database, so the final check shows the refused
  // DELETE removed no rows.
  const auto count = [&] {
    return Services().CompanyDb().ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger();
  };
  const int64_t accounts = count();
  ui::TfrmSql sql(Services().CompanyDirectory(), Prompts());
  sql.Editor()->setPlainText(QStringLiteral("DELETE FROM \"qxCOAInfo_V1\""));
  EXPECT_FALSE(sql.Run());
  EXPECT_EQ(Prompts().LastText(), "Only SELECT statements can be run here.");
  sql.Editor()->setPlainText(QStringLiteral("SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\""));
  ASSERT_TRUE(sql.Run());
  EXPECT_EQ(sql.Model()->rowCount(), accounts);
  // A SELECT on an unknown table fails in the database; Run returns false and the message passed
  // on names the table.
  sql.Editor()->setPlainText(QStringLiteral("SELECT nothing FROM nowhere"));
  EXPECT_FALSE(sql.Run());
  EXPECT_NE(Prompts().LastText().find("nowhere"), std::string::npos) << Prompts().LastText();
  EXPECT_EQ(count(), accounts);
}

TEST_F(DialogsTest, PromptDialogsShowTheirTexts) {
  // Each required field name becomes one row of lstFields, in the order given.
  ui::TfrmMissingRequiredFields missing({"Payee", "Amount"});
  EXPECT_EQ(missing.windowTitle(), QStringLiteral("Missing Required Fields"));
  auto* list = missing.findChild<QListWidget*>(QStringLiteral("lstFields"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("Amount"));
  // The "Select Subdirectory" question takes at most 8 characters.
  ui::TfrmTextInput input(QStringLiteral("Select Subdirectory"),
                          QStringLiteral("Mirabook cannot locate"), QStringLiteral("HOPEHOUS"), 8);
  // The last constructor argument caps the length, so the ten typed letters read back as the first
  // eight.
  input.Edit()->setText(QStringLiteral("ABCDEFGHIJ"));
  EXPECT_EQ(input.Text(), QStringLiteral("ABCDEFGH"));
}

// A warning shows the warning icon and an error the error icon.
TEST_F(DialogsTest, MessageBoxesUseTheIconOfTheirKind) {
  // Uses real QtPrompts instead of the fixture's recorder, so real message boxes appear. iconOf
  // queues a timer that reads the icon of the active box and accepts it, then runs the call that
  // blocks until then.
  ui::QtPrompts prompts;
  const auto iconOf = [&](const std::function<void()>& show) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // With no message box active, the icon stays NoIcon, and the expectation fails instead of
      // the callback dereferencing null.
      if (!box) return;
      icon = box->icon();
      box->accept();
    });
    show();
    return icon;
  };
  EXPECT_EQ(iconOf([&] { prompts.Warning("Careful"); }), QMessageBox::Warning);
  EXPECT_EQ(iconOf([&] { prompts.Error("Broken"); }), QMessageBox::Critical);
  EXPECT_EQ(iconOf([&] { prompts.Information("Done"); }), QMessageBox::Information);
}

TEST_F(DialogsTest, CalculatorAndHelp) {
  ui::TfrmCalculator calc;
  // The keys 1, 2, +, 3, = must give 12 + 3 = 15, so consecutive digits build one number before
  // the operator.
  for (const char* key : {"1", "2", "+", "3", "="}) calc.Press(QString::fromLatin1(key));
  EXPECT_EQ(calc.Display(), QStringLiteral("15"));
  ui::TfrmHelp help;
  // GuideText is static; the text must open with a "# " heading, and the browser must show the
  // part about logging on.
  EXPECT_TRUE(ui::TfrmHelp::GuideText().startsWith(QStringLiteral("# Mirabook Accounting")));
  EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("Logging on")));
  help.show();
  EXPECT_TRUE(
      help.grab().save(QString::fromStdString((ScreenshotDir() / "help_window.png").string())));
}

}  // namespace
}  // namespace mb::test
