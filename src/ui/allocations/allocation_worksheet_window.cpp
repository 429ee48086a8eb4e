/*
 * Implements the "Open Cost Allocation Set" dialog and the allocation worksheet window. The window
 * keeps an AllocationWorksheet as its only model: each user edit goes straight to a worksheet
 * setter, and the widgets are redrawn from the worksheet through the chain Refresh, then
 * ShowParameter, then LayGrid, each step running the next. While widgets are filled in code, the
 * filling_ flag is set so that their change signals do not write back into the worksheet. The New,
 * Open and Delete commands, and closing the window, first ask the worksheet whether unsaved
 * changes may be dropped.
 */
#include "ui/allocations/allocation_worksheet_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounts/account_designators.h"
#include "allocations/allocated_reports.h"
#include "core/errors.h"
#include "shell/preconditions.h"
#include "store/schema.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace al = allocations;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Values and factors are never negative: the minus key does nothing in the grid.
class NoMinusFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true consumes a minus key press sent to the grid, so that key never starts or
  // changes a cell. All other events pass to the base filter.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Minus)
      return true;
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

// Rows are added in the order of sets_, so a list row index is also the index of its entry in
// sets_. Chosen depends on that match.
TfrmOpenCostAllocationSet::TfrmOpenCostAllocationSet(std::vector<al::SetFileEntry> sets,
                                                     QWidget* parent)
    : QDialog(parent), sets_(std::move(sets)) {
  setObjectName(QStringLiteral("TfrmOpenCostAllocationSet"));
  setWindowTitle(QStringLiteral("Open Cost Allocation Set"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  for (const auto& s : sets_) list_->addItem(Q(s.setName));
  // The first set is preselected so that OK alone picks it. On an empty list no row is selected
  // and Chosen returns nullopt.
  if (list_->count()) list_->setCurrentRow(0);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

std::optional<std::filesystem::path> TfrmOpenCostAllocationSet::Chosen() const {
  const int row = list_->currentRow();
  // currentRow is -1 when nothing is selected, and that is reported as no choice.
  if (row < 0) return std::nullopt;
  return sets_[static_cast<size_t>(row)].file;
}

// groups_ is loaded once here. It fills the pool combo and every cost center combo that LayGrid
// builds, so groups added later appear only in a new window.
TfrmPostCostAllocsWorksheet::TfrmPostCostAllocsWorksheet(company::CompanyServices& services,
                                                         Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      services_(services),
      prompts_(prompts),
      ws_(services.CompanyDirectory(), prompts) {
  setObjectName(QStringLiteral("TfrmPostCostAllocsWorksheet"));
  groups_ = al::CostCenterGroupChoices(services_);
  choose_ =
      [this](const std::vector<al::SetFileEntry>& sets) -> std::optional<std::filesystem::path> {
    TfrmOpenCostAllocationSet dialog(sets, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
  };

  auto* outer = new QVBoxLayout(this);
  auto* commands = new QHBoxLayout;
  // Each button gets an object name, such as "btnSave", so that Button() can find it later.
  auto button = [this](const char* caption, const char* name, QLayout* into) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    into->addWidget(b);
    return b;
  };
  auto* bNew = button("&New", "btnNew", commands);
  auto* bOpen = button("&Open", "btnOpen", commands);
  auto* bSave = button("&Save", "btnSave", commands);
  auto* bDelete = button("&Delete", "btnDeleteSet", commands);
  auto* bPrint = button("&Print", "btnPrint", commands);
  auto* bClose = button("&Close", "btnClose", commands);
  commands->addStretch();
  outer->addLayout(commands);

  auto* nameRow = new QFormLayout;
  setName_ = new QLineEdit(this);
  setName_->setObjectName(QStringLiteral("eSetName"));
  nameRow->addRow(QStringLiteral("Set Name:"), setName_);
  outer->addLayout(nameRow);

  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Parameters"), this));
  parameters_ = new QListWidget(this);
  parameters_->setObjectName(QStringLiteral("lbParameters"));
  left->addWidget(parameters_);
  auto* paramButtons = new QHBoxLayout;
  auto* bAdd = button("&Add", "btnAddParameter", paramButtons);
  auto* bDel = button("De&lete", "btnDeleteParameter", paramButtons);
  auto* bUp = button("Up", "btnUp", paramButtons);
  auto* bDown = button("Down", "btnDown", paramButtons);
  left->addLayout(paramButtons);
  body->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  auto* form = new QFormLayout;
  paramName_ = new QLineEdit(this);
  paramName_->setObjectName(QStringLiteral("eParameterName"));
  form->addRow(QStringLiteral("Parameter Name:"), paramName_);
  method_ = new QComboBox(this);
  method_->setObjectName(QStringLiteral("cbMethod"));
  for (const auto& m : al::TMethodFactory::MethodNames()) method_->addItem(Q(m));
  form->addRow(QStringLiteral("Method:"), method_);
  pool_ = new QComboBox(this);
  pool_->setObjectName(QStringLiteral("cbAllocatedCostCenter"));
  // Each item's text is the group caption and its data is the group key. ShowParameter selects by
  // key, and the pool is stored by key.
  for (const auto& g : groups_) pool_->addItem(Q(g.caption), Q(g.key));
  form->addRow(QStringLiteral("Allocated Cost Center:"), pool_);
  area_ = new QComboBox(this);
  area_->setObjectName(QStringLiteral("cbDefaultArea"));
  for (const auto& a : al::AreaTexts()) area_->addItem(Q(a));
  form->addRow(QStringLiteral("To be allocated:"), area_);
  designator_ = new QComboBox(this);
  designator_->setObjectName(QStringLiteral("cbAccountDesignator"));
  // The leading blank item gives an empty designator a matching entry, so setCurrentText with ""
  // selects it.
  designator_->addItem(QString());
  const accounts::AccountDesignators designators(services_.CompanyDirectory());
  for (const auto& [name, number] : designators.Items()) designator_->addItem(Q(name));
  designatorLabel_ = new QLabel(QStringLiteral("Allocation Designator:"), this);
  form->addRow(designatorLabel_, designator_);
  right->addLayout(form);

  // Column 0 holds a cost center combo per row, column 1 the value and column 2 the factor.
  // LayGrid hides columns 1 and 2 according to the method.
  grid_ = new QTableWidget(0, 3, this);
  grid_->setObjectName(QStringLiteral("grdMethod"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Benefiting Cost Center"),
                                    QStringLiteral("Amount"), QStringLiteral("Factor")});
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The filter is parented to the grid, so it is destroyed along with the grid.
  grid_->installEventFilter(new NoMinusFilter(grid_));
  right->addWidget(grid_);
  auto* gridButtons = new QHBoxLayout;
  auto* bAddCenter = button("Add Center", "btnAddCenter", gridButtons);
  auto* bRemoveCenter = button("Remove Center", "btnRemoveCenter", gridButtons);
  gridButtons->addStretch();
  totalCaption_ = new QLabel(QStringLiteral("Total:"), this);
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("lblTotalOfValues"));
  gridButtons->addWidget(totalCaption_);
  gridButtons->addWidget(total_);
  right->addLayout(gridButtons);
  body->addLayout(right, 2);
  outer->addLayout(body);

  connect(bNew, &QPushButton::clicked, this, [this] { NewSet(); });
  connect(bOpen, &QPushButton::clicked, this, [this] { OpenSet(); });
  connect(bSave, &QPushButton::clicked, this, [this] { SaveSet(); });
  connect(bDelete, &QPushButton::clicked, this, [this] { DeleteSet(); });
  connect(bPrint, &QPushButton::clicked, this, [this] { PrintSet(); });
  connect(bClose, &QPushButton::clicked, this, [this] { CloseScreen(this); });
  connect(bAdd, &QPushButton::clicked, this, [this] {
    ws_.AddParameter();
    Refresh();
  });
  connect(bDel, &QPushButton::clicked, this, [this] {
    // The list is rebuilt only when the worksheet reports that a parameter was deleted.
    if (ws_.DeleteParameter()) Refresh();
  });
  connect(bUp, &QPushButton::clicked, this, [this] {
    ws_.MoveUp();
    Refresh();
  });
  connect(bDown, &QPushButton::clicked, this, [this] {
    ws_.MoveDown();
    Refresh();
  });
  connect(bAddCenter, &QPushButton::clicked, this, [this] {
    // Nothing happens without a selected parameter. The new row takes the first group's key, or an
    // empty key when there are no groups.
    if (!ws_.Current()) return;
    AddCenter(groups_.empty() ? std::string() : groups_.front().key);
  });
  connect(bRemoveCenter, &QPushButton::clicked, this, [this] {
    // Grid row r shows worksheet row rows[r], so the grid's row is mapped back before deleting. No
    // current row, or one past the list, does nothing.
    const auto rows = ws_.CurrentRows();
    const int r = grid_->currentRow();
    if (r < 0 || r >= static_cast<int>(rows.size())) return;
    ws_.DeleteRow(rows[static_cast<size_t>(r)]);
    ShowParameter();
  });
  // textEdited is emitted only for user typing, not for setText, so Refresh filling this field
  // does not mark the set changed.
  connect(setName_, &QLineEdit::textEdited, this,
          [this](const QString& t) { ws_.SetSetName(t.toStdString()); });
  connect(parameters_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Refresh clears and refills the list, which emits this signal with -1 and with the new rows.
    // filling_ and the negative check keep those signals from reselecting in the worksheet.
    if (filling_ || row < 0) return;
    ws_.Select(row);
    ShowParameter();
  });
  connect(paramName_, &QLineEdit::textEdited, this, [this](const QString& t) {
    ws_.SetDescription(t.toStdString());
    // Only the selected list entry is retitled, so the list is not rebuilt on every keystroke.
    if (auto* item = parameters_->item(ws_.Selected())) item->setText(t);
  });
  connect(method_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (filling_) return;
    ws_.SetMethod(t.toStdString());
    // The method decides which grid columns, captions and designator are shown, so the whole
    // parameter is redrawn.
    ShowParameter();
  });
  connect(pool_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!filling_) ws_.SetPool(pool_->currentData().toString().toStdString());
  });
  connect(area_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!filling_) ws_.SetArea(t.toStdString());
  });
  connect(designator_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!filling_) ws_.SetDesignator(t.toStdString());
  });
  // setItem in LayGrid also emits cellChanged. CellEdited ignores those signals while filling_ is
  // set.
  connect(grid_, &QTableWidget::cellChanged, this,
          [this](int row, int column) { CellEdited(row, column); });

  Refresh();
}

QPushButton* TfrmPostCostAllocsWorksheet::Button(const QString& name) const {
  return findChild<QPushButton*>(name);
}

// filling_ covers the list rebuild so that the currentRowChanged handler stays inert. It is
// cleared before ShowParameter, which sets and clears it itself.
void TfrmPostCostAllocsWorksheet::Refresh() {
  filling_ = true;
  setWindowTitle(Q(ws_.Caption()));
  setName_->setText(Q(ws_.SetName()));
  parameters_->clear();
  for (const auto& p : ws_.Parameters()) parameters_->addItem(Q(p.description));
  parameters_->setCurrentRow(ws_.Selected());
  filling_ = false;
  ShowParameter();
}

// With no current parameter every editor is disabled and only the name is cleared. The combos keep
// their last text but cannot be used.
void TfrmPostCostAllocsWorksheet::ShowParameter() {
  filling_ = true;
  const al::ParameterRow* p = ws_.Current();
  for (QWidget* w :
       std::initializer_list<QWidget*>{paramName_, method_, pool_, area_, designator_, grid_})
    w->setEnabled(p != nullptr);
  if (p) {
    paramName_->setText(Q(p->description));
    method_->setCurrentText(Q(p->methodName));
    // findData returns -1 for a key not among the groups, and that leaves the pool combo with no
    // selection.
    pool_->setCurrentIndex(pool_->findData(Q(p->allocatedCostCenter)));
    area_->setCurrentText(Q(p->defaultArea));
    designator_->setCurrentText(Q(p->accountDesignator));
  } else {
    paramName_->clear();
  }
  filling_ = false;
  LayGrid();
}

// Every call rebuilds all rows from the worksheet. Without a parameter, a default-constructed
// GridLayout decides which columns and labels show.
void TfrmPostCostAllocsWorksheet::LayGrid() {
  filling_ = true;
  const al::ParameterRow* p = ws_.Current();
  const al::GridLayout layout = p ? al::LayoutOf(p->methodName) : al::GridLayout{};
  grid_->setColumnHidden(1, !layout.valueShown);
  grid_->setColumnHidden(2, !layout.weightShown);
  if (layout.valueShown) grid_->horizontalHeaderItem(1)->setText(Q(layout.valueCaption));
  designator_->setVisible(layout.designatorShown);
  designatorLabel_->setVisible(layout.designatorShown);
  totalCaption_->setVisible(layout.valueShown);
  total_->setVisible(layout.valueShown);
  const auto rows = ws_.CurrentRows();
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const al::GridRow& r = ws_.Row(rows[i]);
    auto* combo = new QComboBox(grid_);
    for (const auto& g : groups_) combo->addItem(Q(g.caption), Q(g.key));
    combo->setCurrentIndex(combo->findData(Q(r.costCenterGroup)));
    const int index = rows[i];
    // The connection is made after setCurrentIndex, so the initial selection is not written back.
    // It captures the worksheet row index, not the grid row.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, index](int) {
      ws_.SetRowGroup(index, combo->currentData().toString().toStdString());
    });
    grid_->setCellWidget(static_cast<int>(i), 0, combo);
    // With the percent format a "%" sign is appended: a stored 12.50 shows as "12.50%". CellEdited
    // strips the sign again before parsing.
    const bool percent = layout.valueFormat == "0.00%";
    grid_->setItem(
        static_cast<int>(i), 1,
        new QTableWidgetItem(Q(r.value.Format()) + (percent ? QStringLiteral("%") : QString())));
    grid_->setItem(static_cast<int>(i), 2, new QTableWidgetItem(Q(r.weight.Format())));
  }
  // The total uses the same percent suffix as the value column, and it is only updated when a
  // parameter is selected.
  if (p)
    total_->setText(Q(ws_.TotalOfValues(p->oid).Format()) +
                    (layout.valueFormat == "0.00%" ? QStringLiteral("%") : QString()));
  filling_ = false;
}

void TfrmPostCostAllocsWorksheet::CellEdited(int row, int column) {
  // Column 0 holds a combo widget that writes through its own connection, so only value and factor
  // edits are handled here.
  if (filling_ || column == 0) return;
  const auto rows = ws_.CurrentRows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  std::string text = grid_->item(row, column)->text().trimmed().toStdString();
  // One trailing "%" is dropped and empty text counts as 0. So "25%" parses as 25 and "" as 0.
  if (!text.empty() && text.back() == '%') text.pop_back();
  const auto m = Money::Parse(text.empty() ? "0" : text);
  // A failed parse or a setter refusing the amount, such as a negative one, both lead to the
  // warning.
  const bool ok = m && (column == 1 ? ws_.SetRowValue(rows[static_cast<size_t>(row)], *m)
                                    : ws_.SetRowWeight(rows[static_cast<size_t>(row)], *m));
  if (!ok)
    prompts_.Warning(column == 1 ? "The value must be an amount of 0 or more"
                                 : "The factor must be a number of 0 or more");
  // The grid is always redrawn, so refused text is replaced by the worksheet's stored value and an
  // accepted value is shown in its formatted form.
  LayGrid();
}

void TfrmPostCostAllocsWorksheet::AddCenter(const std::string& key, const QString& value,
                                            const QString& weight) {
  // A value or factor that fails to parse, including the empty defaults, becomes a default Money.
  // The returned index is not needed because the grid is rebuilt from the worksheet.
  const int index = ws_.AddRow(key, Money::Parse(value.toStdString()).value_or(Money()),
                               Money::Parse(weight.toStdString()).value_or(Money()));
  (void)index;
  LayGrid();
}

void TfrmPostCostAllocsWorksheet::NewSet() {
  // A false answer leaves the current set and its unsaved changes untouched.
  if (!ws_.AskSaveChanges()) return;
  ws_.New();
  Refresh();
}

void TfrmPostCostAllocsWorksheet::OpenSet() {
  if (!ws_.AskSaveChanges()) return;
  const auto sets = al::ListSetFiles(services_.CompanyDirectory());
  // When the company has no sets, Open returns without any message.
  if (sets.empty()) return;
  const auto file = choose_(sets);
  if (!file) return;
  try {
    ws_.Open(*file);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
  // The window is refreshed even after a failed open, so it shows whatever the worksheet holds
  // then.
  Refresh();
}

bool TfrmPostCostAllocsWorksheet::SaveSet() {
  const bool saved = ws_.Save();
  // Refresh runs whatever the outcome, so the caption and name follow the worksheet's state after
  // the save attempt.
  Refresh();
  return saved;
}

void TfrmPostCostAllocsWorksheet::DeleteSet() {
  if (ws_.Delete()) Refresh();
}

void TfrmPostCostAllocsWorksheet::PrintSet() {
  try {
    // The set is printed from its current in-memory state, whether or not it is saved. Any
    // exception from building or previewing is shown as an error.
    const auto s = al::ParameterPrint(ws_.ToSet());
    ShowReportPreview(this, reports::statements::StatementReport(s, services_.CompanyName()),
                      prompts_);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
}

void TfrmPostCostAllocsWorksheet::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open when the user does not let the changes go.
  if (ws_.AskSaveChanges())
    event->accept();
  else
    event->ignore();
}

void RegisterAllocationWorksheetCommand(CommandRegistry& r) {
  r.Add({.id = "AllocationWorksheet1",
         .menu = std::string(shell::kMenuReports) + "/Cost Allocations",
         .caption = "&Allocation Worksheet",
         .order = 10},
        [](TfrmMirabookMain& w) {
          // The command stops with the message when the table checked by RequireTable
          // (schema::kCoa) is not available.
          if (!shell::RequireTable(w.Services(), schema::kCoa, "There is no activity to report."))
            return;
          // The factory runs inside OpenChild with its id. The form is built on the main window's
          // services and prompts.
          w.OpenChild(QStringLiteral("AllocationWorksheet1"), [&w]() -> QWidget* {
            auto* form = new TfrmPostCostAllocsWorksheet(w.Services(), w.GetPrompts());
            form->resize(820, 480);
            return form;
          });
        });
}

}  // namespace mb::ui
