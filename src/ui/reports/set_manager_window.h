// "Set Manager" (TfrmSetManager): the statement sets of the financial statements. The
// print-group tree with its checks (a check carries to the children and up to the
// parents) and its drag and drop, the Tasks bar ("New Set", "Load Existing", "Copy
// Existing", "Save", "Print"), the report type, the display title and the accumulator
// buttons. Every rule and message is the data module's (reports/sets/statement_sets.h);
// the window shows its tree and forwards the clicks.
#pragma once

#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "company/company_services.h"
#include "core/prompts.h"
#include "reports/sets/statement_sets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mb::ui {

class CommandRegistry;

// The check tree of print groups: nodes are dragged within it under the data module's
// rules.
class SetTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  explicit SetTreeWidget(QWidget* parent = nullptr);
  // Asked on a drag: whether the dragged nodes may go onto the target, and to move them.
  std::function<bool(QTreeWidgetItem* target)> canDrop;
  std::function<void(QTreeWidgetItem* target)> drop;

 protected:
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class TfrmSetManager : public QWidget {
  Q_OBJECT

 public:
  using AskNameAndDescription = reports::sets::TdmStatementSetManager::AskNameAndDescription;
  // Chooses a set of a report type ("Set Manager Load"); nullopt when cancelled.
  using ChooseSet = std::function<std::optional<std::string>(int reportType)>;
  // Asks whether object codes with sub accounts become accumulators, and of which kind
  // ("Setup Sub Accounts in Accumulators"); nullopt for no.
  using ChooseSubAccounts = std::function<std::optional<int>()>;

  TfrmSetManager(company::CompanyServices& services, Prompts& prompts, QWidget* parent = nullptr);
  ~TfrmSetManager() override;
  // False when qxSetList could not be opened (the message has been shown).
  bool Opened() const { return opened_; }

  reports::sets::TdmStatementSetManager& DataModule() { return *dm_; }
  SetTreeWidget* Tree() const { return tree_; }
  QComboBox* ReportTypeBox() const { return cbxSelectReport_; }
  QLineEdit* DisplayEdit() const { return edtDisplay_; }
  QPushButton* AddAccumulatorButton() const { return btnAdd_; }
  QPushButton* DeleteAccumulatorButton() const { return btnDelete_; }
  QPushButton* UnlinkButton() const { return btnUnlink_; }
  QRadioButton* RollUpRadio() const { return rbRollUp_; }
  QRadioButton* SubTotalRadio() const { return rbSubTotal_; }
  QLabel* DescriptionLabel() const { return lblDescription_; }
  QLabel* LastUpdateLabel() const { return lblLastUpdate_; }

  void SetAskNameAndDescription(AskNameAndDescription f) { ask_ = std::move(f); }
  void SetChooseSet(ChooseSet f) { choose_ = std::move(f); }
  void SetChooseSubAccounts(ChooseSubAccounts f) { chooseSub_ = std::move(f); }

  // The item of the node with this text (case ignored), searched in tree order.
  QTreeWidgetItem* FindItem(const QString& text) const;
  reports::sets::PrintGroupNode* NodeOf(QTreeWidgetItem* item) const;

  // The Tasks and side buttons.
  void NewSet();
  void LoadExisting();
  void CopyExisting();
  bool Save();
  void Print();
  void AddAccumulator();
  void DeleteAccumulator();
  void UnlinkAccount();
  void ReportTypeChosen(int index);
  void RenameSelected();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTree();
  void ShowChecks();
  void ShowState();
  void SelectionChanged();
  void ItemChanged(QTreeWidgetItem* item, int column);
  void Select(const reports::sets::PrintGroupNode* node);
  std::vector<reports::sets::PrintGroupNode*> SelectedNodes() const;
  AskNameAndDescription AskFunction();

  company::CompanyServices& services_;
  Prompts& prompts_;
  std::unique_ptr<reports::sets::TdmStatementSetManager> dm_;
  bool opened_ = false;
  bool showing_ = false;
  AskNameAndDescription ask_;
  ChooseSet choose_;
  ChooseSubAccounts chooseSub_;
  SetTreeWidget* tree_ = nullptr;
  QComboBox* cbxSelectReport_ = nullptr;
  QLineEdit* edtDisplay_ = nullptr;
  QPushButton *btnAdd_ = nullptr, *btnDelete_ = nullptr, *btnUnlink_ = nullptr;
  QRadioButton *rbRollUp_ = nullptr, *rbSubTotal_ = nullptr;
  QLabel *lblDescription_ = nullptr, *lblLastUpdate_ = nullptr;
};

// "&Set Manager" under Reports / Financial Statements: opens the one "Set Manager" window.
void RegisterSetManagerCommand(CommandRegistry& registry);

}  // namespace mb::ui
