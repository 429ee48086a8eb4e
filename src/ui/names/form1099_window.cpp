/*
 * Implements the 1099 Reporting window, its error dialog and the menu command that opens it.
 * Tfrm1099Reporting owns the data module and a DatasetModel over its rows, which is shown in a
 * DatasetGrid. The year box and the over-600 box drive the data module. LoadYear loads through a
 * BarProgress and, when the error list is not empty, shows Tfrm1099Errors modally. Each print or
 * align menu item builds a report from the data module and the margin values and opens it in the
 * report preview. The command creates the window once in the MDI workspace, and only that first
 * opening cascades it, sizes it and loads the year.
 */
#include "ui/names/form1099_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/date.h"
#include "render/qt_string.h"
#include "reports/form1099.h"
#include "shell/preconditions.h"
#include "ui/reports/report_preview.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"
#include "ui/shell/to_do_windows.h"

namespace mb::ui {

namespace {

// The command id doubles as the MDI child's name, so FindChild and OpenChild always find the same
// single window.
constexpr const char* k1099Id = "N1099s1";

// The window's progress bar as the module's progress.
class BarProgress final : public Progress {
 public:
  explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
  // The range is at least 1, so a total of 0 still gives an ordinary bar instead of a busy one.
  // The wait cursor set here is popped by End, so Start and End must come in pairs.
  void Start(std::string_view, int total) override {
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(0);
    bar_->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  void Step(int count) override { bar_->setValue(bar_->value() + count); }
  void End() override {
    bar_->setVisible(false);
    QApplication::restoreOverrideCursor();
  }

 private:
  QProgressBar* bar_;
};

std::vector<GridColumn> GridColumns() {
  std::vector<GridColumn> cols{{.field = "ReceipientNumber", .title = "Number", .width = 70},
                               {.field = "ReceipientName", .title = "Vendor Name", .width = 170},
                               {.field = "RecepientFEIN", .title = "FEIN", .width = 85}};
  for (const std::string& f : names::AmountFields())
    if (f != "Line13Amount") cols.push_back({.field = f, .width = 90, .readOnly = true});
  // This loop makes every column read-only, including the three text columns declared without the
  // flag.
  for (auto& c : cols) c.readOnly = true;
  return cols;
}

}  // namespace

// --- Tfrm1099Errors ---------------------------------------------------------------------

Tfrm1099Errors::Tfrm1099Errors(names::Tdm1099Reporting& dm, Prompts& prompts, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts) {
  setObjectName(QStringLiteral("Tfrm1099Errors"));
  setWindowTitle(ToQt(names::kErrorsCaption));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(ToQt(names::kErrorsCaption), this);
  layout->addWidget(caption);
  // The row count is set to the number of errors up front; the loop below fills each row.
  grid_ = new QTableWidget(static_cast<int>(dm.Errors().size()), 3, this);
  grid_->setObjectName(QStringLiteral("grdErrors"));
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("Number"), QStringLiteral("Vendor Name"), QStringLiteral("Box")});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  int row = 0;
  for (const auto& e : dm.Errors()) {
    grid_->setItem(row, 0, new QTableWidgetItem(ToQt(e.number)));
    grid_->setItem(row, 1, new QTableWidgetItem(ToQt(e.name)));
    grid_->setItem(row, 2, new QTableWidgetItem(ToQt(e.box)));
    ++row;
  }
  grid_->setColumnWidth(1, 220);
  layout->addWidget(grid_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnUpdateAll_ = new QPushButton(QStringLiteral("&Update all"), this);
  btnUpdateAll_->setObjectName(QStringLiteral("btnUpdateAll"));
  btnFinish_ = new QPushButton(QStringLiteral("&Finish"), this);
  btnFinish_->setObjectName(QStringLiteral("btnFinish"));
  btnFinish_->setDefault(true);
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  buttons->addWidget(btnUpdateAll_);
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnFinish_);
  layout->addLayout(buttons);
  resize(520, 300);

  connect(btnUpdateAll_, &QPushButton::clicked, this, [this] {
    // The dialog closes only when UpdateAll reports success; otherwise it stays open with its list
    // unchanged.
    if (dm_.UpdateAll()) accept();
  });
  connect(btnFinish_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnPrint_, &QPushButton::clicked, this, [this] {
    // The preview is parented to the reporting window, not to this modal dialog.
    ShowReportPreview(parentWidget(),
                      reports::Errors1099Report(dm_.Errors(), dm_.Services().CompanyName()),
                      prompts_);
  });
}

// --- Tfrm1099Reporting ------------------------------------------------------------------

Tfrm1099Reporting::Tfrm1099Reporting(company::CompanyServices& services, Prompts& prompts,
                                     QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      dm_(std::make_unique<names::Tdm1099Reporting>(services, prompts)) {
  setObjectName(QStringLiteral("Tfrm1099Reporting"));
  setWindowTitle(ToQt(names::k1099Caption));

  auto* layout = new QVBoxLayout(this);
  auto* fields = new QHBoxLayout;
  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("edYear"));
  year_->setRange(1900, 9999);
  // The box starts at the data module's year, but loadedYear_ stays 0 until LoadYear runs, which
  // the command does after creating the window.
  year_->setValue(dm_->Year());
  auto* yearLabel = new QLabel(QStringLiteral("Year: "), this);
  yearLabel->setBuddy(year_);
  over600_ = new QCheckBox(QStringLiteral("Only report over $600.00"), this);
  over600_->setObjectName(QStringLiteral("cbOver600"));
  top_ = new QDoubleSpinBox(this);
  top_->setObjectName(QStringLiteral("edTopMargin"));
  left_ = new QDoubleSpinBox(this);
  left_->setObjectName(QStringLiteral("edLeftMargin"));
  for (QDoubleSpinBox* m : {top_, left_}) {
    m->setRange(-50, 50);
    m->setDecimals(1);
    m->setSingleStep(0.5);
    m->setSuffix(QStringLiteral(" mm"));
  }
  fields->addWidget(yearLabel);
  fields->addWidget(year_);
  fields->addSpacing(12);
  fields->addWidget(over600_);
  fields->addStretch();
  layout->addLayout(fields);
  auto* margins = new QHBoxLayout;
  margins->addWidget(new QLabel(QStringLiteral("From Top of Form: "), this));
  margins->addWidget(top_);
  margins->addWidget(new QLabel(QStringLiteral("  Left Margin: "), this));
  margins->addWidget(left_);
  margins->addStretch();
  layout->addLayout(margins);

  model_ = std::make_unique<DatasetModel>(dm_->Rows(), GridColumns());
  grid_ = new DatasetGrid(this);
  grid_->setObjectName(QStringLiteral("grd1099"));
  grid_->SetModel(model_.get());
  layout->addWidget(grid_, 1);

  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblStatus"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("pbProgress"));
  progress_->setVisible(false);
  bottom->addWidget(status_, 1);
  bottom->addWidget(progress_);
  layout->addLayout(bottom);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPrint_ = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  auto* printMenu = new QMenu(btnPrint_);
  printMenu->setObjectName(QStringLiteral("mnuPrint"));
  // Clicking Print only opens this menu; the preview pointers returned by the handlers are
  // dropped.
  printMenu->addAction(QStringLiteral("109&9s"), this, [this] { Print1099s(); });
  printMenu->addAction(QStringLiteral("109&6"), this, [this] { Print1096(); });
  printMenu->addAction(QStringLiteral("&Summary Report"), this, [this] { PrintSummary(); });
  btnPrint_->setMenu(printMenu);
  btnAlign_ = new QPushButton(QStringLiteral("&Align Printer"), this);
  btnAlign_->setObjectName(QStringLiteral("btnAlign"));
  auto* alignMenu = new QMenu(btnAlign_);
  alignMenu->setObjectName(QStringLiteral("mnuAlign"));
  alignMenu->addAction(QStringLiteral("109&9s"), this, [this] { Align1099s(); });
  alignMenu->addAction(QStringLiteral("109&6"), this, [this] { Align1096(); });
  btnAlign_->setMenu(alignMenu);
  btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnAlign_);
  buttons->addWidget(btnClose_);
  layout->addLayout(buttons);

  // Leaving the year (or Enter in it) with a changed value loads that year.
  connect(year_, &QSpinBox::editingFinished, this, [this] {
    // Comparing against loadedYear_ means leaving the box without changing it does not reload.
    if (year_->value() != loadedYear_) LoadYear();
  });
  connect(over600_, &QCheckBox::toggled, this, [this](bool on) {
    // Toggling only re-filters through the data module and refreshes the status; nothing is
    // reloaded from the books.
    dm_->SetOverSixHundred(on);
    ShowRows();
  });
  connect(btnClose_, &QPushButton::clicked, this, [this] { CloseScreen(this); });
}

Tfrm1099Reporting::~Tfrm1099Reporting() {
  // The grid's model goes before the rows it shows.
  grid_->SetModel(nullptr);
}

void Tfrm1099Reporting::LoadYear() {
  dm_->SetYear(year_->value());
  // loadedYear_ is set before the load, so a year that failed to load is not tried again until the
  // value changes.
  loadedYear_ = year_->value();
  BarProgress bar(progress_);
  try {
    dm_->Load(bar);
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  }
  ShowRows();
  if (!dm_->Errors().empty()) {
    Tfrm1099Errors errors(*dm_, prompts_, this);
    errors.exec();
    // Refreshes again after the dialog closes, because Update all may have changed the rows.
    ShowRows();
  }
}

void Tfrm1099Reporting::ShowRows() {
  status_->setText(ToQt(dm_->StatusText()));
  grid_->setVisible(dm_->RowCount() > 0);
}

TfrmReportPreview* Tfrm1099Reporting::Preview(std::shared_ptr<const reports::Report> report) {
  return ShowReportPreview(this, std::move(report), prompts_);
}

TfrmReportPreview* Tfrm1099Reporting::Print1099s() {
  return Preview(reports::Forms1099Report(*dm_, top_->value(), left_->value()));
}

TfrmReportPreview* Tfrm1099Reporting::Print1096() {
  // Only the 1096 refuses an empty year; the other printouts open a preview even with no rows.
  if (dm_->RowCount() == 0) {
    prompts_.Information("There is nothing to print.");
    return nullptr;
  }
  return Preview(reports::Form1096Report(*dm_));
}

TfrmReportPreview* Tfrm1099Reporting::PrintSummary() {
  return Preview(reports::Summary1099Report(*dm_));
}

TfrmReportPreview* Tfrm1099Reporting::Align1099s() {
  return Preview(reports::Alignment1099Report(top_->value(), left_->value()));
}

TfrmReportPreview* Tfrm1099Reporting::Align1096() {
  return Preview(reports::Alignment1096Report());
}

void Register1099Command(CommandRegistry& r) {
  r.Add({.id = k1099Id,
         .menu = std::string(shell::kMenuReports) + "/Accounts Payable",
         .caption = "&1099s",
         .order = 40},
        [](TfrmMirabookMain& w) {
          // With no company open, the command returns without a message.
          if (!w.Services().CompanyOpen()) return;
          if (!shell::RequireTable(w.Services(), "BillInfo_V1", shell::kNoActivity)) return;
          // The check is made before OpenChild, because OpenChild creates the window on the first
          // call.
          const bool existed = w.FindChild(QString::fromLatin1(k1099Id)) != nullptr;
          QMdiSubWindow* sub = w.OpenChild(QString::fromLatin1(k1099Id), [&w]() -> QWidget* {
            return new Tfrm1099Reporting(w.Services(), w.GetPrompts());
          });
          // A window that already existed is only brought forward: no cascade, no resize, and no
          // reload of the year.
          if (!sub || existed) return;
          w.Workspace()->cascadeSubWindows();
          // The size is set after cascading because cascadeSubWindows repositions and resizes the
          // sub-windows.
          sub->resize(623, 402);
          // Loading runs once the window is in the workspace, so its progress bar and error dialog
          // appear over a visible window.
          if (auto* form = qobject_cast<Tfrm1099Reporting*>(sub->widget())) form->LoadYear();
        });
}

}  // namespace mb::ui
