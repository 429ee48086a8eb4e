/*
 * Builds the point-of-entry allocation window over a TdmPreCostAllocations module it owns. Without
 * a request it is the maintenance child window; with a request it is the modal selection dialog.
 * Build lays out the set box, name edit, lines grid and buttons, then opens the first set. Every
 * command goes through Run, which shows module errors and refreshes the percentage total. The
 * filling_ flag keeps the box's own refills from reopening a set, leaving_ keeps the save question
 * from coming twice, and ShowMode switches edit access between the plain choice and the advanced
 * view.
 */
#include "ui/entry/point_of_entry_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "shell/command_map.h"
#include "ui/common/dataset_grid.h"
#include "ui/common/dataset_model.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace text = entry::poe_text;

namespace {
// Both the menu entry's id and the key OpenChild uses to find an already open window.
constexpr const char* kCommandId = "PointofEntrySetup1";
// A cell opens for typing, F2 or a double click; moving alone never opens one.
constexpr QAbstractItemView::EditTriggers kEditTriggers = QAbstractItemView::AnyKeyPressed |
                                                          QAbstractItemView::EditKeyPressed |
                                                          QAbstractItemView::DoubleClicked;
}  // namespace

// Maintenance form: request_ stays empty, so Selecting() is false and the window is not made
// modal.
TfrmPreCostAllocations::TfrmPreCostAllocations(company::CompanyServices& services, QWidget* parent)
    : QDialog(parent),
      services_(services),
      dm_(std::make_unique<entry::TdmPreCostAllocations>(services)) {
  Build();
}

TfrmPreCostAllocations::TfrmPreCostAllocations(company::CompanyServices& services,
                                               const journal::PointOfEntryRequest& request,
                                               QWidget* parent)
    : QDialog(parent),
      services_(services),
      dm_(std::make_unique<entry::TdmPreCostAllocations>(services)),
      request_(request) {
  // The selection form is made modal before Build, which reads Selecting() to choose its layout
  // and labels.
  setModal(true);
  Build();
}

TfrmPreCostAllocations::~TfrmPreCostAllocations() {
  // The observer captures this and calls ShowTotal, so it is removed before any of the teardown
  // below can change the dataset.
  dm_->mdDistribution().RemoveObserver(observer_);
  // The grid and its model go before the module whose dataset they show.
  delete grid_;
  delete model_;
}

void TfrmPreCostAllocations::Build() {
  setWindowTitle(QString::fromUtf8(text::kCaption.data(), int(text::kCaption.size())));
  setObjectName(QStringLiteral("TfrmPreCostAllocations"));
  // Accounts must be loaded before the grid model takes them as its lookup list, and sets before
  // FillSetBox reads them.
  dm_->LoadAccounts();
  dm_->LoadSets();

  auto* layout = new QVBoxLayout(this);

  // The set chooser, shared by both forms.
  auto* top = new QHBoxLayout;
  setBox_ = new QComboBox(this);
  setBox_->setObjectName(QStringLiteral("cbSets"));
  setBox_->setMinimumWidth(240);
  auto* setLabel = new QLabel(QStringLiteral("All&ocation Set:"), this);
  setLabel->setBuddy(setBox_);
  top->addWidget(setLabel);
  top->addWidget(setBox_, 1);
  layout->addLayout(top);
  // Only the selection form has a request, so only there can request_->total be read.
  if (Selecting()) {
    amountLabel_ =
        new QLabel(QStringLiteral("Amount to distribute: %1")
                       .arg(QString::fromStdString(request_->total.Format(Money::Style::Currency))),
                   this);
    amountLabel_->setObjectName(QStringLiteral("lblAmount"));
    layout->addWidget(amountLabel_);
  }

  // The editor of one set: its name, its lines and the percentage bar.
  editor_ = new QWidget(this);
  editor_->setObjectName(QStringLiteral("pnlMaintenance"));
  auto* editorLayout = new QVBoxLayout(editor_);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout;
  nameEdit_ = new QLineEdit(editor_);
  nameEdit_->setObjectName(QStringLiteral("eSetName"));
  nameEdit_->setMaxLength(30);
  auto* nameLabel = new QLabel(QStringLiteral("Set Na&me:"), editor_);
  nameLabel->setBuddy(nameEdit_);
  form->addRow(nameLabel, nameEdit_);
  editorLayout->addLayout(form);
  // textEdited fires for the user's typing only, so the setText in ShowSet never writes the name
  // back into the module.
  connect(nameEdit_, &QLineEdit::textEdited, this,
          [this](const QString& t) { dm_->SetSetName(t.toStdString()); });

  auto* bar = new QHBoxLayout;
  addLineButton_ = new QPushButton(QStringLiteral("Add L&ine"), editor_);
  removeLineButton_ = new QPushButton(QStringLiteral("&Remove Line"), editor_);
  totalLabel_ = new QLabel(editor_);
  totalLabel_->setObjectName(QStringLiteral("lblPercentageTotal"));
  totalLabel_->setMinimumWidth(160);
  totalLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar->addWidget(addLineButton_);
  bar->addWidget(removeLineButton_);
  bar->addStretch();
  bar->addWidget(totalLabel_);
  editorLayout->addLayout(bar);
  // Percentages are stored with four decimals; the lines are edited in the grid (also
  // reachable as the buddy of its label).
  model_ = new DatasetModel(dm_->mdDistribution(),
                            {{.field = "AccountName",
                              .title = "Account",
                              .editField = "hAccount",
                              .lookup = {.list = &dm_->Accounts(),
                                         .keyField = "hAccount",
                                         .numberField = "AccountNumberStr",
                                         .nameField = "AccountName",
                                         .displayField = "AccountNumberName"},
                              .width = 320},
                             {.field = "Percentage", .title = "Percentage", .width = 110}});
  // Errors from edits in the grid cells are shown as an information prompt instead of propagating.
  model_->onError = [this](const std::string& m) { services_.GetPrompts().Information(m); };
  model_->sortHandler = [](const std::string&, bool) {};  // the lines keep their order
  grid_ = new DatasetGrid(editor_);
  grid_->setObjectName(QStringLiteral("grdDistribution"));
  grid_->SetModel(model_);
  grid_->allowAppend = true;
  // With tab navigation off, Tab leaves the grid for the next control, keeping the form usable
  // from the keyboard.
  grid_->setTabKeyNavigation(false);
  grid_->horizontalHeader()->setStretchLastSection(true);
  // The grid's own delete-row key goes through the same module command as Remove Line, wrapped in
  // Run.
  grid_->onDeleteRow = [this] { Run([this] { dm_->DeleteLine(); }); };
  auto* linesLabel = new QLabel(QStringLiteral("Accounts and &percentages:"), editor_);
  linesLabel->setBuddy(grid_);
  editorLayout->addWidget(linesLabel);
  editorLayout->addWidget(grid_, 1);
  layout->addWidget(editor_, 1);

  // After the module adds a line, focus moves to the first cell of the module's current row, so
  // typing starts in the account column.
  connect(addLineButton_, &QPushButton::clicked, this, [this] {
    Run([this] {
      dm_->AddLine(0, Money());
      grid_->setFocus();
      grid_->setCurrentIndex(model_->index(model_->CurrentRow(), 0));
    });
  });
  connect(removeLineButton_, &QPushButton::clicked, this,
          [this] { Run([this] { dm_->DeleteLine(); }); });
  // Every change to the distribution dataset, grid edits included, refreshes the total label; the
  // returned id is kept for the destructor.
  observer_ =
      dm_->mdDistribution().AddObserver([this](const store::DataChangeEvent&) { ShowTotal(); });

  // The buttons.
  auto* buttons = new QHBoxLayout;
  newButton_ = new QPushButton(QStringLiteral("&New"), this);
  saveButton_ = new QPushButton(QStringLiteral("&Save"), this);
  deleteButton_ = new QPushButton(QStringLiteral("&Delete"), this);
  selectButton_ = new QPushButton(QStringLiteral("Se&lect"), this);
  advancedButton_ = new QPushButton(QStringLiteral("&Advanced..."), this);
  closeButton_ =
      new QPushButton(Selecting() ? QStringLiteral("&Cancel") : QStringLiteral("&Close"), this);
  newButton_->setObjectName(QStringLiteral("btnNew"));
  saveButton_->setObjectName(QStringLiteral("btnSave"));
  deleteButton_->setObjectName(QStringLiteral("btnDelete"));
  selectButton_->setObjectName(QStringLiteral("btnSelect"));
  advancedButton_->setObjectName(QStringLiteral("btnAdvanced"));
  closeButton_->setObjectName(QStringLiteral("btnClose"));
  for (QPushButton* b : {newButton_, saveButton_, deleteButton_}) buttons->addWidget(b);
  buttons->addStretch();
  if (Selecting()) {
    buttons->addWidget(advancedButton_);
    buttons->addWidget(selectButton_);
  } else {
    advancedButton_->hide();
    selectButton_->hide();
  }
  buttons->addWidget(closeButton_);
  // No button is auto-default, so Enter in the grid or name edit presses nothing; only Select is
  // made the default, and only in the selection form.
  for (QPushButton* b : {newButton_, saveButton_, deleteButton_, selectButton_, advancedButton_,
                         closeButton_, addLineButton_, removeLineButton_})
    b->setAutoDefault(false);
  selectButton_->setDefault(Selecting());
  layout->addLayout(buttons);

  connect(newButton_, &QPushButton::clicked, this, [this] { NewSet(); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { SaveSet(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteSet(); });
  connect(closeButton_, &QPushButton::clicked, this, [this] { CloseForm(); });
  connect(selectButton_, &QPushButton::clicked, this, [this] { SelectSet(); });
  connect(advancedButton_, &QPushButton::clicked, this, [this] { ToggleAdvanced(); });
  // activated fires on the user's choice only; setCurrentIndex in ShowSet does not trigger it.
  connect(setBox_, &QComboBox::activated, this, [this](int index) { SetChosen(index); });

  FillSetBox();
  // The form opens on the first set by name (a new one when there is none).
  if (!dm_->Sets().IsEmpty()) {
    dm_->Sets().First();
    // Opened by the handle of the first row; inside Run, a failure is shown and the form falls
    // back to whatever set the module has current.
    Run([this] { dm_->OpenSet(dm_->Sets().FieldByName("hSet").AsInteger()); });
  }
  ShowSet();
  ShowMode();
  resize(600, Selecting() ? 340 : 400);
}

// AbortError ends a command silently; any other std::exception is shown as information. The total
// is refreshed either way, after success or failure.
void TfrmPreCostAllocations::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const AbortError&) {
  } catch (const std::exception& e) {
    services_.GetPrompts().Information(e.what());
  }
  ShowTotal();
}

// --- Showing ---------------------------------------------------------------------------------

void TfrmPreCostAllocations::FillSetBox() {
  // Raised while the box is rebuilt so SetChosen ignores the box's changes.
  filling_ = true;
  setBox_->clear();
  store::MemTable& sets = dm_->Sets();
  const int name = sets.FieldByName("SetName").Index();
  const int handle = sets.FieldByName("hSet").Index();
  // Each item carries its set handle as data, which ShowSet looks up with findData.
  for (int row = 0; row < sets.RecordCount(); ++row)
    setBox_->addItem(QString::fromStdString(sets.ValueAt(row, name).AsString()),
                     QVariant::fromValue<qlonglong>(sets.ValueAt(row, handle).AsInteger()));
  filling_ = false;
}

void TfrmPreCostAllocations::ShowSet() {
  filling_ = true;
  // A set not in the box, such as a new unsaved one, gives -1, which leaves no item selected and
  // clears the text.
  const int index = setBox_->findData(QVariant::fromValue<qlonglong>(dm_->CurrentSet()));
  setBox_->setCurrentIndex(index);
  if (index < 0) setBox_->setEditText(QString());
  filling_ = false;
  nameEdit_->setText(QString::fromStdString(dm_->SetName()));
  // A stored set has a positive handle. Delete is offered for it or for unsaved changes; Select
  // only for a stored set.
  const bool stored = dm_->CurrentSet() > 0;
  deleteButton_->setEnabled(stored || dm_->Modified());
  selectButton_->setEnabled(stored);
  ShowTotal();
}

void TfrmPreCostAllocations::ShowTotal() {
  // ShowTotal can be reached before the label exists; it does nothing then.
  if (!totalLabel_) return;
  const Money total = dm_->PercentageTotal();
  // Four decimals: a total of 33.5 shows as "Total: 33.5000 %".
  totalLabel_->setText(
      QStringLiteral("Total: %1 %").arg(QString::fromStdString(FormatMoneyMask(total, "0.0000"))));
  QPalette p = totalLabel_->palette();
  // The label turns red whenever the lines do not add up to one hundred percent.
  p.setColor(QPalette::WindowText,
             entry::TotalsHundred(total) ? palette().color(QPalette::WindowText) : Qt::red);
  totalLabel_->setPalette(p);
}

void TfrmPreCostAllocations::ShowMode() {
  // Only the plain selection view is read-only; maintenance and the advanced view both edit.
  const bool editing = !Selecting() || advanced_;
  editor_->setVisible(true);
  nameEdit_->setReadOnly(!editing);
  // In the plain choice the lines stay visible but no cell can be opened and no row appended.
  grid_->setEditTriggers(editing ? kEditTriggers : QAbstractItemView::NoEditTriggers);
  grid_->allowAppend = editing;
  for (QWidget* w : {static_cast<QWidget*>(newButton_), static_cast<QWidget*>(saveButton_),
                     static_cast<QWidget*>(deleteButton_), static_cast<QWidget*>(addLineButton_),
                     static_cast<QWidget*>(removeLineButton_)})
    w->setVisible(editing);
  advancedButton_->setText(advanced_ ? QStringLiteral("S&tandard...")
                                     : QStringLiteral("&Advanced..."));
  // The selection dialog is 340 high in the plain view and 440 in the advanced view.
  if (Selecting()) resize(width(), advanced_ ? 440 : 340);
}

// --- Commands -------------------------------------------------------------------------------

void TfrmPreCostAllocations::SetChosen(int index) {
  if (filling_ || index < 0) return;
  const int64_t hSet = setBox_->itemData(index).toLongLong();
  bool opened = false;
  Run([&] { opened = dm_->OpenSet(hSet); });
  // When the set did not open, the box is rebuilt, and ShowSet selects the module's current set
  // again.
  if (!opened) FillSetBox();
  ShowSet();
}

void TfrmPreCostAllocations::NewSet() {
  Run([this] {
    if (dm_->NewSet()) FillSetBox();
  });
  // ShowSet runs whatever the module answered, so the form always shows the module's current set;
  // the name is then selected for typing.
  ShowSet();
  nameEdit_->setFocus();
  nameEdit_->selectAll();
}

void TfrmPreCostAllocations::SaveSet() {
  Run([this] {
    if (dm_->Save()) FillSetBox();
  });
  ShowSet();
}

void TfrmPreCostAllocations::DeleteSet() {
  Run([this] {
    if (dm_->DeleteSet()) FillSetBox();
  });
  ShowSet();
}

// An exception from CheckSave leaves ok false, so the window stays open.
bool TfrmPreCostAllocations::MayLeave() {
  bool ok = false;
  Run([&] { ok = dm_->CheckSave(); });
  return ok;
}

// The selection dialog goes through reject and its save question; the maintenance window is handed
// to CloseScreen.
void TfrmPreCostAllocations::CloseForm() {
  if (Selecting()) {
    reject();
  } else {
    CloseScreen(this);
  }
}

void TfrmPreCostAllocations::reject() {
  // Once leaving_ is set, a later close of the same window does not ask again.
  if (!leaving_ && !MayLeave()) return;
  leaving_ = true;
  QDialog::reject();
}

void TfrmPreCostAllocations::closeEvent(QCloseEvent* e) {
  if (!leaving_ && !MayLeave()) {
    e->ignore();
    return;
  }
  leaving_ = true;
  QDialog::closeEvent(e);
}

void TfrmPreCostAllocations::ToggleAdvanced() {
  // Only leaving the advanced view asks about unsaved changes; entering it asks nothing.
  if (advanced_ && !MayLeave()) return;
  advanced_ = !advanced_;
  ShowSet();
  ShowMode();
  if (advanced_) {
    nameEdit_->setFocus();
  } else {
    setBox_->setFocus();
  }
}

void TfrmPreCostAllocations::SelectSet() {
  // The maintenance form has no request to fill.
  if (!request_) return;
  bool done = false;
  // Each step can stop the selection: a declined save, a declined ConfirmUse, or an exception.
  // Only a finished Distribute sets done.
  Run([&] {
    if (!dm_->CheckSave()) return;
    const int64_t hSet = dm_->CurrentSet();
    if (!dm_->ConfirmUse(hSet)) return;
    dm_->Distribute(hSet, *request_);
    done = true;
  });
  ShowSet();
  if (!done) return;
  // Set before accept so no save question follows the successful choice.
  leaving_ = true;
  accept();
}

// --- The command --------------------------------------------------------------------------

void RegisterPointOfEntryCommand(CommandRegistry& registry) {
  registry.Add({.id = kCommandId,
                .menu = std::string(shell::kMenuCostAllocations),
                .caption = "&Point of Entry Setup",
                .order = 10,
                .task = "Point of Entry Setup"},
               [](TfrmMirabookMain& w) {
                 // Without an open company the command does nothing.
                 if (!w.Services().CompanyOpen()) return;
                 w.OpenChild(QString::fromLatin1(kCommandId), [&w]() -> QWidget* {
                   return new TfrmPreCostAllocations(w.Services());
                 });
               });
}

}  // namespace mb::ui
