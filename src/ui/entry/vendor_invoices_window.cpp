/*
 * Builds the Vendor Invoices entry form on TfrmAncestor. TdmVendorInvoices supplies the header
 * table mdControl, the detail table mdDetail and the lookup lists, and the form binds its editors
 * and a detail grid to them. Opening, moving, saving, printing and deleting each run inside
 * Guarded, and the steps that move off a bill call PrepareToLeave on the module first. An Add/Edit
 * Vendor list opened from the form gives its result back through the module's HandOff once the
 * list is destroyed. The file also registers the menu command and a dispatcher entry that creates
 * one form and reuses it while it lives.
 */
#include "ui/entry/vendor_invoices_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "shell/command_map.h"
#include "shell/preconditions.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/entry/entry_host.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/journal_reports_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

TfrmVendorInvoices::TfrmVendorInvoices(company::CompanyServices& services, EntryFormHost* host,
                                       QWidget* parent)
    : TfrmAncestor(services, host, ToQt(entry::bill_text::kCaption), parent) {
  setObjectName(QStringLiteral("frmPurchaseJournal"));
  // The ancestor takes ownership through SetDataModule; dm_ is a typed raw pointer into that
  // module.
  auto module = std::make_unique<entry::TdmVendorInvoices>(services);
  dm_ = module.get();
  SetDataModule(std::move(module));
  store::MemTable& header = dm_->mdControl();

  payables_ = new DbLookupCombo(Body());
  payables_->setObjectName(QStringLiteral("dblAccountsPayable"));
  payables_->Bind(header, "hAccountsPayable",
                  {.list = &dm_->PayablesAccounts(),
                   .keyField = "hAccount",
                   .numberField = "AccountNumberStr",
                   .nameField = "AccountName"});
  // Both vendor boxes bind the same hVendor field of the header, one showing the vendor's Number
  // and the other its Name, so both edit one key.
  vendorNumber_ = new DbLookupCombo(Body());
  vendorNumber_->setObjectName(QStringLiteral("dblVendorNumber"));
  vendorNumber_->Bind(header, "hVendor",
                      {.list = &dm_->Vendors(),
                       .keyField = "hVendor",
                       .numberField = "Number",
                       .nameField = "Name",
                       .displayField = "Number"});
  vendor_ = new DbLookupCombo(Body());
  vendor_->setObjectName(QStringLiteral("dblVendor"));
  vendor_->Bind(header, "hVendor",
                {.list = &dm_->Vendors(),
                 .keyField = "hVendor",
                 .numberField = "Number",
                 .nameField = "Name",
                 .displayField = "Name"});
  date_ = new DbDateEdit(Body());
  date_->setObjectName(QStringLiteral("dbeDate"));
  date_->Bind(header, "DateOfTransaction");
  reference_ = new DbEdit(Body());
  reference_->setObjectName(QStringLiteral("dbeReference"));
  reference_->Bind(header, "Reference");
  amount_ = new DbMoneyEdit(Body());
  amount_->setObjectName(QStringLiteral("dbeAmountDue"));
  amount_->Bind(header, "AmountDue");
  // Terms uses hTerms itself as the number field and displays TermType.
  terms_ = new DbLookupCombo(Body());
  terms_->setObjectName(QStringLiteral("dblTerms"));
  terms_->Bind(header, "hTerms",
               {.list = &dm_->Terms(),
                .keyField = "hTerms",
                .numberField = "hTerms",
                .nameField = "TermType",
                .displayField = "TermType"});
  due_ = new DbDateEdit(Body());
  due_->setObjectName(QStringLiteral("dbeDateBillDue"));
  due_->Bind(header, "DateBillDue");
  memo_ = new DbEdit(Body());
  memo_->setObjectName(QStringLiteral("dbeMemo"));
  memo_->Bind(header, "Memo");
  address_ = new DbMemo(Body());
  address_->setObjectName(QStringLiteral("dbmAddress"));
  address_->Bind(header, "Address");
  address_->setMaximumHeight(80);
  addEditVendor_ = new QPushButton(QStringLiteral("Add/Edit Vendor"), Body());
  addEditVendor_->setObjectName(QStringLiteral("btnAddEditVendor"));
  // Not an auto-default button, so Enter in an editor does not press it.
  addEditVendor_->setAutoDefault(false);

  // Leaving a vendor box runs the module's vendor step; leaving "Amount:" puts the amount on
  // the current line.
  for (DbLookupCombo* box : {vendorNumber_, vendor_})
    connect(box, &LookupBox::keyChosen, this, [this] {
      // The lambda's true is Guarded's success value; whatever VendorLeft returns is not used.
      Guarded([this] {
        dm_->VendorLeft();
        return true;
      });
    });
  connect(amount_, &QLineEdit::editingFinished, this, [this] {
    Guarded([this] {
      // Commit writes the typed text into AmountDue first, and a failed commit stops here; a zero
      // header amount is never passed to SetAmountDue.
      if (!amount_->Commit()) return false;
      if (dm_->HeaderAmount().IsZero()) return true;
      dm_->SetAmountDue(dm_->HeaderAmount());
      return true;
    });
  });
  connect(addEditVendor_, &QPushButton::clicked, this, [this] { AddEditVendor(); });

  auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), Body()); };
  auto* top = new QGridLayout;
  top->addWidget(label("AP Acct:"), 0, 0);
  top->addWidget(payables_, 0, 1, 1, 3);
  top->addWidget(label("Date:"), 0, 4);
  top->addWidget(date_, 0, 5);
  top->addWidget(label("Vendor No.:"), 1, 0);
  top->addWidget(vendorNumber_, 1, 1);
  top->addWidget(label("Vendor:"), 1, 2);
  top->addWidget(vendor_, 1, 3);
  top->addWidget(label("Ref No.:"), 1, 4);
  top->addWidget(reference_, 1, 5);
  top->addWidget(label("Address:"), 2, 0, Qt::AlignTop);
  top->addWidget(address_, 2, 1, 3, 3);
  top->addWidget(label("Amount:"), 2, 4);
  top->addWidget(amount_, 2, 5);
  top->addWidget(label("Terms:"), 3, 4);
  top->addWidget(terms_, 3, 5);
  top->addWidget(label("Bill Due:"), 4, 4);
  top->addWidget(due_, 4, 5);
  top->addWidget(label("Memo:"), 5, 0);
  top->addWidget(memo_, 5, 1, 1, 3);
  top->addWidget(addEditVendor_, 5, 5);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 2);
  top->setColumnStretch(5, 1);

  // The account column shows DisplayAccount but edits hAccount through a lookup on the module's
  // Accounts list.
  const LookupSource accounts{.list = &dm_->Accounts(),
                              .keyField = "hAccount",
                              .numberField = "AccountNumberStr",
                              .nameField = "AccountName"};
  model_ = new DatasetModel(dm_->mdDetail(),
                            {{.field = "DisplayAccount",
                              .title = "Account Number",
                              .editField = "hAccount",
                              .lookup = accounts,
                              .width = 300},
                             {.field = "Amount", .title = "Amount", .width = 110},
                             {.field = "Description", .title = "Memo", .width = 240}},
                            this);
  grid_ = new DatasetGrid(Body());
  grid_->setObjectName(QStringLiteral("grdDetail"));
  grid_->SetModel(model_);
  // Rows may be appended past the end, and a row is deleted only through the module's DeleteLine
  // inside Guarded.
  grid_->allowAppend = true;
  grid_->onDeleteRow = [this] { Guarded([this] { return dm_->DeleteLine(); }); };

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  RouteFieldErrors(this, services.GetPrompts());
  // Missing captions are collected in this registration order: amount, reference, date, vendor, AP
  // account.
  RequiredFields().Add(amount_, std::string(entry::bill_required::kAmountDue));
  RequiredFields().Add(reference_, std::string(entry::bill_required::kReference));
  RequiredFields().Add(date_, std::string(entry::bill_required::kDate));
  RequiredFields().Add(vendor_, std::string(entry::bill_required::kVendor));
  RequiredFields().Add(payables_, std::string(entry::bill_required::kApAccount));
  resize(780, 500);
}

TfrmVendorInvoices::~TfrmVendorInvoices() {
  // A vendor list still open hands its vendor to nobody.
  if (vendorList_) {
    // Disconnecting before close keeps VendorListClosed, and its TakeHandOff, from running for
    // this form.
    disconnect(vendorList_, nullptr, this, nullptr);
    vendorList_->close();
  }
}

bool TfrmVendorInvoices::ShowStep() {
  return Guarded([this] {
    // With no vendors, or today outside an open period, the form closes and the step returns
    // false.
    if (!dm_->CheckVendorsExist() || !dm_->CheckOpenPeriod(dm_->Today())) {
      CloseScreen(this);
      return false;
    }
    // The bill to open comes from TransactionToOpen. Prev stays enabled unless this is the first
    // transaction, and it is always enabled while a new one is being added.
    dm_->OpenBill(TransactionToOpen());
    PrevButton()->setEnabled(!dm_->IsFirstTransaction() || dm_->SrcJrnl().IsAdding());
    return true;
  });
}

bool TfrmVendorInvoices::Leave(TNavigationDirection direction) {
  // moved starts false, so if Guarded stops before NavigateMove sets it, the result reports no
  // move.
  bool moved = false;
  Guarded([&] {
    dm_->PrepareToLeave();
    moved = NavigateMove(direction);
    return moved;
  });
  return moved;
}

bool TfrmVendorInvoices::NewTransaction() { return Leave(TNavigationDirection::ndNew); }
bool TfrmVendorInvoices::NextTransaction() { return Leave(TNavigationDirection::ndNext); }
bool TfrmVendorInvoices::PriorTransaction() { return Leave(TNavigationDirection::ndPrior); }

bool TfrmVendorInvoices::ShowBill(int64_t hTransaction) {
  return Guarded([&] {
    dm_->PrepareToLeave();
    // Opening another bill saves the current one first; missing required fields or a failed save
    // leave the current bill in place.
    if (!CheckRequiredFields() || !dm_->SaveIfNeeded()) return false;
    dm_->OpenBill(hTransaction);
    return true;
  });
}

void TfrmVendorInvoices::AcceptAndClose() {
  // The result of this guarded step is ignored: the ancestor's AcceptAndClose runs either way.
  Guarded([this] {
    dm_->PrepareToLeave();
    return true;
  });
  TfrmAncestor::AcceptAndClose();
}

bool TfrmVendorInvoices::PrintTransaction() {
  // A stored bill shown unchanged is printed as it stands: one a check pays, or one in the
  // closed period, could not be saved again.
  if (dm_->Modified() && !TfrmAncestor::PrintTransaction()) return false;
  return Guarded([this] {
    // The entry's journal, filled in from the entry just saved, and its report.
    TfmJournalRpts* journal = OpenJournalReportForEntry(
        this, DataModule().Services(), GetPrompts(), reports::JournalKind::VendorInvoices,
        dm_->GetTransactionDate(), dm_->GetControlAccount(), dm_->GetReference());
    // preview_ keeps the printed report; a null journal or a null preview counts as not printed.
    preview_ = journal ? journal->Print() : nullptr;
    return preview_ != nullptr;
  });
}

void TfrmVendorInvoices::DeleteTransaction() {
  Guarded([this] {
    const bool deleted = dm_->DeleteBill();
    // Focus goes back to the first control only when DeleteBill reports a deletion.
    if (deleted) FocusFirstControl();
    return deleted;
  });
}

void TfrmVendorInvoices::AddEditVendor() {
  // Only one vendor list at a time: a second click brings the open one forward.
  if (vendorList_) {
    vendorList_->raise();
    vendorList_->activateWindow();
    return;
  }
  TfrmVendorList* list = TfrmVendorList::Create(DataModule().Services(), &dm_->HandOff(), this);
  // Create may return null, and then nothing opens.
  if (!list) return;
  // The list is a separate top-level window that deletes itself on close; its destroyed signal is
  // what clears vendorList_.
  list->setWindowFlag(Qt::Window, true);
  list->setAttribute(Qt::WA_DeleteOnClose, true);
  vendorList_ = list;
  connect(list, &QObject::destroyed, this, [this] { VendorListClosed(); });
  list->show();
}

void TfrmVendorInvoices::VendorListClosed() {
  // Cleared before TakeHandOff, so the next click makes a fresh list whatever the hand-off does.
  vendorList_ = nullptr;
  Guarded([this] {
    dm_->TakeHandOff();
    return true;
  });
}

// --- The commands of the main window
// --------------------------------------------------------------

namespace {

// The "Vendor Invoices" window as the dispatcher sees it: created on first use, reused
// while it is open.
class VendorInvoicesScreen : public banking::EntryForm {
 public:
  // The form is created at once with no parent, and this screen deletes it unless it has been
  // shown.
  explicit VendorInvoicesScreen(TfrmMirabookMain& w) : window_(w) {
    form_ = new TfrmVendorInvoices(w.Services(), &EntryHostOf(w));
  }
  ~VendorInvoicesScreen() override {
    if (form_ && !shown_) delete form_.data();
  }
  // Not alive once the form is destroyed (the QPointer goes null) or once its first
  // ShowForTransaction has failed.
  bool Alive() const override { return !form_.isNull() && !failed_; }
  void Attach() override {}
  void ExecuteForm(int64_t hTransaction, int /*mode*/, bool /*flag*/) override {
    // On later dispatches OpenChild gets a factory that makes nothing, and the bill is opened only
    // for a positive handle.
    if (shown_) {
      window_.OpenChild(QString::fromLatin1(kVendorInvoicesId), [] { return nullptr; });
      if (hTransaction > 0) form_->ShowBill(hTransaction);
      return;
    }
    // On the first dispatch, a false ShowForTransaction marks the screen failed, so Alive reports
    // false.
    if (!form_->ShowForTransaction(hTransaction)) {
      failed_ = true;
      return;
    }
    // The factory captures a QPointer, so it yields null instead of a dangling pointer if the form
    // is gone.
    QPointer<TfrmVendorInvoices> form = form_;
    window_.OpenChild(QString::fromLatin1(kVendorInvoicesId),
                      [form]() -> QWidget* { return form.data(); });
    shown_ = true;
  }

 private:
  TfrmMirabookMain& window_;
  QPointer<TfrmVendorInvoices> form_;
  bool shown_ = false;
  bool failed_ = false;
};

}  // namespace

TfrmVendorInvoices* OpenVendorInvoicesWindow(TfrmMirabookMain& w) {
  // Null when no child has kVendorInvoicesId or when its widget is not a TfrmVendorInvoices.
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(kVendorInvoicesId));
  return sub ? qobject_cast<TfrmVendorInvoices*>(sub->widget()) : nullptr;
}

void RegisterVendorInvoiceCommands(CommandRegistry& r) {
  // At creation time, the shared dispatcher learns to make a VendorInvoicesScreen for
  // FormKind::VendorInvoices whenever one is needed.
  r.AddCreationStep([](TfrmMirabookMain& w) {
    SharedIntfForms(w).RegisterForm(banking::FormKind::VendorInvoices,
                                    [&w] { return std::make_unique<VendorInvoicesScreen>(w); });
  });
  r.Add({.id = kVendorInvoicesId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "&Vendor Invoices",
         .order = 50,
         .task = "Vendor Invoices"},
        [](TfrmMirabookMain& w) {
          // The command needs a chart of accounts and the qxVendor_V1 table (otherwise
          // kNeedVendors is used). An open window is reused; if there is none, handle 0 is
          // dispatched as jeAPBILL and the workspace cascades.
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          if (!shell::RequireTable(w.Services(), "qxVendor_V1", kNeedVendors)) return;
          if (OpenVendorInvoicesWindow(w)) {
            w.OpenChild(QString::fromLatin1(kVendorInvoicesId), [] { return nullptr; });
            return;
          }
          SharedIntfForms(w).Dispatch(0, journal::TJrnlEnum::jeAPBILL);
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
