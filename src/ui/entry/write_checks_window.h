// TfrmWriteChecks: the "Cash Disbursements" window over TdmWriteChecks, one check at a time.
//
// The header: "Cash Account" (hidden while the check is to be printed), "Vendor No." (hidden
// when the company has no vendors), "Date", "Ref No.", "Pay to the Order of", "Amount",
// "Address", "Memo", the "To be printed" box and the "VOID" label. Below it two pages: the
// distribution lines of a check without vendor, and the open bills of the check's vendor,
// where only "Amount to Pay" takes input (entering that grid puts the cursor there).
//
// Every rule is the module's. The bank, vendor and payee boxes hand their choice to the
// module's setters (the payee and vendor move together, an inactive vendor is refused, a
// payee typed that is not in the names is offered as an other name); the address goes to
// the module when the box is left, and the module asks at saving whether the name keeps it.
// The window adds what is about the window: the page shown, read-only boxes on a voided
// check, the header disabled on a cleared one, the vendor list opened by "Add/Edit Vendor"
// and its hand-off when it closes, and Print's preview of the check.
#pragma once

#include <QPointer>

#include <functional>

#include "entry/dm_write_checks.h"
#include "ui/entry/frm_ancestor.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class DbDateEdit;
class DbEdit;
class DbMoneyEdit;
class LookupBox;
class TfrmReportPreview;

class TfrmWriteChecks : public TfrmAncestor {
  Q_OBJECT

 public:
  TfrmWriteChecks(company::CompanyServices& services, EntryFormHost* host,
                  QWidget* parent = nullptr);
  ~TfrmWriteChecks() override;

  entry::TdmWriteChecks& Module() const { return *dm_; }
  // The window already open is asked for another check: the shown one is left as every
  // move leaves it, then the other is shown. False when the shown one stays.
  bool ShowCheck(int64_t hTransaction);

  // Where "Add/Edit Vendor" puts the vendor list: by default a window of its own; the main
  // window puts it into its workspace.
  std::function<void(QWidget* list)> openChild;

  LookupBox* BankBox() const { return bank_; }
  LookupBox* VendorBox() const { return vendor_; }
  LookupBox* PayeeBox() const { return payee_; }
  DbDateEdit* DateEdit() const { return date_; }
  DbEdit* ReferenceEdit() const { return reference_; }
  DbMoneyEdit* AmountEdit() const { return amount_; }
  QPlainTextEdit* AddressEdit() const { return address_; }
  DbEdit* MemoEdit() const { return memo_; }
  QCheckBox* ToBePrintedBox() const { return toBePrinted_; }
  QLabel* VoidLabel() const { return voidLabel_; }
  QPushButton* VoidButton() const { return voidButton_; }
  QPushButton* AddEditVendorButton() const { return addEditVendor_; }
  QWidget* HeaderPanel() const { return headerPanel_; }
  QStackedWidget* Pages() const { return pages_; }
  DatasetGrid* LinesGrid() const { return linesGrid_; }
  DatasetModel* LinesModel() const { return linesModel_; }
  DatasetGrid* BillsGrid() const { return billsGrid_; }
  DatasetModel* BillsModel() const { return billsModel_; }
  // The vendor list "Add/Edit Vendor" opened (null when none is open).
  QWidget* VendorList() const { return vendorList_.data(); }
  // The preview Print opened last (null when none).
  TfrmReportPreview* LastPreview() const { return preview_; }

  bool NewTransaction() override;
  bool NextTransaction() override;
  bool PriorTransaction() override;
  bool PrintTransaction() override;
  void AcceptAndClose() override;
  void DeleteTransaction() override;
  // "Void Check" and "Add/Edit Vendor".
  void VoidCheck();
  void AddEditVendor();

 protected:
  bool ShowStep() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Leave(TNavigationDirection direction);
  // The refusal of a check in a closed period (true: refused, the user was told).
  bool RefusedInClosedPeriod();
  void CommitAddress();
  void PayeeTyped(const QString& text);
  void VendorListClosed();
  // Follows the module's state: the page, the void and to-be-printed marks, the header.
  void UpdateState();

  entry::TdmWriteChecks* dm_ = nullptr;
  QWidget* headerPanel_ = nullptr;
  LookupBox* bank_ = nullptr;
  QLabel* bankLabel_ = nullptr;
  LookupBox* vendor_ = nullptr;
  QLabel* vendorLabel_ = nullptr;
  LookupBox* payee_ = nullptr;
  DbDateEdit* date_ = nullptr;
  DbEdit* reference_ = nullptr;
  DbMoneyEdit* amount_ = nullptr;
  QPlainTextEdit* address_ = nullptr;
  DbEdit* memo_ = nullptr;
  QCheckBox* toBePrinted_ = nullptr;
  QLabel* voidLabel_ = nullptr;
  QPushButton* voidButton_ = nullptr;
  QPushButton* addEditVendor_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  DatasetModel* linesModel_ = nullptr;
  DatasetGrid* linesGrid_ = nullptr;
  DatasetModel* billsModel_ = nullptr;
  DatasetGrid* billsGrid_ = nullptr;
  QPointer<QWidget> vendorList_;
  TfrmReportPreview* preview_ = nullptr;
  bool updating_ = false;
};

// The "Cash &Disbursements " command and the check rows of the screen dispatcher (a check,
// a vendor check or a voided check opened from a register shows in the one window).
class CommandRegistry;
class TfrmMirabookMain;
inline constexpr const char* kCashDisbursementsId = "CashDisbursements1";
void RegisterWriteChecksCommands(CommandRegistry& registry);
// The open "Cash Disbursements" window of the main window, if any.
TfrmWriteChecks* OpenWriteChecksWindow(TfrmMirabookMain& w);

}  // namespace mb::ui
