// The "Point of Entry Allocations" screen over the point-of-entry set module, in its two
// forms:
//   maintenance  a child window of the main window ("&Point of Entry Setup"): choose a set,
//                edit its name and its lines (account, percentage), New / Save / Delete /
//                Close; leaving with changes asks to save them
//   selection    a modal dialog an entry screen opens from "Cost &Allocations": choose a set
//                and "Se&lect" it; its shares of the entry's amount become the entry's lines.
//                "&Advanced..." shows the maintenance view in the dialog, "Standard..."
//                returns to the plain choice.
// Everything works from the keyboard: the set box, the name, the lines grid (Down on the last
// row or Insert adds a line, Ctrl+Delete removes one) and the buttons' Alt keys.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

#include "company/company_services.h"
#include "entry/point_of_entry_sets.h"
#include "journal/entry/dm_ancestor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mb::ui {

class CommandRegistry;
class DatasetGrid;
class DatasetModel;

class TfrmPreCostAllocations : public QDialog {
  Q_OBJECT

 public:
  // The maintenance form.
  explicit TfrmPreCostAllocations(company::CompanyServices& services, QWidget* parent = nullptr);
  // The selection form for an entry screen's request.
  TfrmPreCostAllocations(company::CompanyServices& services,
                         const journal::PointOfEntryRequest& request, QWidget* parent = nullptr);
  ~TfrmPreCostAllocations() override;

  entry::TdmPreCostAllocations& Module() { return *dm_; }
  bool Selecting() const { return request_.has_value(); }
  bool Advanced() const { return advanced_; }

  QComboBox* SetBox() const { return setBox_; }
  QLineEdit* NameEdit() const { return nameEdit_; }
  DatasetGrid* LinesGrid() const { return grid_; }
  QLabel* TotalLabel() const { return totalLabel_; }
  QPushButton* NewButton() const { return newButton_; }
  QPushButton* SaveButton() const { return saveButton_; }
  QPushButton* DeleteButton() const { return deleteButton_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QPushButton* SelectButton() const { return selectButton_; }
  QPushButton* AdvancedButton() const { return advancedButton_; }

  // The commands.
  void NewSet();
  void SaveSet();
  void DeleteSet();
  void CloseForm();
  // Selection: the chosen set's shares go to the entry's lines and the dialog closes; a
  // declined question keeps it open.
  void SelectSet();
  // Switches between the plain choice and the maintenance view.
  void ToggleAdvanced();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void Build();
  void Run(const std::function<void()>& command);
  void FillSetBox();
  void SetChosen(int index);
  void ShowSet();
  void ShowTotal();
  void ShowMode();
  bool MayLeave();

  company::CompanyServices& services_;
  std::unique_ptr<entry::TdmPreCostAllocations> dm_;
  std::optional<journal::PointOfEntryRequest> request_;
  bool advanced_ = false;
  bool filling_ = false;
  bool leaving_ = false;
  int observer_ = 0;
  QComboBox* setBox_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QWidget* editor_ = nullptr;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QLabel* amountLabel_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* addLineButton_ = nullptr;
  QPushButton* removeLineButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* selectButton_ = nullptr;
  QPushButton* advancedButton_ = nullptr;
};

// "&Point of Entry Setup" in the Cost Allocations menu.
void RegisterPointOfEntryCommand(CommandRegistry& registry);

}  // namespace mb::ui
