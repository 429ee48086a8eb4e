// TfrmVendorInvoices: the "Vendor Invoices" window over TdmVendorInvoices, where a bill
// received from a vendor is entered.
//
// The payables account, the vendor by number or by name, the date, the invoice number, the
// amount, terms and due date, the memo and the address above the lines grid (account,
// amount, memo). "Add/Edit Vendor" opens the vendor list; when it closes, the vendor saved
// last there becomes the bill's vendor (handed over in memory). Every rule is the module's;
// the window forwards what the user does: leaving the vendor boxes, leaving "Amount:".
// Also the commands of the main window ("&Vendor Invoices", its Tasks entry) and the
// dispatcher's row for bills opened from a register.
#pragma once

#include "entry/dm_vendor_invoices.h"
#include "ui/entry/frm_ancestor.h"

class QPushButton;

namespace mb::ui {

class CommandRegistry;
class DatasetGrid;
class DatasetModel;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class DbMoneyEdit;
class TfrmMirabookMain;
class TfrmReportPreview;

inline constexpr const char* kVendorInvoicesId = "Purchase1";
inline constexpr const char* kNeedVendors =
    "You must create some vendors before entering vendor invoices.";

class TfrmVendorInvoices : public TfrmAncestor {
  Q_OBJECT

 public:
  TfrmVendorInvoices(company::CompanyServices& services, EntryFormHost* host,
                     QWidget* parent = nullptr);
  ~TfrmVendorInvoices() override;

  entry::TdmVendorInvoices& Module() const { return *dm_; }
  // The window already open is asked for another bill: the shown one is left as every move
  // leaves it, then the other is shown. False when the shown one stays.
  bool ShowBill(int64_t hTransaction);

  DbLookupCombo* PayablesBox() const { return payables_; }
  DbLookupCombo* VendorNumberBox() const { return vendorNumber_; }
  DbLookupCombo* VendorBox() const { return vendor_; }
  DbDateEdit* DateEdit() const { return date_; }
  DbEdit* ReferenceEdit() const { return reference_; }
  DbMoneyEdit* AmountEdit() const { return amount_; }
  DbLookupCombo* TermsBox() const { return terms_; }
  DbDateEdit* DueDateEdit() const { return due_; }
  DbEdit* MemoEdit() const { return memo_; }
  DbMemo* AddressBox() const { return address_; }
  DatasetGrid* LinesGrid() const { return grid_; }
  DatasetModel* LinesModel() const { return model_; }
  QPushButton* AddEditVendorButton() const { return addEditVendor_; }
  // The vendor list "Add/Edit Vendor" opened last (null once it closed).
  QWidget* VendorList() const { return vendorList_; }
  TfrmReportPreview* LastPreview() const { return preview_; }

  bool NewTransaction() override;
  bool NextTransaction() override;
  bool PriorTransaction() override;
  bool PrintTransaction() override;
  void AcceptAndClose() override;
  void DeleteTransaction() override;
  // "Add/Edit Vendor": opens the vendor list for this bill.
  void AddEditVendor();

 protected:
  bool ShowStep() override;

 private:
  bool Leave(TNavigationDirection direction);
  void VendorListClosed();

  entry::TdmVendorInvoices* dm_ = nullptr;
  DbLookupCombo* payables_ = nullptr;
  DbLookupCombo* vendorNumber_ = nullptr;
  DbLookupCombo* vendor_ = nullptr;
  DbDateEdit* date_ = nullptr;
  DbEdit* reference_ = nullptr;
  DbMoneyEdit* amount_ = nullptr;
  DbLookupCombo* terms_ = nullptr;
  DbDateEdit* due_ = nullptr;
  DbEdit* memo_ = nullptr;
  DbMemo* address_ = nullptr;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QPushButton* addEditVendor_ = nullptr;
  QWidget* vendorList_ = nullptr;
  TfrmReportPreview* preview_ = nullptr;
};

void RegisterVendorInvoiceCommands(CommandRegistry& registry);
// The open "Vendor Invoices" window of the main window, if any.
TfrmVendorInvoices* OpenVendorInvoicesWindow(TfrmMirabookMain& w);

}  // namespace mb::ui
