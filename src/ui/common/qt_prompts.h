// The program's message boxes and questions on screen: the Qt side of mb::Prompts.
//
// Each message is a modal box over the active window with the program's title as caption
// unless a caption is given. Text input is a small dialog whose field holds at most the
// given number of characters. The "Missing Required Fields" dialog lists the captions of
// the empty required fields.
#pragma once

#include <QDialog>
#include <QString>

#include "core/prompts.h"
#include "render/qt_string.h"

class QLineEdit;

namespace mb::ui {

class QtPrompts : public Prompts {
 public:
  explicit QtPrompts(QString title = QStringLiteral("Mirabook Accounting"))
      : title_(std::move(title)) {}

  void Information(std::string_view text, std::string_view caption = {}) override;
  void Warning(std::string_view text, std::string_view caption = {}) override;
  void Error(std::string_view text, std::string_view caption = {}) override;
  bool YesNo(std::string_view text, std::string_view caption = {}) override;
  Answer YesNoCancel(std::string_view text, std::string_view caption = {}) override;
  Answer YesNoAll(std::string_view text, std::string_view caption = {}) override;
  std::optional<std::string> InputText(std::string_view caption, std::string_view label,
                                       std::string_view initial = {}, int maxLength = 0) override;
  void MissingRequiredFields(const std::vector<std::string>& captions) override;

 private:
  QString Caption(std::string_view caption) const;
  QString title_;
};

// A line of text with a caption, a (multi-line) label and a length limit.
class TfrmTextInput : public QDialog {
  Q_OBJECT

 public:
  TfrmTextInput(const QString& caption, const QString& label, const QString& initial, int maxLength,
                QWidget* parent = nullptr);
  QString Text() const;
  QLineEdit* Edit() const { return edit_; }

 private:
  QLineEdit* edit_;
};

class TfrmMissingRequiredFields : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmMissingRequiredFields(const std::vector<std::string>& captions,
                                     QWidget* parent = nullptr);
};

}  // namespace mb::ui
