// Small helpers for driving windows offscreen: typing into a box as a user would, and
// saving a picture of a window when MIRABOOK_SHOTS names a directory.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace mb::test {

// Replaces the box's text by typing it key by key (textEdited and the validators run),
// then leaves the box (editingFinished runs). Return is not pressed: in a dialog it would
// also press the default button.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  if (!edit->text().isEmpty()) QApplication::sendEvent(edit, &del);
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
  emit edit->editingFinished();
}

// Chooses an item of a combo box as a user would (activated runs).
inline void Choose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  box->setCurrentIndex(i);
  emit box->activated(i);
}

inline void Shot(QWidget* w, const std::string& name) {
  const char* dir = std::getenv("MIRABOOK_SHOTS");
  if (!dir || !*dir) return;
  QApplication::processEvents();
  w->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

}  // namespace mb::test
