/*
 * A dialog that collects error messages in a shell::ErrorReport, shows them read-only above an
 * editable note, and lets the user print the report or mail it. Report adds a message and runs the
 * dialog modally only when it is not already showing, so errors raised while it is open join the
 * same report. Mail builds a mailto URL from the report and the note and hands it to openUrl_,
 * which defaults to the desktop's handler; if that returns false, the no-mail message is shown.
 */
#include "ui/shell/error_message_window.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/qt_prompts.h"

namespace mb::ui {

TfrmErrorMessage::TfrmErrorMessage(std::string product, std::string version,
                                   std::string supportAddress, Prompts& prompts,
                                   std::function<bool(const QUrl&)> openUrl, QWidget* parent)
    : QDialog(parent),
      report_(std::move(product)),
      version_(std::move(version)),
      supportAddress_(std::move(supportAddress)),
      prompts_(prompts),
      openUrl_(openUrl ? std::move(openUrl) : std::function<bool(const QUrl&)>([](const QUrl& u) {
        // A given opener replaces QDesktopServices; an empty one keeps the desktop default.
        return QDesktopServices::openUrl(u);
      })) {
  setObjectName(QStringLiteral("frmErrorMessage"));
  setWindowTitle(ToQt(report_.Caption()));
  heading_ = new QLabel(ToQt(report_.Heading()), this);
  heading_->setObjectName(QStringLiteral("lblHeading"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  information_ = new QPlainTextEdit(this);
  information_->setObjectName(QStringLiteral("memErrorInfo"));
  information_->setReadOnly(true);
  // With this set, Tab moves focus on instead of being typed into the read-only box.
  information_->setTabChangesFocus(true);
  note_ = new QPlainTextEdit(ToQt(shell::WithLf(shell::ErrorReport::InitialNote())), this);
  note_->setTabChangesFocus(true);  // Tab leads on to the buttons
  note_->setObjectName(QStringLiteral("memNote"));

  // Plain buttons in a row: in a button box, Tab went round Print and EMail only.
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* print = new QPushButton(QStringLiteral("Print"), this);
  auto* mail = new QPushButton(QStringLiteral("EMail"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print);
  buttons->addWidget(mail);
  buttons->addStretch(1);
  buttons->addWidget(close);
  // The Tab order goes from the note through the row from left to right, ending at Close.
  QWidget::setTabOrder(note_, print);
  QWidget::setTabOrder(print, mail);
  QWidget::setTabOrder(mail, close);
  close->setObjectName(QStringLiteral("btnClose"));
  print->setObjectName(QStringLiteral("btnPrint"));
  mail->setObjectName(QStringLiteral("btnEMail"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(print, &QPushButton::clicked, this, &TfrmErrorMessage::Print);
  connect(mail, &QPushButton::clicked, this, &TfrmErrorMessage::Mail);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(information_, 2);
  layout->addWidget(new QLabel(QStringLiteral("Your note:"), this));
  layout->addWidget(note_, 1);
  layout->addLayout(buttons);
  resize(620, 480);
}

// Uses the object name when it is set and the class name otherwise. A null object gives an empty
// sender.
std::string TfrmErrorMessage::SenderOf(const QObject* object) {
  if (!object) return {};
  if (!object->objectName().isEmpty()) return FromQt(object->objectName());
  return object->metaObject()->className();
}

void TfrmErrorMessage::Add(std::string_view message, std::string_view sender) {
  // The whole information text is rebuilt from the report on each Add, so it always shows every
  // message so far.
  report_.Add(message, sender, version_);
  information_->setPlainText(ToQt(shell::WithLf(report_.Information())));
}

void TfrmErrorMessage::Report(std::string_view message, std::string_view sender) {
  Add(message, sender);
  // exec blocks until the dialog closes, and a Report made during that time only appends its
  // message.
  if (!isVisible()) exec();
}

void TfrmErrorMessage::PrintTo(QPrinter& printer) {
  // The title heads the page; below it the note, eighteen hyphens and the errors.
  const QString body = ToQt(shell::WithLf(report_.PrintText(FromQt(note_->toPlainText()))));
  QTextDocument document;
  document.setPlainText(ToQt(shell::kPrintTitle) + QStringLiteral("\n\n") + body);
  document.print(&printer);
}

void TfrmErrorMessage::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // Cancelling the print dialog prints nothing.
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(printer);
}

void TfrmErrorMessage::Mail() {
  const std::string url = report_.MailtoUrl(supportAddress_, FromQt(note_->toPlainText()));
  // StrictMode leaves a malformed URL invalid instead of repairing it.
  if (!openUrl_(QUrl(ToQt(url), QUrl::StrictMode))) prompts_.Information(shell::kNoMailMessage);
}

}  // namespace mb::ui
