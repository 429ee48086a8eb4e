/*
 * Edits one segment record held in TdmCOASetup's Current(): LoadFromModule copies the record into
 * the widgets, StoreToModule copies the widgets back, and the module's Save validates and stores
 * it. The body is a stack with the form at index 0 and the sub-account grid at index 1, switched
 * by the Sub Accounts button. For object codes a second stack under "Account Type" shows a page
 * chosen from the class the module gives for the typed number, and the selected register decides
 * which register fields are visible. The filling_ flag marks changes made by code so that handlers
 * skip them.
 */
#include "ui/accounts/segment_edit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounts/control_account_types.h"
#include "render/qt_string.h"

namespace mb::ui {

namespace {

// These values must match the order in which BuildObjectCodeForm adds pages to classPages_; they
// are used directly as page indexes.
enum ClassPage { kNoPage = 0, kRegisterPage = 1, kRevenuePage = 2, kExpensePage = 3 };

QLineEdit* DigitsEdit(int digits, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  // The length limit is the level's digit count; a size of 0 or less falls back to 9.
  e->setMaxLength(digits > 0 ? digits : 9);
  // The validator accepts digits only, including an empty text; the length is limited by
  // maxLength.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
  return e;
}

// Blank or all-space text gives nullopt rather than 0; a number too large for qlonglong also gives
// nullopt.
std::optional<int64_t> NumberOf(const QLineEdit* e) {
  const QString t = e->text().trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  return ok ? std::optional<int64_t>(n) : std::nullopt;
}

}  // namespace

TfrmSegmentEdit::TfrmSegmentEdit(accounts::TdmCOASetup& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), objectCode_(dm.Current().level == accounts::kObjectCodeLevel) {
  setWindowTitle(ToQt(dm_.DialogTitle()));
  auto* layout = new QVBoxLayout(this);
  body_ = new QStackedWidget(this);
  layout->addWidget(body_);

  // The form.
  auto* form = new QWidget(body_);
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(0, 0, 0, 0);
  auto* box = new QGroupBox(objectCode_ ? QStringLiteral("Define Object Codes")
                                        : ToQt(dm_.Level(dm_.Current().level).name),
                            form);
  auto* fields = new QFormLayout(box);
  // The number field takes its length from the record's level, while the new sub-account field at
  // the grid uses the sub-account level.
  number_ = DigitsEdit(dm_.Level(dm_.Current().level).size, box);
  name_ = new QLineEdit(box);
  name_->setMaxLength(30);
  shortName_ = new QLineEdit(box);
  shortName_->setMaxLength(15);
  suppress_ = new QCheckBox(QStringLiteral("Suppress Detail Printing"), box);
  fields->addRow(QStringLiteral("Number"), number_);
  fields->addRow(QStringLiteral("Name"), name_);
  fields->addRow(QStringLiteral("Short Name"), shortName_);
  fields->addRow(QString(), suppress_);
  formLayout->addWidget(box);
  // BuildObjectCodeForm adds its group through host->layout(), so it must run after formLayout
  // exists and before the stretch is added.
  if (objectCode_) BuildObjectCodeForm(form);
  formLayout->addStretch();
  // The form page is added first, making it index 0; the sub-account page becomes index 1, which
  // ShowingSubAccounts checks.
  body_->addWidget(form);

  // The sub-account grid.
  auto* subPage = new QWidget(body_);
  auto* subLayout = new QVBoxLayout(subPage);
  subLayout->setContentsMargins(0, 0, 0, 0);
  subGrid_ = new QTableWidget(0, 2, subPage);
  subGrid_->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Name")});
  subGrid_->horizontalHeader()->setStretchLastSection(true);
  subGrid_->verticalHeader()->hide();
  subLayout->addWidget(subGrid_);
  auto* addRow = new QHBoxLayout;
  newSubNumber_ = DigitsEdit(dm_.Level(accounts::kSubAccountLevel).size, subPage);
  newSubName_ = new QLineEdit(subPage);
  newSubName_->setMaxLength(30);
  addSub_ = new QPushButton(QStringLiteral("&Add"), subPage);
  removeSub_ = new QPushButton(QStringLiteral("&Remove"), subPage);
  addRow->addWidget(new QLabel(QStringLiteral("Number"), subPage));
  addRow->addWidget(newSubNumber_);
  addRow->addWidget(new QLabel(QStringLiteral("Name"), subPage));
  addRow->addWidget(newSubName_, 1);
  addRow->addWidget(addSub_);
  addRow->addWidget(removeSub_);
  subLayout->addLayout(addRow);
  body_->addWidget(subPage);
  connect(addSub_, &QPushButton::clicked, this, &TfrmSegmentEdit::AddSubAccount);
  connect(removeSub_, &QPushButton::clicked, this, &TfrmSegmentEdit::RemoveSubAccount);
  // cellChanged also fires when FillSubAccounts sets items, and SubAccountEdited skips those
  // through filling_.
  connect(subGrid_, &QTableWidget::cellChanged, this, &TfrmSegmentEdit::SubAccountEdited);

  // Buttons.
  auto* buttons = new QHBoxLayout;
  subAccounts_ = new QPushButton(QStringLiteral("Sub Accounts"), this);
  // Only object codes whose module uses sub-accounts show the button.
  subAccounts_->setVisible(objectCode_ && dm_.UsesSubAccounts());
  buttons->addWidget(subAccounts_);
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &TfrmSegmentEdit::SaveAndClose);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(subAccounts_, &QPushButton::clicked, this, &TfrmSegmentEdit::ToggleSubAccounts);
  // The class label and page follow the number as it is typed.
  connect(number_, &QLineEdit::textChanged, this, &TfrmSegmentEdit::NumberChanged);

  // Loading comes last, once every widget, including the register combo and its connection,
  // exists.
  LoadFromModule();
  resize(objectCode_ ? 520 : 380, objectCode_ ? 420 : 220);
}

void TfrmSegmentEdit::BuildObjectCodeForm(QWidget* host) {
  auto* box = new QGroupBox(QStringLiteral("Account Type"), host);
  auto* layout = new QVBoxLayout(box);
  classLabel_ = new QLabel(box);
  QFont bold = classLabel_->font();
  bold.setBold(true);
  classLabel_->setFont(bold);
  layout->addWidget(classLabel_);
  classPages_ = new QStackedWidget(box);
  // An empty page fills index 0 so that a number with no class shows no attribute fields.
  classPages_->addWidget(new QWidget(classPages_));  // kNoPage

  auto* regPage = new QWidget(classPages_);
  auto* regForm = new QFormLayout(regPage);
  register_ = new QComboBox(regPage);
  lastCheckLabel_ = new QLabel(QStringLiteral("Last Check Number"), regPage);
  lastCheck_ = DigitsEdit(9, regPage);
  receivableLabel_ = new QLabel(QStringLiteral("Receivable Type"), regPage);
  receivableType_ = new QComboBox(regPage);
  // The letter is what is stored; its meaning is shown with it.
  for (const auto& [letter, meaning] : {std::pair{"R", "Regular"}, std::pair{"E", "Education"},
                                        std::pair{"C", "Customer"}, std::pair{"M", "Medicare"}})
    receivableType_->addItem(
        QStringLiteral("%1 - %2").arg(QString::fromLatin1(letter), QString::fromLatin1(meaning)),
        QString::fromLatin1(letter));
  regForm->addRow(QStringLiteral("Control Register"), register_);
  regForm->addRow(lastCheckLabel_, lastCheck_);
  regForm->addRow(receivableLabel_, receivableType_);
  classPages_->addWidget(regPage);  // kRegisterPage

  auto* revPage = new QWidget(classPages_);
  auto* revLayout = new QVBoxLayout(revPage);
  fasb117_ = new QCheckBox(QStringLiteral("FASB-117 Transfer Account"), revPage);
  revLayout->addWidget(fasb117_);
  revLayout->addStretch();
  classPages_->addWidget(revPage);  // kRevenuePage

  auto* expPage = new QWidget(classPages_);
  auto* expForm = new QFormLayout(expPage);
  designation_ = new QComboBox(expPage);
  designation_->setEditable(true);
  designation_->setInsertPolicy(QComboBox::NoInsert);
  exclude_ = new QCheckBox(QStringLiteral("Exclude From Allocations"), expPage);
  expForm->addRow(QStringLiteral("Account Designation"), designation_);
  expForm->addRow(QString(), exclude_);
  classPages_->addWidget(expPage);  // kExpensePage
  layout->addWidget(classPages_);
  host->layout()->addWidget(box);
  // register_ is still empty here; NumberChanged fills it when a number falls in a register class.
  connect(register_, &QComboBox::currentIndexChanged, this, &TfrmSegmentEdit::RegisterChanged);
}

void TfrmSegmentEdit::LoadFromModule() {
  filling_ = true;
  const auto& r = dm_.Current();
  // A record without a number shows an empty field.
  number_->setText(r.number ? QString::number(*r.number) : QString());
  number_->setReadOnly(dm_.NumberReadOnly());
  name_->setText(ToQt(r.name));
  shortName_->setText(ToQt(r.shortName));
  suppress_->setChecked(r.suppressDetail);
  if (objectCode_) {
    fasb117_->setChecked(r.fasb117);
    exclude_->setChecked(r.excludeFromAllocations);
    designation_->clear();
    // The leading blank entry stands for no designator.
    designation_->addItem(QString());
    for (const auto& [dn, n] : dm_.Designators().Items()) designation_->addItem(ToQt(dn));
    // A designator of 0 means none and shows as blank text.
    designation_->setCurrentText(r.designator ? ToQt(dm_.Designators().NameOf(r.designator))
                                              : QString());
    // A last check number of 0 shows as an empty field.
    lastCheck_->setText(r.lastRefNumUsed ? QString::number(r.lastRefNumUsed) : QString());
    // A receivable type of 0 is shown as type 1; a letter outside the four entries makes findData
    // return -1, which leaves the combo with no selection.
    receivableType_->setCurrentIndex(receivableType_->findData(
        ToQt(accounts::ReceivableTypeLetter(r.receivableType ? r.receivableType : 1))));
  }
  filling_ = false;
  // NumberChanged runs after filling_ is cleared and sets up the class page for the loaded number;
  // it saves and restores filling_ itself.
  NumberChanged();
  // The title is taken again because LoadFromModule also runs after OpenSubAccounts has changed
  // the record.
  setWindowTitle(ToQt(dm_.DialogTitle()));
}

void TfrmSegmentEdit::NumberChanged() {
  // Without an object code the class widgets were never created, so there is nothing to update.
  if (!objectCode_) return;
  const auto number = NumberOf(number_);
  // Three outcomes: no number clears the label, a number with no class shows kNotInChart, and
  // otherwise the class name is shown.
  const std::optional<int> cls = number ? dm_.ClassOfNumber(*number) : std::nullopt;
  if (!number) {
    classLabel_->clear();
  } else if (!cls) {
    classLabel_->setText(QString::fromLatin1(accounts::segment_messages::kNotInChart));
  } else {
    classLabel_->setText(ToQt(accounts::ObjectCodeClassName(*cls)));
  }
  const int c = cls.value_or(-1);
  int page = kNoPage;
  // The register page covers every class from kOcCurrentAsset to kOcOtherLiability inclusive; no
  // class gives -1 and stays on kNoPage.
  if (c >= accounts::kOcCurrentAsset && c <= accounts::kOcOtherLiability) page = kRegisterPage;
  if (c == accounts::kOcRevenue) page = kRevenuePage;
  if (c == accounts::kOcExpense) page = kExpensePage;
  classPages_->setCurrentIndex(page);
  if (page == kRegisterPage) {
    const bool was = filling_;
    filling_ = true;
    // The current choice survives a refill: it is read from the combo once it has items, otherwise
    // from the record's controlsJournal. If the record holds 5 and the new choices include id 5,
    // that entry is selected again; if not, the first entry is.
    const int current =
        register_->count() > 0 ? register_->currentData().toInt() : dm_.Current().controlsJournal;
    register_->clear();
    for (const auto& choice : dm_.RegisterChoices(c))
      register_->addItem(ToQt(choice.name), choice.id);
    const int at = register_->findData(current);
    register_->setCurrentIndex(at >= 0 ? at : 0);
    // The saved value is restored rather than cleared, so a caller that set filling_ keeps it set.
    filling_ = was;
  }
  // Runs even when another page is shown; the combo then keeps its last contents, or is empty, in
  // which case the id read is 0 and both optional rows are hidden.
  RegisterChanged();
}

void TfrmSegmentEdit::RegisterChanged() {
  if (!objectCode_) return;
  const int id = register_->currentData().toInt();
  // The last check fields show only for the bank register and the receivable fields only for the
  // receivables register; any other id hides both.
  lastCheckLabel_->setVisible(id == accounts::kBankRegister);
  lastCheck_->setVisible(id == accounts::kBankRegister);
  receivableLabel_->setVisible(id == accounts::kReceivablesRegister);
  receivableType_->setVisible(id == accounts::kReceivablesRegister);
}

bool TfrmSegmentEdit::StoreToModule() {
  auto& r = dm_.Current();
  // Clearing the field stores nullopt, not 0.
  r.number = NumberOf(number_);
  r.name = FromQt(name_->text());
  r.shortName = FromQt(shortName_->text());
  r.suppressDetail = suppress_->isChecked();
  // Segments other than object codes have no further fields.
  if (!objectCode_) return true;
  const int page = classPages_->currentIndex();
  // A register is stored only when the register page is showing; other classes store 0 whatever
  // the combo holds.
  r.controlsJournal = page == kRegisterPage ? register_->currentData().toInt() : 0;
  // Fields on hidden pages or rows are still copied; ClearAttributesOutsideClass runs only after
  // all of them are set.
  r.lastRefNumUsed = NumberOf(lastCheck_).value_or(0);
  r.receivableType =
      accounts::ReceivableTypeOfLetter(FromQt(receivableType_->currentData().toString()));
  r.fasb117 = fasb117_->isChecked();
  r.excludeFromAllocations = exclude_->isChecked();
  const std::string designation = FromQt(designation_->currentText().trimmed());
  // A blank designation stores 0, meaning none.
  if (designation.empty()) {
    r.designator = 0;
  } else {
    const auto n = dm_.ChooseDesignator(designation);
    // A refused designation returns false with the fields above already written into Current(),
    // and the dialog stays open.
    if (!n) {
      designation_->setFocus();
      return false;
    }
    // A newly chosen name is added to the drop-down unless it is already listed.
    if (designation_->findText(ToQt(designation)) < 0) designation_->addItem(ToQt(designation));
    r.designator = *n;
  }
  dm_.ClearAttributesOutsideClass();
  return true;
}

bool TfrmSegmentEdit::SaveAndClose() {
  // Any failure keeps the dialog open; a refused save moves focus to the number.
  if (!StoreToModule()) return false;
  if (!dm_.Save()) {
    number_->setFocus();
    return false;
  }
  accept();
  return true;
}

bool TfrmSegmentEdit::ShowingSubAccounts() const { return body_->currentIndex() == 1; }

void TfrmSegmentEdit::ToggleSubAccounts() {
  // Going back stores nothing, since grid changes were already passed to the module as they were
  // made.
  if (ShowingSubAccounts()) {
    body_->setCurrentIndex(0);
    subAccounts_->setText(QStringLiteral("Sub Accounts"));
    return;
  }
  // A new record is first stored and opened for sub-accounts in the module, then reloaded from
  // Current(); if either step fails the form stays on screen.
  if (dm_.IsNew()) {
    if (!StoreToModule()) return;
    if (!dm_.OpenSubAccounts()) return;
    LoadFromModule();
  } else if (!dm_.SubAccountsEnabled()) {
    return;
  }
  FillSubAccounts();
  body_->setCurrentIndex(1);
  subAccounts_->setText(QStringLiteral("<< Back"));
}

void TfrmSegmentEdit::FillSubAccounts() {
  filling_ = true;
  // Deleted lines are skipped, so grid rows and list indexes can differ; UserRole keeps each row's
  // index into SubAccounts().
  subGrid_->setRowCount(0);
  const auto& lines = dm_.SubAccounts();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].deleted) continue;
    const int row = subGrid_->rowCount();
    subGrid_->insertRow(row);
    auto* num = new QTableWidgetItem(QString::number(lines[i].number));
    num->setData(Qt::UserRole, static_cast<qulonglong>(i));
    subGrid_->setItem(row, 0, num);
    subGrid_->setItem(row, 1, new QTableWidgetItem(ToQt(lines[i].name)));
  }
  filling_ = false;
  subAccounts_->setEnabled(true);
}

void TfrmSegmentEdit::AddSubAccount() {
  const auto number = NumberOf(newSubNumber_);
  // A blank number is passed as 0 and the module decides whether to accept it; after a refusal the
  // typed values stay for correction.
  if (!dm_.AddSubAccount(number.value_or(0), FromQt(newSubName_->text()))) return;
  newSubNumber_->clear();
  newSubName_->clear();
  FillSubAccounts();
}

void TfrmSegmentEdit::SubAccountEdited(int row, int) {
  if (filling_) return;
  const size_t index = subGrid_->item(row, 0)->data(Qt::UserRole).toULongLong();
  // Text that is not a number converts to 0.
  const auto number = subGrid_->item(row, 0)->text().trimmed().toLongLong();
  // A row without a name cell passes an empty name.
  const std::string name =
      FromQt(subGrid_->item(row, 1) ? subGrid_->item(row, 1)->text() : QString());
  dm_.ChangeSubAccount(index, number, name);
  FillSubAccounts();  // a refused edit shows the line as it was
}

void TfrmSegmentEdit::RemoveSubAccount() {
  const int row = subGrid_->currentRow();
  // currentRow is -1 when nothing is selected.
  if (row < 0) return;
  const size_t index = subGrid_->item(row, 0)->data(Qt::UserRole).toULongLong();
  // The grid is refilled only when the module removes the line.
  if (dm_.RemoveSubAccount(index)) FillSubAccounts();
}

}  // namespace mb::ui
