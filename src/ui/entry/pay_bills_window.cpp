/*
 * Builds the Pay Bills window. A TdmWriteChecks in PayBills mode lists open bills in a grid that
 * can be filtered by due date and vendor, with a pay mark per bill and an editable amount to pay.
 * Marks toggle by double-click, Space, or Select All and Clear All. Each change reported by the
 * invoices list refreshes the balance and to-pay totals, except during a bulk change, which
 * refreshes once at its end. OK, Print and a close by the frame all pay through AskAndPay, which
 * sets settled_ so that a later close asks nothing more. The file also registers the Pay Bills
 * command.
 */
#include "ui/entry/pay_bills_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

#include "render/qt_string.h"
#include "reports/invoices_due_report.h"
#include "shell/preconditions.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace text = entry::check_text;
namespace due_text = entry::invoices_due_text;

namespace {

// An empty Date and an invalid QDate convert to each other, so a cleared date survives both
// directions.
QDate ToQDate(Date d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) {
  return d.isValid() ? Date::Ymd(d.year(), d.month(), d.day()) : Date();
}

}  // namespace

TfrmPayBills::TfrmPayBills(company::CompanyServices& services, EntryFormHost* host, QWidget* parent)
    : TfrmAncestor(services, host, ToQt(text::kPayBillsCaption), parent) {
  setObjectName(QStringLiteral("frmPayBills"));
  auto module =
      std::make_unique<entry::TdmWriteChecks>(services, entry::TdmWriteChecks::Mode::PayBills);
  dm_ = module.get();
  SetDataModule(std::move(module));
  // One run of checks, not a transaction to move through: no New, Next, Previous or Delete.
  for (QPushButton* b : {NewButton(), NextButton(), PrevButton()}) b->hide();
  EditMenu()->menuAction()->setVisible(false);
  DeleteAction()->setEnabled(false);

  payDate_ = new QDateEdit(Body());
  payDate_->setObjectName(QStringLiteral("dtpPayDate"));
  payDate_->setCalendarPopup(true);
  payDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  auto* dateLabel = new QLabel(QStringLiteral("&Date To Pay Bills:"), Body());
  dateLabel->setBuddy(payDate_);
  dueByBox_ = new QCheckBox(QStringLiteral("Due &by"), Body());
  dueByBox_->setObjectName(QStringLiteral("cbDueBy"));
  dueBy_ = new QDateEdit(Body());
  dueBy_->setObjectName(QStringLiteral("dtpDueBy"));
  dueBy_->setCalendarPopup(true);
  dueBy_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  dueBy_->setEnabled(false);
  vendorFilter_ = new QComboBox(Body());
  vendorFilter_->setObjectName(QStringLiteral("cbVendorFilter"));
  vendorFilter_->setMinimumWidth(200);
  auto* vendorLabel = new QLabel(QStringLiteral("&Vendor"), Body());
  vendorLabel->setBuddy(vendorFilter_);
  // Checking Due by enables its date and applies the filters at once; unchecking clears the date
  // filter.
  connect(dueByBox_, &QCheckBox::toggled, this, [this](bool on) {
    dueBy_->setEnabled(on);
    ApplyFilters();
  });
  connect(dueBy_, &QDateEdit::dateChanged, this, [this] { ApplyFilters(); });
  connect(vendorFilter_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });

  // Every column but the last, Amount to Pay, is read-only; a double-click edits the last column
  // and toggles the mark elsewhere.
  model_ = new DatasetModel(
      dm_->InvoicesDue().Bills(),
      {{.field = "PayAll", .title = " ", .width = 28, .readOnly = true},
       {.field = "VendorName", .title = "Vendor Name", .width = 190, .readOnly = true},
       {.field = "Number", .title = "Vendor No.", .width = 80, .readOnly = true},
       {.field = "InvoiceNumber", .title = "Inv Num", .width = 100, .readOnly = true},
       {.field = "DateDue", .title = "Date Due", .width = 85, .readOnly = true},
       {.field = "AmountOfInvoice", .title = "Total", .width = 95, .readOnly = true},
       {.field = "BalanceDue", .title = "Balance", .width = 95, .readOnly = true},
       {.field = "Amount", .title = "Amount to Pay", .width = 100}},
      this);
  // Header clicks sort the invoices list itself, inside Guarded.
  model_->sortHandler = [this](const std::string& field, bool descending) {
    Guarded([&] {
      dm_->InvoicesDue().Sort(field, descending);
      return true;
    });
  };
  grid_ = new DatasetGrid(Body());
  grid_->setObjectName(QStringLiteral("grdInvoicesDue"));
  grid_->SetModel(model_);
  // Tab leaves the grid instead of walking its cells. Editing starts only from keys, because
  // double-clicks are handled below.
  grid_->setTabKeyNavigation(false);
  grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.column() == model_->columnCount() - 1) {
      grid_->edit(index);
    } else {
      ToggleCurrent();
    }
  });

  selectAll_ = new QPushButton(QStringLiteral("Select &All"), Body());
  selectAll_->setObjectName(QStringLiteral("btnSelectAll"));
  clearAll_ = new QPushButton(QStringLiteral("C&lear All"), Body());
  clearAll_->setObjectName(QStringLiteral("btnClearAll"));
  // Without auto-default, Enter in the window does not press Select All or Clear All.
  for (QPushButton* b : {selectAll_, clearAll_}) b->setAutoDefault(false);
  connect(selectAll_, &QPushButton::clicked, this, [this] { SetAll(true); });
  connect(clearAll_, &QPushButton::clicked, this, [this] { SetAll(false); });

  balanceTotal_ = new QLabel(Body());
  balanceTotal_->setObjectName(QStringLiteral("lblBalanceTotal"));
  payTotal_ = new QLabel(Body());
  payTotal_->setObjectName(QStringLiteral("lblPayTotal"));
  for (QLabel* l : {balanceTotal_, payTotal_}) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(95);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(dateLabel);
  top->addWidget(payDate_);
  top->addSpacing(24);
  top->addWidget(dueByBox_);
  top->addWidget(dueBy_);
  top->addSpacing(12);
  top->addWidget(vendorLabel);
  top->addWidget(vendorFilter_);
  top->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(selectAll_);
  bottom->addWidget(clearAll_);
  bottom->addStretch();
  bottom->addWidget(new QLabel(QStringLiteral("Totals"), Body()));
  bottom->addWidget(balanceTotal_);
  bottom->addWidget(payTotal_);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);

  // Sets the Tab order from the pay date across the filters to the grid and the two buttons.
  QWidget* previous = nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{payDate_, dueByBox_, dueBy_, vendorFilter_,
                                                    grid_, selectAll_, clearAll_}) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }

  dm_->InvoicesDue().OnChanged = [this](const entry::TPaymentChange&) {
    // bulk_ holds back the per-row refresh while SetAll changes every mark.
    if (!bulk_) RefreshTotals();
  };
  resize(860, 480);
}

TfrmPayBills::~TfrmPayBills() {
  // The callback captures this, so it is removed before the window's members are destroyed.
  dm_->InvoicesDue().OnChanged = nullptr;
  delete grid_;
  delete model_;
}

Date TfrmPayBills::PayDate() const { return FromQDate(payDate_->date()); }
void TfrmPayBills::SetPayDate(Date d) { payDate_->setDate(ToQDate(d)); }

bool TfrmPayBills::ShowStep() {
  return Guarded([this] {
    // When the module cannot open, settled_ keeps closeEvent from asking to pay, the window closes
    // unsaved, and false stops it being shown.
    if (!dm_->Open(0)) {
      settled_ = true;
      CloseWithoutSaving();
      return false;
    }
    SetPayDate(dm_->Today());
    {
      // The vendors that have open bills, by name.
      const QSignalBlocker quiet(vendorFilter_);
      const QSignalBlocker quietDate(dueBy_);
      dueBy_->setDate(ToQDate(dm_->Today()));
      vendorFilter_->clear();
      // Key 0 is the All Vendors entry, and it is passed straight to SetVendorFilter.
      vendorFilter_->addItem(QStringLiteral("<All Vendors>"), QVariant::fromValue<qlonglong>(0));
      // The map sorts the vendors by name. emplace keeps the first key seen for a name, so two
      // bills from one vendor add it once.
      std::map<std::string, int64_t> vendors;
      store::MemTable& bills = dm_->InvoicesDue().Bills();
      const int vendorField = bills.FieldByName("hVendor").Index();
      const int nameField = bills.FieldByName("VendorName").Index();
      for (int i = 0; i < bills.RecordCount(); ++i)
        vendors.emplace(bills.ValueAt(i, nameField).AsString(),
                        bills.ValueAt(i, vendorField).AsInteger());
      for (const auto& [name, key] : vendors)
        vendorFilter_->addItem(ToQt(name), QVariant::fromValue<qlonglong>(key));
    }
    RefreshTotals();
    // The first row becomes current, so Space and typing act on a bill straight away.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    return true;
  });
}

void TfrmPayBills::RefreshTotals() {
  const entry::InvoiceTotals totals = dm_->InvoicesDue().Totals();
  balanceTotal_->setText(ToQt(totals.balance.Format()));
  payTotal_->setText(ToQt(totals.toPay.Format()));
}

void TfrmPayBills::ApplyFilters() {
  Guarded([this] {
    // With Due by unchecked, an empty Date is passed; the vendor key comes from the combo's item
    // data.
    dm_->InvoicesDue().SetDueByFilter(dueByBox_->isChecked() ? FromQDate(dueBy_->date()) : Date());
    dm_->InvoicesDue().SetVendorFilter(vendorFilter_->currentData().toLongLong());
    return true;
  });
  RefreshTotals();
}

void TfrmPayBills::ToggleCurrent() {
  Guarded([this] {
    dm_->InvoicesDue().TogglePayAll();
    return true;
  });
  RefreshTotals();
}

void TfrmPayBills::SetAll(bool on) {
  // Guarded catches failures, so bulk_ is always reset and the single refresh below always runs.
  bulk_ = true;
  Guarded([&] {
    dm_->InvoicesDue().SetPayAll(on);
    return true;
  });
  bulk_ = false;
  RefreshTotals();
}

bool TfrmPayBills::AskAndPay(bool& paid) {
  paid = false;
  // An amount still being typed in the grid counts.
  if (QWidget* f = QApplication::focusWidget(); f && grid_->isAncestorOf(f)) grid_->setFocus();
  return Guarded([&] {
    // paid records whether checks were written. settled_ is set whenever PayBills returns, so
    // AskAndPay answers false only when Guarded reports a failure.
    paid = dm_->PayBills(PayDate());
    settled_ = true;
    return true;
  });
}

void TfrmPayBills::CloseWithoutSaving() {
  // The marks are dropped; the base's Cancel closes without a save.
  TfrmAncestor::CancelAndClose();
}

void TfrmPayBills::AcceptAndClose() {
  bool paid = false;
  if (!AskAndPay(paid)) return;  // writing failed: the marks stay for another try
  CloseWithoutSaving();
}

bool TfrmPayBills::PrintTransaction() {
  bool paid = false;
  // With no marks there is nothing to pay, and the preview shows directly.
  if (dm_->CheckCount() > 0 && !AskAndPay(paid)) return false;
  const bool shown = Guarded([this] {
    preview_ = ShowReportPreview(
        this,
        reports::InvoicesDueReport(dm_->InvoicesDue().PrintRows(), dm_->Services().CompanyName()),
        GetPrompts());
    return preview_ != nullptr;
  });
  // Once the checks are written the marks on the screen are spent.
  if (paid)
    CloseWithoutSaving();
  else
    settled_ = false;
  return shown;
}

void TfrmPayBills::closeEvent(QCloseEvent* e) {
  // Closed by its frame with amounts marked: the same question as OK.
  if (!ClosingByButton() && !settled_ && dm_->CheckCount() > 0) {
    bool paid = false;
    if (!AskAndPay(paid)) {
      e->ignore();
      return;
    }
    dm_->CancelChanges();
    dm_->ResetModified();
  } else if (!ClosingByButton()) {
    // A frame close with nothing marked or already settled still clears the modified state for the
    // base's check.
    dm_->ResetModified();
  }
  TfrmAncestor::closeEvent(e);
}

bool TfrmPayBills::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grid_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
    ToggleCurrent();
    return true;
  }
  return TfrmAncestor::eventFilter(watched, e);
}

void RegisterPayBillsCommand(CommandRegistry& r) {
  r.Add({.id = kPayBillsId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "Pa&y Bills",
         .order = 70,
         .task = "Pay Bills"},
        [](TfrmMirabookMain& w) {
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          w.OpenChild(QString::fromLatin1(kPayBillsId), [&w]() -> QWidget* {
            auto* form = new TfrmPayBills(w.Services(), &EntryHostOf(w));
            // A form whose show step failed is deleted here, and the null result opens no window.
            if (form->ShowForTransaction(0)) return form;
            delete form;
            return nullptr;
          });
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
