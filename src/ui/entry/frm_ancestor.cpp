/*
 * Base widget of the entry forms. It builds the shared Edit and Cost Allocations menus, an empty
 * body for the descendant's controls and the New, Previous, Next, Print, OK and Cancel buttons. It
 * owns the data module given to SetDataModule, which must be called before anything uses
 * DataModule. Commands run through Guarded, so module exceptions become prompts and a false
 * result. Opening runs ShowForTransaction then ShowStep, and moves check required fields before
 * navigating. OK asks, checks, saves and closes, while closeEvent uses closingByButton_ to choose
 * between saving a modified record and only asking the module CanClose.
 */
#include "ui/entry/frm_ancestor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/format.h"
#include "core/prompts.h"
#include "journal/auto_decimal.h"
#include "ui/common/field_editors.h"
#include "ui/common/qt_prompts.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

constexpr std::string_view kSaveQuestion = "Do you wish to save your changes?";

// Ctrl is tested as a bit, so Ctrl+Shift+D matches as well.
bool IsCtrl(const QKeyEvent* k, int key) {
  return (k->modifiers() & Qt::ControlModifier) && k->key() == key;
}

bool IsCtrlEnter(const QKeyEvent* k) {
  // Both the main Return key and the keypad Enter count.
  return (k->modifiers() & Qt::ControlModifier) &&
         (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter);
}

}  // namespace

TfrmAncestor::TfrmAncestor(company::CompanyServices& services, EntryFormHost* host,
                           const QString& caption, QWidget* parent)
    : QWidget(parent), services_(services), host_(host) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);

  mainMenu_ = new QMenuBar(this);
  editMenu_ = mainMenu_->addMenu(QStringLiteral("&Edit"));
  deleteAction_ = editMenu_->addAction(QStringLiteral("&Delete"));
  deleteAction_->setObjectName(QStringLiteral("Delete1"));
  deleteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  addToDoAction_ = editMenu_->addAction(QStringLiteral("&Add To Do"));
  addToDoAction_->setObjectName(QStringLiteral("AddToDo1"));
  costAllocationsMenu_ = mainMenu_->addMenu(QStringLiteral("Cost &Allocations"));
  pointOfEntryAction_ =
      costAllocationsMenu_->addAction(QStringLiteral("Select &Point of Entry Set"));
  // This action stays hidden. Ctrl+Enter inside the form is caught by the event filter and
  // triggers it, and the base connects only an empty slot to it.
  enterPressedAction_ = new QAction(QStringLiteral("EnterPressed1"), this);
  enterPressedAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  enterPressedAction_->setVisible(false);
  // The form's keys are its own (see eventFilter): the menu shows them but does not take
  // them, so a main-window command with the same keys cannot clash.
  for (QAction* a : {deleteAction_, enterPressedAction_}) a->setShortcutContext(Qt::WidgetShortcut);
  layout->setMenuBar(mainMenu_);
  editMenu_->setObjectName(QStringLiteral("Edit1"));
  costAllocationsMenu_->setObjectName(QStringLiteral("CostAllocations1"));
  pointOfEntryAction_->setObjectName(QStringLiteral("PointofEntryCostAllocations1"));
  enterPressedAction_->setObjectName(QStringLiteral("EnterPressed1"));

  body_ = new QWidget(this);
  layout->addWidget(body_, 1);

  newButton_ = new QPushButton(QStringLiteral("New"), this);
  prevButton_ = new QPushButton(QStringLiteral("<< Previous"), this);
  nextButton_ = new QPushButton(QStringLiteral("Next >>"), this);
  printButton_ = new QPushButton(QStringLiteral("Print"), this);
  okButton_ = new QPushButton(QStringLiteral("&OK"), this);
  cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {newButton_, prevButton_, nextButton_, printButton_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);
  // With auto-default off, Return in an edit does not press a button.
  for (QPushButton* b :
       {newButton_, prevButton_, nextButton_, printButton_, okButton_, cancelButton_})
    b->setAutoDefault(false);
  newButton_->setObjectName(QStringLiteral("btnNew"));
  prevButton_->setObjectName(QStringLiteral("btnPrev"));
  nextButton_->setObjectName(QStringLiteral("btnNext"));
  printButton_->setObjectName(QStringLiteral("btnPrint"));
  okButton_->setObjectName(QStringLiteral("btnOK"));
  cancelButton_->setObjectName(QStringLiteral("btnCancel"));

  connect(newButton_, &QPushButton::clicked, this, [this] { NewTransaction(); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { NextTransaction(); });
  connect(prevButton_, &QPushButton::clicked, this, [this] { PriorTransaction(); });
  connect(printButton_, &QPushButton::clicked, this, [this] { PrintTransaction(); });
  connect(okButton_, &QPushButton::clicked, this, [this] { AcceptAndClose(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelAndClose(); });
  connect(deleteAction_, &QAction::triggered, this, [this] { DeleteTransaction(); });
  connect(addToDoAction_, &QAction::triggered, this, [this] { AddToDoItem(); });
  connect(pointOfEntryAction_, &QAction::triggered, this, [this] {
    Guarded([this] {
      DataModule().StartPointOfEntryAllocation();
      return true;
    });
  });
  connect(enterPressedAction_, &QAction::triggered, this, [] {});
  // Key events go to the focused child, so the filter is installed on the whole application and
  // removed in the destructor.
  qApp->installEventFilter(this);
}

TfrmAncestor::~TfrmAncestor() {
  // The filter is removed first, so no key reaches a form that is being torn down.
  qApp->removeEventFilter(this);
  // The widgets bound to the module's datasets go before the module.
  for (QObject* child : children())
    if (child->isWidgetType()) delete child;
  dm_.reset();
}

void TfrmAncestor::SetDataModule(std::unique_ptr<journal::TdmAncestor> dm) {
  // The module gets the host before UpdateCommands, which reads both.
  dm_ = std::move(dm);
  dm_->SetShell(host_);
  UpdateCommands();
}

void TfrmAncestor::UpdateCommands() {
  // With no host, or one that refuses, Add To Do is hidden as well as disabled.
  const bool toDo = host_ && host_->CanAddToDo();
  addToDoAction_->setVisible(toDo);
  addToDoAction_->setEnabled(toDo);
  // The allocation window comes with the allocation sets; until the program has one the
  // command is not offered.
  const bool allocations = dm_ && dm_->HasPointOfEntryAllocation();
  costAllocationsMenu_->menuAction()->setVisible(allocations);
  pointOfEntryAction_->setEnabled(allocations);
}

// AbortError means a silent stop and gives false with no prompt. Other std::exceptions are shown.
// Anything else propagates.
bool TfrmAncestor::Guarded(const std::function<bool()>& command) {
  try {
    return command();
  } catch (const AbortError&) {
    return false;
  } catch (const std::exception& e) {
    GetPrompts().Error(e.what());
    return false;
  }
}

// --- Opening ------------------------------------------------------------------------------

bool TfrmAncestor::ShowForTransaction(int64_t hTransaction) {
  // Kept so ShowStep and descendants can read which transaction to open.
  hTransaction_ = hTransaction;
  return Guarded([this] { return ShowStep(); });
}

bool TfrmAncestor::ShowStep() {
  if (!DataModule().CheckOpenPeriod(DataModule().Today())) {
    // Set so closeEvent does not try to save and only asks the module CanClose.
    closingByButton_ = true;
    CloseScreen(this);
    return false;
  }
  DataModule().ShowTransaction(hTransaction_);
  // Previous is enabled unless this is the first transaction, and also while adding, so a new
  // entry can step back.
  prevButton_->setEnabled(!DataModule().IsFirstTransaction() || DataModule().SrcJrnl().IsAdding());
  UpdateCommands();
  return true;
}

void TfrmAncestor::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only on the first show; later shows leave focus where the user left it.
  if (focusFirst_) {
    focusFirst_ = false;
    FocusFirstControl();
    ColourEdits();
  }
}

// --- Moving -------------------------------------------------------------------------------

bool TfrmAncestor::NavigateMove(TNavigationDirection direction) {
  // A failed check leaves the module on the same transaction. An unknown direction throws, and
  // Guarded reports it.
  if (!CheckRequiredFields()) return false;
  bool result = false;
  switch (direction) {
    case TNavigationDirection::ndPrior:
      result = DataModule().NavigatePrior();
      break;
    case TNavigationDirection::ndNext:
      result = DataModule().NavigateNext();
      break;
    case TNavigationDirection::ndNew:
      result = DataModule().NavigateNew();
      break;
    default:
      throw Error("Unknown TNavigationDirection in NavigateMove");
  }
  FocusFirstControl();
  ColourEdits();
  // Unlike ShowStep, this does not look at the adding state.
  prevButton_->setEnabled(!DataModule().IsFirstTransaction());
  return result;
}

bool TfrmAncestor::NewTransaction() {
  return Guarded([this] { return NavigateMove(TNavigationDirection::ndNew); });
}

bool TfrmAncestor::NextTransaction() {
  return Guarded([this] { return NavigateMove(TNavigationDirection::ndNext); });
}

bool TfrmAncestor::PriorTransaction() {
  return Guarded([this] { return NavigateMove(TNavigationDirection::ndPrior); });
}

// The base's Print only saves; descendants call it first and then print.
bool TfrmAncestor::PrintTransaction() {
  return Guarded([this] { return DataModule().SaveIfNeeded(); });
}

// --- Required fields ------------------------------------------------------------------------

bool TfrmAncestor::CheckRequiredFields() {
  if (BlankTransaction()) {
    // A blank header is marked unmodified, so a later close or move does not try to save it.
    DataModule().ResetModified();
    return true;
  }
  // An unchanged record passes even with empty required fields, for example a stored entry being
  // browsed.
  if (!DataModule().Modified()) return true;
  std::vector<std::string> missing;
  requiredFields_.Check(missing);
  if (missing.empty()) return true;
  GetPrompts().MissingRequiredFields(missing);
  return false;
}

// --- OK, Cancel, closing ------------------------------------------------------------------

bool TfrmAncestor::SaveAndClose() {
  const bool saved = DataModule().SaveIfNeeded();
  // Set only when the save succeeds, so a failed save does not let closeEvent skip the save path.
  if (saved) closingByButton_ = true;
  return saved;
}

void TfrmAncestor::SetButtonsEnabled(bool enabled) {
  for (QPushButton* b :
       {okButton_, cancelButton_, newButton_, nextButton_, prevButton_, printButton_})
    b->setEnabled(enabled);
}

void TfrmAncestor::AcceptAndClose() {
  if (!GetPrompts().YesNo(kSaveQuestion)) return;
  okButton_->setFocus();
  // Saved because SetButtonsEnabled(true) would otherwise enable Previous on the first record.
  const bool prevEnabled = prevButton_->isEnabled();
  SetButtonsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool close = false;
  Guarded([&] {
    close = CheckRequiredFields() && SaveAndClose();
    return close;
  });
  // Guarded catches std::exceptions, so the cursor is restored and the buttons are enabled again
  // after a failed save.
  QApplication::restoreOverrideCursor();
  SetButtonsEnabled(true);
  prevButton_->setEnabled(prevEnabled);
  if (close) CloseScreen(this);
}

void TfrmAncestor::CancelAndClose() {
  // Changes are discarded before closing, and the close then asks only CanClose.
  DataModule().CancelChanges();
  closingByButton_ = true;
  CloseScreen(this);
}

void TfrmAncestor::closeEvent(QCloseEvent* e) {
  bool mayClose = true;
  // A close from the title bar or the system saves a modified, non-blank record, and a failed save
  // keeps the window open. A close by button leaves the decision to the module's CanClose.
  if (!closingByButton_) {
    if (dm_ && DataModule().Modified() && !BlankTransaction())
      mayClose = Guarded([this] { return DataModule().SaveIfNeeded(); });
  } else {
    mayClose = !dm_ || DataModule().CanClose();
  }
  if (mayClose) {
    e->accept();
  } else {
    // Reset so a later close from the title bar offers the save again.
    closingByButton_ = false;
    e->ignore();
  }
}

// --- Menu -----------------------------------------------------------------------------------

void TfrmAncestor::DeleteTransaction() {
  Guarded([this] {
    const bool deleted = DataModule().DeleteCurrentTransaction();
    if (deleted) {
      FocusFirstControl();
      prevButton_->setEnabled(!DataModule().IsFirstTransaction());
    }
    return deleted;
  });
}

void TfrmAncestor::AddToDoItem() {
  if (host_ && host_->CanAddToDo())
    Guarded([this] {
      host_->AddToDo();
      return true;
    });
}

bool TfrmAncestor::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  // Both event types are seen, but only for widgets that are this form or inside it.
  if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == this || isAncestorOf(w)) {
      auto* k = static_cast<QKeyEvent*>(e);
      const bool ctrlD = IsCtrl(k, Qt::Key_D);
      const bool ctrlEnter = IsCtrlEnter(k);
      if (ctrlD || ctrlEnter) {
        if (type == QEvent::ShortcutOverride) {
          // Keep the keys from the main window's shortcuts: they arrive here as a key press.
          e->accept();
          return true;
        }
        // Ctrl+D is consumed even while Delete is disabled; it then does nothing.
        if (ctrlD && deleteAction_->isEnabled()) deleteAction_->trigger();
        if (ctrlEnter) enterPressedAction_->trigger();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, e);
}

// --- Helpers --------------------------------------------------------------------------------

void TfrmAncestor::PostDetail() {
  // A detail line still being edited is posted, so its values are in the dataset before the caller
  // goes on.
  if (store::Dataset* lines = DataModule().SrcJrnl().DataSets.Detail; lines && lines->Editing())
    lines->Post();
}

void TfrmAncestor::HideAllTabs(QTabWidget* pages) {
  // Tabs and the tab bar are hidden, so only page 0 shows and the form switches pages in code.
  for (int i = 0; i < pages->count(); ++i) pages->setTabVisible(i, false);
  pages->tabBar()->hide();
  pages->setCurrentIndex(0);
}

void TfrmAncestor::ApplyAutoDecimal(DbMoneyEdit* edit) {
  const std::string typed = FromQt(edit->text());
  // Text with a decimal point is kept as typed; only text without one goes through the
  // auto-decimal rule.
  if (typed.find('.') != std::string::npos) return;
  Guarded([&] {
    const Money amount = journal::AmountFromTypedText(
        typed,
        journal::AutoDecimalOn(services_.Context().registry, journal::AmountEntryKind::EntryModule),
        journal::AmountEntryKind::EntryModule);
    // Shown to four decimal places, as the field holds it.
    const int64_t raw = amount.Raw() < 0 ? -amount.Raw() : amount.Raw();
    edit->setText(ToQt(Sprintf("%s%d.%04d", amount.IsNegative() ? "-" : "", raw / Money::kScale,
                               raw % Money::kScale)));
    // The field gets the Money value itself, not the text that was shown.
    return edit->Link().Apply([&](store::Field& f) { f.Set(Value(amount)); });
  });
}

void TfrmAncestor::FocusFirstControl() {
  // The descendant's controls first: they were made after the form's buttons, so the buttons
  // come before them in the focus chain.
  for (QWidget* area : {body_, static_cast<QWidget*>(this)}) {
    // The walk goes round the focus chain from the widget after the form back to the form. It
    // skips the menu bar and widgets that have a focus proxy.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
      if (!area->isAncestorOf(w) || w == mainMenu_ || mainMenu_->isAncestorOf(w)) continue;
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
        if (w->focusProxy()) continue;
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  }
}

void TfrmAncestor::ColourEdits() {
  for (QLineEdit* e : findChildren<QLineEdit*>()) {
    // Editors inside grids and the text part of combo boxes are not the form's edits.
    QWidget* p = e->parentWidget();
    bool own = true;
    // Any combo box or scroll area between the edit and the form means the edit is not one of the
    // form's own.
    for (; p && p != this; p = p->parentWidget())
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p)) own = false;
    if (own) SetEditColour(e, NormalEditColour(e));
  }
}

}  // namespace mb::ui
