/*
 * Builds the company setup wizard dialog on a TdmCompanyWizard (dm_), which holds the current
 * page, the mode and every value and rule. Seven page widgets are stacked in page order, so the
 * stack index is dm_->CurrentPage(). Each user edit goes to a dm_ setter, and a Refresh* method
 * then writes the module's values back into the widgets with refreshing_ set, so signals raised by
 * those writes are ignored. Next and Previous first commit edits still pending on the shown page
 * (CommitEdits), then ask the module to move, then ShowCurrentPage updates the side panel,
 * buttons, status and focus. Finish, Cancel and the close box all go through the module, and
 * closing_ records that it agreed.
 */
#include "ui/company/company_wizard_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "company/company_text.h"
#include "company/setup_rules.h"
#include "core/prompts.h"
#include "render/qt_string.h"
#include "ui/common/field_editors.h"

namespace mb::ui {

using company::TdmCompanyWizard;
namespace msg = company::wizard_messages;

namespace {

QLabel* Wrapped(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

// Only digits (or nothing) can be typed; the validator has the edit as parent and is deleted with
// it.
QLineEdit* DigitsEdit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
  e->setMaximumWidth(90);
  return e;
}

// A blank box gives nullopt, so the module can tell a cleared value from 0; "0042" gives 42.
// Digits too many for a 64-bit number make toLongLong return 0.
std::optional<int64_t> NumberOf(const QLineEdit* e) {
  const QString t = e->text().trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t.toLongLong();
}

}  // namespace

TfrmCompanyWizard::TfrmCompanyWizard(company::CompanyServices& services,
                                     company::WizardNotifications notifications, QWidget* parent,
                                     Date today)
    : QDialog(parent),
      dm_(std::make_unique<TdmCompanyWizard>(services, today)),
      prompts_(services.GetPrompts()) {
  // The handlers are set before dm_->Start() at the end of the constructor, so the module has them
  // from its first step.
  dm_->notifications = std::move(notifications);
  setWindowTitle(ToQt(dm_->Caption()));
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;

  // The side panel: one label per page, the current one blue.
  auto* side = new QWidget(this);
  side->setAutoFillBackground(true);
  QPalette pal = side->palette();
  pal.setColor(QPalette::Window, QColor(0xe8, 0xee, 0xf6));
  side->setPalette(pal);
  // The step labels are placed by hand, one row every font height plus 10 pixels: with a 16-pixel
  // font, at y 10, 36, 62 and so on.
  const QFontMetrics fm(font());
  int widest = 0;
  for (int i = 0; i < company::kWizardPageCount; ++i) {
    steps_[i] = new QLabel(ToQt(TdmCompanyWizard::PageCaptions()[i]), side);
    steps_[i]->move(10, 10 + i * (fm.height() + 10));
    widest = std::max(widest, fm.horizontalAdvance(steps_[i]->text()));
    steps_[i]->adjustSize();
  }
  // 10 pixels of left margin plus room on the right around the widest caption.
  side->setFixedWidth(widest + 30);
  body->addWidget(side);

  // Pages must be added in the module's page order, because ShowCurrentPage selects the stack
  // index equal to CurrentPage().
  pages_ = new QStackedWidget(this);
  pages_->addWidget(BuildWelcome());
  // Each pair is the field name used as object name and as key for dm_->Text, dm_->SetText and
  // TextEdit(), then the label shown.
  pages_->addWidget(BuildTexts({{"Address", "Address"},
                                {"City", "City"},
                                {"State", "State"},
                                {"Zip", "Zip"},
                                {"Country", "Country"},
                                {"Phone Number", "Phone Number"},
                                {"Fax Number", "Fax Number"},
                                {"Email", "Email"},
                                {"Web Address", "Web Address"},
                                {"Contact Name", "Contact Name"},
                                {"Contact Position", "Contact Position"}}));
  pages_->addWidget(BuildTexts(
      {{"Federal ID Number", "Federal ID Number"}, {"State ID Number", "State ID Number"}}));
  pages_->addWidget(BuildDefineAccountNumbers());
  pages_->addWidget(BuildParameters());
  pages_->addWidget(BuildReserved());
  pages_->addWidget(BuildLast());
  body->addWidget(pages_, 1);
  outer->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  previous_ = new QPushButton(QStringLiteral("<< Previous"), this);
  next_ = new QPushButton(QStringLiteral("Next >>"), this);
  finish_ = new QPushButton(QStringLiteral("Finish"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  for (auto* b : {previous_, next_, finish_, cancel_}) {
    // No button takes Enter just for having had the focus; ShowCurrentPage picks the one default
    // button for each page.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);
  status_ = new QStatusBar(this);
  status_->setSizeGripEnabled(false);
  outer->addWidget(status_);

  connect(previous_, &QPushButton::clicked, this, &TfrmCompanyWizard::GoPrevious);
  connect(next_, &QPushButton::clicked, this, &TfrmCompanyWizard::GoNext);
  connect(finish_, &QPushButton::clicked, this, &TfrmCompanyWizard::FinishClicked);
  connect(cancel_, &QPushButton::clicked, this, &TfrmCompanyWizard::CancelClicked);

  // The module sets up its first page and values before the widgets are filled from it.
  dm_->Start();
  ShowCurrentPage();
  resize(760, 500);
}

TfrmCompanyWizard::~TfrmCompanyWizard() = default;

// ---------------------------------------------------------------------------------------
// Pages

QWidget* TfrmCompanyWizard::BuildWelcome() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Wrapped(QString::fromLatin1(msg::kWelcome), page));
  auto* form = new QFormLayout;
  choice_ = new QComboBox(page);
  form->addRow(QStringLiteral("Please Select"), choice_);
  name_ = new QLineEdit(page);
  name_->setMaxLength(TdmCompanyWizard::FieldWidth("Company Name"));
  // name_ and chooser_ share one row; RefreshWelcome shows name_ for a new company and chooser_
  // for an existing one.
  chooser_ = new QComboBox(page);
  chooser_->setEditable(true);
  // Typing in the chooser finds a company by inline completion but never adds one; only
  // activated() hands a company to the module.
  chooser_->setInsertPolicy(QComboBox::NoInsert);
  chooser_->completer()->setCompletionMode(QCompleter::InlineCompletion);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(name_);
  nameRow->addWidget(chooser_);
  form->addRow(QStringLiteral("Organization Name"), nameRow);
  layout->addLayout(form);
  layout->addWidget(Wrapped(QString::fromLatin1(msg::kSubdirectoryNote), page));
  sub_ = new QLineEdit(page);
  // At most 8 letters and digits.
  sub_->setMaxLength(8);
  sub_->setMaximumWidth(120);
  sub_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), sub_));
  auto* subForm = new QFormLayout;
  subForm->addRow(QStringLiteral("Subdirectory"), sub_);
  layout->addLayout(subForm);
  layout->addStretch();

  connect(choice_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // This signal also fires when RefreshWelcome refills or sets the box; without the guard each
    // refresh would call SetMode and refresh again.
    if (refreshing_) return;
    dm_->SetMode(index == 1 ? TdmCompanyWizard::Mode::ExistingCompany
                            : TdmCompanyWizard::Mode::NewCompany);
    RefreshWelcome();
  });
  // textEdited fires only on user typing, not on setText, so this handler needs no refreshing_
  // guard.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    dm_->SetCompanyName(FromQt(text));
    RefreshWelcome();
  });
  connect(sub_, &QLineEdit::textEdited, this, [this](const QString& text) {
    dm_->SetSubdirectoryText(FromQt(text));
    RefreshWelcome();
  });
  connect(chooser_, &QComboBox::activated, this, [this](int index) {
    // activated can report -1 when no item is chosen; the handle is stored in the item data by
    // RefreshWelcome.
    if (index < 0) return;
    dm_->ChooseCompany(chooser_->itemData(index).toLongLong());
    RefreshWelcome();
  });
  return page;
}

QWidget* TfrmCompanyWizard::BuildTexts(
    const std::vector<std::pair<std::string, std::string>>& fields) {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  for (const auto& [field, label] : fields) {
    auto* e = new QLineEdit(page);
    e->setObjectName(ToQt(field));
    // Phone and tax numbers may be typed with their separators, which are not stored.
    e->setMaxLength(company::TypingWidth(field));
    QString caption = ToQt(label);
    // A stored width of 2 marks a two-letter code field, which gets the hint in its caption.
    if (TdmCompanyWizard::FieldWidth(field) == 2) {
      caption += QStringLiteral(" (2 letters)");
      e->setMaximumWidth(60);
      e->setPlaceholderText(QStringLiteral("OR"));
    } else if (company::HoldsDigitsOnly(field)) {
      e->setToolTip(QStringLiteral("Stored as digits only; separators such as - are left out"));
    }
    form->addRow(caption, e);
    // texts_ holds the fields of both text pages in build order; ApplyTexts picks those on the
    // shown page.
    texts_.emplace_back(field, e);
  }
  return page;
}

QLineEdit* TfrmCompanyWizard::TextEdit(const std::string& field) const {
  // A linear search; an unknown field gives nullptr.
  for (const auto& [f, e] : texts_)
    if (f == field) return e;
  return nullptr;
}

QWidget* TfrmCompanyWizard::BuildDefineAccountNumbers() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(
      Wrapped(QStringLiteral("Type each size as a run of zeros, one zero for each digit: \"0000\" "
                             "makes a segment of 4 digits. Leave the size of a cost center or the "
                             "sub account empty when you do not use it."),
              page));
  auto* group = new QGroupBox(QStringLiteral("Account Number Definition "), page);
  auto* grid = new QGridLayout(group);
  const char* heads[6] = {"Fund",          "Cost Center 1", "Cost Center 2",
                          "Cost Center 3", "Object Code",   "Sub Account"};
  for (int level = 1; level <= 6; ++level) {
    // Level L sits in grid column 2(L-1) with a dash in the column after it: level 3 is column 4,
    // its dash column 5, and level 6 gets no dash.
    const int col = (level - 1) * 2;
    grid->addWidget(new QLabel(QString::fromLatin1(heads[level - 1]), group), 0, col);
    // The heading just added is read back from the grid to become the size box's buddy.
    auto* head = qobject_cast<QLabel*>(grid->itemAtPosition(0, col)->widget());
    auto* e = new QLineEdit(group);
    e->setObjectName(QStringLiteral("edtSize%1").arg(level));
    e->setMaxLength(company::kMaxSegmentSize);
    e->setMaximumWidth(80);
    e->setPlaceholderText(level == 2 || level == 5 ? QStringLiteral("000") : QString());
    e->setToolTip(
        QStringLiteral("One zero for each digit, at most %1").arg(company::kMaxSegmentSize));
    head->setBuddy(e);
    sizes_[level - 1] = e;
    grid->addWidget(e, 1, col);
    if (level < 6) grid->addWidget(new QLabel(QStringLiteral("-"), group), 1, col + 1);
    // The size is taken as it is typed; the focus stays in the box until the user moves on
    // (Tab leads from a cost center's size to its name).
    connect(e, &QLineEdit::textEdited, this, [this, level](const QString& text) {
      dm_->SetSizeText(level, FromQt(text));
      // typingLevel_ is set only for this refresh, so the box being typed keeps its text; it
      // returns to 0 so later refreshes rewrite every box.
      typingLevel_ = level;
      RefreshSizes();
      typingLevel_ = 0;
    });
    // A size raised to its least value shows so once the box is left.
    connect(e, &QLineEdit::editingFinished, this, [this] {
      // With typingLevel_ 0 the refresh also rewrites the box just left, showing the module's
      // value.
      if (!refreshing_) RefreshSizes();
    });
    // Levels 2 to 4 are the three cost centers: the combo is ccNames_[level-2] and is passed to
    // the module as cost center level-1.
    if (level >= 2 && level <= 4) {
      auto* names = new QComboBox(group);
      names->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      names->setMinimumContentsLength(15);
      ccNames_[level - 2] = names;
      grid->addWidget(names, 2, col);
      connect(names, &QComboBox::activated, this, [this, level, names](int index) {
        dm_->SetCostCenterName(level - 1, FromQt(names->itemText(index)));
        RefreshSizes();
      });
    }
  }
  layout->addWidget(group);
  layout->addStretch();
  // Tab goes through the sizes from left to right, each cost center's name after its size.
  QWidget* order[] = {sizes_[0], sizes_[1],   ccNames_[0], sizes_[2], ccNames_[1],
                      sizes_[3], ccNames_[2], sizes_[4],   sizes_[5]};
  // Each call links one pair, so the nine widgets need eight calls.
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  return page;
}

QWidget* TfrmCompanyWizard::BuildParameters() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  fiscalMonth_ = new QComboBox(page);
  // Item data holds the month 1 to 12, and item index month-1 is what RefreshParameters selects.
  for (int m = 1; m <= 12; ++m) fiscalMonth_->addItem(ToQt(Date::MonthName(m)), m);
  form->addRow(QStringLiteral("First month of fiscal year"), fiscalMonth_);
  booksClosed_ = new QLineEdit(page);
  booksClosed_->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
  booksClosed_->setMaximumWidth(120);
  form->addRow(QStringLiteral("Books Closed Date (Beginning Balances Date)"), booksClosed_);
  layout->addLayout(form);
  connect(fiscalMonth_, &QComboBox::activated, this, [this](int index) {
    dm_->SetFiscalMonth(fiscalMonth_->itemData(index).toInt());
    RefreshParameters();
  });
  connect(booksClosed_, &QLineEdit::editingFinished, this, [this] {
    // An invalid date takes the focus back to the box, so the user corrects it before going
    // elsewhere.
    if (!refreshing_ && !ApplyBooksClosed(true)) booksClosed_->setFocus();
  });
  // A new text may be reported again when it too is invalid.
  connect(booksClosed_, &QLineEdit::textEdited, this, [this] { refusedDate_.clear(); });

  auto* ranges = new QGroupBox(QStringLiteral("Chart of Accounts Ranges"), page);
  auto* grid = new QGridLayout(ranges);
  grid->addWidget(new QLabel(QStringLiteral("From"), ranges), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("To"), ranges), 0, 2);
  int row = 1;
  QLabel* heads[2] = {nullptr, nullptr};
  // Headings sit before classes 0 and 6: heading on row 1, classes 0 to 5 on rows 2 to 7, heading
  // on row 8, classes 6 and 7 on rows 9 and 10.
  for (int i = 0; i < 8; ++i) {
    if (i == 0 || i == 6) {
      auto* head = new QLabel(
          i == 0 ? QStringLiteral("Balance Sheet") : QStringLiteral("Revenues && Expenditures"),
          ranges);
      QFont bold = head->font();
      bold.setBold(true);
      head->setFont(bold);
      grid->addWidget(head, row++, 0);
      heads[i == 0 ? 0 : 1] = head;
    }
    auto* label = new QLabel(ToQt(company::ClassLabels()[i]), ranges);
    grid->addWidget(label, row, 0);
    starts_[i] = DigitsEdit(ranges);
    label->setBuddy(starts_[i]);
    // The end of each class is only shown; it comes from the module in RefreshParameters.
    ends_[i] = new QLabel(ranges);
    grid->addWidget(starts_[i], row, 1);
    grid->addWidget(ends_[i], row, 2);
    ++row;
    connect(starts_[i], &QLineEdit::editingFinished, this, [this, i] { ApplyStart(i); });
  }
  // A label with a buddy shows "&&" as "&".
  heads[0]->setBuddy(starts_[0]);
  heads[1]->setBuddy(starts_[6]);
  layout->addWidget(ranges);
  layout->addStretch();
  return page;
}

QWidget* TfrmCompanyWizard::BuildReserved() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(QStringLiteral("Setup System Accounts"), page);
  auto* form = new QFormLayout(group);
  const std::pair<company::SystemCode, const char*> rows[3] = {
      {company::kNetAssetClosingCode, "Net Asset Closing Account"},
      {company::kUndepositedFundsCode, "Undeposited Funds"},
      {company::kDueToDueFromCode, "Due To/Due From Other Funds"}};
  for (const auto& [which, label] : rows) {
    // codes_ is indexed by the SystemCode value, and RefreshReserved and CommitEdits loop 0 to 2
    // over it.
    codes_[which] = DigitsEdit(group);
    form->addRow(QString::fromLatin1(label), codes_[which]);
    // The structured binding is copied into w because the lambda cannot capture a binding
    // directly.
    connect(codes_[which], &QLineEdit::editingFinished, this, [this, w = which] { ApplyCode(w); });
  }
  layout->addWidget(group);
  layout->addStretch();
  return page;
}

QWidget* TfrmCompanyWizard::BuildLast() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Wrapped(QString::fromLatin1(msg::kFinishText), page));
  layout->addWidget(Wrapped(QString::fromLatin1(msg::kShutdownText), page));
  layout->addStretch();
  return page;
}

// ---------------------------------------------------------------------------------------
// Showing the module's values

void TfrmCompanyWizard::RefreshWelcome() {
  refreshing_ = true;
  const bool existing = dm_->GetMode() == TdmCompanyWizard::Mode::ExistingCompany;
  const auto options = dm_->ChoiceOptions();
  // The combo is rebuilt only when the number of options changes, so ordinary refreshes keep its
  // items.
  if (choice_->count() != static_cast<int>(options.size())) {
    choice_->clear();
    for (const auto& o : options) choice_->addItem(ToQt(o));
  }
  choice_->setCurrentIndex(existing ? 1 : 0);
  name_->setVisible(!existing);
  chooser_->setVisible(existing);
  // The company list is filled once, the first time the existing-company mode is shown; index -1
  // leaves no company picked.
  if (existing && chooser_->count() == 0) {
    for (const auto& c : dm_->Companies())
      chooser_->addItem(ToQt(c.name), static_cast<qlonglong>(c.handle));
    chooser_->setCurrentIndex(-1);
  }
  // The text is set only when it differs, because setText would move the cursor to the end while
  // the user is typing.
  if (name_->text() != ToQt(dm_->CompanyNameText())) name_->setText(ToQt(dm_->CompanyNameText()));
  sub_->setText(ToQt(dm_->SubdirectoryText()));
  MarkReadOnly(sub_, dm_->SubdirectoryReadOnly());
  next_->setEnabled(dm_->NextEnabled());
  refreshing_ = false;
}

void TfrmCompanyWizard::RefreshSizes() {
  refreshing_ = true;
  for (int level = 1; level <= 6; ++level) {
    // The box the user types in keeps what is typed ("0" on the way to "0000").
    const QString shown = ToQt(dm_->SizeText(level));
    if (level != typingLevel_ && sizes_[level - 1]->text() != shown)
      sizes_[level - 1]->setText(shown);
    MarkReadOnly(sizes_[level - 1], dm_->SizeLocked(level));
  }
  for (int cc = 1; cc <= 3; ++cc) {
    QComboBox* box = ccNames_[cc - 1];
    box->clear();
    for (const auto& n : dm_->CostCenterNameList(cc)) box->addItem(ToQt(n));
    box->setCurrentText(ToQt(dm_->CostCenterName(cc)));
    box->setVisible(dm_->CostCenterNameVisible(cc));
    box->setEnabled(!dm_->CostCenterNameLocked(cc));
  }
  refreshing_ = false;
}

void TfrmCompanyWizard::RefreshParameters() {
  refreshing_ = true;
  const bool fiscalLocked = dm_->FiscalSettingsLocked();
  // Relies on the items being months 1 to 12 in order.
  fiscalMonth_->setCurrentIndex(dm_->FiscalMonth() - 1);
  fiscalMonth_->setEnabled(!fiscalLocked);
  booksClosed_->setText(ToQt(dm_->BooksClosedDate().ToUs()));
  MarkReadOnly(booksClosed_, fiscalLocked);
  const bool locked = dm_->StartsLocked();
  for (int i = 0; i < 8; ++i) {
    // A start can have no more digits than the module's object code size.
    starts_[i]->setMaxLength(dm_->ObjectCodeSize());
    starts_[i]->setText(ToQt(dm_->ClassStartText(i)));
    MarkReadOnly(starts_[i], locked);
    ends_[i]->setText(ToQt(dm_->ClassEndText(i)));
  }
  refreshing_ = false;
}

void TfrmCompanyWizard::RefreshReserved() {
  refreshing_ = true;
  const bool locked = dm_->SystemCodesLocked();
  for (int w = 0; w < 3; ++w) {
    codes_[w]->setMaxLength(dm_->ObjectCodeSize());
    codes_[w]->setText(ToQt(dm_->SystemCodeText(static_cast<company::SystemCode>(w))));
    MarkReadOnly(codes_[w], locked);
  }
  refreshing_ = false;
}

void TfrmCompanyWizard::Refresh() {
  switch (dm_->CurrentPage()) {
    case company::kWelcomePage:
      RefreshWelcome();
      break;
    case company::kCompanyInformationPage:
    // Both text pages share one refresh, which writes every text field of either page.
    case company::kAccountingInformationPage:
      for (const auto& [f, e] : texts_) e->setText(ToQt(dm_->Text(f)));
      break;
    case company::kDefineAccountNumbersPage:
      RefreshSizes();
      break;
    case company::kAccountParametersPage:
      RefreshParameters();
      break;
    case company::kReservedAccountsPage:
      RefreshReserved();
      break;
    // The last page shows fixed text only.
    default:
      break;
  }
}

void TfrmCompanyWizard::ShowCurrentPage() {
  const int page = dm_->CurrentPage();
  pages_->setCurrentIndex(page);
  for (int i = 0; i < company::kWizardPageCount; ++i)
    steps_[i]->setStyleSheet(i == page ? QStringLiteral("color: blue;")
                                       : QStringLiteral("color: black;"));
  Refresh();
  previous_->setEnabled(dm_->PreviousEnabled());
  next_->setEnabled(dm_->NextEnabled());
  finish_->setEnabled(dm_->FinishEnabled());
  // Enter presses Next on every page but the last, and Finish there.
  next_->setDefault(page != company::kFinishPage);
  finish_->setDefault(page == company::kFinishPage);
  status_->showMessage(ToQt(dm_->StatusText()));
  // The page's first control takes the focus.
  switch (page) {
    case company::kWelcomePage:
      // The choice box takes the focus only when it offers more than one option.
      if (choice_->count() > 1)
        choice_->setFocus();
      else
        name_->setFocus();
      break;
    case company::kCompanyInformationPage:
      TextEdit("Address")->setFocus();
      break;
    case company::kAccountingInformationPage:
      TextEdit("Federal ID Number")->setFocus();
      break;
    case company::kDefineAccountNumbersPage:
      sizes_[0]->setFocus();
      break;
    case company::kAccountParametersPage:
      fiscalMonth_->setFocus();
      break;
    case company::kReservedAccountsPage:
      codes_[0]->setFocus();
      break;
    default:
      finish_->setFocus();
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Edits

void TfrmCompanyWizard::ApplyStart(int i) {
  // Handlers are ignored while the module's values are being written back.
  if (refreshing_) return;
  const std::string text = FromQt(starts_[i]->text().trimmed());
  // An unchanged text is not sent, so editingFinished on a mere focus change does not call the
  // module.
  if (text == dm_->ClassStartText(i)) return;
  dm_->SetClassStart(i, NumberOf(starts_[i]));
  RefreshParameters();
}

void TfrmCompanyWizard::ApplyCode(company::SystemCode which) {
  if (refreshing_) return;
  if (FromQt(codes_[which]->text().trimmed()) == dm_->SystemCodeText(which)) return;
  dm_->SetSystemCode(which, NumberOf(codes_[which]));
  RefreshReserved();
}

// A text equal to the module's formatted date skips parsing. An empty text sets a default Date();
// an invalid one stays in the box and returns false. Then LeaveBooksClosedDate decides the result,
// and its formatted date replaces what was typed.
bool TfrmCompanyWizard::ApplyBooksClosed(bool tell) {
  const std::string text = FromQt(booksClosed_->text().trimmed());
  if (text != dm_->BooksClosedDate().ToUs()) {
    const auto d = Date::Parse(text);
    if (!text.empty() && !d) {
      // Kept as typed for correcting; said once for each text typed.
      if (tell && booksClosed_->text() != refusedDate_) {
        refusedDate_ = booksClosed_->text();
        prompts_.Information("Books Closed Date: '" + text + "' is not a valid date (mm/dd/yyyy).");
      }
      return false;
    }
    dm_->SetBooksClosedDate(d.value_or(Date()));
  }
  refusedDate_.clear();
  const bool ok = dm_->LeaveBooksClosedDate();
  // The guard stays on while the module's date is written back into the box.
  refreshing_ = true;
  booksClosed_->setText(ToQt(dm_->BooksClosedDate().ToUs()));
  refreshing_ = false;
  return ok;
}

bool TfrmCompanyWizard::ApplyTexts(bool tell) {
  const int page = pages_->currentIndex();
  for (const auto& [f, e] : texts_) {
    // Only edits inside the shown page are handed over, so one page's refusal never stops another
    // page.
    if (!pages_->widget(page)->isAncestorOf(e)) continue;
    if (!dm_->SetText(f, FromQt(e->text()), tell)) {
      // With tell false, as on Cancel, a refused field is dropped silently and the focus does not
      // move.
      if (tell) e->setFocus();
      return false;
    }
  }
  return true;
}

// The welcome and account-number pages send every edit to the module as it is typed, so nothing is
// pending there.
bool TfrmCompanyWizard::CommitEdits() {
  switch (dm_->CurrentPage()) {
    case company::kCompanyInformationPage:
    case company::kAccountingInformationPage:
      return ApplyTexts(true);
    case company::kAccountParametersPage:
      // All eight starts are applied before the date, whose refusal alone stops the move.
      for (int i = 0; i < 8; ++i) ApplyStart(i);
      if (!ApplyBooksClosed(true)) {
        booksClosed_->setFocus();
        return false;
      }
      return true;
    case company::kReservedAccountsPage:
      for (int w = 0; w < 3; ++w) ApplyCode(static_cast<company::SystemCode>(w));
      return true;
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------------------
// Navigation and closing

void TfrmCompanyWizard::GoNext() {
  if (!CommitEdits()) return;
  // When the module will not move, Refresh shows any value it changed while the page stays.
  if (dm_->Next())
    ShowCurrentPage();
  else
    Refresh();
}

void TfrmCompanyWizard::GoPrevious() {
  if (!CommitEdits()) return;
  if (dm_->Previous())
    ShowCurrentPage();
  else
    Refresh();
}

void TfrmCompanyWizard::FinishClicked() {
  if (dm_->Finish()) {
    // closing_ lets a following close event through without asking the module again.
    closing_ = true;
    accept();
  }
}

void TfrmCompanyWizard::CancelClicked() {
  // The work is saved to this point: what was typed on this page counts when it fits.
  ApplyTexts(false);
  // The module can refuse, and then the dialog stays open.
  if (dm_->Cancel()) {
    closing_ = true;
    // The base reject is called here, since this class's reject() would call CancelClicked again.
    QDialog::reject();
  }
}

// Escape and any other reject go through the module's Cancel like the Cancel button.
void TfrmCompanyWizard::reject() { CancelClicked(); }

void TfrmCompanyWizard::closeEvent(QCloseEvent* event) {
  // The window's close box asks the module unless it has already agreed to close; ignoring the
  // event keeps the wizard open.
  if (closing_ || dm_->CloseRequested()) {
    closing_ = true;
    event->accept();
    return;
  }
  event->ignore();
}

bool RunSetupWizard(company::CompanyServices& services, company::WizardNotifications notifications,
                    QWidget* parent, int64_t* companyHandle) {
  {
    // The handle is read while the wizard lives; the block ends it and its module before
    // AnyCompanyExists is asked.
    TfrmCompanyWizard wizard(services, std::move(notifications), parent);
    wizard.exec();
    if (companyHandle) *companyHandle = wizard.Module().CompanyHandle();
  }
  return services.AnyCompanyExists();
}

}  // namespace mb::ui
