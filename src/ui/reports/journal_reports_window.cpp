/*
 * Builds the one journal-report launch window, which shows an account-range panel or a reference
 * panel according to its journal kind, and registers the five menu commands that open it. SetKind
 * retitles the window and its MDI frame, swaps the panels and reloads both account lists through
 * LoadAccounts. FillFromEntry then narrows the dates, accounts and start reference to a single
 * entry. When focus leaves the start account or the start reference, the event filter moves the
 * matching end field forward so the range never runs backwards. Print builds the report from
 * Options with the busy flag set, and closeEvent refuses to close while that flag holds.
 */
#include "ui/reports/journal_reports_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/preconditions.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

// All five journal commands open the main window's child under this one key, so they share a
// single window and only switch its kind.
constexpr const char* kJournalReportsKey = "JournalReports1";

// Field-by-field conversions between the core Date and Qt's QDate.
QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d) { return Date::Ymd(d.year(), d.month(), d.day()); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfmJournalRpts::TfmJournalRpts(company::CompanyServices& services, Prompts& prompts,
                               QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts) {
  setObjectName(QStringLiteral("TfmJournalRpts"));

  accountPanel_ = new QWidget(this);
  auto* accountGrid = new QGridLayout(accountPanel_);
  accountGrid->setContentsMargins(0, 0, 0, 0);
  startAccount_ = new QComboBox(accountPanel_);
  endAccount_ = new QComboBox(accountPanel_);
  // Sets a minimum width of 30 characters so the account text is not clipped.
  for (QComboBox* c : {startAccount_, endAccount_}) c->setMinimumContentsLength(30);
  auto* startAccountLabel = new QLabel(QStringLiteral("Start Account:"), accountPanel_);
  auto* endAccountLabel = new QLabel(QStringLiteral("End Account:"), accountPanel_);
  startAccountLabel->setBuddy(startAccount_);
  endAccountLabel->setBuddy(endAccount_);
  accountGrid->addWidget(startAccountLabel, 0, 0);
  accountGrid->addWidget(startAccount_, 0, 1);
  accountGrid->addWidget(endAccountLabel, 1, 0);
  accountGrid->addWidget(endAccount_, 1, 1);

  referencePanel_ = new QWidget(this);
  auto* referenceGrid = new QGridLayout(referencePanel_);
  referenceGrid->setContentsMargins(0, 0, 0, 0);
  // Places the label in row 0 across both columns, above the two reference edits.
  referenceGrid->addWidget(
      new QLabel(QStringLiteral("Enter a single journal entry \r\nreference or a range (blank "
                                "for all):"),
                 referencePanel_),
      0, 0, 1, 2);
  startReference_ = new QLineEdit(referencePanel_);
  endReference_ = new QLineEdit(referencePanel_);
  for (QLineEdit* e : {startReference_, endReference_}) {
    e->setMaxLength(15);
    // References are held in upper case.
    connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
      const int pos = e->cursorPosition();
      e->setText(text.toUpper());
      e->setCursorPosition(pos);
    });
  }
  referenceGrid->addWidget(startReference_, 1, 0);
  referenceGrid->addWidget(endReference_, 1, 1);

  auto* dateGrid = new QGridLayout;
  startDate_ = new QDateEdit(this);
  endDate_ = new QDateEdit(this);
  for (QDateEdit* d : {startDate_, endDate_}) {
    d->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    d->setCalendarPopup(true);
  }
  dateGrid->addWidget(new QLabel(QStringLiteral("Start Date:"), this), 0, 0);
  dateGrid->addWidget(startDate_, 0, 1);
  dateGrid->addWidget(new QLabel(QStringLiteral("End Date:"), this), 1, 0);
  dateGrid->addWidget(endDate_, 1, 1);

  auto* buttons = new QHBoxLayout;
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  buttons->addStretch();
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(accountPanel_);
  layout->addWidget(referencePanel_);
  layout->addLayout(dateGrid);
  layout->addLayout(buttons);
  layout->addStretch();

  // Only the start fields are watched. eventFilter reacts to their FocusOut and leaves every other
  // event alone.
  startAccount_->installEventFilter(this);
  startReference_->installEventFilter(this);
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });

  // The dates are set first and SetKind runs last. SetKind is what fills the account lists, so it
  // must run even though kind_ already defaults to Revenue.
  startDate_->setDate(ToQDate(reports::DefaultJournalStart(services_)));
  endDate_->setDate(ToQDate(Date::Today()));
  SetKind(reports::JournalKind::Revenue);
}

void TfmJournalRpts::SetKind(reports::JournalKind kind) {
  kind_ = kind;
  const QString title = Q(reports::JournalKindTitle(kind));
  setWindowTitle(title);
  // When the form is hosted in an MDI frame, the frame shows its own title, so that title is set
  // as well.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(title);
  const bool general = kind == reports::JournalKind::General;
  accountPanel_->setVisible(!general);
  referencePanel_->setVisible(general);
  // Reloading clears both lists, so any earlier account selection is lost on every kind switch.
  LoadAccounts();
}

void TfmJournalRpts::LoadAccounts() {
  accounts_ = reports::JournalAccounts(services_, kind_);
  for (QComboBox* c : {startAccount_, endAccount_}) {
    c->clear();
    // Both lists get the same items in the same order, with the account handle as each item's
    // data. Other code relies on this and copies indexes between the two lists.
    for (const auto& a : accounts_) c->addItem(Q(a.text), QVariant::fromValue(a.handle));
  }
  // The start selects the first account and the end selects the last, so the default range covers
  // every account. An empty list leaves both at -1, and Options then reads an invalid QVariant,
  // which converts to 0.
  startAccount_->setCurrentIndex(accounts_.empty() ? -1 : 0);
  endAccount_->setCurrentIndex(accounts_.empty() ? -1 : static_cast<int>(accounts_.size()) - 1);
}

void TfmJournalRpts::FillFromEntry(Date date, int64_t controlAccount,
                                   const std::string& reference) {
  // An empty date leaves both date fields unchanged.
  if (!date.IsEmpty()) {
    startDate_->setDate(ToQDate(date));
    endDate_->setDate(ToQDate(date));
  }
  // The index is looked up in the start list only, which works because both lists are filled the
  // same way. An account not in the list leaves both selections as they were.
  const int at = startAccount_->findData(QVariant::fromValue(controlAccount));
  if (at >= 0) {
    startAccount_->setCurrentIndex(at);
    endAccount_->setCurrentIndex(at);
  }
  // setText does not trigger the upper-casing handler, so the text is upper-cased here. The end is
  // cleared so the range is that single reference.
  startReference_->setText(Q(reference).toUpper());
  endReference_->clear();
}

void TfmJournalRpts::StartAccountLeft() {
  if (startAccount_->currentIndex() < 0) return;
  // The check compares display texts, not handles. If the start is "2000 Cash" and the end is
  // "1000 Bank", the end takes the start's index, which is the same account in the other list.
  if (endAccount_->currentIndex() < 0 || startAccount_->currentText() > endAccount_->currentText())
    endAccount_->setCurrentIndex(startAccount_->currentIndex());
}

void TfmJournalRpts::StartReferenceLeft() {
  const QString start = startReference_->text().toUpper();
  const QString end = endReference_->text().toUpper();
  // The comparison is plain string order, not numeric. For example, start "9" with end "10" gives
  // "10" < "9", so the end becomes "9". A blank end is left blank.
  if (!end.isEmpty() && end < start) endReference_->setText(start);
}

bool TfmJournalRpts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == startAccount_) StartAccountLeft();
    if (watched == startReference_) StartReferenceLeft();
  }
  // The base result is returned, so focus-out events still reach the watched widgets.
  return QWidget::eventFilter(watched, event);
}

reports::JournalReportOptions TfmJournalRpts::Options() const {
  reports::JournalReportOptions o;
  o.kind = kind_;
  o.start = FromQDate(startDate_->date());
  o.end = FromQDate(endDate_->date());
  // Only the visible panel's fields are read. Options fields for the other panel keep their
  // defaults.
  if (kind_ == reports::JournalKind::General) {
    o.startReference = startReference_->text().toUpper().toStdString();
    o.endReference = endReference_->text().toUpper().toStdString();
  } else {
    o.startAccount = startAccount_->currentData().value<int64_t>();
    o.endAccount = endAccount_->currentData().value<int64_t>();
  }
  return o;
}

TfrmReportPreview* TfmJournalRpts::Print() {
  // The busy flag blocks a second build. It also makes closeEvent refuse to close while a report
  // is being built.
  if (busy_) return nullptr;
  busy_ = true;
  btnPrint_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::shared_ptr<reports::Report> report;
  std::string failure;
  try {
    report = reports::JournalReport(services_, Options());
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The cursor and the button are restored before any error prompt is shown. failure holds the
  // exception's text only when an exception was thrown.
  QApplication::restoreOverrideCursor();
  btnPrint_->setEnabled(true);
  busy_ = false;
  if (!report) {
    prompts_.Error(failure);
    return nullptr;
  }
  return ShowReportPreview(this, std::move(report), prompts_);
}

void TfmJournalRpts::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open while Print is running.
  if (busy_)
    event->ignore();
  else
    event->accept();
}

namespace {

TfmJournalRpts* OpenInMainWindow(TfrmMirabookMain& w, reports::JournalKind kind) {
  // The factory runs only when no child exists under the key. An existing window is reused and
  // just switched to the requested kind by SetKind.
  QMdiSubWindow* sub = w.OpenChild(QString::fromLatin1(kJournalReportsKey), [&w]() -> QWidget* {
    auto* form = new TfmJournalRpts(w.Services(), w.GetPrompts());
    form->resize(520, 230);
    return form;
  });
  // qobject_cast returns null if the child under the key is some other kind of widget, and then
  // nothing is switched.
  auto* form = sub ? qobject_cast<TfmJournalRpts*>(sub->widget()) : nullptr;
  if (form) form->SetKind(kind);
  return form;
}

}  // namespace

TfmJournalRpts* OpenJournalReportForEntry(QWidget* from, company::CompanyServices& services,
                                          Prompts& prompts, reports::JournalKind kind, Date date,
                                          int64_t controlAccount, const std::string& reference) {
  TfmJournalRpts* form = nullptr;
  // The main window is found through the top-level window of `from`, so an entry screen hosted
  // inside it reuses the shared child.
  if (auto* main = from ? qobject_cast<TfrmMirabookMain*>(from->window()) : nullptr) {
    form = OpenInMainWindow(*main, kind);
  } else {
    // No main window around the entry screen: a window of its own, reused while it is open.
    form = from ? from->findChild<TfmJournalRpts*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!form) {
      form = new TfmJournalRpts(services, prompts, from);
      // The Qt::Window flag makes the form a separate top-level window even though it has a
      // parent.
      form->setWindowFlag(Qt::Window, true);
      form->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    form->SetKind(kind);
    form->show();
    form->raise();
  }
  // The form is filled only after SetKind, because SetKind reloads the account lists and would
  // reset the selected accounts.
  if (form) form->FillFromEntry(date, controlAccount, reference);
  return form;
}

void RegisterJournalReportCommands(CommandRegistry& r) {
  struct Entry {
    const char* id;
    const char* caption;
    int order;
    reports::JournalKind kind;
  };
  for (const Entry& e :
       {Entry{"CashDisbursementsJournal1", "Cash &Disbursements Journal", 21,
              reports::JournalKind::CashDisbursements},
        Entry{"CashReceiptsJournal1", "Cash &Receipts Journal", 22,
              reports::JournalKind::CashReceipts},
        Entry{"GeneralJournal1", "&General Journal", 23, reports::JournalKind::General},
        Entry{"VendorInvoicesJournal1", "&Vendor Invoices Journal", 24,
              reports::JournalKind::VendorInvoices},
        Entry{"RevenueJournal1", "Revenue &Journal", 25, reports::JournalKind::Revenue}}) {
    // The kind is copied into the lambda because the Entry list is a temporary that ends when the
    // loop does.
    const reports::JournalKind kind = e.kind;
    r.Add({.id = e.id,
           .menu = std::string(shell::kMenuReports),
           .caption = e.caption,
           .order = e.order,
           .task = reports::JournalKindTitle(kind)},
          [kind](TfrmMirabookMain& w) {
            // The command does nothing when no company is open.
            if (!w.Services().CompanyOpen()) return;
            // The bills' and the invoices' journals need their tables.
            constexpr std::string_view kNoActivity = "There is no activity to report";
            // Only the vendor-invoice and revenue journals depend on a table (BillInfo_V1 and
            // RevenueInfo). The other three journals open without this check.
            if (kind == reports::JournalKind::VendorInvoices &&
                !shell::RequireTable(w.Services(), "BillInfo_V1", kNoActivity))
              return;
            if (kind == reports::JournalKind::Revenue &&
                !shell::RequireTable(w.Services(), "RevenueInfo", kNoActivity))
              return;
            OpenInMainWindow(w, kind);
          });
  }
}

}  // namespace mb::ui
