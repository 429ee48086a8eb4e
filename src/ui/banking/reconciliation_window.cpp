/*
 * Runs a bank reconciliation screen, its outstanding-items dialog and a viewer for archived
 * reconciliation reports. TfrmReconcileBankAccount loads the chosen account and statement date
 * into its module and fills a deposits grid and a checks grid from the module's items. It sends
 * each tick back to the module and redraws the ten figures from the module's ReconFigures.
 * Finishing writes a report archive inside the module's Finish callback and removes it again if an
 * error follows; leaving, or closing with changes, asks whether to keep them. TfrmInTransit edits
 * the account's deposits in transit and outstanding checks, and TfrmArchivePreview pages through
 * and prints a loaded archive.
 */
#include "ui/banking/reconciliation_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"
#include "render/qt_string.h"
#include "render/reconciliation_archive.h"
#include "render/report_painter.h"
#include "reports/reconciliation_report.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace msg = banking::reconcile_messages;
using banking::ReconSide;

namespace {

// An empty Date and an invalid QDate stand for each other in both directions, so a blank date
// survives the round trip.
QDate ToQDate(Date d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) {
  return d.isValid() ? Date::Ymd(d.year(), d.month(), d.day()) : Date();
}

// Every figure label uses this currency style.
QString Currency(Money m) { return ToQt(m.Format(Money::Style::Currency)); }

struct FigureDef {
  const char* name;
  const char* caption;
  // Pointer to the ReconFigures member this row shows; ShowFigures reads the value through it.
  Money banking::ReconFigures::*field;
};
// The order here sets both the grid position of each figure and which label receives which value,
// because figures_ is filled in this same order.
constexpr FigureDef kFigures[] = {
    {"lStartingBalance", "Starting Balance", &banking::ReconFigures::startingBalance},
    {"lDepositsMarked", "Deposits Marked", &banking::ReconFigures::depositsMarked},
    {"lChecksMarked", "Checks Marked", &banking::ReconFigures::checksMarked},
    {"lDepositsOpen", "Deposits Open", &banking::ReconFigures::depositsOpen},
    {"lCreditsOpen", "Credits Open", &banking::ReconFigures::creditsOpen},
    {"lRegisterEnding", "Register Ending Balance", &banking::ReconFigures::registerEnding},
    {"lOutstandingChecks", "Outstanding Checks", &banking::ReconFigures::outstandingChecks},
    {"lDepositsInTransit", "Deposits in Transit", &banking::ReconFigures::depositsInTransit},
    {"lAdjustedRegister", "Adjusted Register Balance", &banking::ReconFigures::adjustedRegister},
    {"lDifference", "Difference", &banking::ReconFigures::difference},
};

QTableWidget* MakeGrid(QWidget* parent, const char* name, const QStringList& heads) {
  // Starts with no rows; FillGrids and Refresh set the row count.
  auto* g = new QTableWidget(0, heads.size(), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setHorizontalHeaderLabels(heads);
  g->verticalHeader()->setVisible(false);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows are read-only and selected whole, one at a time.
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setStretchLastSection(false);
  // Each row is the font height plus six pixels.
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
  return g;
}

QTableWidgetItem* Cell(const QString& text, bool right = false) {
  auto* item = new QTableWidgetItem(text);
  // Enabled and selectable but not editable, so only the tick column, which has its own flags, can
  // change.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Shows a widget in the main window's workspace when it has one, else as a window.
void ShowInWorkspace(QWidget* from, QWidget* w) {
  QMdiArea* area = nullptr;
  // Walks up from the starting widget; at each level the widget itself may be the MDI area, or the
  // area may be one of its direct children, such as the main window's workspace.
  for (QWidget* p = from; p && !area; p = p->parentWidget()) {
    area = qobject_cast<QMdiArea*>(p);
    if (!area) area = p->findChild<QMdiArea*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // Both the widget and its sub-window delete themselves on close, so neither outlives the view.
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (area) {
    QMdiSubWindow* sub = area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
  } else {
    // Without a workspace the widget becomes a 900 by 700 top-level window.
    w->resize(900, 700);
    w->show();
  }
}

}  // namespace

// --- TfrmReconcileBankAccount ---

TfrmReconcileBankAccount::TfrmReconcileBankAccount(company::CompanyServices& services,
                                                   QWidget* parent)
    : QWidget(parent),
      services_(services),
      dm_(std::make_unique<banking::TdmReconcileBankAccount>(services)) {
  setObjectName(QStringLiteral("TfrmReconcileBankAccount"));
  setWindowTitle(ToQt(msg::kCaption));

  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  cbAccount_ = new QComboBox(this);
  cbAccount_->setObjectName(QStringLiteral("cbAccount"));
  cbAccount_->setMinimumWidth(260);
  for (const banking::ReconAccount& a : dm_->Accounts())
    cbAccount_->addItem(ToQt(a.listText), QVariant::fromValue<qlonglong>(a.handle));
  deStatementDate_ = new QDateEdit(QDate::currentDate(), this);
  deStatementDate_->setObjectName(QStringLiteral("deStatementDate"));
  deStatementDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  deStatementDate_->setCalendarPopup(true);
  eStatementBalance_ = new QLineEdit(QStringLiteral("0.00"), this);
  eStatementBalance_->setObjectName(QStringLiteral("eStatementBalance"));
  eStatementBalance_->setAlignment(Qt::AlignRight);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Bank &Account:"), cbAccount_);
  head->addLayout(form);
  auto* form2 = new QFormLayout;
  form2->addRow(QStringLiteral("&Statement Date:"), deStatementDate_);
  form2->addRow(QStringLiteral("Statement &Balance:"), eStatementBalance_);
  head->addLayout(form2);
  head->addStretch();
  layout->addLayout(head);

  const QStringList heads = {QString(),
                             QStringLiteral("Date"),
                             QStringLiteral("Reference"),
                             QStringLiteral("Payee"),
                             QStringLiteral("Memo"),
                             QStringLiteral("Amount")};
  auto* lists = new QHBoxLayout;
  // One pass per side builds that side's group box, grid and mark buttons; the lambdas capture
  // side, so each is tied to its own list.
  for (const ReconSide side : {ReconSide::Deposits, ReconSide::Checks}) {
    const bool deposits = side == ReconSide::Deposits;
    auto* box = new QGroupBox(deposits ? QStringLiteral("Deposits and Other Debits")
                                       : QStringLiteral("Checks and Other Credits"),
                              this);
    auto* v = new QVBoxLayout(box);
    QTableWidget* grid = MakeGrid(box, deposits ? "gridDeposits" : "gridChecks", heads);
    grid->setColumnWidth(0, 26);
    grid->setColumnWidth(1, 82);
    grid->setColumnWidth(2, 72);
    grid->setColumnWidth(4, 80);
    grid->setColumnWidth(5, 86);
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grid->horizontalHeader()->setMinimumSectionSize(24);
    (deposits ? gridDeposits_ : gridChecks_) = grid;
    v->addWidget(grid);
    auto* marks = new QHBoxLayout;
    QPushButton* mark = Button(box, deposits ? "btnMarkDeposits" : "btnMarkChecks", "&Mark All");
    QPushButton* unmark =
        Button(box, deposits ? "btnUnmarkDeposits" : "btnUnmarkChecks", "&Unmark All");
    marks->addWidget(mark);
    marks->addWidget(unmark);
    marks->addStretch();
    v->addLayout(marks);
    lists->addWidget(box);
    // Mark All and Unmark All change every item of one side in the module, then rebuild both grids
    // and the figures.
    connect(mark, &QPushButton::clicked, this, [this, side] {
      dm_->MarkAll(side, true);
      FillGrids();
    });
    connect(unmark, &QPushButton::clicked, this, [this, side] {
      dm_->MarkAll(side, false);
      FillGrids();
    });
    // Reacts only to user ticks: changes made while FillGrids runs, and changes outside column 0,
    // are ignored. The row number is passed as the item index, which holds because FillGrids
    // writes the module's items in order.
    connect(grid, &QTableWidget::itemChanged, this, [this, side](QTableWidgetItem* item) {
      if (filling_ || item->column() != 0) return;
      dm_->Tick(side, static_cast<size_t>(item->row()), item->checkState() == Qt::Checked);
      ShowFigures();
    });
  }
  layout->addLayout(lists, 1);

  auto* figureBox = new QGroupBox(this);
  auto* grid = new QGridLayout(figureBox);
  int n = 0;
  for (const FigureDef& f : kFigures) {
    auto* caption = new QLabel(QString::fromLatin1(f.caption) + QLatin1Char(':'), figureBox);
    auto* value = new QLabel(figureBox);
    value->setObjectName(QString::fromLatin1(f.name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(110);
    // The Difference figure and its caption are shown in bold.
    if (std::string_view(f.name) == "lDifference") {
      QFont bold = value->font();
      bold.setBold(true);
      value->setFont(bold);
      caption->setFont(bold);
    }
    // Ten figures fill five rows: figure n goes to row n mod 5 and column pair n / 5. For n = 7
    // that is row 2, with the caption in column 2 and the value in column 3.
    grid->addWidget(caption, n % 5, (n / 5) * 2);
    grid->addWidget(value, n % 5, (n / 5) * 2 + 1);
    figures_.push_back(value);
    ++n;
  }
  layout->addWidget(figureBox);

  auto* buttons = new QHBoxLayout;
  QPushButton* import = Button(this, "btnImportStatement", "&Import Statement...");
  QPushButton* outstanding = Button(this, "btnOutstandingItems", "&Add Outstanding Items");
  QPushButton* undo = Button(this, "btnUndoLast", "&Undo Last Reconciliation");
  QPushButton* reprint = Button(this, "btnReprintArchive", "&Reprint Archive");
  btnLeave_ = Button(this, "btnLeave", "&Leave");
  btnDone_ = Button(this, "btnDone", "&Done");
  for (QPushButton* b : {import, outstanding, undo, reprint}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnLeave_);
  buttons->addWidget(btnDone_);
  layout->addLayout(buttons);

  // A new account reloads the module and refills everything.
  connect(cbAccount_, &QComboBox::currentIndexChanged, this, [this] { Reload(); });
  connect(deStatementDate_, &QDateEdit::dateChanged, this, [this] {
    // A new statement date goes to the module before the grids are refilled from it.
    dm_->SetStatementDate(FromQDate(deStatementDate_->date()));
    FillGrids();
  });
  connect(eStatementBalance_, &QLineEdit::editingFinished, this, [this] { ReadBalance(); });
  // Reading on every keystroke as well as on editingFinished keeps the figures current while
  // typing.
  connect(eStatementBalance_, &QLineEdit::textChanged, this, [this] { ReadBalance(); });
  connect(import, &QPushButton::clicked, this, [this] { ChooseStatementFile(); });
  connect(outstanding, &QPushButton::clicked, this, [this] { OpenOutstandingItems(); });
  connect(undo, &QPushButton::clicked, this, [this] { UndoLast(); });
  connect(reprint, &QPushButton::clicked, this, [this] { ChooseArchive(); });
  connect(btnLeave_, &QPushButton::clicked, this, [this] { Leave(); });
  connect(btnDone_, &QPushButton::clicked, this, [this] { Done(); });
  resize(1000, 640);
  // The first load runs only once all widgets exist, for whichever account the combo box starts
  // on.
  Reload();
}

TfrmReconcileBankAccount::~TfrmReconcileBankAccount() = default;

QLabel* TfrmReconcileBankAccount::Figure(const char* objectName) const {
  // Finds a figure label by its object name from kFigures, such as lDifference.
  return findChild<QLabel*>(QString::fromLatin1(objectName));
}

void TfrmReconcileBankAccount::ChooseAccount(int64_t handle) {
  // findData matches the handle stored with each entry; an unknown handle leaves the selection
  // unchanged.
  const int i = cbAccount_->findData(QVariant::fromValue<qlonglong>(handle));
  if (i >= 0) cbAccount_->setCurrentIndex(i);
}

void TfrmReconcileBankAccount::Reload() {
  // With nothing selected in the combo box, account 0 is passed to Load.
  const int64_t account =
      cbAccount_->currentIndex() < 0 ? 0 : cbAccount_->currentData().toLongLong();
  dm_->Load(account, FromQDate(deStatementDate_->date()));
  FillGrids();
}

void TfrmReconcileBankAccount::FillGrids() {
  // filling_ holds off the itemChanged handlers while items are replaced, so rebuilding the grids
  // does not tick items in the module.
  filling_ = true;
  for (const ReconSide side : {ReconSide::Deposits, ReconSide::Checks}) {
    QTableWidget* g = Grid(side);
    const auto& items = dm_->Items(side);
    g->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < static_cast<int>(items.size()); ++r) {
      const banking::ReconItem& i = items[static_cast<size_t>(r)];
      auto* tick = new QTableWidgetItem;
      tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      // The tick mirrors the module's state; this is the only user-checkable cell in a row.
      tick->setCheckState(i.ticked ? Qt::Checked : Qt::Unchecked);
      g->setItem(r, 0, tick);
      g->setItem(r, 1, Cell(ToQt(i.date.ToUs())));
      g->setItem(r, 2, Cell(ToQt(i.reference)));
      g->setItem(r, 3, Cell(ToQt(i.payee)));
      // Items marked in transit show "Outstanding item" in place of their memo.
      g->setItem(r, 4, Cell(ToQt(i.inTransit ? std::string("Outstanding item") : i.memo)));
      g->setItem(r, 5, Cell(ToQt(i.amount.Format()), true));
    }
  }
  filling_ = false;
  // Figures are redrawn once, after both grids are filled.
  ShowFigures();
}

void TfrmReconcileBankAccount::ShowFigures() {
  const banking::ReconFigures f = dm_->Figures();
  // Label i gets the figure named by kFigures[i]; the loop relies on figures_ matching that table
  // one to one.
  for (size_t i = 0; i < figures_.size(); ++i) figures_[i]->setText(Currency(f.*kFigures[i].field));
}

void TfrmReconcileBankAccount::ReadBalance() {
  // Text that does not parse sets a default Money as the statement balance instead of keeping the
  // previous value.
  const auto m = Money::Parse(FromQt(eStatementBalance_->text()));
  dm_->SetStatementBalance(m ? *m : Money());
  ShowFigures();
}

bool TfrmReconcileBankAccount::ImportStatement(const std::filesystem::path& file,
                                               const banking::CsvMapping& mapping) {
  Prompts& prompts = services_.GetPrompts();
  std::vector<banking::StatementLine> lines;
  try {
    // A StatementError while reading shows an error naming the file and returns false; no lines
    // are matched.
    lines = banking::ReadStatementFile(file, banking::StatementFormat::Auto, mapping);
  } catch (const banking::StatementError& e) {
    prompts.Error(file.filename().string() + ": " + e.what(), msg::kCaption);
    return false;
  }
  // Matching ticks the found items in the module, so the grids are refilled before the summary is
  // shown.
  const banking::StatementMatches result = banking::MatchStatement(*dm_, lines);
  FillGrids();
  // Example: 12 matched and 2 unmatched lines give "12 statement lines matched and ticked."
  // followed by "2 lines match nothing in the books:" and one line per unmatched entry with its
  // date, amount and payee.
  std::string text =
      Sprintf("%d statement lines matched and ticked.", static_cast<int>(result.matched.size()));
  if (!result.unmatched.empty()) {
    text += Sprintf("\n%d lines match nothing in the books:",
                    static_cast<int>(result.unmatched.size()));
    for (const banking::StatementLine& l : result.unmatched)
      text += "\n" + l.date.ToUs() + "  " + l.amount.Format() + "  " + l.payee;
  }
  prompts.Information(text, "Import Statement");
  return true;
}

void TfrmReconcileBankAccount::ChooseStatementFile() {
  const QString file = QFileDialog::getOpenFileName(
      this, QStringLiteral("Import Statement"), ToQt(services_.CompanyDirectory().string()),
      QStringLiteral("Bank statements (*.ofx *.qfx *.csv);;All files (*)"));
  // A cancelled file dialog gives an empty name, and nothing is imported.
  if (file.isEmpty()) return;
  banking::CsvMapping mapping;
  // Only files not ending in .ofx or .qfx, in any letter case, ask for the CSV columns; the others
  // are read with the default mapping.
  if (!file.endsWith(QStringLiteral(".ofx"), Qt::CaseInsensitive) &&
      !file.endsWith(QStringLiteral(".qfx"), Qt::CaseInsensitive)) {
    // The columns of a CSV statement: by heading or number.
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Statement Columns"));
    auto* f = new QFormLayout(&d);
    const auto edit = [&](const char* caption, const std::string& value) {
      auto* e = new QLineEdit(ToQt(value), &d);
      f->addRow(QString::fromLatin1(caption), e);
      return e;
    };
    // Date and amount start from the mapping's own values; the other columns start blank.
    QLineEdit* date = edit("Date column:", mapping.date);
    QLineEdit* amount = edit("Amount column:", mapping.amount);
    QLineEdit* debit = edit("Debit (money out) column:", {});
    QLineEdit* credit = edit("Credit (money in) column:", {});
    QLineEdit* reference = edit("Reference column:", {});
    QLineEdit* payee = edit("Payee column:", {});
    auto* header = new QCheckBox(QStringLiteral("First line holds the headings"), &d);
    header->setChecked(true);
    f->addRow(header);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &d);
    f->addRow(ok);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    // The dialog is accepted only through OK; closing it any other way abandons the import.
    if (d.exec() != QDialog::Accepted) return;
    mapping.date = FromQt(date->text());
    mapping.amount = FromQt(amount->text());
    mapping.debit = FromQt(debit->text());
    mapping.credit = FromQt(credit->text());
    mapping.reference = FromQt(reference->text());
    mapping.payee = FromQt(payee->text());
    mapping.header = header->isChecked();
  }
  ImportStatement(std::filesystem::path(file.toStdString()), mapping);
}

bool TfrmReconcileBankAccount::Done() {
  Prompts& prompts = services_.GetPrompts();
  // The balance text is read first so the last typed value counts even if editing never finished.
  ReadBalance();
  const banking::ReconAccount* account = dm_->CurrentAccount();
  if (!account) {
    prompts.Error(msg::kNoBankAccount, msg::kCaption);
    return false;
  }
  // The archive paths come from the company directory, the statement date and the account's list
  // text.
  const render::ReconciliationArchive paths =
      render::ArchivePaths(services_.CompanyDirectory(), dm_->StatementDate(), account->listText);
  std::shared_ptr<reports::Report> report;
  bool written = false;
  bool done = false;
  try {
    // The module calls this step while finishing; written records whether the archive has been
    // written yet.
    done = dm_->Finish([&] {
      report =
          reports::ReconciliationReport(render::ReconciliationData(*dm_, services_.CompanyName()));
      report->SetVersion(services_.Context().programVersion);
      render::WriteReconciliationArchive(*report, paths);
      written = true;
    });
  } catch (const Error& e) {
    // An Error after the archive was written removes it again, so a failed finish leaves no
    // archive behind.
    if (written) render::RemoveReconciliationArchive(paths);
    prompts.Error(e.what(), msg::kCaption);
    return false;
  }
  // Finish returned false without throwing; the window stays open.
  if (!done) {
    // A statement date before the last reconciliation goes back to that date.
    const Date last = dm_->LastReconciled();
    // Only a statement date earlier than a known last reconciliation is moved; setting it fires
    // dateChanged, which passes the date to the module and refills the grids.
    if (!last.IsEmpty() && dm_->StatementDate() < last) {
      deStatementDate_->setDate(ToQDate(last));
      deStatementDate_->setFocus();
    }
    return false;
  }
  // lastArchive_ keeps the PDF path of the archive just written.
  lastArchive_ = paths.pdf;
  prompts.Information(std::string(msg::kArchived) + "\n" + paths.pdf.string(), msg::kCaption);
  // The preview opens only when a report was built and is not empty.
  if (report && !report->IsEmpty()) ShowReportPreview(window(), report, prompts);
  // closingDone_ lets closeEvent accept without asking about unsaved changes.
  closingDone_ = true;
  CloseWindow();
  return true;
}

void TfrmReconcileBankAccount::Leave() {
  // Nothing changes unless the user answers Yes.
  if (!services_.GetPrompts().YesNo(msg::kExitSaved, msg::kCaption)) return;
  dm_->Leave();
  closingDone_ = true;
  CloseWindow();
}

void TfrmReconcileBankAccount::UndoLast() {
  // The grids are refilled only when the module reports an undo.
  if (dm_->UndoLast()) FillGrids();
}

QWidget* TfrmReconcileBankAccount::ReprintArchive(const std::filesystem::path& file) {
  reports::LaidOutReport layout;
  try {
    // Any Error while loading shows the invalid-archive message and returns null, with no window
    // opened.
    layout = reports::LoadLayoutArchive(file);
  } catch (const Error&) {
    services_.GetPrompts().Error(msg::kInvalidArchive, msg::kOpenArchive);
    return nullptr;
  }
  // The preview takes the loaded layout and is titled with the file name; ShowInWorkspace makes it
  // delete itself on close.
  auto* preview = new TfrmArchivePreview(std::move(layout), ToQt(file.filename().string()));
  ShowInWorkspace(this, preview);
  return preview;
}

void TfrmReconcileBankAccount::ChooseArchive() {
  const QString file = QFileDialog::getOpenFileName(
      this, ToQt(msg::kOpenArchive), ToQt(services_.CompanyDirectory().string()),
      QStringLiteral("Reconciliation archives (QXBR_*.RAF);;All files (*)"));
  // A cancelled dialog gives an empty name, and nothing is opened.
  if (!file.isEmpty()) ReprintArchive(std::filesystem::path(file.toStdString()));
}

void TfrmReconcileBankAccount::OpenOutstandingItems() {
  // Refused with the no-account message when the module has no current account.
  if (!dm_->CurrentAccount()) {
    services_.GetPrompts().Error(msg::kNoBankAccount, msg::kCaption);
    return;
  }
  TfrmInTransit dialog(services_, dm_->Account(), this);
  // exec blocks until the dialog closes.
  dialog.exec();
  // Re-applies the unchanged statement date before refilling, so the grids are rebuilt after any
  // changes made in the dialog.
  dm_->SetStatementDate(dm_->StatementDate());
  FillGrids();
}

void TfrmReconcileBankAccount::CloseWindow() {
  // Inside an MDI sub-window the sub-window itself is closed, so its frame goes with this widget.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfrmReconcileBankAccount::closeEvent(QCloseEvent* event) {
  // No question after Done or Leave, or when the module holds no changes.
  if (closingDone_ || !dm_->Modified()) {
    event->accept();
    return;
  }
  // Yes keeps the changes through Leave before closing; No closes without them; Cancel, or any
  // other answer, keeps the window open.
  switch (services_.GetPrompts().YesNoCancel(msg::kSaveQuestion, msg::kCaption)) {
    case Answer::Yes:
      dm_->Leave();
      event->accept();
      break;
    case Answer::No:
      event->accept();
      break;
    default:
      event->ignore();
  }
}

// --- TfrmInTransit ---

TfrmInTransit::TfrmInTransit(company::CompanyServices& services, int64_t account, QWidget* parent)
    : QDialog(parent), services_(services), dm_(services), account_(account) {
  // The module here is a value member built from services, and account_ fixes the account for the
  // dialog's lifetime.
  setObjectName(QStringLiteral("TfrmInTransit"));
  setWindowTitle(ToQt(msg::kInTransitCaption));
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  const QStringList heads = {QStringLiteral("Date"), QStringLiteral("Reference"),
                             QStringLiteral("Payee"), QStringLiteral("Amount")};
  // Tab 0 holds deposits in transit and tab 1 outstanding checks; Grid and CurrentType depend on
  // this order.
  grids_[0] = MakeGrid(pages_, "gridDepositsInTransit", heads);
  grids_[1] = MakeGrid(pages_, "gridOutstandingChecks", heads);
  pages_->addTab(grids_[0], QStringLiteral("&Deposits in Transit"));
  pages_->addTab(grids_[1], QStringLiteral("&Outstanding Checks"));
  layout->addWidget(pages_, 1);

  auto* form = new QFormLayout;
  deDate_ = new QDateEdit(QDate::currentDate(), this);
  deDate_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  deDate_->setCalendarPopup(true);
  eReference_ = new QLineEdit(this);
  eReference_->setMaxLength(15);
  ePayee_ = new QLineEdit(this);
  ePayee_->setMaxLength(25);
  eAmount_ = new QLineEdit(this);
  eAmount_->setAlignment(Qt::AlignRight);
  form->addRow(QStringLiteral("Da&te:"), deDate_);
  form->addRow(QStringLiteral("&Reference:"), eReference_);
  form->addRow(QStringLiteral("&Payee:"), ePayee_);
  form->addRow(QStringLiteral("A&mount:"), eAmount_);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  QPushButton* add = Button(this, "btnAdd", "&Add");
  QPushButton* save = Button(this, "btnSave", "&Save Changes");
  QPushButton* del = Button(this, "btnDelete", "D&elete");
  QPushButton* close = Button(this, "btnClose", "&Close");
  for (QPushButton* b : {add, save, del}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, [this] { AddItem(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveItem(); });
  connect(del, &QPushButton::clicked, this, [this] { DeleteItem(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Selecting a row in either grid copies that item into the edit fields.
  for (QTableWidget* g : grids_)
    connect(g, &QTableWidget::itemSelectionChanged, this, [this] { ShowChosen(); });
  resize(620, 460);
  // Fills both tabs before the dialog is shown.
  Refresh();
}

QTableWidget* TfrmInTransit::Grid(int type) const {
  // kInTransitCheck maps to the second grid; every other type maps to the first.
  return grids_[type == banking::kInTransitCheck ? 1 : 0];
}

int TfrmInTransit::CurrentType() const {
  return pages_->currentIndex() == 1 ? banking::kInTransitCheck : banking::kInTransitDeposit;
}

int64_t TfrmInTransit::ChosenHandle() const {
  QTableWidget* g = Grid(CurrentType());
  const int row = g->currentRow();
  // No current row, or a row without a date cell, gives handle 0.
  if (row < 0 || !g->item(row, 0)) return 0;
  // Refresh stored the item's handle in the date cell.
  return g->item(row, 0)->data(Qt::UserRole).toLongLong();
}

void TfrmInTransit::Refresh() {
  for (const int type : {banking::kInTransitDeposit, banking::kInTransitCheck}) {
    QTableWidget* g = Grid(type);
    const auto items = dm_.OpenItems(account_, type);
    g->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < static_cast<int>(items.size()); ++r) {
      const banking::InTransitItem& i = items[static_cast<size_t>(r)];
      QTableWidgetItem* date = Cell(ToQt(i.date.ToUs()));
      // The row's handle rides on its date cell so ChosenHandle can find the item without a
      // separate list.
      date->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(i.handle));
      g->setItem(r, 0, date);
      g->setItem(r, 1, Cell(ToQt(i.reference)));
      g->setItem(r, 2, Cell(ToQt(i.payee)));
      g->setItem(r, 3, Cell(ToQt(i.amount.Format()), true));
    }
    // Columns are sized to their contents first, then the payee column stretches to fill the rest.
    g->resizeColumnsToContents();
    g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  }
}

void TfrmInTransit::ShowChosen() {
  const auto item = dm_.Item(ChosenHandle());
  // When the module returns no item for the handle, the fields keep what they showed.
  if (!item) return;
  deDate_->setDate(ToQDate(item->date));
  eReference_->setText(ToQt(item->reference));
  ePayee_->setText(ToQt(item->payee));
  eAmount_->setText(ToQt(item->amount.Format(Money::Style::Plain)));
}

bool TfrmInTransit::ReadFields(banking::InTransitItem& item) {
  const std::string amount = FromQt(eAmount_->text());
  const EnteredAmount a = ParseEnteredAmount(amount);
  // On a bad amount the message comes from EnteredAmountMessage, focus moves to the amount field,
  // and item is left untouched.
  if (!a.amount) {
    services_.GetPrompts().Error("Amount: " + EnteredAmountMessage(a.problem, "Amount", amount),
                                 msg::kInTransitCaption);
    eAmount_->setFocus();
    return false;
  }
  // Type and handle are not set here; AddItem sets the type, and SaveItem keeps those of the item
  // it loaded.
  item.account = account_;
  item.date = FromQDate(deDate_->date());
  item.reference = FromQt(eReference_->text());
  item.payee = FromQt(ePayee_->text());
  item.amount = *a.amount;
  return true;
}

bool TfrmInTransit::AddItem() {
  banking::InTransitItem item;
  // The new item's type follows the tab in front.
  item.type = CurrentType();
  // Refresh runs only when reading the fields and the module's Add both succeed.
  if (!ReadFields(item) || !dm_.Add(item)) return false;
  Refresh();
  return true;
}

bool TfrmInTransit::SaveItem() {
  // Starts from the stored item so fields the form does not show are kept.
  auto item = dm_.Item(ChosenHandle());
  if (!item) return false;
  if (!ReadFields(*item) || !dm_.Edit(*item)) return false;
  Refresh();
  return true;
}

bool TfrmInTransit::DeleteItem() {
  const int64_t h = ChosenHandle();
  // Nothing chosen (handle 0) or a refused delete returns false without refreshing.
  if (h == 0 || !dm_.Delete(h)) return false;
  Refresh();
  return true;
}

// --- TfrmArchivePreview ---

TfrmArchivePreview::TfrmArchivePreview(reports::LaidOutReport layout, const QString& title,
                                       QWidget* parent)
    : QWidget(parent), layout_(std::move(layout)) {
  setObjectName(QStringLiteral("TfrmArchivePreview"));
  setWindowTitle(title);
  resize(620, 800);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  QPushButton* prior = Button(this, "btnPrior", "&Prior Page");
  QPushButton* next = Button(this, "btnNext", "&Next Page");
  QPushButton* print = Button(this, "btnPrint", "&Print...");
  pageLabel_ = new QLabel(this);
  for (QWidget* w : {static_cast<QWidget*>(prior), static_cast<QWidget*>(next),
                     static_cast<QWidget*>(pageLabel_), static_cast<QWidget*>(print)})
    bar->addWidget(w);
  bar->addStretch();
  v->addLayout(bar);
  auto* scroll = new QScrollArea(this);
  scroll->setAlignment(Qt::AlignHCenter);
  scroll->setBackgroundRole(QPalette::Dark);
  pageView_ = new QLabel(scroll);
  pageView_->setObjectName(QStringLiteral("pageView"));
  scroll->setWidget(pageView_);
  v->addWidget(scroll, 1);
  connect(prior, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(next, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  // Shows the first page, or "No pages" for an empty archive.
  ShowPage(1);
}

void TfrmArchivePreview::ShowPage(int number) {
  // Checked before clamping, since an empty archive has no page range.
  if (layout_.pages.empty()) {
    pageLabel_->setText(QStringLiteral("No pages"));
    return;
  }
  // Page numbers are clamped to 1 through PageCount: with three pages, ShowPage(4) shows page 3
  // and ShowPage(0) page 1, so Prior and Next stop at the ends.
  page_ = std::clamp(number, 1, PageCount());
  // The renderer takes a zero-based index, hence page_ - 1, and draws at scale 2.5.
  const QImage image = render::RenderPageImage(layout_, page_ - 1, 2.5);
  pageView_->setPixmap(QPixmap::fromImage(image));
  // The label is sized to the image so the scroll area can scroll across the whole page.
  pageView_->resize(image.size());
  pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(page_).arg(PageCount()));
}

void TfrmArchivePreview::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // Cancelling the print dialog prints nothing.
  if (dialog.exec() != QDialog::Accepted) return;
  render::PrintPages(layout_, printer);
}

// --- Commands ---

void RegisterReconciliationCommands(CommandRegistry& r) {
  // Registers Bank Reconciliation in the activities menu; the command does nothing without an open
  // company.
  r.Add({.id = "BankReconciliation1",
         .menu = std::string(shell::kMenuActivities),
         .caption = "&Bank Reconciliation",
         .order = 10,
         .task = "Bank Reconciliation"},
        [](TfrmMirabookMain& w) {
          if (!w.Services().CompanyOpen()) return;
          try {
            // An Error thrown while the window is being made is shown in a prompt instead of
            // escaping the command.
            w.OpenChild(QStringLiteral("BankReconciliation1"),
                        [&w]() -> QWidget* { return new TfrmReconcileBankAccount(w.Services()); });
          } catch (const Error& e) {
            w.GetPrompts().Error(e.what(), msg::kCaption);
          }
        });
  // Books last opened by an older program get the clearing fields before any screen opens.
  r.AddStartupStep([](TfrmMirabookMain& w) { banking::RunReconciliationStartup(w.Services()); });
}

}  // namespace mb::ui
