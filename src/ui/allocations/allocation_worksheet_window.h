// The allocation worksheet window ("Cost Allocation Worksheet", TfrmPostCostAllocsWorksheet):
// edits one allocation set through the worksheet data module - the parameters on the left,
// the selected parameter's fields and its benefiting cost centers on the right - and the
// "Open Cost Allocation Set" dialog that lists the company's sets by name.
#pragma once

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "allocations/allocation_worksheet.h"
#include "company/company_services.h"
#include "core/prompts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace mb::ui {

class CommandRegistry;

// "Open Cost Allocation Set": the set names, sorted; the chosen set's file.
class TfrmOpenCostAllocationSet : public QDialog {
  Q_OBJECT
 public:
  TfrmOpenCostAllocationSet(std::vector<allocations::SetFileEntry> sets, QWidget* parent);
  QListWidget* List() const { return list_; }
  std::optional<std::filesystem::path> Chosen() const;

 private:
  std::vector<allocations::SetFileEntry> sets_;
  QListWidget* list_ = nullptr;
};

class TfrmPostCostAllocsWorksheet : public QWidget {
  Q_OBJECT
 public:
  // How "&Open" asks for a set (the dialog by default; tests answer directly).
  using ChooseSet = std::function<std::optional<std::filesystem::path>(
      const std::vector<allocations::SetFileEntry>&)>;

  TfrmPostCostAllocsWorksheet(company::CompanyServices& services, Prompts& prompts,
                              QWidget* parent = nullptr);

  allocations::AllocationWorksheet& Worksheet() { return ws_; }
  void SetChooser(ChooseSet c) { choose_ = std::move(c); }

  // The commands, as the buttons run them.
  void NewSet();
  void OpenSet();
  bool SaveSet();
  void DeleteSet();
  void PrintSet();

  QLineEdit* SetNameEdit() const { return setName_; }
  QListWidget* ParameterList() const { return parameters_; }
  QLineEdit* ParameterName() const { return paramName_; }
  QComboBox* MethodBox() const { return method_; }
  QComboBox* PoolBox() const { return pool_; }
  QComboBox* AreaBox() const { return area_; }
  QComboBox* DesignatorBox() const { return designator_; }
  QLabel* DesignatorLabel() const { return designatorLabel_; }
  QTableWidget* Grid() const { return grid_; }
  QLabel* TotalLabel() const { return total_; }
  QPushButton* Button(const QString& objectName) const;
  // Adds a benefiting center row to the selected parameter.
  void AddCenter(const std::string& key, const QString& value = {}, const QString& weight = {});

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Refresh();
  void ShowParameter();
  void LayGrid();
  void CellEdited(int row, int column);

  company::CompanyServices& services_;
  Prompts& prompts_;
  allocations::AllocationWorksheet ws_;
  std::vector<allocations::GroupChoice> groups_;
  ChooseSet choose_;
  bool filling_ = false;
  QLineEdit* setName_ = nullptr;
  QListWidget* parameters_ = nullptr;
  QLineEdit* paramName_ = nullptr;
  QComboBox *method_ = nullptr, *pool_ = nullptr, *area_ = nullptr, *designator_ = nullptr;
  QLabel* designatorLabel_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* totalCaption_ = nullptr;
};

// "&Allocation Worksheet" in the Reports menu's Cost Allocations.
void RegisterAllocationWorksheetCommand(CommandRegistry& registry);

}  // namespace mb::ui
