// "&Calculator": a small pop-up calculator window on shell::Calculator.
#pragma once

#include <QDialog>

#include "shell/calculator.h"

class QLineEdit;

namespace mb::ui {

class TfrmCalculator : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCalculator(QWidget* parent = nullptr);
  QString Display() const;
  // Presses the button showing this text ("7", "+", "=", "C", ...).
  void Press(const QString& button);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();
  shell::Calculator calc_;
  QLineEdit* display_;
};

}  // namespace mb::ui
