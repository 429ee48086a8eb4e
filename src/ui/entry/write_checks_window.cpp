/*
 * The Cash Disbursements window. It builds the check header, plus two stacked grids (the
 * distribution lines and the vendor's open bills) over the TdmWriteChecks datasets, and hands each
 * user action to the module inside Guarded. After every action, UpdateState re-derives visibility,
 * enabling and read-only marks from the module's flags. Moves, print and accept first push a
 * pending address edit into the module and check the closed-period refusal. One vendor list at a
 * time is tracked through a QPointer, and its destruction reloads the lookups and takes the
 * hand-off. WriteChecksScreen gives the dispatcher one window per main window and reuses it
 * through ShowCheck.
 */
#include "ui/entry/write_checks_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "banking/intf_forms.h"
#include "core/format.h"
#include "render/qt_string.h"
#include "shell/preconditions.h"
#include "ui/banking/register_commands.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/common/field_editors.h"
#include "ui/common/field_text.h"
#include "ui/names/name_list_windows.h"
#include "ui/reports/journal_reports_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace text = entry::check_text;

namespace {

// The payee box: chosen from the names like any lookup, but a name typed that is not in the
// list goes to onTyped (the module offers to add it) instead of being refused.
class PayeeLookup : public LookupBox {
 public:
  // link_ calls Refresh with the index of the dataset field that changed. The box starts disabled,
  // and Refresh enables it only once a bound, editable field is found. A noMatch text is trimmed
  // before it reaches onTyped, and nothing happens when onTyped is unset.
  explicit PayeeLookup(QWidget* parent) : LookupBox(parent), link_([this](int c) { Refresh(c); }) {
    connect(this, &LookupBox::keyChosen, this, [this](const QVariant& key) { Chosen(key); });
    connect(this, &LookupBox::noMatch, this, [this](const QString& typed) {
      if (onTyped) onTyped(typed.trimmed());
    });
    setEnabled(false);
  }
  void Bind(store::Dataset& dataset, const std::string& keyField, const LookupSource& list) {
    SetSource(list);
    link_.Bind(&dataset, keyField);
  }
  FieldLink& Link() { return link_; }
  void ShowCurrent() { Refresh(-1); }
  std::function<void(const QString&)> onTyped;

 private:
  // A changedField of -1 forces a redraw. While the user has typed (the line edit is modified), a
  // change to some other field of the same dataset does not overwrite the typing; a change to the
  // payee field itself, or a forced redraw, does. An unbound box shows an empty Value.
  void Refresh(int changedField) {
    store::Field* f = link_.Field();
    if (lineEdit()->isModified() && f && changedField >= 0 && changedField != f->Index()) return;
    setEnabled(f != nullptr && link_.Editable());
    ShowKey(f ? f->Get() : Value());
  }
  // Nothing is written when the choice equals the stored key. The emptiness test stops an empty
  // key and a set one from counting as equal even when Compare returns 0. Skipping the write keeps
  // a re-chosen payee from marking the record as changed.
  void Chosen(const QVariant& key) {
    const Value chosen = FromVariant(key);
    const Value current = link_.Get();
    if (Value::Compare(chosen, current) == 0 && chosen.IsEmpty() == current.IsEmpty()) return;
    link_.Apply([&](store::Field& f) { f.Set(chosen); });
    Refresh(-1);
  }
  FieldLink link_;
};

// The address box: shows the header's address and hands what was typed to the module when
// it is left (the module tells a changed address from the payee's own).
class AddressBox : public QPlainTextEdit {
 public:
  explicit AddressBox(QWidget* parent)
      : QPlainTextEdit(parent), link_([this](int c) { Refresh(c); }) {
    setTabChangesFocus(true);
  }
  void Bind(store::Dataset& dataset, const std::string& field) { link_.Bind(&dataset, field); }
  std::function<void(const std::string&)> onLeave;
  // The modified flag is cleared before onLeave runs. This matters because Refresh refuses to
  // redraw while the text is modified and focused, so without the clear, the module's write could
  // not redraw the box. The final Refresh(-1) then shows whatever the module actually stored,
  // which may differ from what was typed.
  void Leave() {
    if (!document()->isModified()) return;
    document()->setModified(false);
    if (onLeave) onLeave(FromQt(toPlainText()));
    Refresh(-1);
  }

 protected:
  // Leave runs before the base handler, so tabbing or clicking away always hands a changed address
  // to the module.
  void focusOutEvent(QFocusEvent* e) override {
    Leave();
    QPlainTextEdit::focusOutEvent(e);
  }

 private:
  // While the user edits with focus, module updates never overwrite the text. Changes to other
  // fields are ignored. setPlainText runs only when the text differs, because Qt's setPlainText
  // also resets the cursor and undo history. The modified flag is then cleared so a programmatic
  // fill is not taken for typing by Leave.
  void Refresh(int changedField) {
    store::Field* f = link_.Field();
    if (document()->isModified() && hasFocus()) return;
    if (f && changedField >= 0 && changedField != f->Index()) return;
    const QString shown = ToQt(link_.Get().AsString());
    if (shown != toPlainText()) setPlainText(shown);
    document()->setModified(false);
  }
  FieldLink link_;
};

// The buddy makes the & mnemonic in the caption move focus to that widget.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

// The module is created first and its ownership moves to the base through SetDataModule. dm_ keeps
// a raw pointer, and every Bind below depends on mdHeader() already existing.
TfrmWriteChecks::TfrmWriteChecks(company::CompanyServices& services, EntryFormHost* host,
                                 QWidget* parent)
    : TfrmAncestor(services, host, ToQt(text::kCaption), parent) {
  setObjectName(QStringLiteral("frmWriteChecks"));
  auto module = std::make_unique<entry::TdmWriteChecks>(services);
  dm_ = module.get();
  SetDataModule(std::move(module));
  store::MemTable& header = dm_->mdHeader();

  headerPanel_ = new QWidget(Body());
  headerPanel_->setObjectName(QStringLiteral("pnlHeader"));
  auto* bank = new DbLookupCombo(headerPanel_);
  bank->setObjectName(QStringLiteral("dblcBank"));
  bank->Bind(header, "hBank",
             {.list = &dm_->BankAccounts(),
              .keyField = "hAccount",
              .numberField = "AccountNumberStr",
              .nameField = "AccountName",
              .displayField = "AccountNumberName"});
  bank_ = bank;
  auto* vendor = new DbLookupCombo(headerPanel_);
  vendor->setObjectName(QStringLiteral("dblcVendorNo"));
  // The vendor box displays the vendor number; the payee box below shows the name from its own
  // list.
  vendor->Bind(header, "hVendor",
               {.list = &dm_->VendorNumbers(),
                .keyField = "hName",
                .numberField = "Number",
                .nameField = "Name",
                .displayField = "Number"});
  vendor_ = vendor;
  date_ = new DbDateEdit(headerPanel_);
  date_->setObjectName(QStringLiteral("dbeDate"));
  date_->Bind(header, "DateOfTransaction");
  reference_ = new DbEdit(headerPanel_);
  reference_->setObjectName(QStringLiteral("dbeReference"));
  reference_->Bind(header, "Reference");
  auto* payee = new PayeeLookup(headerPanel_);
  payee->setObjectName(QStringLiteral("dblcPayee"));
  payee->Bind(header, "hPayee",
              {.list = &dm_->Payees(),
               .keyField = "hName",
               .numberField = "Number",
               .nameField = "Name",
               .displayField = "Name"});
  // A typed payee that is not in the list goes to PayeeTyped, where the module may add it.
  payee->onTyped = [this](const QString& typed) { PayeeTyped(typed); };
  payee_ = payee;
  amount_ = new DbMoneyEdit(headerPanel_);
  amount_->setObjectName(QStringLiteral("dbeAmount"));
  amount_->Bind(header, "Amount");
  auto* address = new AddressBox(headerPanel_);
  address->setObjectName(QStringLiteral("dbmAddress"));
  address->Bind(header, "Address");
  // The module receives the raw typed text on each leave of a modified box. The lambda returns
  // true, so whatever SetAddress does is not passed back as a result.
  address->onLeave = [this](const std::string& typed) {
    Guarded([&] {
      dm_->SetAddress(typed);
      return true;
    });
  };
  // The box is fixed at four text lines plus 12 pixels; for example, a line spacing of 16 gives 76
  // pixels.
  address->setFixedHeight(4 * address->fontMetrics().lineSpacing() + 12);
  address_ = address;
  memo_ = new DbEdit(headerPanel_);
  memo_->setObjectName(QStringLiteral("dbeMemo"));
  memo_->Bind(header, "Memo");
  toBePrinted_ = new QCheckBox(QStringLiteral("To &be printed"), headerPanel_);
  toBePrinted_->setObjectName(QStringLiteral("cbToBePrinted"));
  // Qt emits clicked only for user clicks, not for setChecked. That means UpdateState's setChecked
  // cannot loop back here. UpdateState also resets the box to the module's value if the module
  // refused the change.
  connect(toBePrinted_, &QCheckBox::clicked, this, [this](bool on) {
    Guarded([&] { return dm_->SetToBePrinted(on); });
    UpdateState();
  });
  voidLabel_ = new QLabel(ToQt(text::kVoidLabel), headerPanel_);
  voidLabel_->setObjectName(QStringLiteral("lblVoid"));
  voidLabel_->setStyleSheet(QStringLiteral("color: #c00000; font-size: 18pt; font-weight: bold"));
  voidLabel_->hide();

  bankLabel_ = Caption(QStringLiteral("Cash &Account"), bank_, headerPanel_);
  vendorLabel_ = Caption(QStringLiteral("Vendor &No."), vendor_, headerPanel_);
  auto* top = new QGridLayout(headerPanel_);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(bankLabel_, 0, 0);
  top->addWidget(bank_, 0, 1, 1, 3);
  top->addWidget(vendorLabel_, 0, 4);
  top->addWidget(vendor_, 0, 5);
  top->addWidget(Caption(QStringLiteral("Da&te"), date_, headerPanel_), 1, 0);
  top->addWidget(date_, 1, 1);
  top->addWidget(Caption(QStringLiteral("&Ref No."), reference_, headerPanel_), 1, 2);
  top->addWidget(reference_, 1, 3);
  top->addWidget(toBePrinted_, 1, 4, 1, 2);
  top->addWidget(Caption(QStringLiteral("&Pay to the Order of"), payee_, headerPanel_), 2, 0);
  top->addWidget(payee_, 2, 1, 1, 3);
  top->addWidget(Caption(QStringLiteral("A&mount"), amount_, headerPanel_), 2, 4);
  top->addWidget(amount_, 2, 5);
  top->addWidget(Caption(QStringLiteral("Addr&ess"), address_, headerPanel_), 3, 0, Qt::AlignTop);
  top->addWidget(address_, 3, 1, 1, 3);
  top->addWidget(voidLabel_, 3, 4, 1, 2, Qt::AlignCenter);
  top->addWidget(Caption(QStringLiteral("Mem&o"), memo_, headerPanel_), 4, 0);
  top->addWidget(memo_, 4, 1, 1, 5);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  top->setColumnStretch(5, 1);

  // The distribution of a check without vendor.
  linesModel_ = new DatasetModel(dm_->mdLines(),
                                 {{.field = "DisplayAccount",
                                   .title = "Account Number",
                                   .editField = "hDebit",
                                   .lookup = {.list = &dm_->DistributionAccounts(),
                                              .keyField = "hAccount",
                                              .numberField = "AccountNumberStr",
                                              .nameField = "AccountName",
                                              .displayField = "AccountNumberName"},
                                   .width = 300},
                                  {.field = "Amount", .title = "Amount", .width = 110},
                                  {.field = "Description", .title = "Memo", .width = 260}},
                                 this);
  // allowAppend lets the user add distribution rows at the end. UpdateState turns it off for a
  // voided check.
  linesGrid_ = new DatasetGrid(Body());
  linesGrid_->setObjectName(QStringLiteral("grdDistribution"));
  linesGrid_->SetModel(linesModel_);
  linesGrid_->allowAppend = true;
  linesGrid_->setTabKeyNavigation(false);
  // Row deletion goes through the module rather than the model, so the module decides whether a
  // line may go.
  linesGrid_->onDeleteRow = [this] { Guarded([this] { return dm_->DeleteLine(); }); };

  // The open bills of the check's vendor: only the amount to pay takes input.
  billsModel_ = new DatasetModel(
      dm_->InvoicesDue().Bills(),
      {{.field = "DateDue", .title = "Date Due", .width = 90, .readOnly = true},
       {.field = "InvoiceNumber", .title = "Invoice No", .width = 140, .readOnly = true},
       {.field = "AmountOfInvoice", .title = "Amt of Invoice", .width = 110, .readOnly = true},
       {.field = "BalanceDue", .title = "Balance Due", .width = 110, .readOnly = true},
       {.field = "Amount", .title = "Amount to Pay", .width = 110}},
      this);
  // Amount to Pay must stay the last column, because eventFilter finds it as columnCount() - 1.
  billsGrid_ = new DatasetGrid(Body());
  billsGrid_->setObjectName(QStringLiteral("grdBills"));
  billsGrid_->SetModel(billsModel_);
  billsGrid_->setTabKeyNavigation(false);
  billsGrid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed);

  // The page order is what UpdateState relies on: index 0 is the lines grid and index 1 is the
  // bills grid.
  pages_ = new QStackedWidget(Body());
  pages_->setObjectName(QStringLiteral("pcPages"));
  pages_->addWidget(linesGrid_);
  pages_->addWidget(billsGrid_);

  voidButton_ = new QPushButton(QStringLiteral("&Void Check"), Body());
  voidButton_->setObjectName(QStringLiteral("btnVoid"));
  voidButton_->setAutoDefault(false);
  connect(voidButton_, &QPushButton::clicked, this, [this] { VoidCheck(); });
  addEditVendor_ = new QPushButton(QStringLiteral("Add/Edit Ve&ndor"), Body());
  addEditVendor_->setObjectName(QStringLiteral("btnAddEditVendor"));
  addEditVendor_->setAutoDefault(false);
  connect(addEditVendor_, &QPushButton::clicked, this, [this] { AddEditVendor(); });
  auto* commands = new QHBoxLayout;
  commands->addWidget(voidButton_);
  commands->addWidget(addEditVendor_);
  commands->addStretch();

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(headerPanel_);
  layout->addWidget(pages_, 1);
  layout->addLayout(commands);

  // Tab runs down the check, then the lines and the commands.
  QWidget* previous = nullptr;
  // Each widget is chained after the one before it, so Tab follows exactly this list.
  for (QWidget* w : std::initializer_list<QWidget*>{bank_, vendor_, date_, reference_, toBePrinted_,
                                                    payee_, amount_, address_, memo_, linesGrid_,
                                                    billsGrid_, voidButton_, addEditVendor_}) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }

  RouteFieldErrors(this, services.GetPrompts());
  // The bank account and the reference number pass while the check is marked to be printed, since
  // both boxes are hidden or read-only then.
  RequiredFields().Add(bank_, std::string(text::kFieldBank),
                       [this](QWidget*, bool& passes) { passes = passes || dm_->ToBePrinted(); });
  RequiredFields().Add(date_, std::string(text::kFieldDate));
  RequiredFields().Add(reference_, std::string(text::kFieldReference),
                       [this](QWidget*, bool& passes) { passes = passes || dm_->ToBePrinted(); });
  // A payee passes only with a stored key above 0, so text typed but never resolved to a name
  // fails.
  RequiredFields().Add(payee_, std::string(text::kFieldPayee), [this](QWidget*, bool& passes) {
    passes = passes && dm_->mdHeader().FieldByName("hPayee").AsInteger() > 0;
  });
  // A voided check passes whatever its amount. Otherwise the amount must also be nonzero; for
  // example, 0.00 on an open check fails.
  RequiredFields().Add(amount_, std::string(text::kFieldAmount), [this](QWidget*, bool& passes) {
    passes = dm_->IsVoided() || (passes && !dm_->HeaderAmount().IsZero());
  });

  // The destructor clears this hook before the module can outlive the window.
  dm_->OnStateChanged = [this] { UpdateState(); };
  resize(760, 540);
}

// The views are deleted before their models, and both go before the base destroys the module, so
// no grid is left over a deleted model or dataset.
TfrmWriteChecks::~TfrmWriteChecks() {
  dm_->OnStateChanged = nullptr;
  // The grids and their models go before the module whose datasets they show.
  delete linesGrid_;
  delete billsGrid_;
  delete linesModel_;
  delete billsModel_;
}

// If the module cannot open TransactionToOpen, the screen closes and the step reports failure. The
// vendor number box and its caption are shown only when the company has vendors.
bool TfrmWriteChecks::ShowStep() {
  return Guarded([this] {
    if (!dm_->Open(TransactionToOpen())) {
      CloseScreen(this);
      return false;
    }
    const bool vendors = dm_->HasVendors();
    vendor_->setVisible(vendors);
    vendorLabel_->setVisible(vendors);
    UpdateState();
    return true;
  });
}

// updating_ blocks re-entry: a widget change made here that leads the module to fire
// OnStateChanged is ignored until this pass ends. The reference box is read-only and shows a
// placeholder while the check is to be printed. Prev stays enabled on the first check while a new
// one is being added, so the user can step back from it.
void TfrmWriteChecks::UpdateState() {
  if (updating_) return;
  updating_ = true;
  const bool voided = dm_->IsVoided();
  const bool toBePrinted = dm_->ToBePrinted();
  const bool bills = dm_->ShowsBills();
  pages_->setCurrentIndex(bills ? 1 : 0);
  // The point-of-entry allocation distributes lines: not on the bills page.
  CostAllocationsMenu()->setEnabled(!bills && !voided);

  bank_->setVisible(!toBePrinted);
  bankLabel_->setVisible(!toBePrinted);
  toBePrinted_->setChecked(toBePrinted);
  toBePrinted_->setEnabled(!voided && !dm_->ToBePrintedLocked());
  reference_->setPlaceholderText(toBePrinted ? ToQt(text::kToBePrintedReference) : QString());

  voidLabel_->setVisible(voided);
  for (DbEdit* e : {static_cast<DbEdit*>(date_), reference_, static_cast<DbEdit*>(amount_), memo_})
    MarkReadOnly(e, voided || (e == reference_ && toBePrinted) || !e->Link().Editable());
  address_->setReadOnly(voided);
  for (LookupBox* b : {bank_, vendor_, payee_}) b->setEnabled(!voided);
  linesGrid_->allowAppend = !voided;
  const QAbstractItemView::EditTriggers typing = QAbstractItemView::AnyKeyPressed |
                                                 QAbstractItemView::DoubleClicked |
                                                 QAbstractItemView::EditKeyPressed;
  for (DatasetGrid* g : {linesGrid_, billsGrid_})
    g->setEditTriggers(voided ? QAbstractItemView::NoEditTriggers : typing);
  voidButton_->setEnabled(dm_->ThisTransaction() > 0 && !voided);
  // A cleared check: only its distribution may be edited.
  headerPanel_->setEnabled(!dm_->HeaderReadOnly());
  PrevButton()->setEnabled(!dm_->IsFirstTransaction() || dm_->SrcJrnl().IsAdding());
  updating_ = false;
}

// The lambda always returns true, and the answer travels through refused. This keeps the result
// independent of what Guarded returns.
bool TfrmWriteChecks::RefusedInClosedPeriod() {
  bool refused = false;
  Guarded([&] {
    refused = dm_->RefuseInClosedPeriod();
    return true;
  });
  return refused;
}

// address_ is set only to the AddressBox made in the constructor, which this cast relies on.
void TfrmWriteChecks::CommitAddress() { static_cast<AddressBox*>(address_)->Leave(); }

// The address is committed first so a typed address is in the module before NavigateMove saves. A
// check in a closed period stops the move. UpdateState runs whether or not the move happened.
bool TfrmWriteChecks::Leave(TNavigationDirection direction) {
  CommitAddress();
  if (RefusedInClosedPeriod()) return false;
  bool moved = false;
  Guarded([&] {
    moved = NavigateMove(direction);
    return moved;
  });
  UpdateState();
  return moved;
}

bool TfrmWriteChecks::NewTransaction() { return Leave(TNavigationDirection::ndNew); }
bool TfrmWriteChecks::NextTransaction() { return Leave(TNavigationDirection::ndNext); }
bool TfrmWriteChecks::PriorTransaction() { return Leave(TNavigationDirection::ndPrior); }

// Both the required fields and SaveIfNeeded must pass before switching. An hTransaction of 0 or
// less starts a new check instead of opening one.
bool TfrmWriteChecks::ShowCheck(int64_t hTransaction) {
  CommitAddress();
  const bool shown = Guarded([&] {
    if (!CheckRequiredFields() || !dm_->SaveIfNeeded()) return false;
    if (hTransaction > 0) {
      dm_->ShowTransaction(hTransaction);
    } else {
      dm_->NavigateNew();
    }
    return true;
  });
  UpdateState();
  return shown;
}

// An untouched new check (Modified false, ThisTransaction 0) skips saving and goes straight to the
// journal. Any other check must pass the required fields and the base PrintTransaction first, and
// a failure stops the print. The journal is opened as cash disbursements for the check's date,
// control account and reference. preview_ keeps the preview it produced, or null.
bool TfrmWriteChecks::PrintTransaction() {
  CommitAddress();
  if (RefusedInClosedPeriod()) return false;
  // A new check never touched has nothing to save; the others are saved first.
  const bool save = dm_->Modified() || dm_->ThisTransaction() > 0;
  if (save && !(CheckRequiredFields() && TfrmAncestor::PrintTransaction())) return false;
  UpdateState();
  return Guarded([this] {
    // The entry's journal, filled in from the entry just saved, and its report.
    TfmJournalRpts* journal = OpenJournalReportForEntry(
        this, DataModule().Services(), GetPrompts(), reports::JournalKind::CashDisbursements,
        dm_->GetTransactionDate(), dm_->GetControlAccount(), dm_->GetReference());
    preview_ = journal ? journal->Print() : nullptr;
    return preview_ != nullptr;
  });
}

// The address commit and the closed-period check run before the base accept, just as they do for a
// move.
void TfrmWriteChecks::AcceptAndClose() {
  CommitAddress();
  if (RefusedInClosedPeriod()) return;
  TfrmAncestor::AcceptAndClose();
}

// Focus returns to the first box only when the module reports the check deleted.
void TfrmWriteChecks::DeleteTransaction() {
  Guarded([this] {
    const bool deleted = dm_->DeleteCheck();
    if (deleted) FocusFirstControl();
    return deleted;
  });
  UpdateState();
}

void TfrmWriteChecks::VoidCheck() {
  Guarded([this] { return dm_->VoidCheck(); });
  UpdateState();
}

// Empty text never reaches the module. ShowCurrent redraws the stored payee over the typed text.
// When nothing was added, the typed text is put back and marked modified, which keeps Refresh from
// overwriting it on changes to other fields while the user corrects it.
void TfrmWriteChecks::PayeeTyped(const QString& typed) {
  bool added = false;
  if (!typed.isEmpty())
    Guarded([&] {
      added = dm_->AddTypedPayee(FromQt(typed));
      return added;
    });
  static_cast<PayeeLookup*>(payee_)->ShowCurrent();
  if (!added && !typed.isEmpty()) {
    // Not added: back to the payee with what was typed, for correcting.
    payee_->lineEdit()->setText(typed);
    payee_->lineEdit()->setModified(true);
    payee_->setFocus();
  }
  UpdateState();
}

// A list that is still open is brought forward instead of opening a second one: through the MDI
// area when it sits in a subwindow, otherwise by raising its own window. The new list gets the
// module's VendorHandOff. Its destroyed signal, which also nulls the QPointer vendorList_,
// triggers VendorListClosed. Without openChild, the list is a top-level window deleted on close.
void TfrmWriteChecks::AddEditVendor() {
  if (QWidget* open = vendorList_.data()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    } else {
      open->raise();
      open->activateWindow();
    }
    return;
  }
  TfrmVendorList* list = nullptr;
  Guarded([&] {
    list = TfrmVendorList::Create(dm_->Services(), &dm_->VendorHandOff());
    return list != nullptr;
  });
  if (!list) return;
  vendorList_ = list;
  connect(list, &QObject::destroyed, this, [this] { VendorListClosed(); });
  if (openChild) {
    openChild(list);
  } else {
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->show();
  }
}

// The lookups are reloaded before the visibility test, so a first vendor added in the list shows
// the vendor box. The handed-off vendor is then taken by the module.
void TfrmWriteChecks::VendorListClosed() {
  Guarded([this] {
    dm_->LoadLookups();
    // The first vendor may just have been added.
    const bool vendors = dm_->HasVendors();
    vendor_->setVisible(vendors);
    vendorLabel_->setVisible(vendors);
    return dm_->TakeHandOff();
  });
  UpdateState();
}

// On entering a non-empty bills grid, the cursor moves to Amount to Pay and keeps its row, or goes
// to row 0 when there is none. For example, with 3 bills and the cursor at row 2, column 1, it
// moves to row 2, column 4.
bool TfrmWriteChecks::eventFilter(QObject* watched, QEvent* e) {
  // Entering the bills puts the cursor on the amount to pay.
  if (watched == billsGrid_ && e->type() == QEvent::FocusIn && billsModel_->rowCount() > 0) {
    const int amountColumn = billsModel_->columnCount() - 1;
    const QModelIndex current = billsGrid_->currentIndex();
    if (!current.isValid() || current.column() != amountColumn)
      billsGrid_->setCurrentIndex(
          billsModel_->index(current.isValid() ? current.row() : 0, amountColumn));
  }
  return TfrmAncestor::eventFilter(watched, e);
}

// --- The command and the dispatcher's check rows ------------------------------------------

namespace {

// One dispatcher entry per main window, holding one check window. The form is owned here until it
// is first shown; after that, deletion is left to whoever holds it, and the QPointer goes null
// when it is destroyed.
class WriteChecksScreen : public banking::EntryForm {
 public:
  explicit WriteChecksScreen(TfrmMirabookMain& w) : window_(w) {
    form_ = new TfrmWriteChecks(w.Services(), &EntryHostOf(w));
    // The main window is captured by reference, so the list is placed in the workspace under its
    // own id.
    form_->openChild = [&w](QWidget* list) {
      w.OpenChild(QStringLiteral("CheckVendors1"), [list] { return list; });
    };
  }
  ~WriteChecksScreen() override {
    if (form_ && !shown_) delete form_.data();
  }
  // The entry is dead once the form is destroyed or its first show failed.
  bool Alive() const override { return !form_.isNull() && !failed_; }
  void Attach() override {}
  // A shown form is only raised, through OpenChild with a factory that builds nothing, and then
  // switched with ShowCheck. A first call that fails leaves failed_ set and hands nothing to the
  // workspace. The factory reads the form through a QPointer, so it yields null if the form has
  // gone.
  void ExecuteForm(int64_t hTransaction, int /*mode*/, bool /*flag*/) override {
    if (shown_) {
      window_.OpenChild(QString::fromLatin1(kCashDisbursementsId), [] { return nullptr; });
      form_->ShowCheck(hTransaction);
      return;
    }
    if (!form_->ShowForTransaction(hTransaction)) {
      failed_ = true;
      return;
    }
    QPointer<TfrmWriteChecks> form = form_;
    window_.OpenChild(QString::fromLatin1(kCashDisbursementsId),
                      [form]() -> QWidget* { return form.data(); });
    shown_ = true;
  }

 private:
  TfrmMirabookMain& window_;
  QPointer<TfrmWriteChecks> form_;
  bool shown_ = false;
  bool failed_ = false;
};

}  // namespace

// Null when no subwindow has the id, or when its widget is not a TfrmWriteChecks.
TfrmWriteChecks* OpenWriteChecksWindow(TfrmMirabookMain& w) {
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(kCashDisbursementsId));
  return sub ? qobject_cast<TfrmWriteChecks*>(sub->widget()) : nullptr;
}

// The creation step registers, for each main window, a factory for the cash-disbursement form
// kind. The command needs a chart of accounts. It raises an open window rather than opening a
// second one; otherwise it dispatches a new check (transaction 0, kind jeCDCHECK) and then
// cascades the workspace.
void RegisterWriteChecksCommands(CommandRegistry& r) {
  r.AddCreationStep([](TfrmMirabookMain& w) {
    SharedIntfForms(w).RegisterForm(banking::FormKind::CashDisbursements,
                                    [&w] { return std::make_unique<WriteChecksScreen>(w); });
  });
  r.Add({.id = kCashDisbursementsId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "Cash &Disbursements ",
         .order = 10,
         .task = "Cash Disbursements"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          if (OpenWriteChecksWindow(w)) {
            w.OpenChild(QString::fromLatin1(kCashDisbursementsId), [] { return nullptr; });
            return;
          }
          SharedIntfForms(w).Dispatch(0, journal::TJrnlEnum::jeCDCHECK);
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
