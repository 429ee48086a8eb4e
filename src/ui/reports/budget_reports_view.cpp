/*
 * Shows one budget report in a window with a print-group choice, a chart-subject choice and
 * buttons for preview, chart print and chart save, above a table and a chart placed side by side.
 * ShowGroup does each refresh: it rebuilds the table from the report's statement page for the
 * chosen group and replaces the chart. It runs on construction and whenever either choice changes.
 * The report is held by value for the window's life, and preview, print and save read the current
 * group and subject. ShowBudgetReportView creates the window, deleted on close, in the nearest MDI
 * workspace or as a separate window.
 */
#include "ui/reports/budget_reports_view.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "ui/reports/report_preview.h"

namespace mb::ui {

namespace bg = reports::budget;

TfrmBudgetReportView::TfrmBudgetReportView(bg::BudgetReport report, std::string companyName,
                                           Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      report_(std::move(report)),
      company_(std::move(companyName)),
      prompts_(prompts) {
  setObjectName(QStringLiteral("TfrmBudgetReportView"));
  setWindowTitle(ToQt(report_.title + " - " + report_.dateRange));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Print Group:"), this));
  group_ = new QComboBox(this);
  group_->setObjectName(QStringLiteral("cbxPrintGroup"));
  for (const bg::BudgetGroup& g : report_.groups) group_->addItem(ToQt(g.heading));
  top->addWidget(group_, 1);
  top->addWidget(new QLabel(QStringLiteral("Chart:"), this));
  subject_ = new QComboBox(this);
  subject_->setObjectName(QStringLiteral("cbxChartOf"));
  // The entries follow the enum's order, Expenses, Revenue, Net, because Subject casts the index
  // straight to BudgetChartSubject.
  for (const char* s : {"Expenses", "Revenue", "Net"}) subject_->addItem(QString::fromLatin1(s));
  top->addWidget(subject_);
  auto* preview = new QPushButton(QStringLiteral("Pre&view"), this);
  preview->setObjectName(QStringLiteral("btnPreview"));
  auto* print = new QPushButton(QStringLiteral("&Print Chart"), this);
  print->setObjectName(QStringLiteral("btnPrintChart"));
  auto* save = new QPushButton(QStringLiteral("&Save Chart..."), this);
  save->setObjectName(QStringLiteral("btnSaveChart"));
  for (QPushButton* b : {preview, print, save}) top->addWidget(b);
  layout->addLayout(top);

  auto* split = new QSplitter(Qt::Horizontal, this);
  table_ = new QTableWidget(split);
  table_->setObjectName(QStringLiteral("grdBudget"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  chart_ = new QChartView(split);
  chart_->setObjectName(QStringLiteral("chtBudget"));
  chart_->setRenderHint(QPainter::Antialiasing);
  chart_->setMinimumWidth(360);
  split->addWidget(table_);
  split->addWidget(chart_);
  // The table takes three parts of the width and the chart two.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);

  connect(group_, &QComboBox::currentIndexChanged, this, [this] { ShowGroup(); });
  connect(subject_, &QComboBox::currentIndexChanged, this, [this] { ShowGroup(); });
  connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
  connect(print, &QPushButton::clicked, this, [this] { PrintChart(); });
  connect(save, &QPushButton::clicked, this, [this] {
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"), QString(),
                                     QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    if (!file.isEmpty()) SaveChartTo(file);
  });
  // Fills the table and chart for the first group before the window is shown.
  ShowGroup();
}

BudgetChartSubject TfrmBudgetReportView::Subject() const {
  // An index of -1, meaning no selection, falls back to Expenses.
  return static_cast<BudgetChartSubject>(std::max(0, subject_->currentIndex()));
}

void TfrmBudgetReportView::ShowGroup() {
  const int gi = group_->currentIndex();
  // The whole report is turned into a statement on every refresh, and the group's lines are then
  // found by its heading.
  const reports::statements::Statement s = bg::AsStatement(report_);
  table_->clear();
  table_->setRowCount(0);
  // Without a valid group the table stays empty and the chart is left as it was.
  if (gi < 0 || gi >= static_cast<int>(report_.groups.size())) return;
  const bg::BudgetGroup& g = report_.groups[gi];
  // A heading with no page leaves only the column headers.
  const reports::statements::StatementPage* page = s.Page(g.heading);
  const auto columns = bg::ColumnsOf(report_.kind, report_.period);
  QStringList heads{QStringLiteral("Line")};
  // Multi-line column titles are joined with spaces to fit one header row.
  for (const auto& c : columns) heads << ToQt(c.title).replace(QLatin1Char('\n'), QLatin1Char(' '));
  table_->setColumnCount(heads.size());
  table_->setHorizontalHeaderLabels(heads);
  if (page) {
    table_->setRowCount(static_cast<int>(page->lines.size()));
    for (int r = 0; r < static_cast<int>(page->lines.size()); ++r) {
      const auto& l = page->lines[r];
      auto* caption =
          new QTableWidgetItem(QString(l.indent * 3, QLatin1Char(' ')) + ToQt(l.caption));
      QFont f = caption->font();
      // Every line style other than Detail is bold, for the caption and its amounts alike.
      f.setBold(l.style != reports::statements::LineStyle::Detail);
      caption->setFont(f);
      table_->setItem(r, 0, caption);
      for (int c = 0; c < static_cast<int>(l.amounts.size()); ++c) {
        // An absent amount leaves its cell empty; amount c lands in table column c + 1, after the
        // caption.
        if (!l.amounts[c]) continue;
        // Whole-dollar reports use the mask without decimals.
        const std::string mask = report_.wholeDollars ? ",0;(,0)" : ",0.00;(,0.00)";
        auto* item = new QTableWidgetItem(ToQt(FormatMoneyMask(*l.amounts[c], mask)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setFont(f);
        table_->setItem(r, c + 1, item);
      }
    }
  }
  table_->resizeColumnsToContents();
  // The view takes ownership of the new chart, hence the release; a group without months leaves
  // the previous chart in place.
  if (!g.months.empty()) chart_->setChart(MakeBudgetChart(g, Subject()).release());
}

TfrmReportPreview* TfrmBudgetReportView::Preview() {
  // The preview gets a fresh printable form of the whole report, not only the shown group.
  return ShowReportPreview(this, bg::BudgetReportForPrint(report_, company_), prompts_);
}

bool TfrmBudgetReportView::SaveChartTo(const QString& file) {
  const int gi = group_->currentIndex();
  // Nothing is saved without a chosen group; errors from SaveBudgetChart, such as an extension it
  // refuses, are shown and give false.
  if (gi < 0) return false;
  try {
    SaveBudgetChart(report_.groups[gi], Subject(), FromQt(file));
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return false;
  }
  return true;
}

void TfrmBudgetReportView::PrintChart() {
  const int gi = group_->currentIndex();
  if (gi < 0) return;
  // High resolution, with landscape as the starting orientation, which the dialog may still
  // change.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    prompts_.Error("The printer could not be started.");
    return;
  }
  // The chart is scaled into the printable area in device pixels, keeping its aspect ratio.
  PaintBudgetChart(painter, printer.pageRect(QPrinter::DevicePixel).translated(0, 0),
                   report_.groups[gi], Subject());
  painter.end();
}

TfrmBudgetReportView* ShowBudgetReportView(QWidget* parent, bg::BudgetReport report,
                                           const std::string& companyName, Prompts& prompts) {
  auto* view = new TfrmBudgetReportView(std::move(report), companyName, prompts);
  // The view is created without a parent and deletes itself on close, whichever way it is shown.
  view->setAttribute(Qt::WA_DeleteOnClose);
  QMdiArea* area = nullptr;
  // Walks up from parent to the first ancestor that is an MDI area, if there is one.
  for (QWidget* w = parent; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
  if (area) {
    QMdiSubWindow* sub = area->addSubWindow(view);
    // The sub-window also deletes itself when closed.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(1000, 560);
    sub->show();
  } else {
    // Without a workspace the view becomes a separate window; when parent is given, the view stays
    // its child and is destroyed with it.
    view->setParent(parent, Qt::Window);
    view->resize(1000, 560);
    view->show();
  }
  return view;
}

}  // namespace mb::ui
