// LookupBox: a box for choosing one row of a list (an account, a name) by typing.
//
// Typing narrows a drop-down to the rows that match, by number or by name: text that
// begins with a digit is compared with the start of each row's number, separators ignored
// on both sides ("01100" finds 01-100-6100); other text with the start of the name, case
// ignored. Leaving the box or pressing Enter takes the first match; an empty box chooses
// nothing. The list is re-read whenever its dataset changes.
#pragma once

#include <QComboBox>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/common/dataset_model.h"

class QCompleter;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace mb::ui {

struct LookupItem {
  Value key;
  std::string number;
  std::string name;
  std::string text;  // shown
};

// The rows of a list in list order.
std::vector<LookupItem> ReadLookupItems(const LookupSource& source);
// Incremental search: whether an item matches what was typed so far.
bool LookupMatches(const LookupItem& item, std::string_view typed);

class LookupBox : public QComboBox {
  Q_OBJECT

 public:
  explicit LookupBox(QWidget* parent = nullptr);
  ~LookupBox() override;

  void SetSource(const LookupSource& source);
  const LookupSource& Source() const { return source_; }

  // The key of the item shown (empty when none).
  Value Key() const;
  // Shows the item with this key; an unknown or empty key shows an empty box.
  void ShowKey(const Value& key);
  // What the typed text chooses: the item whose text it is, else the first match; an empty
  // value for an empty box; nullopt when nothing matches.
  std::optional<Value> Resolve(const QString& text);
  // The items the drop-down offers for the text typed so far.
  QStringList Matches(const QString& typed);
  // Re-reads the list now.
  void Reload();

 signals:
  // The user chose (or cleared) a value: after Enter, a pick from the list or leaving the box.
  void keyChosen(const QVariant& key);
  // The text left in the box matches nothing.
  void noMatch(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showPopup() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Watch();
  void EnsureFresh();
  void RebuildItems();
  void Commit();
  void Typed(const QString& text);

  LookupSource source_;
  std::vector<LookupItem> items_;
  bool stale_ = true;
  int observer_ = 0;
  store::Dataset* watched_ = nullptr;
  QCompleter* completer_ = nullptr;
  QStandardItemModel* completions_ = nullptr;
  QSortFilterProxyModel* filter_ = nullptr;
  bool committing_ = false;
};

}  // namespace mb::ui
