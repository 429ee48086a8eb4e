// The add / edit dialog of a segment ("Segment Setup: Add New Fund"): number, name and short
// name; for object codes the larger form "Define Object Codes" with the page of the
// number's class and the sub-account grid. Every rule is the segment data module's.
#pragma once

#include <QDialog>

#include "accounts/segment_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace mb::ui {

class TfrmSegmentEdit : public QDialog {
  Q_OBJECT

 public:
  // The data module's edit buffer must already hold the segment (StartNew or Load).
  TfrmSegmentEdit(accounts::TdmCOASetup& dm, QWidget* parent = nullptr);

  // Validates and saves; on success the dialog closes with Accepted.
  bool SaveAndClose();
  // The sub-account grid is shown instead of the form.
  bool ShowingSubAccounts() const;

  QLineEdit* NumberEdit() const { return number_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* ShortNameEdit() const { return shortName_; }
  QLabel* ClassLabel() const { return classLabel_; }
  QComboBox* RegisterBox() const { return register_; }
  QComboBox* ReceivableTypeBox() const { return receivableType_; }
  QLineEdit* LastCheckEdit() const { return lastCheck_; }
  QCheckBox* Fasb117Box() const { return fasb117_; }
  QComboBox* DesignationBox() const { return designation_; }
  QCheckBox* ExcludeBox() const { return exclude_; }
  QPushButton* SubAccountsButton() const { return subAccounts_; }
  QPushButton* OkButton() const { return ok_; }
  QTableWidget* SubAccountGrid() const { return subGrid_; }
  QLineEdit* NewSubNumberEdit() const { return newSubNumber_; }
  QLineEdit* NewSubNameEdit() const { return newSubName_; }
  QPushButton* AddSubAccountButton() const { return addSub_; }

 private:
  void BuildObjectCodeForm(QWidget* host);
  void LoadFromModule();
  // Copies the widgets into the edit buffer; false when a designator was refused.
  bool StoreToModule();
  void NumberChanged();
  void RegisterChanged();
  void ToggleSubAccounts();
  void FillSubAccounts();
  void AddSubAccount();
  void SubAccountEdited(int row, int column);
  void RemoveSubAccount();

  accounts::TdmCOASetup& dm_;
  bool objectCode_;
  bool filling_ = false;
  QLineEdit* number_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* shortName_ = nullptr;
  QCheckBox* suppress_ = nullptr;
  QLabel* classLabel_ = nullptr;
  QStackedWidget* classPages_ = nullptr;
  QComboBox* register_ = nullptr;
  QLabel* lastCheckLabel_ = nullptr;
  QLineEdit* lastCheck_ = nullptr;
  QLabel* receivableLabel_ = nullptr;
  QComboBox* receivableType_ = nullptr;
  QCheckBox* fasb117_ = nullptr;
  QComboBox* designation_ = nullptr;
  QCheckBox* exclude_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QPushButton* subAccounts_ = nullptr;
  QTableWidget* subGrid_ = nullptr;
  QLineEdit* newSubNumber_ = nullptr;
  QLineEdit* newSubName_ = nullptr;
  QPushButton* addSub_ = nullptr;
  QPushButton* removeSub_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace mb::ui
