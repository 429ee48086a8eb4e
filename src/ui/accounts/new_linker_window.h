// "Link Accounts" (TfrmNewLinker): the four steps of linking object codes to funds and
// cost centres, on the TdmNewLinker data module. Also the "Link" tool of the builder.
#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "core/progress.h"
#include "journal/linking/new_linker.h"

class QButtonGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace mb::ui {

class TfrmNewLinker : public QWidget {
  Q_OBJECT

 public:
  // With doneButton a "&Close" button reports the tool finished (inside the builder).
  TfrmNewLinker(journal::TAccountLinker& linker, Prompts& prompts, QWidget* parent = nullptr,
                bool doneButton = false);
  ~TfrmNewLinker() override;

  journal::TdmNewLinker& Module() { return *dm_; }

  QRadioButton* BalanceSheetButton() const { return balanceSheet_; }
  QRadioButton* RevenueExpenseButton() const { return revenueExpense_; }
  QListWidget* CostCenterList(int ccLevel) const { return costCenters_.at(ccLevel - 1); }
  QLabel* DefaultCostCentersLabel() const { return defaultLabel_; }
  QListWidget* FundList() const { return funds_; }
  QRadioButton* AvailableButton() const { return available_; }
  QRadioButton* LinkedButton() const { return linked_; }
  QListWidget* ObjectList() const { return objects_; }
  QPushButton* SelectAllButton() const { return selectAll_; }
  QPushButton* DeselectAllButton() const { return deselectAll_; }
  QPushButton* LinkUnlinkButton() const { return linkUnlink_; }

 signals:
  void done();

 private:
  class BarProgress;
  void FillSegments();
  void FillObjects();
  void ObjectItemChanged(QListWidgetItem* item);
  void RunLinkUnlink();

  std::unique_ptr<BarProgress> progress_;
  std::unique_ptr<journal::TdmNewLinker> dm_;
  bool filling_ = false;
  QRadioButton* balanceSheet_ = nullptr;
  QRadioButton* revenueExpense_ = nullptr;
  std::array<QListWidget*, 3> costCenters_{};
  QLabel* defaultLabel_ = nullptr;
  QListWidget* funds_ = nullptr;
  QRadioButton* available_ = nullptr;
  QRadioButton* linked_ = nullptr;
  QListWidget* objects_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QPushButton* deselectAll_ = nullptr;
  QPushButton* linkUnlink_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

}  // namespace mb::ui
