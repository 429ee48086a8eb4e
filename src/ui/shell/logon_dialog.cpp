/*
 * Implements the log-on and new-password dialogs and the prompt that shows them. On OK both
 * dialogs hand the typed name and password to a caller-supplied attempt and act on its verdict.
 * Accepted closes the dialog accepted, GiveUp closes it rejected, and TryAgain keeps it open. The
 * new-password dialog first checks that the two typed passwords match. QtLogonPrompt runs either
 * dialog modally over the active window and returns whether it was accepted.
 */
#include "ui/shell/logon_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/password_hash.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

namespace {

// Makes a masked line edit with the object name given, so a name can find the box again.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setEchoMode(QLineEdit::Password);
  return e;
}

// Runs the attempt with the typed texts and wipes the copies afterwards.
shell::LogonVerdict RunAttempt(const shell::LogonPrompt::Attempt& attempt, const QString& name,
                               QLineEdit* password) {
  // The attempt gets plain string copies of the name and the password. Only the password's copy is
  // overwritten, after the attempt returns and before the verdict goes back.
  std::string user = FromQt(name);
  std::string secret = FromQt(password->text());
  const shell::LogonVerdict verdict = attempt(user, secret);
  shell::WipeString(secret);
  return verdict;
}

}  // namespace

TfrmLogon::TfrmLogon(shell::LogonPrompt::Attempt attempt, const QString& lastUserName,
                     QWidget* parent)
    : QDialog(parent),
      attempt_(std::move(attempt)),
      user_(new QLineEdit(lastUserName, this)),
      password_(PasswordEdit(this, "edtPassword")) {
  setObjectName(QStringLiteral("LogonDialog"));
  setWindowTitle(QStringLiteral("Log On"));
  user_->setObjectName(QStringLiteral("edtUserName"));
  // The name box takes no more characters than the stored user-name width.
  user_->setMaxLength(shell::kUserNameWidth);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter your user name and password."), this));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&User Name:"), user_);
  form->addRow(QStringLiteral("&Password:"), password_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("btnOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmLogon::Submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  (lastUserName.isEmpty() ? user_ : password_)->setFocus();
}

void TfrmLogon::Submit() {
  // Each verdict clears the password box so the secret does not stay in the widget. TryAgain also
  // puts the cursor back there for the next try.
  switch (RunAttempt(attempt_, user_->text(), password_)) {
    case shell::LogonVerdict::Accepted:
      password_->clear();
      accept();
      break;
    case shell::LogonVerdict::GiveUp:
      password_->clear();
      reject();
      break;
    case shell::LogonVerdict::TryAgain:
      password_->clear();
      password_->setFocus();
      break;
  }
}

TfrmNewPassword::TfrmNewPassword(const QString& caption, const QString& intro,
                                 const QString& fixedUserName, Prompts& prompts,
                                 shell::LogonPrompt::Attempt attempt, QWidget* parent)
    : QDialog(parent),
      prompts_(prompts),
      attempt_(std::move(attempt)),
      fixedUserName_(fixedUserName),
      password_(PasswordEdit(this, "edtPassword")),
      confirm_(PasswordEdit(this, "edtConfirm")) {
  setObjectName(QStringLiteral("NewPasswordDialog"));
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  if (!intro.isEmpty()) {
    auto* text = new QLabel(intro, this);
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  auto* form = new QFormLayout;
  // An empty fixed name gives an editable name box. Otherwise the name is only shown as a label
  // and user_ stays null, which the focus code and Submit test.
  if (fixedUserName.isEmpty()) {
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("edtUserName"));
    user_->setMaxLength(shell::kUserNameWidth);
    form->addRow(QStringLiteral("&User Name:"), user_);
  } else {
    form->addRow(QStringLiteral("User Name:"), new QLabel(fixedUserName, this));
  }
  form->addRow(QStringLiteral("&Password:"), password_);
  form->addRow(QStringLiteral("&Confirm Password:"), confirm_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("btnOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNewPassword::Submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(380);
  // The password boxes were made first; the cursor and the tab order start at the name.
  if (user_) {
    setTabOrder(user_, password_);
    user_->setFocus();
  } else {
    password_->setFocus();
  }
  setTabOrder(password_, confirm_);
}

void TfrmNewPassword::Submit() {
  // When the passwords differ, the attempt is not run: the user is told, and both boxes are
  // emptied for a fresh entry.
  if (password_->text() != confirm_->text()) {
    prompts_.Information("The two passwords do not match.");
    password_->clear();
    confirm_->clear();
    password_->setFocus();
    return;
  }
  // With no name box, the fixed name given at construction is the one tried.
  const QString name = user_ ? user_->text() : fixedUserName_;
  const shell::LogonVerdict verdict = RunAttempt(attempt_, name, password_);
  // On TryAgain both password boxes keep their text and the dialog stays open.
  if (verdict == shell::LogonVerdict::TryAgain) return;
  password_->clear();
  confirm_->clear();
  if (verdict == shell::LogonVerdict::Accepted)
    accept();
  else
    reject();
}

bool QtLogonPrompt::AskLogon(const Attempt& attempt, std::string_view lastUserName) {
  // The dialog's parent is the active window. With none active, the parent is null and the dialog
  // is a top-level window.
  TfrmLogon dialog(attempt, ToQt(lastUserName), QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

// An empty fixed name makes the dialog ask for the administrator's name. The create attempt
// decides whether the entry is taken.
bool QtLogonPrompt::AskFirstAdministrator(const Attempt& create) {
  TfrmNewPassword dialog(
      QStringLiteral("First Administrator"),
      QStringLiteral("No users have been set up yet. Enter the name and password of the first "
                     "user: this user has administrative rights and can add the other users "
                     "with File > Security."),
      QString(), prompts_, create, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace mb::ui
