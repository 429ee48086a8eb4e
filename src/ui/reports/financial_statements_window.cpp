/*
 * Builds the financial statements screen and registers its menu command. The constructor lays out
 * the statement kind, the two date ranges, the page format, the set picker, the display check
 * boxes and a checkable print-group tree, then fills the tree and the set list. Changing the kind
 * refills both, because the class groups and the set names depend on it. Options turns the widgets
 * and the checked tree members into StatementOptions, expanding checked class groups into
 * object-code handles taken from the account list. Print checks the tree and builds inside a
 * BuildingScope that raises building_ and the wait cursor; closeEvent refuses to close while
 * building_ is set.
 */
#include "ui/reports/financial_statements_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "reports/model/account_list.h"
#include "reports/sets/statement_sets.h"
#include "reports/statements/financial_statements.h"
#include "reports/statements/print_groups.h"
#include "reports/statements/statement_set_options.h"
#include "shell/preconditions.h"
#include "store/schema.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace st = reports::statements;

namespace {

constexpr const char* kFinancialStatementsId = "FinancialStatements1";
// Item data roles. One holds the member's handle: a fund, a cost centre, or the class type for
// level 5. The other holds its level.
constexpr int kHandleRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;  // 1 fund, 2-4 cost centre, 5 class group
const QString kOrganization = QStringLiteral("Organizational Totals");
const QString kObjectCodes = QStringLiteral("Object Codes");

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

QDateEdit* DateEdit(QWidget* parent, const char* name, Date d) {
  auto* e = new QDateEdit(ToQDate(d), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  e->setCalendarPopup(true);
  return e;
}

// The account-type groups each kind prints by default.
std::vector<int> ClassesOf(int kind) {
  // The kind is the report combo index. Kind 0 gives Revenue and Expense (7, 8), kind 1 only
  // Expense, and kind 2 the groups 0 to 4 and 6. Any other index gives 0 to 4 and 6 to 8.
  switch (kind) {
    case 0:
      return {7, 8};
    case 1:
      return {8};
    case 2:
      return {0, 1, 2, 3, 4, 6};
    default:
      return {0, 1, 2, 3, 4, 6, 7, 8};
  }
}

// Returns the caption for class type 0 to 8, used as the text of the Object Codes children. Any
// other type gives an empty caption.
const char* ClassCaption(int type) {
  static const char* const kCaptions[] = {"Current Assets",
                                          "Fixed Assets",
                                          "Other Assets",
                                          "Current Liabilities",
                                          "Long Term Liabilities",
                                          "Other Liabilities",
                                          "Net Assets",
                                          "Revenue",
                                          "Expense"};
  return type >= 0 && type < 9 ? kCaptions[type] : "";
}

// Adds an unchecked, checkable child holding its level and handle. With ItemIsAutoTristate, a
// group's check state follows its members, and checking a group checks them all.
QTreeWidgetItem* Checkable(QTreeWidgetItem* parent, const QString& text, int level = 0,
                           int64_t handle = -1) {
  auto* item = new QTreeWidgetItem(parent, QStringList{text});
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  item->setCheckState(0, Qt::Unchecked);
  item->setData(0, kHandleRole, QVariant::fromValue<qlonglong>(handle));
  item->setData(0, kLevelRole, level);
  return item;
}

// Marks a statement build. On entry it sets the given flag and the wait cursor; on leaving scope
// it clears both, including on the early returns from Print's catch blocks. Copying is deleted so
// each override cursor is restored exactly once.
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

TfrmFinRptsNew::TfrmFinRptsNew(company::CompanyServices& services, Prompts& prompts,
                               QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts), build_(&st::BuildStatement) {
  setObjectName(QStringLiteral("TfrmFinRptsNew"));
  setWindowTitle(QStringLiteral("Financial Reports"));
  const Date today = Date::Today();
  // The default range is January 1 of the current calendar year to today. The comparison range
  // defaults to the same span one year earlier.
  const Date yearStart = Date::Ymd(today.Year(), 1, 1);

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* form = new QFormLayout;
  report_ = new QComboBox(this);
  report_->setObjectName(QStringLiteral("cbxSelectReport"));
  report_->addItems({QStringLiteral("Revenue and Expenses"),
                     QStringLiteral("Functional Expenditures"), QStringLiteral("Cash Flow"),
                     QStringLiteral("Activities and Changes in Net Assets")});
  form->addRow(QStringLiteral("Select Report:"), report_);
  start_ = DateEdit(this, "dtStartDate", yearStart);
  end_ = DateEdit(this, "dtEndDate", today);
  form->addRow(QStringLiteral("Starting Date:"), start_);
  form->addRow(QStringLiteral("Ending Date:"), end_);
  compare_ = new QCheckBox(QStringLiteral("Comparative Dates"), this);
  compare_->setObjectName(QStringLiteral("chkCompCols"));
  form->addRow(compare_);
  compareFrom_ = DateEdit(this, "dtCompFromDate", yearStart.AddYears(-1));
  compareTo_ = DateEdit(this, "dtCompEndDate", today.AddYears(-1));
  // The comparison dates stay disabled until Comparative Dates is checked, and Options reads them
  // only when it is.
  compareFrom_->setEnabled(false);
  compareTo_->setEnabled(false);
  form->addRow(QStringLiteral("Compare From:"), compareFrom_);
  form->addRow(QStringLiteral("Compare To:"), compareTo_);
  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("cbxPrtFormat"));
  format_->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  form->addRow(QStringLiteral("Page Format:"), format_);
  sets_ = new QComboBox(this);
  sets_->setObjectName(QStringLiteral("cbxSets"));
  form->addRow(QStringLiteral("Set:"), sets_);
  left->addLayout(form);
  showZero_ = new QCheckBox(QStringLiteral("Show Zero Amounts"), this);
  showNumbers_ = new QCheckBox(QStringLiteral("Show Object Code Number"), this);
  round_ = new QCheckBox(QStringLiteral("Round to nearest dollar"), this);
  round_->setObjectName(QStringLiteral("chkRound"));
  percentages_ = new QCheckBox(QStringLiteral("Calculate Percentages"), this);
  percentages_->setObjectName(QStringLiteral("chkCalcPerc"));
  beginningOnly_ = new QCheckBox(QStringLiteral("Beginning Balances Only"), this);
  beginningOnly_->setObjectName(QStringLiteral("chkBegBalOnly"));
  for (QCheckBox* c : {showZero_, showNumbers_, round_, percentages_, beginningOnly_})
    left->addWidget(c);
  left->addStretch();
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  setName_ = new QLabel(QStringLiteral("Print using: Default Set"), this);
  setName_->setObjectName(QStringLiteral("txtSetName"));
  right->addWidget(setName_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("chktrPrintGroups"));
  tree_->setHeaderHidden(true);
  right->addWidget(tree_);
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
  layout->addLayout(right, 1);

  // Both run once here for kind 0 and again on every kind change. Rebuilding the tree drops any
  // checks the user made.
  BuildTree();
  FillSets();
  connect(report_, &QComboBox::currentIndexChanged, this, [this] {
    BuildTree();
    FillSets();
  });
  connect(compare_, &QCheckBox::toggled, this, [this](bool on) {
    compareFrom_->setEnabled(on);
    compareTo_->setEnabled(on);
  });
  connect(sets_, &QComboBox::currentIndexChanged, this, [this] { SetChanged(); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

// The default tree: the organisation, each level's members and the kind's class groups.
void TfrmFinRptsNew::BuildTree() {
  tree_->clear();
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(services_, registry);
  list.LoadSegments();
  list.LoadAccounts();
  // The organisation node starts checked.
  auto* org = Checkable(tree_->invisibleRootItem(), kOrganization);
  org->setCheckState(0, Qt::Checked);
  st::StatementOptions every;
  every.organizationTotals = false;
  every.byFund = true;
  every.byCostCenter = {true, true, true};
  const auto levelNames = st::CostCenterLevelNames(services_);
  QTreeWidgetItem* funds = nullptr;
  std::array<QTreeWidgetItem*, 3> centers{};
  for (const st::PrintGroup& g : st::PrintGroupsOf(list, levelNames, every)) {
    // A reference into funds or centers, so each group node is made once. Cost-centre levels 2 to
    // 4 use centers[0..2] and levelNames[0..2].
    QTreeWidgetItem*& top = g.level == 0 ? funds : centers[g.level - 2];
    if (!top)
      top = Checkable(
          tree_->invisibleRootItem(),
          g.level == 0 ? QStringLiteral("Funds") : QString::fromStdString(levelNames[g.level - 2]),
          0);
    Checkable(top, QString::fromStdString(g.column), g.level == 0 ? 1 : g.level,
              g.level == 0 ? g.fund : g.center);
  }
  // Object Codes gets one level-5 child per class group of the current kind, with the class type
  // stored as its handle.
  auto* codes = Checkable(tree_->invisibleRootItem(), kObjectCodes);
  for (int type : ClassesOf(report_->currentIndex()))
    Checkable(codes, QString::fromLatin1(ClassCaption(type)), 5, type);
  // The check is set after the children exist, so with auto-tristate it spreads to every class
  // group.
  codes->setCheckState(0, Qt::Checked);
  tree_->expandAll();
}

void TfrmFinRptsNew::FillSets() {
  // Blocks sets_ signals while the combo is cleared and refilled, so SetChanged does not run for
  // each intermediate index. It is called once at the end instead.
  QSignalBlocker block(sets_);
  sets_->clear();
  sets_->addItem(QStringLiteral("Default Set"));
  // The statement sets of the kind and the segment sets (their cost-centre groups).
  try {
    for (const std::string& name : st::ReportSetNames(services_, report_->currentIndex()))
      sets_->addItem(QString::fromStdString(name));
  } catch (const std::exception&) {
    // Books without set tables offer the default set only.
  }
  SetChanged();
}

void TfrmFinRptsNew::SetChanged() {
  // currentIndex is -1 for an empty combo and 0 for the default set, and both show the default
  // caption.
  setName_->setText(sets_->currentIndex() <= 0
                        ? QStringLiteral("Print using: Default Set")
                        : QStringLiteral("Print using: ") + sets_->currentText());
}

QTreeWidgetItem* TfrmFinRptsNew::Node(const QString& text) const {
  // Searches every depth for the exact text. When captions are duplicated, the first item in tree
  // order wins.
  const auto found = tree_->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

st::StatementOptions TfrmFinRptsNew::Options() const {
  st::StatementOptions o;
  const st::StatementKind kinds[] = {st::StatementKind::RevenueExpenses,
                                     st::StatementKind::FunctionalExpenses,
                                     st::StatementKind::CashFlow, st::StatementKind::Activities};
  // The clamp keeps a -1 index from an empty combo within the kinds table, which gives revenue and
  // expenses.
  o.kind = kinds[std::clamp(report_->currentIndex(), 0, 3)];
  o.from = FromQDate(start_->date());
  o.to = FromQDate(end_->date());
  // The comparison range is filled only while Comparative Dates is checked.
  if (compare_->isChecked())
    o.compare = {FromQDate(compareFrom_->date()), FromQDate(compareTo_->date())};
  o.showZero = showZero_->isChecked();
  o.showNumbers = showNumbers_->isChecked();
  o.round = round_->isChecked();
  o.percentages = percentages_->isChecked();
  o.beginningOnly = beginningOnly_->isChecked();
  // Page format index 1 is landscape and index 0 is portrait.
  o.landscape = format_->currentIndex() == 1;
  o.organizationTotals = false;
  std::vector<int> classes;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tree_->topLevelItem(i);
    if (top->text(0) == kOrganization) {
      o.organizationTotals = top->checkState(0) == Qt::Checked;
      continue;
    }
    // Only direct children of top nodes are read, so a group counts only through its checked
    // members.
    for (int c = 0; c < top->childCount(); ++c) {
      QTreeWidgetItem* item = top->child(c);
      if (item->checkState(0) != Qt::Checked) continue;
      const int level = item->data(0, kLevelRole).toInt();
      const int64_t handle = item->data(0, kHandleRole).toLongLong();
      if (level == 1) {
        o.byFund = true;
        o.funds.push_back(handle);
      } else if (level >= 2 && level <= 4) {
        o.byCostCenter[level - 2] = true;
        o.costCenters.push_back(handle);
      } else if (level == 5) {
        // Level-5 nodes carry their class type in the handle role.
        classes.push_back(static_cast<int>(handle));
      }
    }
  }
  // The object codes of the checked class groups.
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(services_, registry);
  list.LoadSegments();
  list.LoadAccounts();
  // An account whose object-code type is a checked class adds that object code's handle once.
  // Accounts sharing an object code are deduplicated. For example, with only Expense (8) checked,
  // each expense object code is listed once.
  for (const auto& a : list.Accounts()) {
    const int type = a->ObjectCode().ObjectCodeType();
    const int64_t h = a->ObjectCode().Handle();
    if (std::find(classes.begin(), classes.end(), type) != classes.end() &&
        std::find(o.objectCodes.begin(), o.objectCodes.end(), h) == o.objectCodes.end())
      o.objectCodes.push_back(h);
  }
  // The activities take due to / due from with the liabilities, the cash flow everything.
  if (o.kind == st::StatementKind::CashFlow) o.objectCodes.clear();
  // Any other kind that matched no object code gets the single value -2 instead of an empty list.
  if (o.objectCodes.empty() && o.kind != st::StatementKind::CashFlow) o.objectCodes.push_back(-2);
  return o;
}

TfrmReportPreview* TfrmFinRptsNew::Print() {
  // While a build is under way, Print returns nullptr at once and shows nothing.
  if (building_) return nullptr;
  bool any = false;
  // A top node counts when it is checked or partially checked, so one checked member anywhere is
  // enough.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    if (tree_->topLevelItem(i)->checkState(0) != Qt::Unchecked) any = true;
  if (!any) {
    prompts_.Information(
        "You must check at least one of the Print Group items or nothing will print.");
    return nullptr;
  }
  QTreeWidgetItem* codes = Node(kObjectCodes);
  // The Object Codes node must exist and have at least one checked class group.
  if (!codes || codes->checkState(0) == Qt::Unchecked) {
    prompts_.Information(
        "If the Object Codes group is unchecked you will not be able to print any reports.");
    return nullptr;
  }
  std::shared_ptr<reports::Report> report;
  {
    // The scope closes before the preview opens, so the cursor and building_ are restored first.
    BuildingScope scope(building_);
    btnPrint_->setEnabled(false);
    try {
      st::StatementOptions o = Options();
      // Index 0 is the default set. A saved set is applied to the options before building.
      if (sets_->currentIndex() > 0)
        st::ApplyReportSet(services_, sets_->currentText().toStdString(), o);
      report = st::StatementReport(build_(services_, o), services_.CompanyName());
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
  return ShowReportPreview(this, std::move(report), prompts_);
}

void TfrmFinRptsNew::closeEvent(QCloseEvent* event) {
  // A close is ignored while a statement is being built, so the screen and its widgets outlive the
  // build.
  if (building_)
    event->ignore();
  else
    event->accept();
}

void RegisterFinancialStatementsCommand(CommandRegistry& r) {
  r.Add({.id = kFinancialStatementsId,
         .menu = std::string(shell::kMenuReports) + "/Financial Statements",
         .caption = "Financial Statements",
         .order = 20},
        [](TfrmMirabookMain& w) {
          // This command requires only the chart-of-accounts table, and opens the screen under its
          // command id at 751 by 391.
          if (!shell::RequireTable(w.Services(), schema::kCoa, "Unable to open required tables."))
            return;
          w.OpenChild(QString::fromLatin1(kFinancialStatementsId), [&w]() -> QWidget* {
            auto* form = new TfrmFinRptsNew(w.Services(), w.GetPrompts());
            form->resize(751, 391);
            return form;
          });
        });
}

}  // namespace mb::ui
