// The error window: every error that no screen catches ends here. It shows the errors with
// the program's version and a note pad for the user, and can print the report or mail it
// to the support address of the settings ("Support"/"EMail" under the program's registry
// key).
#pragma once

#include <QDialog>

#include <functional>

#include "core/prompts.h"
#include "shell/error_report.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QUrl;

namespace mb::ui {

class TfrmErrorMessage : public QDialog {
  Q_OBJECT

 public:
  // openUrl hands a mailto: address to the desktop (false when no mail program answers).
  TfrmErrorMessage(std::string product, std::string version, std::string supportAddress,
                   Prompts& prompts, std::function<bool(const QUrl&)> openUrl = {},
                   QWidget* parent = nullptr);

  // Adds the error and shows the window modally (unless it is showing already).
  void Report(std::string_view message, std::string_view sender);
  // Adds the error without showing anything.
  void Add(std::string_view message, std::string_view sender);

  const shell::ErrorReport& ReportText() const { return report_; }
  QPlainTextEdit* Note() const { return note_; }
  QPlainTextEdit* Information() const { return information_; }
  QLabel* Heading() const { return heading_; }

  // "Print": the printer dialog, then PrintTo.
  void Print();
  void PrintTo(QPrinter& printer);
  // "EMail".
  void Mail();

  // The sender text for an object: its name, else its class name; "" for none.
  static std::string SenderOf(const QObject* object);

 private:
  shell::ErrorReport report_;
  std::string version_;
  std::string supportAddress_;
  Prompts& prompts_;
  std::function<bool(const QUrl&)> openUrl_;
  QLabel* heading_;
  QPlainTextEdit* information_;
  QPlainTextEdit* note_;
};

}  // namespace mb::ui
