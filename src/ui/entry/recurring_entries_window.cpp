/*
 * Builds the Recurring Entries window over a TdmRecurringEntries module it owns: a date edit with
 * an error label, a grid that shows the module's list through a DatasetModel, and Create and Close
 * buttons. Start must run before the window is shown; when the module's CheckDefined fails it
 * returns false, and the window can then close without asking. Date changes go straight to the
 * module. Space or a double click toggles the current row, and the Create button is enabled only
 * while the module reports a selection. Closing asks the module's ConfirmExit unless Start failed.
 */
#include "ui/entry/recurring_entries_window.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "render/qt_string.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

// An empty Date becomes a null QDate, and FromQDate turns an invalid QDate back into an empty
// Date, so an unset date survives the round trip through the edit.
QDate ToQDate(Date d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) {
  return d.isValid() ? Date::Ymd(d.year(), d.month(), d.day()) : Date();
}

}  // namespace

TfrmRecurringEntries::TfrmRecurringEntries(company::CompanyServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      dm_(std::make_unique<entry::TdmRecurringEntries>(services)) {
  setObjectName(QStringLiteral("frmRecurringEntries"));
  setWindowTitle(ToQt(entry::recurring_text::kCaption));
  date_ = new QDateEdit(this);
  date_->setObjectName(QStringLiteral("depTransDate"));
  date_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  date_->setCalendarPopup(true);
  dateError_ = new QLabel(this);
  dateError_->setObjectName(QStringLiteral("lblDateError"));
  dateError_->setStyleSheet(QStringLiteral("color: #a00000"));
  // The tick column is read-only: ticking goes through ToggleCurrent on the module, not through
  // editing the cell.
  model_ = new DatasetModel(dm_->List(),
                            {{.field = "IsSelected", .title = " ", .width = 28, .readOnly = true},
                             {.field = "DateOfTransaction", .title = "Date", .width = 90},
                             {.field = "Reference", .width = 100},
                             {.field = "DebitAmount", .title = "Debits", .width = 100},
                             {.field = "CreditAmount", .title = "Credits", .width = 100},
                             {.field = "Memo", .width = 220},
                             {.field = "DateLastRun", .title = "Last Run", .width = 90}},
                            this);
  grid_ = new DatasetGrid(this);
  grid_->setObjectName(QStringLiteral("grdRecurring"));
  grid_->SetModel(model_);
  // With editing off, Space and double clicks reach the toggle instead of opening a cell editor.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // eventFilter below takes Space on the grid.
  grid_->installEventFilter(this);
  connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { ToggleCurrent(); });
  create_ = new QPushButton(QStringLiteral("C&reate Entries"), this);
  create_->setObjectName(QStringLiteral("btnCreateEntries"));
  close_ = new QPushButton(QStringLiteral("&Close"), this);
  close_->setObjectName(QStringLiteral("btnClose"));
  connect(create_, &QPushButton::clicked, this, [this] { CreateEntries(); });
  connect(close_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
  // Each change reaches the module at once and wipes any yellow error marking left by
  // CreateEntries, then AnySelected is read again for the Create button.
  connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    dm_->SetTransDate(FromQDate(d));
    dateError_->clear();
    date_->setStyleSheet(QString());
    UpdateButtons();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Date"), this));
  top->addWidget(date_);
  top->addWidget(dateError_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(create_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  resize(780, 360);
}

TfrmRecurringEntries::~TfrmRecurringEntries() {
  // The grid and its model go before the module whose list they show.
  delete grid_;
  delete model_;
}

bool TfrmRecurringEntries::Start() {
  if (!dm_->CheckDefined()) {
    // Lets closeEvent accept without calling ConfirmExit; the caller is not to show the window.
    closingQuietly_ = true;
    return false;
  }
  dm_->Load();
  {
    // The blocker keeps this first setDate from firing dateChanged, which would push the module's
    // own date back into it and clear the label.
    const QSignalBlocker quiet(date_);
    date_->setDate(ToQDate(dm_->TransDate()));
  }
  UpdateButtons();
  return true;
}

void TfrmRecurringEntries::SetDate(Date d) { date_->setDate(ToQDate(d)); }

void TfrmRecurringEntries::UpdateButtons() { create_->setEnabled(dm_->AnySelected()); }

void TfrmRecurringEntries::ToggleCurrent() {
  dm_->ToggleCurrent();
  UpdateButtons();
}

void TfrmRecurringEntries::CreateEntries() {
  try {
    // A date error stops the run before anything is created: its text goes in the label, the edit
    // turns yellow and takes focus, and the next date change clears both.
    if (const auto error = dm_->DateError()) {
      dateError_->setText(ToQt(*error));
      date_->setStyleSheet(QStringLiteral("background-color: yellow"));
      date_->setFocus();
      return;
    }
    // The window stays open only when CreateEntries returns an empty result and Created() is also
    // false; in every other case it closes.
    if (dm_->CreateEntries().empty() && !dm_->Created()) return;
    CloseScreen(this);
  } catch (const AbortError&) {
  } catch (const std::exception& e) {
    // Other errors are shown, then the list is reloaded and the button reset so the window matches
    // the module again; an AbortError above ends the attempt with no message.
    services_.GetPrompts().Error(e.what());
    dm_->Load();
    UpdateButtons();
  }
}

bool TfrmRecurringEntries::eventFilter(QObject* watched, QEvent* e) {
  // Only Space on the grid is consumed (returning true); every other event goes on to the base
  // handler.
  if (watched == grid_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
    ToggleCurrent();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TfrmRecurringEntries::closeEvent(QCloseEvent* e) {
  // closingQuietly_ skips ConfirmExit; when ConfirmExit answers false the close is ignored and the
  // window stays open.
  if (closingQuietly_ || dm_->ConfirmExit()) {
    e->accept();
  } else {
    e->ignore();
  }
}

}  // namespace mb::ui
