/*
 * Carries out the required-field check: a control's text is read according to its widget kind,
 * empty text counts as failing, and an optional validator may overturn that verdict. The control's
 * Base palette colour is then set to yellow or back to its normal colour. Entries are checked in
 * the order they were added, so failing captions are collected in that order.
 */
#include "ui/entry/required_fields.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace mb::ui {

// QDateEdit and the other QAbstractSpinBox kinds give their displayed text. Any widget of an
// unlisted kind gives an empty string, so it fails unless its validator passes it.
QString ControlText(const QWidget* control) {
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(control)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(control)) return t->toPlainText();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(control)) return s->text();
  return {};
}

// A tag above 0 picks the button-face colour; 0, a negative tag or a missing property (toInt gives
// 0) picks Base.
QColor NormalEditColour(const QWidget* control) {
  const QPalette palette = QApplication::palette(control);
  return control->property("tag").toInt() > 0 ? palette.color(QPalette::Button)
                                              : palette.color(QPalette::Base);
}

void SetEditColour(QWidget* control, const QColor& colour) {
  QPalette p = control->palette();
  // When Base already has the colour, setPalette is skipped, so a repeated check with no change
  // does not reset the palette.
  if (p.color(QPalette::Base) == colour) return;
  p.setColor(QPalette::Base, colour);
  control->setPalette(p);
}

void TRequiredFields::Add(QWidget* control, const std::string& caption) {
  Add(control, caption, nullptr);
}

void TRequiredFields::Add(QWidget* control, const std::string& caption, Validator validator) {
  entries_.push_back(Entry{control, caption, std::move(validator)});
}

void TRequiredFields::Check(std::vector<std::string>& collector) {
  // While disabled, no colour changes and no caption is collected.
  if (!enabled_) return;
  for (auto& e : entries_) {
    // The QPointer goes null once its widget is destroyed, so a deleted control is skipped instead
    // of being read.
    if (!e.control) continue;
    bool passes = !ControlText(e.control).isEmpty();
    if (e.validator) e.validator(e.control, passes);
    if (passes) {
      SetEditColour(e.control, NormalEditColour(e.control));
    } else {
      SetEditColour(e.control, kRequiredColour);
      collector.push_back(e.caption);
    }
  }
}

}  // namespace mb::ui
