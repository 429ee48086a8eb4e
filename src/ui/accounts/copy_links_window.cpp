/*
 * Builds the Copy Linked Segments form as five numbered groups: source cost centres, source fund,
 * account type, target cost centres and target fund. Combo items carry segment handles as item
 * data, so Copy reads handles rather than display text. On OK the chosen handles and type are
 * written into the TdmCopyLinks module's from, to and type before its Copy runs. done is emitted
 * on Cancel and after a successful copy; a refused copy leaves the form open.
 */
#include "ui/accounts/copy_links_window.h"
#include "render/qt_string.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mb::ui {

namespace {

// Items keep the list's order; withDefault adds a leading "(Default)" entry whose data is 0, and
// only cost-centre boxes use it.
QComboBox* SegmentBox(const journal::TCustomJournalItemList& items, bool withDefault,
                      QWidget* parent) {
  auto* box = new QComboBox(parent);
  if (withDefault) box->addItem(QStringLiteral("(Default)"), 0);
  for (const auto& item : items.Items())
    box->addItem(ToQt(item->DisplayText()), static_cast<qlonglong>(item->Handle()));
  return box;
}

}  // namespace

TfrmCopyLinks::TfrmCopyLinks(journal::TAccountLinker& linker, Prompts& prompts, QWidget* parent)
    : QWidget(parent), dm_(std::make_unique<journal::TdmCopyLinks>(linker, prompts)) {
  setWindowTitle(QStringLiteral("Copy Linked Segments"));
  const auto& defs = linker.Services().Definitions().SegmentDefs();
  auto* layout = new QVBoxLayout(this);

  // Called once for the source and once for the target; a cost-centre level that is not used
  // leaves its slot as nullptr, which Copy turns into -1.
  auto costCenters = [&](const QString& title, std::array<QComboBox*, 3>& boxes) {
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);
    for (int cc = 1; cc <= 3; ++cc) {
      if (!linker.CostCenterUsed(cc)) continue;
      boxes[cc - 1] = SegmentBox(linker.CostCenters(cc), true, group);
      // The label comes from the segment definition whose index equals the cost-centre level
      // number (1 to 3).
      form->addRow(ToQt(defs[cc].name), boxes[cc - 1]);
    }
    layout->addWidget(group);
  };
  auto fund = [&](const QString& title) {
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);
    // Funds get no "(Default)" entry, so a fund handle is chosen whenever the fund list is not
    // empty.
    QComboBox* box = SegmentBox(linker.Funds(), false, group);
    form->addRow(QStringLiteral("Fund"), box);
    layout->addWidget(group);
    return box;
  };

  costCenters(QStringLiteral("1. Select Copy From Cost Centers"), fromCc_);
  fromFund_ = fund(QStringLiteral("2. Select Copy From Fund"));
  auto* type = new QGroupBox(QStringLiteral("3. Select Type of Account to Create"), this);
  auto* typeRow = new QHBoxLayout(type);
  balanceSheet_ = new QRadioButton(QStringLiteral("Balance Sheet"), type);
  revenueExpense_ = new QRadioButton(QStringLiteral("Revenue/Expense"), type);
  // Balance Sheet is checked from the start, so one account type is always selected.
  balanceSheet_->setChecked(true);
  typeRow->addWidget(balanceSheet_);
  typeRow->addWidget(revenueExpense_);
  typeRow->addStretch();
  layout->addWidget(type);
  costCenters(QStringLiteral("4. Select Copy To Cost Centers"), toCc_);
  toFund_ = fund(QStringLiteral("5. Select Copy To Fund"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  copy_ = new QPushButton(QStringLiteral("OK"), this);
  copy_->setObjectName(QStringLiteral("btnCopy"));
  copy_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(copy_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(copy_, &QPushButton::clicked, this, &TfrmCopyLinks::Copy);
  // Cancel emits done directly and leaves the module untouched.
  connect(cancel, &QPushButton::clicked, this, &TfrmCopyLinks::done);
  resize(460, 520);
}

TfrmCopyLinks::~TfrmCopyLinks() = default;

bool TfrmCopyLinks::Copy() {
  // Example: only cost centre 2 is used and "(Default)" is chosen, so costCenters becomes {-1, 0,
  // -1}, while fund holds the chosen fund's handle.
  auto side = [](QComboBox* fund, const std::array<QComboBox*, 3>& cc) {
    journal::LinkTarget t;
    t.fund = fund->currentData().toLongLong();
    for (int i = 0; i < 3; ++i) t.costCenters[i] = cc[i] ? cc[i]->currentData().toLongLong() : -1;
    return t;
  };
  dm_->from = side(fromFund_, fromCc_);
  dm_->to = side(toFund_, toCc_);
  dm_->type = balanceSheet_->isChecked() ? journal::AccountType::BalanceSheet
                                         : journal::AccountType::RevenueExpense;
  // When the module refuses, done is not emitted and the form stays open for correction.
  if (!dm_->Copy()) return false;
  emit done();
  return true;
}

}  // namespace mb::ui
