/*
 * Holds an allocation set loaded from a file, a date range for each of its parameters and the
 * receiving fund, then prints the allocated statement. SelectSet lists the set files and lets
 * choose_ pick one. choose_ is a modal dialog unless SetChooser replaces it. Loading a set resets
 * the ranges, which are kept in rules_ by parameter description. Picking a parameter row shows its
 * stored range, and leaving a date field stores the range for the current row. Print widens the
 * dates to cover every stored range, reloads the set from its file, builds the statement and opens
 * two previews. The file also switches the financial reports window into allocation mode and
 * registers its menu command.
 */
#include "ui/reports/allocation_reports_panel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include "shell/preconditions.h"
#include "store/query.h"
#include "store/schema.h"
#include "ui/allocations/allocation_worksheet_window.h"
#include "ui/reports/fund_balance_window.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace al = allocations;
namespace st = reports::statements;

namespace {
// Both converters copy year, month and day field by field.
QDate ToQ(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQ(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }
}  // namespace

AllocationReportsPanel::AllocationReportsPanel(company::CompanyServices& services, Prompts& prompts,
                                               QWidget* parent)
    : QGroupBox(QStringLiteral("After the Fact Allocations"), parent),
      services_(services),
      prompts_(prompts) {
  setObjectName(QStringLiteral("tsAllocations"));
  // The default chooser returns nullopt when the dialog is cancelled.
  choose_ =
      [this](const std::vector<al::SetFileEntry>& sets) -> std::optional<std::filesystem::path> {
    TfrmOpenCostAllocationSet dialog(sets, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
  };
  auto* layout = new QVBoxLayout(this);
  auto* select = new QPushButton(QStringLiteral("&Select Set"), this);
  select->setObjectName(QStringLiteral("btnSelectSet"));
  layout->addWidget(select);
  setName_ = new QLabel(this);
  layout->addWidget(setName_);
  parameters_ = new QListWidget(this);
  parameters_->setObjectName(QStringLiteral("lbParameters"));
  layout->addWidget(parameters_);
  auto* form = new QFormLayout;
  const Date today = Date::Today();
  // Start defaults to the first day of the fiscal year that contains today; end defaults to today.
  start_ = new QDateEdit(ToQ(services_.FiscalYearStartOf(today)), this);
  start_->setObjectName(QStringLiteral("eAllocationStartDate"));
  end_ = new QDateEdit(ToQ(today), this);
  end_->setObjectName(QStringLiteral("eAllocationEndDate"));
  for (QDateEdit* e : {start_, end_}) {
    e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    e->setCalendarPopup(true);
  }
  form->addRow(QStringLiteral("Allocation Start Date:"), start_);
  form->addRow(QStringLiteral("Allocation End Date:"), end_);
  funds_ = new QComboBox(this);
  funds_->setObjectName(QStringLiteral("eFunds"));
  // Fund names come from segment 1's rows in segment-number order, and the combo keeps that order.
  store::Query q(services_.CompanyDb(),
                 "SELECT \"Name\" FROM \"Segments\" WHERE \"Segment\" = 1 ORDER BY "
                 "\"SegmentNumber\"");
  for (q.Open(); !q.Eof(); q.Next())
    funds_->addItem(QString::fromStdString(q.FieldAt(0).AsString()));
  form->addRow(QStringLiteral("Fund:"), funds_);
  layout->addLayout(form);

  connect(select, &QPushButton::clicked, this, [this] { SelectSet(); });
  // The row is -1 when the list is cleared. A parameter with no stored range leaves the dates as
  // they were, so it shows the previous row's dates.
  connect(parameters_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!set_ || row < 0) return;
    const std::string name = set_->parameters[static_cast<size_t>(row)].Description();
    if (rules_.Contains(name)) {
      const auto r = rules_.Rule(name);
      start_->setDate(ToQ(r.start));
      end_->setDate(ToQ(r.end));
    }
  });
  connect(start_, &QDateEdit::editingFinished, this, [this] { StoreRange(); });
  connect(end_, &QDateEdit::editingFinished, this, [this] { StoreRange(); });
}

bool AllocationReportsPanel::SelectSet() {
  const auto sets = al::ListSetFiles(services_.CompanyDirectory());
  // With no set files, false is returned without any prompt.
  if (sets.empty()) return false;
  const auto file = choose_(sets);
  if (!file) return false;
  // The set is loaded into a local first, so a failed load keeps the previous set_ and setFile_.
  try {
    al::TPostCostsSet set;
    set.LoadFromFile(*file);
    set_ = std::move(set);
    setFile_ = *file;
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return false;
  }
  // Ranges are cleared because they are keyed by the old set's parameter descriptions.
  rules_ = {};
  setName_->setText(QString::fromStdString(set_->setName));
  parameters_->clear();
  for (const auto& name : set_->ParameterDescriptions())
    parameters_->addItem(QString::fromStdString(name));
  // If the set's fund is not in the list, the current fund choice stays.
  const int fund = funds_->findText(QString::fromStdString(set_->fundName));
  if (fund >= 0) funds_->setCurrentIndex(fund);
  if (parameters_->count()) parameters_->setCurrentRow(0);
  return true;
}

bool AllocationReportsPanel::StoreRange() {
  const Date a = FromQ(start_->date()), b = FromQ(end_->date());
  if (a > b) {
    // sender() tells which field triggered the check. A direct call has no sender, so it gets the
    // start-date message.
    prompts_.Information(sender() == end_ ? "End Date must be equal to or greater than Start Date"
                                          : "Start Date must be less than or equal to End Date");
    return false;
  }
  // Without a set or a selected row, the range is checked but not stored.
  if (set_ && parameters_->currentRow() >= 0)
    rules_.Add(set_->parameters[static_cast<size_t>(parameters_->currentRow())].Description(), a,
               b);
  return true;
}

TfrmReportPreview* AllocationReportsPanel::Print(const st::StatementOptions& so) {
  if (!set_) {
    prompts_.Information("Select an allocation set first");
    return nullptr;
  }
  al::AllocatedStatementOptions o;
  // Example: with the fields at 01/01–03/31 and one stored range of the previous 12/01–02/28, the
  // loop gives from 12/01 and to 03/31.
  o.from = FromQ(start_->date());
  o.to = FromQ(end_->date());
  // The statement covers every parameter's range.
  for (const auto& [name, rule] : rules_.Items()) {
    if (rule.start < o.from) o.from = rule.start;
    if (rule.end > o.to) o.to = rule.end;
  }
  o.organizationTotals = so.organizationTotals;
  o.byFund = so.byFund;
  // Only the first cost-center flag of the statement options is used here.
  o.byCostCenterGroup = so.byCostCenter[0];
  o.showZero = so.showZero;
  o.showNumbers = so.showNumbers;
  o.fund = funds_->currentText().toStdString();
  o.rules = rules_;
  al::AllocatedReports r;
  try {
    al::TPostCostsSet set;  // each print runs on the set as its file holds it
    set.LoadFromFile(setFile_);
    r = al::BuildAllocatedStatement(services_, &set, o);
  } catch (const st::StatementMessage& m) {
    prompts_.Information(m.what());
    return nullptr;
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return nullptr;
  }
  // The worksheet is kept for LastWorksheet. Its preview opens first, and the statement's preview
  // is the one returned.
  worksheet_ = r.worksheet;
  QWidget* host = parentWidget() ? parentWidget() : this;
  worksheetPreview_ = ShowReportPreview(
      host,
      st::StatementReport(al::WorksheetStatement(worksheet_, al::CrossTab::AllocatedFrom),
                          services_.CompanyName()),
      prompts_);
  return ShowReportPreview(host, st::StatementReport(r.statement, services_.CompanyName()),
                           prompts_);
}

void TfrmFinancialReports::UseAllocationMode() {
  setWindowTitle(QStringLiteral("Allocated Financial Reports"));
  // The allocated statement is the revenue and expense statement.
  reports_->button(0)->setText(QStringLiteral("Revenue Expense"));
  reports_->button(0)->setChecked(true);
  for (int i = 1; i < 3; ++i) reports_->button(i)->hide();
  customRange_->hide();
  sets_->setEnabled(false);
  round_->hide();
  percentages_->hide();
  while (printOptions_->count() > 2) delete printOptions_->takeItem(2);
  auto* groups = new QListWidgetItem(QStringLiteral("Cost Center Groups"), printOptions_);
  groups->setFlags(groups->flags() | Qt::ItemIsUserCheckable);
  groups->setCheckState(Qt::Unchecked);
}

void RegisterAllocatedReportsCommand(CommandRegistry& r) {
  r.Add({.id = "AllocatedReports1",
         .menu = std::string(shell::kMenuReports) + "/Cost Allocations",
         .caption = "&Reports",
         .order = 20},
        [](TfrmMirabookMain& w) {
          // Without the chart of accounts table, the message is shown and no window opens.
          if (!shell::RequireTable(w.Services(), schema::kCoa, "There is no activity to report."))
            return;
          // The child window is opened under the command's id.
          w.OpenChild(QStringLiteral("AllocatedReports1"), [&w]() -> QWidget* {
            auto* form = new TfrmFinancialReports(w.Services(), w.GetPrompts(),
                                                  TfrmFinancialReports::Mode::Allocation);
            form->resize(980, 420);
            return form;
          });
        });
}

}  // namespace mb::ui
