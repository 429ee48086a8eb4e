/*
 * Builds the budget mode of the fund balance screen and turns its choices into budget report
 * options. The constructor lays out radio groups, dates, a set list and a checkable list of print
 * groups. It wires them so that the from date shows only for a custom range and a change of set is
 * signalled. Print reads Options, refuses when no print group is checked, and hands a build to
 * RunBudgetReport, which turns away a second build, shows the busy cursor, turns errors into
 * prompts and opens the report window. AttachBudgetMode places the panel on a screen and keeps the
 * screen's caption in step with the chosen set.
 */
#include "ui/reports/budget_reports_panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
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

#include "reports/sets/segment_sets.h"
#include "reports/statements/print_groups.h"
#include "ui/reports/budget_reports_view.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace bg = reports::budget;

namespace {

// Field-by-field conversions between the program's Date and Qt's QDate.
QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

// Adds a titled box of radio buttons to the layout, with ids 0, 1, 2 in the order given, which
// checkedId and button(index) rely on; the first button starts checked, and the button group is
// parented to owner.
QButtonGroup* RadioBox(QWidget* owner, QVBoxLayout* into, const char* title, const char* name,
                       std::initializer_list<const char*> entries) {
  auto* box = new QGroupBox(QString::fromLatin1(title), owner);
  box->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(owner);
  int id = 0;
  for (const char* e : entries) {
    auto* b = new QRadioButton(QString::fromLatin1(e), box);
    group->addButton(b, id++);
    layout->addWidget(b);
  }
  group->button(0)->setChecked(true);
  into->addWidget(box);
  return group;
}

}  // namespace

TfrmBudgetReportView* RunBudgetReport(QWidget* parent, company::CompanyServices& services,
                                      Prompts& prompts, bool& building,
                                      const std::function<bg::BudgetReport()>& build) {
  // building belongs to the caller, so a request made while a build is running returns nullptr at
  // once.
  if (building) return nullptr;
  bg::BudgetReport report;
  building = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Every exit from the build restores the cursor and clears building before any prompt, so a
  // failure neither leaves the wait cursor up nor blocks later builds.
  try {
    report = build();
  } catch (const reports::statements::StatementMessage& m) {
    QApplication::restoreOverrideCursor();
    building = false;
    prompts.Information(m.what());
    return nullptr;
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    building = false;
    prompts.Error(e.what());
    return nullptr;
  }
  QApplication::restoreOverrideCursor();
  building = false;
  return ShowBudgetReportView(parent, std::move(report), services.CompanyName(), prompts);
}

BudgetReportsPanel::BudgetReportsPanel(company::CompanyServices& services, Prompts& prompts,
                                       QWidget* parent)
    : QWidget(parent),
      services_(services),
      prompts_(prompts),
      build_([](company::CompanyServices& s, const bg::BudgetOptions& o) {
        // The default builder; SetBuilder can replace it.
        return bg::BuildBudgetReport(s, o);
      }) {
  setObjectName(QStringLiteral("pnlBudgetReports"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  reports_ =
      RadioBox(this, left, "Select Report", "rgSelectReport", {"Budget Comparison", "Budget Data"});
  options_ = RadioBox(this, left, "Budget Options", "rgBudgetOptions",
                      {"Year To Date Only", "Period and Year to Date", "Custom Date Range"});
  // RadioBox checked the first option, so this makes "Period and Year to Date" the default.
  options_->button(1)->setChecked(true);
  auto* form = new QFormLayout;
  endDate_ = new QDateEdit(ToQDate(Date::Today()), this);
  endDate_->setObjectName(QStringLiteral("eEndDate"));
  endDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  endDate_->setCalendarPopup(true);
  form->addRow(QStringLiteral("To Date:"), endDate_);
  // The from date starts at the beginning of the fiscal year that holds today, and its row stays
  // hidden until "Custom Date Range" is chosen.
  startDate_ = new QDateEdit(ToQDate(services_.FiscalYearStartOf(Date::Today())), this);
  startDate_->setObjectName(QStringLiteral("eStartDate"));
  startDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  startDate_->setCalendarPopup(true);
  form->addRow(QStringLiteral("From Date:"), startDate_);
  form->setRowVisible(startDate_, false);
  sets_ = new QComboBox(this);
  sets_->setObjectName(QStringLiteral("cbxSets"));
  // Index 0 means no set: Options and the SetChanged handler both treat an index of 0 or less as
  // no set.
  sets_->addItem(QStringLiteral("(no set)"));
  try {
    reports::sets::TdmSetManager manager(services_.CompanyDb(), prompts_);
    for (const auto& [name, handle] : manager.List()) sets_->addItem(QString::fromStdString(name));
  } catch (const std::exception&) {
    // Books without set tables simply offer no set.
  }
  form->addRow(QStringLiteral("Report Set:"), sets_);
  left->addLayout(form);
  showZero_ = new QCheckBox(QStringLiteral("Show Zero Amounts"), this);
  showNumbers_ = new QCheckBox(QStringLiteral("Show Object Code Number"), this);
  left->addWidget(showZero_);
  left->addWidget(showNumbers_);
  left->addStretch();
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Print Options"), this));
  printOptions_ = new QListWidget(this);
  printOptions_->setObjectName(QStringLiteral("listPrintOptions"));
  QStringList entries{QStringLiteral("Organization Totals"), QStringLiteral("Funds")};
  // Cost-centre levels with an empty name get no row; Options reads rows 2, 3 and 4 as the
  // cost-centre levels and any row past the end of the list as unchecked.
  for (const std::string& level : reports::statements::CostCenterLevelNames(services_))
    if (!level.empty()) entries << QString::fromStdString(level);
  for (const QString& e : entries) {
    auto* item = new QListWidgetItem(e, printOptions_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The item joins the list when it is constructed, so count() is 1 only for the first entry,
    // "Organization Totals", which starts checked.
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

  // idClicked fires only on clicks, which is why SelectOption clicks the button instead of just
  // checking it.
  connect(options_, &QButtonGroup::idClicked, this,
          [this, form](int id) { form->setRowVisible(startDate_, id == 2); });
  // Emits an empty name for "(no set)" and the set's text otherwise.
  connect(sets_, &QComboBox::currentIndexChanged, this, [this] {
    emit SetChanged(sets_->currentIndex() <= 0 ? QString() : sets_->currentText());
  });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
}

void BudgetReportsPanel::SelectReport(int index) {
  // An index without a button is ignored.
  if (QAbstractButton* b = reports_->button(index)) b->setChecked(true);
}

void BudgetReportsPanel::SelectOption(int index) {
  // click() rather than setChecked, so idClicked fires and the from-date row shows or hides to
  // match.
  if (QAbstractButton* b = options_->button(index)) b->click();
}

bg::BudgetOptions BudgetReportsPanel::Options() const {
  bg::BudgetOptions o;
  // Any id other than 1 counts as "Budget Comparison".
  o.kind = reports_->checkedId() == 1 ? bg::BudgetKind::Data : bg::BudgetKind::Comparison;
  const bg::BudgetPeriod periods[] = {bg::BudgetPeriod::YearToDate, bg::BudgetPeriod::Month,
                                      bg::BudgetPeriod::Custom};
  // checkedId is -1 when nothing is checked, and the clamp maps that to year to date; ids 0, 1 and
  // 2 give YearToDate, Month and Custom.
  o.period = periods[std::clamp(options_->checkedId(), 0, 2)];
  o.to = FromQDate(endDate_->date());
  // from keeps its default unless the range is custom.
  if (o.period == bg::BudgetPeriod::Custom) o.from = FromQDate(startDate_->date());
  auto checked = [&](int row) {
    return row < printOptions_->count() && printOptions_->item(row)->checkState() == Qt::Checked;
  };
  o.organizationTotals = checked(0);
  o.byFund = checked(1);
  for (int i = 0; i < 3; ++i) o.byCostCenter[i] = checked(2 + i);
  o.showZero = showZero_->isChecked();
  o.showNumbers = showNumbers_->isChecked();
  // Months are always requested, so each group carries the monthly figures the report window's
  // chart is drawn from.
  o.months = true;
  // A set name is passed only for an index above 0, so "(no set)" sends none.
  if (sets_->currentIndex() > 0) o.setName = sets_->currentText().toStdString();
  return o;
}

TfrmBudgetReportView* BudgetReportsPanel::Print() {
  // Options is read once; the build captures it by reference and runs before Print returns.
  const bg::BudgetOptions o = Options();
  if (!o.organizationTotals && !o.byFund && !o.byCostCenter[0] && !o.byCostCenter[1] &&
      !o.byCostCenter[2]) {
    prompts_.Information(
        "You must check at least one of the Print Group items or nothing will print.");
    return nullptr;
  }
  // The button is disabled during the build, and building_ turns away any other request made
  // meanwhile.
  btnPrint_->setEnabled(false);
  TfrmBudgetReportView* view =
      RunBudgetReport(this, services_, prompts_, building_, [&] { return build_(services_, o); });
  btnPrint_->setEnabled(true);
  return view;
}

BudgetReportsPanel* AttachBudgetMode(QWidget& screen, company::CompanyServices& services,
                                     Prompts& prompts) {
  // Static, so the SetChanged lambda can use it without capturing it.
  static const QString kCaption = QStringLiteral("Budget Reports");
  screen.setWindowTitle(kCaption);
  auto* layout = new QVBoxLayout(&screen);
  auto* panel = new BudgetReportsPanel(services, prompts, &screen);
  layout->addWidget(panel);
  QWidget* owner = &screen;
  // Closing goes through CloseScreen for the whole screen, not only the panel.
  QObject::connect(panel->CloseButton(), &QPushButton::clicked, owner,
                   [owner] { CloseScreen(owner); });
  QObject::connect(panel, &BudgetReportsPanel::SetChanged, owner, [owner](const QString& set) {
    // An empty set name restores the plain caption; a set named "Capital" gives "Budget Reports:
    // <Capital>".
    owner->setWindowTitle(set.isEmpty() ? kCaption : QStringLiteral("%1: <%2>").arg(kCaption, set));
  });
  return panel;
}

}  // namespace mb::ui
