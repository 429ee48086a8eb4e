#include "ui/shell/to_do_windows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/prompts.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/field_editors.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

// Inside the main window's workspace the screen's parent is a QMdiSubWindow. Closing that closes
// the frame as well, whereas closing only the inner widget would leave its frame behind. Outside a
// workspace the screen itself is closed.
void CloseScreen(QWidget* screen) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
    sub->close();
  } else {
    screen->close();
  }
}

// ---------------------------------------------------------------------------------------
// TfrmToDoItem

TfrmToDoItem::TfrmToDoItem(store::MemTable& list, Prompts& prompts, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("To Do Item"));
  auto* form = new QFormLayout;
  priority_ = new DbEdit(this);
  priority_->setObjectName(QStringLiteral("Priority"));
  // Each editor is bound by field name to the list's current record, so these names must match the
  // list's columns.
  priority_->Bind(list, "Priority");
  priority_->setMaximumWidth(60);
  initials_ = new DbEdit(this);
  initials_->setObjectName(QStringLiteral("Init"));
  initials_->Bind(list, "Init");
  initials_->setMaximumWidth(90);
  date_ = new DbDateEdit(this);
  date_->setObjectName(QStringLiteral("DateToDo"));
  date_->Bind(list, "DateToDo");
  date_->setMaximumWidth(140);
  // The stored description holds 40 characters: one line, limited as typed (the box says
  // so when it is full).
  description_ = new DbEdit(this);
  description_->setObjectName(QStringLiteral("Desc"));
  description_->Bind(list, "Desc");
  description_->setMinimumWidth(300);
  form->addRow(QStringLiteral("Priority:"), priority_);
  form->addRow(QStringLiteral("Initials"), initials_);
  form->addRow(QStringLiteral("Date To Do"), date_);
  form->addRow(QStringLiteral("Description"), description_);
  priority_->Link().SetCaption("Priority");
  initials_->Link().SetCaption("Initials");
  date_->Link().SetCaption("Date To Do");
  description_->Link().SetCaption("Description");
  // This is read after Bind, so the hint reports whatever limit the bound editor now has.
  description_->setPlaceholderText(
      QStringLiteral("At most %1 characters").arg(description_->maxLength()));

  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(save_, &QPushButton::clicked, this, &TfrmToDoItem::Save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  RouteFieldErrors(this, prompts);
  // A height of 0 lets the layout's minimum decide the height; only the starting width is set.
  resize(380, 0);
}

// The chain stops at the first Commit that returns false. The dialog then stays open on that
// field, and accept runs only when all four succeed.
void TfrmToDoItem::Save() {
  // What is still in an editor counts: store it before leaving.
  if (!priority_->Commit() || !initials_->Commit() || !date_->Commit() || !description_->Commit())
    return;
  accept();
}

// The lambda holds prompts by reference and parent as a raw pointer, so both must still exist
// whenever the manager calls it; that is why TfrmToDoList's destructor swaps in a parentless
// dialog. Each call builds a fresh dialog on the stack and runs it modally.
company::TdmToDoManager::ItemDialog ToDoItemDialog(Prompts& prompts, QWidget* parent) {
  return [&prompts, parent](store::MemTable& list) {
    TfrmToDoItem dialog(list, prompts, parent);
    return dialog.exec() == QDialog::Accepted;
  };
}

// ---------------------------------------------------------------------------------------
// TfrmToDoList

TfrmToDoList::TfrmToDoList(company::TdmToDoManager& manager, Prompts& prompts, QWidget* parent)
    : QWidget(parent), manager_(manager), prompts_(prompts) {
  setWindowTitle(QStringLiteral("To Do List"));
  // This is set before the list loads, so any item opened from this screen is parented to it.
  // LoadList rereads the shared list each time the screen opens.
  manager_.SetItemDialog(ToDoItemDialog(prompts_, this));
  manager_.LoadList();

  model_ =
      new DatasetModel(manager_.List(),
                       {{.field = "Priority", .title = "Priority", .width = 60, .readOnly = true},
                        {.field = "Init", .title = "Initials", .width = 70, .readOnly = true},
                        {.field = "DateToDo", .title = "Date To Do", .width = 90, .readOnly = true},
                        {.field = "Desc", .title = "Description", .readOnly = true}},
                       this);
  // Header clicks sort through the manager by field name; the direction flag is ignored.
  model_->sortHandler = [this](const std::string& field, bool) { manager_.Sort(field); };
  model_->onError = [this](const std::string& m) { prompts_.Error(m); };
  grid_ = new DatasetGrid(this);
  grid_->setObjectName(QStringLiteral("ToDoGrid"));
  // All columns are read-only and nothing edits in place; changes go only through the item dialog.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->SetModel(model_);
  connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) EditItem();
  });

  auto* bar = new QHBoxLayout;
  // add makes a button, ties its click to a member-function pointer, and keeps it in buttons_ so
  // Button() can find it by its exact text, ampersand included, e.g. "&New".
  auto add = [&](const QString& caption, void (TfrmToDoList::*command)()) {
    auto* b = new QPushButton(caption, this);
    connect(b, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
    bar->addWidget(b);
    buttons_.push_back(b);
  };
  add(QStringLiteral("&New"), &TfrmToDoList::NewItem);
  add(QStringLiteral("&Edit"), &TfrmToDoList::EditItem);
  add(QStringLiteral("&Item Done"), &TfrmToDoList::ItemDone);
  add(QStringLiteral("&Refresh"), &TfrmToDoList::RefreshList);
  bar->addStretch();
  add(QStringLiteral("&Close List"), &TfrmToDoList::CloseList);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(grid_);
  resize(560, 320);
}

TfrmToDoList::~TfrmToDoList() {
  // The manager outlives the list window; items added from other screens get a dialog of
  // their own.
  manager_.SetItemDialog(ToDoItemDialog(prompts_, nullptr));
}

// This is a linear search by exact caption; it returns null when no button matches.
QPushButton* TfrmToDoList::Button(const QString& caption) const {
  for (QPushButton* b : buttons_)
    if (b->text() == caption) return b;
  return nullptr;
}

// An AbortError ends the command with no message. Any other std::exception is shown through
// prompts, and other exception types propagate.
void TfrmToDoList::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const AbortError&) {
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
}

void TfrmToDoList::NewItem() {
  Run([this] { manager_.NewItem(); });
}

void TfrmToDoList::EditItem() {
  Run([this] { manager_.EditItem(); });
}

void TfrmToDoList::ItemDone() {
  Run([this] { manager_.ItemDone(); });
}

// This is the same reload the constructor does, run on demand.
void TfrmToDoList::RefreshList() {
  Run([this] { manager_.LoadList(); });
}

void TfrmToDoList::CloseList() { CloseScreen(this); }

}  // namespace mb::ui
