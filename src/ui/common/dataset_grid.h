// DatasetGrid: a grid over an in-memory dataset, the lines of every entry screen and the
// lists of the small screens.
//
// The grid's current row and the dataset's cursor move together: clicking a row moves the
// cursor (posting a pending edit first; a refused post keeps the cursor where it was), and
// a move made by the data module moves the grid. Clicking a column title sorts. Cells edit
// through DatasetModel; a lookup column edits its key in a LookupBox. With appending
// allowed, Down on the last row (or Insert) starts a new record; Escape abandons the
// record being entered or edited.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

#include "ui/common/dataset_model.h"

namespace mb::ui {

class DatasetDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
};

class DatasetGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DatasetGrid(QWidget* parent = nullptr);
  // The grid shows the model; it takes no ownership.
  void SetModel(DatasetModel* model);
  DatasetModel* Model() const { return model_; }

  bool allowAppend = false;
  // Ctrl+Delete on a row (the screen decides, the data module asks); none: nothing happens.
  std::function<void()> onDeleteRow;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void FollowDataset(int row);
  bool AppendRecord();

  DatasetModel* model_ = nullptr;
  bool following_ = false;
};

}  // namespace mb::ui
