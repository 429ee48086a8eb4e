/*
 * Builds two opening-balance windows over their data modules. The entry window shows the module's
 * grid through a DatasetModel and posts each typed amount. It redraws the totals label whenever
 * the module reports a change, and hides its edit buttons once the module is locked. The
 * reconciliation window stacks a summary page and a drill-down page over one module; UpdateButtons
 * derives every button's enabled state from the current page, the busy flag and the module's lock
 * state, and runs after each step that changes them. Both windows clear the callbacks they gave
 * their module in their destructors.
 */
#include "ui/banking/opening_balances_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/errors.h"
#include "render/qt_string.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"

namespace mb::ui {

namespace msg = banking::opening_messages;

namespace {

// Makes a push button with a style icon and an object name, so callers and lookups can find it by
// that name.
QPushButton* Button(QWidget* parent, const char* objectName, const QString& caption,
                    QStyle::StandardPixmap icon) {
  auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
  b->setObjectName(QString::fromLatin1(objectName));
  return b;
}

// A busy cursor for the length of a write.
class BusyCursor {
 public:
  // Sets the wait cursor on construction and restores it on destruction, so the cursor comes back
  // even when the guarded call throws.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  // Copying is forbidden so each override is restored exactly once.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// ---------------------------------------------------------------- Enter Opening Balances

TfrmEnterOpeningBalances::TfrmEnterOpeningBalances(company::CompanyServices& services,
                                                   QWidget* parent)
    : QWidget(parent), dm_(std::make_unique<banking::TdmEnterOpeningBalances>(services)) {
  setObjectName(QStringLiteral("TfrmEnterOpeningBalances"));
  setWindowTitle(ToQt(msg::kEnterCaption));
  // Loads before any widget is built, because the heading text and the grid dataset used below
  // come from the loaded module.
  dm_->Load();

  auto* layout = new QVBoxLayout(this);
  heading_ = new QLabel(ToQt(dm_->Heading()), this);
  heading_->setObjectName(QStringLiteral("lblHeading"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  layout->addWidget(heading_);

  // Account number and name are read-only; only the debit and credit columns can be edited.
  model_ = new DatasetModel(dm_->Grid(),
                            {{.field = "AccountNumber", .width = 120, .readOnly = true},
                             {.field = "AccountName", .readOnly = true},
                             {.field = "DebitAmount", .width = 120},
                             {.field = "CreditAmount", .width = 120}},
                            this);
  // Errors from the model, and from every handler below that reuses onError, go to the company's
  // error prompt.
  model_->onError = [&services](const std::string& m) { services.GetPrompts().Error(m); };
  grid_ = new DatasetGrid(this);
  grid_->setObjectName(QStringLiteral("grdBalances"));
  grid_->SetModel(model_);
  // No row can be appended from the grid; the rows are those the module loaded.
  grid_->allowAppend = false;
  // Column 1, the account name, takes the spare width.
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grid_->onDeleteRow = [this] { DeleteCurrentAccount(); };
  layout->addWidget(grid_, 1);
  // Every typed amount is posted at once so the totals follow it.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    // Posting is deferred to the next event-loop pass so it does not run inside the model's own
    // dataChanged emission. A failed post cancels the edit and reports the error through onError.
    QTimer::singleShot(0, this, [this] {
      try {
        if (dm_->Grid().Editing()) dm_->Grid().Post();
      } catch (const Error& e) {
        dm_->Grid().Cancel();
        model_->onError(e.what());
      }
    });
  });

  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("lblTotals"));
  totals_->setAlignment(Qt::AlignRight);
  layout->addWidget(totals_);
  // The module calls back whenever its totals change, so the label follows posts and deletes
  // without each handler redrawing it.
  dm_->onTotalsChanged = [this] { ShowTotals(); };
  ShowTotals();

  auto* buttons = new QHBoxLayout;
  btnSave_ = Button(this, "btnSave", QStringLiteral("&Save"), QStyle::SP_DialogSaveButton);
  btnCancel_ = Button(this, "btnCancel", QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton);
  btnLock_ = Button(this, "btnLock", QStringLiteral("&Lock Opening Balances"),
                    QStyle::SP_DialogApplyButton);
  btnClose_ = Button(this, "btnClose", QStringLiteral("&Close"), QStyle::SP_DialogCloseButton);
  // Save, Cancel and Lock sit on the left; the stretch pushes Close to the right.
  for (auto* b : {btnSave_, btnCancel_, btnLock_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmEnterOpeningBalances::Save);
  connect(btnCancel_, &QPushButton::clicked, this, &TfrmEnterOpeningBalances::CancelChanges);
  connect(btnLock_, &QPushButton::clicked, this, &TfrmEnterOpeningBalances::Lock);
  // When embedded (a parent exists and this widget is not its own window), the close goes to the
  // enclosing frame, such as an MDI sub-window or the modal dialog, so the frame is not left
  // empty.
  connect(btnClose_, &QPushButton::clicked, this, [this] {
    // Inside a child window or a dialog: close that.
    if (QWidget* frame = parentWidget(); frame && !isWindow())
      frame->close();
    else
      close();
  });
  // Runs only after the buttons and grid exist, because it changes their visibility and edit
  // triggers.
  ApplyLock();
  resize(640, 480);
  grid_->setFocus();
}

// Clears the callback so the module, destroyed after this body, cannot call ShowTotals on a window
// being torn down.
TfrmEnterOpeningBalances::~TfrmEnterOpeningBalances() { dm_->onTotalsChanged = nullptr; }

// Rebuilds the whole label from the module's three figures; the Difference part shows
// RunningBalance.
void TfrmEnterOpeningBalances::ShowTotals() {
  totals_->setText(ToQt("Total Debits: " + dm_->TotalDebits().Format() +
                        "    Total Credits: " + dm_->TotalCredits().Format() +
                        "    Difference: " + dm_->RunningBalance().Format()));
}

// Reads the state from the module each time, so the result is right after a failed lock as well as
// a successful one.
void TfrmEnterOpeningBalances::ApplyLock() {
  const bool locked = dm_->Locked();
  btnSave_->setVisible(!locked);
  btnCancel_->setVisible(!locked);
  btnLock_->setVisible(!locked);
  grid_->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::AllEditTriggers);
}

void TfrmEnterOpeningBalances::Save() {
  try {
    // The cursor guard ends before the catch block runs, so the error prompt appears with the
    // normal cursor.
    BusyCursor busy;
    dm_->Save();
  } catch (const Error& e) {
    model_->onError(e.what());
  }
}

void TfrmEnterOpeningBalances::CancelChanges() {
  // Totals are redrawn directly after the module discards the changes.
  dm_->Cancel();
  ShowTotals();
}

void TfrmEnterOpeningBalances::Lock() {
  try {
    dm_->Lock();
  } catch (const Error& e) {
    model_->onError(e.what());
  }
  // Runs after the try whether or not Lock threw, so the buttons follow whatever lock state the
  // module now reports.
  ApplyLock();
}

void TfrmEnterOpeningBalances::DeleteCurrentAccount() {
  auto& g = dm_->Grid();
  // An empty grid has no current record whose key could be read.
  if (g.RecordCount() == 0) return;
  try {
    // CheckBrowseMode runs before the key is read; an Error from it or from DeleteAccount is shown
    // through onError and nothing else happens.
    g.CheckBrowseMode();
    dm_->DeleteAccount(g.FieldByName("KAccountNumber").AsInteger());
  } catch (const Error& e) {
    model_->onError(e.what());
  }
}

// ---------------------------------------------------------------- reconciliation

TfrmReconcileOpeningBalances::TfrmReconcileOpeningBalances(company::CompanyServices& services,
                                                           banking::OpeningKind kind,
                                                           QWidget* parent)
    : QWidget(parent), dm_(std::make_unique<banking::TdmReconcileOpeningBalances>(services, kind)) {
  // The object name tells the receivables window from the vendor one.
  setObjectName(kind == banking::OpeningKind::Receivables
                    ? QStringLiteral("TfrmReconcileReceivableOpeningBalances")
                    : QStringLiteral("TfrmReconcileVendorOpeningBalances"));
  setWindowTitle(ToQt(dm_->Caption()));
  // Loads before the summary and drill-down models are built over the module's datasets.
  dm_->Load();

  auto* layout = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_, 1);

  auto* summaryPage = new QWidget(pages_);
  auto* summaryLayout = new QVBoxLayout(summaryPage);
  auto* summaryTitle = new QLabel(QStringLiteral("Summary"), summaryPage);
  summaryLayout->addWidget(summaryTitle);
  // All four summary columns are read-only; this page only displays the module's comparison.
  summaryModel_ = new DatasetModel(dm_->Summary(),
                                   {{.field = "AccountNumber", .readOnly = true},
                                    {.field = "GLBalance", .width = 120, .readOnly = true},
                                    {.field = "CVBalance", .width = 120, .readOnly = true},
                                    {.field = "OverUnder", .width = 120, .readOnly = true}},
                                   this);
  summary_ = new DatasetGrid(summaryPage);
  summary_->setObjectName(QStringLiteral("grdSummary"));
  summary_->SetModel(summaryModel_);
  summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summary_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  summaryLayout->addWidget(summary_);
  pages_->addWidget(summaryPage);
  // Double-clicking a summary row does the same as the Drill Down button.
  connect(summary_, &QTableView::doubleClicked, this, [this] { DrillDown(); });

  auto* drillPage = new QWidget(pages_);
  auto* drillLayout = new QVBoxLayout(drillPage);
  drillHeading_ = new QLabel(drillPage);
  drillHeading_->setObjectName(QStringLiteral("lblDrillDown"));
  drillLayout->addWidget(drillHeading_);
  // This dataset is filled by DrillDownOn; until a drill-down runs, the page shows whatever it
  // holds after Load.
  drillModel_ = new DatasetModel(dm_->DrillDown(),
                                 {{.field = "Number", .width = 90, .readOnly = true},
                                  {.field = "Name", .readOnly = true},
                                  {.field = "AccountNumber", .width = 120, .readOnly = true},
                                  {.field = "OpeningBalance", .width = 120, .readOnly = true}},
                                 this);
  drillDown_ = new DatasetGrid(drillPage);
  drillDown_->setObjectName(QStringLiteral("grdDrillDown"));
  drillDown_->SetModel(drillModel_);
  drillDown_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  drillDown_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  drillLayout->addWidget(drillDown_);
  // Page 0 is the summary and page 1 the drill-down; UpdateButtons, DrillDown and ReturnToSummary
  // rely on this order.
  pages_->addWidget(drillPage);

  auto* buttons = new QHBoxLayout;
  btnDrillDown_ = Button(this, "btnDrillDown", QStringLiteral("&Drill Down"),
                         QStyle::SP_FileDialogDetailedView);
  btnReturn_ =
      Button(this, "btnReturn", QStringLiteral("&Return to Summary"), QStyle::SP_ArrowBack);
  btnLock_ = Button(this, "btnLock", QStringLiteral("&Lock Opening Balances"),
                    QStyle::SP_DialogApplyButton);
  btnClose_ = Button(this, "btnClose", QStringLiteral("&Close"), QStyle::SP_DialogCloseButton);
  for (auto* b : {btnDrillDown_, btnReturn_, btnLock_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);
  connect(btnDrillDown_, &QPushButton::clicked, this, &TfrmReconcileOpeningBalances::DrillDown);
  connect(btnReturn_, &QPushButton::clicked, this, &TfrmReconcileOpeningBalances::ReturnToSummary);
  connect(btnLock_, &QPushButton::clicked, this, &TfrmReconcileOpeningBalances::Lock);
  connect(btnClose_, &QPushButton::clicked, this, [this] {
    if (QWidget* frame = parentWidget(); frame && !isWindow())
      frame->close();
    else
      close();
  });

  // The hidden command that enables the lock whatever the balances.
  forceLock_ = new QAction(QStringLiteral("ForceLock"), this);
  forceLock_->setObjectName(QStringLiteral("ForceLock"));
  forceLock_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F8")));
  // The shortcut works only while focus is inside this window or its children, because the action
  // is added to this widget.
  forceLock_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(forceLock_);
  // After the module's forced lock the buttons are recomputed, since CanLock or LockedHere may now
  // give a different answer.
  connect(forceLock_, &QAction::triggered, this, [this] {
    dm_->ForceLock();
    UpdateButtons();
  });

  // The module calls back on locking, so the Lock button turns off as soon as the lock takes.
  dm_->onLocked = [this] { UpdateButtons(); };
  UpdateButtons();
  resize(620, 400);
  summary_->setFocus();
}

// Clears the callback before the module, a member, is destroyed after this body.
TfrmReconcileOpeningBalances::~TfrmReconcileOpeningBalances() { dm_->onLocked = nullptr; }

// Example: on the summary page, not busy, with three summary records, Drill Down is enabled and
// Return disabled; Lock is enabled only if the module can lock and is not already locked here.
// While busy_ is set, all four buttons are disabled.
void TfrmReconcileOpeningBalances::UpdateButtons() {
  const bool onSummary = pages_->currentIndex() == 0;
  btnDrillDown_->setEnabled(!busy_ && onSummary && dm_->Summary().RecordCount() > 0);
  btnReturn_->setEnabled(!busy_ && !onSummary);
  btnLock_->setEnabled(!busy_ && !dm_->LockedHere() && dm_->CanLock());
  btnClose_->setEnabled(!busy_);
}

void TfrmReconcileOpeningBalances::DrillDown() {
  auto& s = dm_->Summary();
  // An empty summary has nothing to drill into, so the page stays as it is.
  if (s.RecordCount() == 0) return;
  // The hAccountNumber of the current summary record picks the account whose names fill the
  // drill-down dataset and heading.
  const int64_t account = s.FieldByName("hAccountNumber").AsInteger();
  dm_->DrillDownOn(account);
  drillHeading_->setText(ToQt(dm_->DrillDownCaption(account)));
  pages_->setCurrentIndex(1);
  drillDown_->setFocus();
  // Buttons are recomputed last because the page index has just changed.
  UpdateButtons();
}

void TfrmReconcileOpeningBalances::ReturnToSummary() {
  pages_->setCurrentIndex(0);
  summary_->setFocus();
  UpdateButtons();
}

void TfrmReconcileOpeningBalances::Lock() {
  // busy_ is set and the buttons refreshed before the lock, so none of them, Close included, can
  // be clicked while it runs.
  busy_ = true;
  UpdateButtons();
  {
    BusyCursor busy;
    dm_->Lock();
  }
  busy_ = false;
  UpdateButtons();
}

// Closing is refused while a lock is running or while the module reports that it cannot close.
void TfrmReconcileOpeningBalances::closeEvent(QCloseEvent* event) {
  if (busy_ || !dm_->CanClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace mb::ui
