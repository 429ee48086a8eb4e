/*
 * Builds the two deposit windows over one TdmDeposits. TfrmNewDeposit fills a check list from
 * StartSelection, copies each tick into the module with SetSelected and shows the module's
 * SelectedTotal. On OK, after AcceptSelection, its module is moved into a new TfrmDepositHistory,
 * which is opened with transaction 0, so it shows the selection instead of reading a stored
 * deposit. TfrmDepositHistory binds bank account, date and reference to the module's mdControl
 * header and lists the mdDistribution rows through DepositLine. RefreshList must be called again
 * whenever the module's records change.
 */
#include "ui/entry/deposits_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "render/qt_string.h"
#include "ui/common/field_editors.h"
#include "ui/common/qt_prompts.h"
#include "ui/reports/journal_reports_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace text = entry::deposit_text;

// --- Deposit ----------------------------------------------------------------------------------

TfrmDepositHistory::TfrmDepositHistory(company::CompanyServices& services, EntryFormHost* host,
                                       std::unique_ptr<entry::TdmDeposits> dm, QWidget* parent)
    : TfrmAncestor(services, host, ToQt(text::kCaption), parent) {
  setObjectName(QStringLiteral("frmDepositHistory"));
  // With no module passed in, the window makes its own, used for showing a stored deposit.
  if (!dm) dm = std::make_unique<entry::TdmDeposits>(services);
  // dm_ is a plain view taken before the move; ownership passes to the base class, which frees the
  // module only after the child widgets bound to its datasets.
  dm_ = dm.get();
  SetDataModule(std::move(dm));
  // A module handed over from a selection may already hold the bank accounts, so they are loaded
  // only when the list is not active.
  if (!dm_->BankAccounts().Active()) dm_->LoadBankAccounts();
  store::MemTable& header = dm_->mdControl();

  bank_ = new DbLookupCombo(Body());
  bank_->setObjectName(QStringLiteral("dbiBankAccount2"));
  // The combo writes the chosen account's hAccount into the header's hBankAccount and shows its
  // number and name.
  bank_->Bind(header, "hBankAccount",
              {.list = &dm_->BankAccounts(),
               .keyField = "hAccount",
               .numberField = "AccountNumberStr",
               .nameField = "AccountName"});
  date_ = new DbDateEdit(Body());
  date_->setObjectName(QStringLiteral("dbeDate"));
  date_->Bind(header, "DateOfTransaction");
  reference_ = new DbEdit(Body());
  reference_->setObjectName(QStringLiteral("dbeReference"));
  reference_->Bind(header, "Reference");
  reference_->setMaxLength(9);
  list_ = new QListWidget(Body());
  list_->setObjectName(QStringLiteral("lbDeposits"));
  total_ = new QLabel(Body());
  total_->setObjectName(QStringLiteral("lTotal"));
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  total_->setMinimumWidth(120);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Bank Account"), Body()), 0, 0);
  top->addWidget(bank_, 0, 1, 1, 3);
  top->addWidget(new QLabel(QStringLiteral("Date"), Body()), 1, 0);
  top->addWidget(date_, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("Reference"), Body()), 1, 2);
  top->addWidget(reference_, 1, 3);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  auto* totals = new QHBoxLayout;
  totals->addStretch();
  totals->addWidget(new QLabel(QStringLiteral("Total"), Body()));
  totals->addWidget(total_);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(totals);
  // A deposit is one screen, not a register to move along.
  NextButton()->hide();
  PrevButton()->hide();
  NewButton()->hide();
  RouteFieldErrors(this, services.GetPrompts());
  // Checked by the base's CheckRequiredFields only when the module reports changes and the header
  // is not blank.
  RequiredFields().Add(bank_, "Bank Account");
  RequiredFields().Add(date_, "Date");
  resize(560, 400);
}

bool TfrmDepositHistory::ShowStep() {
  return Guarded([this] {
    // A selection just made is shown as it is; a stored deposit is read.
    if (TransactionToOpen() > 0) {
      // The open-period check is made only when a stored deposit is read; if it fails, the window
      // closes and ShowForTransaction returns false.
      if (!dm_->CheckOpenPeriod(dm_->Today())) {
        CloseScreen(this);
        return false;
      }
      dm_->OpenDeposit(TransactionToOpen());
    }
    // Reached for both cases, so the combo and the list show whichever header and lines the module
    // now holds.
    bank_->Reload();
    RefreshList();
    return true;
  });
}

void TfrmDepositHistory::RefreshList() {
  // The rows are rebuilt from scratch, one for each mdDistribution record: 3 records give rows 0
  // to 2 from DepositLine(0) to DepositLine(2). The total is the module's HeaderAmount and is not
  // summed here.
  list_->clear();
  const int n = dm_->mdDistribution().RecordCount();
  for (int i = 0; i < n; ++i) list_->addItem(ToQt(dm_->DepositLine(i)));
  total_->setText(ToQt(dm_->HeaderAmount().Format(Money::Style::Currency)));
}

// Before switching, required fields are checked and pending changes saved; if either fails, the
// shown deposit stays and false is returned.
bool TfrmDepositHistory::ShowDeposit(int64_t hTransaction) {
  const bool shown = Guarded([&] {
    if (!CheckRequiredFields() || !dm_->SaveIfNeeded()) return false;
    dm_->OpenDeposit(hTransaction);
    return true;
  });
  // Runs even after a failure or an exception, so the list always matches what the module holds.
  RefreshList();
  return shown;
}

void TfrmDepositHistory::AcceptAndClose() {
  // For a saved deposit (h > 0), OK stops here when the module reports it in a closed period or
  // cleared. A new one (h of 0) goes straight to the base's save question. An exception from
  // either check is shown and also stops.
  const int64_t h = dm_->ThisTransaction();
  if (!Guarded([&] {
        return !(h > 0 && (dm_->IsTransactionInClosedPeriod(h) || dm_->IsTransactionCleared(h)));
      }))
    return;
  TfrmAncestor::AcceptAndClose();
}

void TfrmDepositHistory::DeleteTransaction() {
  const bool deleted = Guarded([this] { return dm_->DeleteDeposit(); });
  // Only a successful delete closes the window, through CancelAndClose, which discards edits
  // first.
  if (deleted) CancelAndClose();
}

bool TfrmDepositHistory::PrintTransaction() {
  // The base saves pending changes first, so the journal report below can find the entry. A failed
  // save prints nothing.
  if (!TfrmAncestor::PrintTransaction()) return false;
  RefreshList();
  return Guarded([this] {
    // The entry's journal, filled in from the entry just saved, and its report.
    TfmJournalRpts* journal = OpenJournalReportForEntry(
        this, DataModule().Services(), GetPrompts(), reports::JournalKind::CashReceipts,
        dm_->GetTransactionDate(), dm_->GetControlAccount(), dm_->GetReference());
    // preview_ keeps the preview last made. It is null when no journal window opened or it
    // produced no preview, and then Print returns false.
    preview_ = journal ? journal->Print() : nullptr;
    return preview_ != nullptr;
  });
}

// --- Select Receipts To Deposit ---------------------------------------------------------------

TfrmNewDeposit::TfrmNewDeposit(company::CompanyServices& services, EntryFormHost* host,
                               QWidget* parent)
    : QWidget(parent),
      services_(services),
      host_(host),
      dm_(std::make_unique<entry::TdmDeposits>(services)) {
  setObjectName(QStringLiteral("frmNewDeposit"));
  setWindowTitle(ToQt(text::kSelectCaption));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("lbDepositList"));
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("lTotal"));
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  total_->setMinimumWidth(120);
  selectAll_ = new QPushButton(QStringLiteral("&Select All"), this);
  selectAll_->setObjectName(QStringLiteral("btnSelectAll"));
  clearAll_ = new QPushButton(QStringLiteral("C&lear All"), this);
  clearAll_->setObjectName(QStringLiteral("btnDeselectAll"));
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setObjectName(QStringLiteral("btnOK"));
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel_->setObjectName(QStringLiteral("btnCancel"));

  // itemChanged also fires for check states set in code; filling_ keeps those from going back into
  // the module. The row index is the receipt index because rows are added in receipt order.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    dm_->SetSelected(list_->row(item), item->checkState() == Qt::Checked);
    UpdateTotal();
  });
  connect(selectAll_, &QPushButton::clicked, this, [this] { SetAll(true); });
  connect(clearAll_, &QPushButton::clicked, this, [this] { SetAll(false); });
  connect(ok_, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CloseScreen(this); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(selectAll_);
  buttons->addWidget(clearAll_);
  buttons->addStretch();
  buttons->addWidget(new QLabel(QStringLiteral("Total"), this));
  buttons->addWidget(total_);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  layout->addLayout(bottom);
  resize(560, 380);
}

TfrmNewDeposit::~TfrmNewDeposit() = default;

// An exception from StartSelection is shown as an error and gives false. A false result from the
// module is returned without a prompt here.
bool TfrmNewDeposit::Start() {
  bool started = false;
  try {
    started = dm_->StartSelection();
  } catch (const std::exception& e) {
    services_.GetPrompts().Error(e.what());
    return false;
  }
  if (!started) return false;
  filling_ = true;
  list_->clear();
  for (int i = 0; i < dm_->ReceiptCount(); ++i) {
    auto* item = new QListWidgetItem(ToQt(dm_->ListLine(i)), list_);
    // Every row starts unchecked and checkable, matching a selection that has just started.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  filling_ = false;
  UpdateTotal();
  return true;
}

// The module is updated in one call. The boxes are then set with filling_ raised, so no row calls
// SetSelected again, and the total is worked out once at the end.
void TfrmNewDeposit::SetAll(bool ticked) {
  if (ticked) {
    dm_->SelectAll();
  } else {
    dm_->ClearAll();
  }
  filling_ = true;
  for (int i = 0; i < list_->count(); ++i)
    list_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
  UpdateTotal();
}

void TfrmNewDeposit::UpdateTotal() {
  total_->setText(ToQt(dm_->SelectedTotal().Format(Money::Style::Currency)));
}

void TfrmNewDeposit::Accept() {
  // After a successful Accept, dm_ has been moved out, so a later click stops here.
  if (!dm_) return;
  bool accepted = false;
  try {
    accepted = dm_->AcceptSelection();
  } catch (const std::exception& e) {
    services_.GetPrompts().Error(e.what());
    return;
  }
  if (!accepted) return;
  // The module moves into the deposit window; from here this window's Module() is null.
  auto* deposit = new TfrmDepositHistory(services_, host_, std::move(dm_));
  // Transaction 0 makes the deposit window's ShowStep skip reading a stored deposit. If showing
  // fails, the window is deleted together with the module it now owns.
  if (!deposit->ShowForTransaction(0)) {
    delete deposit;
    return;
  }
  last_ = deposit;
  // openDeposit lets the caller decide where the window goes. Without it, the window stands alone
  // and deletes itself when closed.
  if (openDeposit) {
    openDeposit(deposit);
  } else {
    deposit->setAttribute(Qt::WA_DeleteOnClose, true);
    deposit->show();
  }
  // The selection window closes once the deposit window is showing.
  CloseScreen(this);
}

}  // namespace mb::ui
