// The log-on dialogs: the log-on itself, the first administrator of a new data root, and
// a new password (typed twice).
#pragma once

#include <QDialog>

#include "core/prompts.h"
#include "shell/security.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace mb::ui {

// User name and password. Each OK runs the attempt: Accepted closes the dialog accepted,
// GiveUp closes it rejected, TryAgain clears the password and waits.
class TfrmLogon : public QDialog {
  Q_OBJECT

 public:
  TfrmLogon(shell::LogonPrompt::Attempt attempt, const QString& lastUserName,
            QWidget* parent = nullptr);
  QLineEdit* UserName() const { return user_; }
  QLineEdit* Password() const { return password_; }
  QPushButton* OkButton() const { return ok_; }
  void Submit();

 private:
  shell::LogonPrompt::Attempt attempt_;
  QLineEdit* user_;
  QLineEdit* password_;
  QPushButton* ok_;
};

// A user name (unless fixed) and a password typed twice. Used for the first administrator
// and for a new user or password in the security set-up. Each OK checks that the two
// passwords match, then runs the attempt like TfrmLogon.
class TfrmNewPassword : public QDialog {
  Q_OBJECT

 public:
  // fixedUserName empty: the name is asked for.
  TfrmNewPassword(const QString& caption, const QString& intro, const QString& fixedUserName,
                  Prompts& prompts, shell::LogonPrompt::Attempt attempt, QWidget* parent = nullptr);
  QLineEdit* UserName() const { return user_; }
  QLineEdit* Password() const { return password_; }
  QLineEdit* Confirm() const { return confirm_; }
  QPushButton* OkButton() const { return ok_; }
  void Submit();

 private:
  Prompts& prompts_;
  shell::LogonPrompt::Attempt attempt_;
  QString fixedUserName_;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_;
  QLineEdit* confirm_;
  QPushButton* ok_;
};

// The desktop program's log-on prompt: the dialogs above, modal over the active window.
class QtLogonPrompt : public shell::LogonPrompt {
 public:
  explicit QtLogonPrompt(Prompts& prompts) : prompts_(prompts) {}
  bool AskLogon(const Attempt& attempt, std::string_view lastUserName) override;
  bool AskFirstAdministrator(const Attempt& create) override;

 private:
  Prompts& prompts_;
};

}  // namespace mb::ui
