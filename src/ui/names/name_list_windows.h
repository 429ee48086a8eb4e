// The list windows of vendors ("Vendors"), clients ("Clients") and other names ("Names").
//
// Each shows its module's list in a grid with two incremental-search boxes above it, one by
// number and one by name (empty, they show their prompt: "<Vendor Number>", "<Vendor
// Name>", ...); typing moves the grid to the first name that starts with the text. "&New"
// and "&Edit" (also Enter or a double click on a row) open the modal edit window, "&Delete"
// deletes through the module, which asks and refuses. The vendor and client lists show the
// current balances with their total, the "Show Inactive" / "Include Inactive" switch, sort
// commands and the hidden "Unlock" (Ctrl+Shift+F7); "Reconcile" shows while the opening
// balances are unlocked and a reconciliation is attached. When a list is opened for an
// entry screen with a NameHandOff, the name saved last is handed over in memory.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "company/company_services.h"
#include "names/custom_name.h"
#include "names/customer.h"
#include "names/name_data.h"
#include "names/vendor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class TfrmNameEditor;

class TfrmNameListBase : public QWidget {
  Q_OBJECT

 public:
  ~TfrmNameListBase() override;

  // Runs an edit window; by default modally (tests replace it to drive the window).
  std::function<void(TfrmNameEditor&)> runEditor;

  QLineEdit* NumberSearch() const { return numberSearch_; }
  QLineEdit* NameSearch() const { return nameSearch_; }
  DatasetGrid* Grid() const { return grid_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DeleteButton() const { return delete_; }
  QMenuBar* Menu() const { return menu_; }

  // The key of the current row (0 when the list is empty).
  int64_t CurrentKey();
  // "&New", "&Edit", "&Delete".
  void NewName();
  void EditCurrent();
  void DeleteCurrent();
  // Re-reads the list (and the balances).
  virtual void Reload() = 0;
  // Cascading the main window's children sizes them by this.
  QSize sizeHint() const override { return {660, 430}; }

 protected:
  TfrmNameListBase(names::NameList& list, const QString& numberPrompt, const QString& namePrompt,
                   QWidget* parent);
  // Builds the grid over the list with these columns (after the subclass added its bars).
  void BuildGrid(const std::vector<std::pair<std::string, std::string>>& columns);
  virtual std::unique_ptr<TfrmNameEditor> MakeEditor() = 0;
  virtual bool DeleteName(int64_t key) = 0;
  // The sort commands of the menu, by field.
  void AddSortMenu(const std::vector<std::pair<QString, std::string>>& fields);
  void RunEditor(TfrmNameEditor& editor);
  bool eventFilter(QObject* watched, QEvent* event) override;

  names::NameList& list_;
  QVBoxLayout* layout_;
  QMenuBar* menu_;
  QLineEdit* numberSearch_;
  QLineEdit* nameSearch_;
  QHBoxLayout* buttons_;
  DatasetGrid* grid_ = nullptr;
  DatasetModel* model_ = nullptr;
  QPushButton* new_;
  QPushButton* edit_;
  QPushButton* delete_;
  QPushButton* close_;
};

// The vendor and client lists: current balances with their total under the grid,
// "Reconcile" while the opening balances are unlocked, and the hidden "Unlock".
class TfrmBalanceList : public TfrmNameListBase {
  Q_OBJECT

 public:
  QLabel* TotalLabel() const { return total_; }
  QPushButton* ReconcileButton() const { return reconcile_; }
  QAction* UnlockAction() const { return unlock_; }
  // Opens the reconciliation of opening balances; "Reconcile" shows only once set.
  void SetReconcileHandler(std::function<void()> reconcile);
  void Reload() override;

 protected:
  using TfrmNameListBase::TfrmNameListBase;
  // Adds the total, "Reconcile" and "Unlock" (after BuildGrid).
  void AddBalanceControls();
  void ShowState();
  virtual void RefreshModule() = 0;
  virtual bool OpeningBalancesLocked() = 0;
  virtual void UnlockModule() = 0;

 private:
  std::function<void()> reconcileHandler_;
  QLabel* total_ = nullptr;
  QPushButton* reconcile_ = nullptr;
  QAction* unlock_ = nullptr;
};

class TfrmVendorList : public TfrmBalanceList {
  Q_OBJECT

 public:
  // Null when the vendors cannot be listed (no chart: the module said why).
  static TfrmVendorList* Create(company::CompanyServices& services,
                                names::NameHandOff* handOff = nullptr, QWidget* parent = nullptr);
  ~TfrmVendorList() override;

  names::TdmVendor& Module() { return *dm_; }
  QCheckBox* ShowInactiveBox() const { return showInactive_; }

 protected:
  std::unique_ptr<TfrmNameEditor> MakeEditor() override;
  bool DeleteName(int64_t key) override;
  void RefreshModule() override { dm_->Refresh(); }
  bool OpeningBalancesLocked() override { return dm_->OpeningBalancesLocked(); }
  void UnlockModule() override { dm_->Unlock(); }

 private:
  TfrmVendorList(std::unique_ptr<names::TdmVendor> dm, QWidget* parent);

  std::unique_ptr<names::TdmVendor> dm_;
  QCheckBox* showInactive_;
};

class TfrmClientList : public TfrmBalanceList {
  Q_OBJECT

 public:
  static TfrmClientList* Create(company::CompanyServices& services,
                                names::NameHandOff* handOff = nullptr, QWidget* parent = nullptr);
  ~TfrmClientList() override;

  names::TdmCustomer& Module() { return *dm_; }
  QComboBox* BalanceAccountBox() const { return account_; }
  QCheckBox* IncludeInactiveBox() const { return includeInactive_; }

 protected:
  std::unique_ptr<TfrmNameEditor> MakeEditor() override;
  bool DeleteName(int64_t key) override;
  void RefreshModule() override { dm_->Refresh(); }
  bool OpeningBalancesLocked() override { return dm_->OpeningBalancesLocked(); }
  void UnlockModule() override { dm_->Unlock(); }

 private:
  TfrmClientList(std::unique_ptr<names::TdmCustomer> dm, QWidget* parent);

  std::unique_ptr<names::TdmCustomer> dm_;
  QComboBox* account_;
  QCheckBox* includeInactive_;
};

class TfrmNameList : public TfrmNameListBase {
  Q_OBJECT

 public:
  TfrmNameList(company::CompanyServices& services, QWidget* parent = nullptr);
  ~TfrmNameList() override;

  names::TdmNameData& Module() { return *dm_; }
  void Reload() override;

 protected:
  std::unique_ptr<TfrmNameEditor> MakeEditor() override;
  bool DeleteName(int64_t key) override;

 private:
  TfrmNameList(std::unique_ptr<names::TdmNameData> dm, QWidget* parent);
  std::unique_ptr<names::TdmNameData> dm_;
};

}  // namespace mb::ui
