/*
 * Implements the data-aware editors and the FieldLink each of them owns. A FieldLink observes one
 * field of a dataset and calls its owner's refresh callback with the changed field's index, or -1
 * on any other change. It applies edits by putting the dataset into edit state and running a
 * setter, and it reports failures. DbEdit and DbMemo commit typed text through TypedTextRefusal
 * and then Field::SetText; DbCheckBox and DbLookupCombo set values with Field::Set. DbDateEdit
 * adds a calendar popup, and DbMoneyEdit shows display text while unfocused. Each editor starts
 * disabled and is enabled by a refresh once its field can be found; the check box and the lookup
 * box also need the field to be editable.
 */
#include "ui/common/field_editors.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/format.h"
#include "ui/common/field_text.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

// ---------------------------------------------------------------------------------------
// FieldLink

FieldLink::FieldLink(std::function<void(int)> refresh) : refresh_(std::move(refresh)) {}

FieldLink::~FieldLink() {
  // Removing the observer keeps the dataset from calling back into a link that no longer exists.
  if (dataset_) dataset_->RemoveObserver(observer_);
}

void FieldLink::Bind(store::Dataset* dataset, std::string fieldName) {
  // Rebinding first drops the old observer, so a link never listens to two datasets.
  if (dataset_) dataset_->RemoveObserver(observer_);
  dataset_ = dataset;
  fieldName_ = std::move(fieldName);
  if (dataset_) {
    observer_ = dataset_->AddObserver([this](const store::DataChangeEvent& e) {
      switch (e.change) {
        case store::DataChange::Destroyed:
          // The pointer is cleared so Field() returns null, the editor disables itself, and the
          // destructor skips RemoveObserver.
          dataset_ = nullptr;
          refresh_(-1);
          break;
        case store::DataChange::FieldChanged:
          // The field index lets an editor keep unsaved typing when a different field changes.
          refresh_(e.field);
          break;
        case store::DataChange::RowInserted:
        case store::DataChange::RowDeleted:
        case store::DataChange::RowChanged:
        case store::DataChange::Reset:
        case store::DataChange::CurrentChanged:
        case store::DataChange::StateChanged:
          refresh_(-1);
          break;
      }
    });
  }
  // Refreshes at once so the editor shows the bound field's current value.
  refresh_(-1);
}

store::Field* FieldLink::Field() const {
  // An inactive dataset yields no field, which disables the editors.
  if (!dataset_ || !dataset_->Active()) return nullptr;
  return dataset_->FindField(fieldName_);
}

Value FieldLink::Get() const {
  store::Field* f = Field();
  return f ? f->Get() : Value();
}

bool FieldLink::Editable() const {
  store::Field* f = Field();
  // The same conditions as DatasetModel::flags, so a field editable in a grid is editable in a
  // box.
  return f && f->IsData() && !f->readOnly && !dataset_->ReadOnlyDataset();
}

void FieldLink::Report(const std::string& message) const {
  if (onError) {
    onError(message);
  } else {
    // Without an onError handler, the message goes to an error box.
    QtPrompts().Error(message);
  }
}

std::string FieldLink::Caption() const {
  if (!caption_.empty()) return caption_;
  if (store::Field* f = Field()) return f->Caption();
  return fieldName_;
}

bool FieldLink::Apply(const std::function<void(store::Field&)>& apply) {
  store::Field* f = Field();
  if (!f || !Editable()) return false;
  try {
    // Edit state comes first so the setter runs inside the dataset's edit.
    if (!dataset_->Editing()) dataset_->Edit();
    apply(*f);
    return true;
  } catch (const AbortError&) {
  } catch (const std::exception& e) {
    Report(e.what());
  }
  // After a refusal the owner redraws from the stored value instead of the rejected one.
  refresh_(-1);
  return false;
}

namespace {

FieldLink* LinkOf(QWidget* w) {
  // DbDateEdit and DbMoneyEdit derive from DbEdit, so this first cast also matches them.
  if (auto* e = qobject_cast<DbEdit*>(w)) return &e->Link();
  if (auto* e = qobject_cast<DbMemo*>(w)) return &e->Link();
  if (auto* e = qobject_cast<DbCheckBox*>(w)) return &e->Link();
  if (auto* e = qobject_cast<DbLookupCombo*>(w)) return &e->Link();
  return nullptr;
}

}  // namespace

void MarkReadOnly(QLineEdit* edit, bool readOnly) {
  edit->setReadOnly(readOnly);
  QPalette pal = edit->palette();
  // A read-only box is painted with the window color, so it looks different from an editable one.
  pal.setColor(QPalette::Base, readOnly ? QApplication::palette(edit).color(QPalette::Window)
                                        : QApplication::palette(edit).color(QPalette::Base));
  edit->setPalette(pal);
}

// Only widgets that already exist under root are routed. The lambda keeps prompts by reference, so
// it must outlive them.
void RouteFieldErrors(QWidget* root, Prompts& prompts) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (FieldLink* link = LinkOf(w))
      link->onError = [&prompts](const std::string& message) { prompts.Error(message); };
  }
}

// ---------------------------------------------------------------------------------------
// DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent), link_([this](int changed) { Refresh(changed); }) {
  connect(this, &QLineEdit::returnPressed, this, [this] { Commit(); });
  // Stays disabled until a bound field shows up in a refresh.
  setEnabled(false);
}

void DbEdit::Bind(store::Dataset& dataset, const std::string& fieldName) {
  link_.Bind(&dataset, fieldName);
}

// Both forms default to edit text; subclasses override ShownText to show formatted text when
// unfocused.
QString DbEdit::ShownText(const store::Field& f, const Value& v) const {
  return FieldEditText(f, v);
}

QString DbEdit::EditingText(const store::Field& f, const Value& v) const {
  return FieldEditText(f, v);
}

void DbEdit::ShowValue() {
  store::Field* f = link_.Field();
  setEnabled(f != nullptr);
  if (!f) {
    setText({});
    return;
  }
  MarkReadOnly(this, !link_.Editable());
  if (f->Type() == store::FieldType::Text) {
    setMaxLength(store::EffectiveWidth(f->Def()));
    setToolTip(ToQt(Sprintf("At most %d characters", maxLength())));
  }
  // Clearing the modified flag afterwards keeps a refreshed, untouched box from committing on
  // focus out.
  setText(hasFocus() ? EditingText(*f, f->Get()) : ShownText(*f, f->Get()));
  setModified(false);
}

void DbEdit::Refresh(int changedField) {
  store::Field* f = link_.Field();
  // Keep what the user is typing when another field changes meanwhile.
  if (isModified() && f && changedField >= 0 && changedField != f->Index()) return;
  ShowValue();
}

bool DbEdit::Commit() {
  if (!isModified()) return true;
  const std::string typed = FromQt(text());
  if (store::Field* f = link_.Field(); f && link_.Editable()) {
    if (auto refusal = TypedTextRefusal(*f, link_.Caption(), typed)) {
      // The text stays as typed, marked changed, for the user to correct.
      if (!reporting_) {
        reporting_ = true;
        link_.Report(*refusal);
        reporting_ = false;
      }
      return false;
    }
  }
  // On success the text is redrawn from the stored value, in its normal form.
  const bool ok = link_.Apply([&](store::Field& f) { f.SetText(typed); });
  if (ok) ShowValue();
  // Cleared even on failure, because a failed Apply has already redrawn the stored value.
  setModified(false);
  return ok;
}

void DbEdit::focusInEvent(QFocusEvent* e) {
  // Focus switches the box to its editing form, unless the box holds unsaved typing.
  if (store::Field* f = link_.Field(); f && !isModified()) {
    setText(EditingText(*f, f->Get()));
    setModified(false);
  }
  QLineEdit::focusInEvent(e);
  // The text is selected only when focus arrives from the keyboard; a mouse click keeps the caret
  // where it landed.
  if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
      e->reason() == Qt::ShortcutFocusReason)
    selectAll();
}

void DbEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // Focus moving to a popup, such as the calendar or a context menu, is not treated as leaving the
  // box.
  if (e->reason() == Qt::PopupFocusReason || reporting_) return;
  if (!isModified()) {
    ShowValue();
    return;
  }
  // Leaving the window (a message box, another program) keeps text that cannot be stored
  // without a word; it is refused when the box itself is left or the screen saved.
  if (e->reason() == Qt::ActiveWindowFocusReason) {
    if (store::Field* f = link_.Field(); f && TypedTextRefusal(*f, link_.Caption(), FromQt(text())))
      return;
  }
  // A refused commit leaves the text modified and puts focus back on the box, if it is still
  // visible.
  if (!Commit() && isModified() && isVisible()) setFocus(Qt::OtherFocusReason);
}

void DbEdit::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) {
    // The width hint is shown before Qt inserts the text; it warns but blocks nothing.
    if (const QClipboard* clip = QGuiApplication::clipboard()) HintWidth(clip->text());
  } else if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
    HintWidth(e->text());
  }
  QLineEdit::keyPressEvent(e);
}

void DbEdit::HintWidth(const QString& adding) {
  store::Field* f = link_.Field();
  if (!f || f->Type() != store::FieldType::Text || isReadOnly()) return;
  // For example, 10 characters with 2 selected plus 3 typed gives 11; with a maximum of 10, the
  // tooltip is shown.
  const qsizetype after = text().size() - selectedText().size() + adding.size();
  if (after <= maxLength()) return;
  QToolTip::showText(mapToGlobal(QPoint(0, height())),
                     ToQt(Sprintf("%s holds at most %d characters.", link_.Caption(), maxLength())),
                     this);
}

// ---------------------------------------------------------------------------------------
// DbDateEdit

namespace {

// Draws a small calendar glyph at run time: a frame, a colored top band and dots for the days.
QIcon CalendarIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, QColor(0xb0, 0x30, 0x30));
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
  return QIcon(pm);
}

}  // namespace

DbDateEdit::DbDateEdit(QWidget* parent) : DbEdit(parent) {
  setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
  QAction* pick = addAction(CalendarIcon(), QLineEdit::TrailingPosition);
  pick->setToolTip(QStringLiteral("Choose a date"));
  connect(pick, &QAction::triggered, this, &DbDateEdit::ShowCalendar);
}

void DbDateEdit::ShowCalendar() {
  if (!link_.Editable()) return;
  auto* popup = new QWidget(this, Qt::Popup);
  // The popup deletes itself when closed, so each opening builds a fresh one.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* calendar = new QCalendarWidget(popup);
  layout->addWidget(calendar);
  const auto typed = Date::Parse(FromQt(text()));
  // The calendar opens on the typed date when it parses, otherwise on today.
  const Date start = typed ? *typed : Date::Today();
  calendar->setSelectedDate(QDate(start.Year(), start.Month(), start.Day()));
  connect(calendar, &QCalendarWidget::activated, this, [this, popup](QDate d) {
    popup->close();
    // The chosen date is written as text and committed, so it passes the same checks as a typed
    // date.
    setText(ToQt(Date::Ymd(d.year(), d.month(), d.day()).ToUs()));
    setModified(true);
    Commit();
  });
  // A single click counts as choosing the date.
  connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
  popup->move(mapToGlobal(QPoint(0, height())));
  popup->show();
  calendar->setFocus();
}

void DbDateEdit::keyPressEvent(QKeyEvent* e) {
  // Alt+Down opens the calendar, as in a drop-down box.
  if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
    ShowCalendar();
    return;
  }
  DbEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------
// DbMoneyEdit

DbMoneyEdit::DbMoneyEdit(QWidget* parent) : DbEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString DbMoneyEdit::ShownText(const store::Field& f, const Value& v) const {
  // While unfocused, a money box shows the field's display text; on focus it changes to the
  // editing text.
  return FieldDisplayText(f, v);
}

// ---------------------------------------------------------------------------------------
// DbMemo

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent), link_([this](int changed) { Refresh(changed); }) {
  // Tab moves to the next control instead of typing a tab character.
  setTabChangesFocus(true);
  setEnabled(false);
}

void DbMemo::Bind(store::Dataset& dataset, const std::string& fieldName) {
  link_.Bind(&dataset, fieldName);
}

void DbMemo::Refresh(int changedField) {
  store::Field* f = link_.Field();
  // Keeps unsaved typing when another field changes, as DbEdit::Refresh does.
  if (document()->isModified() && f && changedField >= 0 && changedField != f->Index()) return;
  setEnabled(f != nullptr);
  setReadOnly(!link_.Editable());
  setPlainText(f ? ToQt(f->AsString()) : QString());
  document()->setModified(false);
}

// Unlike DbEdit, a refused memo stays as typed without taking focus back.
bool DbMemo::Commit() {
  if (!document()->isModified()) return true;
  const std::string typed = FromQt(toPlainText());
  if (store::Field* f = link_.Field(); f && link_.Editable()) {
    if (auto refusal = TypedTextRefusal(*f, link_.Caption(), typed)) {
      link_.Report(*refusal);
      return false;
    }
  }
  const bool ok = link_.Apply([&](store::Field& f) { f.SetText(typed); });
  document()->setModified(false);
  return ok;
}

void DbMemo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  if (e->reason() != Qt::PopupFocusReason) Commit();
}

// ---------------------------------------------------------------------------------------
// DbCheckBox

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_([this](int changed) { Refresh(changed); }) {
  // Only a user's click sets the field. A refused Apply refreshes the box, which puts the stored
  // state back.
  connect(this, &QCheckBox::clicked, this, [this](bool checked) {
    link_.Apply([checked](store::Field& f) { f.Set(Value(checked)); });
  });
  setEnabled(false);
}

void DbCheckBox::Bind(store::Dataset& dataset, const std::string& fieldName) {
  link_.Bind(&dataset, fieldName);
}

void DbCheckBox::Refresh(int) {
  store::Field* f = link_.Field();
  setEnabled(f != nullptr && link_.Editable());
  // Blocks the signals of the check box's own setChecked while it shows the stored value.
  const QSignalBlocker block(this);
  setChecked(f && f->AsBool());
}

// ---------------------------------------------------------------------------------------
// DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : LookupBox(parent), link_([this](int changed) { Refresh(changed); }) {
  connect(this, &LookupBox::keyChosen, this, &DbLookupCombo::Chosen);
  // Unmatched text is reported, and the box goes back to the stored key.
  connect(this, &LookupBox::noMatch, this, [this](const QString& text) {
    link_.Report(Sprintf("'%s' is not in the list.", FromQt(text.trimmed())));
    Refresh(-1);
  });
  setEnabled(false);
}

void DbLookupCombo::Bind(store::Dataset& dataset, const std::string& keyField,
                         const LookupSource& list) {
  // The source is set before binding, so the first refresh can show the key as its list entry.
  SetSource(list);
  link_.Bind(&dataset, keyField);
}

void DbLookupCombo::Refresh(int changedField) {
  store::Field* f = link_.Field();
  if (lineEdit()->isModified() && f && changedField >= 0 && changedField != f->Index()) return;
  setEnabled(f != nullptr && link_.Editable());
  ShowKey(f ? f->Get() : Value());
}

void DbLookupCombo::Chosen(const QVariant& key) {
  const Value chosen = FromVariant(key);
  const Value current = link_.Get();
  // Choosing what is already there changes nothing (and does not mark the record changed).
  if (Value::Compare(chosen, current) == 0 && chosen.IsEmpty() == current.IsEmpty()) return;
  // A failed Apply has already refreshed the box to the stored key.
  if (!link_.Apply([&](store::Field& f) { f.Set(chosen); })) return;
  Refresh(-1);
}

}  // namespace mb::ui
