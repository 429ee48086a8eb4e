// Editors bound to one field of a dataset: text, memo, date, amount, check box and a
// lookup box over a list.
//
// Each shows the field's value on the dataset's current row and follows the dataset (a
// move, a load, a change made by the data module). What the user enters goes through the
// dataset: the dataset is put into edit state and the field is set through Field::SetText
// (the amount boxes thereby get the data module's automatic decimal point) or Field::Set,
// so every rule and message stays in the data module. A refused value is reported through
// the editor's onError (default: an error box). Text that can never be stored (not a date,
// an amount below cents, control characters) is refused before it reaches the field, with
// a message naming the field, and stays in the editor for correcting; a value the data
// module refuses is replaced by the field's value again. A text editor holds at most the
// field's width and says so when typing reaches it.
//
// The dataset may go away before its editors; they then show nothing and are disabled.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <string>

#include "store/dataset.h"
#include "ui/common/lookup_box.h"

namespace mb {
class Prompts;
}

namespace mb::ui {

// The connection of one editor to one field.
class FieldLink {
 public:
  // refresh is called with the index of the field that changed, or -1 for "anything".
  explicit FieldLink(std::function<void(int changedField)> refresh);
  ~FieldLink();
  FieldLink(const FieldLink&) = delete;
  FieldLink& operator=(const FieldLink&) = delete;

  void Bind(store::Dataset* dataset, std::string fieldName);
  store::Dataset* Dataset() const { return dataset_; }
  const std::string& FieldName() const { return fieldName_; }
  // Null when unbound, the dataset is closed or lacks the field.
  store::Field* Field() const;
  // The value on the current row (empty when there is none).
  Value Get() const;
  // The user may change the value.
  bool Editable() const;
  // Puts the dataset into edit state and runs apply on the field; a refusal is reported
  // (silently for an abort) and false returned.
  bool Apply(const std::function<void(store::Field&)>& apply);
  void Report(const std::string& message) const;
  // The name messages give the field: the caption set here, else the field's display
  // label, else its name.
  std::string Caption() const;
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  std::function<void(const std::string& message)> onError;

 private:
  std::function<void(int)> refresh_;
  store::Dataset* dataset_ = nullptr;
  std::string fieldName_;
  std::string caption_;
  int observer_ = 0;
};

// Makes a box read-only and lets it look so (the window's colour behind its text), or
// editable with the usual look again.
void MarkReadOnly(QLineEdit* edit, bool readOnly);

// Points every bound editor among a widget's children at one set of prompts.
void RouteFieldErrors(QWidget* root, Prompts& prompts);

// A line of text (any field kind).
class DbEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit DbEdit(QWidget* parent = nullptr);
  void Bind(store::Dataset& dataset, const std::string& fieldName);
  FieldLink& Link() { return link_; }
  // Stores what was typed now (also done when the box is left or Enter is pressed).
  bool Commit();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  virtual QString ShownText(const store::Field& f, const Value& v) const;
  virtual QString EditingText(const store::Field& f, const Value& v) const;
  void ShowValue();

  FieldLink link_;

 private:
  void Refresh(int changedField);
  // Tells that the box is full when typing or pasting would go past its width.
  void HintWidth(const QString& adding);
  bool reporting_ = false;
};

// A date, typed as mm/dd/yyyy or picked from a calendar (the button, or Alt+Down).
class DbDateEdit : public DbEdit {
  Q_OBJECT

 public:
  explicit DbDateEdit(QWidget* parent = nullptr);
  void ShowCalendar();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// An amount: "1,234.56" when shown, "1234.56" while typing, right-aligned.
class DbMoneyEdit : public DbEdit {
  Q_OBJECT

 public:
  explicit DbMoneyEdit(QWidget* parent = nullptr);

 protected:
  QString ShownText(const store::Field& f, const Value& v) const override;
};

// Text of several lines; stored when the box is left.
class DbMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit DbMemo(QWidget* parent = nullptr);
  void Bind(store::Dataset& dataset, const std::string& fieldName);
  FieldLink& Link() { return link_; }
  bool Commit();

 protected:
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Refresh(int changedField);
  FieldLink link_;
};

class DbCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);
  void Bind(store::Dataset& dataset, const std::string& fieldName);
  FieldLink& Link() { return link_; }

 private:
  void Refresh(int changedField);
  FieldLink link_;
};

// A key field (an account handle, a name handle) chosen from a list by number or name.
class DbLookupCombo : public LookupBox {
  Q_OBJECT

 public:
  explicit DbLookupCombo(QWidget* parent = nullptr);
  void Bind(store::Dataset& dataset, const std::string& keyField, const LookupSource& list);
  FieldLink& Link() { return link_; }

 private:
  void Refresh(int changedField);
  void Chosen(const QVariant& key);
  FieldLink link_;
};

}  // namespace mb::ui
