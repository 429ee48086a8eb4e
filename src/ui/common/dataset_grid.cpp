/*
 * Implements the cell editor and the table view that keep a DatasetModel's grid and its dataset's
 * cursor in step. The delegate chooses an editor per column: a LookupBox when the column has a
 * valid lookup source, otherwise Qt's default editor, right-aligned for numbers and capped at a
 * text field's width. It writes a value back only when it differs from the stored one. The grid
 * follows the model's currentRowChanged signal through FollowDataset and turns a user's row change
 * into MoveToRow; the following_ flag keeps each direction from triggering the other. Append,
 * cancel and delete keys are handled here before the table's own key handling.
 */
#include "ui/common/dataset_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/errors.h"
#include "core/format.h"
#include "ui/common/field_text.h"
#include "ui/common/lookup_box.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

// ---------------------------------------------------------------------------------------
// DatasetDelegate

namespace {

// Null when the index belongs to another model, so every caller checks before using it.
const DatasetModel* ModelOf(const QModelIndex& index) {
  return qobject_cast<const DatasetModel*>(index.model());
}

}  // namespace

QWidget* DatasetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const DatasetModel* model = ModelOf(index);
  if (model && model->Column(index.column()).lookup.Valid()) {
    auto* box = new LookupBox(parent);
    box->SetSource(model->Column(index.column()).lookup);
    return box;
  }
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  // Only a line editor gets the field's alignment and width; any other default editor is returned
  // as Qt made it.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && model) {
    if (store::Field* f = model->EditedField(index.column())) {
      if (FieldIsNumeric(*f)) line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The line edit then refuses over-long text while typing, before setData ever sees it.
      if (f->Type() == store::FieldType::Text) line->setMaxLength(store::EffectiveWidth(f->Def()));
    }
  }
  return editor;
}

void DatasetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<LookupBox*>(editor)) {
    // For a lookup column the model's edit role is the raw key of the edited field, so the box is
    // positioned by key, not by text.
    box->ShowKey(FromVariant(index.data(Qt::EditRole)));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void DatasetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
  if (auto* box = qobject_cast<LookupBox*>(editor)) {
    const QString text = box->lineEdit()->text();
    const auto key = box->Resolve(text);
    auto* dm = qobject_cast<DatasetModel*>(model);
    // Text matching no list entry is reported, and the cell keeps its old key because setData is
    // never called.
    if (!key) {
      if (dm && dm->onError)
        dm->onError(Sprintf("'%s' is not in the list.", FromQt(text.trimmed())));
      return;
    }
    const Value before = FromVariant(index.data(Qt::EditRole));
    // A key counts as unchanged only when Compare finds it equal and both values agree on being
    // empty; an unchanged key is not written, so the record is not put into edit state.
    if (Value::Compare(before, *key) == 0 && before.IsEmpty() == key->IsEmpty()) return;
    model->setData(index, key->IsEmpty() ? QVariant() : ToVariant(*key), Qt::EditRole);
    return;
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    // An unchanged cell is not set again (that would mark the record changed).
    if (!line->isModified()) return;
    model->setData(index, line->text(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

// ---------------------------------------------------------------------------------------
// DatasetGrid

DatasetGrid::DatasetGrid(QWidget* parent) : QTableView(parent) {
  // The delegate is parented to the grid, which therefore owns it.
  setItemDelegate(new DatasetDelegate(this));
  // One selected row matches the dataset's single cursor.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // AnyKeyPressed lets typing on a cell start editing it.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setAlternatingRowColors(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  // The narrow row header only has to fit the "*" the model shows on the row being entered.
  verticalHeader()->setFixedWidth(18);
  horizontalHeader()->setHighlightSections(false);
}

void DatasetGrid::SetModel(DatasetModel* model) {
  // Drops the old model's connections so its cursor moves no longer move this grid.
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  setModel(model);
  if (!model) return;
  // With no sort column, enabling sorting below asks the model to sort on column -1, which
  // DatasetModel::sort ignores, so the dataset keeps its order.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  setSortingEnabled(true);
  for (int c = 0; c < model->columnCount(); ++c) {
    // A width of 0 leaves the view's default width.
    if (model->Column(c).width > 0) setColumnWidth(c, model->Column(c).width);
  }
  horizontalHeader()->setStretchLastSection(true);
  connect(model, &DatasetModel::currentRowChanged, this, &DatasetGrid::FollowDataset);
  FollowDataset(model->CurrentRow());
}

// following_ is set while the grid changes its own current index, so the currentChanged call this
// causes does not send the move back to the dataset.
void DatasetGrid::FollowDataset(int row) {
  if (!model_ || following_) return;
  following_ = true;
  if (row < 0) {
    selectionModel()->clearCurrentIndex();
    clearSelection();
  } else if (currentIndex().row() != row) {
    // Moves to the new row but keeps the column the user was in.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, column));
  }
  following_ = false;
}

void DatasetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Moves made while the model is passing on a dataset change, such as a current row being
  // removed, are not sent back to the dataset.
  if (!model_ || following_ || model_->Following() || !current.isValid()) return;
  // A move within the same row only changes the column and leaves the cursor alone.
  if (previous.isValid() && current.row() == previous.row()) return;
  following_ = true;
  const bool moved = model_->MoveToRow(current.row());
  following_ = false;
  if (!moved) {
    // The dataset stayed (a refused post): so does the grid.
    const int row = model_->CurrentRow();
    // Queued so that selecting the dataset's row runs after the view has finished its own handling
    // of this change.
    QMetaObject::invokeMethod(
        this, [this, row] { FollowDataset(row); }, Qt::QueuedConnection);
  }
}

bool DatasetGrid::AppendRecord() {
  store::MemTable* ds = model_ ? model_->Dataset() : nullptr;
  if (!ds || !ds->Active() || ds->ReadOnlyDataset()) return false;
  try {
    // A blank record already being entered is reused, so pressing Down again does not stack empty
    // records.
    if (ds->State() == store::DatasetState::Insert && !ds->Modified()) return true;
    ds->Append();
    return true;
  } catch (const AbortError&) {
  } catch (const std::exception& e) {
    if (model_->onError) model_->onError(e.what());
  }
  return false;
}

void DatasetGrid::keyPressEvent(QKeyEvent* e) {
  store::MemTable* ds = model_ ? model_->Dataset() : nullptr;
  // Keys pressed while a cell editor is open go to the table, and through it to the editor.
  if (ds && ds->Active() && state() != QAbstractItemView::EditingState) {
    // An empty grid counts as being on the last row, so Down starts the first record.
    const bool onLast = currentIndex().row() == model_->rowCount() - 1 || model_->rowCount() == 0;
    if (allowAppend && ((e->key() == Qt::Key_Down && onLast) || e->key() == Qt::Key_Insert)) {
      AppendRecord();
      return;
    }
    // Escape is left to the table when the dataset is not editing or inserting.
    if (e->key() == Qt::Key_Escape && ds->Editing()) {
      ds->Cancel();
      return;
    }
    // Ctrl+Delete is consumed even when no onDeleteRow callback is set.
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
      if (onDeleteRow) onDeleteRow();
      return;
    }
  }
  QTableView::keyPressEvent(e);
}

}  // namespace mb::ui
