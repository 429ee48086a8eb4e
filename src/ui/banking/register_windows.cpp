/*
 * Builds the two register windows: the control register, which lists the lines of one account and
 * filters them by name, dates, type and reference, and the journal register, with one tab of
 * journal entries and one of fund balancing lines under a shared text filter. Each window owns its
 * data module, and the table models read rows straight from it without copying, so every change to
 * the module must be followed by a model Reset or by Refreshed. Enter or a double click on a row
 * hands that line to the shared dispatcher. Printing asks for a date range, checks it with the
 * module, builds a report and shows it in the preview; most calls into the modules catch
 * std::exception and show its text through the prompts.
 */
#include "ui/banking/register_windows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/format.h"
#include "reports/register_reports.h"
#include "ui/reports/report_preview.h"

namespace mb::ui {

namespace {

namespace rmsg = banking::register_messages;
namespace jmsg = banking::journal_register_messages;
using banking::JournalRegisterTab;

// The length is passed explicitly, so string_views that are not null-terminated convert correctly.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }
// A zero amount gives an empty cell instead of a formatted zero; the balance column does not use
// this and shows zero balances.
QString MoneyText(Money m) { return m.Raw() == 0 ? QString() : Q(m.Format()); }

// The pause after a change of the name before the register is filtered, so that scrolling
// through the names does not refilter at every step.
constexpr int kNamePauseMs = 400;
// The narrowest the register window becomes.
constexpr int kMinimumRegisterWidth = 674;

// Grids are read-only with single whole-row selection; Tab leaves the grid instead of moving
// between cells, and rows are the font height plus 6 pixels.
QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->setVisible(false);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// Rows outside the model, such as -1 from an empty model, are ignored, so callers may pass a
// last-row or current index without checking it first.
void SelectRow(QTableView* grid, int row) {
  if (row < 0 || row >= grid->model()->rowCount()) return;
  const QModelIndex i = grid->model()->index(row, 0);
  grid->setCurrentIndex(i);
  grid->scrollTo(i);
}

// Both the main Return key and the keypad Enter key count as Enter.
bool IsEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Text that does not parse, including empty text, yields a default-constructed Date instead of
// failing.
Date ParseDateText(const QString& text) {
  auto d = Date::Parse(S(text.trimmed()));
  return d ? *d : Date();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Models

int RegisterLinesModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no children, and only the lines the module currently shows after filtering, not
  // all of them.
  return parent.isValid() ? 0 : dm_.ShownCount();
}
int RegisterLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count;
}
// The empty reset makes the view ask rowCount and data again after the data module has changed
// underneath the model.
void RegisterLinesModel::Reset() {
  beginResetModel();
  endResetModel();
}

QVariant RegisterLinesModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The order of these headings must match the column enum that data() switches on.
  static const char* kHeads[] = {"Date",  "Reference", "Type",    "Name",    "Account",
                                 "Debit", "Credit",    "Balance", "Cleared", "Memo"};
  return section >= 0 && section < Count ? QString::fromLatin1(kHeads[section]) : QVariant();
}

QVariant RegisterLinesModel::data(const QModelIndex& index, int role) const {
  // A row beyond ShownCount is answered with nothing, covering a view that asks before the model
  // has been reset.
  if (!index.isValid() || index.row() >= dm_.ShownCount()) return {};
  const banking::RegisterLine& l = dm_.Shown(index.row());
  if (role == Qt::TextAlignmentRole) {
    const int c = index.column();
    if (c == Debit || c == Credit || c == Balance) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (c == Cleared) return int(Qt::AlignCenter);
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Date:
      return Q(l.dateOfTransaction.ToUs());
    case Reference:
      return Q(l.reference);
    case Type:
      return Q(l.transType);
    case Name:
      return Q(l.displayName);
    case Offset:
      return Q(l.offsetAccount);
    case Debit:
      return MoneyText(l.debitAmount);
    case Credit:
      return MoneyText(l.creditAmount);
    case Balance:
      // Unlike debit and credit, the running balance is always formatted, zero included.
      return Q(l.runningBalance.Format());
    case Cleared:
      return l.isCleared ? QStringLiteral("X") : QString();
    case Memo:
      return Q(l.memo);
  }
  return {};
}

int JournalLinesModel::rowCount(const QModelIndex& parent) const {
  // Each journal model is bound to one tab and counts only the lines shown on that tab.
  return parent.isValid() ? 0 : dm_.ShownCount(tab_);
}
int JournalLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 5;
}
void JournalLinesModel::Reset() {
  beginResetModel();
  endResetModel();
}

QVariant JournalLinesModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Five columns fixed here, matching the literal 5 used by columnCount and the cases in data().
  static const char* kHeads[] = {"Date", "Reference", "Debit", "Credit", "Memo"};
  return section >= 0 && section < 5 ? QString::fromLatin1(kHeads[section]) : QVariant();
}

QVariant JournalLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= dm_.ShownCount(tab_)) return {};
  const banking::JournalRegisterLine& l = dm_.Shown(tab_, index.row());
  if (role == Qt::TextAlignmentRole)
    return index.column() == 2 || index.column() == 3
               ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
               : QVariant();
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return Q(l.dateOfTransaction.ToUs());
    case 1:
      return Q(l.reference);
    case 2:
      return MoneyText(l.debitAmount);
    case 3:
      return MoneyText(l.creditAmount);
    case 4:
      return Q(l.memo);
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Print range

PrintRegisterDialog::PrintRegisterDialog(const QString& caption, Date from, Date to,
                                         QWidget* parent)
    : QDialog(parent),
      from_(new QLineEdit(Q(from.ToUs()), this)),
      to_(new QLineEdit(Q(to.ToUs()), this)) {
  setWindowTitle(caption);
  from_->setObjectName(QStringLiteral("eFrom"));
  to_->setObjectName(QStringLiteral("eTo"));
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("&From:"), from_);
  form->addRow(QStringLiteral("&To:"), to_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

Date PrintRegisterDialog::FromDate() const { return ParseDateText(from_->text()); }
Date PrintRegisterDialog::ToDate() const { return ParseDateText(to_->text()); }

// from and to are in and out: they prefill the dialog and are overwritten only when it is
// accepted; Cancel leaves them unchanged and returns false.
bool AskPrintRange(const QString& caption, Date& from, Date& to, QWidget* parent) {
  PrintRegisterDialog dialog(caption, from, to, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  from = dialog.FromDate();
  to = dialog.ToDate();
  return true;
}

// ---------------------------------------------------------------------------------------
// Control register

TfrmRegister::TfrmRegister(company::CompanyServices& services, banking::TIntfForms& forms,
                           Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      services_(services),
      forms_(forms),
      prompts_(prompts),
      dm_(std::make_unique<banking::TdmRegister>(services)),
      model_(new RegisterLinesModel(*dm_, this)),
      account_(new QComboBox(this)),
      mode_(new QLabel(this)),
      name_(new QComboBox(this)),
      namePause_(new QTimer(this)),
      from_(new QLineEdit(this)),
      to_(new QLineEdit(this)),
      type_(new QComboBox(this)),
      reference_(new QLineEdit(this)),
      grid_(MakeGrid(this, model_)) {
  setObjectName(QStringLiteral("TfrmRegister"));
  setWindowTitle(Q(dm_->Caption()));
  setMinimumWidth(kMinimumRegisterWidth);
  account_->setObjectName(QStringLiteral("cbAccount"));
  // Editable with NoInsert: typed text is resolved to an existing account by LoadChosenAccount and
  // never adds an entry to the list.
  account_->setEditable(true);
  account_->setInsertPolicy(QComboBox::NoInsert);
  // The event filter loads the account on Enter and on focus-out, so a typed account is loaded
  // without choosing it from the list.
  account_->installEventFilter(this);
  account_->setContextMenuPolicy(Qt::CustomContextMenu);
  name_->setObjectName(QStringLiteral("cbName"));
  from_->setObjectName(QStringLiteral("eStartDate"));
  to_->setObjectName(QStringLiteral("eEndDate"));
  from_->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
  to_->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
  type_->setObjectName(QStringLiteral("cbType"));
  reference_->setObjectName(QStringLiteral("eReference"));
  grid_->setObjectName(QStringLiteral("grdRegister"));
  grid_->installEventFilter(this);

  auto* accountRow = new QHBoxLayout;
  auto* accountLabel = new QLabel(QStringLiteral("&Account:"), this);
  accountLabel->setBuddy(account_);
  accountRow->addWidget(accountLabel);
  accountRow->addWidget(account_, 1);
  accountRow->addWidget(mode_);
  auto* nameLabel = new QLabel(QStringLiteral("For &Name: "), this);
  nameLabel->setBuddy(name_);
  accountRow->addWidget(nameLabel);
  accountRow->addWidget(name_, 1);

  auto* filterRow = new QHBoxLayout;
  auto addField = [&](const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(w);
    filterRow->addWidget(l);
    filterRow->addWidget(w);
  };
  addField(QStringLiteral("&Start:"), from_);
  addField(QStringLiteral("&End:"), to_);
  addField(QStringLiteral("T&ype:"), type_);
  addField(QStringLiteral("R&eference:"), reference_);
  auto* filter = new QPushButton(QStringLiteral("&Filter"), this);
  filter->setObjectName(QStringLiteral("btnFilter"));
  auto* clear = new QPushButton(QStringLiteral("C&lear"), this);
  clear->setObjectName(QStringLiteral("btnClear"));
  filterRow->addWidget(filter);
  filterRow->addWidget(clear);
  filterRow->addStretch();

  auto* buttons = new QHBoxLayout;
  auto* showAll = new QPushButton(this);
  showAll->setObjectName(QStringLiteral("btnShowAll"));
  showAll->setText(QStringLiteral("Show &All Accounts"));
  auto* print = new QPushButton(QStringLiteral("&Print"), this);
  print->setObjectName(QStringLiteral("btnPrint"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(showAll);
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(accountRow);
  layout->addLayout(filterRow);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);

  // The empty first entry carries 0 and is the one Clear returns to; every other entry carries its
  // journal class, which Filter passes to the module.
  type_->addItem(QString(), 0);
  for (const auto& t : banking::RegisterTypeChoices())
    type_->addItem(Q(t.text), QVariant::fromValue<qlonglong>(t.journalClass));
  for (const banking::RegisterName& n : dm_->Names()) {
    // An entry with handle -1 is shown by name alone; the others get their type text in
    // parentheses.
    const QString text =
        n.handle == -1 ? Q(n.name) : Q(n.name) + QStringLiteral("  (") + Q(n.typeText) + ')';
    name_->addItem(text, QVariant::fromValue<qlonglong>(n.handle));
  }
  FillAccounts();

  // Each change of name restarts this single-shot timer, so only the name still chosen 400 ms
  // after the last change is applied; three arrow presses 100 ms apart refilter once, 400 ms after
  // the third.
  namePause_->setSingleShot(true);
  namePause_->setInterval(kNamePauseMs);
  connect(namePause_, &QTimer::timeout, this, &TfrmRegister::ApplyNameNow);
  connect(name_, &QComboBox::currentIndexChanged, this, [this] { namePause_->start(); });
  // activated fires only on a user choice, so the rebuilding of the list in FillAccounts does not
  // load an account.
  connect(account_, &QComboBox::activated, this, [this] { LoadChosenAccount(); });
  connect(filter, &QPushButton::clicked, this, &TfrmRegister::Filter);
  connect(clear, &QPushButton::clicked, this, &TfrmRegister::Clear);
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  // Inside an MDI sub-window the frame is closed, not only this widget within it.
  connect(close, &QPushButton::clicked, this, [this] {
    if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
      parentWidget()->close();
    else
      this->close();
  });
  // Toggles the list mode; afterwards the caption names the mode the next click will switch to.
  connect(showAll, &QPushButton::clicked, this, [this, showAll] {
    ShowAllAccounts(!dm_->ShowAll());
    showAll->setText(dm_->ShowAll() ? QStringLiteral("Show &Control Accounts")
                                    : QStringLiteral("Show &All Accounts"));
  });
  connect(account_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    // Unlike the button, these set the mode directly; the button caption is not updated here.
    menu.addAction(QStringLiteral("ShowAll"), this, [this] { ShowAllAccounts(true); });
    menu.addAction(QStringLiteral("ShowControl"), this, [this] { ShowAllAccounts(false); });
    menu.exec(account_->mapToGlobal(at));
  });
  connect(grid_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { OpenRow(i.row()); });
  // The current row is kept in the module so Refreshed can select it again after a reset.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { dm_->SetCurrent(i.row()); });
  resize(900, 480);
}

TfrmRegister::~TfrmRegister() = default;

void TfrmRegister::FillAccounts() {
  // Signals are blocked while the list is cleared and refilled, so the rebuilding does not reach
  // the box's connections.
  const QSignalBlocker block(account_);
  const int64_t current = dm_->Account();
  account_->clear();
  // The loaded account stays chosen if it is in the new list; otherwise the box is left with no
  // entry and blank text, while the module keeps its account.
  int keep = -1;
  for (const banking::RegisterAccount& a : dm_->Accounts()) {
    if (a.handle == current) keep = account_->count();
    account_->addItem(Q(a.listText), QVariant::fromValue<qlonglong>(a.handle));
  }
  account_->setCurrentIndex(keep);
  if (keep < 0) account_->setEditText(QString());
  mode_->setText(Q(dm_->AccountListMode()));
}

void TfrmRegister::ShowAllAccounts(bool all) {
  dm_->SetShowAll(all);
  FillAccounts();
}

void TfrmRegister::LoadChosenAccount() {
  int i = account_->currentIndex();
  // A typed text picks the first account it begins.
  if (i < 0 || account_->itemText(i) != account_->currentText()) {
    const QString typed = account_->currentText().trimmed();
    if (typed.isEmpty()) return;
    i = account_->findText(typed, Qt::MatchStartsWith);
    if (i < 0) return;
    account_->setCurrentIndex(i);
  }
  const int64_t handle = account_->itemData(i).toLongLong();
  // The same account with lines already loaded is not reloaded, so Enter followed by focus-out
  // loads once; an account with no lines is loaded again each time.
  if (handle == dm_->Account() && !dm_->AllLines().empty()) return;
  try {
    if (dm_->Load(handle)) Refreshed();
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
}

// Returns whether the module now holds that account: false when the handle is not in the box's
// current list, or when loading did not switch to it.
bool TfrmRegister::ShowAccount(int64_t handle) {
  const int i = account_->findData(QVariant::fromValue<qlonglong>(handle));
  if (i < 0) return false;
  account_->setCurrentIndex(i);
  LoadChosenAccount();
  return dm_->Account() == handle;
}

// Resets the model and copies the caption to the MDI frame too, since the frame shows its own
// title rather than the inner widget's.
void TfrmRegister::Refreshed() {
  model_->Reset();
  setWindowTitle(Q(dm_->Caption()));
  if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
    parentWidget()->setWindowTitle(windowTitle());
  grid_->resizeColumnsToContents();
  SelectRow(grid_, dm_->Current());
}

// Reloads the account in place: without an account (handle 0) nothing happens, and the scroll
// position is put back after the reset.
void TfrmRegister::Refresh() {
  if (dm_->Account() == 0) return;
  const int top = grid_->verticalScrollBar()->value();
  try {
    if (!dm_->Reload()) return;
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return;
  }
  Refreshed();
  grid_->verticalScrollBar()->setValue(top);
  // scrollTo moves the view only if the current row is outside it, so the restored position wins
  // whenever the row is already visible.
  if (dm_->Current() >= 0) grid_->scrollTo(grid_->model()->index(dm_->Current(), 0));
}

void TfrmRegister::ApplyNameNow() {
  namePause_->stop();
  dm_->SetNameFilter(name_->currentData().toLongLong());
  Refreshed();
}

void TfrmRegister::Filter() {
  banking::RegisterFilter f;
  f.from = ParseDateText(from_->text());
  f.to = ParseDateText(to_->text());
  f.reference = S(reference_->text().trimmed());
  f.journalClass = type_->currentData().toLongLong();
  // The name in the box counts as well, without waiting for the pause.
  namePause_->stop();
  const int64_t name = name_->currentData().toLongLong();
  if (name != dm_->NameFilter()) dm_->SetNameFilter(name);
  dm_->ApplyFilter(f);
  Refreshed();
}

void TfrmRegister::Clear() {
  {
    // Blocked so that resetting the boxes does not restart the name timer; the scope ends the
    // blocking before the timer and filter are cleared.
    const QSignalBlocker a(name_), b(type_);
    name_->setCurrentIndex(0);
    type_->setCurrentIndex(0);
  }
  namePause_->stop();
  from_->clear();
  to_->clear();
  reference_->clear();
  dm_->ClearFilter();
  Refreshed();
}

void TfrmRegister::OpenRow(int row) {
  try {
    // The module resolves the row and opens its screen through the shared dispatcher.
    dm_->OpenLine(row, forms_);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
}

QWidget* TfrmRegister::Print() {
  // Nothing is printed until an account is loaded.
  if (dm_->Account() == 0) return nullptr;
  const banking::RegisterAccount* a = dm_->FindAccount(dm_->Account());
  const std::string account = a ? a->listText : std::string();
  Date from = dm_->DefaultPrintFrom();
  Date to = Date::Today();
  // The dialog caption joins the print caption with the account's list text, which is empty when
  // the account is not in the list; declining cancels the print.
  if (!askRange_(Q(std::string(rmsg::kPrintCaption) + account), from, to, this)) return nullptr;
  const auto range = dm_->CheckPrintRange(from, to);
  // A range the module rejects ends the print without a report.
  if (!range) return nullptr;
  try {
    auto report =
        reports::ControlRegisterReport(dm_->PrintRows(*range), services_.CompanyName(), account,
                                       dm_->PrintTitle(), dm_->PrintDateLine(*range));
    return ShowReportPreview(this, report, prompts_);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return nullptr;
  }
}

bool TfrmRegister::eventFilter(QObject* watched, QEvent* event) {
  if (watched == account_) {
    // Enter is consumed after loading so it goes no further; focus-out loads too but still passes
    // on to the box.
    if (IsEnter(event) || event->type() == QEvent::FocusOut) LoadChosenAccount();
    if (IsEnter(event)) return true;
  }
  if (watched == grid_ && IsEnter(event)) {
    // With no current row this passes -1 to OpenLine, which the module must handle.
    OpenRow(grid_->currentIndex().row());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Journal register

TfrmJournalRegister::TfrmJournalRegister(company::CompanyServices& services,
                                         banking::TIntfForms& forms, Prompts& prompts,
                                         QWidget* parent)
    : QWidget(parent),
      services_(services),
      forms_(forms),
      prompts_(prompts),
      dm_(std::make_unique<banking::TdmJournalRegister>(services)),
      tabs_(new QTabWidget(this)),
      filter_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("TfrmJournalRegister"));
  setWindowTitle(Q(jmsg::kCaption));
  filter_->setObjectName(QStringLiteral("eFilter"));
  tabs_->setObjectName(QStringLiteral("pcJournal"));
  // The tab index equals the JournalRegisterTab value, 0 and 1, and Grid, Print and the event
  // filter cast between them on that basis.
  const QString captions[2] = {Q(jmsg::kEntriesTab), Q(jmsg::kFundBalancingTab)};
  for (int t = 0; t < 2; ++t) {
    // Both models share the one module, each reading its own tab.
    models_[t] = new JournalLinesModel(*dm_, static_cast<JournalRegisterTab>(t), this);
    grids_[t] = MakeGrid(tabs_, models_[t]);
    grids_[t]->setObjectName(t == 0 ? QStringLiteral("grdEntries")
                                    : QStringLiteral("grdFundBalancing"));
    grids_[t]->installEventFilter(this);
    tabs_->addTab(grids_[t], captions[t]);
    connect(grids_[t], &QTableView::doubleClicked, this, [this, t](const QModelIndex& i) {
      OpenRow(static_cast<JournalRegisterTab>(t), i.row());
    });
  }
  auto* top = new QHBoxLayout;
  auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
  filterLabel->setBuddy(filter_);
  top->addWidget(filterLabel);
  top->addWidget(filter_, 1);
  auto* buttons = new QHBoxLayout;
  auto* print = new QPushButton(QStringLiteral("&Print"), this);
  print->setObjectName(QStringLiteral("btnPrint"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);

  // The text filter applies to both tabs at every keystroke, with no pause like the control
  // register's name box.
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    dm_->SetTextFilter(S(text));
    for (auto* m : models_) m->Reset();
  });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  connect(close, &QPushButton::clicked, this, [this] {
    if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
      parentWidget()->close();
    else
      this->close();
  });
  // Called after the models and grids exist, since Reload resets and selects in all of them.
  Reload();
  resize(760, 460);
}

TfrmJournalRegister::~TfrmJournalRegister() = default;

QTableView* TfrmJournalRegister::Grid(JournalRegisterTab tab) const {
  return grids_[static_cast<int>(tab)];
}

void TfrmJournalRegister::Reload() {
  try {
    // A failed load is reported and the grids are still reset, showing whatever the module holds.
    dm_->Load();
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
  for (int t = 0; t < 2; ++t) {
    models_[t]->Reset();
    grids_[t]->resizeColumnsToContents();
    // Selects the last line of each tab; an empty tab gives -1, which SelectRow ignores.
    SelectRow(grids_[t], models_[t]->rowCount() - 1);
  }
}

void TfrmJournalRegister::OpenRow(JournalRegisterTab tab, int row) {
  try {
    dm_->OpenLine(tab, row, forms_);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
}

QWidget* TfrmJournalRegister::Print() {
  // The default range starts the day after the books-closed date and ends today.
  Date from = services_.BooksClosedDate().AddDays(1);
  Date to = Date::Today();
  if (!askRange_(QStringLiteral("Print Journal Register"), from, to, this)) return nullptr;
  if (!dm_->CheckPrintRange(from, to)) return nullptr;
  // Prints only the tab being shown.
  const auto tab = static_cast<JournalRegisterTab>(tabs_->currentIndex());
  try {
    auto report =
        reports::JournalRegisterReport(dm_->PrintRows(tab, from, to), services_.CompanyName(),
                                       banking::TdmJournalRegister::PrintCaption(from, to));
    return ShowReportPreview(this, report, prompts_);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return nullptr;
  }
}

bool TfrmJournalRegister::eventFilter(QObject* watched, QEvent* event) {
  for (int t = 0; t < 2; ++t)
    if (watched == grids_[t] && IsEnter(event)) {
      OpenRow(static_cast<JournalRegisterTab>(t), grids_[t]->currentIndex().row());
      return true;
    }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mb::ui
