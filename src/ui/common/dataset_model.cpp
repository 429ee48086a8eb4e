/*
 * Implements DatasetModel. Its rows are the dataset's posted records plus, while the dataset is in
 * insert state, one entry row at the end whose cells read the fields' current values. The model
 * caches what it last announced to the view (rows_, entryRowShown_) so that each dataset
 * notification can become the matching insert, remove or reset call; when the cache and the
 * dataset disagree, it falls back to a full reset. Edits run MoveToRow, then Edit, then the
 * field's setter, so the dataset's own rules decide; failures other than AbortError go to onError.
 * Heard brackets each notification with following_ so the grid can tell those moves from the
 * user's.
 */
#include "ui/common/dataset_model.h"

#include "core/errors.h"
#include "ui/common/field_text.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

using store::DataChange;
using store::DatasetState;

DatasetModel::DatasetModel(store::MemTable& dataset, std::vector<GridColumn> columns,
                           QObject* parent)
    : QAbstractTableModel(parent), dataset_(&dataset), columns_(std::move(columns)) {
  // With no columns given, the visible fields become columns in field order.
  if (columns_.empty()) {
    for (int i = 0; i < dataset.FieldCount(); ++i) {
      const store::Field& f = dataset.FieldAt(i);
      if (f.visible) columns_.push_back(GridColumn{f.Name()});
    }
  }
  // Initial counts come from the dataset's current state; the observer is added last and keeps
  // them current afterwards.
  rows_ = dataset.Active() ? dataset.RecordCount() : 0;
  entryRowShown_ = dataset.Active() && dataset.State() == DatasetState::Insert;
  observer_ = dataset.AddObserver([this](const store::DataChangeEvent& e) { Heard(e); });
}

DatasetModel::~DatasetModel() {
  // dataset_ is already null when the dataset announced its destruction, so no observer is removed
  // then.
  if (dataset_) dataset_->RemoveObserver(observer_);
}

store::Field* DatasetModel::ShownField(int column) const {
  // An out-of-range column gives null, which makes data, sort and headers fall back to empty.
  if (!dataset_ || column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
  return dataset_->FindField(columns_[column].field);
}

store::Field* DatasetModel::EditedField(int column) const {
  if (!dataset_ || column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
  const GridColumn& c = columns_[column];
  // An empty editField means the edit sets the shown field itself.
  return dataset_->FindField(c.editField.empty() ? c.field : c.editField);
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // For example, 5 posted records while inserting give 6 rows, and the entry row is row 5.
  return rows_ + (entryRowShown_ ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  store::Field* f = ShownField(index.column());
  if (!f || !index.isValid() || !dataset_->Active()) return {};
  const int row = index.row();
  if (row < 0 || row >= rowCount()) return {};
  auto value = [&]() -> Value {
    // The entry row reads the field buffers of the record being entered; a row the view still
    // counts but the dataset no longer has reads as empty.
    if (EntryRow(row)) return f->Get();
    if (row >= dataset_->RecordCount()) return Value();
    return dataset_->ValueAt(row, f->Index());
  };
  const bool isBool = f->Type() == store::FieldType::Boolean;
  switch (role) {
    case Qt::DisplayRole:
      // A Boolean cell shows only its check box, with no text.
      if (isBool) return {};
      return FieldDisplayText(*f, value());
    case Qt::EditRole: {
      store::Field* edited = EditedField(index.column());
      // In a lookup column the editor gets the raw key of the edited field instead of the shown
      // text.
      if (edited && edited != f) {
        const Value key =
            EntryRow(row) ? edited->Get()
                          : (row < dataset_->RecordCount() ? dataset_->ValueAt(row, edited->Index())
                                                           : Value());
        return ToVariant(key);
      }
      return FieldEditText(*f, value());
    }
    case Qt::CheckStateRole:
      if (!isBool) return {};
      return value().AsBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      // Numbers are right-aligned unless the column picks from a list, where the name is what
      // shows.
      return FieldIsNumeric(*f) && columns_[index.column()].lookup.list == nullptr
                 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return EntryRow(section) ? QStringLiteral("*") : QVariant();
  if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
  const GridColumn& c = columns_[section];
  if (!c.title.empty()) return ToQt(c.title);
  store::Field* f = ShownField(section);
  return ToQt(f ? f->Caption() : c.field);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  store::Field* f = EditedField(index.column());
  // Calculated and lookup fields fail IsData; read-only at the field, column or dataset level also
  // blocks editing.
  const bool editable = f && f->IsData() && !f->readOnly && !columns_[index.column()].readOnly &&
                        !dataset_->ReadOnlyDataset();
  if (!editable) return flags;
  // A Boolean is toggled through its check box and never opens a text editor.
  if (f->Type() == store::FieldType::Boolean) return flags | Qt::ItemIsUserCheckable;
  return flags | Qt::ItemIsEditable;
}

void DatasetModel::Report(const std::string& message) const {
  if (onError) onError(message);
}

bool DatasetModel::MoveToRow(int row) {
  if (!dataset_->Active()) return false;
  // Staying on the current row succeeds without posting anything.
  if (row == CurrentRow()) return true;
  try {
    // The entry row is only reachable while the dataset is still inserting, and the cursor is
    // already on it.
    if (EntryRow(row)) return dataset_->State() == DatasetState::Insert;
    if (row < 0 || row >= dataset_->RecordCount()) return false;
    // RecNo is 1-based: grid row 0 is record 1. MoveTo's result tells whether the cursor actually
    // moved.
    return dataset_->MoveTo(row + 1);
  } catch (const AbortError&) {
    return false;
  } catch (const std::exception& e) {
    Report(e.what());
    return false;
  }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  store::Field* f = EditedField(index.column());
  // The flags check is repeated so that calls made from code obey the same rules as the view.
  if (!index.isValid() || !f || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
    return false;
  // The edit must land on that row; if the move is refused, the value is dropped.
  if (!MoveToRow(index.row())) return false;
  try {
    if (!dataset_->Editing()) dataset_->Edit();
    if (role == Qt::CheckStateRole) {
      f->Set(Value(value.toInt() == Qt::Checked));
    } else if (role == Qt::EditRole) {
      // A non-string value in a lookup column is a key chosen from the list and is set as it is.
      // Typed text goes through the field's text check instead.
      const bool keyed = f != ShownField(index.column()) || columns_[index.column()].lookup.list;
      if (keyed && value.typeId() != QMetaType::QString) {
        f->Set(FromVariant(value));
      } else {
        const std::string typed = FromQt(value.toString());
        const std::string& title = columns_[index.column()].title;
        // The refusal names the column's title, or the field's caption when the column has none.
        if (auto refusal = TypedTextRefusal(*f, title.empty() ? f->Caption() : title, typed)) {
          Report(*refusal);
          return false;
        }
        f->SetText(typed);
      }
    } else {
      return false;
    }
  } catch (const AbortError&) {
    return false;
  } catch (const std::exception& e) {
    Report(e.what());
    return false;
  }
  return true;
}

void DatasetModel::sort(int column, Qt::SortOrder order) {
  store::Field* f = ShownField(column);
  if (!f || !dataset_->Active()) return;
  try {
    // If bringing the dataset to browse mode throws, nothing is sorted.
    dataset_->CheckBrowseMode();
    if (sortHandler) {
      sortHandler(f->Name(), order == Qt::DescendingOrder);
    } else {
      dataset_->SortOn(f->Name(), store::SortOptions{order == Qt::DescendingOrder, true});
    }
  } catch (const AbortError&) {
  } catch (const std::exception& e) {
    Report(e.what());
  }
}

int DatasetModel::CurrentRow() const {
  if (!dataset_ || !dataset_->Active()) return -1;
  // While inserting, the current row is the entry row at index rows_, or none if that row is not
  // shown yet.
  if (dataset_->State() == DatasetState::Insert) return entryRowShown_ ? rows_ : -1;
  if (dataset_->RecordCount() == 0) return -1;
  return dataset_->RecNo() - 1;
}

void DatasetModel::ResetAll() {
  beginResetModel();
  const bool active = dataset_ && dataset_->Active();
  rows_ = active ? dataset_->RecordCount() : 0;
  entryRowShown_ = active && dataset_->State() == DatasetState::Insert;
  endResetModel();
  // Sent after the reset so the grid selects the cursor's row again.
  emit currentRowChanged(CurrentRow());
}

// The entry row always sits at index rows_. Callers sync it before changing rows_, so the begin
// and end calls match what the view knows.
void DatasetModel::SyncEntryRow() {
  const bool want = dataset_->Active() && dataset_->State() == DatasetState::Insert;
  if (want == entryRowShown_) return;
  if (want) {
    beginInsertRows({}, rows_, rows_);
    entryRowShown_ = true;
    endInsertRows();
  } else {
    beginRemoveRows({}, rows_, rows_);
    entryRowShown_ = false;
    endRemoveRows();
  }
}

void DatasetModel::RowDataChanged(int row) {
  // Ignores rows out of range, such as the -1 CurrentRow gives when there is none.
  if (row < 0 || row >= rowCount() || columns_.empty()) return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::Heard(const store::DataChangeEvent& e) {
  // A counter rather than a flag, so that nested notifications leave it raised. The catch path
  // lowers it before rethrowing so it stays balanced.
  ++following_;
  try {
    Pass(e);
  } catch (...) {
    --following_;
    throw;
  }
  --following_;
}

void DatasetModel::Pass(const store::DataChangeEvent& e) {
  // The pointer is dropped so the destructor does not touch a dataset that is gone.
  if (e.change == DataChange::Destroyed) {
    beginResetModel();
    dataset_ = nullptr;
    rows_ = 0;
    entryRowShown_ = false;
    endResetModel();
    return;
  }
  // A reset, or any change seen while the dataset is inactive, rereads everything.
  if (e.change == DataChange::Reset || !dataset_->Active()) {
    ResetAll();
    return;
  }
  switch (e.change) {
    case DataChange::RowInserted:
      // Posting a new record: with rows_ at 5 and the entry row shown, the sync removes row 5.
      // RecordCount is now 6, so the check below passes and row 5 is inserted as a posted row.
      SyncEntryRow();
      // Counts that do not match a single insert at a known position are handled by a full reset.
      if (e.row < 0 || e.row > rows_ || rows_ + 1 != dataset_->RecordCount()) {
        ResetAll();
        return;
      }
      beginInsertRows({}, e.row, e.row);
      ++rows_;
      endInsertRows();
      emit currentRowChanged(CurrentRow());
      break;
    case DataChange::RowDeleted:
      SyncEntryRow();
      // Likewise, a delete that does not remove exactly one known row resets the model.
      if (e.row < 0 || e.row >= rows_ || rows_ - 1 != dataset_->RecordCount()) {
        ResetAll();
        return;
      }
      beginRemoveRows({}, e.row, e.row);
      --rows_;
      endRemoveRows();
      emit currentRowChanged(CurrentRow());
      break;
    case DataChange::RowChanged:
      SyncEntryRow();
      RowDataChanged(e.row);
      break;
    case DataChange::StateChanged: {
      // Entering or leaving insert state adds or removes the entry row, which changes the current
      // row's index, so the grid is told only then.
      const bool wasShown = entryRowShown_;
      SyncEntryRow();
      RowDataChanged(CurrentRow());
      if (wasShown != entryRowShown_) emit currentRowChanged(CurrentRow());
      break;
    }
    case DataChange::FieldChanged:
      // Field changes belong to the current record, so only its row is repainted.
      RowDataChanged(CurrentRow());
      break;
    case DataChange::CurrentChanged:
      SyncEntryRow();
      emit currentRowChanged(CurrentRow());
      break;
    // Other changes need no view update.
    default:
      break;
  }
}

}  // namespace mb::ui
