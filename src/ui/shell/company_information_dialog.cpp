/*
 * Builds the Company Information dialog over a shell::CompanyInformation that is loaded in the
 * constructor. The first tab has one line edit per field, the second shows the account details
 * read-only, and below them are the decimal check box and the opening-balance button. Edits are
 * kept in a map by field name and are copied into the data object only on OK or on a rejection;
 * the data object then decides whether the save or cancel may go ahead. The closing_ flag lets
 * done() skip the unsaved-changes question once the dialog is already closing.
 */
#include "ui/shell/company_information_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "company/company_text.h"
#include "ui/common/field_editors.h"
#include "ui/common/qt_prompts.h"

namespace mb::ui {

TfrmCompanyInformation::TfrmCompanyInformation(company::CompanyServices& services,
                                               std::function<void()> openOpeningBalances,
                                               QWidget* parent)
    : QDialog(parent), data_(services), openOpeningBalances_(std::move(openOpeningBalances)) {
  setObjectName(QStringLiteral("CompanyInformationDialog"));
  setWindowTitle(QStringLiteral("Company Information"));
  data_.Load();

  tabs_ = new QTabWidget(this);
  auto* info = new QWidget(tabs_);
  auto* infoForm = new QFormLayout(info);
  // Each edit is stored under its field name so Edit and CopyToData can reach it later.
  for (const auto& f : shell::CompanyInformation::Fields()) {
    auto* edit = new QLineEdit(ToQt(data_.Get(f.field)), info);
    edit->setObjectName(ToQt(f.field));
    // Phone and tax numbers may be typed with separators, which are not stored.
    edit->setMaxLength(company::TypingWidth(f.field));
    QString caption = ToQt(f.caption);
    // Fields two characters wide get a narrow box and a sample placeholder.
    if (f.width == 2) {
      caption += QStringLiteral(" (2 letters)");
      edit->setMaximumWidth(60);
      edit->setPlaceholderText(QStringLiteral("OR"));
    } else if (company::HoldsDigitsOnly(f.field)) {
      edit->setToolTip(QStringLiteral("Stored as digits only; separators such as - are left out"));
    }
    infoForm->addRow(caption, edit);
    edits_[std::string(f.field)] = edit;
  }
  tabs_->addTab(info, QStringLiteral("Company Information"));

  auto* account = new QWidget(tabs_);
  auto* accountForm = new QFormLayout(account);
  // These values are never written back, because CopyToData reads only edits_.
  for (const auto& [caption, value] : data_.AccountInformation()) {
    auto* shown = new QLineEdit(ToQt(value), account);
    MarkReadOnly(shown, true);
    shown->setObjectName(ToQt(caption));
    accountForm->addRow(ToQt(caption), shown);
  }
  tabs_->addTab(account, QStringLiteral("Account Information"));

  decimal_ = new QCheckBox(QStringLiteral("Automatic decimal point in amounts"), this);
  decimal_->setObjectName(QStringLiteral("chkDecimal"));
  decimal_->setChecked(data_.AutoDecimal());

  openingBalance_ = new QPushButton(QStringLiteral("&Enter/View Opening Balance"), this);
  openingBalance_->setObjectName(QStringLiteral("btnOpeningBalance"));
  // The button is enabled only when a callback was given and the company's chart table exists.
  openingBalance_->setEnabled(static_cast<bool>(openOpeningBalances_) && data_.ChartTableExists());
  connect(openingBalance_, &QPushButton::clicked, this, [this] {
    if (openOpeningBalances_) openOpeningBalances_();
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("btnOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmCompanyInformation::Ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(decimal_);
  bottom->addStretch(1);
  bottom->addWidget(openingBalance_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(bottom);
  layout->addWidget(buttons);
  resize(520, 560);
}

QLineEdit* TfrmCompanyInformation::Edit(std::string_view field) const {
  auto it = edits_.find(field);
  return it == edits_.end() ? nullptr : it->second;
}

// Copies every field whether it changed or not, so Save and Cancel both judge the screen's current
// values.
void TfrmCompanyInformation::CopyToData() {
  for (const auto& [field, edit] : edits_) data_.Set(field, FromQt(edit->text()));
  data_.SetAutoDecimal(decimal_->isChecked());
}

void TfrmCompanyInformation::Ok() {
  CopyToData();
  // A refused save leaves the dialog open with the user's input. closing_ is set only after a
  // successful save.
  if (!data_.Save()) return;
  closing_ = true;
  accept();
}

// After the first completed done, closing_ is set, so any later rejection goes straight through
// without asking again.
void TfrmCompanyInformation::done(int result) {
  // Cancel, Escape and the close box all ask about unsaved changes.
  if (result == QDialog::Rejected && !closing_) {
    CopyToData();
    // When Cancel returns false, returning before QDialog::done keeps the dialog open.
    if (!data_.Cancel()) return;
  }
  closing_ = true;
  QDialog::done(result);
}

}  // namespace mb::ui
