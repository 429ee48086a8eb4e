/*
 * Builds the launch window shared by the aging, subsidiary, detail and billing reports and by the
 * vendor and client lists, choosing its fields from the report kind in the constructor. The
 * constructor fills the start and end name ranges from the company database, then adds date edits,
 * a control-account list, a type code or a sort checkbox as the kind needs. Print reads these into
 * a NameReportRequest and stops at the first unreadable date. It then sets the header from the
 * field text and builds through the TdmReportsFm that TMirabookReports owns. TMirabookReports is a
 * named child of the main window that creates this builder on first Open and keeps one window per
 * kind.
 */
#include "ui/reports/name_reports_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format.h"
#include "render/qt_string.h"
#include "shell/command_map.h"
#include "shell/preconditions.h"
#include "store/statement.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

using reports::NameReportKind;

namespace {

// The payables side chooses the help context, the name type, and the account caption.
bool IsVendorKind(NameReportKind k) { return reports::SideOf(k) == reports::NameSide::Payables; }

// These four kinds get a through date and a control-account list.
bool HasThrough(NameReportKind k) {
  return k == NameReportKind::ApAging || k == NameReportKind::ArAging ||
         k == NameReportKind::ApSubsidiary || k == NameReportKind::ArSubsidiary;
}

// These four lists get the sort-by-name checkbox.
bool IsList(NameReportKind k) {
  return k == NameReportKind::VendorSummaryList || k == NameReportKind::VendorDetailList ||
         k == NameReportKind::ClientSummaryList || k == NameReportKind::ClientDetailList;
}

// Sets the busy flag, disables Print and shows the wait cursor, then undoes all three in its
// destructor. The reset therefore also happens on the early return from Print's catch block.
class BusyScope {
 public:
  BusyScope(bool& busy, QPushButton* print) : busy_(busy), print_(print) {
    busy_ = true;
    print_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyScope() {
    QApplication::restoreOverrideCursor();
    print_->setEnabled(true);
    busy_ = false;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
  QPushButton* print_;
};

// The names of a type for the range pickers: "Number" (12 wide) and "Name" (30 wide),
// ordered by Number; the item's data is the Number.
void FillRange(QComboBox* box, company::CompanyServices& services, int nameType) {
  // The name type is bound as a parameter. Rows come back in Number order, so list order follows
  // Number text.
  store::Statement s(services.CompanyDb(),
                     "SELECT \"Number\", \"Name\" FROM \"qxName_V1\" WHERE \"Fkey_NameType\" = :t "
                     "ORDER BY \"Number\"");
  s.Bind("t", Value(nameType));
  while (s.Step()) {
    const std::string number = s.Column(0, store::FieldType::Text).AsString();
    std::string name = s.Column(1, store::FieldType::Text).AsString();
    // The name is cut to 30 characters and the number is left-justified to 12. For example, "100"
    // with "Acme" shows as "100", nine spaces, a space, then "Acme". A number longer than 12
    // characters is not cut.
    if (name.size() > 30) name.resize(30);
    // The item data is the Number text, which Print reads as the range bounds.
    box->addItem(ToQt(Sprintf("%-12s %s", number, name)), ToQt(number));
  }
}

}  // namespace

QString NameReportCaption(NameReportKind kind) {
  switch (kind) {
    case NameReportKind::ApAging:
      return QStringLiteral("Launch AP Aging Report");
    case NameReportKind::ArAging:
      return QStringLiteral("Launch AR Aging Report");
    case NameReportKind::ApSubsidiary:
      return QStringLiteral("Launch AP Subsidiary Report");
    case NameReportKind::ArSubsidiary:
      return QStringLiteral("Launch AR Subsidiary Report");
    case NameReportKind::VendorDetail:
      return QStringLiteral("Launch AP Detail By Select Vendors Report");
    case NameReportKind::ClientDetail:
      return QStringLiteral("Launch AR Detail By Selected Client Report");
    case NameReportKind::Billing:
      return QStringLiteral("Launch AR Billing Report");
    case NameReportKind::VendorSummaryList:
      return QStringLiteral("Launch Vendor Summary List");
    case NameReportKind::VendorDetailList:
      return QStringLiteral("Launch Vendor Detail List");
    case NameReportKind::ClientSummaryList:
      return QStringLiteral("Launch Client Summary List");
    case NameReportKind::ClientDetailList:
      return QStringLiteral("Launch Client Detail List");
  }
  // A value outside the enum gets an empty caption.
  return {};
}

TfrmNameReportLaunch::TfrmNameReportLaunch(company::CompanyServices& services, Prompts& prompts,
                                           reports::TdmReportsFm& fm, NameReportKind kind,
                                           QWidget* parent)
    : QWidget(parent), services_(services), prompts_(prompts), fm_(fm), kind_(kind) {
  setObjectName(QStringLiteral("TfrmNameReportLaunch"));
  setWindowTitle(NameReportCaption(kind));
  setProperty("helpContext", IsVendorKind(kind) ? 74 : 79);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  start_ = new QComboBox(this);
  start_->setObjectName(QStringLiteral("cbStartRange"));
  end_ = new QComboBox(this);
  end_->setObjectName(QStringLiteral("cbEndRange"));
  // The name-type filter passed to FillRange is 1 for the payables side and 2 otherwise.
  const int type = IsVendorKind(kind) ? 1 : 2;
  FillRange(start_, services, type);
  FillRange(end_, services, type);
  // QComboBox selects the first item added, so start is already the first name. The end is moved
  // to the last name so the default range spans all names.
  if (end_->count() > 0) end_->setCurrentIndex(end_->count() - 1);
  form->addRow(QStringLiteral("Start Range:"), start_);
  form->addRow(QStringLiteral("End Range:"), end_);

  // Fields the kind does not use stay null. ReadDate treats a null field as an empty date, so
  // Print can read every field for every kind.
  if (HasThrough(kind)) through_ = AddDate(form, "Through Date:", "edThroughDate");
  if (kind == NameReportKind::VendorDetail || kind == NameReportKind::ClientDetail) {
    startDate_ = AddDate(form, "Start Date:", "edStartDate");
    endDate_ = AddDate(form, "End Date:", "edEndDate");
  }
  // Billing reuses startDate_ and endDate_ with period captions, and adds a type code and a YTD
  // range.
  if (kind == NameReportKind::Billing) {
    startDate_ = AddDate(form, "Period Start Date:", "edStartDate");
    endDate_ = AddDate(form, "Period End Date:", "edEndDate");
    typeCode_ = new QComboBox(this);
    typeCode_->setObjectName(QStringLiteral("cbTypeCode"));
    typeCode_->addItems({"R", "M", "E", "C"});
    form->addRow(QStringLiteral("Receivable Type Code:"), typeCode_);
    ytdStart_ = AddDate(form, "YTD Start Date:", "edYTDStart");
    ytdEnd_ = AddDate(form, "YTD End Date:", "edYTDEnd");
  }
  // Vendor detail and the four lists get no account list, and account_ stays null.
  const bool needsAccount = HasThrough(kind) || kind == NameReportKind::ClientDetail;
  if (needsAccount) {
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("cbAccount"));
    for (const auto& a : reports::ControlAccounts(services, reports::SideOf(kind)))
      account_->addItem(ToQt(a.Text()), QVariant::fromValue<qlonglong>(a.handle));
    const char* caption = kind == NameReportKind::ClientDetail ? "Account Number:"
                          : IsVendorKind(kind)                 ? "AP Account:"
                                                               : "AR Account:";
    form->addRow(QString::fromLatin1(caption), account_);
  }
  if (IsList(kind)) {
    // The vendor detail list only words its checkbox differently. It still feeds sortByName.
    sortByName_ = new QCheckBox(kind == NameReportKind::VendorDetailList
                                    ? QStringLiteral("Show in Name Order")
                                    : QStringLiteral("Sort By Name"),
                                this);
    sortByName_->setObjectName(QStringLiteral("cbSortByName"));
    form->addRow(QString(), sortByName_);
  }
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  btnPrint_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);
  layout->addStretch();
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

// A plain line edit is used instead of a date edit so that the field can be left blank. ReadDate
// does the parsing.
QLineEdit* TfrmNameReportLaunch::AddDate(QFormLayout* form, const char* caption, const char* name) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromLatin1(name));
  e->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
  form->addRow(QString::fromLatin1(caption), e);
  return e;
}

bool TfrmNameReportLaunch::ReadDate(QLineEdit* edit, const char* caption, Date& d) {
  // The result is reset first, so a null or blank field yields an empty Date and returns true.
  d = Date();
  if (edit == nullptr) return true;
  const std::string text = FromQt(edit->text().trimmed());
  if (text.empty()) return true;
  const auto parsed = Date::ParseUs(text);
  // Text that ParseUs cannot read triggers an error naming the field, moves focus to that field,
  // and returns false.
  if (!parsed) {
    prompts_.Error(Sprintf("%s '%s' is not a date (mm/dd/yyyy).", caption, text));
    edit->setFocus();
    return false;
  }
  d = *parsed;
  return true;
}

TfrmReportPreview* TfrmNameReportLaunch::Print() {
  if (busy_) return nullptr;
  reports::NameReportRequest r;
  r.kind = kind_;
  r.range.from = FromQt(start_->currentData().toString());
  r.range.to = FromQt(end_->currentData().toString());
  // The || chain stops at the first bad date, so only one error is shown and focus lands on that
  // field.
  if (!ReadDate(through_, "Through Date:", r.through) ||
      !ReadDate(startDate_, "Start Date:", r.start) || !ReadDate(endDate_, "End Date:", r.end) ||
      !ReadDate(ytdStart_, "YTD Start Date:", r.ytdStart) ||
      !ReadDate(ytdEnd_, "YTD End Date:", r.ytdEnd))
    return nullptr;
  // Without an account list or type code, the request keeps its defaults. The sort flag is false
  // when there is no checkbox.
  if (account_ != nullptr) r.account = account_->currentData().toLongLong();
  if (typeCode_ != nullptr) r.typeCode = FromQt(typeCode_->currentText());
  r.sortByName = sortByName_ != nullptr && sortByName_->isChecked();
  // The header shows the fields as they read.
  reports::NameReportHeader h = fm_.HeaderOf(r);
  auto shown = [](QLineEdit* e) { return e ? FromQt(e->text().trimmed()) : std::string(); };
  // The header's date strings are overwritten with the trimmed field text, so the header shows the
  // dates as typed.
  h.throughDate = shown(through_);
  h.startDate = shown(startDate_);
  h.endDate = shown(endDate_);
  h.ytdStart = shown(ytdStart_);
  h.ytdEnd = shown(ytdEnd_);
  std::shared_ptr<reports::Report> report;
  {
    // The error prompt in the catch block is shown while BusyScope is still alive. The scope ends
    // before the preview opens, so Print is enabled again by then.
    BusyScope busy(busy_, btnPrint_);
    try {
      // fm_ is shared by every launch window, so the header is set again just before each build.
      fm_.SetHeader(h);
      report = fm_.Print(r);
    } catch (const std::exception& e) {
      prompts_.Error(e.what());
      return nullptr;
    }
  }
  return ShowReportPreview(this, std::move(report), prompts_);
}

void TfrmNameReportLaunch::closeEvent(QCloseEvent* event) {
  if (busy_)
    event->ignore();
  else
    event->accept();
}

// Parenting to the main window ties this object's lifetime to it. The object name is what Of
// searches for.
TMirabookReports::TMirabookReports(TfrmMirabookMain& main) : QObject(&main), main_(main) {
  setObjectName(QStringLiteral("MirabookReports"));
}

TMirabookReports& TMirabookReports::Of(TfrmMirabookMain& main) {
  // Only direct children with this name are searched, so there is at most one per main window once
  // Of has created it.
  if (auto* r = main.findChild<TMirabookReports*>(QStringLiteral("MirabookReports"),
                                                  Qt::FindDirectChildrenOnly))
    return *r;
  return *new TMirabookReports(main);
}

TfrmNameReportLaunch* TMirabookReports::Open(NameReportKind kind) {
  // Returns nullptr without a company and does not create the builder in that case.
  if (!main_.Services().CompanyOpen()) return nullptr;
  if (!fm_) fm_ = std::make_unique<reports::TdmReportsFm>(main_.Services());
  // The key includes the kind's number, so each report kind keeps its own window. For example,
  // kind value 3 uses "NameReport3".
  const QString key = QStringLiteral("NameReport%1").arg(static_cast<int>(kind));
  QMdiSubWindow* sub = main_.OpenChild(key, [this, kind]() -> QWidget* {
    // Each window keeps a reference to the one builder in fm_, created on the first Open.
    auto* form = new TfrmNameReportLaunch(main_.Services(), main_.GetPrompts(), *fm_, kind);
    form->resize(460, 260);
    return form;
  });
  return sub ? qobject_cast<TfrmNameReportLaunch*>(sub->widget()) : nullptr;
}

void RegisterNameReportCommands(CommandRegistry& r) {
  const std::string reportsMenu(shell::kMenuReports);
  const std::string ap = reportsMenu + "/Accounts Payable";
  const std::string ar = reportsMenu + "/Accounts Receivable";
  const std::string lists(shell::kMenuLists);
  struct Entry {
    const char* id;
    // menu points at the local path strings, and each Add call gets its own copy through *e.menu.
    const std::string* menu;
    const char* caption;
    int order;
    NameReportKind kind;
    const char* table;
    const char* message;
  };
  static const char* const kNoActivity = "There is no activity to report";
  const Entry entries[] = {
      {"APAging1", &ap, "AP &Aging", 10, NameReportKind::ApAging, "BillInfo_V1", kNoActivity},
      {"APDetail1", &ap, "AP &Detail By Selected Vendor", 20, NameReportKind::VendorDetail,
       "BillInfo_V1", kNoActivity},
      {"APSubsidiary1", &ap, "AP &Subsidiary", 30, NameReportKind::ApSubsidiary, "BillInfo_V1",
       kNoActivity},
      {"ARAging1", &ar, "AR &Aging", 10, NameReportKind::ArAging, "RevenueInfo", kNoActivity},
      {"ARBilling1", &ar, "AR &Billing", 20, NameReportKind::Billing, "RevenueInfo", kNoActivity},
      {"ARDetail1", &ar, "AR &Detail By Selected Client", 30, NameReportKind::ClientDetail,
       "RevenueInfo", kNoActivity},
      {"ARSubsidiary1", &ar, "AR &Subsidiary", 40, NameReportKind::ArSubsidiary, "RevenueInfo",
       kNoActivity},
      {"ClientDetailList1", &lists, "Client &Detail List", 50, NameReportKind::ClientDetailList,
       "qxReceivable_V1", "You must add clients before running this report"},
      {"ClientSummaryList1", &lists, "Client &Summary List", 51, NameReportKind::ClientSummaryList,
       "qxReceivable_V1", "You must add clients before running this report"},
      {"VendorDetailList1", &lists, "Vendor D&etail List", 52, NameReportKind::VendorDetailList,
       "qxVendor_V1", "You must add vendors before running this report"},
      {"VendorSummaryList1", &lists, "Vendor S&ummary List", 53, NameReportKind::VendorSummaryList,
       "qxVendor_V1", "You must add vendors before running this report"},
  };
  for (const Entry& e : entries) {
    const NameReportKind kind = e.kind;
    const char* table = e.table;
    const char* message = e.message;
    // table and message point to string literals, so the captured pointers stay valid after
    // registration returns.
    r.Add({.id = e.id, .menu = *e.menu, .caption = e.caption, .order = e.order},
          [kind, table, message](TfrmMirabookMain& w) {
            if (!w.Services().CompanyOpen()) return;
            // Every command requires a table before it opens. The lists check the client or vendor
            // table and show their own message.
            if (!shell::RequireTable(w.Services(), table, message)) return;
            TMirabookReports::Of(w).Open(kind);
          });
  }
}

}  // namespace mb::ui
