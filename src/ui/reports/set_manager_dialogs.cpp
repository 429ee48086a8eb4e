/*
 * Four small dialogs for statement sets. The load dialog lists the sets of one report type in a
 * read-only, single-row-selection grid. Load or a double-click stores the first column's name in
 * chosen_ and accepts, and Delete removes that set and refills the grid. The save and accumulator
 * dialogs are read through their static Ask helpers, which run them modally and return nullopt on
 * cancel. The listing dialog passes its name range and check box to the set listing report and
 * shows the result in a preview; it stays open for more prints.
 */
#include "ui/reports/set_manager_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "reports/sets/set_listing_report.h"
#include "ui/reports/report_preview.h"

namespace mb::ui {

namespace rs = reports::sets;

// --- Set Manager Load -------------------------------------------------------------------------

TfrmSetManagerLoad::TfrmSetManagerLoad(rs::TdmStatementSetManager& dm, int reportType,
                                       QWidget* parent)
    : QDialog(parent), dm_(dm), reportType_(reportType) {
  setWindowTitle(QStringLiteral("Set Manager Load"));
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("grdSets"));
  grid_->setColumnCount(3);
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("Set Name"), QStringLiteral("Description"), QStringLiteral("Last Update")});
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  auto* load = new QPushButton(QStringLiteral("Load"), this);
  auto* del = new QPushButton(QStringLiteral("Delete"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  load->setObjectName(QStringLiteral("btnLoad"));
  del->setObjectName(QStringLiteral("btnDelete"));
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(load, &QPushButton::clicked, this, &TfrmSetManagerLoad::LoadRow);
  connect(del, &QPushButton::clicked, this, &TfrmSetManagerLoad::DeleteRow);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { LoadRow(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(load);
  buttons->addWidget(del);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  resize(520, 300);
  Fill();
}

void TfrmSetManagerLoad::Fill() {
  // Only the sets stored for reportType_ are listed, in the order the store returns them.
  const auto rows = dm_.Store().List(reportType_);
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[static_cast<size_t>(i)];
    grid_->setItem(i, 0, new QTableWidgetItem(ToQt(r.name)));
    grid_->setItem(i, 1, new QTableWidgetItem(ToQt(r.description)));
    // The last update date is shown in US form.
    grid_->setItem(i, 2, new QTableWidgetItem(ToQt(r.lastUpdate.ToUs())));
  }
  // The first row is selected in advance, so Load works without a click.
  if (!rows.empty()) grid_->selectRow(0);
}

void TfrmSetManagerLoad::LoadRow() {
  const int row = grid_->currentRow();
  // With no current row or an empty name cell, nothing happens.
  if (row < 0 || !grid_->item(row, 0)) return;
  // The caller reads this through Chosen after exec returns Accepted.
  chosen_ = FromQt(grid_->item(row, 0)->text());
  accept();
}

void TfrmSetManagerLoad::DeleteRow() {
  const int row = grid_->currentRow();
  if (row < 0 || !grid_->item(row, 0)) return;
  // There is no confirmation here, and the grid is refilled only when DeleteSet reports success.
  if (dm_.DeleteSet(FromQt(grid_->item(row, 0)->text()))) Fill();
}

// --- Set Manager Save -------------------------------------------------------------------------

TfrmSetManagerSave::TfrmSetManagerSave(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Set Manager Save"));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("edtSetName"));
  // The length limits match the store's column widths for set name and description.
  name_->setMaxLength(rs::kStatementSetNameWidth);
  desc_ = new QLineEdit(this);
  desc_->setObjectName(QStringLiteral("edtDescription"));
  desc_->setMaxLength(rs::kStatementSetDescWidth);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Set Name"), name_);
  form->addRow(QStringLiteral("Description"), desc_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(box);
  resize(420, 120);
}

std::optional<std::pair<std::string, std::string>> TfrmSetManagerSave::Ask(QWidget* parent) {
  TfrmSetManagerSave d(parent);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  // Name and description are passed on as typed, untrimmed, and either may be empty.
  return std::make_pair(FromQt(d.name_->text()), FromQt(d.desc_->text()));
}

// --- Setup Sub Accounts in Accumulators ---------------------------------------------------------

TfrmSubAccountAccumulators::TfrmSubAccountAccumulators(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Setup Sub Accounts in Accumulators"));
  convert_ = new QCheckBox(QStringLiteral("Convert Sub Accounts to Accumulators"), this);
  auto* group = new QGroupBox(QStringLiteral(" Choose Accumulator Type "), this);
  rollUp_ = new QRadioButton(QStringLiteral("Roll-up"), group);
  subTotal_ = new QRadioButton(QStringLiteral("Sub-total"), group);
  // Roll-up is the default choice.
  rollUp_->setChecked(true);
  auto* g = new QVBoxLayout(group);
  g->addWidget(rollUp_);
  g->addWidget(subTotal_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(convert_);
  layout->addWidget(group);
  layout->addWidget(box);
}

std::optional<int> TfrmSubAccountAccumulators::Choice() const {
  if (!convert_->isChecked()) return std::nullopt;
  // If conversion is not ticked, the result is nullopt even after OK. Callers of Ask therefore get
  // nullopt both on cancel and when no conversion is wanted.
  return subTotal_->isChecked() ? rs::kSubTotalNode : rs::kRollUpNode;
}

std::optional<int> TfrmSubAccountAccumulators::Ask(QWidget* parent) {
  TfrmSubAccountAccumulators d(parent);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.Choice();
}

// --- Print Set Listings -----------------------------------------------------------------------

TfrmPrintSetListings::TfrmPrintSetListings(store::Database& books, std::string companyName,
                                           Prompts& prompts, QWidget* parent)
    : QDialog(parent), books_(books), companyName_(std::move(companyName)), prompts_(prompts) {
  setWindowTitle(QStringLiteral("Print Set Listings"));
  start_ = new QLineEdit(this);
  end_ = new QLineEdit(this);
  start_->setMaxLength(rs::kStatementSetNameWidth);
  end_->setMaxLength(rs::kStatementSetNameWidth);
  onlyChanged_ =
      new QCheckBox(QStringLiteral("Print only those items not set to default values."), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Start Range:"), start_);
  form->addRow(QStringLiteral("End Range:"), end_);
  auto* print = new QPushButton(QStringLiteral("Print Report"), this);
  auto* reset = new QPushButton(QStringLiteral("Reset"), this);
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  connect(print, &QPushButton::clicked, this, &TfrmPrintSetListings::PrintReport);
  connect(reset, &QPushButton::clicked, this, &TfrmPrintSetListings::Reset);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print);
  buttons->addWidget(reset);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(onlyChanged_);
  layout->addLayout(buttons);
}

void TfrmPrintSetListings::PrintReport() {
  // The aggregate is filled in field order: start name, end name, then the only-changed flag.
  rs::SetListingOptions options{FromQt(start_->text()), FromQt(end_->text()),
                                onlyChanged_->isChecked()};
  try {
    // The preview is placed through the dialog's parent, so it lands in the main workspace rather
    // than inside the dialog. With no parent, the dialog itself is used.
    ShowReportPreview(parentWidget() ? parentWidget() : this,
                      rs::SetListingReport(books_, companyName_, options), prompts_);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
}

// Returns the fields to their opening state: blank range and every item listed.
void TfrmPrintSetListings::Reset() {
  start_->clear();
  end_->clear();
  onlyChanged_->setChecked(false);
}

}  // namespace mb::ui
