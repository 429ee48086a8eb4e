/*
 * Shows one budget year's per-account amounts in an editable grid backed by the TdmBudgets data
 * module that TfrmBudgets owns, with buttons to create, delete, save, cancel and print years.
 * TfrmNewBudgetYear gets that module by reference, turns its radio buttons and spin boxes into a
 * NewBudgetYear choice and lets the module create the year. TfrmBudgetsPrint keeps only the
 * services and the year number, then builds spreadsheet options for a preview or a CSV export.
 * Switching year, starting a new one, printing and closing all ask the module's CanClose first, so
 * unsaved edits are settled before the loaded year changes.
 */
#include "ui/budget/budget_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "budget/budget_messages.h"
#include "core/errors.h"
#include "render/qt_string.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/reports/report_preview.h"

namespace mb::ui {

namespace msg = budget::messages;

namespace {

// Makes a button owned by parent and sets its object name; all push buttons in these windows are
// made here.
QPushButton* Button(QWidget* parent, const char* objectName, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(objectName));
  return b;
}

}  // namespace

// ------------------------------------------------------------------------------ Budget

TfrmBudgets::TfrmBudgets(company::CompanyServices& services, QWidget* parent)
    : QWidget(parent), services_(services), dm_(std::make_unique<budget::TdmBudgets>(services)) {
  setObjectName(QStringLiteral("TfrmBudgets"));
  setWindowTitle(ToQt(msg::kCaption));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  cbYear_ = new QComboBox(this);
  cbYear_->setObjectName(QStringLiteral("cbYear"));
  cbYear_->setMinimumContentsLength(6);
  auto* yearLabel = new QLabel(QStringLiteral("Budget &Year:"), this);
  yearLabel->setBuddy(cbYear_);
  top->addWidget(yearLabel);
  top->addWidget(cbYear_);
  btnNew_ = Button(this, "btnNewYear", QStringLiteral("&New Year..."));
  btnDelete_ = Button(this, "btnDeleteYear", QStringLiteral("&Delete Year"));
  top->addWidget(btnNew_);
  top->addWidget(btnDelete_);
  top->addStretch();
  auto* hint =
      new QLabel(QStringLiteral("Type a Total to spread it over the twelve months."), this);
  hint->setEnabled(false);
  top->addWidget(hint);
  layout->addLayout(top);

  // The two account columns cannot be typed in; Total and one column per entry of kMonthFields
  // take amounts.
  std::vector<GridColumn> columns{{.field = "AccountNumber", .width = 110, .readOnly = true},
                                  {.field = "Account Name", .width = 150, .readOnly = true},
                                  {.field = "Total", .width = 95}};
  for (const char* m : budget::kMonthFields) columns.push_back({.field = m, .width = 80});
  model_ = new DatasetModel(dm_->Budgets(), std::move(columns), this);
  // The handler reaches the prompts through services, which is held by reference and must outlive
  // the model.
  model_->onError = [&services](const std::string& m) { services.GetPrompts().Error(m); };
  grid_ = new DatasetGrid(this);
  grid_->setObjectName(QStringLiteral("grdBudgets"));
  grid_->SetModel(model_);
  // Rows come only from the data module; the grid cannot append new ones.
  grid_->allowAppend = false;
  layout->addWidget(grid_, 1);
  // Every typed amount is posted at once so the row's total follows it.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    // The zero-delay timer runs the post after the model's setData has returned, not in the middle
    // of its own edit. If the post throws, the edit is cancelled so the row goes back to its
    // stored amounts, and the message goes through the same onError as the model's.
    QTimer::singleShot(0, this, [this] {
      try {
        if (dm_->Budgets().Editing()) dm_->Budgets().Post();
      } catch (const Error& e) {
        dm_->Budgets().Cancel();
        model_->onError(e.what());
      }
      EnableButtons();
    });
  });

  auto* buttons = new QHBoxLayout;
  btnSave_ = Button(this, "btnSave", QStringLiteral("&Save"));
  btnCancel_ = Button(this, "btnCancel", QStringLiteral("Cance&l Changes"));
  btnPrint_ = Button(this, "btnPrint", QStringLiteral("&Print..."));
  btnClose_ = Button(this, "btnClose", QStringLiteral("&Close"));
  for (auto* b : {btnSave_, btnCancel_, btnPrint_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);

  // filling_ skips any selection signal while FillYears rebuilds the list; a negative index means
  // nothing is chosen.
  connect(cbYear_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0) return;
    ShowYear(cbYear_->itemData(index).toInt());
  });
  connect(btnNew_, &QPushButton::clicked, this, [this] { NewYear(); });
  connect(btnDelete_, &QPushButton::clicked, this, [this] { DeleteYear(); });
  connect(btnSave_, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { CancelChanges(); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  // When the widget is embedded, closing the frame removes the whole sub-window; a top-level
  // widget closes itself.
  connect(btnClose_, &QPushButton::clicked, this, [this] {
    if (QWidget* frame = parentWidget(); frame && !isWindow())
      frame->close();
    else
      close();
  });

  // Opens on the latest year, the last entry of Years(); with no years, nothing is loaded and
  // focus goes to New Year.
  const auto years = dm_->Years();
  FillYears(years.empty() ? 0 : years.back());
  if (!years.empty()) dm_->LoadYear(years.back());
  HeadersChanged();
  EnableButtons();
  resize(900, 420);
  if (years.empty())
    btnNew_->setFocus();
  else
    grid_->setFocus();
}

TfrmBudgets::~TfrmBudgets() = default;

// Rebuilds the year list and selects the item equal to select. If select matches nothing (0, say),
// the box keeps showing its first item, which QComboBox selects when the first item is added.
void TfrmBudgets::FillYears(int select) {
  filling_ = true;
  cbYear_->clear();
  for (int y : dm_->Years()) {
    cbYear_->addItem(QString::number(y), y);
    if (y == select) cbYear_->setCurrentIndex(cbYear_->count() - 1);
  }
  filling_ = false;
}

// Tells the view that every horizontal caption may have changed, so it reads them again after a
// load.
void TfrmBudgets::HeadersChanged() {
  emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

// Year() of 0 means no year is loaded; then the grid and every button except New Year and Close
// are disabled.
void TfrmBudgets::EnableButtons() {
  const bool open = dm_->Year() != 0;
  btnDelete_->setEnabled(open);
  btnPrint_->setEnabled(open);
  btnSave_->setEnabled(open);
  btnCancel_->setEnabled(open);
  grid_->setEnabled(open);
}

// Leaving the loaded year needs CanClose. If that is refused, the box is refilled to reselect the
// loaded year, so it never shows a year that is not loaded. Choosing the loaded year again only
// refreshes the box and the captions.
bool TfrmBudgets::ShowYear(int year) {
  if (year != dm_->Year()) {
    if (!dm_->CanClose()) {
      FillYears(dm_->Year());
      return false;
    }
    dm_->LoadYear(year);
  }
  FillYears(year);
  HeadersChanged();
  EnableButtons();
  return true;
}

// A row still being edited is posted first so the save includes it; errors from the post or the
// save are shown and give false.
bool TfrmBudgets::Save() {
  try {
    if (dm_->Budgets().Editing()) dm_->Budgets().Post();
    return dm_->Save();
  } catch (const Error& e) {
    services_.GetPrompts().Error(e.what());
    return false;
  }
}

// The open row edit is dropped before the module discards its unsaved changes.
void TfrmBudgets::CancelChanges() {
  if (dm_->Budgets().Editing()) dm_->Budgets().Cancel();
  dm_->Cancel();
}

// Pending changes must be settled before the dialog opens. After Ok, the box selects whatever year
// the module now holds.
bool TfrmBudgets::NewYear() {
  if (!dm_->CanClose()) return false;
  TfrmNewBudgetYear dialog(*dm_, services_.GetPrompts(), this);
  if (dialog.exec() != QDialog::Accepted) return false;
  FillYears(dm_->Year());
  HeadersChanged();
  EnableButtons();
  grid_->setFocus();
  return true;
}

// After a deletion, the window moves to the latest remaining year, or to no year when none is
// left.
bool TfrmBudgets::DeleteYear() {
  const int year = dm_->Year();
  if (!dm_->DeleteYear(year)) return false;
  const auto years = dm_->Years();
  FillYears(years.empty() ? 0 : years.back());
  if (!years.empty()) dm_->LoadYear(years.back());
  HeadersChanged();
  EnableButtons();
  return true;
}

void TfrmBudgets::Print() {
  // The print reads the stored budget: changes are saved (or dropped) first.
  if (dm_->Year() == 0 || !dm_->CanClose()) return;
  // The dialog keeps its own copy of the year, runs without blocking the window and deletes itself
  // when closed.
  auto* dialog = new TfrmBudgetsPrint(services_, dm_->Year(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// A row being edited is posted; if posting fails it is dropped without a message, and CanClose
// still decides whether the window may close.
void TfrmBudgets::closeEvent(QCloseEvent* event) {
  if (dm_->Budgets().Editing()) {
    try {
      dm_->Budgets().Post();
    } catch (const Error&) {
      dm_->Budgets().Cancel();
    }
  }
  if (!dm_->CanClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

// --------------------------------------------------------------------- New Budget Year

TfrmNewBudgetYear::TfrmNewBudgetYear(budget::TdmBudgets& dm, Prompts& prompts, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts) {
  setObjectName(QStringLiteral("TfrmNewBudgetYear"));
  setWindowTitle(ToQt(msg::kNewYearCaption));
  // The spin box starts at the top of the module's range. The past-actuals year starts at the last
  // journal year or, when there are none, the year before the range, for example 2024 when low is
  // 2025.
  const auto [low, high] = dm_.NewYearRange();
  const auto journalYears = dm_.JournalYears();
  auto* layout = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("seYear"));
  // The box takes any year; the data module says which it accepts.
  year_->setRange(1900, 9999);
  year_->setValue(high);
  form->addRow(QStringLiteral("New budget &year:"), year_);
  layout->addLayout(form);

  auto* defaults = new QGroupBox(QStringLiteral("Beginning values"), this);
  auto* grid = new QFormLayout(defaults);
  rbNone_ = new QRadioButton(QStringLiteral("N&one"), defaults);
  rbActuals_ =
      new QRadioButton(ToQt(msg::kChoosePastFiscalYear).replace("Choose", "&Choose"), defaults);
  rbBudget_ =
      new QRadioButton(ToQt(msg::kChoosePastBudgetYear).replace("Budget", "&Budget"), defaults);
  rbNone_->setChecked(true);
  pastYear_ = new QSpinBox(defaults);
  pastYear_->setObjectName(QStringLiteral("sePastFiscalYear"));
  pastYear_->setRange(1900, 9999);
  pastYear_->setValue(journalYears ? journalYears->second : low - 1);
  pastBudget_ = new QComboBox(defaults);
  pastBudget_->setObjectName(QStringLiteral("cbPastBudgetYear"));
  for (int y : dm_.Years()) pastBudget_->addItem(QString::number(y), y);
  // Selects the latest budget year; with none the index is -1 and the Budget choice is disabled.
  pastBudget_->setCurrentIndex(pastBudget_->count() - 1);
  rbBudget_->setEnabled(pastBudget_->count() > 0);
  grid->addRow(rbNone_);
  grid->addRow(rbActuals_, pastYear_);
  grid->addRow(rbBudget_, pastBudget_);
  percent_ = new QDoubleSpinBox(defaults);
  percent_->setObjectName(QStringLiteral("sePercentage"));
  percent_->setRange(0, 1000);
  percent_->setDecimals(2);
  percent_->setSuffix(QStringLiteral(" %"));
  rbIncrease_ = new QRadioButton(QStringLiteral("&Increase"), defaults);
  rbDecrease_ = new QRadioButton(QStringLiteral("De&crease"), defaults);
  rbIncrease_->setChecked(true);
  auto* change = new QHBoxLayout;
  change->addWidget(percent_);
  change->addWidget(rbIncrease_);
  change->addWidget(rbDecrease_);
  auto* changeLabel = new QLabel(QStringLiteral("&Percentage:"), defaults);
  changeLabel->setBuddy(percent_);
  grid->addRow(changeLabel, change);
  // All five radio buttons share the group box as parent, which would make them one exclusive set.
  // This group keeps Increase/Decrease exclusive only with each other, apart from the three source
  // choices.
  auto* sign = new QButtonGroup(this);
  sign->addButton(rbIncrease_);
  sign->addButton(rbDecrease_);
  layout->addWidget(defaults);
  // Each source-year control is usable only while its own choice is checked. The percentage and
  // its sign are usable only when some source is chosen.
  auto sync = [this] {
    pastYear_->setEnabled(rbActuals_->isChecked());
    pastBudget_->setEnabled(rbBudget_->isChecked());
    const bool any = !rbNone_->isChecked();
    percent_->setEnabled(any);
    rbIncrease_->setEnabled(any);
    rbDecrease_->setEnabled(any);
  };
  for (auto* rb : {rbNone_, rbActuals_, rbBudget_}) connect(rb, &QRadioButton::toggled, this, sync);
  sync();

  auto* note = new QLabel(ToQt(msg::kInactiveNote), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  year_->setFocus();
}

// With None checked, no source year, percentage or sign is set. Otherwise, for example, 2.5 in the
// box gives llround(250.0) = 250 hundredths, so Money::FromCents(250), and decrease follows the
// sign buttons.
budget::NewBudgetYear TfrmNewBudgetYear::Choice() const {
  budget::NewBudgetYear c;
  c.year = year_->value();
  if (rbActuals_->isChecked()) {
    c.defaults = budget::BudgetDefaults::PastActuals;
    c.sourceYear = pastYear_->value();
  } else if (rbBudget_->isChecked()) {
    c.defaults = budget::BudgetDefaults::PastBudget;
    c.sourceYear = pastBudget_->currentData().toInt();
  }
  if (c.defaults != budget::BudgetDefaults::None) {
    // Two decimals as shown, in whole hundredths of a per cent.
    c.percentage = Money::FromCents(static_cast<int64_t>(std::llround(percent_->value() * 100)));
    c.decrease = rbDecrease_->isChecked();
  }
  return c;
}

// The dialog closes only when CreateYear returns true; a false result or an error leaves it open
// for another try.
void TfrmNewBudgetYear::accept() {
  try {
    if (dm_.CreateYear(Choice())) QDialog::accept();
  } catch (const Error& e) {
    // Nothing was written: the year is created in one write scope.
    prompts_.Error(e.what());
  }
}

// ----------------------------------------------------------- Monthly Budget Spreadsheet

TfrmBudgetsPrint::TfrmBudgetsPrint(company::CompanyServices& services, int year, QWidget* parent)
    : QDialog(parent), services_(services), year_(year) {
  setObjectName(QStringLiteral("TfrmBudgetsPrint"));
  setWindowTitle(ToQt(msg::kPrintCaption));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  useFilter_ = new QCheckBox(this);
  useFilter_->setObjectName(QStringLiteral("cbUseAcctFilter"));
  from_ = new QLineEdit(this);
  from_->setObjectName(QStringLiteral("eFromAcct"));
  through_ = new QLineEdit(this);
  through_->setObjectName(QStringLiteral("eThroughAcct"));
  objectCode_ = new QLineEdit(this);
  objectCode_->setObjectName(QStringLiteral("eObjectCode"));
  // The company's account mask is shown as a hint in both account boxes.
  const QString mask = ToQt(services.AccountMask());
  from_->setPlaceholderText(mask);
  through_->setPlaceholderText(mask);
  // Puts '&' before the first occurrence of the mnemonic letter, matching case; "From Account"
  // with 'F' becomes "&From Account". When the letter is missing, the label gets no shortcut.
  auto label = [this](std::string_view text, QChar mnemonic, QWidget* buddy) {
    QString t = ToQt(text);
    const int at = t.indexOf(mnemonic);
    if (at >= 0) t.insert(at, QLatin1Char('&'));
    auto* l = new QLabel(t, this);
    l->setBuddy(buddy);
    return l;
  };
  form->addRow(label(msg::kUseAcctFilter, QLatin1Char('U'), useFilter_), useFilter_);
  form->addRow(label(msg::kFromAcct, QLatin1Char('F'), from_), from_);
  form->addRow(label(msg::kThroughAcct, QLatin1Char('T'), through_), through_);
  form->addRow(label(msg::kForObjectCode, QLatin1Char('O'), objectCode_), objectCode_);
  layout->addLayout(form);
  onlyAmounts_ = new QCheckBox(ToQt(msg::kOnlyWithAmounts).replace("only", "&only"), this);
  onlyAmounts_->setObjectName(QStringLiteral("cbOnlyWithAmounts"));
  layout->addWidget(onlyAmounts_);
  auto* sort = new QGroupBox(QStringLiteral("Sort by"), this);
  auto* sortLayout = new QHBoxLayout(sort);
  rbByNumber_ = new QRadioButton(QStringLiteral("Account &Number"), sort);
  rbByCode_ = new QRadioButton(QStringLiteral("Object &Code"), sort);
  rbByNumber_->setChecked(true);
  sortLayout->addWidget(rbByNumber_);
  sortLayout->addWidget(rbByCode_);
  layout->addWidget(sort);
  // Only the two account bounds follow the check box; the object code box always stays enabled.
  auto sync = [this] {
    from_->setEnabled(useFilter_->isChecked());
    through_->setEnabled(useFilter_->isChecked());
  };
  connect(useFilter_, &QCheckBox::toggled, this, sync);
  sync();

  auto* buttons = new QHBoxLayout;
  auto* btnPrint = Button(this, "btnPrint", QStringLiteral("&Print"));
  auto* btnExport = Button(this, "btnExport", QStringLiteral("&Export..."));
  auto* btnClose = Button(this, "btnClose", QStringLiteral("C&lose"));
  btnPrint->setDefault(true);
  buttons->addWidget(btnPrint);
  buttons->addWidget(btnExport);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  // The dialog stays open when no preview was made, so the options can be corrected.
  connect(btnPrint, &QPushButton::clicked, this, [this] {
    if (PrintPreview()) accept();
  });
  // Suggests a file name with the year, such as Budget2025.csv for 2025; cancelling the file
  // dialog exports nothing.
  connect(btnExport, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export"), QStringLiteral("Budget%1.csv").arg(year_),
        QStringLiteral("Comma-separated files (*.csv)"));
    if (!file.isEmpty()) ExportTo(file);
  });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Empty text leaves code unset and succeeds. Text such as "12a" or "-3" shows a message and
// returns false, leaving code untouched.
bool TfrmBudgetsPrint::ReadObjectCode(std::optional<int64_t>& code) const {
  const QString text = objectCode_->text().trimmed();
  if (text.isEmpty()) return true;
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok);
  if (!ok || n < 0) {
    services_.GetPrompts().Information("For Object Code: \"" + FromQt(text) +
                                       "\" is not an object code number.");
    return false;
  }
  code = n;
  return true;
}

// Both callers check the object code before calling, so here ReadObjectCode only fills the field.
reports::BudgetSpreadsheetOptions TfrmBudgetsPrint::Options() const {
  reports::BudgetSpreadsheetOptions o;
  o.year = year_;
  o.useAccountFilter = useFilter_->isChecked();
  o.fromAccount = FromQt(from_->text());
  o.throughAccount = FromQt(through_->text());
  o.onlyWithAmounts = onlyAmounts_->isChecked();
  o.sort = rbByCode_->isChecked() ? reports::BudgetSpreadsheetOptions::Sort::ObjectCode
                                  : reports::BudgetSpreadsheetOptions::Sort::AccountNumber;
  ReadObjectCode(o.objectCode);
  return o;
}

// A report-building error is shown and gives nullptr. The preview is parented to the budget window
// when there is one, so it does not depend on this dialog.
TfrmReportPreview* TfrmBudgetsPrint::PrintPreview() {
  std::optional<int64_t> code;
  if (!ReadObjectCode(code)) return nullptr;
  std::shared_ptr<reports::Report> report;
  try {
    report = reports::BudgetSpreadsheetReport(services_, Options());
  } catch (const std::exception& e) {
    services_.GetPrompts().Error(e.what());
    return nullptr;
  }
  return ShowReportPreview(parentWidget() ? parentWidget() : this, std::move(report),
                           services_.GetPrompts());
}

// The message returned by the CSV writer is shown as-is; an invalid object code or any exception
// gives false.
bool TfrmBudgetsPrint::ExportTo(const QString& file) {
  std::optional<int64_t> code;
  if (!ReadObjectCode(code)) return false;
  try {
    const auto sheet = reports::BuildBudgetSpreadsheet(services_, Options());
    services_.GetPrompts().Information(reports::WriteBudgetSpreadsheetCsv(sheet, FromQt(file)));
    return true;
  } catch (const std::exception& e) {
    services_.GetPrompts().Error(e.what());
    return false;
  }
}

}  // namespace mb::ui
