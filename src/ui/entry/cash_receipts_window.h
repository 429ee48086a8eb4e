// TfrmCashReceipts: the "Cash Receipts" window over TdmCashReceipts.
//
// The header (date, reference, amount, payer, client number, undeposited-funds account,
// memo, address) above two pages: the distribution lines of a cash receipt, and the open
// invoices of a client with the amount received on each and the totals. The page follows
// the kind of receipt the module decides. "Add/Edit Client" opens the client list; the
// client saved there last comes back in memory as payer and client. Print saves and
// previews the receipt. Every rule is the module's.
#pragma once

#include <QPointer>

#include "entry/dm_cash_receipts.h"
#include "names/custom_name.h"
#include "ui/entry/frm_ancestor.h"

class QLabel;
class QTabWidget;

namespace mb::ui {

class CommandRegistry;
class DatasetGrid;
class DatasetModel;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class DbMoneyEdit;
class TfrmClientList;
class TfrmReportPreview;

inline constexpr const char* kCashReceiptsId = "CashReceipts1";

class TfrmCashReceipts : public TfrmAncestor {
  Q_OBJECT

 public:
  TfrmCashReceipts(company::CompanyServices& services, EntryFormHost* host,
                   QWidget* parent = nullptr);
  ~TfrmCashReceipts() override;

  entry::TdmCashReceipts& Module() const { return *dm_; }
  // The window already open is asked for another receipt: the shown one is left as every
  // move leaves it, then the other is shown. False when the shown one stays.
  bool ShowReceipt(int64_t hTransaction);

  DbDateEdit* DateEdit() const { return date_; }
  DbEdit* ReferenceEdit() const { return reference_; }
  DbMoneyEdit* AmountEdit() const { return amount_; }
  DbLookupCombo* PayerBox() const { return payer_; }
  DbLookupCombo* ClientBox() const { return client_; }
  DbLookupCombo* UndepositedBox() const { return undeposited_; }
  DbEdit* MemoEdit() const { return memo_; }
  DbMemo* AddressEdit() const { return address_; }
  QTabWidget* Pages() const { return pages_; }
  DatasetGrid* LinesGrid() const { return linesGrid_; }
  DatasetModel* LinesModel() const { return linesModel_; }
  DatasetGrid* InvoicesGrid() const { return invoicesGrid_; }
  DatasetModel* InvoicesModel() const { return invoicesModel_; }
  DbMoneyEdit* TotalEdit() const { return total_; }
  DbMoneyEdit* TotalDueEdit() const { return totalDue_; }
  QPushButton* AddEditClientButton() const { return addEditClient_; }
  // The client list "Add/Edit Client" opened (null when none is open).
  TfrmClientList* ClientList() const { return clientList_.data(); }
  TfrmReportPreview* LastPreview() const { return preview_.data(); }

  // "Add/Edit Client": opens the client list; its last saved client comes back on close.
  void AddEditClient();

  bool NewTransaction() override;
  bool NextTransaction() override;
  bool PriorTransaction() override;
  bool PrintTransaction() override;
  void AcceptAndClose() override;
  void DeleteTransaction() override;

 protected:
  bool ShowStep() override;

 private:
  bool Leave(TNavigationDirection direction);
  void UpdateMode();
  void TakeHandOff();
  void PayerTyped(const QString& text);

  entry::TdmCashReceipts* dm_ = nullptr;
  names::NameHandOff handOff_;
  QPointer<TfrmClientList> clientList_;
  DbDateEdit* date_ = nullptr;
  DbEdit* reference_ = nullptr;
  DbMoneyEdit* amount_ = nullptr;
  DbLookupCombo* payer_ = nullptr;
  DbLookupCombo* client_ = nullptr;
  QLabel* clientLabel_ = nullptr;
  DbLookupCombo* undeposited_ = nullptr;
  DbEdit* memo_ = nullptr;
  DbMemo* address_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QWidget* linesPage_ = nullptr;
  QWidget* invoicesPage_ = nullptr;
  DatasetModel* linesModel_ = nullptr;
  DatasetGrid* linesGrid_ = nullptr;
  DatasetModel* invoicesModel_ = nullptr;
  DatasetGrid* invoicesGrid_ = nullptr;
  DbMoneyEdit* total_ = nullptr;
  DbMoneyEdit* totalDue_ = nullptr;
  QPushButton* addEditClient_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  QPointer<TfrmReportPreview> preview_;
};

// "&Cash Receipts " under Transactions, and the cash receipts rows of the screen dispatcher.
void RegisterCashReceiptCommands(CommandRegistry& registry);

}  // namespace mb::ui
