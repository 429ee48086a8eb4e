/*
 * Builds the statement-set editing window: a tree widget that mirrors the data module's
 * print-group tree, a Tasks column whose buttons forward to the data module, and a side panel for
 * the report type, the display title and the accumulators. Each tree item keeps the address of its
 * PrintGroupNode under kNodeRole, so edits act on the nodes themselves, then mark the module
 * changed and refresh the widget through ShowTree, ShowChecks or ShowState. The showing_ flag
 * mutes ItemChanged and SelectionChanged while the widget is being filled. Actions that would
 * leave the current set first pass ConfirmLeave with the prompt from AskFunction.
 */
#include "ui/reports/set_manager_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/format.h"
#include "render/qt_string.h"
#include "ui/reports/set_manager_dialogs.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace rs = reports::sets;

namespace {

// The same id names the menu command and is the key passed to OpenChild.
constexpr const char* kSetManagerId = "SetManager1";
// Role under which each item stores its node's address as a quintptr; NodeOf reads it back.
constexpr int kNodeRole = Qt::UserRole + 1;

// Any value other than kChecked or kPartlyChecked is shown as unchecked.
Qt::CheckState QtCheck(int check) {
  switch (check) {
    case rs::kChecked:
      return Qt::Checked;
    case rs::kPartlyChecked:
      return Qt::PartiallyChecked;
    default:
      return Qt::Unchecked;
  }
}

}  // namespace

// --- the tree ---------------------------------------------------------------------------------

SetTreeWidget::SetTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // InternalMove lets Qt start drags inside the tree; dropEvent then cancels Qt's own move so only
  // the data module rearranges nodes.
  setDragDropMode(QAbstractItemView::InternalMove);
}

// With no canDrop callback set, or over empty space, every position is refused.
void SetTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  if (target && canDrop && canDrop(target)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void SetTreeWidget::dropEvent(QDropEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // The data module moves the nodes; the widget is rebuilt from it.
  event->setDropAction(Qt::IgnoreAction);
  // Setting IgnoreAction before accepting keeps InternalMove from also moving or removing the
  // source items; the drop callback moves the nodes and rebuilds the widget.
  event->accept();
  // canDrop is asked again because the drop point is checked on its own, not taken from the last
  // drag move.
  if (target && canDrop && canDrop(target) && drop) drop(target);
}

// --- the window -------------------------------------------------------------------------------

TfrmSetManager::TfrmSetManager(company::CompanyServices& services, Prompts& prompts,
                               QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts) {
  setObjectName(QStringLiteral("frmSetManager"));
  // The constructor later calls Open and then NewSet on this module, in that order.
  dm_ = std::make_unique<rs::TdmStatementSetManager>(services.CompanyDb(),
                                                     rs::ReadChartForSets(services), prompts);

  tree_ = new SetTreeWidget(this);
  tree_->setObjectName(QStringLiteral("tvSetTree"));
  // The current selection is taken as the dragged nodes; an item without a node refuses the drop.
  tree_->canDrop = [this](QTreeWidgetItem* target) {
    rs::PrintGroupNode* t = NodeOf(target);
    const auto dragged = SelectedNodes();
    return t && rs::tree_edit::CanDrop(dragged, *t);
  };
  // Select after ShowTree finds the first dragged node by its address, since the rebuild replaces
  // every item.
  tree_->drop = [this](QTreeWidgetItem* target) {
    rs::PrintGroupNode* t = NodeOf(target);
    const auto dragged = SelectedNodes();
    if (!t || dragged.empty()) return;
    rs::tree_edit::Drop(dragged, *t);
    dm_->MarkChanged();
    ShowTree();
    Select(dragged.front());
  };

  // Tasks.
  auto* tasks = new QGroupBox(QStringLiteral("Tasks"), this);
  auto* tasksLayout = new QVBoxLayout(tasks);
  // Captured by reference and used only inside the constructor; it makes a button, connects it to
  // a void member slot and adds it to the Tasks box.
  auto task = [&](const char* name, const char* caption, void (TfrmSetManager::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tasks);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, slot);
    tasksLayout->addWidget(b);
    return b;
  };
  task("btnNewSet", "New Set", &TfrmSetManager::NewSet);
  task("btnLoadExisting", "Load Existing", &TfrmSetManager::LoadExisting);
  task("btnCopyExisting", "Copy Existing", &TfrmSetManager::CopyExisting);
  // Save returns bool, so it goes through a lambda instead of the task helper's void slot type.
  auto* save = new QPushButton(QStringLiteral("Save"), tasks);
  save->setObjectName(QStringLiteral("btnSave"));
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  tasksLayout->addWidget(save);
  task("btnPrint", "Print", &TfrmSetManager::Print);
  tasksLayout->addStretch();

  // The side panel.
  cbxSelectReport_ = new QComboBox(this);
  cbxSelectReport_->setObjectName(QStringLiteral("cbxSelectReport"));
  // ShowState and NewSet treat the combo index as the report type value, so the items are added in
  // the order of these constants.
  for (int t : {rs::kRevenueExpenses, rs::kFunctionalExpenditures, rs::kCashFlow})
    cbxSelectReport_->addItem(ToQt(rs::StatementSetTypeCaption(t)));
  edtDisplay_ = new QLineEdit(this);
  edtDisplay_->setObjectName(QStringLiteral("edtDisplay"));
  edtDisplay_->setMaxLength(rs::kDisplayTitleWidth);
  btnAdd_ = new QPushButton(QStringLiteral("Add Accumulator"), this);
  btnAdd_->setObjectName(QStringLiteral("btnAddAccumulator"));
  btnDelete_ = new QPushButton(QStringLiteral("Delete Accumulator"), this);
  btnDelete_->setObjectName(QStringLiteral("btnDeleteAccumulator"));
  btnUnlink_ = new QPushButton(QStringLiteral("Unlink Account"), this);
  btnUnlink_->setObjectName(QStringLiteral("btnUnlinkAccount"));
  auto* kind = new QGroupBox(QStringLiteral("What type of accumulator? "), this);
  rbRollUp_ = new QRadioButton(QStringLiteral("&Roll-up to a single total"), kind);
  rbSubTotal_ = new QRadioButton(QStringLiteral("&Display and sub-total"), kind);
  // Roll-up is preselected, and AddAccumulator makes a roll-up node unless "Display and sub-total"
  // is checked.
  rbRollUp_->setChecked(true);
  auto* kindLayout = new QVBoxLayout(kind);
  kindLayout->addWidget(rbRollUp_);
  kindLayout->addWidget(rbSubTotal_);
  lblDescription_ = new QLabel(this);
  lblDescription_->setObjectName(QStringLiteral("lblDescription"));
  lblDescription_->setWordWrap(true);
  lblLastUpdate_ = new QLabel(this);
  lblLastUpdate_->setObjectName(QStringLiteral("lblLastUpdate"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));

  auto* side = new QVBoxLayout;
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Report Type:"), cbxSelectReport_);
  form->addRow(QStringLiteral("Display title:"), edtDisplay_);
  side->addLayout(form);
  side->addWidget(btnAdd_);
  side->addWidget(btnDelete_);
  side->addWidget(btnUnlink_);
  side->addWidget(kind);
  auto* info = new QFormLayout;
  info->addRow(QStringLiteral("Description:"), lblDescription_);
  info->addRow(QStringLiteral("Last Update:"), lblLastUpdate_);
  side->addLayout(info);
  side->addStretch();
  side->addWidget(close);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(tasks);
  layout->addWidget(tree_, 1);
  layout->addLayout(side);

  // activated fires only on a user choice, so ShowState setting the index does not call
  // ReportTypeChosen.
  connect(cbxSelectReport_, &QComboBox::activated, this, &TfrmSetManager::ReportTypeChosen);
  connect(btnAdd_, &QPushButton::clicked, this, &TfrmSetManager::AddAccumulator);
  connect(btnDelete_, &QPushButton::clicked, this, &TfrmSetManager::DeleteAccumulator);
  connect(btnUnlink_, &QPushButton::clicked, this, &TfrmSetManager::UnlinkAccount);
  // editingFinished fires on Return or loss of focus, which is how a new accumulator's name is
  // taken after AddAccumulator focuses the edit.
  connect(edtDisplay_, &QLineEdit::editingFinished, this, &TfrmSetManager::RenameSelected);
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &TfrmSetManager::SelectionChanged);
  connect(tree_, &QTreeWidget::itemChanged, this, &TfrmSetManager::ItemChanged);
  connect(close, &QPushButton::clicked, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      this->close();
  });
  // Only rbRollUp_ is connected: toggled fires both ways, and false means sub-total.
  // SelectionChanged blocks these signals when it shows a node's kind, so merely selecting an
  // accumulator never marks the set changed.
  connect(rbRollUp_, &QRadioButton::toggled, this, [this](bool on) {
    auto nodes = SelectedNodes();
    if (nodes.size() != 1 || !rs::tree_edit::CanChangeAccumulatorType(*nodes[0])) return;
    const int kindWanted = on ? rs::kRollUpNode : rs::kSubTotalNode;
    if (nodes[0]->kind != kindWanted) {
      nodes[0]->kind = kindWanted;
      dm_->MarkChanged();
    }
  });

  // opened_ only records the result; the window still starts a new revenue and expenses set either
  // way.
  opened_ = dm_->Open();
  dm_->NewSet(rs::kRevenueExpenses);
  ShowTree();
  ShowState();
}

TfrmSetManager::~TfrmSetManager() = default;

// A null item, or one without the role, gives a null node because the empty QVariant converts to
// 0.
rs::PrintGroupNode* TfrmSetManager::NodeOf(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  return reinterpret_cast<rs::PrintGroupNode*>(item->data(0, kNodeRole).value<quintptr>());
}

// Returns the first match in tree order, comparing without case; null when none matches.
QTreeWidgetItem* TfrmSetManager::FindItem(const QString& text) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if ((*it)->text(0).compare(text, Qt::CaseInsensitive) == 0) return *it;
  return nullptr;
}

// Selected items that carry no node are skipped.
std::vector<rs::PrintGroupNode*> TfrmSetManager::SelectedNodes() const {
  std::vector<rs::PrintGroupNode*> out;
  // In tree order, so moved nodes keep their order.
  for (QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::Selected); *it; ++it)
    if (rs::PrintGroupNode* n = NodeOf(*it)) out.push_back(n);
  return out;
}

// Every item is recreated from the root's descendants, so stored addresses always match the
// current nodes; the root itself gets no item. Accumulators show bold italic, group nodes bold.
// Clearing emits selection signals that showing_ mutes, so SelectionChanged is run once at the
// end.
void TfrmSetManager::ShowTree() {
  showing_ = true;
  tree_->clear();
  std::function<void(const rs::PrintGroupNode&, QTreeWidgetItem*)> add =
      [&](const rs::PrintGroupNode& node, QTreeWidgetItem* parentItem) {
        for (const auto& c : node.children) {
          // A null parent means a top-level item of the widget.
          auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree_);
          item->setText(0, ToQt(c->text));
          item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(c.get())));
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                         Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
          item->setCheckState(0, QtCheck(c->check));
          if (c->IsAccumulator() || c->kind == rs::kGroupNode) {
            QFont f = item->font(0);
            f.setBold(true);
            f.setItalic(c->IsAccumulator());
            item->setFont(0, f);
          }
          add(*c, item);
        }
      };
  add(dm_->Tree().Root(), nullptr);
  tree_->expandAll();
  showing_ = false;
  SelectionChanged();
}

// Every item is re-read from its node, not only the clicked one, since SetCheck may change the
// checks of other nodes.
void TfrmSetManager::ShowChecks() {
  showing_ = true;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (rs::PrintGroupNode* n = NodeOf(*it)) (*it)->setCheckState(0, QtCheck(n->check));
  showing_ = false;
}

void TfrmSetManager::ShowState() {
  setWindowTitle(ToQt(dm_->Caption()));
  // The MDI frame gets the same title when the form is hosted in one.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(windowTitle());
  lblDescription_->setText(ToQt(dm_->Description()));
  lblLastUpdate_->setText(ToQt(dm_->LastUpdateText()));
  cbxSelectReport_->setCurrentIndex(dm_->ReportType());
}

// Clears the selection, then selects and scrolls to each item whose node is at this address.
void TfrmSetManager::Select(const rs::PrintGroupNode* node) {
  tree_->clearSelection();
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NodeOf(*it) == node) {
      tree_->setCurrentItem(*it);
      (*it)->setSelected(true);
      tree_->scrollToItem(*it);
    }
}

// Example: with two items selected the display edit is cleared and disabled, Add and Delete are
// disabled, and Unlink is decided by the first selected node only.
void TfrmSetManager::SelectionChanged() {
  if (showing_) return;
  const auto nodes = SelectedNodes();
  rs::PrintGroupNode* n = nodes.size() == 1 ? nodes[0] : nullptr;
  edtDisplay_->setText(n ? ToQt(n->text) : QString());
  edtDisplay_->setEnabled(n && rs::tree_edit::CanRename(*n));
  const bool unlink = !nodes.empty() && rs::tree_edit::CanUnlink(*nodes[0]);
  btnUnlink_->setEnabled(unlink);
  btnAdd_->setEnabled(n && !unlink && rs::tree_edit::CanAddAccumulator(*n));
  btnDelete_->setEnabled(n && n->IsAccumulator());
  const bool typeChangeable = n && rs::tree_edit::CanChangeAccumulatorType(*n);
  if (n && n->IsAccumulator()) {
    QSignalBlocker a(rbRollUp_), b(rbSubTotal_);
    (n->kind == rs::kSubTotalNode ? rbSubTotal_ : rbRollUp_)->setChecked(true);
  }
  // The kind box stays enabled with no selection or a non-accumulator selected, so a kind can be
  // picked before Add; it is disabled only for an accumulator whose type may not change.
  rbRollUp_->parentWidget()->setEnabled(!n || !n->IsAccumulator() || typeChangeable);
}

// itemChanged also fires on text changes such as RenameSelected's setText; comparing the item's
// state with the node's check ignores those. Example: a kPartlyChecked node clicked to Checked
// gives checked true, node not kChecked, so SetCheck(true) runs.
void TfrmSetManager::ItemChanged(QTreeWidgetItem* item, int) {
  if (showing_) return;
  rs::PrintGroupNode* n = NodeOf(item);
  if (!n) return;
  const bool checked = item->checkState(0) != Qt::Unchecked;
  if (checked == (n->check == rs::kChecked)) return;
  rs::PrintGroupTree::SetCheck(*n, checked);
  dm_->MarkChanged();
  ShowChecks();
}

// The text is trimmed; empty or unchanged text leaves the node as it was. Items are renamed in
// place without a rebuild, so the selection is kept.
void TfrmSetManager::RenameSelected() {
  const auto nodes = SelectedNodes();
  if (nodes.size() != 1 || !rs::tree_edit::CanRename(*nodes[0])) return;
  const std::string text = Trim(FromQt(edtDisplay_->text()));
  if (text.empty() || text == nodes[0]->text) return;
  nodes[0]->text = text;
  dm_->MarkChanged();
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NodeOf(*it) == nodes[0]) (*it)->setText(0, ToQt(text));
}

// An injected ask_ replaces the save dialog.
TfrmSetManager::AskNameAndDescription TfrmSetManager::AskFunction() {
  if (ask_) return ask_;
  return [this] { return TfrmSetManagerSave::Ask(this); };
}

void TfrmSetManager::NewSet() {
  if (!dm_->ConfirmLeave(AskFunction())) return;
  std::optional<int> sub;
  // The sub-account question is asked only when the chart uses sub accounts; nullopt means none.
  if (dm_->Chart().usesSubAccounts)
    sub = chooseSub_ ? chooseSub_() : TfrmSubAccountAccumulators::Ask(this);
  dm_->NewSet(cbxSelectReport_->currentIndex(), sub);
  ShowTree();
  ShowState();
}

// When the user will not leave the set, the combo goes back to the current type.
void TfrmSetManager::ReportTypeChosen(int index) {
  if (index == dm_->ReportType()) return;
  if (!dm_->ConfirmLeave(AskFunction())) {
    cbxSelectReport_->setCurrentIndex(dm_->ReportType());
    return;
  }
  NewSet();
}

// An injected choose_ replaces the load dialog. Nothing changes when the choice is cancelled or
// the load fails.
void TfrmSetManager::LoadExisting() {
  if (!dm_->ConfirmLeave(AskFunction())) return;
  std::optional<std::string> name;
  if (choose_) {
    name = choose_(cbxSelectReport_->currentIndex());
  } else {
    TfrmSetManagerLoad d(*dm_, cbxSelectReport_->currentIndex(), this);
    if (d.exec() == QDialog::Accepted) name = d.Chosen();
  }
  if (!name) return;
  if (!dm_->LoadExisting(*name)) return;
  ShowTree();
  ShowState();
}

// Same chooser as LoadExisting; the tree is rebuilt only when CopyExisting succeeds.
void TfrmSetManager::CopyExisting() {
  if (!dm_->ConfirmLeave(AskFunction())) return;
  std::optional<std::string> name;
  if (choose_) {
    name = choose_(cbxSelectReport_->currentIndex());
  } else {
    TfrmSetManagerLoad d(*dm_, cbxSelectReport_->currentIndex(), this);
    if (d.exec() == QDialog::Accepted) name = d.Chosen();
  }
  if (!name || !dm_->CopyExisting(*name)) return;
  ShowTree();
  ShowState();
}

// ShowState runs whatever the outcome, so caption, description and last update follow the module.
bool TfrmSetManager::Save() {
  const bool saved = dm_->Save(AskFunction());
  ShowState();
  return saved;
}

// The listing dialog reads the sets from the company database, so the current set must be resolved
// first.
void TfrmSetManager::Print() {
  if (!dm_->ConfirmLeave(AskFunction())) return;
  TfrmPrintSetListings d(services_.CompanyDb(), services_.CompanyName(), prompts_, this);
  d.exec();
}

// The new node is selected and its text selected in the display edit, so typing renames it through
// RenameSelected.
void TfrmSetManager::AddAccumulator() {
  const auto nodes = SelectedNodes();
  if (nodes.size() != 1 || !rs::tree_edit::CanAddAccumulator(*nodes[0])) return;
  rs::PrintGroupNode& made = rs::tree_edit::AddAccumulator(
      *nodes[0], rbSubTotal_->isChecked() ? rs::kSubTotalNode : rs::kRollUpNode);
  dm_->MarkChanged();
  ShowTree();
  Select(&made);
  edtDisplay_->setFocus();
  edtDisplay_->selectAll();
}

void TfrmSetManager::DeleteAccumulator() {
  const auto nodes = SelectedNodes();
  if (nodes.size() != 1 || !nodes[0]->IsAccumulator()) return;
  rs::tree_edit::DeleteAccumulator(*nodes[0]);
  dm_->MarkChanged();
  ShowTree();
}

// Eligibility is judged by the first selected node, but all selected nodes are passed to Unlink.
void TfrmSetManager::UnlinkAccount() {
  const auto nodes = SelectedNodes();
  if (nodes.empty() || !rs::tree_edit::CanUnlink(*nodes[0])) return;
  rs::tree_edit::Unlink(nodes);
  dm_->MarkChanged();
  ShowTree();
  Select(nodes.front());
}

// Closing is refused whenever ConfirmLeave returns false.
void TfrmSetManager::closeEvent(QCloseEvent* event) {
  if (dm_->ConfirmLeave(AskFunction()))
    event->accept();
  else
    event->ignore();
}

void RegisterSetManagerCommand(CommandRegistry& r) {
  r.Add({.id = kSetManagerId,
         .menu = std::string(shell::kMenuReports) + "/Financial Statements",
         .caption = "&Set Manager",
         .order = 10,
         .task = "Set Manager"},
        [](TfrmMirabookMain& w) {
          // Does nothing while no company is open.
          if (!w.Services().CompanyOpen()) return;
          w.OpenChild(QString::fromLatin1(kSetManagerId), [&w]() -> QWidget* {
            auto* form = new TfrmSetManager(w.Services(), w.GetPrompts());
            form->resize(778, 578);
            return form;
          });
        });
}

}  // namespace mb::ui
