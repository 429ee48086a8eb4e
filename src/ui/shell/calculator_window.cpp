/*
 * A pop-up calculator dialog that draws its button grid from one table and passes every button
 * click, Press call and typed key to shell::Calculator as a one-character key code. After each key
 * it copies the calculator's display text into a read-only line edit. The table is the one place
 * that ties a caption to a key code and a grid cell, and Press finds buttons by looking up their
 * captions there.
 */
#include "ui/shell/calculator_window.h"
#include "render/qt_string.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace mb::ui {

namespace {

struct Button {
  const char* text;
  char key;
  int row, column;
};

// Grid rows are shifted down by one when placed, because row 0 holds the display. The key codes
// for the non-digit buttons are the ones calc_.Key receives.
constexpr Button kButtons[] = {
    {"C", 'C', 0, 0}, {"CE", 'E', 0, 1},       {"\xe2\x86\x90", '\b', 0, 2},
    {"/", '/', 0, 3}, {"7", '7', 1, 0},        {"8", '8', 1, 1},
    {"9", '9', 1, 2}, {"*", '*', 1, 3},        {"4", '4', 2, 0},
    {"5", '5', 2, 1}, {"6", '6', 2, 2},        {"-", '-', 2, 3},
    {"1", '1', 3, 0}, {"2", '2', 3, 1},        {"3", '3', 3, 2},
    {"+", '+', 3, 3}, {"\xc2\xb1", 'n', 4, 0}, {"0", '0', 4, 1},
    {".", '.', 4, 2}, {"=", '=', 4, 3},        {"%", '%', 5, 3},
};

}  // namespace

TfrmCalculator::TfrmCalculator(QWidget* parent) : QDialog(parent), display_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("CalculatorWindow"));
  setWindowTitle(QStringLiteral("Calculator"));
  setWindowFlag(Qt::Tool);
  display_->setReadOnly(true);
  display_->setAlignment(Qt::AlignRight);
  display_->setObjectName(QStringLiteral("edtDisplay"));
  QFont big = display_->font();
  big.setPointSize(big.pointSize() + 4);
  display_->setFont(big);
  auto* grid = new QGridLayout(this);
  grid->addWidget(display_, 0, 0, 1, 4);
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(ToQt(b.text), this);
    // With NoFocus, a click leaves keyboard focus on the dialog, so keyPressEvent keeps getting
    // typed keys and Return is not taken by a focused button.
    button->setFocusPolicy(Qt::NoFocus);
    const char key = b.key;
    connect(button, &QPushButton::clicked, this, [this, key] {
      calc_.Key(key);
      Refresh();
    });
    grid->addWidget(button, b.row + 1, b.column);
  }
  Refresh();
}

QString TfrmCalculator::Display() const { return display_->text(); }

// Text that matches no caption does nothing.
void TfrmCalculator::Press(const QString& text) {
  for (const auto& b : kButtons) {
    if (ToQt(b.text) == text) {
      calc_.Key(b.key);
      Refresh();
      return;
    }
  }
}

void TfrmCalculator::keyPressEvent(QKeyEvent* event) {
  char key = 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = '=';
      break;
    case Qt::Key_Backspace:
      key = '\b';
      break;
    case Qt::Key_Delete:
      key = 'E';
      break;
    case Qt::Key_Escape:
      key = 'C';
      break;
    default:
      // Any other key that gives one character is passed as its Latin-1 byte. A character outside
      // Latin-1 becomes 0 and is ignored.
      if (event->text().size() == 1) key = event->text().at(0).toLatin1();
  }
  // Keys without a code, and keys that calc_.Key turns down, go on to QDialog's own handling.
  if (key && calc_.Key(key)) {
    Refresh();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmCalculator::Refresh() { display_->setText(ToQt(calc_.Display())); }

}  // namespace mb::ui
