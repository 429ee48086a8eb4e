// DatasetModel: a Qt table model over an in-memory dataset, kept up to date by the
// dataset's observers.
//
// Every rule stays with the dataset: an edited cell puts the dataset into edit state on its
// row and sets the field through Field::SetText (or Set for a check box or a lookup key), so
// the data module's validation, change and calculation events run; a refusal is reported
// through onError and the cell keeps its value. Calculated and lookup columns are
// read-only. While the dataset appends or inserts, the record being entered shows as an
// extra last row. Clicking a column title sorts the dataset on that column's field.
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

#include "store/mem_table.h"

namespace mb::ui {

// A list a column or a box chooses from: the rows of a dataset, each known by a key.
struct LookupSource {
  store::Dataset* list = nullptr;
  std::string keyField{};      // the value stored ("hAccount")
  std::string numberField{};   // searched by number ("AccountNumberStr")
  std::string nameField{};     // searched by name ("AccountName")
  std::string displayField{};  // shown; empty: the number and the name joined by a space
  bool Valid() const { return list && !keyField.empty(); }
};

struct GridColumn {
  std::string field;        // the field shown
  std::string title{};      // empty: the field's caption
  std::string editField{};  // the field an edit sets when not the shown one (a lookup's key)
  LookupSource lookup{};    // chosen from a list
  int width = 0;            // pixels; 0: fitted
  bool readOnly = false;
};

class DatasetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Without columns every visible field is a column.
  explicit DatasetModel(store::MemTable& dataset, std::vector<GridColumn> columns = {},
                        QObject* parent = nullptr);
  ~DatasetModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  store::MemTable* Dataset() const { return dataset_; }
  const GridColumn& Column(int column) const { return columns_.at(column); }
  // The field shown in a column and the one an edit sets (null when missing).
  store::Field* ShownField(int column) const;
  store::Field* EditedField(int column) const;
  // The row the dataset's cursor is on (the extra row while entering a new record), -1
  // when none.
  int CurrentRow() const;
  // Moves the dataset's cursor to a row, posting a pending edit first. Refusals go to
  // onError; returns whether the cursor is on the row.
  bool MoveToRow(int row);
  // True while the model passes on a change of the dataset: moves the view makes meanwhile
  // (its current row removed) are not the user's.
  bool Following() const { return following_ > 0; }

  // Told the text of every refusal (a validation error of an edited cell).
  std::function<void(const std::string& message)> onError;
  // Sorting through the data module (the to-do list sorts its own way); default: SortOn.
  std::function<void(const std::string& fieldName, bool descending)> sortHandler;

 signals:
  // The dataset's cursor moved (or the rows were re-read).
  void currentRowChanged(int row);

 private:
  void Heard(const store::DataChangeEvent& e);
  void Pass(const store::DataChangeEvent& e);
  void SyncEntryRow();
  void ResetAll();
  void RowDataChanged(int row);
  void Report(const std::string& message) const;
  bool EntryRow(int row) const { return entryRowShown_ && row == rows_; }

  store::MemTable* dataset_;
  std::vector<GridColumn> columns_;
  int observer_ = 0;
  int rows_ = 0;                // posted rows the view knows of
  bool entryRowShown_ = false;  // the record being appended or inserted is shown last
  int following_ = 0;
};

}  // namespace mb::ui
