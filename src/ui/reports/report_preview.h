// The report preview window: every report is shown here before it is printed or saved.
//
// It opens maximised at page-width zoom inside the main window's workspace, shows one page
// at a time, moves between pages, zooms, prints through the printer dialog and saves the
// report as PDF, text (every value in double quotes) or CSV.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "core/prompts.h"
#include "reports/report.h"
#include "reports/report_layout.h"

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace mb::ui {

class TfrmReportPreview : public QWidget {
  Q_OBJECT

 public:
  enum class ZoomMode { PageWidth, WholePage, Percent };
  enum class SaveKind { Pdf, Text, Csv, Xlsx };

  // Lays the report out with the real fonts; throws mb::Error when that fails.
  TfrmReportPreview(std::shared_ptr<const reports::Report> report, Prompts& prompts,
                    QWidget* parent = nullptr);
  ~TfrmReportPreview() override;

  const reports::Report& GetReport() const { return *report_; }
  const reports::LaidOutReport& Layout() const { return layout_; }
  int PageCount() const { return static_cast<int>(layout_.pages.size()); }
  // 1-based.
  int CurrentPage() const { return page_; }
  void ShowPage(int number);

  // Room for the whole tool bar and a readable page when the window is cascaded.
  QSize sizeHint() const override;

  ZoomMode Mode() const { return mode_; }
  // Pixels per millimetre of the page shown.
  double PixelsPerMm() const { return pxPerMm_; }
  void SetZoom(ZoomMode mode, int percent = 100);

  // Writes the report to a file without asking; a failure is shown and returns false.
  bool SaveTo(const QString& file, SaveKind kind);
  // Prints on a printer set up by the caller; false when printing could not start.
  bool PrintTo(QPrinter& printer);

 public slots:
  void FirstPage();
  void PriorPage();
  void NextPage();
  void LastPage();
  // The printer dialog, then printing.
  void Print();
  // The file dialog, then saving.
  void SaveAs();

 protected:
  // Page width and whole page follow the view's size, however it changes (the window
  // resized, cascaded, tiled, maximised or restored, a scroll bar coming or going).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();
  void ApplyZoomChoice(int index);
  void CloseWindow();

  std::shared_ptr<const reports::Report> report_;
  Prompts& prompts_;
  reports::LaidOutReport layout_;
  int page_ = 1;
  ZoomMode mode_ = ZoomMode::PageWidth;
  int percent_ = 100;
  double pxPerMm_ = 1;
  QSize shownFor_;  // the view size the page was last drawn for
  QWidget* bar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* pageView_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageCountLabel_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
};

// Shows a report in a preview window inside the workspace of parent (the main window, its
// workspace, or any widget in it), or as a window of its own when there is none. An empty
// report shows "There is nothing to print." and opens nothing (nullptr); a report that
// cannot be laid out shows why and opens nothing.
TfrmReportPreview* ShowReportPreview(QWidget* parent, std::shared_ptr<const reports::Report> report,
                                     Prompts& prompts);

}  // namespace mb::ui
