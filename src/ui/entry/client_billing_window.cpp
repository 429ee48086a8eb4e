/*
 * Builds the Revenue Journal (client billing) window over a TdmRevenueJournal module. Header
 * editors are bound to the module's mdControl table, and a distribution grid sits over
 * mdDistribution. The client-number and client-name boxes edit the same hClient field, one showing
 * the number and one the name. Both boxes are reloaded when an AR account is chosen, when the
 * window is shown, after ShowEntry and after the client list closes. "Add/Edit Client" opens an
 * application-modal client list that shares handOff_ with the module. Print saves if needed and
 * previews the entry's journal report, and AcceptAndClose asks the module's CheckCanSave first.
 */
#include "ui/entry/client_billing_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/journal_reports_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

TfrmRevenueJournal::TfrmRevenueJournal(company::CompanyServices& services, EntryFormHost* host,
                                       QWidget* parent)
    : TfrmAncestor(services, host, ToQt(entry::billing_text::kCaption), parent) {
  setObjectName(QStringLiteral("frmRevenueJournal"));
  auto module = std::make_unique<entry::TdmRevenueJournal>(services);
  // The base owns the module through SetDataModule; dm_ only points at it.
  dm_ = module.get();
  SetDataModule(std::move(module));
  store::MemTable& header = dm_->mdControl();

  // The AR account box offers only the module's receivable accounts, while distribution lines use
  // the full account list.
  const LookupSource arAccounts{.list = &dm_->ReceivableAccounts(),
                                .keyField = "hAccount",
                                .numberField = "AccountNumberStr",
                                .nameField = "AccountName"};
  // This source and byName share the client list and the hClient key, differing only in display
  // field. Both boxes therefore write the same field, and picking a client in one shows the same
  // client in the other.
  const LookupSource byNumber{.list = &dm_->Clients(),
                              .keyField = "hClient",
                              .numberField = "Number",
                              .nameField = "Name",
                              .displayField = "Number"};
  const LookupSource byName{.list = &dm_->Clients(),
                            .keyField = "hClient",
                            .numberField = "Number",
                            .nameField = "Name",
                            .displayField = "Name"};
  // Terms are keyed by Pkey_ID and show TermType as number, name and display alike.
  const LookupSource terms{.list = &dm_->Terms(),
                           .keyField = "Pkey_ID",
                           .numberField = "TermType",
                           .nameField = "TermType",
                           .displayField = "TermType"};
  arAccount_ = new DbLookupCombo(Body());
  arAccount_->setObjectName(QStringLiteral("dbeARAccount"));
  arAccount_->Bind(header, "hAccountsReceivable", arAccounts);
  clientNumber_ = new DbLookupCombo(Body());
  clientNumber_->setObjectName(QStringLiteral("dbeClientNumber"));
  clientNumber_->Bind(header, "hClient", byNumber);
  client_ = new DbLookupCombo(Body());
  client_->setObjectName(QStringLiteral("dbeClient"));
  client_->Bind(header, "hClient", byName);
  date_ = new DbDateEdit(Body());
  date_->setObjectName(QStringLiteral("dbeDate"));
  date_->Bind(header, "DateOfTransaction");
  reference_ = new DbEdit(Body());
  reference_->setObjectName(QStringLiteral("dbeReference"));
  reference_->Bind(header, "Reference");
  amountDue_ = new DbMoneyEdit(Body());
  amountDue_->setObjectName(QStringLiteral("dbeAmountDue"));
  amountDue_->Bind(header, "AmountDue");
  terms_ = new DbLookupCombo(Body());
  terms_->setObjectName(QStringLiteral("dbeTerms"));
  terms_->Bind(header, "hTerms", terms);
  due_ = new DbDateEdit(Body());
  due_->setObjectName(QStringLiteral("dbeBillDue"));
  due_->Bind(header, "DateBillDue");
  memo_ = new DbEdit(Body());
  memo_->setObjectName(QStringLiteral("dbeMemo"));
  memo_->Bind(header, "Memo");
  address_ = new DbMemo(Body());
  address_->setObjectName(QStringLiteral("dbeAddress"));
  address_->Bind(header, "Address");
  address_->setMaximumHeight(80);
  addEditClient_ = new QPushButton(QStringLiteral("Add/Edit Client"), Body());
  addEditClient_->setObjectName(QStringLiteral("btnAddEditClient"));
  connect(addEditClient_, &QPushButton::clicked, this, [this] { OpenClientList(); });
  // The clients offered follow the receivable account.
  connect(arAccount_, &LookupBox::keyChosen, this, [this] {
    // Both boxes read the client list, so each is reloaded after an account is chosen.
    clientNumber_->Reload();
    client_->Reload();
  });

  auto* top = new QGridLayout;
  auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), Body()); };
  top->addWidget(label("AR Acct"), 0, 0);
  top->addWidget(arAccount_, 0, 1, 1, 3);
  top->addWidget(label("Date:"), 0, 4);
  top->addWidget(date_, 0, 5);
  top->addWidget(label("Client No"), 1, 0);
  top->addWidget(clientNumber_, 1, 1);
  top->addWidget(label("Client"), 1, 2);
  top->addWidget(client_, 1, 3);
  top->addWidget(label("Ref. No."), 1, 4);
  top->addWidget(reference_, 1, 5);
  top->addWidget(label("Address"), 2, 0, Qt::AlignTop);
  // The address spans rows 2 to 4 beside Amount Due, Terms and Bill Due.
  top->addWidget(address_, 2, 1, 3, 3);
  top->addWidget(label("Amount Due:"), 2, 4);
  top->addWidget(amountDue_, 2, 5);
  top->addWidget(label("Terms:"), 3, 4);
  top->addWidget(terms_, 3, 5);
  top->addWidget(label("Bill Due:"), 4, 4);
  top->addWidget(due_, 4, 5);
  top->addWidget(label("Memo"), 5, 0);
  top->addWidget(memo_, 5, 1, 1, 3);
  top->addWidget(addEditClient_, 5, 5);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 2);

  const LookupSource accounts{.list = &dm_->Accounts(),
                              .keyField = "hAccount",
                              .numberField = "AccountNumberStr",
                              .nameField = "AccountName"};
  // Lines show the account name but write the chosen account's hAccount into the row.
  model_ = new DatasetModel(dm_->mdDistribution(),
                            {{.field = "AccountName",
                              .title = "Account",
                              .editField = "hAccount",
                              .lookup = accounts,
                              .width = 300},
                             {.field = "Amount", .title = "Amount", .width = 110},
                             {.field = "Description", .title = "Memo", .width = 240}},
                            this);
  grid_ = new DatasetGrid(Body());
  grid_->setObjectName(QStringLiteral("grdDistribution"));
  grid_->SetModel(model_);
  grid_->allowAppend = true;
  // Row deletion goes through the module's DeleteLine inside Guarded.
  grid_->onDeleteRow = [this] { Guarded([this] { return dm_->DeleteLine(); }); };

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  RouteFieldErrors(this, services.GetPrompts());
  // Both client boxes are required, although they are bound to the same hClient field.
  RequiredFields().Add(arAccount_, "AR Account Number");
  RequiredFields().Add(clientNumber_, "Client Number");
  RequiredFields().Add(client_, "Client");
  RequiredFields().Add(date_, "Date");
  RequiredFields().Add(reference_, "Reference");
  RequiredFields().Add(amountDue_, "Amount Due");
  resize(780, 500);
}

// If the module cannot open the transaction, the screen closes and showing fails. All four lookup
// boxes are reloaded only after a successful open.
bool TfrmRevenueJournal::ShowStep() {
  return Guarded([this] {
    if (!dm_->Open(TransactionToOpen())) {
      CloseScreen(this);
      return false;
    }
    for (LookupBox* box :
         {static_cast<LookupBox*>(arAccount_), static_cast<LookupBox*>(terms_),
          static_cast<LookupBox*>(clientNumber_), static_cast<LookupBox*>(client_)})
      box->Reload();
    return true;
  });
}

bool TfrmRevenueJournal::ShowEntry(int64_t hTransaction) {
  return Guarded([&] {
    // The shown entry must pass required-field checks and save, or it stays and false is returned.
    // Only the client boxes are reloaded for the new entry.
    if (!CheckRequiredFields() || !dm_->SaveIfNeeded()) return false;
    dm_->OpenTransaction(hTransaction);
    clientNumber_->Reload();
    client_->Reload();
    return true;
  });
}

// At most one client list is open; another click raises it.
void TfrmRevenueJournal::OpenClientList() {
  if (clientList_) {
    clientList_->raise();
    clientList_->activateWindow();
    return;
  }
  Guarded([this] {
    // The list is parented to this form, but the Qt::Window flag makes it a top-level window. Its
    // application modality blocks other windows until it closes.
    TfrmClientList* list = TfrmClientList::Create(DataModule().Services(), &handOff_, this);
    if (list == nullptr) return false;
    list->setWindowFlag(Qt::Window, true);
    list->setWindowModality(Qt::ApplicationModal);
    // Deleted on close, so clientList_ becomes null and its destroyed signal runs
    // ClientListClosed.
    list->setAttribute(Qt::WA_DeleteOnClose, true);
    clientList_ = list;
    connect(list, &QObject::destroyed, this, [this] { ClientListClosed(); });
    list->show();
    return true;
  });
}

// The module takes whatever the list left in handOff_. Both client boxes are reloaded even when
// nothing was taken, and taken is the value Guarded is given.
void TfrmRevenueJournal::ClientListClosed() {
  Guarded([this] {
    const bool taken = dm_->TakeHandOff(handOff_);
    for (LookupBox* box :
         {static_cast<LookupBox*>(clientNumber_), static_cast<LookupBox*>(client_)})
      box->Reload();
    return taken;
  });
}

bool TfrmRevenueJournal::PrintTransaction() {
  // A save happens when the entry is modified or already has a positive handle. An untouched new
  // entry skips it, and a failed save stops printing.
  const bool save = dm_->Modified() || dm_->ThisTransaction() > 0;
  if (save && !TfrmAncestor::PrintTransaction()) return false;
  return Guarded([this] {
    // The entry's journal, filled in from the entry just saved, and its report.
    TfmJournalRpts* journal = OpenJournalReportForEntry(
        this, DataModule().Services(), GetPrompts(), reports::JournalKind::Revenue,
        dm_->GetTransactionDate(), dm_->GetControlAccount(), dm_->GetReference());
    // The preview is kept in a QPointer, so it reads null once that window is closed.
    preview_ = journal ? journal->Print() : nullptr;
    return preview_ != nullptr;
  });
}

void TfrmRevenueJournal::AcceptAndClose() {
  // The module's save check runs first; if it fails, the base accept-and-close never runs.
  if (!Guarded([this] { return dm_->CheckCanSave(); })) return;
  TfrmAncestor::AcceptAndClose();
}

void TfrmRevenueJournal::DeleteTransaction() {
  // Focus moves to the first control only after the invoice is actually deleted.
  Guarded([this] {
    const bool deleted = dm_->DeleteInvoice();
    if (deleted) FocusFirstControl();
    return deleted;
  });
}

}  // namespace mb::ui
