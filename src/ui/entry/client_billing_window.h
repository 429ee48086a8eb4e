// TfrmRevenueJournal: the "Revenue Journal" window (client billing) over TdmRevenueJournal.
//
// The receivable account, the client (by number or by name), the date, reference, amount
// due, terms and due date, the memo and the address above the invoice's lines. Every rule
// is the module's; the window adds the client list opened by "Add/Edit Client", whose
// last saved client comes back in memory when the list closes, and Print's preview.
#pragma once

#include <QPointer>

#include "entry/dm_client_billing.h"
#include "names/custom_name.h"
#include "ui/entry/frm_ancestor.h"
#include "ui/names/name_list_windows.h"

class QPushButton;

namespace mb::ui {

class DatasetGrid;
class DatasetModel;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class DbMoneyEdit;
class TfrmReportPreview;

class TfrmRevenueJournal : public TfrmAncestor {
  Q_OBJECT

 public:
  TfrmRevenueJournal(company::CompanyServices& services, EntryFormHost* host,
                     QWidget* parent = nullptr);

  entry::TdmRevenueJournal& Module() const { return *dm_; }
  // The window already open is asked for another invoice: the shown one is left as every
  // move leaves it. False when the shown one stays.
  bool ShowEntry(int64_t hTransaction);

  DbLookupCombo* ReceivableAccountBox() const { return arAccount_; }
  DbLookupCombo* ClientNumberBox() const { return clientNumber_; }
  DbLookupCombo* ClientBox() const { return client_; }
  DbLookupCombo* TermsBox() const { return terms_; }
  DbDateEdit* DateEdit() const { return date_; }
  DbDateEdit* DueDateEdit() const { return due_; }
  DbEdit* ReferenceEdit() const { return reference_; }
  DbMoneyEdit* AmountDueEdit() const { return amountDue_; }
  DbEdit* MemoEdit() const { return memo_; }
  DbMemo* AddressBox() const { return address_; }
  DatasetGrid* LinesGrid() const { return grid_; }
  DatasetModel* LinesModel() const { return model_; }
  QPushButton* AddEditClientButton() const { return addEditClient_; }
  // The client list "Add/Edit Client" opened, while it is open.
  TfrmClientList* ClientList() const { return clientList_.data(); }
  TfrmReportPreview* LastPreview() const { return preview_; }

  // "Add/Edit Client": the client list; when it closes, the client saved last becomes the
  // invoice's client.
  void OpenClientList();

  bool PrintTransaction() override;
  void AcceptAndClose() override;
  void DeleteTransaction() override;

 protected:
  bool ShowStep() override;

 private:
  void ClientListClosed();

  entry::TdmRevenueJournal* dm_ = nullptr;
  names::NameHandOff handOff_;
  DbLookupCombo* arAccount_ = nullptr;
  DbLookupCombo* clientNumber_ = nullptr;
  DbLookupCombo* client_ = nullptr;
  DbLookupCombo* terms_ = nullptr;
  DbDateEdit* date_ = nullptr;
  DbDateEdit* due_ = nullptr;
  DbEdit* reference_ = nullptr;
  DbMoneyEdit* amountDue_ = nullptr;
  DbEdit* memo_ = nullptr;
  DbMemo* address_ = nullptr;
  DatasetModel* model_ = nullptr;
  DatasetGrid* grid_ = nullptr;
  QPushButton* addEditClient_ = nullptr;
  QPointer<TfrmClientList> clientList_;
  TfrmReportPreview* preview_ = nullptr;
};

}  // namespace mb::ui
