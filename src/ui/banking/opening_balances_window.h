// The opening-balance windows: "Enter Opening Balances" (the chart's beginning balances as
// debits and credits with their totals, saved and locked through TdmEnterOpeningBalances)
// and the two reconciliation windows of the clients' and vendors' opening balances (a
// summary page and a drill-down page over TdmReconcileOpeningBalances). Every command has
// a mnemonic, so both work from the keyboard alone.
#pragma once

#include <QWidget>

#include <memory>

#include "banking/opening_balances.h"
#include "company/company_services.h"

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;

class TfrmEnterOpeningBalances : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmEnterOpeningBalances(company::CompanyServices& services, QWidget* parent = nullptr);
  ~TfrmEnterOpeningBalances() override;

  banking::TdmEnterOpeningBalances& Module() { return *dm_; }
  DatasetGrid* Grid() const { return grid_; }
  QLabel* Heading() const { return heading_; }
  QLabel* Totals() const { return totals_; }
  QPushButton* SaveButton() const { return btnSave_; }
  QPushButton* CancelButton() const { return btnCancel_; }
  QPushButton* LockButton() const { return btnLock_; }
  QPushButton* CloseButton() const { return btnClose_; }

  void Save();
  void CancelChanges();
  void Lock();
  void DeleteCurrentAccount();

 private:
  void ShowTotals();
  // Read only once locked: Save, Cancel and Lock are hidden.
  void ApplyLock();

  std::unique_ptr<banking::TdmEnterOpeningBalances> dm_;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* totals_ = nullptr;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnLock_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

class TfrmReconcileOpeningBalances : public QWidget {
  Q_OBJECT

 public:
  TfrmReconcileOpeningBalances(company::CompanyServices& services, banking::OpeningKind kind,
                               QWidget* parent = nullptr);
  ~TfrmReconcileOpeningBalances() override;

  banking::TdmReconcileOpeningBalances& Module() { return *dm_; }
  DatasetGrid* SummaryGrid() const { return summary_; }
  DatasetGrid* DrillDownGrid() const { return drillDown_; }
  QStackedWidget* Pages() const { return pages_; }
  QLabel* DrillDownHeading() const { return drillHeading_; }
  QPushButton* DrillDownButton() const { return btnDrillDown_; }
  QPushButton* ReturnButton() const { return btnReturn_; }
  QPushButton* LockButton() const { return btnLock_; }
  QPushButton* CloseButton() const { return btnClose_; }
  QAction* ForceLockAction() const { return forceLock_; }

  // The names of the summary's current account.
  void DrillDown();
  void ReturnToSummary();
  void Lock();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateButtons();

  std::unique_ptr<banking::TdmReconcileOpeningBalances> dm_;
  DatasetModel* summaryModel_ = nullptr;
  DatasetModel* drillModel_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  DatasetGrid* summary_ = nullptr;
  DatasetGrid* drillDown_ = nullptr;
  QLabel* drillHeading_ = nullptr;
  QPushButton* btnDrillDown_ = nullptr;
  QPushButton* btnReturn_ = nullptr;
  QPushButton* btnLock_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  QAction* forceLock_ = nullptr;
  bool busy_ = false;
};

}  // namespace mb::ui
