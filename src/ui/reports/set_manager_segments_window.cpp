/*
 * Edits a segment set in a checkable tree of account segments, where an unchecked segment is
 * excluded. Dragging one segment onto another groups them, and buttons create, open, save, copy,
 * delete, clear and accept sets. The window owns an account list, a set store, an exclusion
 * manager, a data manager that builds the tree and the grouping text, and a pending-exclusions
 * object bound to the current set's handle (-1 while unsaved). Each action that changes the set
 * ends with ShowTree, which rebuilds the whole tree; showing_ stops the check-state signals fired
 * during a rebuild from changing pending exclusions. Save writes the set and commits the
 * exclusions inside one write scope.
 */
#include "ui/reports/set_manager_segments_window.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "core/format.h"
#include "render/qt_string.h"
#include "store/database.h"
#include "ui/reports/set_manager_window.h"

namespace mb::ui {

namespace rs = reports::sets;

namespace {
// Holds a segment's handle; items without it (plain headings) make SegmentOf return -1.
constexpr int kSegmentRole = Qt::UserRole + 1;
}

TfrmSegmentSetManager::TfrmSegmentSetManager(company::CompanyServices& services, Prompts& prompts,
                                             QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts) {
  setObjectName(QStringLiteral("frmSegmentSetManager"));
  setWindowTitle(QStringLiteral("Set Manager"));
  // Segments and accounts are loaded before the data manager is built on the list.
  list_ = std::make_unique<reports::model::TMirabookAccountList>(services, registry_);
  list_->LoadSegments();
  list_->LoadAccounts();
  store_ = std::make_unique<rs::TdmSetManager>(services.CompanyDb(), prompts);
  exclusions_ = std::make_unique<rs::TExclusionManager>(services.CompanyDb());
  // -1 marks a set that has not been saved yet.
  pending_ = std::make_unique<rs::TPendingExclusions>(*exclusions_, -1);
  data_ = std::make_unique<rs::TSetDataManager>(*list_, prompts);

  edtSetName_ = new QLineEdit(this);
  edtSetName_->setObjectName(QStringLiteral("edtSetName"));
  edtSetName_->setMaxLength(rs::kSegmentSetNameWidth);
  lblSelected_ = new QLabel(this);
  lblSelected_->setObjectName(QStringLiteral("lblSelectedName"));
  tree_ = new SetTreeWidget(this);
  tree_->setObjectName(QStringLiteral("tvSegments"));
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* unlink = new QAction(QStringLiteral("&Unlink"), tree_);
  auto* edit = new QAction(QStringLiteral("&Edit Name"), tree_);
  tree_->addAction(unlink);
  tree_->addAction(edit);
  connect(unlink, &QAction::triggered, this, &TfrmSegmentSetManager::Unlink);
  connect(edit, &QAction::triggered, this, &TfrmSegmentSetManager::EditName);
  // A drop is allowed only from one segment item onto a different segment item; headings have
  // handle -1 and are refused.
  tree_->canDrop = [this](QTreeWidgetItem* target) {
    const int64_t to = SegmentOf(target);
    const int64_t from = SegmentOf(tree_->currentItem());
    return to > 0 && from > 0 && to != from;
  };
  tree_->drop = [this](QTreeWidgetItem* target) {
    // The tree is rebuilt only when Group reports that the grouping changed.
    if (data_->Group(SegmentOf(tree_->currentItem()), SegmentOf(target))) ShowTree();
  };
  connect(tree_, &QTreeWidget::itemChanged, this, &TfrmSegmentSetManager::ItemChanged);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    lblSelected_->setText(item ? item->text(0) : QString());
  });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Set Name:"), edtSetName_);
  form->addRow(QStringLiteral("Selected Name:"), lblSelected_);
  auto* buttons = new QVBoxLayout;
  auto button = [&](const char* name, const char* caption, void (TfrmSegmentSetManager::*slot)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  };
  button("btnNew", "&New", &TfrmSegmentSetManager::NewSet);
  button("btnOpen", "&Open", &TfrmSegmentSetManager::Open);
  auto* save = new QPushButton(QStringLiteral("&Save"), this);
  save->setObjectName(QStringLiteral("btnSave"));
  // Save returns bool, so it cannot be passed to the button helper, which takes void slots; a
  // lambda wraps it instead.
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  buttons->addWidget(save);
  button("btnCopy", "Co&py", &TfrmSegmentSetManager::Copy);
  button("btnDelete", "&Delete", &TfrmSegmentSetManager::Delete);
  button("btnClear", "Clea&r Set", &TfrmSegmentSetManager::ClearSet);
  button("btnAccept", "&Accept", &TfrmSegmentSetManager::Accept);
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  // Inside the workspace the sub-window is closed, so its frame goes too.
  connect(close, &QPushButton::clicked, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      this->close();
  });
  buttons->addWidget(close);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(tree_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  ShowTree();
}

TfrmSegmentSetManager::~TfrmSegmentSetManager() = default;

// Callers treat only handles above 0 as segments.
int64_t TfrmSegmentSetManager::SegmentOf(QTreeWidgetItem* item) const {
  if (!item) return -1;
  const QVariant v = item->data(0, kSegmentRole);
  return v.isValid() ? v.toLongLong() : -1;
}

// Returns the first item in tree order whose text matches, ignoring case, or null.
QTreeWidgetItem* TfrmSegmentSetManager::FindItem(const QString& text) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if ((*it)->text(0).compare(text, Qt::CaseInsensitive) == 0) return *it;
  return nullptr;
}

void TfrmSegmentSetManager::ShowTree() {
  // setCheckState below emits itemChanged; the flag makes ItemChanged ignore those signals.
  showing_ = true;
  tree_->clear();
  // A named std::function lets the lambda call itself for child nodes.
  std::function<void(const rs::SegmentTreeNode&, QTreeWidgetItem*)> add =
      [&](const rs::SegmentTreeNode& n, QTreeWidgetItem* parent) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, ToQt(n.text));
        if (n.segment) {
          // Only segment nodes carry a handle and can be checked, dragged or dropped on; other
          // nodes are just enabled.
          item->setData(0, kSegmentRole, QVariant::fromValue<qlonglong>(n.segment->OwnHandle()));
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                         Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
          item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
        } else {
          item->setFlags(Qt::ItemIsEnabled);
        }
        for (const auto& c : n.children) add(c, item);
      };
  // BuildTree is given the pending exclusions, so check marks show toggles that have not been
  // saved yet.
  for (const auto& top : data_->BuildTree(pending_.get())) add(top, nullptr);
  tree_->expandAll();
  // A set named East gives the title "Set Manager: <East>"; an unnamed set gives plain "Set
  // Manager".
  edtSetName_->setText(ToQt(store_->State().name));
  setWindowTitle(store_->State().name.empty()
                     ? QStringLiteral("Set Manager")
                     : QStringLiteral("Set Manager: <%1>").arg(ToQt(store_->State().name)));
  showing_ = false;
}

void TfrmSegmentSetManager::ItemChanged(QTreeWidgetItem* item, int) {
  if (showing_) return;
  const int64_t h = SegmentOf(item);
  if (h <= 0) return;
  // Unchecked means excluded. Toggling only when the state differs keeps a repeated signal from
  // flipping the exclusion back.
  const bool excluded = item->checkState(0) == Qt::Unchecked;
  if (excluded != pending_->IsExcluded(h)) pending_->Toggle(h);
}

void TfrmSegmentSetManager::NewSet() {
  store_->Clear();
  data_->ClearSet();
  // A fresh pending object bound to -1 drops any unsaved toggles.
  pending_ = std::make_unique<rs::TPendingExclusions>(*exclusions_, -1);
  ShowTree();
}

bool TfrmSegmentSetManager::OpenSet(const std::string& name) {
  // If loading fails, the window is left as it was.
  if (!store_->LoadByName(name)) return false;
  data_->ClearSet();
  data_->LoadGrouping(store_->State().text);
  // A new pending-exclusions object for the set opened.
  pending_ = std::make_unique<rs::TPendingExclusions>(*exclusions_, store_->State().handle);
  ShowTree();
  return true;
}

void TfrmSegmentSetManager::Open() {
  std::optional<std::string> name;
  // When choose_ is set, it replaces the input dialog for choosing a set.
  if (choose_) {
    name = choose_();
  } else {
    QStringList names;
    for (const auto& [n, h] : store_->List()) names << ToQt(n);
    // With no stored sets, nothing opens.
    if (names.isEmpty()) return;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Open Set"),
                                                 QStringLiteral("Set Name:"), names, 0, false, &ok);
    if (ok) name = FromQt(chosen);
  }
  if (name) OpenSet(*name);
}

bool TfrmSegmentSetManager::Save() {
  store::Database& books = services_.CompanyDb();
  // The name and grouping are taken from the window before the store writes them.
  store_->State().name = FromQt(edtSetName_->text());
  store_->State().text = data_->GroupingText();
  store::WriteScope w(books);
  // On this early return the scope is left without Commit, so the exclusions are not written
  // either.
  if (!store_->Save()) return false;
  // The pending exclusions go in under the set's (possibly new) handle, in the same write.
  pending_->SetHandle(store_->State().handle);
  pending_->Commit();
  w.Commit();
  ShowTree();
  return true;
}

void TfrmSegmentSetManager::Copy() {
  // The copy keeps its exclusions by replaying them onto a new pending object with handle -1.
  // Handle -1 and an empty name detach the copy from the original; the grouping in data_ is kept.
  const std::vector<int64_t> excluded = pending_->Excluded();
  store_->State().handle = -1;
  store_->State().name.clear();
  pending_ = std::make_unique<rs::TPendingExclusions>(*exclusions_, -1);
  for (int64_t h : excluded) pending_->Toggle(h);
  ShowTree();
}

void TfrmSegmentSetManager::Delete() {
  // A set that was never saved has nothing to delete.
  if (store_->State().handle < 0) return;
  if (!prompts_.YesNo("Are you sure you want to delete this set?")) return;
  store_->Delete(store_->State().handle);
  // After deleting, the window starts a new, empty set.
  NewSet();
}

void TfrmSegmentSetManager::ClearSet() {
  data_->ClearSet();
  ShowTree();
}

void TfrmSegmentSetManager::Accept() {
  // onAccept is called and the window closed only after a successful save; onAccept gets the saved
  // set's name.
  if (!Save()) return;
  if (onAccept) onAccept(store_->State().name);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfrmSegmentSetManager::Unlink() {
  const int64_t h = SegmentOf(tree_->currentItem());
  if (h <= 0) return;
  data_->Unlink(h);
  ShowTree();
}

void TfrmSegmentSetManager::EditName() {
  const int64_t h = SegmentOf(tree_->currentItem());
  const auto* s = list_->Segments().Find(h);
  // If the current item is not a known segment, nothing happens.
  if (!s) return;
  auto caption = prompts_.InputText("Edit Name", "Caption", s->GroupCaption(), 30);
  if (!caption) return;
  // The caption is trimmed, and the group's note is passed back unchanged.
  data_->EditCaption(h, Trim(*caption), s->GroupNote());
  ShowTree();
}

}  // namespace mb::ui
