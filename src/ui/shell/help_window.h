// "Help &Topics": the user guide (docs/user-guide.md, built into the program) in a window.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace mb::ui {

class TfrmHelp : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmHelp(QWidget* parent = nullptr);
  QTextBrowser* Browser() const { return browser_; }
  // The guide's Markdown text.
  static QString GuideText();

 private:
  QTextBrowser* browser_;
};

}  // namespace mb::ui
