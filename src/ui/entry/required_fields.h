// TRequiredFields: the fields an entry form will not leave empty.
//
// Each form registers its controls with their captions when it is created. Check gives each
// control its verdict (its text is not empty, then its validator, if any, may change that):
// a control that passes gets its normal colour back, one that fails turns yellow and its
// caption is collected. While disabled the check collects nothing.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace mb::ui {

// The text a control holds (line, combo box, text box, spin box), "" for other widgets.
QString ControlText(const QWidget* control);
// The normal background of an edit: the window colour, or the button-face colour for a
// control whose "tag" property is above 0 (read-only looking fields).
QColor NormalEditColour(const QWidget* control);
void SetEditColour(QWidget* control, const QColor& colour);
inline const QColor kRequiredColour = QColor(Qt::yellow);

class IRequiredFields {
 public:
  // May change the control's verdict.
  using Validator = std::function<void(QWidget* control, bool& passes)>;
  virtual ~IRequiredFields() = default;
  virtual void Add(QWidget* control, const std::string& caption) = 0;
  virtual void Add(QWidget* control, const std::string& caption, Validator validator) = 0;
  virtual void Clear() = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  virtual void Check(std::vector<std::string>& collector) = 0;
};

class TRequiredFields : public IRequiredFields {
 public:
  void Add(QWidget* control, const std::string& caption) override;
  void Add(QWidget* control, const std::string& caption, Validator validator) override;
  void Clear() override { entries_.clear(); }
  void Enable() override { enabled_ = true; }
  void Disable() override { enabled_ = false; }
  bool Enabled() const { return enabled_; }
  void Check(std::vector<std::string>& collector) override;

 private:
  struct Entry {
    QPointer<QWidget> control;
    std::string caption;
    Validator validator;
  };
  std::vector<Entry> entries_;
  bool enabled_ = true;
};

}  // namespace mb::ui
