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

bool IsCtrl(const QKeyEvent* k, int key) {
  return (k->modifiers() & Qt::ControlModifier) && k->key() == key;
}

bool IsCtrlEnter(const QKeyEvent* k) {
  return (k->modifiers() & Qt::ControlModifier) &&
         (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter);
}

}  // namespace

TfrmAncestor::TfrmAncestor(company::CompanyServices& services, EntryFormHost* host,
                           const QString& caption, QWidget* parent)
    : QWidget(parent), services_(services), host_(host) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);

  MainMenu = new QMenuBar(this);
  Edit1 = MainMenu->addMenu(QStringLiteral("&Edit"));
  Delete1 = Edit1->addAction(QStringLiteral("&Delete"));
  Delete1->setObjectName(QStringLiteral("Delete1"));
  Delete1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  AddToDo1 = Edit1->addAction(QStringLiteral("&Add To Do"));
  AddToDo1->setObjectName(QStringLiteral("AddToDo1"));
  CostAllocations1 = MainMenu->addMenu(QStringLiteral("Cost &Allocations"));
  PointofEntryCostAllocations1 =
      CostAllocations1->addAction(QStringLiteral("Select &Point of Entry Set"));
  EnterPressed1 = new QAction(QStringLiteral("EnterPressed1"), this);
  EnterPressed1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  EnterPressed1->setVisible(false);
  // The form's keys are its own (see eventFilter): the menu shows them but does not take
  // them, so a main-window command with the same keys cannot clash.
  for (QAction* a : {Delete1, EnterPressed1}) a->setShortcutContext(Qt::WidgetShortcut);
  layout->setMenuBar(MainMenu);

  body_ = new QWidget(this);
  layout->addWidget(body_, 1);

  btnNew = new QPushButton(QStringLiteral("New"), this);
  btnPrev = new QPushButton(QStringLiteral("<< Previous"), this);
  btnNext = new QPushButton(QStringLiteral("Next >>"), this);
  btnPrint = new QPushButton(QStringLiteral("Print"), this);
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnNew, btnPrev, btnNext, btnPrint}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  for (QPushButton* b : {btnNew, btnPrev, btnNext, btnPrint, btnOK, btnCancel})
    b->setAutoDefault(false);

  connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
  connect(AddToDo1, &QAction::triggered, this, [this] { AddToDo1Click(); });
  connect(PointofEntryCostAllocations1, &QAction::triggered, this, [this] {
    Guarded([this] {
      dm().StartPointOfEntryAllocation();
      return true;
    });
  });
  connect(EnterPressed1, &QAction::triggered, this, [] {});
  qApp->installEventFilter(this);
}

TfrmAncestor::~TfrmAncestor() {
  qApp->removeEventFilter(this);
  // The widgets bound to the module's datasets go before the module.
  for (QObject* child : children())
    if (child->isWidgetType()) delete child;
  dm_.reset();
}

void TfrmAncestor::SetDataModule(std::unique_ptr<journal::TdmAncestor> dm) {
  dm_ = std::move(dm);
  dm_->SetShell(host_);
  UpdateCommands();
}

void TfrmAncestor::UpdateCommands() {
  const bool toDo = host_ && host_->CanAddToDo();
  AddToDo1->setVisible(toDo);
  AddToDo1->setEnabled(toDo);
  // The allocation window comes with the allocation sets; until the program has one the
  // command is not offered.
  const bool allocations = dm_ && dm_->HasPointOfEntryAllocation();
  CostAllocations1->menuAction()->setVisible(allocations);
  PointofEntryCostAllocations1->setEnabled(allocations);
}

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
  hTransaction_ = hTransaction;
  return Guarded([this] { return ShowStep(); });
}

bool TfrmAncestor::ShowStep() {
  if (!dm().CheckOpenPeriod(dm().Today())) {
    closingByButton_ = true;
    CloseScreen(this);
    return false;
  }
  dm().ShowTransaction(hTransaction_);
  btnPrev->setEnabled(!dm().IsFirstTransaction() || dm().qxSrcJrnl.IsAdding());
  UpdateCommands();
  return true;
}

void TfrmAncestor::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (focusFirst_) {
    focusFirst_ = false;
    FocusFirstControl();
    ColourEdits();
  }
}

// --- Moving -------------------------------------------------------------------------------

bool TfrmAncestor::NavigateMove(TNavigationDirection direction) {
  if (!CheckRequiredFields()) return false;
  bool result = false;
  switch (direction) {
    case TNavigationDirection::ndPrior:
      result = dm().NavigatePrior();
      break;
    case TNavigationDirection::ndNext:
      result = dm().NavigateNext();
      break;
    case TNavigationDirection::ndNew:
      result = dm().NavigateNew();
      break;
    default:
      throw Error("Unknown TNavigationDirection in NavigateMove");
  }
  FocusFirstControl();
  ColourEdits();
  btnPrev->setEnabled(!dm().IsFirstTransaction());
  return result;
}

bool TfrmAncestor::btnNewClick() {
  return Guarded([this] { return NavigateMove(TNavigationDirection::ndNew); });
}

bool TfrmAncestor::btnNextClick() {
  return Guarded([this] { return NavigateMove(TNavigationDirection::ndNext); });
}

bool TfrmAncestor::btnPrevClick() {
  return Guarded([this] { return NavigateMove(TNavigationDirection::ndPrior); });
}

bool TfrmAncestor::btnPrintClick() {
  return Guarded([this] { return dm().SaveIfNeeded(); });
}

// --- Required fields ------------------------------------------------------------------------

bool TfrmAncestor::CheckRequiredFields() {
  if (BlankTransaction()) {
    dm().ResetModified();
    return true;
  }
  if (!dm().Modified()) return true;
  std::vector<std::string> missing;
  requiredFields_.Check(missing);
  if (missing.empty()) return true;
  GetPrompts().MissingRequiredFields(missing);
  return false;
}

// --- OK, Cancel, closing ------------------------------------------------------------------

bool TfrmAncestor::SaveAndClose() {
  const bool saved = dm().SaveIfNeeded();
  if (saved) closingByButton_ = true;
  return saved;
}

void TfrmAncestor::SetButtonsEnabled(bool enabled) {
  for (QPushButton* b : {btnOK, btnCancel, btnNew, btnNext, btnPrev, btnPrint})
    b->setEnabled(enabled);
}

void TfrmAncestor::btnOKClick() {
  if (!GetPrompts().YesNo(kSaveQuestion)) return;
  btnOK->setFocus();
  const bool prevEnabled = btnPrev->isEnabled();
  SetButtonsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool close = false;
  Guarded([&] {
    close = CheckRequiredFields() && SaveAndClose();
    return close;
  });
  QApplication::restoreOverrideCursor();
  SetButtonsEnabled(true);
  btnPrev->setEnabled(prevEnabled);
  if (close) CloseScreen(this);
}

void TfrmAncestor::btnCancelClick() {
  dm().CancelChanges();
  closingByButton_ = true;
  CloseScreen(this);
}

void TfrmAncestor::closeEvent(QCloseEvent* e) {
  bool mayClose = true;
  if (!closingByButton_) {
    if (dm_ && dm().Modified() && !BlankTransaction())
      mayClose = Guarded([this] { return dm().SaveIfNeeded(); });
  } else {
    mayClose = !dm_ || dm().CanClose();
  }
  if (mayClose) {
    e->accept();
  } else {
    closingByButton_ = false;
    e->ignore();
  }
}

// --- Menu -----------------------------------------------------------------------------------

void TfrmAncestor::Delete1Click() {
  Guarded([this] {
    const bool deleted = dm().DeleteCurrentTransaction();
    if (deleted) {
      FocusFirstControl();
      btnPrev->setEnabled(!dm().IsFirstTransaction());
    }
    return deleted;
  });
}

void TfrmAncestor::AddToDo1Click() {
  if (host_ && host_->CanAddToDo())
    Guarded([this] {
      host_->AddToDo();
      return true;
    });
}

bool TfrmAncestor::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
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
        if (ctrlD && Delete1->isEnabled()) Delete1->trigger();
        if (ctrlEnter) EnterPressed1->trigger();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, e);
}

// --- Helpers --------------------------------------------------------------------------------

void TfrmAncestor::PostDetail() {
  if (store::Dataset* lines = dm().qxSrcJrnl.DataSets.Detail; lines && lines->Editing())
    lines->Post();
}

void TfrmAncestor::HideAllTabs(QTabWidget* pages) {
  for (int i = 0; i < pages->count(); ++i) pages->setTabVisible(i, false);
  pages->tabBar()->hide();
  pages->setCurrentIndex(0);
}

void TfrmAncestor::ApplyAutoDecimal(DbMoneyEdit* edit) {
  const std::string typed = FromQt(edit->text());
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
    return edit->Link().Apply([&](store::Field& f) { f.Set(Value(amount)); });
  });
}

void TfrmAncestor::FocusFirstControl() {
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (!isAncestorOf(w) || w == MainMenu || MainMenu->isAncestorOf(w)) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
      if (w->focusProxy()) continue;
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void TfrmAncestor::ColourEdits() {
  for (QLineEdit* e : findChildren<QLineEdit*>()) {
    // Editors inside grids and the text part of combo boxes are not the form's edits.
    QWidget* p = e->parentWidget();
    bool own = true;
    for (; p && p != this; p = p->parentWidget())
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p)) own = false;
    if (own) SetEditColour(e, NormalEditColour(e));
  }
}

}  // namespace mb::ui
