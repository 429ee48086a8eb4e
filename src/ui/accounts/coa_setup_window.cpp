/*
 * Edits the segments of account numbers, one level at a time, through a TdmCOASetup data module.
 * The left list holds the levels, each item keeping its level number; choosing one relabels the
 * New, Edit and Delete buttons from the module and refills the grid with that level's segments.
 * The grid's first cell keeps each segment's handle, so selection and lookups work whatever column
 * the user sorts by. Editing goes through TfrmSegmentEdit, shown by the replaceable runDialog,
 * after which the grid is refilled and the edited segment selected again.
 */
#include "ui/accounts/coa_setup_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounts/control_account_types.h"
#include "render/qt_string.h"
#include "ui/accounts/segment_edit_dialog.h"

namespace mb::ui {

namespace {}  // namespace

TfrmCOASetup::TfrmCOASetup(company::CompanyServices& services, Prompts& prompts, QWidget* parent,
                           bool doneButton)
    : QWidget(parent), services_(services), prompts_(prompts) {
  // Runs before the module exists and passes 0 when no company is open.
  accounts::TdmCOASetup::CheckCompany(services.CompanyOpen() ? services.CompanyHandle() : 0);
  dm_ = std::make_unique<accounts::TdmCOASetup>(services.CompanyDb(), services.Definitions(),
                                                services.Context().registry, prompts,
                                                &services.ChartOfAccountsCache());
  // Tests can swap in a runDialog that does not block; RunEdit ignores the value it returns.
  runDialog = [](TfrmSegmentEdit& d) { return d.exec(); };
  setWindowTitle(QStringLiteral("Segment Setup"));

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Segments"), this));
  levels_ = new QListWidget(this);
  for (const auto& l : dm_->Levels()) {
    auto* item = new QListWidgetItem(ToQt(l.name), levels_);
    item->setData(Qt::UserRole, l.level);
  }
  levels_->setMaximumWidth(180);
  left->addWidget(levels_);
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  // Starts with three columns; FillGrid sets the real count for each level.
  grid_ = new QTableWidget(0, 3, this);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setTabKeyNavigation(false);  // arrows move in the list, Tab on to the buttons
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  right->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  new_ = new QPushButton(this);
  edit_ = new QPushButton(this);
  delete_ = new QPushButton(this);
  buttons->addWidget(new_);
  buttons->addWidget(edit_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  if (doneButton) {
    // Alt+D belongs to "&Delete ...".
    auto* doneBtn = new QPushButton(QStringLiteral("D&one"), this);
    buttons->addWidget(doneBtn);
    connect(doneBtn, &QPushButton::clicked, this, &TfrmCOASetup::done);
  }
  right->addLayout(buttons);
  layout->addLayout(right, 1);

  connect(levels_, &QListWidget::currentRowChanged, this, [this](int row) {
    // A cleared list reports row -1, which must not reach SelectLevel.
    if (row >= 0) SelectLevel(levels_->item(row)->data(Qt::UserRole).toInt());
  });
  connect(new_, &QPushButton::clicked, this, &TfrmCOASetup::NewSegment);
  connect(edit_, &QPushButton::clicked, this, &TfrmCOASetup::EditSegment);
  connect(delete_, &QPushButton::clicked, this, &TfrmCOASetup::DeleteSegment);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { EditSegment(); });
  // Choosing row 0 fires currentRowChanged, which selects the first level and fills the grid for
  // it.
  levels_->setCurrentRow(0);
  resize(720, 420);
}

TfrmCOASetup::~TfrmCOASetup() = default;

void TfrmCOASetup::SelectLevel(int level) {
  level_ = level;
  new_->setText(ToQt(dm_->NewCaption(level)));
  edit_->setText(ToQt(dm_->EditCaption(level)));
  delete_->setText(ToQt(dm_->DeleteCaption(level)));
  // The currentRow check keeps setCurrentRow from being called on the row already current, which
  // would emit currentRowChanged and call SelectLevel again.
  for (int i = 0; i < levels_->count(); ++i)
    if (levels_->item(i)->data(Qt::UserRole).toInt() == level && levels_->currentRow() != i)
      levels_->setCurrentRow(i);
  FillGrid();
}

void TfrmCOASetup::FillGrid() {
  const bool objectCodes = level_ == accounts::kObjectCodeLevel;
  // Sorting stays off while the rows are filled, because a sorted QTableWidget moves rows as items
  // are set and would scatter a row's cells.
  grid_->setSortingEnabled(false);
  grid_->clear();
  QStringList heads{QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Short Name")};
  // Only the object-code level gets the Type and Register columns, giving five columns instead of
  // three.
  if (objectCodes) heads << QStringLiteral("Type") << QStringLiteral("Register");
  grid_->setColumnCount(heads.size());
  grid_->setHorizontalHeaderLabels(heads);
  const auto rows = dm_->Rows(level_);
  grid_->setRowCount(static_cast<int>(rows.size()));
  // Levels count from 1, so level 1 uses SegmentDefs()[0]; the definition formats the stored
  // number for display.
  const auto& def = services_.Definitions().SegmentDefs()[level_ - 1];
  accounts::ControlAccountTypes types(services_.Context().registry);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[i];
    auto* num = new QTableWidgetItem(ToQt(def.Format(r.number)));
    num->setData(Qt::UserRole, static_cast<qlonglong>(r.handle));
    grid_->setItem(i, 0, num);
    grid_->setItem(i, 1, new QTableWidgetItem(ToQt(r.name)));
    grid_->setItem(i, 2, new QTableWidgetItem(ToQt(r.shortName)));
    if (objectCodes) {
      const auto cls = dm_->ClassOfNumber(r.number);
      // The Type cell stays empty when ClassOfNumber finds no class for the number.
      grid_->setItem(
          i, 3, new QTableWidgetItem(cls ? ToQt(accounts::ObjectCodeClassName(*cls)) : QString()));
      // A zero controlsJournal means the segment controls no register, and the cell is left empty.
      grid_->setItem(i, 4,
                     new QTableWidgetItem(r.controlsJournal ? ToQt(types.NameOf(r.controlsJournal))
                                                            : QString()));
    }
  }
  QHeaderView* header = grid_->horizontalHeader();
  header->setStretchLastSection(false);
  // Only Name stretches; the other columns fit their contents, so stretching the last section is
  // turned off here.
  for (int c = 0; c < grid_->columnCount(); ++c)
    header->setSectionResizeMode(c, c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  // A click on a column title sorts by it; a second click reverses the order.
  grid_->setSortingEnabled(true);
  // Every fill sorts by number ascending, even after the user sorted by another column.
  grid_->sortByColumn(0, Qt::AscendingOrder);
  if (grid_->rowCount() > 0) grid_->selectRow(0);
  // With no rows there is nothing to edit or delete.
  edit_->setEnabled(grid_->rowCount() > 0);
  delete_->setEnabled(grid_->rowCount() > 0);
}

int64_t TfrmCOASetup::SelectedSegment() const {
  const int row = grid_->currentRow();
  // 0 means no segment; every caller treats a handle of 0 or less as nothing selected.
  if (row < 0 || !grid_->item(row, 0)) return 0;
  return grid_->item(row, 0)->data(Qt::UserRole).toLongLong();
}

void TfrmCOASetup::SelectSegment(int64_t handle) {
  for (int i = 0; i < grid_->rowCount(); ++i)
    if (grid_->item(i, 0)->data(Qt::UserRole).toLongLong() == handle) grid_->selectRow(i);
}

void TfrmCOASetup::RunEdit() {
  TfrmSegmentEdit dialog(*dm_, this);
  runDialog(dialog);
  // Read after the dialog closes so a newly saved segment, which now has a handle, is selected
  // after the refill; a handle of 0 leaves the first row selected.
  const int64_t saved = dm_->Current().handle;
  FillGrid();
  if (saved > 0) SelectSegment(saved);
}

void TfrmCOASetup::NewSegment() {
  dm_->StartNew(level_);
  RunEdit();
}

void TfrmCOASetup::EditSegment() {
  const int64_t h = SelectedSegment();
  // A handle the module cannot load opens no dialog.
  if (h <= 0 || !dm_->Load(h)) return;
  RunEdit();
}

void TfrmCOASetup::DeleteSegment() {
  const int64_t h = SelectedSegment();
  if (h <= 0) return;
  if (!prompts_.YesNo(dm_->DeleteQuestion(h))) return;
  // The grid is redrawn only when the module reports that the delete happened.
  if (dm_->DeleteSegment(h)) FillGrid();
}

}  // namespace mb::ui
