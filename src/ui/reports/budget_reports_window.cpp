/*
 * Builds the budget reports screen and registers the two budget menu commands. The constructor
 * lays out the report choice, the period options, the dates, the display check boxes, a report-set
 * picker and a checkable print-group tree, and BuildTree then fills that tree from the company's
 * accounts. Options reads every widget and every checked tree member into a BudgetOptions. Print
 * first checks that some print group is chosen, then passes those options to the replaceable
 * builder through RunBudgetReport. The set combo's first entry is the default set, so any index
 * above 0 names a saved set.
 */
#include "ui/reports/budget_reports_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "reports/model/account_list.h"
#include "reports/sets/segment_sets.h"
#include "reports/statements/print_groups.h"
#include "shell/preconditions.h"
#include "store/schema.h"
#include "ui/reports/budget_reports_panel.h"
#include "ui/reports/budget_reports_view.h"
#include "ui/reports/fund_balance_window.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace bg = reports::budget;
namespace st = reports::statements;

namespace {

constexpr const char* kNewBudgetId = "NewBudgetReports1";
constexpr const char* kBudgetId = "BudgetReports1";
// Item data roles. kHandleRole holds the fund or cost-centre handle, or -1 on group nodes.
// kLevelRole holds the node's level, which Options uses to sort the checked children.
constexpr int kHandleRole = Qt::UserRole + 1;
constexpr int kLevelRole = Qt::UserRole + 2;
// Options finds the organisation node by comparing against this exact caption, so the same text
// serves both building and reading the tree.
const QString kOrganization = QStringLiteral("Organizational Totals");

// Converts the books' Date to QDate and back, field by field. These seed the date editors and read
// them.
QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

// Adds an unchecked, checkable child under parent and stores its level and handle in the data
// roles. ItemIsAutoTristate makes a parent's check state follow its children: checking a group
// node checks every member, and a partly checked group shows as partially checked.
QTreeWidgetItem* Checkable(QTreeWidgetItem* parent, const QString& text, int level = 0,
                           int64_t handle = -1) {
  auto* item = new QTreeWidgetItem(parent, QStringList{text});
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  item->setCheckState(0, Qt::Unchecked);
  item->setData(0, kHandleRole, QVariant::fromValue<qlonglong>(handle));
  item->setData(0, kLevelRole, level);
  return item;
}

// Date editor in month/day/year format with a popup calendar, parented to owner.
QDateEdit* DateEdit(QWidget* owner, const char* name, Date d) {
  auto* e = new QDateEdit(ToQDate(d), owner);
  e->setObjectName(QString::fromLatin1(name));
  e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  e->setCalendarPopup(true);
  return e;
}

}  // namespace

TfrmBdgtRptsNew::TfrmBdgtRptsNew(company::CompanyServices& services, Prompts& prompts,
                                 QWidget* parent)
    : QWidget(parent),
      services_(services),
      prompts_(prompts),
      build_([](company::CompanyServices& s, const bg::BudgetOptions& o) {
        return bg::BuildBudgetReport(s, o);
      }) {
  setObjectName(QStringLiteral("TfrmBdgtRptsNew"));
  setWindowTitle(QStringLiteral("Budget Reports"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* form = new QFormLayout;
  report_ = new QComboBox(this);
  report_->setObjectName(QStringLiteral("cbxSelectReport"));
  report_->addItems({QStringLiteral("Budget Comparison"), QStringLiteral("Budget Data")});
  form->addRow(QStringLiteral("Select Report:"), report_);
  left->addLayout(form);
  auto* box = new QGroupBox(QStringLiteral("Options"), this);
  box->setObjectName(QStringLiteral("rgOptions"));
  auto* boxLayout = new QVBoxLayout(box);
  options_ = new QButtonGroup(this);
  // Button ids follow insertion order: 0 is year to date, 1 is period and year to date, and 2 is
  // the custom range. This matches the periods table in Options.
  int id = 0;
  for (const char* o : {"Year To Date Only", "Period and Year To Date", "Custom Date Range"}) {
    auto* b = new QRadioButton(QString::fromLatin1(o), box);
    options_->addButton(b, id++);
    boxLayout->addWidget(b);
  }
  // Period and year to date starts selected, so checkedId is 1 until the user clicks another
  // option.
  options_->button(1)->setChecked(true);
  left->addWidget(box);
  auto* dates = new QFormLayout;
  // The start date defaults to the fiscal year start of today. Its row stays hidden unless the
  // custom range (id 2) is chosen, and Options reads it only for that period.
  start_ = DateEdit(this, "dtStartDate", services_.FiscalYearStartOf(Date::Today()));
  end_ = DateEdit(this, "dtEndDate", Date::Today());
  dates->addRow(QStringLiteral("Starting Date:"), start_);
  dates->addRow(QStringLiteral("Ending Date:"), end_);
  dates->setRowVisible(start_, false);
  left->addLayout(dates);
  showZero_ = new QCheckBox(QStringLiteral("Show Zero Amounts"), this);
  showNumbers_ = new QCheckBox(QStringLiteral("Show Object Code Number"), this);
  round_ = new QCheckBox(QStringLiteral("Round to nearest dollar"), this);
  round_->setObjectName(QStringLiteral("chkRound"));
  percentages_ = new QCheckBox(QStringLiteral("Calculate Percentages"), this);
  percentages_->setObjectName(QStringLiteral("chkCalcPerc"));
  for (QCheckBox* c : {showZero_, showNumbers_, round_, percentages_}) left->addWidget(c);
  left->addStretch();
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* setRow = new QHBoxLayout;
  sets_ = new QComboBox(this);
  sets_->setObjectName(QStringLiteral("cbxSets"));
  sets_->addItem(QStringLiteral("Default Set"));
  // Set names are read from the company database. The default set stays at index 0, so saved sets
  // start at index 1.
  try {
    reports::sets::TdmSetManager manager(services_.CompanyDb(), prompts_);
    for (const auto& [name, handle] : manager.List()) sets_->addItem(QString::fromStdString(name));
  } catch (const std::exception&) {
    // Books without set tables offer the default set only.
  }
  setRow->addWidget(new QLabel(QStringLiteral("Load Set:"), this));
  setRow->addWidget(sets_, 1);
  auto* clear = new QPushButton(QStringLiteral("Clear Set"), this);
  clear->setObjectName(QStringLiteral("btnClearSet"));
  setRow->addWidget(clear);
  right->addLayout(setRow);
  setName_ = new QLabel(QStringLiteral("Print using: Default Set"), this);
  setName_->setObjectName(QStringLiteral("txtSetName"));
  right->addWidget(setName_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("chktrPrintGroups"));
  tree_->setHeaderLabel(QStringLiteral("Print Groups"));
  right->addWidget(tree_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPrint_ = new QPushButton(QStringLiteral("&Print Report"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);
  right->addLayout(buttons);
  layout->addLayout(right, 1);
  // The tree is filled once, after tree_ exists and before any signal is connected.
  BuildTree();

  connect(options_, &QButtonGroup::idClicked, this,
          [this, dates](int i) { dates->setRowVisible(start_, i == 2); });
  connect(sets_, &QComboBox::currentIndexChanged, this,
          [this] { setName_->setText(QStringLiteral("Print using: ") + sets_->currentText()); });
  // Going back to index 0 also fires currentIndexChanged, so the label returns to the default set.
  connect(clear, &QPushButton::clicked, this, [this] { sets_->setCurrentIndex(0); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

void TfrmBdgtRptsNew::SelectOption(int index) {
  // Uses click rather than setChecked so that idClicked fires and the start-date row follows the
  // choice. An index with no button does nothing.
  if (QAbstractButton* b = options_->button(index)) b->click();
}

// Rebuilds the tree from a freshly loaded account list. The organisation node comes first and is
// checked. Funds go under one Funds node, and each cost-centre level goes under a node named for
// that level, created when its first member is seen.
void TfrmBdgtRptsNew::BuildTree() {
  tree_->clear();
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(services_, registry);
  list.LoadSegments();
  list.LoadAccounts();
  Checkable(tree_->invisibleRootItem(), kOrganization)->setCheckState(0, Qt::Checked);
  // Requests every fund and every cost-centre level from PrintGroupsOf, so the tree offers them
  // all.
  st::StatementOptions every;
  every.organizationTotals = false;
  every.byFund = true;
  every.byCostCenter = {true, true, true};
  const auto levelNames = st::CostCenterLevelNames(services_);
  QTreeWidgetItem* funds = nullptr;
  std::array<QTreeWidgetItem*, 3> centers{};
  for (const st::PrintGroup& g : st::PrintGroupsOf(list, levelNames, every)) {
    // Takes a reference into funds or centers, so the group node created below is reused for later
    // members. Cost-centre groups have levels 2 to 4, which map to centers[0..2]. For example,
    // level 3 uses centers[1] and levelNames[1].
    QTreeWidgetItem*& top = g.level == 0 ? funds : centers[g.level - 2];
    if (!top)
      top = Checkable(
          tree_->invisibleRootItem(),
          g.level == 0 ? QStringLiteral("Funds") : QString::fromStdString(levelNames[g.level - 2]),
          0);
    // Each fund member is stored as level 1 with its fund handle. Each cost centre keeps its level
    // 2 to 4 with its centre handle.
    Checkable(top, QString::fromStdString(g.column), g.level == 0 ? 1 : g.level,
              g.level == 0 ? g.fund : g.center);
  }
  tree_->expandAll();
}

QTreeWidgetItem* TfrmBdgtRptsNew::Node(const QString& text) const {
  // Searches every depth for the exact text. When captions are duplicated, the first item in tree
  // order is returned.
  const auto found = tree_->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

bg::BudgetOptions TfrmBdgtRptsNew::Options() const {
  bg::BudgetOptions o;
  // Index 1 gives budget data. Any other index, including -1 for an empty combo, gives the
  // comparison.
  o.kind = report_->currentIndex() == 1 ? bg::BudgetKind::Data : bg::BudgetKind::Comparison;
  const bg::BudgetPeriod periods[] = {bg::BudgetPeriod::YearToDate, bg::BudgetPeriod::Month,
                                      bg::BudgetPeriod::Custom};
  // checkedId is -1 when no button is checked, and the clamp turns that into year to date.
  o.period = periods[std::clamp(options_->checkedId(), 0, 2)];
  o.to = FromQDate(end_->date());
  // from is filled only for the custom range. The other periods leave it at its default value.
  if (o.period == bg::BudgetPeriod::Custom) o.from = FromQDate(start_->date());
  o.showZero = showZero_->isChecked();
  o.showNumbers = showNumbers_->isChecked();
  o.round = round_->isChecked();
  o.percentages = percentages_->isChecked();
  o.months = true;
  o.organizationTotals = false;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tree_->topLevelItem(i);
    if (top->text(0) == kOrganization) {
      // The organisation node has no children, so only a full check counts.
      o.organizationTotals = top->checkState(0) == Qt::Checked;
      continue;
    }
    // Only the direct children of group nodes are read, so a group counts only through its checked
    // members. For example, checking two funds sets byFund and adds both handles to funds.
    for (int c = 0; c < top->childCount(); ++c) {
      QTreeWidgetItem* item = top->child(c);
      if (item->checkState(0) != Qt::Checked) continue;
      const int level = item->data(0, kLevelRole).toInt();
      const int64_t handle = item->data(0, kHandleRole).toLongLong();
      if (level == 1) {
        o.byFund = true;
        o.funds.push_back(handle);
      } else if (level >= 2 && level <= 4) {
        // Level 2 sets byCostCenter[0] and level 4 sets byCostCenter[2]. All cost-centre levels
        // share one costCenters list.
        o.byCostCenter[level - 2] = true;
        o.costCenters.push_back(handle);
      }
    }
  }
  // Index 0 is the default set and leaves setName empty.
  if (sets_->currentIndex() > 0) o.setName = sets_->currentText().toStdString();
  return o;
}

TfrmBudgetReportView* TfrmBdgtRptsNew::Print() {
  const bg::BudgetOptions o = Options();
  // Refuses to print when neither the organisation nor any fund or cost-centre member is checked,
  // and returns nullptr after the message.
  if (!o.organizationTotals && !o.byFund && !o.byCostCenter[0] && !o.byCostCenter[1] &&
      !o.byCostCenter[2]) {
    prompts_.Information(
        "You must check at least one of the Print Group items or nothing will print.");
    return nullptr;
  }
  // The button is disabled while RunBudgetReport runs and is enabled again once it returns.
  btnPrint_->setEnabled(false);
  TfrmBudgetReportView* view =
      RunBudgetReport(this, services_, prompts_, building_, [&] { return build_(services_, o); });
  btnPrint_->setEnabled(true);
  return view;
}

void RegisterBudgetReportCommands(CommandRegistry& r) {
  const std::string menu = std::string(shell::kMenuReports) + "/Financial Statements";
  // Both need the budget table first, then the chart of accounts.
  auto allowed = [](TfrmMirabookMain& w) {
    // The && stops at the first failing requirement, so the chart-of-accounts check runs only when
    // the budget table passes.
    return shell::RequireTable(w.Services(), schema::kBudgets,
                               "You must set up budgets before opening this report.") &&
           shell::RequireTable(w.Services(), schema::kCoa, "There is no activity to report.");
  };
  // New Budget Reports opens this screen, while Budget Reports opens TfrmFinancialReports in its
  // Budget mode. Each is opened through OpenChild under its command id, starting at 751 by 391.
  r.Add({.id = kNewBudgetId, .menu = menu, .caption = "New Budget Reports", .order = 40},
        [allowed](TfrmMirabookMain& w) {
          if (!allowed(w)) return;
          w.OpenChild(QString::fromLatin1(kNewBudgetId), [&w]() -> QWidget* {
            auto* form = new TfrmBdgtRptsNew(w.Services(), w.GetPrompts());
            form->resize(751, 391);
            return form;
          });
        });
  r.Add({.id = kBudgetId, .menu = menu, .caption = "&Budget Reports", .order = 50},
        [allowed](TfrmMirabookMain& w) {
          if (!allowed(w)) return;
          w.OpenChild(QString::fromLatin1(kBudgetId), [&w]() -> QWidget* {
            auto* form = new TfrmFinancialReports(w.Services(), w.GetPrompts(),
                                                  TfrmFinancialReports::Mode::Budget);
            form->resize(751, 391);
            return form;
          });
        });
}

}  // namespace mb::ui
