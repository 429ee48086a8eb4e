// TfrmRecurringEntries: the "Recurring Entries" window over TdmRecurringEntries.
//
// The date (depTransDate) chooses which recurring entries are offered; Space or a double
// click ticks an entry; "C&reate Entries" copies the ticked ones and closes the window. A
// date outside the open window is told in the label under the date, which turns yellow.
#pragma once

#include <QWidget>

#include <memory>

#include "entry/dm_recurring.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;

class TfrmRecurringEntries : public QWidget {
  Q_OBJECT

 public:
  TfrmRecurringEntries(company::CompanyServices& services, QWidget* parent = nullptr);
  ~TfrmRecurringEntries() override;

  // Reads the entries; false (after the message) when none is defined: the window is not
  // to be shown.
  bool Start();

  entry::TdmRecurringEntries& Module() { return *dm_; }
  QDateEdit* DateEdit() const { return date_; }
  QLabel* DateErrorLabel() const { return dateError_; }
  QPushButton* CreateButton() const { return create_; }
  DatasetGrid* Grid() const { return grid_; }

  void SetDate(Date d);
  void ToggleCurrent();
  void CreateEntries();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void UpdateButtons();

  company::CompanyServices& services_;
  std::unique_ptr<entry::TdmRecurringEntries> dm_;
  QDateEdit* date_ = nullptr;
  QLabel* dateError_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* close_ = nullptr;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  bool closingQuietly_ = false;
};

}  // namespace mb::ui
