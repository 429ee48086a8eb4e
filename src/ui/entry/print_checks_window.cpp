/*
 * Shows the checks waiting to be printed over a TdmPrintChecks module, with a bank account, a
 * check date, an account-details option and a form alignment offset. Start opens the module and
 * fills the controls. After that, each toggle, Select All / Clear All, sort and print changes the
 * module, then calls RefreshList, which redraws the whole table from the module's Checks table.
 * PrintChecks copies the controls into the module with TakeBank and stores the offset for the
 * chosen form. It then lets the module run the print through the printReport hook or the printer
 * dialog.
 */
#include "ui/entry/print_checks_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/company_services.h"
#include "core/errors.h"
#include "core/settings.h"
#include "render/qt_string.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "shell/command_map.h"
#include "shell/preconditions.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {

// A column's header caption and the Checks field it shows. RefreshList formats columns 0, 1 and 5
// by position, so the order of kColumns matters.
struct ListColumn {
  const char* caption;
  const char* field;
};
// The check mark, then the columns of the list.
constexpr ListColumn kColumns[] = {{"Print", "PayThis"},
                                   {"Pay Date", "DateOfTransaction"},
                                   {"Vendor Number", "Number"},
                                   {"Payee/Vendor Name", "Name"},
                                   {"G/L Account", "DisplayAccountNumber"},
                                   {"Total Amount", "TotalAmount"}};

// An empty Date becomes an invalid QDate. FromQDate does no such check, so callers test isValid
// first, as TakeBank does.
QDate ToQDate(Date d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

}  // namespace

TfrmPrintChecks::TfrmPrintChecks(company::CompanyServices& services, QWidget* parent)
    : QWidget(parent), services_(services), dm_(std::make_unique<entry::TdmPrintChecks>(services)) {
  setObjectName(QStringLiteral("frmPrintChecks"));
  setWindowTitle(ToQt(entry::print_checks_text::kCaption));

  bank_ = new QComboBox(this);
  bank_->setObjectName(QStringLiteral("cbAccountNumber"));
  date_ = new QDateEdit(this);
  date_->setObjectName(QStringLiteral("DateOfChecks"));
  date_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  date_->setCalendarPopup(true);
  details_ = new QCheckBox(QStringLiteral("Print Account Details"), this);
  offsetLeft_ = new QDoubleSpinBox(this);
  offsetTop_ = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* s : {offsetLeft_, offsetTop_}) {
    // Each offset runs from -49.9 to 49.9 mm in half-millimetre steps, with one decimal shown.
    s->setRange(-49.9, 49.9);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
  }
  offsetLeft_->setToolTip(
      QStringLiteral("Moves the whole check to the right (left when negative)"));
  offsetTop_->setToolTip(QStringLiteral("Moves the whole check down (up when negative)"));

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Account Number:"), this), 0, 0);
  top->addWidget(bank_, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Date Of Checks"), this), 0, 2);
  top->addWidget(date_, 0, 3);
  top->addWidget(details_, 1, 1);
  auto* align = new QHBoxLayout;
  align->addWidget(new QLabel(QStringLiteral("Form alignment: right"), this));
  align->addWidget(offsetLeft_);
  align->addWidget(new QLabel(QStringLiteral("down"), this));
  align->addWidget(offsetTop_);
  align->addStretch();
  top->addLayout(align, 1, 2, 1, 2);
  top->setColumnStretch(1, 1);

  list_ = new QTableWidget(this);
  list_->setObjectName(QStringLiteral("grdChecks"));
  list_->setColumnCount(static_cast<int>(std::size(kColumns)));
  QStringList heads;
  for (const auto& c : kColumns) heads << QString::fromLatin1(c.caption);
  list_->setHorizontalHeaderLabels(heads);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are never edited; marks change only through Space, Enter, a double click or the two
  // buttons.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setStretchLastSection(false);
  // Column 3, the payee/vendor name, takes the spare width; RefreshList sizes the other columns to
  // their contents.
  list_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  list_->horizontalHeader()->setSectionsClickable(true);
  // The filter sees key presses before the table does, which lets Space and Enter toggle marks.
  list_->installEventFilter(this);
  connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortOn(column); });
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // Table rows count from 0 and MoveTo from 1, so row 0 is record 1.
    dm_->Checks().MoveTo(row + 1);
    dm_->ToggleCurrent();
    RefreshList();
  });

  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("lblTotal"));
  selectAll_ = new QPushButton(QStringLiteral("Select All"), this);
  clearAll_ = new QPushButton(QStringLiteral("Clear All"), this);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  print_ = new QToolButton(this);
  print_->setObjectName(QStringLiteral("btnPrint"));
  print_->setText(QStringLiteral("Print"));
  // A click on Print opens the menu of the two check forms instead of printing directly.
  print_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(print_);
  laser_ = menu->addAction(ToQt(reports::kLaserCheckForm));
  dotMatrix_ = menu->addAction(ToQt(reports::kDotMatrixCheckForm));
  print_->setMenu(menu);
  connect(laser_, &QAction::triggered, this, [this] { PrintChecks(reports::CheckForm::Laser); });
  connect(dotMatrix_, &QAction::triggered, this,
          [this] { PrintChecks(reports::CheckForm::DotMatrix); });
  connect(selectAll_, &QPushButton::clicked, this, [this] {
    dm_->SelectAll(true);
    RefreshList();
  });
  connect(clearAll_, &QPushButton::clicked, this, [this] {
    dm_->SelectAll(false);
    RefreshList();
  });
  connect(close_, &QPushButton::clicked, this, [this] {
    // When the window is hosted, its parent is closed as well, so the frame goes with it.
    if (parentWidget()) parentWidget()->close();
    close();
  });
  // The module can move focus to the bank box through this hook.
  dm_->OnFocusBank = [this] { bank_->setFocus(); };

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(selectAll_);
  bottom->addWidget(clearAll_);
  bottom->addStretch();
  bottom->addWidget(new QLabel(QStringLiteral("Total To Pay:"), this));
  bottom->addWidget(total_);
  bottom->addSpacing(20);
  bottom->addWidget(print_);
  bottom->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);
  resize(760, 420);
}

TfrmPrintChecks::~TfrmPrintChecks() = default;

bool TfrmPrintChecks::Start() {
  // When the module does not open, Start returns false and the registration deletes the form.
  if (!dm_->Open()) return false;
  bank_->clear();
  // The first, empty item carries handle 0 and stands for no account chosen.
  bank_->addItem(QString(), QVariant::fromValue<qlonglong>(0));
  store::MemTable& banks = dm_->BankAccounts();
  for (banks.First(); !banks.Eof(); banks.Next())
    bank_->addItem(ToQt(banks.FieldByName("AccountNumberName").AsString()),
                   QVariant::fromValue<qlonglong>(banks.FieldByName("hAccount").AsInteger()));
  date_->setDate(ToQDate(dm_->CheckDate()));
  Registry registry(ConfigDirectory());
  // Only the laser form's stored offset fills the spin boxes, though PrintChecks stores an offset
  // for each form.
  const auto offset = reports::ReadCheckFormOffset(registry, reports::CheckForm::Laser);
  offsetLeft_->setValue(offset.leftMm);
  offsetTop_->setValue(offset.topMm);
  RefreshList();
  return true;
}

void TfrmPrintChecks::RefreshList() {
  store::MemTable& c = dm_->Checks();
  // RecNo is 1-based, 0 when there is no current record; record 3 becomes selected row 2 below.
  const int current = c.RecNo();
  // Every item is recreated on each refresh, so the table always matches the module's table.
  list_->setRowCount(c.RecordCount());
  for (int row = 0; row < c.RecordCount(); ++row) {
    for (int col = 0; col < static_cast<int>(std::size(kColumns)); ++col) {
      const Value& v = c.ValueAt(row, c.FieldByName(kColumns[col].field).Index());
      QString text;
      if (col == 0)
        text = v.AsBool() ? QStringLiteral("\u2714") : QString();
      else if (col == 1)
        text = ToQt(v.AsDate().ToUs());
      else if (col == 5)
        text = ToQt(v.AsMoney().Format());
      else
        text = ToQt(v.AsString());
      auto* item = new QTableWidgetItem(text);
      if (col == 0) item->setTextAlignment(Qt::AlignCenter);
      if (col == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      list_->setItem(row, col, item);
    }
  }
  // Column 3 is left out because it stretches.
  for (int col : {0, 1, 2, 4, 5}) list_->resizeColumnToContents(col);
  if (current > 0) list_->selectRow(current - 1);
  total_->setText(ToQt(dm_->TotalToPay().Format(Money::Style::Currency)));
}

void TfrmPrintChecks::SortOn(int column) {
  // The print-mark column and negative indexes are not sortable.
  if (column <= 0) return;
  dm_->SortBy(kColumns[column].field);
  RefreshList();
}

bool TfrmPrintChecks::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int row = list_->currentRow();
      if (row >= 0) {
        dm_->Checks().MoveTo(row + 1);
        dm_->ToggleCurrent();
        RefreshList();
      }
      // The key is consumed even when no row is current, so Space and Enter never reach the table.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmPrintChecks::TakeBank() {
  // The empty first item sends 0 as the bank.
  dm_->SetBank(bank_->currentData().toLongLong());
  const QDate d = date_->date();
  // An invalid date in the editor is passed on as an empty Date.
  dm_->SetCheckDate(d.isValid() ? FromQDate(d) : Date());
  dm_->SetPrintDetails(details_->isChecked());
}

bool TfrmPrintChecks::SendToPrinter(const reports::Report& report) {
  const reports::LaidOutReport laid = render::LayOut(report);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(render::PaperLayout(laid));
  QPrintDialog dialog(&printer, this);
  // A cancelled printer dialog returns false, and nothing is sent to the printer.
  if (dialog.exec() != QDialog::Accepted) return false;
  return render::PrintPages(laid, printer);
}

bool TfrmPrintChecks::PrintChecks(reports::CheckForm form) {
  TakeBank();
  // The offset is stored before printing, so it is kept even when the print is cancelled or fails.
  const reports::CheckFormOffset offset{offsetLeft_->value(), offsetTop_->value()};
  Registry registry(ConfigDirectory());
  reports::WriteCheckFormOffset(registry, form, offset);
  bool ran = false;
  try {
    // The module hands over the rows to print; the printReport hook, when set, replaces the
    // printer dialog. The bool argument is not used.
    ran = dm_->Print([&](std::shared_ptr<store::MemTable> rows, bool) {
      auto report = reports::ChecksReport(std::move(rows), form, offset);
      return printReport ? printReport(*report) : SendToPrinter(*report);
    });
  } catch (const Error& e) {
    // Nothing of the run was posted: its write scope rolled back.
    services_.GetPrompts().Error(e.what());
    // The list is reloaded from the module after the failure.
    dm_->Load();
  }
  RefreshList();
  // After a run that leaves nothing to print, the hosting window closes.
  if (ran && dm_->Checks().IsEmpty() && parentWidget()) parentWidget()->close();
  return ran;
}

void RegisterPrintCheckCommands(CommandRegistry& r) {
  r.Add({.id = kPrintChecksId,
         .menu = std::string(shell::kMenuTransactions),
         .caption = "&Print Checks",
         .order = 80,
         .task = "Print Checks"},
        [](TfrmMirabookMain& w) {
          // Without a chart of accounts the command does nothing.
          if (!shell::RequireChartOfAccounts(w.Services())) return;
          w.OpenChild(QString::fromLatin1(kPrintChecksId), [&w]() -> QWidget* {
            auto* form = new TfrmPrintChecks(w.Services());
            // A form that fails to start is deleted, and a null pointer is returned to OpenChild.
            if (!form->Start()) {
              delete form;
              return nullptr;
            }
            return form;
          });
          // The workspace's sub-windows are cascaded after the window is opened.
          w.Workspace()->cascadeSubWindows();
        });
}

}  // namespace mb::ui
