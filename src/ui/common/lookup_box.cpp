/*
 * Reads a list dataset into LookupItems, matches typed text against them, and drives an editable
 * combo box with a filtered completer popup. LookupBox keeps items_ as the one copy of the rows:
 * the combo entries, the completion model and the filter all index it by row, so RebuildItems
 * refills them together in the same order. An observer on the list dataset only marks items_
 * stale; the rebuild waits for the next typing, popup, Resolve, Matches or ShowKey. Enter, leaving
 * the box or a pick from either list ends in Commit, which resolves the text and emits keyChosen
 * or noMatch.
 */
#include "ui/common/lookup_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cctype>

#include "core/format.h"
#include "ui/common/field_text.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

namespace {

// Keeps letters and digits only, so dashes and spaces drop out of number matches.
std::string Alphanumerics(std::string_view text) {
  std::string out;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Offers only the items that match the text typed so far.
class LookupFilter : public QSortFilterProxyModel {
 public:
  LookupFilter(const std::vector<LookupItem>& items, QObject* parent)
      : QSortFilterProxyModel(parent), items_(items) {}
  void SetTyped(std::string typed) {
    typed_ = std::move(typed);
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex&) const override {
    // Source rows index items_ directly; this holds because RebuildItems appends one completion
    // row per item, in order.
    return row >= 0 && row < static_cast<int>(items_.size()) && LookupMatches(items_[row], typed_);
  }

 private:
  const std::vector<LookupItem>& items_;
  std::string typed_;
};

}  // namespace

std::vector<LookupItem> ReadLookupItems(const LookupSource& source) {
  std::vector<LookupItem> items;
  // An invalid source or an inactive list gives no items.
  if (!source.Valid() || !source.list->Active()) return items;
  store::Dataset& list = *source.list;
  store::Field& key = list.FieldByName(source.keyField);
  // The number, name and display fields are optional: an empty name gives a null pointer, and a
  // null field reads as empty text.
  store::Field* number = source.numberField.empty() ? nullptr : list.FindField(source.numberField);
  store::Field* name = source.nameField.empty() ? nullptr : list.FindField(source.nameField);
  store::Field* shown = source.displayField.empty() ? nullptr : list.FindField(source.displayField);
  auto text = [](store::Field* f, auto&& get) { return f ? get(*f).AsString() : std::string(); };
  // get says how to read a field for one row, so the same item-building code serves both ways of
  // walking the list below.
  auto add = [&](auto&& get) {
    LookupItem item;
    item.key = get(key);
    item.number = text(number, get);
    item.name = text(name, get);
    if (shown) {
      item.text = get(*shown).AsString();
    } else {
      // Example: number "4000" and name "Sales" give "4000 Sales"; Trim drops the space when one
      // part is empty. With neither part, the key's text is used.
      item.text = Trim(item.number + " " + item.name);
      if (item.text.empty()) item.text = item.key.AsString();
    }
    items.push_back(std::move(item));
  };
  // A MemTable is read by row index without moving its cursor; other datasets are walked from
  // First to Eof inside a BookmarkKeeper scope.
  if (auto* mem = dynamic_cast<store::MemTable*>(&list)) {
    for (int row = 0; row < mem->RecordCount(); ++row)
      add([&](store::Field& f) { return mem->ValueAt(row, f.Index()); });
  } else {
    store::BookmarkKeeper keep(list);
    for (list.First(); !list.Eof(); list.Next()) add([](store::Field& f) { return f.Get(); });
  }
  return items;
}

bool LookupMatches(const LookupItem& item, std::string_view typed) {
  const std::string t = Trim(typed);
  if (t.empty()) return true;
  // Text starting with a digit is matched by number: "01100" against "01-100-6100" compares
  // "01100" with the start of "011006100" and matches.
  if (std::isdigit(static_cast<unsigned char>(t[0]))) {
    const std::string want = Alphanumerics(t);
    const std::string have = Alphanumerics(item.number.empty() ? item.text : item.number);
    return !want.empty() && StartsWithNoCase(have, want);
  }
  // Other text is tried against the name (or the shown text when there is no name) and then
  // against the shown text.
  return StartsWithNoCase(item.name.empty() ? item.text : item.name, t) ||
         StartsWithNoCase(item.text, t);
}

LookupBox::LookupBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // The built-in completer is replaced by one over the filter, so matching follows LookupMatches;
  // UnfilteredPopupCompletion shows the filter's rows as they are.
  setCompleter(nullptr);
  completions_ = new QStandardItemModel(this);
  auto* filter = new LookupFilter(items_, this);
  filter->setSourceModel(completions_);
  filter_ = filter;
  completer_ = new QCompleter(filter_, this);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setWidget(lineEdit());
  connect(lineEdit(), &QLineEdit::textEdited, this, &LookupBox::Typed);
  // The event filter sees Enter and focus loss on the line edit itself.
  lineEdit()->installEventFilter(this);
  connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) {
            // The popup row is mapped back through the filter to a source row, which is also the
            // combo index.
            const int row = filter_->mapToSource(index).row();
            if (row < 0 || row >= static_cast<int>(items_.size())) return;
            setCurrentIndex(row);
            Commit();
          });
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { Commit(); });
}

LookupBox::~LookupBox() {
  if (watched_) watched_->RemoveObserver(observer_);
}

void LookupBox::SetSource(const LookupSource& source) {
  // The old list stops being observed before the switch, so its changes no longer mark the new
  // items stale.
  if (watched_) watched_->RemoveObserver(observer_);
  watched_ = nullptr;
  source_ = source;
  stale_ = true;
  Watch();
  Reload();
}

void LookupBox::Watch() {
  if (!source_.list) return;
  watched_ = source_.list;
  // Cursor moves, state changes and field changes leave the items alone; any other change marks
  // them stale. A destroyed list clears both pointers, so neither the destructor nor SetSource
  // removes the observer from it.
  observer_ = watched_->AddObserver([this](const store::DataChangeEvent& e) {
    switch (e.change) {
      case store::DataChange::Destroyed:
        watched_ = nullptr;
        source_.list = nullptr;
        stale_ = true;
        break;
      case store::DataChange::CurrentChanged:
      case store::DataChange::StateChanged:
      case store::DataChange::FieldChanged:
        break;
      default:
        stale_ = true;
        break;
    }
  });
}

void LookupBox::EnsureFresh() {
  if (stale_) Reload();
}

void LookupBox::Reload() {
  // The key is read before the rebuild because Key depends on the current index and the line text.
  // Unfinished typing (the modified flag) is put back after ShowKey clears it.
  const Value shownKey = Key();
  const QString typed = lineEdit()->text();
  const bool keepTyped = lineEdit()->isModified();
  RebuildItems();
  ShowKey(shownKey);
  if (keepTyped) {
    lineEdit()->setText(typed);
    lineEdit()->setModified(true);
  }
}

void LookupBox::RebuildItems() {
  items_ = ReadLookupItems(source_);
  stale_ = false;
  // Signals are blocked so that clearing and refilling emit no change signals from the combo.
  const QSignalBlocker block(this);
  clear();
  completions_->clear();
  for (const auto& item : items_) {
    addItem(ToQt(item.text), ToVariant(item.key));
    completions_->appendRow(new QStandardItem(ToQt(item.text)));
  }
  // An empty typed text lets the filter accept every row again.
  static_cast<LookupFilter*>(filter_)->SetTyped({});
}

Value LookupBox::Key() const {
  const int i = currentIndex();
  if (i < 0 || i >= static_cast<int>(items_.size())) return Value();
  // Text that differs from the current item's text was typed over it, so no key is reported.
  if (lineEdit() && lineEdit()->text() != itemText(i)) return Value();
  return items_[i].key;
}

void LookupBox::ShowKey(const Value& key) {
  if (stale_) RebuildItems();
  const QSignalBlocker block(this);
  int found = -1;
  // The first item whose key compares equal wins; an empty or unknown key leaves -1, which shows
  // an empty line.
  if (!key.IsEmpty()) {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (Value::Compare(items_[i].key, key) == 0) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  setCurrentIndex(found);
  lineEdit()->setText(found >= 0 ? itemText(found) : QString());
  // Clearing the modified flag keeps focus loss and Enter from committing text that was not typed.
  lineEdit()->setModified(false);
}

std::optional<Value> LookupBox::Resolve(const QString& text) {
  EnsureFresh();
  const std::string t = Trim(FromQt(text));
  // An exact text match is tried before prefix matches, which then go in list order: with "4000
  // Sales" and "4010 Returns", typing "40" takes 4000.
  if (t.empty()) return Value();
  for (const auto& item : items_)
    if (item.text == t) return item.key;
  for (const auto& item : items_)
    if (LookupMatches(item, t)) return item.key;
  return std::nullopt;
}

QStringList LookupBox::Matches(const QString& typed) {
  EnsureFresh();
  QStringList out;
  for (const auto& item : items_)
    if (LookupMatches(item, FromQt(typed))) out << ToQt(item.text);
  return out;
}

void LookupBox::Typed(const QString& text) {
  EnsureFresh();
  static_cast<LookupFilter*>(filter_)->SetTyped(FromQt(text));
  // The popup closes for blank text or no match; otherwise it opens with the first match selected.
  if (text.trimmed().isEmpty() || filter_->rowCount() == 0) {
    completer_->popup()->hide();
    return;
  }
  completer_->complete();
  completer_->popup()->setCurrentIndex(filter_->index(0, 0));
}

void LookupBox::Commit() {
  // A call made while a commit is running returns at once, so one commit emits at most one signal.
  if (committing_) return;
  committing_ = true;
  completer_->popup()->hide();
  const QString text = lineEdit()->text();
  const auto key = Resolve(text);
  if (!key) {
    emit noMatch(text);
  } else {
    ShowKey(*key);
    emit keyChosen(ToVariant(*key));
  }
  committing_ = false;
}

void LookupBox::focusOutEvent(QFocusEvent* e) {
  // Focus lost to the popup does not commit, since a pick is still under way; unmodified text
  // never commits.
  if (e->reason() != Qt::PopupFocusReason && lineEdit()->isModified()) Commit();
  QComboBox::focusOutEvent(e);
}

bool LookupBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit()) {
    if (e->type() == QEvent::FocusOut) {
      auto* fe = static_cast<QFocusEvent*>(e);
      if (fe->reason() != Qt::PopupFocusReason && lineEdit()->isModified()) Commit();
    } else if (e->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(e);
      if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && lineEdit()->isModified()) {
        Commit();
        // Returning true consumes the key, so the combo's own Enter handling does not run as well.
        return true;
      }
    }
  }
  return QComboBox::eventFilter(watched, e);
}

void LookupBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter on unmodified text goes on to QComboBox.
    if (lineEdit()->isModified()) {
      Commit();
      e->accept();
      return;
    }
  }
  QComboBox::keyPressEvent(e);
}

void LookupBox::showPopup() {
  // The list is brought up to date before the drop-down opens.
  EnsureFresh();
  QComboBox::showPopup();
}

}  // namespace mb::ui
