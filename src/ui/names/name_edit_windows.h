// The edit windows of vendors, clients and other names ("Vendor -", "Clients -", "Names -").
//
// Each is a modal dialog over its name module: it shows one name, collects what the user
// typed into the module's record and saves through the module, which checks every rule and
// shows its message; a refused save turns to the page of the field concerned, puts the
// focus there and keeps what was typed. "<< Prev" and "Next >>" move through the names of
// the module's list, "&New" starts a name; leaving a changed name (moving, New, closing)
// asks "Record Modified.  Save Changes?". An address box takes no fifth line.
#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "names/custom_name.h"
#include "names/customer.h"
#include "names/name_data.h"
#include "names/vendor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QFormLayout;

namespace mb::store {
class MemTable;
}

namespace mb::ui {

class LookupBox;

// What the three edit windows share: the name page, the buttons, moving and asking.
class TfrmNameEditor : public QDialog {
  Q_OBJECT

 public:
  ~TfrmNameEditor() override;

  // Shows a stored name (false, after "... Not Found", when it is not one of the module's).
  virtual bool LoadKey(int64_t key) = 0;
  // Starts a new name.
  virtual void NewRecord() = 0;
  // The key of the name shown; 0 for a new one not saved yet.
  virtual int64_t Key() const = 0;
  // Whether what is shown differs from what was loaded.
  virtual bool Modified() = 0;
  // Saves through the module; false (the window unchanged) when refused.
  virtual bool SaveRecord() = 0;

  // "<< Prev" / "Next >>": false when the user stayed (Cancel, a refused save, no row).
  bool MovePrior();
  bool MoveNext();
  // "&New".
  bool StartNew();
  // "&OK": saves and closes.
  bool SaveAndClose();
  // Asks about unsaved changes: true when the window may leave the name.
  bool ConfirmLeave();

  QTabWidget* Pages() const { return pages_; }
  QLineEdit* NumberEdit() const { return number_; }
  QLineEdit* NameEdit() const { return name_; }
  QPlainTextEdit* AddressEdit() const { return address_; }
  LookupBox* DefaultAccountBox() const { return defaultAccount_; }
  QPushButton* OkButton() const { return ok_; }
  // A control by the stored field it shows (the one a refusal names); null when none.
  QWidget* FieldWidget(const std::string& field) const;

 public slots:
  void reject() override;

 protected:
  TfrmNameEditor(names::TdmCustomName& dm, names::NameList& list, std::string captionWord,
                 QWidget* parent);
  // Builds the name page; `withNumber` false for other names, which have none.
  void BuildNamePage(const QString& title, bool withNumber, const QString& numberCaption);
  void ShowName(const names::NameRecord& r);
  void CollectName(names::NameRecord& r) const;
  // After a refusal: the page of the field, the focus on it.
  void FocusProblem();
  void UpdateCaption();
  void Bind(const std::string& field, QWidget* w) { fields_[field] = w; }
  // A line box of a stored width, registered under its field.
  QLineEdit* AddLine(QFormLayout* form, const QString& caption, const std::string& field,
                     int width);
  // A memo box registered under its field; `address` limits it to four lines.
  QPlainTextEdit* AddMemo(QFormLayout* form, const QString& caption, const std::string& field,
                          bool address);
  // Accounts offered by a box (owned here, listed by number and name).
  LookupBox* AccountBox(const std::vector<accounts::ChartEntry>& accounts);
  // Reads an amount box; shows the problem and returns false when it is no amount.
  bool ReadAmount(QLineEdit* edit, const std::string& field, const QString& caption, Money& amount,
                  bool quiet) const;
  Prompts& GetPrompts() { return dm_.Services().GetPrompts(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

  names::TdmCustomName& dm_;
  names::NameList& list_;
  QTabWidget* pages_;
  QLineEdit* number_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* address_ = nullptr;
  QLineEdit* contact_ = nullptr;
  QLineEdit* telephone_ = nullptr;
  QLineEdit* fax_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* web_ = nullptr;
  QLineEdit* country_ = nullptr;
  LookupBox* defaultAccount_ = nullptr;
  QPushButton* prev_;
  QPushButton* next_;
  QPushButton* new_;
  QPushButton* ok_;
  QPushButton* cancel_;

 private:
  bool Move(bool forward);
  std::string captionWord_;
  std::map<std::string, QWidget*> fields_;
  std::vector<std::unique_ptr<store::MemTable>> accountLists_;
};

class TfrmVendorEdit : public TfrmNameEditor {
  Q_OBJECT

 public:
  TfrmVendorEdit(names::TdmVendor& dm, QWidget* parent = nullptr);
  bool LoadKey(int64_t key) override;
  void NewRecord() override;
  int64_t Key() const override { return record_.name.key; }
  bool Modified() override;
  bool SaveRecord() override;

  const names::VendorRecord& Record() const { return record_; }
  LookupBox* ApAccountBox() const { return ap_; }
  QComboBox* TermsBox() const { return terms_; }
  QLineEdit* OpeningBalanceEdit() const { return opening_; }
  QCheckBox* InactiveBox() const { return inactive_; }
  QCheckBox* Print1099Box() const { return print1099_; }
  QComboBox* BoxNumberBox() const { return box1099_; }
  QComboBox* IndivCorpBox() const { return indivCorp_; }
  QLineEdit* FedTaxIdEdit() const { return fedTaxId_; }

 private:
  void Show(const names::VendorRecord& r);
  // The record as typed; nullopt (after telling why unless quiet) when a box cannot be read.
  std::optional<names::VendorRecord> Collect(bool quiet);
  void SetTaxIdForm(const std::string& indivCorp, const std::string& digits);

  names::TdmVendor& vendors_;
  names::VendorRecord record_;  // as loaded or last saved
  LookupBox* ap_;
  QComboBox* terms_;
  QLineEdit* opening_;
  QCheckBox* inactive_;
  QLineEdit* checkMemo_;
  QCheckBox* print1099_;
  QComboBox* box1099_;
  QComboBox* indivCorp_;
  QLineEdit* fedTaxId_;
  QLineEdit* stateTaxId_;
  QPlainTextEdit* memo_;
};

class TfrmClientEdit : public TfrmNameEditor {
  Q_OBJECT

 public:
  TfrmClientEdit(names::TdmCustomer& dm, QWidget* parent = nullptr);
  bool LoadKey(int64_t key) override;
  void NewRecord() override;
  int64_t Key() const override { return record_.name.key; }
  bool Modified() override;
  bool SaveRecord() override;

  const names::ClientRecord& Record() const { return record_; }
  LookupBox* ReceivableBox(names::TReceivableType t) const { return accounts_[names::Slot(t)]; }
  QLineEdit* OpeningEdit(names::TReceivableType t) const { return openings_[names::Slot(t)]; }
  QComboBox* TermsBox() const { return terms_; }
  QCheckBox* InactiveBox() const { return inactive_; }

 private:
  void Show(const names::ClientRecord& r);
  std::optional<names::ClientRecord> Collect(bool quiet);
  void AccountChosen(names::TReceivableType t);

  names::TdmCustomer& clients_;
  names::ClientRecord record_;
  std::array<int64_t, 4> shownAccounts_{};
  std::array<LookupBox*, 4> accounts_{};
  std::array<QLineEdit*, 4> openings_{};
  QComboBox* terms_;
  QCheckBox* inactive_;
  QPlainTextEdit* billTo_;
  QCheckBox* taxable_;
  QLineEdit* resale_;
  QLineEdit* creditLimit_;
  QLineEdit* clientType_;
  QPlainTextEdit* notes_;
};

class TfrmNameEdit : public TfrmNameEditor {
  Q_OBJECT

 public:
  TfrmNameEdit(names::TdmNameData& dm, QWidget* parent = nullptr);
  bool LoadKey(int64_t key) override;
  void NewRecord() override;
  int64_t Key() const override { return record_.key; }
  bool Modified() override;
  bool SaveRecord() override;

  const names::NameRecord& Record() const { return record_; }

 private:
  names::TdmNameData& names_;
  names::NameRecord record_;
};

}  // namespace mb::ui
