/*
 * Builds the Cash Receipts entry window over a TdmCashReceipts module. The window has header
 * editors bound to the module's mdControl table and two tab pages: a Distribution grid over
 * mdDetail, and an Open Invoices grid over mdInvoices with read-only totals. UpdateMode shows one
 * page or the other, depending on whether the module calls the receipt a client payment, and locks
 * fields for cash gifts. Moves, ShowReceipt and AcceptAndClose set BlankTransaction from the
 * module's IsBlank around the base-class step and then clear it again. "Add/Edit Client" opens a
 * client list that shares handOff_, and TakeHandOff pulls the saved client into the module when
 * that list is destroyed or on accept.
 */
#include "ui/entry/cash_receipts_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "shell/preconditions.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/journal_reports_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

QLabel* Caption(const char* text, QWidget* parent) {
  return new QLabel(QString::fromLatin1(text), parent);
}

// Entering the invoices grid puts the cursor on the amount received, its last column.
class FocusLastColumn : public QObject {
 public:
  using QObject::QObject;

 protected:
  // On FocusIn the current cell moves to the last column of the current row. For example, with no
  // current index the row is -1 and is clamped to 0; with four columns, last is 3, the Amount
  // Received column. The filter returns false, so the focus event still reaches the grid.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusIn)
      if (auto* grid = qobject_cast<QTableView*>(watched); grid && grid->model()) {
        const int row = std::max(grid->currentIndex().row(), 0);
        const int last = grid->model()->columnCount() - 1;
        // An empty grid, or a model with no columns, is left alone.
        if (grid->model()->rowCount() > 0 && last >= 0)
          grid->setCurrentIndex(grid->model()->index(row, last));
      }
    return false;
  }
};

}  // namespace

TfrmCashReceipts::TfrmCashReceipts(company::CompanyServices& services, EntryFormHost* host,
                                   QWidget* parent)
    : TfrmAncestor(services, host, ToQt(entry::receipt_text::kCaption), parent) {
  setObjectName(QStringLiteral("frmCashReceipts"));
  // The module is owned by the base through SetDataModule; dm_ is only a non-owning pointer to it.
  auto module = std::make_unique<entry::TdmCashReceipts>(services);
  dm_ = module.get();
  SetDataModule(std::move(module));
  store::MemTable& header = dm_->mdControl();

  date_ = new DbDateEdit(Body());
  date_->setObjectName(QStringLiteral("dbeDate"));
  date_->Bind(header, "DateOfTransaction");
  reference_ = new DbEdit(Body());
  reference_->setObjectName(QStringLiteral("dbeReference"));
  reference_->Bind(header, "Reference");
  amount_ = new DbMoneyEdit(Body());
  amount_->setObjectName(QStringLiteral("dbeAmount"));
  amount_->Bind(header, "Amount");
  payer_ = new DbLookupCombo(Body());
  payer_->setObjectName(QStringLiteral("dblcPayor"));
  // Payer and client both key on hName but show different fields: the payer box shows Name and the
  // client box shows Number.
  payer_->Bind(header, "hPayor",
               {.list = &dm_->Payers(),
                .keyField = "hName",
                .numberField = "Number",
                .nameField = "Name",
                .displayField = "Name"});
  client_ = new DbLookupCombo(Body());
  client_->setObjectName(QStringLiteral("dblcClient"));
  client_->Bind(header, "hClient",
                {.list = &dm_->Clients(),
                 .keyField = "hName",
                 .numberField = "Number",
                 .nameField = "Name",
                 .displayField = "Number"});
  undeposited_ = new DbLookupCombo(Body());
  undeposited_->setObjectName(QStringLiteral("dblcUndepositedFunds"));
  undeposited_->Bind(header, "hBank",
                     {.list = &dm_->UndepositedAccounts(),
                      .keyField = "hAccount",
                      .numberField = "AccountNumberStr",
                      .nameField = "AccountName"});
  memo_ = new DbEdit(Body());
  memo_->setObjectName(QStringLiteral("dbeMemo"));
  memo_->Bind(header, "Memo");
  address_ = new DbMemo(Body());
  address_->setObjectName(QStringLiteral("dbmAddress"));
  address_->Bind(header, "Address");
  address_->setMaximumHeight(80);
  addEditClient_ = new QPushButton(QStringLiteral("Add/Edit Client"), Body());
  addEditClient_->setObjectName(QStringLiteral("btnAddEditClient"));
  connect(addEditClient_, &QPushButton::clicked, this, [this] { AddEditClient(); });
  // A payer typed that no list row matches is a new name, not a mistake.
  disconnect(payer_, &LookupBox::noMatch, payer_, nullptr);
  // The payer box's own noMatch handling is disconnected first, so typed text that matches no row
  // reaches only PayerTyped.
  connect(payer_, &LookupBox::noMatch, this, [this](const QString& text) { PayerTyped(text); });

  // Kept as a member because UpdateMode hides it together with the client box.
  clientLabel_ = Caption("Client No:", Body());
  auto* top = new QGridLayout;
  top->addWidget(Caption("Date:", Body()), 0, 0);
  top->addWidget(date_, 0, 1);
  top->addWidget(Caption("Ref No.:", Body()), 0, 2);
  top->addWidget(reference_, 0, 3);
  top->addWidget(Caption("Amount:", Body()), 0, 4);
  top->addWidget(amount_, 0, 5);
  top->addWidget(Caption("Name:", Body()), 1, 0);
  top->addWidget(payer_, 1, 1, 1, 3);
  top->addWidget(clientLabel_, 1, 4);
  top->addWidget(client_, 1, 5);
  top->addWidget(Caption("Undep Funds:", Body()), 2, 0);
  top->addWidget(undeposited_, 2, 1, 1, 3);
  top->addWidget(addEditClient_, 2, 5);
  top->addWidget(Caption("Memo:", Body()), 3, 0);
  top->addWidget(memo_, 3, 1, 1, 5);
  top->addWidget(Caption("Address:", Body()), 4, 0, Qt::AlignTop);
  top->addWidget(address_, 4, 1, 1, 5);
  // Columns 1, 3 and 5 hold the editors, so only these widen as the window grows.
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  top->setColumnStretch(5, 1);

  // The distribution of a cash receipt.
  linesModel_ = new DatasetModel(dm_->mdDetail(),
                                 {{.field = "DisplayAccount",
                                   .title = "Account Number",
                                   .editField = "hCredit",
                                   .lookup = {.list = &dm_->LineAccounts(),
                                              .keyField = "hAccount",
                                              .numberField = "AccountNumberStr",
                                              .nameField = "AccountName"},
                                   .width = 300},
                                  {.field = "Amount", .title = "Amount", .width = 110},
                                  {.field = "Description", .title = "Memo", .width = 240}},
                                 this);
  linesPage_ = new QWidget;
  linesGrid_ = new DatasetGrid(linesPage_);
  linesGrid_->setObjectName(QStringLiteral("grdDistribution"));
  linesGrid_->SetModel(linesModel_);
  // Distribution lines can be appended by the user. Deleting a row goes to the module's DeleteLine
  // through Guarded.
  linesGrid_->allowAppend = true;
  linesGrid_->onDeleteRow = [this] { Guarded([this] { return dm_->DeleteLine(); }); };
  auto* linesLayout = new QVBoxLayout(linesPage_);
  linesLayout->setContentsMargins(0, 0, 0, 0);
  linesLayout->addWidget(linesGrid_);

  // The open invoices of a client: only the amount received is typed.
  invoicesModel_ = new DatasetModel(
      dm_->mdInvoices(),
      {{.field = "DateDue", .title = "Date Due", .width = 100, .readOnly = true},
       {.field = "Reference", .title = "Ref No.", .width = 110, .readOnly = true},
       {.field = "BalanceDue", .title = "Balance Due", .width = 110, .readOnly = true},
       {.field = "Amount", .title = "Amount Received", .width = 120}},
      this);
  invoicesPage_ = new QWidget;
  invoicesGrid_ = new DatasetGrid(invoicesPage_);
  invoicesGrid_->setObjectName(QStringLiteral("grdInvoices"));
  invoicesGrid_->SetModel(invoicesModel_);
  // Invoice rows come only from the module, so no rows can be appended here.
  invoicesGrid_->allowAppend = false;
  // The filter is parented to the grid, so it is deleted with it.
  invoicesGrid_->installEventFilter(new FocusLastColumn(invoicesGrid_));
  // The totals are bound to header fields, are read-only and take no focus, so tabbing skips them.
  auto total = [&](const char* field, const char* name) {
    auto* e = new DbMoneyEdit(invoicesPage_);
    e->setObjectName(QString::fromLatin1(name));
    e->Bind(header, field);
    MarkReadOnly(e, true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  totalDue_ = total("TotalDue", "dbeTotalDue");
  total_ = total("Total", "dbeTotal");
  auto* totals = new QHBoxLayout;
  totals->addStretch();
  totals->addWidget(Caption("Total Due", invoicesPage_));
  totals->addWidget(totalDue_);
  totals->addWidget(Caption("Total Received", invoicesPage_));
  totals->addWidget(total_);
  auto* invoicesLayout = new QVBoxLayout(invoicesPage_);
  invoicesLayout->setContentsMargins(0, 0, 0, 0);
  invoicesLayout->addWidget(invoicesGrid_);
  invoicesLayout->addLayout(totals);

  pages_ = new QTabWidget(Body());
  pages_->setObjectName(QStringLiteral("pcPages"));
  pages_->addTab(linesPage_, QStringLiteral("Distribution"));
  pages_->addTab(invoicesPage_, QStringLiteral("Open Invoices"));
  modeLabel_ = new QLabel(Body());
  modeLabel_->setObjectName(QStringLiteral("lblMode"));
  modeLabel_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(pages_, 1);
  layout->addWidget(modeLabel_);
  // The labels are the names given for each required field. The Name box is registered as
  // "Client".
  RouteFieldErrors(this, services.GetPrompts());
  RequiredFields().Add(amount_, "Amount");
  RequiredFields().Add(reference_, "Ref No");
  RequiredFields().Add(date_, "Date");
  RequiredFields().Add(payer_, "Client");
  RequiredFields().Add(undeposited_, "Undeposited Funds Account");
  // The module calls back whenever its mode changes, so the visible page follows it. The
  // destructor clears this callback.
  dm_->OnModeChanged = [this] { UpdateMode(); };
  resize(760, 560);
}

TfrmCashReceipts::~TfrmCashReceipts() {
  // Cleared first so that no mode change during teardown reaches widgets that are being destroyed.
  dm_->OnModeChanged = nullptr;
  // The client list has no parent, so it is not destroyed with this window; deleteLater disposes
  // of it. Its destroyed connection uses this as context, so it is dropped once this window is
  // gone.
  if (clientList_) clientList_->deleteLater();
  // The preview is a window of its own: it goes first, not while the base clears its
  // children.
  delete preview_.data();
}

// The period check uses today's date. If the period is not open, the screen is closed and showing
// fails. Lookups are loaded before the transaction is opened.
bool TfrmCashReceipts::ShowStep() {
  return Guarded([this] {
    if (!dm_->CheckOpenPeriod(dm_->Today())) {
      CloseScreen(this);
      return false;
    }
    dm_->LoadLookups();
    dm_->OpenTransaction(TransactionToOpen());
    UpdateMode();
    return true;
  });
}

void TfrmCashReceipts::UpdateMode() {
  // Returns early while pages_ is still unset.
  if (!pages_) return;
  const bool clientPayment = dm_->IsClientPayment();
  const bool hasClients = dm_->HasClients();
  clientLabel_->setVisible(hasClients);
  client_->setVisible(hasClients);
  // Exactly one page is visible at a time: invoices for a client payment, distribution lines
  // otherwise.
  pages_->setTabVisible(pages_->indexOf(invoicesPage_), clientPayment);
  pages_->setTabVisible(pages_->indexOf(linesPage_), !clientPayment);
  pages_->setCurrentWidget(clientPayment ? invoicesPage_ : linesPage_);
  // A cash gift keeps what the fund-raising program wrote.
  for (DbEdit* e : {static_cast<DbEdit*>(date_), reference_, static_cast<DbEdit*>(amount_)})
    MarkReadOnly(e, !e->Link().Editable());
  // For a cash gift, payer, client and undeposited-funds account cannot be changed.
  const bool gift = dm_->IsCashGift();
  for (QWidget* w : {static_cast<QWidget*>(payer_), static_cast<QWidget*>(client_),
                     static_cast<QWidget*>(undeposited_)})
    w->setEnabled(!gift);
  modeLabel_->setText(gift ? QStringLiteral("Cash gift") : QString());
  // Prev is disabled only on the first transaction, and only when not adding. For example, a new
  // receipt started from the first transaction can still step back to it.
  PrevButton()->setEnabled(!dm_->IsFirstTransaction() || dm_->SrcJrnl().IsAdding());
}

// The typed name goes to the module, which may add it as a payer. The box is reloaded so the new
// row exists before its key is shown.
void TfrmCashReceipts::PayerTyped(const QString& text) {
  Guarded([&] {
    const bool added = dm_->SetPayerName(FromQt(text));
    payer_->Reload();
    payer_->ShowKey(Value(dm_->Payer()));
    return added;
  });
}

// --- Moving ------------------------------------------------------------------------------------

bool TfrmCashReceipts::Leave(TNavigationDirection direction) {
  // A receipt with no reference, payer or amount is left without checks or saving.
  BlankTransaction() = dm_->IsBlank();
  // The move result is kept in moved, because Guarded's own return is not used here.
  bool moved = false;
  Guarded([&] {
    moved = NavigateMove(direction);
    return moved;
  });
  // The flag is cleared whether or not the move happened, so later checks are not skipped, and the
  // mode is refreshed either way.
  BlankTransaction() = false;
  UpdateMode();
  return moved;
}

bool TfrmCashReceipts::NewTransaction() { return Leave(TNavigationDirection::ndNew); }
bool TfrmCashReceipts::NextTransaction() { return Leave(TNavigationDirection::ndNext); }
bool TfrmCashReceipts::PriorTransaction() { return Leave(TNavigationDirection::ndPrior); }

// Unlike Leave, ShowReceipt checks required fields and saves directly. A failure leaves the shown
// receipt in place and returns false.
bool TfrmCashReceipts::ShowReceipt(int64_t hTransaction) {
  BlankTransaction() = dm_->IsBlank();
  const bool shown = Guarded([&] {
    if (!CheckRequiredFields() || !dm_->SaveIfNeeded()) return false;
    dm_->OpenTransaction(hTransaction);
    return true;
  });
  BlankTransaction() = false;
  UpdateMode();
  return shown;
}

// --- Commands ----------------------------------------------------------------------------------

bool TfrmCashReceipts::PrintTransaction() {
  // A save happens when the receipt is modified or already has a positive handle. An untouched new
  // receipt (handle 0, not modified) skips the save and goes straight to the journal report. If
  // the save fails, nothing is printed.
  const bool save = dm_->Modified() || dm_->ThisTransaction() > 0;
  if (save && !TfrmAncestor::PrintTransaction()) return false;
  return Guarded([this] {
    // The entry's journal, filled in from the entry just saved, and its report.
    TfmJournalRpts* journal = OpenJournalReportForEntry(
        this, DataModule().Services(), GetPrompts(), reports::JournalKind::CashReceipts,
        dm_->GetTransactionDate(), dm_->GetControlAccount(), dm_->GetReference());
    // The preview is kept in a QPointer, so LastPreview turns null once the preview window is
    // closed, and the destructor deletes it if it is still open.
    preview_ = journal ? journal->Print() : nullptr;
    return preview_ != nullptr;
  });
}

// The hand-off is taken before the blank check, so a client just saved in the list becomes the
// payer before the receipt is judged blank.
void TfrmCashReceipts::AcceptAndClose() {
  // A client saved in the client list and not yet taken becomes the payer first.
  TakeHandOff();
  BlankTransaction() = dm_->IsBlank();
  TfrmAncestor::AcceptAndClose();
  BlankTransaction() = false;
}

// Focus returns to the first control only after a successful delete. The mode is refreshed either
// way.
void TfrmCashReceipts::DeleteTransaction() {
  Guarded([this] {
    const bool deleted = dm_->DeleteReceipt();
    if (deleted) FocusFirstControl();
    return deleted;
  });
  UpdateMode();
}

// At most one client list is open; a second click raises the existing one.
void TfrmCashReceipts::AddEditClient() {
  if (clientList_) {
    clientList_->raise();
    clientList_->activateWindow();
    return;
  }
  Guarded([this] {
    // The list has no parent and is deleted on close. Its destruction triggers TakeHandOff, and
    // clientList_ becomes null through its QPointer.
    TfrmClientList* list = TfrmClientList::Create(DataModule().Services(), &handOff_, nullptr);
    if (!list) return false;
    list->setAttribute(Qt::WA_DeleteOnClose);
    connect(list, &QObject::destroyed, this, [this] { TakeHandOff(); });
    clientList_ = list;
    list->show();
    return true;
  });
}

void TfrmCashReceipts::TakeHandOff() {
  // Returns early when Take yields nothing, so closing the list without saving changes nothing.
  auto saved = handOff_.Take();
  if (!saved) return;
  Guarded([&] {
    dm_->TakeSavedClient(*saved);
    for (LookupBox* box : {static_cast<LookupBox*>(payer_), static_cast<LookupBox*>(client_)})
      box->Reload();
    UpdateMode();
    return true;
  });
}

// --- The main window ---------------------------------------------------------------------------

namespace {

TfrmCashReceipts* OpenCashReceiptsWindow(TfrmMirabookMain& w) {
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(kCashReceiptsId));
  return sub ? qobject_cast<TfrmCashReceipts*>(sub->widget()) : nullptr;
}

// The "Cash Receipts" window as the dispatcher sees it: created on first use, reused while
// it is open.
class CashReceiptsScreen : public banking::EntryForm {
 public:
  // The form is built right away. It reaches a child window only after its first successful
  // ExecuteForm.
  explicit CashReceiptsScreen(TfrmMirabookMain& w) : window_(w) {
    form_ = new TfrmCashReceipts(w.Services(), &EntryHostOf(w));
  }
  ~CashReceiptsScreen() override {
    // A form that never reached the workspace is ours to delete.
    if (form_ && !shown_) delete form_.data();
  }
  // Dead once the form is destroyed or its first showing failed.
  bool Alive() const override { return !form_.isNull() && !failed_; }
  void Attach() override {}
  void ExecuteForm(int64_t hTransaction, int /*mode*/, bool /*flag*/) override {
    if (shown_) {
      // An empty factory makes no window; this call concerns only the already open child.
      window_.OpenChild(QString::fromLatin1(kCashReceiptsId), [] { return nullptr; });
      // The result is ignored. If the shown receipt cannot be left, it stays and the new handle is
      // dropped.
      form_->ShowReceipt(hTransaction);
      return;
    }
    // A failed first showing marks the screen dead, and the destructor deletes the form, since
    // shown_ stays false.
    if (!form_->ShowForTransaction(hTransaction)) {
      failed_ = true;
      return;
    }
    // The factory holds a QPointer, so it yields null if the form is gone before OpenChild runs
    // it.
    QPointer<TfrmCashReceipts> form = form_;
    window_.OpenChild(QString::fromLatin1(kCashReceiptsId),
                      [form]() -> QWidget* { return form.data(); });
    shown_ = true;
  }

 private:
  TfrmMirabookMain& window_;
  QPointer<TfrmCashReceipts> form_;
  bool shown_ = false;
  bool failed_ = false;
};

}  // namespace

void RegisterCashReceiptCommands(CommandRegistry& r) {
  r.AddCreationStep([](TfrmMirabookMain& w) {
    // The factory captures the main window by reference, so the window has to outlive the screens
    // the dispatcher makes.
    SharedIntfForms(w).RegisterForm(banking::FormKind::CashReceipts,
                                    [&w] { return std::make_unique<CashReceiptsScreen>(w); });
  });
  r.Add({.id = kCashReceiptsId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "&Cash Receipts ",
         .order = 20,
         .task = "Cash Receipts"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          // An open Cash Receipts window is reused and nothing is dispatched.
          if (OpenCashReceiptsWindow(w)) {
            w.OpenChild(QString::fromLatin1(kCashReceiptsId), [] { return nullptr; });
            return;
          }
          // Otherwise handle 0 with journal kind jeARCASHPAYMENT goes to the dispatcher, and the
          // windows are cascaded.
          SharedIntfForms(w).Dispatch(0, journal::TJrnlEnum::jeARCASHPAYMENT);
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
