/*
 * Builds the launch window for the general ledger activity report. The constructor reads the
 * accounts once into accounts_ and fills the account, object code and name lists from them and
 * from the company database. It then calls Reset to set every choice to its default. The two date
 * handlers keep the start no later than the end, and adjusting_ stops them from reacting to their
 * own changes. Options turns the widgets into a GlActivityOptions. Print passes that, with the
 * status-bar progress, to GlActivityReport and opens the result in the preview. building_ refuses
 * a second Print and any close while a build runs.
 */
#include "ui/reports/gl_activity_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <map>

#include "store/query.h"
#include "store/schema.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

constexpr const char* kGlActivityId = "GLActivity1";

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }

// Short helper for the many std::string to QString conversions below.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfmAcctActLaunch::TfmAcctActLaunch(company::CompanyServices& services, Prompts& prompts,
                                   Progress& progress, QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts), progress_(progress) {
  setObjectName(QStringLiteral("TfmAcctActLaunch"));
  setWindowTitle(QStringLiteral("Launch General Ledger Activity Report"));
  // Read once; the lists built from it do not change while the window is open.
  accounts_ = reports::GlAccounts(services_);

  auto* grid = new QGridLayout;
  optRange_ = new QRadioButton(QStringLiteral("Account &Range"), this);
  optObjectCode_ = new QRadioButton(QStringLiteral("&Object Code"), this);
  auto* options = new QButtonGroup(this);
  options->addButton(optRange_, 0);
  options->addButton(optObjectCode_, 1);
  auto* optionsLabel = new QLabel(QStringLiteral("Options"), this);
  grid->addWidget(optionsLabel, 0, 0);
  grid->addWidget(optRange_, 0, 1);
  grid->addWidget(optObjectCode_, 0, 2);

  startAccount_ = new QComboBox(this);
  endAccount_ = new QComboBox(this);
  // The item text shows the number and name with two spaces between them. The item data holds the
  // bare number, which Options sends as the account bounds.
  for (const auto& a : accounts_) {
    const QString text = Q(a.number + "  " + a.name);
    startAccount_->addItem(text, Q(a.number));
    endAccount_->addItem(text, Q(a.number));
  }
  grid->addWidget(new QLabel(QStringLiteral("Start Account:"), this), 1, 0);
  grid->addWidget(startAccount_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("End Account:"), this), 1, 2);
  grid->addWidget(endAccount_, 1, 3);

  objectCode_ = new QComboBox(this);
  objectCode_->setEditable(true);
  // Typed text is limited to digits. Options keeps only the text before the first space, so a
  // chosen item and typed digits both give the bare code.
  objectCode_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  // The map keeps the first name seen for each object code and sorts the codes in ascending order.
  // For example, accounts with object code 6100 named "Supplies" and then "Paper" give one item,
  // "6100 Supplies".
  std::map<int64_t, std::string> codes;
  for (const auto& a : accounts_)
    if (!codes.count(a.objectCode)) codes[a.objectCode] = a.name;
  for (const auto& [number, name] : codes)
    objectCode_->addItem(Q(std::to_string(number) + " " + name), QVariant::fromValue(number));
  grid->addWidget(new QLabel(QStringLiteral("Object Code:"), this), 2, 0);
  grid->addWidget(objectCode_, 2, 1);

  mask_ = new QLineEdit(this);
  // The filter's width comes from the first account's stored form, with one '?' per character as
  // the placeholder. With no accounts the length and placeholder are left unset.
  const int width = accounts_.empty() ? 0 : static_cast<int>(accounts_.front().stored.size());
  if (width > 0) {
    mask_->setMaxLength(width);
    mask_->setPlaceholderText(QString(width, QLatin1Char('?')));
  }
  grid->addWidget(new QLabel(QStringLiteral("Acct Filter:"), this), 2, 2);
  grid->addWidget(mask_, 2, 3);

  startDate_ = new QDateEdit(this);
  endDate_ = new QDateEdit(this);
  for (QDateEdit* d : {startDate_, endDate_}) {
    d->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    d->setCalendarPopup(true);
  }
  grid->addWidget(new QLabel(QStringLiteral("Start Date:"), this), 3, 0);
  grid->addWidget(startDate_, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("End Date:"), this), 3, 2);
  grid->addWidget(endDate_, 3, 3);

  journalType_ = new QComboBox(this);
  // Data 0 stands for all journal types; Options sends a type caption only for non-zero data.
  journalType_->addItem(QStringLiteral("All Journal Types"), QVariant::fromValue(int64_t{0}));
  for (const auto& t : reports::GlJournalTypes())
    journalType_->addItem(QString::fromLatin1(t.caption), QVariant::fromValue(t.number));
  grid->addWidget(new QLabel(QStringLiteral("Select Journal Type:"), this), 4, 0);
  grid->addWidget(journalType_, 4, 1);

  reference_ = new QLineEdit(this);
  memo_ = new QLineEdit(this);
  grid->addWidget(new QLabel(QStringLiteral("Reference:"), this), 4, 2);
  grid->addWidget(reference_, 4, 3);
  grid->addWidget(new QLabel(QStringLiteral("Memo:"), this), 5, 2);
  grid->addWidget(memo_, 5, 3);

  useName_ = new QCheckBox(QStringLiteral("Select Name:"), this);
  name_ = new QComboBox(this);
  store::Database& books = services_.CompanyDb();
  // Names load only when the name table exists; otherwise the list stays empty and Options never
  // sends a name.
  if (books.TableExists(schema::kName)) {
    store::Query q(books, "SELECT \"Pkey_Names\", \"Name\" FROM \"qxName_V1\" ORDER BY \"Name\"");
    for (q.Open(); !q.Eof(); q.Next())
      name_->addItem(Q(q.FieldAt(1).AsString()), QVariant::fromValue(q.FieldAt(0).AsInteger()));
  }
  grid->addWidget(useName_, 5, 0);
  grid->addWidget(name_, 5, 1);

  auto* buttons = new QHBoxLayout;
  btnReset_ = new QPushButton(QStringLiteral("R&eset"), this);
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  buttons->addWidget(btnReset_);
  buttons->addStretch();
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->addStretch();

  // The range button toggles on both check and uncheck, so this one connection covers switching
  // either way.
  connect(optRange_, &QRadioButton::toggled, this, [this] { UpdateOptionFields(); });
  // The name list is usable only while its check box is on.
  connect(useName_, &QCheckBox::toggled, name_, &QWidget::setEnabled);
  connect(startDate_, &QDateEdit::dateChanged, this, [this] { StartDateChanged(); });
  connect(endDate_, &QDateEdit::dateChanged, this, [this] { EndDateChanged(); });
  connect(btnReset_, &QPushButton::clicked, this, [this] { Reset(); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
  // Reset gives the first state; the handlers connected above all see it.
  Reset();
}

void TfmAcctActLaunch::UpdateOptionFields() {
  const bool range = optRange_->isChecked();
  startAccount_->setEnabled(range);
  endAccount_->setEnabled(range);
  objectCode_->setEnabled(!range);
}

void TfmAcctActLaunch::StartDateChanged() {
  // The guard stops this handler from reacting to the change it makes to the other edit, and lets
  // Reset set both dates untouched.
  if (adjusting_) return;
  adjusting_ = true;
  // A start later than the end pulls the end to that same day.
  if (startDate_->date() > endDate_->date()) endDate_->setDate(startDate_->date());
  adjusting_ = false;
}

void TfmAcctActLaunch::EndDateChanged() {
  if (adjusting_) return;
  adjusting_ = true;
  // An end earlier than the start moves the start back to the fiscal year start of the new end,
  // not to the end date itself.
  if (endDate_->date() < startDate_->date())
    startDate_->setDate(ToQDate(services_.FiscalYearStartOf(FromQDate(endDate_->date()))));
  adjusting_ = false;
}

void TfmAcctActLaunch::Reset() {
  // Both dates are set under the guard, so neither handler adjusts the other while the defaults go
  // in.
  adjusting_ = true;
  const Date today = Date::Today();
  startDate_->setDate(ToQDate(services_.FiscalYearStartOf(today)));
  endDate_->setDate(ToQDate(today));
  adjusting_ = false;
  startAccount_->setCurrentIndex(0);
  endAccount_->setCurrentIndex(0);
  objectCode_->setCurrentIndex(0);
  mask_->clear();
  journalType_->setCurrentIndex(0);
  reference_->clear();
  memo_->clear();
  useName_->setChecked(false);
  // Disabled by hand: setChecked(false) emits no toggled when the box is already off.
  name_->setEnabled(false);
  optRange_->setChecked(true);
  // Called directly because setChecked(true) emits no toggled when the range button is already on.
  UpdateOptionFields();
}

reports::GlActivityOptions TfmAcctActLaunch::Options() const {
  reports::GlActivityOptions o;
  o.start = FromQDate(startDate_->date());
  o.end = FromQDate(endDate_->date());
  // Object code mode sends only the code; range mode sends only the two account numbers taken from
  // the item data.
  if (optObjectCode_->isChecked()) {
    o.by = reports::GlSelectBy::ObjectCode;
    // A chosen entry reads "6100 Supplies"; typed digits stand alone.
    o.objectCode = objectCode_->currentText().section(QLatin1Char(' '), 0, 0).toStdString();
  } else {
    o.fromAccount = startAccount_->currentData().toString().toStdString();
    o.toAccount = endAccount_->currentData().toString().toStdString();
  }
  QString mask = mask_->text();
  if (!mask.trimmed().isEmpty()) {
    mask.replace(QLatin1Char(' '), QLatin1Char('?'));
    if (mask_->maxLength() > mask.size())
      mask += QString(mask_->maxLength() - mask.size(), QLatin1Char('?'));
    o.mask = mask.toStdString();
  }
  o.journalClass = journalType_->currentData().value<int64_t>();
  if (o.journalClass != 0) o.journalTypeText = journalType_->currentText().toStdString();
  o.reference = reference_->text().toStdString();
  o.memo = memo_->text().toStdString();
  // A name is sent only while its box is checked and the list has a current item.
  if (useName_->isChecked() && name_->currentIndex() >= 0) {
    o.name = name_->currentData().value<int64_t>();
    o.nameText = name_->currentText().toStdString();
  }
  return o;
}

TfrmReportPreview* TfmAcctActLaunch::Print() {
  // This Print sets and clears building_, the button and the cursor by hand on both paths. Every
  // return below restores all three before leaving.
  if (building_) return nullptr;
  std::shared_ptr<reports::Report> report;
  building_ = true;
  btnPrint_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // Options is read before the build; the status-bar progress is passed in as a pointer.
    report = reports::GlActivityReport(services_, Options(), &progress_);
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    btnPrint_->setEnabled(true);
    building_ = false;
    prompts_.Error(e.what());
    return nullptr;
  }
  QApplication::restoreOverrideCursor();
  btnPrint_->setEnabled(true);
  building_ = false;
  return ShowReportPreview(this, std::move(report), prompts_);
}

// Closing is refused while building_ is set.
void TfmAcctActLaunch::closeEvent(QCloseEvent* event) {
  if (building_)
    event->ignore();
  else
    event->accept();
}

void RegisterGlActivityCommand(CommandRegistry& r) {
  r.Add({.id = kGlActivityId,
         .menu = std::string(shell::kMenuReports),
         .caption = "General &Ledger Activity",
         .order = 30,
         .task = "General Ledger Activity"},
        [](TfrmMirabookMain& w) {
          // Nothing opens while no company is open.
          if (!w.Services().CompanyOpen()) return;
          w.OpenChild(QString::fromLatin1(kGlActivityId), [&w]() -> QWidget* {
            // The window gets the main window's status-bar progress, which Print hands to the
            // report builder.
            auto* form = new TfmAcctActLaunch(w.Services(), w.GetPrompts(), w.StatusProgress());
            form->resize(777, 265);
            return form;
          });
        });
}

}  // namespace mb::ui
