/*
 * Builds the list windows for vendors, clients and other names over a shared names::NameList. The
 * base constructor makes the menu bar, the two searches and the button row. Each subclass then
 * adds its own bars and calls BuildGrid, which appends the grid and then the buttons below them.
 * Balance lists call AddBalanceControls after that. "New", "Edit" and "Delete" go through the
 * virtual MakeEditor and DeleteName to the subclass's module, and each editor run ends with a
 * Reload. Searches, sort commands and header clicks all act directly on list_.
 */
#include "ui/names/name_list_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

#include "accounts/account_listing.h"
#include "render/qt_string.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/names/client_balances_window.h"
#include "ui/names/name_edit_windows.h"

namespace mb::ui {

namespace {

// Turns off auto-default so the button never becomes a dialog's default and takes Enter; Enter in
// the searches and grid is handled by eventFilter instead.
QPushButton* Button(const QString& caption, const char* objectName) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QLatin1String(objectName));
  b->setAutoDefault(false);
  return b;
}

// WidgetWithChildrenShortcut makes Ctrl+Shift+F7 fire only while focus is inside the owner or one
// of its children, so each open list window answers only for itself.
QAction* UnlockCommand(QWidget* owner) {
  // Hidden: reachable only by its short cut.
  auto* a = new QAction(QStringLiteral("Unlock"), owner);
  a->setObjectName(QStringLiteral("Unlock1"));
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  owner->addAction(a);
  return a;
}

// Each entry is a menu caption with its mnemonic and the list field given to SortBy; AddSortMenu
// also names the action "Sort" plus the field, e.g. "SortNumber".
const std::vector<std::pair<QString, std::string>> kBalanceListSorts = {
    {QStringLiteral("By &Number"), "Number"},
    {QStringLiteral("By N&ame"), "Name"},
    {QStringLiteral("By &Contact"), "Contact"},
    {QStringLiteral("By &Telephone"), "Telephone"}};

}  // namespace

// --- TfrmNameListBase -----------------------------------------------------------------------

TfrmNameListBase::TfrmNameListBase(names::NameList& list, const QString& numberPrompt,
                                   const QString& namePrompt, QWidget* parent)
    : QWidget(parent), list_(list) {
  layout_ = new QVBoxLayout(this);
  menu_ = new QMenuBar;
  // setMenuBar keeps the bar above every item the layout gets later, whatever order they are added
  // in.
  layout_->setMenuBar(menu_);
  auto* search = new QHBoxLayout;
  numberSearch_ = new QLineEdit;
  numberSearch_->setObjectName(QStringLiteral("edtNumberSearch"));
  numberSearch_->setPlaceholderText(numberPrompt);
  numberSearch_->setMaximumWidth(160);
  nameSearch_ = new QLineEdit;
  nameSearch_->setObjectName(QStringLiteral("edtNameSearch"));
  nameSearch_->setPlaceholderText(namePrompt);
  search->addWidget(numberSearch_);
  search->addWidget(nameSearch_, 1);
  layout_->addLayout(search);
  // Clearing the other box does not re-run its search, because Qt emits textEdited only for user
  // edits, not for clear().
  connect(numberSearch_, &QLineEdit::textEdited, this, [this](const QString& t) {
    nameSearch_->clear();  // one search at a time
    list_.SearchByNumber(FromQt(t));
  });
  connect(nameSearch_, &QLineEdit::textEdited, this, [this](const QString& t) {
    numberSearch_->clear();
    list_.SearchByName(FromQt(t));
  });
  // The filters send Down, Return and Enter from either search to the grid (see eventFilter).
  numberSearch_->installEventFilter(this);
  nameSearch_->installEventFilter(this);

  // The button row is filled here but added to the layout only in BuildGrid, so it ends up below
  // the grid and any bars a subclass adds first.
  buttons_ = new QHBoxLayout;
  new_ = Button(QStringLiteral("&New"), "btnNew");
  edit_ = Button(QStringLiteral("&Edit"), "btnEdit");
  delete_ = Button(QStringLiteral("&Delete"), "btnDelete");
  close_ = Button(QStringLiteral("C&lose"), "btnClose");
  buttons_->addWidget(new_);
  buttons_->addWidget(edit_);
  buttons_->addWidget(delete_);
  buttons_->addStretch(1);
  buttons_->addWidget(close_);
  connect(new_, &QPushButton::clicked, this, [this] { NewName(); });
  connect(edit_, &QPushButton::clicked, this, [this] { EditCurrent(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
  // The window sits in a child frame of the main window: closing that closes the screen.
  connect(close_, &QPushButton::clicked, this,
          [this] { (parentWidget() != nullptr ? parentWidget() : this)->close(); });
}

TfrmNameListBase::~TfrmNameListBase() = default;

void TfrmNameListBase::BuildGrid(const std::vector<std::pair<std::string, std::string>>& columns) {
  // Widths in pixels by field; the name takes what is left.
  static const std::map<std::string, int> kWidths = {
      {"Mark", 22}, {"Number", 90}, {"Contact", 140}, {"Telephone", 110}, {"Balance", 120}};
  std::vector<GridColumn> cols;
  for (const auto& [field, title] : columns) {
    auto w = kWidths.find(field);
    // A field without an entry in kWidths gets width 0; "Name" is one such field and is stretched
    // below instead.
    cols.push_back({.field = field,
                    .title = title,
                    .width = w == kWidths.end() ? 0 : w->second,
                    .readOnly = true});
  }
  // The model is parented to this window, but the subclass destructors delete it explicitly, after
  // the grid.
  model_ = new DatasetModel(list_, std::move(cols), this);
  // The direction flag is ignored: a header click sorts by that column's field in whatever order
  // SortBy uses.
  model_->sortHandler = [this](const std::string& field, bool) { list_.SortBy(field); };
  grid_ = new DatasetGrid;
  grid_->setObjectName(QStringLiteral("grdNames"));
  grid_->SetModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  // Only the column whose field is "Name" stretches, so it absorbs any extra width when the window
  // is resized.
  for (int c = 0; c < model_->columnCount(); ++c)
    if (model_->Column(c).field == "Name")
      grid_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
  grid_->installEventFilter(this);
  connect(grid_, &QTableView::doubleClicked, this, [this] { EditCurrent(); });
  layout_->addWidget(grid_, 1);  // under the searches and the bars the list added
  // Added last, so the buttons sit at the bottom of the window.
  layout_->addLayout(buttons_);
  // Keyboard order: the searches, the grid, then the buttons.
  setTabOrder(numberSearch_, nameSearch_);
  setTabOrder(nameSearch_, grid_);
  setTabOrder(grid_, new_);
}

void TfrmNameListBase::AddSortMenu(const std::vector<std::pair<QString, std::string>>& fields) {
  QMenu* sort = menu_->addMenu(QStringLiteral("&Sort"));
  for (const auto& [caption, field] : fields) {
    QAction* a = sort->addAction(caption);
    a->setObjectName(QStringLiteral("Sort") + ToQt(field));
    connect(a, &QAction::triggered, this, [this, f = field] { list_.SortBy(f); });
  }
}

int64_t TfrmNameListBase::CurrentKey() { return list_.CurrentKey(); }

// The runEditor hook, when set, replaces the modal exec. Afterwards a nonzero editor key moves the
// list to that record, and Reload runs whether the edit was saved or cancelled.
void TfrmNameListBase::RunEditor(TfrmNameEditor& editor) {
  if (runEditor)
    runEditor(editor);
  else
    editor.exec();
  if (editor.Key() != 0) list_.LocateKey(editor.Key());
  Reload();
}

void TfrmNameListBase::NewName() {
  // The editor is owned here and destroyed on return, after RunEditor has reloaded the list.
  auto editor = MakeEditor();
  editor->NewRecord();
  RunEditor(*editor);
}

void TfrmNameListBase::EditCurrent() {
  const int64_t key = CurrentKey();
  // A key of 0 means there is no current row, so no editor opens.
  if (key == 0) return;
  auto editor = MakeEditor();
  // If the record cannot be loaded, the editor is dropped without running and the list is not
  // reloaded.
  if (!editor->LoadKey(key)) return;
  RunEditor(*editor);
}

void TfrmNameListBase::DeleteCurrent() {
  const int64_t key = CurrentKey();
  if (key == 0) return;
  // The list reloads only when the module reports the delete went through; a refused delete leaves
  // the grid as it was.
  if (DeleteName(key)) Reload();
}

bool TfrmNameListBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // grid_ is checked because the searches get this filter in the constructor, before BuildGrid
    // has created the grid.
    if ((watched == numberSearch_ || watched == nameSearch_) && grid_ != nullptr &&
        (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter)) {
      grid_->setFocus();  // from a search to the name it found
      // Returning true consumes the key so the line edit never sees it.
      return true;
    }
    if (watched == grid_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      EditCurrent();
      return true;
    }
    if (watched == grid_ && key == Qt::Key_Delete) {
      DeleteCurrent();
      return true;
    }
  }
  // All other events, and keys on other widgets, follow Qt's normal path.
  return QWidget::eventFilter(watched, event);
}

// --- TfrmBalanceList ------------------------------------------------------------------------

void TfrmBalanceList::AddBalanceControls() {
  // Must run after BuildGrid: the total is placed directly under the grid by its index in the
  // layout.
  total_ = new QLabel;
  total_->setObjectName(QStringLiteral("lblTotal"));
  total_->setAlignment(Qt::AlignRight);
  layout_->insertWidget(layout_->indexOf(grid_) + 1, total_);
  reconcile_ = Button(QStringLiteral("&Reconcile"), "btnReconcile");
  // Index 3 puts "Reconcile" after New, Edit and Delete and before the stretch that pushes "Close"
  // to the right.
  buttons_->insertWidget(3, reconcile_);
  connect(reconcile_, &QPushButton::clicked, this, [this] {
    if (reconcileHandler_) reconcileHandler_();
  });
  unlock_ = UnlockCommand(this);
  connect(unlock_, &QAction::triggered, this, [this] {
    // After unlocking, ShowState re-checks the lock, so "Reconcile" can appear at once.
    UnlockModule();
    ShowState();
  });
}

void TfrmBalanceList::SetReconcileHandler(std::function<void()> reconcile) {
  reconcileHandler_ = std::move(reconcile);
  // Attaching or clearing the handler updates the button's visibility straight away.
  ShowState();
}

void TfrmBalanceList::Reload() {
  // The module is refreshed first so the total shown below reflects the re-read balances.
  RefreshModule();
  ShowState();
}

void TfrmBalanceList::ShowState() {
  total_->setText(QStringLiteral("Total: ") + ToQt(list_.Total().Format()));
  // Both conditions are needed: a handler must be attached and the opening balances must not be
  // locked.
  reconcile_->setVisible(reconcileHandler_ != nullptr && !OpeningBalancesLocked());
}

// --- TfrmVendorList -------------------------------------------------------------------------

TfrmVendorList* TfrmVendorList::Create(company::CompanyServices& services,
                                       names::NameHandOff* handOff, QWidget* parent) {
  auto dm = std::make_unique<names::TdmVendor>(services);
  // The module checks it can list before any window exists; on failure nullptr is returned and the
  // unique_ptr frees the module.
  if (!dm->CheckBeforeListing()) return nullptr;
  dm->handOff = handOff;
  return new TfrmVendorList(std::move(dm), parent);
}

// dm->List() is taken before dm is moved into dm_. Moving a unique_ptr does not move the module,
// so the base's list_ reference stays valid.
TfrmVendorList::TfrmVendorList(std::unique_ptr<names::TdmVendor> dm, QWidget* parent)
    : TfrmBalanceList(dm->List(), QStringLiteral("<Vendor Number>"),
                      QStringLiteral("<Vendor Name>"), parent),
      dm_(std::move(dm)) {
  setObjectName(QStringLiteral("TfrmVendorList"));
  setWindowTitle(QStringLiteral("Vendors"));
  AddSortMenu(kBalanceListSorts);
  showInactive_ = new QCheckBox(QStringLiteral("Show &Inactive"));
  showInactive_->setObjectName(QStringLiteral("chkShowInactive"));
  showInactive_->setChecked(dm_->ShowingInactive());
  // Added before BuildGrid, so the checkbox sits between the searches and the grid.
  layout_->addWidget(showInactive_);
  // Toggling passes the setting to the module and updates the total and "Reconcile" through
  // ShowState.
  connect(showInactive_, &QCheckBox::toggled, this, [this](bool on) {
    dm_->ShowInactive(on);
    ShowState();
  });
  BuildGrid({{"Mark", " "},
             {"Number", "Number"},
             {"Name", "Name"},
             {"Contact", "Contact"},
             {"Telephone", "Telephone"},
             {"Balance", "Current Balance"}});
  // Called after BuildGrid, as AddBalanceControls requires.
  AddBalanceControls();
  resize(640, 420);
  Reload();
}

TfrmVendorList::~TfrmVendorList() {
  // The grid watches the module's list: it goes before the module.
  delete grid_;
  // Deleted after the grid that displays it and before dm_, which owns the list the model reads.
  delete model_;
}

std::unique_ptr<TfrmNameEditor> TfrmVendorList::MakeEditor() {
  return std::make_unique<TfrmVendorEdit>(*dm_, this);
}

bool TfrmVendorList::DeleteName(int64_t key) { return dm_->Delete(key); }

// --- TfrmClientList -------------------------------------------------------------------------

TfrmClientList* TfrmClientList::Create(company::CompanyServices& services,
                                       names::NameHandOff* handOff, QWidget* parent) {
  auto dm = std::make_unique<names::TdmCustomer>(services);
  if (!dm->CheckBeforeListing()) return nullptr;
  // Unlike the vendor module, the customer module is started after the listing check and before
  // the window is built.
  dm->Start();
  dm->handOff = handOff;
  return new TfrmClientList(std::move(dm), parent);
}

TfrmClientList::TfrmClientList(std::unique_ptr<names::TdmCustomer> dm, QWidget* parent)
    : TfrmBalanceList(dm->List(), QStringLiteral("<Customer Number>"),
                      QStringLiteral("<Customer Name>"), parent),
      dm_(std::move(dm)) {
  setObjectName(QStringLiteral("TfrmClientList"));
  setWindowTitle(QStringLiteral("Clients"));
  AddSortMenu(kBalanceListSorts);
  QAction* balances = menu_->addMenu(QStringLiteral("&View"))
                          ->addAction(QStringLiteral("Client &Current Balances"));
  balances->setObjectName(QStringLiteral("ClientCurrentBalances1"));
  connect(balances, &QAction::triggered, this, [this] {
    // The balances window runs modally on the stack over the same module and is destroyed when it
    // closes.
    TfrmClientBalances window(*dm_, this);
    window.exec();
  });
  auto* bar = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Show &Balance For Account:"));
  account_ = new QComboBox;
  account_->setObjectName(QStringLiteral("cboBalanceAccount"));
  label->setBuddy(account_);
  // Each receivable account's handle is stored as item data; the selection handlers read it back
  // as a long long.
  for (const auto& e : dm_->ReceivableAccounts())
    account_->addItem(ToQt(accounts::TqxAccountListing::ListText(e)),
                      QVariant::fromValue<qlonglong>(e.handle));
  includeInactive_ = new QCheckBox(QStringLiteral("Include &Inactive"));
  includeInactive_->setObjectName(QStringLiteral("chkIncludeInactive"));
  includeInactive_->setChecked(true);
  bar->addWidget(label);
  bar->addWidget(account_, 1);
  bar->addWidget(includeInactive_);
  layout_->addLayout(bar);
  BuildGrid({{"Mark", " "},
             {"Number", "Number"},
             {"Name", "Name"},
             {"Contact", "Contact"},
             {"Telephone", "Telephone"},
             {"Balance", "Current Balance"}});
  AddBalanceControls();
  // These handlers are connected only after the combo is filled, so the currentIndexChanged
  // signals from addItem never reach the module.
  connect(includeInactive_, &QCheckBox::toggled, this, [this](bool on) {
    dm_->ShowInactive(on);
    ShowState();
  });
  connect(account_, &QComboBox::currentIndexChanged, this, [this] {
    dm_->SetBalanceAccount(account_->currentData().toLongLong());
    ShowState();
  });
  resize(680, 440);
  // The initial account is set once here. With no receivable accounts, currentData is invalid and
  // toLongLong gives 0.
  dm_->SetBalanceAccount(account_->currentData().toLongLong());
  ShowState();
}

TfrmClientList::~TfrmClientList() {
  delete grid_;
  delete model_;
}

std::unique_ptr<TfrmNameEditor> TfrmClientList::MakeEditor() {
  return std::make_unique<TfrmClientEdit>(*dm_, this);
}

bool TfrmClientList::DeleteName(int64_t key) { return dm_->Delete(key); }

// --- TfrmNameList ---------------------------------------------------------------------------

TfrmNameList::TfrmNameList(company::CompanyServices& services, QWidget* parent)
    : TfrmNameList(std::make_unique<names::TdmNameData>(services), parent) {}

TfrmNameList::TfrmNameList(std::unique_ptr<names::TdmNameData> dm, QWidget* parent)
    : TfrmNameListBase(dm->List(), QStringLiteral("<Number>"), QStringLiteral("<Name>"), parent),
      dm_(std::move(dm)) {
  setObjectName(QStringLiteral("TfrmNameList"));
  setWindowTitle(QStringLiteral("Names"));
  AddSortMenu(kBalanceListSorts);
  BuildGrid(
      {{"Number", "Number"}, {"Name", "Name"}, {"Contact", "Contact"}, {"Telephone", "Telephone"}});
  // The list is sorted by name after the grid is built, then Reload refreshes it.
  dm_->List().SortBy("Name");
  resize(560, 400);
  Reload();
}

TfrmNameList::~TfrmNameList() {
  delete grid_;
  delete model_;
}

// Only the module is refreshed; there is no total or reconcile state to update.
void TfrmNameList::Reload() { dm_->Refresh(); }

std::unique_ptr<TfrmNameEditor> TfrmNameList::MakeEditor() {
  return std::make_unique<TfrmNameEdit>(*dm_, this);
}

bool TfrmNameList::DeleteName(int64_t key) { return dm_->Delete(key); }

}  // namespace mb::ui
