/*
 * Lets the user pick one company and returns its handle. Choose skips the dialog when there are no
 * companies or just one; otherwise it runs the dialog, and after an accepted exec Chosen maps the
 * current row back to its entry's handle. The constructor adds exactly one list item per entry in
 * order, so a list row is also an index into companies_. Selecting row 0 at the end of
 * construction fires currentRowChanged, and ShowRow fills the subdirectory and books-closed
 * labels.
 */
#include "ui/shell/open_organization_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/qt_prompts.h"

namespace mb::ui {

TfrmOpenOrganization::TfrmOpenOrganization(std::vector<company::CompanyListEntry> companies,
                                           QWidget* parent)
    : QDialog(parent),
      companies_(std::move(companies)),
      list_(new QListWidget(this)),
      subDirectory_(new QLabel(this)),
      booksClosed_(new QLabel(this)) {
  setObjectName(QStringLiteral("OpenOrganizationDialog"));
  setWindowTitle(QStringLiteral("Open Organization"));
  list_->setObjectName(QStringLiteral("lstCompanies"));
  subDirectory_->setObjectName(QStringLiteral("lblSubDirectory"));
  booksClosed_->setObjectName(QStringLiteral("lblBooksClosed"));
  // Entries whose setup is unfinished are still listed and can be chosen; only their shown text
  // gets the suffix, so the row still maps to the same entry.
  for (const auto& c : companies_)
    list_->addItem(ToQt(c.setupUnfinished ? c.name + " (setup not finished)" : c.name));

  auto* details = new QFormLayout;
  details->addRow(QStringLiteral("Subdirectory"), subDirectory_);
  details->addRow(QStringLiteral("Books Closed Date"), booksClosed_);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 2);
  top->addLayout(details, 1);

  auto* buttons = new QDialogButtonBox(this);
  open_ = buttons->addButton(QStringLiteral("&Open Organization"), QDialogButtonBox::AcceptRole);
  open_->setObjectName(QStringLiteral("btnOpen"));
  open_->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Enter (or a double click) in the list chooses the row.
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  // Connected before the first row is set below, so the first selection already fills the detail
  // labels.
  connect(list_, &QListWidget::currentRowChanged, this, &TfrmOpenOrganization::ShowRow);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  resize(560, 320);
  // With no companies the list keeps row -1, and both detail labels stay empty.
  if (!companies_.empty()) list_->setCurrentRow(0);
}

void TfrmOpenOrganization::ShowRow(int row) {
  // Row -1 arrives when the list has no current item; the labels are then emptied rather than
  // indexing past the stored entries.
  if (row < 0 || row >= static_cast<int>(companies_.size())) {
    subDirectory_->clear();
    booksClosed_->clear();
    return;
  }
  const auto& c = companies_[static_cast<size_t>(row)];
  subDirectory_->setText(ToQt(c.subDirectory));
  // A non-empty dateLastBooksClosed wins, and only its date part is shown; otherwise the plain
  // booksClosed date is used.
  const Date closed =
      c.dateLastBooksClosed.IsEmpty() ? c.booksClosed : c.dateLastBooksClosed.DatePart();
  booksClosed_->setText(ToQt(closed.ToUs()));
}

std::optional<int64_t> TfrmOpenOrganization::Chosen() const {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(companies_.size())) return std::nullopt;
  return companies_[static_cast<size_t>(row)].handle;
}

QString TfrmOpenOrganization::SubDirectoryShown() const { return subDirectory_->text(); }
QString TfrmOpenOrganization::BooksClosedShown() const { return booksClosed_->text(); }

std::optional<int64_t> TfrmOpenOrganization::Choose(
    QWidget* parent, const std::vector<company::CompanyListEntry>& companies) {
  if (companies.empty()) return std::nullopt;
  // A single company is returned without showing anything, so the caller gets the same result as
  // if the user had chosen it.
  if (companies.size() == 1) return companies.front().handle;
  TfrmOpenOrganization dialog(companies, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace mb::ui
