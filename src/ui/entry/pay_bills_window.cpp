#include "ui/entry/pay_bills_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "reports/report.h"
#include "reports/report_parts.h"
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

constexpr const char* kMoneyMask = "#,0.00;(#,0.00);0.00";

QDate ToQDate(Date d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) {
  return d.isValid() ? Date::Ymd(d.year(), d.month(), d.day()) : Date();
}

// "Vendor Invoices To Be Paid": per bill its due date, invoice number, amount and balance,
// with the total of the balances.
std::shared_ptr<reports::Report> InvoicesToBePaidReport(store::MemTable& bills,
                                                        const std::string& companyName) {
  auto rows = std::make_shared<store::MemTable>("InvoicesToBePaid");
  rows->AddField("DateDue", store::FieldType::Date);
  rows->AddField("InvoiceNumber", store::FieldType::Text, 15);
  rows->AddField("VendorName", store::FieldType::Text, 100);
  rows->AddField("AmountOfInvoice", store::FieldType::Money);
  rows->AddField("BalanceDue", store::FieldType::Money);
  rows->Open();
  if (bills.Active()) {
    bills.CheckBrowseMode();
    store::BookmarkKeeper keep(bills);
    bills.First();
    while (!bills.Eof()) {
      rows->AppendRecord(
          {bills.FieldByName("DateDue").Get(), bills.FieldByName("InvoiceNumber").Get(),
           bills.FieldByName("VendorName").Get(), bills.FieldByName("AmountOfInvoice").Get(),
           bills.FieldByName("BalanceDue").Get()});
      bills.Next();
    }
  }

  reports::ReportDefinition def;
  def.name = std::string(due_text::kReportTitle);
  def.page = reports::PageSetup::Letter(false);
  const reports::FontSpec body = reports::BodyFont(), bold = reports::HeadingFont();
  reports::ColumnSet cols(0, 2);
  cols.Add({"Date Due", "DateDue", 24})
      .Add({"Invoice Number", "InvoiceNumber", 34})
      .Add({"Vendor Name", "VendorName", 62})
      .Add({"Amount of Invoice", "AmountOfInvoice", 32, reports::Align::Right, kMoneyMask})
      .Add({"Balance Due", "BalanceDue", 32, reports::Align::Right, kMoneyMask});
  def.title = reports::CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 10;
  def.summary.Add(cols.RuleOver("BalanceDue", "BalanceDue", 1.5));
  def.summary.Add(reports::TextAt("Total", cols.Cell("AmountOfInvoice", 2.5, 5), bold));
  def.summary.Add(cols.SumUnder("BalanceDue", 2.5, 5, bold, kMoneyMask, reports::kReportScope));
  def.pageFooter = reports::StandardPageFooter(def.page);
  auto report = std::make_shared<reports::Report>(std::move(def), rows);
  report->SetParameter(reports::kCompanyNameLabel, companyName);
  return report;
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
  model_->sortHandler = [this](const std::string& field, bool descending) {
    Guarded([&] {
      dm_->InvoicesDue().Sort(field, descending);
      return true;
    });
  };
  grid_ = new DatasetGrid(Body());
  grid_->setObjectName(QStringLiteral("grdInvoicesDue"));
  grid_->SetModel(model_);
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

  QWidget* previous = nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{payDate_, grid_, selectAll_, clearAll_}) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }

  dm_->InvoicesDue().OnChanged = [this](const entry::TPaymentChange&) {
    if (!bulk_) RefreshTotals();
  };
  resize(860, 480);
}

TfrmPayBills::~TfrmPayBills() {
  dm_->InvoicesDue().OnChanged = nullptr;
  delete grid_;
  delete model_;
}

Date TfrmPayBills::PayDate() const { return FromQDate(payDate_->date()); }
void TfrmPayBills::SetPayDate(Date d) { payDate_->setDate(ToQDate(d)); }

bool TfrmPayBills::ShowStep() {
  return Guarded([this] {
    if (!dm_->Open(0)) {
      settled_ = true;
      CloseWithoutSaving();
      return false;
    }
    SetPayDate(dm_->Today());
    RefreshTotals();
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    return true;
  });
}

void TfrmPayBills::RefreshTotals() {
  const entry::InvoiceTotals totals = dm_->InvoicesDue().Totals();
  balanceTotal_->setText(ToQt(totals.balance.Format()));
  payTotal_->setText(ToQt(totals.toPay.Format()));
}

void TfrmPayBills::ToggleCurrent() {
  Guarded([this] {
    dm_->InvoicesDue().TogglePayAll();
    return true;
  });
  RefreshTotals();
}

void TfrmPayBills::SetAll(bool on) {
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
  if (dm_->CheckCount() > 0 && !AskAndPay(paid)) return false;
  const bool shown = Guarded([this] {
    preview_ = ShowReportPreview(
        this, InvoicesToBePaidReport(dm_->InvoicesDue().Bills(), dm_->Services().CompanyName()),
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
            if (form->ShowForTransaction(0)) return form;
            delete form;
            return nullptr;
          });
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
