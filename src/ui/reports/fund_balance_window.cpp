/*
 * Builds the "Financial Reports" window in one of three modes. Budget mode hands the window to
 * AttachBudgetMode and returns at once, so none of the statement widgets are made. The other two
 * modes build the report choice, the dates, the report set list, the option check boxes and the
 * print-group list. Allocation mode also adds an AllocationReportsPanel and calls
 * UseAllocationMode. Options reads the widgets into a StatementOptions. Print then forwards it to
 * the allocation panel, or applies the chosen set, runs build_ and wraps the statement for the
 * preview. Print and closeEvent share building_ through BuildingScope.
 */
#include "ui/reports/fund_balance_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "reports/sets/segment_sets.h"
#include "reports/statements/financial_statements.h"
#include "reports/statements/print_groups.h"
#include "reports/statements/statement_set_options.h"
#include "shell/preconditions.h"
#include "store/schema.h"
#include "ui/reports/allocation_reports_panel.h"
#include "ui/reports/budget_reports_panel.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace st = reports::statements;

namespace {

// Both the command id and the key passed to OpenChild.
constexpr const char* kFundBalanceId = "FundBalanceReports1";
// The base window title; SetChanged restores it or appends the chosen set's name to it.
constexpr const char* kCaption = "Financial Reports";

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }

// Same guard as in the audit window: it holds the flag and the wait cursor for the build, and
// releases both on every way out of the scope.
class BuildingScope {
 public:
  explicit BuildingScope(bool& building) : building_(building) {
    building_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BuildingScope() {
    QApplication::restoreOverrideCursor();
    building_ = false;
  }
  BuildingScope(const BuildingScope&) = delete;
  BuildingScope& operator=(const BuildingScope&) = delete;

 private:
  bool& building_;
};

}  // namespace

TfrmFinancialReports::TfrmFinancialReports(company::CompanyServices& services, Prompts& prompts,
                                           Mode mode, QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts), build_(&st::BuildStatement) {
  // Budget mode stops here: no object name, title, widgets or connections from below are set up.
  if (mode == Mode::Budget) {
    budget_ = AttachBudgetMode(*this, services_, prompts_);
    return;
  }
  setObjectName(QStringLiteral("TfrmFinancialReports"));
  setWindowTitle(QString::fromLatin1(kCaption));

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* box = new QGroupBox(QStringLiteral("Select Report"), this);
  box->setObjectName(QStringLiteral("rgSelectReport"));
  auto* boxLayout = new QVBoxLayout(box);
  reports_ = new QButtonGroup(this);
  // The button ids 0 to 2 are the indexes SelectReport takes and the positions in Options' kinds
  // array.
  const char* names[] = {"Balance Sheet", "Fund Balance Report",
                         "Statement of Changes in Net Asset"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(QString::fromLatin1(names[i]), box);
    reports_->addButton(b, i);
    boxLayout->addWidget(b);
  }
  // Balance Sheet starts checked. ReportChanged is not run here, so Custom Date Range starts
  // enabled and the print groups keep their starting checks.
  reports_->button(0)->setChecked(true);
  left->addWidget(box);

  auto* form = new QFormLayout;
  endDate_ = new QDateEdit(ToQDate(Date::Today()), this);
  endDate_->setObjectName(QStringLiteral("eEndDate"));
  endDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  endDate_->setCalendarPopup(true);
  form->addRow(QStringLiteral("Ending Date: "), endDate_);
  customRange_ = new QCheckBox(QStringLiteral("Custom Date Range"), this);
  customRange_->setObjectName(QStringLiteral("eCustomDateRange"));
  form->addRow(customRange_);
  // The from date starts at the fiscal year start of today. It stays hidden until Custom Date
  // Range is checked.
  startDate_ = new QDateEdit(ToQDate(services_.FiscalYearStartOf(Date::Today())), this);
  startDate_->setObjectName(QStringLiteral("eStartDate"));
  startDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  startDate_->setCalendarPopup(true);
  form->addRow(QStringLiteral("From Date:"), startDate_);
  // Hiding the row hides its label along with the edit.
  form->setRowVisible(startDate_, false);
  sets_ = new QComboBox(this);
  sets_->setObjectName(QStringLiteral("cbxSets"));
  // Index 0 means no set; SetChanged and Options treat only indexes above 0 as a set name.
  sets_->addItem(QStringLiteral("(no set)"));
  // If ReportSetNames throws, the list keeps only "(no set)".
  try {
    for (const std::string& name : st::ReportSetNames(services_))
      sets_->addItem(QString::fromStdString(name));
  } catch (const std::exception&) {
    // Books without set tables simply offer no set.
  }
  form->addRow(QStringLiteral("Report Set:"), sets_);
  left->addLayout(form);

  showZero_ = new QCheckBox(QStringLiteral("Show Zero Amounts"), this);
  showNumbers_ = new QCheckBox(QStringLiteral("Show Object Code Number"), this);
  round_ = new QCheckBox(QStringLiteral("Round to nearest dollar"), this);
  percentages_ = new QCheckBox(QStringLiteral("Calculate Percentages"), this);
  for (QCheckBox* c : {showZero_, showNumbers_, round_, percentages_}) left->addWidget(c);
  left->addStretch();
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Print Options"), this));
  printOptions_ = new QListWidget(this);
  printOptions_->setObjectName(QStringLiteral("listPrintOptions"));
  // Row 0 is organisation totals and row 1 is funds. Each non-empty cost centre level name
  // follows. Options reads rows 2 to 4 by position as cost centre levels 0 to 2.
  QStringList entries{QStringLiteral("Organization Totals"), QStringLiteral("Funds")};
  for (const std::string& level : st::CostCenterLevelNames(services_))
    if (!level.empty()) entries << QString::fromStdString(level);
  for (const QString& e : entries) {
    auto* item = new QListWidgetItem(e, printOptions_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // count() is 1 only just after the first item is added, so only Organization Totals starts
    // checked.
    item->setCheckState(printOptions_->count() == 1 ? Qt::Checked : Qt::Unchecked);
  }
  right->addWidget(printOptions_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);
  right->addLayout(buttons);
  layout->addLayout(right);
  if (mode == Mode::Allocation) {
    allocation_ = new AllocationReportsPanel(services_, prompts_, this);
    layout->addWidget(allocation_);
    UseAllocationMode();
  }

  // idClicked fires only on a user click; SelectReport calls ReportChanged itself because
  // setChecked does not emit it.
  connect(reports_, &QButtonGroup::idClicked, this, [this] { ReportChanged(); });
  // Unchecking the box, including ReportChanged's setChecked(false), hides the from row again.
  connect(customRange_, &QCheckBox::toggled, this,
          [this, form](bool on) { form->setRowVisible(startDate_, on); });
  connect(sets_, &QComboBox::currentIndexChanged, this, [this] { SetChanged(); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

void TfrmFinancialReports::SelectReport(int index) {
  // An index with no button changes no check but still runs ReportChanged.
  if (QAbstractButton* b = reports_->button(index)) b->setChecked(true);
  ReportChanged();
}

// The statements of changes in net assets always print by fund.
// They also run from the fiscal year that holds the books-closed date, without a custom range.
void TfrmFinancialReports::ReportChanged() {
  // For the two reports other than the balance sheet: Funds is forced on, the custom range is
  // cleared and disabled, and the start date moves to the fiscal year start of the books-closed
  // date. Funds stays checked after switching back to Balance Sheet.
  const bool balanceSheet = reports_->checkedId() == 0;
  if (!balanceSheet) {
    printOptions_->item(1)->setCheckState(Qt::Checked);
    customRange_->setChecked(false);
    const Date closed = services_.BooksClosedDate();
    // When there is no books-closed date, the start date is left as it was.
    if (!closed.IsEmpty()) startDate_->setDate(ToQDate(services_.FiscalYearStartOf(closed)));
  }
  // The custom range can be turned on only for the balance sheet.
  customRange_->setEnabled(balanceSheet);
}

void TfrmFinancialReports::SetChanged() {
  // Index 0, or -1 with no item, gives the plain caption; otherwise the title becomes the caption,
  // a colon and the set name in angle brackets.
  setWindowTitle(
      sets_->currentIndex() <= 0
          ? QString::fromLatin1(kCaption)
          : QStringLiteral("%1: <%2>").arg(QString::fromLatin1(kCaption), sets_->currentText()));
}

st::StatementOptions TfrmFinancialReports::Options() const {
  st::StatementOptions o;
  const st::StatementKind kinds[] = {st::StatementKind::BalanceSheet,
                                     st::StatementKind::FundBalance,
                                     st::StatementKind::ChangesInNetAssets};
  // checkedId() is -1 when no button is checked; the clamp turns that into 0, the balance sheet.
  o.kind = kinds[std::max(0, reports_->checkedId())];
  const QDate d = endDate_->date();
  o.to = Date::Ymd(d.year(), d.month(), d.day());
  // Without a custom range o.from is left as StatementOptions sets it, whatever the start edit
  // shows.
  if (customRange_->isChecked()) {
    const QDate f = startDate_->date();
    o.from = Date::Ymd(f.year(), f.month(), f.day());
  }
  // Rows past the end of the list read as unchecked, so fewer than three cost centre levels leave
  // the rest false.
  auto checked = [&](int row) {
    return row < printOptions_->count() && printOptions_->item(row)->checkState() == Qt::Checked;
  };
  o.organizationTotals = checked(0);
  o.byFund = checked(1);
  for (int i = 0; i < 3; ++i) o.byCostCenter[i] = checked(2 + i);
  o.showZero = showZero_->isChecked();
  o.showNumbers = showNumbers_->isChecked();
  o.round = round_->isChecked();
  o.percentages = percentages_->isChecked();
  // setName stays empty unless a real set is chosen; Print treats empty as no set.
  if (sets_->currentIndex() > 0) o.setName = sets_->currentText().toStdString();
  return o;
}

TfrmReportPreview* TfrmFinancialReports::Print() {
  if (building_) return nullptr;
  const st::StatementOptions o = Options();
  // Allocation mode hands the options straight to its panel, without the print-group check or
  // BuildingScope below.
  if (allocation_) return allocation_->Print(o);
  // With all five print groups off, the user is told so and nothing is built.
  if (!o.organizationTotals && !o.byFund && !o.byCostCenter[0] && !o.byCostCenter[1] &&
      !o.byCostCenter[2]) {
    prompts_.Information(
        "You must check at least one of the Print Group items or nothing will print.");
    return nullptr;
  }
  std::shared_ptr<reports::Report> report;
  {
    BuildingScope scope(building_);
    btnPrint_->setEnabled(false);
    try {
      // ApplyReportSet edits a copy, so o keeps the screen's own choices.
      st::StatementOptions withSet = o;
      if (!o.setName.empty()) st::ApplyReportSet(services_, o.setName, withSet);
      report = st::StatementReport(build_(services_, withSet), services_.CompanyName());
    } catch (const st::StatementMessage& m) {
      btnPrint_->setEnabled(true);
      prompts_.Information(m.what());
      return nullptr;
    } catch (const std::exception& e) {
      btnPrint_->setEnabled(true);
      prompts_.Error(e.what());
      return nullptr;
    }
    btnPrint_->setEnabled(true);
  }
  // The guard has closed, so the cursor is back and closing is allowed again when the preview
  // opens.
  return ShowReportPreview(this, std::move(report), prompts_);
}

void TfrmFinancialReports::closeEvent(QCloseEvent* event) {
  if (building_)
    event->ignore();
  else
    event->accept();
}

void RegisterFundBalanceCommand(CommandRegistry& r) {
  r.Add({.id = kFundBalanceId,
         .menu = std::string(shell::kMenuReports) + "/Financial Statements",
         .caption = "Fund Balance Reports",
         .order = 30},
        [](TfrmMirabookMain& w) {
          // The window opens only when RequireTable passes for the chart of accounts table.
          if (!shell::RequireTable(w.Services(), schema::kCoa, "There is no activity to report."))
            return;
          w.OpenChild(QString::fromLatin1(kFundBalanceId), [&w]() -> QWidget* {
            // Opened in the default Financial mode.
            auto* form = new TfrmFinancialReports(w.Services(), w.GetPrompts());
            form->resize(751, 391);
            return form;
          });
        });
}

}  // namespace mb::ui
