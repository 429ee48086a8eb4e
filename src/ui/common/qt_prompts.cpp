/*
 * Shows the program's message boxes, yes/no questions, a one-line text input and the list of
 * missing required fields as modal Qt dialogs. Each public call builds its dialog over
 * ActiveParent(), turns the text into Qt form with CR LF line ends made into LF, runs it with
 * exec() and maps the clicked Qt button onto the Prompts return type. The caption falls back to
 * title_ when the caller passes none. TfrmTextInput and TfrmMissingRequiredFields are the two
 * custom dialogs; they live only for the length of one call.
 */
#include "ui/common/qt_prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace mb::ui {

namespace {

// An open modal dialog, such as the company wizard, comes first so the box stacks over it and not
// behind it under the main window; with neither, the result is null and the box is a top-level
// window.
QWidget* ActiveParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Texts are written with CR LF line ends; widgets want LF.
QString Shown(std::string_view text) {
  QString s = ToQt(text);
  // CR LF pairs must go before lone CRs: done the other way round, "a\r\nb" would become "a\n\nb",
  // a blank line, instead of "a\nb".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// exec() blocks until the box closes. When it closes with no button clicked, clickedButton() is
// null and the result is NoButton, so YesNo reads it as false, YesNoCancel as Cancel and YesNoAll
// as No.
QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton def) {
  QMessageBox box(icon, caption, text, buttons, ActiveParent());
  box.setDefaultButton(def);
  box.exec();
  return box.standardButton(box.clickedButton());
}

}  // namespace

QString QtPrompts::Caption(std::string_view caption) const {
  // An empty caption, including the default {}, gives the program title passed to the constructor.
  return caption.empty() ? title_ : ToQt(caption);
}

void QtPrompts::Information(std::string_view text, std::string_view caption) {
  Ask(QMessageBox::Information, Caption(caption), Shown(text), QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompts::Warning(std::string_view text, std::string_view caption) {
  Ask(QMessageBox::Warning, Caption(caption), Shown(text), QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompts::Error(std::string_view text, std::string_view caption) {
  Ask(QMessageBox::Critical, Caption(caption), Shown(text), QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompts::YesNo(std::string_view text, std::string_view caption) {
  return Ask(QMessageBox::Question, Caption(caption), Shown(text),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

Answer QtPrompts::YesNoCancel(std::string_view text, std::string_view caption) {
  switch (Ask(QMessageBox::Question, Caption(caption), Shown(text),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

// This set has no Cancel, so anything other than Yes, YesToAll or NoToAll, including closing the
// box with no button, counts as a plain No.
Answer QtPrompts::YesNoAll(std::string_view text, std::string_view caption) {
  switch (Ask(QMessageBox::Question, Caption(caption), Shown(text),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll,
              QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::YesToAll:
      return Answer::YesToAll;
    case QMessageBox::NoToAll:
      return Answer::NoToAll;
    default:
      return Answer::No;
  }
}

// Cancel gives nullopt, so an empty accepted text ("" ) stays distinct from a cancelled dialog.
std::optional<std::string> QtPrompts::InputText(std::string_view caption, std::string_view label,
                                                std::string_view initial, int maxLength) {
  TfrmTextInput dialog(Caption(caption), Shown(label), ToQt(initial), maxLength, ActiveParent());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(dialog.Text());
}

void QtPrompts::MissingRequiredFields(const std::vector<std::string>& captions) {
  TfrmMissingRequiredFields dialog(captions, ActiveParent());
  dialog.exec();
}

// edit_ is created with this as parent, so the dialog owns and deletes it; Text() and Edit() are
// valid only while the dialog lives.
TfrmTextInput::TfrmTextInput(const QString& caption, const QString& label, const QString& initial,
                             int maxLength, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(initial, this)) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("TextInputDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(label, this);
  // No wrapping: the label breaks only at the LF that Shown() put in, so a multi-line label keeps
  // its lines as written.
  text->setWordWrap(false);
  layout->addWidget(text);
  // A limit of 0 or less leaves QLineEdit's own default maximum in place.
  if (maxLength > 0) edit_->setMaxLength(maxLength);
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The initial text is selected, so the first key typed replaces it.
  edit_->selectAll();
  edit_->setFocus();
}

QString TfrmTextInput::Text() const { return edit_->text(); }

// Captions are listed in the order given, each as one row; with no Cancel button the dialog only
// informs.
TfrmMissingRequiredFields::TfrmMissingRequiredFields(const std::vector<std::string>& captions,
                                                     QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Missing Required Fields"));
  setObjectName(QStringLiteral("MissingRequiredFieldsDialog"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("The following fields are required:"), this));
  auto* list = new QListWidget(this);
  list->setObjectName(QStringLiteral("lstFields"));
  for (const auto& c : captions) list->addItem(ToQt(c));
  // NoSelection keeps the list read-only in look as well as use.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace mb::ui
