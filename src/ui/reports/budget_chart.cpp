/*
 * Builds a Qt Charts chart comparing budget with actual for each month of one print group, and
 * draws it into a painter, an image, PNG or SVG files, or chart pages added to the budget report's
 * PDF. MakeBudgetChart assembles the series and axes. PaintBudgetChart puts that chart in a scene
 * it discards afterwards and renders it into any rectangle; the image, file and PDF paths all go
 * through it. File output goes through WriteWhole, which writes a temporary file beside the target
 * and renames it into place only after a non-empty write succeeds. ChartApplication supplies an
 * offscreen QApplication so programs without windows can draw charts.
 */
#include "ui/reports/budget_chart.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QValueAxis>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core/errors.h"
#include "render/qt_string.h"
#include "render/qt_text_measurer.h"
#include "render/report_fonts.h"
#include "render/report_painter.h"

namespace mb::ui {

namespace bg = reports::budget;

namespace {

// The two numbers plotted for one month under the chosen subject.
struct MonthValues {
  double actual = 0, budget = 0;
};

MonthValues ValuesOf(const bg::BudgetMonth& m, BudgetChartSubject s) {
  switch (s) {
    case BudgetChartSubject::Expenses:
      return {m.expenseActual.ToDouble(), m.expenseBudget.ToDouble()};
    case BudgetChartSubject::Revenue:
      return {m.revenueActual.ToDouble(), m.revenueBudget.ToDouble()};
    // Net subtracts expenses from revenue separately for actual and for budget, e.g. revenue 500
    // against expenses 300 gives 200.
    case BudgetChartSubject::Net:
      return {(m.revenueActual - m.expenseActual).ToDouble(),
              (m.revenueBudget - m.expenseBudget).ToDouble()};
  }
  // A subject outside the three cases yields zeros for both values.
  return {};
}

// A whole file through a temporary file beside it.
void WriteWhole(const std::filesystem::path& file,
                const std::function<bool(const QString& temp)>& write) {
  // A bare file name has no parent path, so the temporary file goes in the current directory;
  // keeping it beside the target keeps the final rename within one directory.
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  // The leading dot hides the temporary file, and the process id keeps two running programs from
  // sharing a temporary name, e.g. "budget.pdf" becomes ".budget.pdf.4211.tmp".
  const std::filesystem::path temp =
      dir / ("." + file.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  std::error_code ec;
  // A write that reports success but leaves an empty file counts as a failure; file_size returns
  // its largest value on error, which passes the size test, hence the separate check of ec.
  if (write(ToQt(temp.string())) && std::filesystem::file_size(temp, ec) > 0 && !ec) {
    std::filesystem::rename(temp, file, ec);
    if (!ec) return;
  }
  // Reached on any failure, including a failed rename, so no temporary file stays behind and the
  // target keeps its old contents.
  std::filesystem::remove(temp, ec);
  throw Error("Cannot write the file " + file.string());
}

}  // namespace

// The caption of each subject for chart titles; a value outside the three cases gives an empty
// string.
const char* SubjectCaption(BudgetChartSubject s) {
  switch (s) {
    case BudgetChartSubject::Expenses:
      return "Expenses";
    case BudgetChartSubject::Revenue:
      return "Revenue";
    case BudgetChartSubject::Net:
      return "Net";
  }
  return "";
}

// Returns an unparented chart with two bar sets per month on a category axis and the left value
// axis, and two running totals as lines on a hidden value axis and the right axis. Each series,
// bar set and axis is handed to the chart, which owns them.
std::unique_ptr<QChart> MakeBudgetChart(const bg::BudgetGroup& group, BudgetChartSubject subject) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle(QStringLiteral("%1: %2, budget against actual")
                      .arg(ToQt(group.heading), QString::fromLatin1(SubjectCaption(subject))));
  // Animation is off, so the chart is complete the moment it is painted into a file or onto a
  // printer.
  chart->setAnimationOptions(QChart::NoAnimation);
  auto* budget = new QBarSet(QStringLiteral("Budget"));
  auto* actual = new QBarSet(QStringLiteral("Actual"));
  budget->setColor(QColor(0x9e, 0xb9, 0xd4));
  actual->setColor(QColor(0x2f, 0x5d, 0x8a));
  auto* ytdActual = new QLineSeries;
  ytdActual->setName(QStringLiteral("Year to date actual"));
  ytdActual->setPen(QPen(QColor(0xc0, 0x50, 0x20), 2.5));
  auto* ytdBudget = new QLineSeries;
  ytdBudget->setName(QStringLiteral("Year to date budget"));
  ytdBudget->setPen(QPen(QColor(0x60, 0x60, 0x60), 2, Qt::DashLine));
  QStringList months;
  // low and high start at zero, so the bar axis always includes zero; lowY and highY do the same
  // for the running totals.
  double sumActual = 0, sumBudget = 0, low = 0, high = 0, lowY = 0, highY = 0;
  for (size_t i = 0; i < group.months.size(); ++i) {
    const bg::BudgetMonth& m = group.months[i];
    const MonthValues v = ValuesOf(m, subject);
    // Each month adds one category label and one value to both bar sets; a month whose actual is
    // unknown shows an actual bar of 0.
    months << ToQt(m.first.Format("mmm yy"));
    *budget << v.budget;
    *actual << (m.actualKnown ? v.actual : 0.0);
    low = std::min({low, v.budget, v.actual});
    high = std::max({high, v.budget, v.actual});
    sumBudget += v.budget;
    // The budget line gets a point for every month, but the actual line only for months whose
    // actual is known. E.g. budgets 100, 200, 150 with actuals 90 and 210 known for the first two
    // months give budget points 100, 300, 450 and actual points 90, 300.
    ytdBudget->append(static_cast<double>(i), sumBudget);
    if (m.actualKnown) {
      sumActual += v.actual;
      ytdActual->append(static_cast<double>(i), sumActual);
    }
    lowY = std::min({lowY, sumBudget, sumActual});
    highY = std::max({highY, sumBudget, sumActual});
  }
  auto* bars = new QBarSeries;
  bars->append(budget);
  bars->append(actual);
  chart->addSeries(bars);
  chart->addSeries(ytdBudget);
  chart->addSeries(ytdActual);

  auto* axisX = new QBarCategoryAxis;
  axisX->append(months);
  chart->addAxis(axisX, Qt::AlignBottom);
  bars->attachAxis(axisX);
  auto* axisMonth = new QValueAxis;
  axisMonth->setTitleText(QStringLiteral("Month"));
  // The top gets 10% headroom, e.g. a largest value of 2,000 gives a range of 0 to 2,200; when
  // every value is zero, high equals low and the range becomes low to low + 1.
  axisMonth->setRange(low, high > low ? high * 1.1 : low + 1);
  axisMonth->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(axisMonth, Qt::AlignLeft);
  bars->attachAxis(axisMonth);
  // The lines run over the same twelve categories, on an axis of their own.
  auto* axisLineX = new QValueAxis;
  // A range of -0.5 to n - 0.5 puts x = i at the centre of category i, e.g. 12 months give -0.5 to
  // 11.5, so each line point sits over its month's bars; with no months the upper end stays at
  // 0.5.
  axisLineX->setRange(-0.5, std::max<double>(0.5, group.months.size() - 0.5));
  axisLineX->setVisible(false);
  chart->addAxis(axisLineX, Qt::AlignBottom);
  auto* axisYtd = new QValueAxis;
  axisYtd->setTitleText(QStringLiteral("Year to date"));
  // The same headroom rule as the bar axis, applied to the running totals.
  axisYtd->setRange(lowY, highY > lowY ? highY * 1.1 : lowY + 1);
  axisYtd->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(axisYtd, Qt::AlignRight);
  // Attached to the hidden x axis and the right axis, so the lines are scaled by these rather than
  // by the bar axes.
  for (QLineSeries* s : {ytdBudget, ytdActual}) {
    s->attachAxis(axisLineX);
    s->attachAxis(axisYtd);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

void PaintBudgetChart(QPainter& painter, const QRectF& target, const bg::BudgetGroup& group,
                      BudgetChartSubject subject) {
  QGraphicsScene scene;
  std::unique_ptr<QChart> chart = MakeBudgetChart(group, subject);
  // Released to the scene, which deletes the chart when the scene goes out of scope at the end of
  // this function.
  QChart* c = chart.release();
  scene.addItem(c);  // the scene owns it now
  // Laid out at a screen size, then scaled into the target.
  const QSizeF size(1200, 1200 * target.height() / std::max(1.0, target.width()));
  // The width is fixed at 1200 and the height follows the target's proportions, e.g. a 600 by 350
  // target lays out at 1200 by 700; max(1.0, ...) keeps a zero-width target from dividing by zero.
  c->setGeometry(QRectF(QPointF(0, 0), size));
  scene.setSceneRect(QRectF(QPointF(0, 0), size));
  // The whole scene is scaled into the target, so fonts and line widths grow or shrink with it.
  scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
}

QImage BudgetChartImage(const bg::BudgetGroup& group, BudgetChartSubject subject, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  // The image's pixels start uninitialised, so the white fill gives the chart an opaque
  // background.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintBudgetChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), group, subject);
  painter.end();
  return image;
}

void SaveBudgetChart(const bg::BudgetGroup& group, BudgetChartSubject subject,
                     const std::filesystem::path& file) {
  // The extension is lower-cased, so "Chart.PNG" and "chart.svg" both qualify.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == ".svg") {
    // The SVG gets a fixed 1200 by 700 canvas and view box, the default image size; ending the
    // painter finishes the file, and a false result makes WriteWhole discard it.
    WriteWhole(file, [&](const QString& temp) {
      QSvgGenerator svg;
      svg.setFileName(temp);
      svg.setSize(QSize(1200, 700));
      svg.setViewBox(QRect(0, 0, 1200, 700));
      svg.setTitle(ToQt(group.heading));
      QPainter painter;
      if (!painter.begin(&svg)) return false;
      PaintBudgetChart(painter, QRectF(0, 0, 1200, 700), group, subject);
      return painter.end();
    });
    return;
  }
  // Any other extension, or none, throws before a temporary file is made.
  if (ext != ".png") throw Error("The chart is saved as .png or .svg: " + file.string());
  WriteWhole(file, [&](const QString& temp) {
    return BudgetChartImage(group, subject).save(temp, "PNG");
  });
}

void WriteBudgetPdf(const bg::BudgetReport& budget, const std::string& company,
                    const std::filesystem::path& file, bool withChart, BudgetChartSubject subject) {
  render::EnsureReportFonts();
  const auto report = bg::BudgetReportForPrint(budget, company);
  const reports::LaidOutReport laid = render::LayOut(*report);
  // Pages are painted in device pixels at 600 dpi, i.e. kDpi / 25.4, about 23.6 pixels per
  // millimetre.
  constexpr double kDpi = 600;
  WriteWhole(file, [&](const QString& temp) {
    QPdfWriter writer(temp);
    writer.setResolution(static_cast<int>(kDpi));
    writer.setPageLayout(render::PaperLayout(laid));
    writer.setTitle(ToQt(laid.name));
    writer.setCreator(QStringLiteral("Mirabook"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (size_t i = 0; i < laid.pages.size(); ++i) {
      // A new page starts before every page but the first, because the writer begins with one page
      // open.
      if (i > 0) writer.newPage();
      render::PaintPage(painter, laid.pages[i], kDpi / 25.4);
    }
    if (withChart) {
      const double pxPerMm = kDpi / 25.4;
      const QRectF page(QPointF(0, 0), QSizeF(laid.widthMm * pxPerMm, laid.heightMm * pxPerMm));
      // The chart area keeps a 15 mm margin on each side, about 354 pixels at this resolution.
      const QRectF area = page.adjusted(15 * pxPerMm, 15 * pxPerMm, -15 * pxPerMm, -15 * pxPerMm);
      for (const bg::BudgetGroup& g : budget.groups) {
        // A group without months has nothing to chart and gets no page.
        if (g.months.empty()) continue;
        writer.newPage();
        PaintBudgetChart(painter, area, g, subject);
      }
    }
    // The result of ending the painter decides whether WriteWhole keeps the file.
    return painter.end();
  });
}

ChartApplication::ChartApplication() {
  // When an application object already exists, it is used as is and app_ stays empty.
  if (QCoreApplication::instance()) return;
  // The offscreen platform is set only when the variable is unset, so a platform chosen by the
  // environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // argc_ and argv_ are members because QApplication holds references to them for its whole life;
  // app_ goes with this object.
  app_ = std::make_unique<QApplication>(argc_, argv_);
}

ChartApplication::~ChartApplication() = default;

}  // namespace mb::ui
