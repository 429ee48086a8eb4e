/*
 * Implements the modal Books Closing dialog and its menu command. The dialog starts on the date
 * the closing module proposes and shows the last closed date. OK passes the chosen date to the
 * module, and the dialog ends only when the module accepts it. The command runs only with a
 * company open and no child window in the workspace. It builds a fresh module for each run, and an
 * Error thrown by the module or the dialog is shown under the dialog's caption.
 */
#include "ui/banking/books_closing_window.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "ui/common/qt_prompts.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace msg = banking::books_closing_messages;

namespace {

// Dates are converted between the app's Date and QDate field by field, in both directions.
QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }

Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

}  // namespace

TfrmBooksClosing::TfrmBooksClosing(banking::BooksClosing& module, QWidget* parent)
    : QDialog(parent), module_(module) {
  setObjectName(QStringLiteral("TfrmBooksClosing"));
  setWindowTitle(ToQt(msg::kCaption));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(ToQt(msg::kExplanation), this);
  layout->addWidget(text);

  auto* form = new QFormLayout;
  deBooksClose_ = new QDateEdit(ToQDate(module_.Proposed()), this);
  deBooksClose_->setObjectName(QStringLiteral("deBooksClose"));
  deBooksClose_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  deBooksClose_->setCalendarPopup(true);
  auto* asOf = new QLabel(QStringLiteral("Close Books &As Of:"), this);
  asOf->setBuddy(deBooksClose_);
  form->addRow(asOf, deBooksClose_);
  lastClose_ = new QLabel(ToQt(module_.LastClosed().ToUs()), this);
  lastClose_->setObjectName(QStringLiteral("LastCloseDate"));
  form->addRow(QStringLiteral("Last Close Date:"), lastClose_);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnCloseBooks_ = new QPushButton(QStringLiteral("&OK"), this);
  btnCloseBooks_->setObjectName(QStringLiteral("btnCloseBooks"));
  btnCloseBooks_->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  buttons->addWidget(btnCloseBooks_);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(btnCloseBooks_, &QPushButton::clicked, this, [this] { CloseBooks(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  deBooksClose_->setFocus();
}

void TfrmBooksClosing::CloseBooks() {
  // When Close returns false the dialog stays open, so another date can be tried.
  if (module_.Close(FromQDate(deBooksClose_->date()))) accept();
}

void RegisterBooksClosingCommand(CommandRegistry& r) {
  r.Add({.id = "BooksClosing1",
         .menu = std::string(shell::kMenuActivities),
         .caption = "Boo&ks Closing",
         .order = 30},
        [](TfrmMirabookMain& w) {
          // Without an open company the command silently does nothing.
          if (!w.Services().CompanyOpen()) return;
          if (!w.Workspace()->subWindowList().isEmpty()) {
            w.GetPrompts().Information(kCloseFormsFirst, msg::kCaption);
            return;
          }
          try {
            // The module lives on the stack for as long as the modal dialog that holds a reference
            // to it.
            banking::BooksClosing module(w.Services());
            TfrmBooksClosing dialog(module, &w);
            dialog.exec();
          } catch (const Error& e) {
            w.GetPrompts().Error(e.what(), msg::kCaption);
          }
        });
}

}  // namespace mb::ui
