/*
 * Drives the four linking steps on a TdmNewLinker module: account type, cost-centre check lists, a
 * fund check list, and a check list of objects shown in an Available or Linked view. Each user
 * change goes to the module first, and the object list is then rebuilt from the module's List(),
 * so the widgets mirror module state instead of keeping their own. The filling_ flag makes the
 * itemChanged handlers ignore check changes that the code makes while filling or resetting lists.
 * Link/Unlink runs in the module with a BarProgress that draws on the window's progress bar, and
 * all lists are reloaded afterwards.
 */
#include "ui/accounts/new_linker_window.h"
#include "render/qt_string.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mb::ui {

namespace {}  // namespace

// Counts the ticked items on the window's progress bar.
class TfrmNewLinker::BarProgress : public Progress {
 public:
  // The reference is to the bar_ pointer member rather than its value, because this object is
  // built in the initializer list before the constructor creates the bar; Start, Step and End must
  // not run until bar_ is set.
  explicit BarProgress(QProgressBar*& bar) : bar_(bar) {}
  void Start(std::string_view, int total) override {
    total_ = total;
    done_ = 0;
    bar_->setValue(0);
    // Processing events while excluding user input lets the bar repaint during a long run while
    // clicks and key presses wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void Step(int count) override {
    done_ += count;
    // Shows a percentage: a total of 40 with 10 done gives 25; a total of 0 shows 100 instead of
    // dividing by zero.
    bar_->setValue(total_ > 0 ? done_ * 100 / total_ : 100);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // End returns the bar to 0 so that it looks empty between runs.
  void End() override { bar_->setValue(0); }

 private:
  QProgressBar*& bar_;
  int total_ = 0, done_ = 0;
};

TfrmNewLinker::TfrmNewLinker(journal::TAccountLinker& linker, Prompts& prompts, QWidget* parent,
                             bool doneButton)
    : QWidget(parent), progress_(std::make_unique<BarProgress>(bar_)) {
  dm_ = std::make_unique<journal::TdmNewLinker>(linker, prompts, *progress_);
  setWindowTitle(QStringLiteral("Link Accounts"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;

  auto* step1 = new QGroupBox(QStringLiteral("1. Select Type of Account"), this);
  step1->setObjectName(QStringLiteral("rgTypeOfAccount"));
  auto* s1 = new QVBoxLayout(step1);
  balanceSheet_ = new QRadioButton(QStringLiteral("Balance Sheet"), step1);
  revenueExpense_ = new QRadioButton(QStringLiteral("Revenue/Expense"), step1);
  balanceSheet_->setChecked(true);
  s1->addWidget(balanceSheet_);
  s1->addWidget(revenueExpense_);
  s1->addStretch();
  top->addWidget(step1);

  auto* step2 = new QGroupBox(QStringLiteral("2. Select Cost Centers"), this);
  auto* s2 = new QVBoxLayout(step2);
  auto* ccRow = new QHBoxLayout;
  const auto& defs = linker.Services().Definitions().SegmentDefs();
  for (int cc = 1; cc <= 3; ++cc) {
    auto* list = new QListWidget(step2);
    // Gives each list a fixed name such as chklCostCenter2 so it can be found by name.
    list->setObjectName(QStringLiteral("chklCostCenter%1").arg(cc));
    // Every level gets a list, even an unused one, so CostCenterList never returns nullptr; unused
    // lists are hidden and never filled.
    costCenters_[cc - 1] = list;
    if (!dm_->CostCenterUsed(cc)) {
      list->hide();
      continue;
    }
    auto* col = new QVBoxLayout;
    col->addWidget(new QLabel(ToQt(defs[cc].name), step2));
    col->addWidget(list);
    ccRow->addLayout(col);
    connect(list, &QListWidget::itemChanged, this, [this, cc](QListWidgetItem* item) {
      // Check changes made by FillSegments arrive here while filling_ is true and are ignored.
      if (filling_) return;
      dm_->SetCostCenterChecked(cc, item->data(Qt::UserRole).toLongLong(),
                                item->checkState() == Qt::Checked);
      // After each cost-centre tick the module decides whether the default cost centres apply, and
      // the label follows it.
      defaultLabel_->setVisible(dm_->UsingDefaultCostCenters());
      FillObjects();
    });
  }
  s2->addLayout(ccRow);
  // The label is created after the handlers that use it; they act only when not filling, and the
  // lists are first filled at the end of the constructor.
  defaultLabel_ =
      new QLabel(QString::fromLatin1(journal::linker_messages::kDefaultCostCenters), step2);
  s2->addWidget(defaultLabel_);
  top->addWidget(step2, 2);

  auto* step3 = new QGroupBox(QStringLiteral("3. Select Fund(s)"), this);
  auto* s3 = new QVBoxLayout(step3);
  funds_ = new QListWidget(step3);
  funds_->setObjectName(QStringLiteral("chklFunds"));
  s3->addWidget(funds_);
  top->addWidget(step3, 1);
  layout->addLayout(top);

  auto* step4 = new QGroupBox(QStringLiteral("4. Select Objects to Link/Unlink"), this);
  auto* s4 = new QVBoxLayout(step4);
  auto* viewRow = new QHBoxLayout;
  available_ = new QRadioButton(QStringLiteral("Available"), step4);
  linked_ = new QRadioButton(QStringLiteral("Linked"), step4);
  available_->setChecked(true);
  viewRow->addWidget(available_);
  viewRow->addWidget(linked_);
  viewRow->addStretch();
  s4->addLayout(viewRow);
  objects_ = new QListWidget(step4);
  s4->addWidget(objects_);
  auto* buttons = new QHBoxLayout;
  selectAll_ = new QPushButton(QStringLiteral("Select All"), step4);
  selectAll_->setObjectName(QStringLiteral("btnSelectAll"));
  deselectAll_ = new QPushButton(QStringLiteral("Deselect All"), step4);
  deselectAll_->setObjectName(QStringLiteral("btnDeselectAll"));
  linkUnlink_ = new QPushButton(QStringLiteral("Link"), step4);
  linkUnlink_->setObjectName(QStringLiteral("btnLinkUnlink"));
  bar_ = new QProgressBar(step4);
  // The range 0 to 100 matches the percentage that BarProgress::Step sets.
  bar_->setRange(0, 100);
  bar_->setValue(0);
  buttons->addWidget(selectAll_);
  buttons->addWidget(deselectAll_);
  buttons->addWidget(bar_, 1);
  buttons->addWidget(linkUnlink_);
  if (doneButton) {
    auto* close = new QPushButton(QStringLiteral("&Close"), step4);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &TfrmNewLinker::done);
  }
  s4->addLayout(buttons);
  layout->addWidget(step4, 1);

  // toggled fires on both check and uncheck, so this one connection also covers choosing
  // Revenue/Expense.
  connect(balanceSheet_, &QRadioButton::toggled, this, [this](bool on) {
    dm_->SetAccountType(on ? journal::AccountType::BalanceSheet
                           : journal::AccountType::RevenueExpense);
    FillObjects();
  });
  connect(available_, &QRadioButton::toggled, this, [this](bool on) {
    dm_->SetView(on ? journal::TdmNewLinker::View::Available : journal::TdmNewLinker::View::Linked);
    // The view decides the button's caption, taken from the module.
    linkUnlink_->setText(ToQt(dm_->ButtonCaption()));
    FillObjects();
  });
  connect(funds_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    dm_->SetFundChecked(item->data(Qt::UserRole).toLongLong(), item->checkState() == Qt::Checked);
    FillObjects();
  });
  // Object ticks go through ObjectItemChanged so that a tick the module refuses can be undone.
  connect(objects_, &QListWidget::itemChanged, this, &TfrmNewLinker::ObjectItemChanged);
  connect(selectAll_, &QPushButton::clicked, this, [this] {
    dm_->SelectAll();
    FillObjects();
  });
  connect(deselectAll_, &QPushButton::clicked, this, [this] {
    dm_->DeselectAll();
    FillObjects();
  });
  connect(linkUnlink_, &QPushButton::clicked, this, &TfrmNewLinker::RunLinkUnlink);

  // The initial fill runs last, after every widget and connection exists.
  FillSegments();
  FillObjects();
  resize(820, 560);
}

TfrmNewLinker::~TfrmNewLinker() = default;

void TfrmNewLinker::FillSegments() {
  filling_ = true;
  // checked is a generic lambda parameter because the cost-centre and fund calls each pass their
  // own predicate.
  auto fill = [this](QListWidget* list, const journal::TCustomJournalItemList& items,
                     auto checked) {
    list->clear();
    for (const auto& item : items.Items()) {
      auto* w = new QListWidgetItem(ToQt(item->DisplayText()), list);
      w->setFlags(w->flags() | Qt::ItemIsUserCheckable);
      w->setData(Qt::UserRole, static_cast<qlonglong>(item->Handle()));
      w->setCheckState(checked(item->Handle()) ? Qt::Checked : Qt::Unchecked);
    }
  };
  auto& linker = dm_->Linker();
  for (int cc = 1; cc <= 3; ++cc)
    if (dm_->CostCenterUsed(cc))
      fill(costCenters_[cc - 1], linker.CostCenters(cc),
           [&](int64_t h) { return dm_->CostCenterChecked(cc, h); });
  fill(funds_, linker.Funds(), [&](int64_t h) { return dm_->FundChecked(h); });
  defaultLabel_->setVisible(dm_->UsingDefaultCostCenters());
  filling_ = false;
}

void TfrmNewLinker::FillObjects() {
  filling_ = true;
  // Rows are rebuilt on every change; UserRole holds the row's index into List(), which is valid
  // only until the next rebuild.
  objects_->clear();
  const auto& list = dm_->List();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* w = new QListWidgetItem(ToQt(list[i].text), objects_);
    w->setFlags(w->flags() | Qt::ItemIsUserCheckable);
    w->setCheckState(list[i].ticked ? Qt::Checked : Qt::Unchecked);
    w->setData(Qt::UserRole, static_cast<qulonglong>(i));
    // Items that are not removable are drawn in the disabled text colour but can still be checked.
    if (!list[i].removable) w->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  filling_ = false;
}

void TfrmNewLinker::ObjectItemChanged(QListWidgetItem* item) {
  if (filling_) return;
  const size_t index = item->data(Qt::UserRole).toULongLong();
  // When the module refuses the tick, the box is set back to unchecked under filling_, so this
  // handler is not re-entered.
  if (!dm_->Tick(index, item->checkState() == Qt::Checked)) {
    filling_ = true;
    item->setCheckState(Qt::Unchecked);
    filling_ = false;
  }
}

void TfrmNewLinker::RunLinkUnlink() {
  const auto result = dm_->LinkUnlink();
  // A run that did not go ahead leaves every list as it was.
  if (!result.ran) return;
  FillSegments();  // the funds are cleared after a run
  FillObjects();
}

}  // namespace mb::ui
