// The budget against actual chart of a print group: a bar of budget and a bar of actual
// for each month of the fiscal year, with the year-to-date actual and budget as lines on
// a second axis. Drawn with Qt Charts, so the same chart serves the window, the printer,
// PNG and SVG files and a page of the report's PDF.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

#include "reports/budget/budget_report.h"

class QApplication;
class QPainter;

class QChart;

namespace mb::ui {

// What the bars show: the expenses, the revenue, or revenue less expenses.
enum class BudgetChartSubject { Expenses, Revenue, Net };
const char* SubjectCaption(BudgetChartSubject s);  // "Expenses", "Revenue", "Net"

// The chart of a group (its months must have been gathered); the caller owns it.
std::unique_ptr<QChart> MakeBudgetChart(const reports::budget::BudgetGroup& group,
                                        BudgetChartSubject subject);
// Draws the chart into a rectangle of a painter (a printer page, a PDF page, an image).
void PaintBudgetChart(QPainter& painter, const QRectF& target,
                      const reports::budget::BudgetGroup& group, BudgetChartSubject subject);
QImage BudgetChartImage(const reports::budget::BudgetGroup& group, BudgetChartSubject subject,
                        QSize size = QSize(1200, 700));
// PNG or SVG by the file name's ending; whole or not at all. Throws mb::Error.
void SaveBudgetChart(const reports::budget::BudgetGroup& group, BudgetChartSubject subject,
                     const std::filesystem::path& file);

// The report's PDF, with a page holding the chart of each print group after the report's
// pages when withChart is true. Written whole or not at all; throws mb::Error.
void WriteBudgetPdf(const reports::budget::BudgetReport& budget, const std::string& company,
                    const std::filesystem::path& file, bool withChart,
                    BudgetChartSubject subject = BudgetChartSubject::Expenses);

// An application object that can draw charts (a QApplication on the offscreen platform)
// for programs without windows; does nothing when the program has one.
class ChartApplication {
 public:
  ChartApplication();
  ~ChartApplication();
  ChartApplication(const ChartApplication&) = delete;
  ChartApplication& operator=(const ChartApplication&) = delete;

 private:
  int argc_ = 1;
  char name_[16] = "mirabook";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

}  // namespace mb::ui
