/*
 * Shows a laid-out report one page at a time as an image in a scroll area, with a tool bar for
 * moving between pages, zooming, printing, saving and closing. The constructor lays the report out
 * once into layout_. Every change of page, zoom or view size goes through Refresh, which works out
 * pixels per millimetre from the zoom mode and redraws the current page. ShowPage keeps page_ and
 * the page spin box in step, and SetZoom does the same for the zoom combo. ShowReportPreview
 * builds the window, puts it in the main window's workspace when it finds one, and sets page-width
 * zoom once the window is shown.
 */
#include "ui/reports/report_preview.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "render/qt_string.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/report_export.h"
#include "reports/report_xlsx.h"

namespace mb::ui {

namespace {

// The blank border around the page inside the label; fitting subtracts it twice from the view's
// width or height.
constexpr int kPageMarginPx = 12;
// Combo index i + 2 maps to kPercents[i], after the two fit entries at 0 and 1.
const int kPercents[] = {50, 75, 100, 150, 200};

// Walks up from w and returns the first QMdiArea ancestor, or a QMainWindow ancestor's central
// widget when that is an MDI area. A null w gives null.
QMdiArea* WorkspaceOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QMdiArea*>(p)) return area;
    if (auto* main = qobject_cast<QMainWindow*>(p))
      if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget())) return area;
  }
  // If no ancestor qualifies, an MDI area anywhere below w is used, so passing the main window
  // itself also works.
  return w ? w->findChild<QMdiArea*>() : nullptr;
}

}  // namespace

// layout_ is declared after report_, so LayOut sees the moved-in report. Reordering those members
// would lay out an empty pointer.
TfrmReportPreview::TfrmReportPreview(std::shared_ptr<const reports::Report> report,
                                     Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      report_(std::move(report)),
      prompts_(prompts),
      layout_(render::LayOut(*report_)) {
  setWindowTitle(ToQt("Preview - " + report_->Name()));
  setFocusPolicy(Qt::StrongFocus);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The bar folds its last buttons into its extension menu rather than holding the window
  // wider than the workspace (cascading would push the page out of sight).
  bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  bar_ = bar;
  QAction* print =
      bar->addAction(style()->standardIcon(QStyle::SP_DialogOkButton), tr("&Print..."));
  print->setShortcut(QKeySequence::Print);
  connect(print, &QAction::triggered, this, &TfrmReportPreview::Print);
  QAction* save =
      bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("&Save As..."));
  save->setShortcut(QKeySequence::Save);
  connect(save, &QAction::triggered, this, &TfrmReportPreview::SaveAs);
  bar->addSeparator();
  connect(bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipBackward), tr("First")),
          &QAction::triggered, this, &TfrmReportPreview::FirstPage);
  connect(bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekBackward), tr("Prior")),
          &QAction::triggered, this, &TfrmReportPreview::PriorPage);
  pageBox_ = new QSpinBox(bar);
  // The range floor of 1 keeps the spin box valid when the layout has no pages.
  pageBox_->setRange(1, std::max(1, PageCount()));
  pageBox_->setAccessibleName(tr("Page"));
  bar->addWidget(pageBox_);
  pageCountLabel_ = new QLabel(tr(" of %1 ").arg(PageCount()), bar);
  bar->addWidget(pageCountLabel_);
  // ShowPage sets page_ before it calls setValue, so the valueChanged it triggers fails the n !=
  // page_ test and does not recurse.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int n) {
    if (n != page_) ShowPage(n);
  });
  connect(bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekForward), tr("Next")),
          &QAction::triggered, this, &TfrmReportPreview::NextPage);
  connect(bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipForward), tr("Last")),
          &QAction::triggered, this, &TfrmReportPreview::LastPage);
  bar->addSeparator();
  zoomBox_ = new QComboBox(bar);
  zoomBox_->addItem(tr("Page Width"));
  zoomBox_->addItem(tr("Whole Page"));
  for (int p : kPercents) zoomBox_->addItem(QStringLiteral("%1%").arg(p));
  zoomBox_->setAccessibleName(tr("Zoom"));
  bar->addWidget(zoomBox_);
  // activated fires only on a user choice, not on setCurrentIndex, so SetZoom updating the combo
  // does not loop back here.
  connect(zoomBox_, &QComboBox::activated, this, &TfrmReportPreview::ApplyZoomChoice);
  bar->addSeparator();
  QAction* close =
      bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("&Close"));
  connect(close, &QAction::triggered, this, &TfrmReportPreview::CloseWindow);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  // A page is nearly always taller than the view: keeping the bar lets page width stay put.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The label has no parent until setWidget, which gives its ownership to the scroll area.
  pageView_ = new QLabel;
  pageView_->setAlignment(Qt::AlignCenter);
  pageView_->setContentsMargins(kPageMarginPx, kPageMarginPx, kPageMarginPx, kPageMarginPx);
  scroll_->setWidget(pageView_);
  // Not resizable, so the label keeps the pixmap's size and scroll bars appear when the page is
  // larger than the view.
  scroll_->setWidgetResizable(false);
  // Viewport resizes reach eventFilter, which redraws the fit modes.
  scroll_->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(scroll_, 1);
  // This first draw uses the viewport's size before the window is shown; ShowReportPreview redraws
  // after showing.
  Refresh();
}

TfrmReportPreview::~TfrmReportPreview() = default;

QSize TfrmReportPreview::sizeHint() const {
  // Width is at least 640 and height is three quarters of it; a 700-pixel tool bar gives 700x525.
  const int width = std::max(bar_->sizeHint().width(), 640);
  QSize hint(width, width * 3 / 4);
  // Inside the workspace, cascading leaves room for the window's frame and offset.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    if (QMdiArea* area = sub->mdiArea())
      hint = hint.boundedTo(area->viewport()->size() - QSize(60, 80)).expandedTo({240, 180});
  return hint;
}

void TfrmReportPreview::ShowPage(int number) {
  // PriorPage on page 1 asks for 0, which clamps to 1; the next line then returns without
  // redrawing.
  const int n = std::clamp(number, 1, std::max(1, PageCount()));
  // The spin box test also brings a spin box that is out of step back to page_.
  if (n == page_ && pageBox_->value() == n) return;
  page_ = n;
  pageBox_->setValue(n);
  Refresh();
  // A new page is always shown from its top.
  scroll_->verticalScrollBar()->setValue(0);
}

void TfrmReportPreview::FirstPage() { ShowPage(1); }
void TfrmReportPreview::PriorPage() { ShowPage(page_ - 1); }
void TfrmReportPreview::NextPage() { ShowPage(page_ + 1); }
void TfrmReportPreview::LastPage() { ShowPage(PageCount()); }

void TfrmReportPreview::SetZoom(ZoomMode mode, int percent) {
  mode_ = mode;
  // The percentage is kept even in fit modes, but only Percent mode uses it.
  percent_ = std::clamp(percent, 10, 800);
  // A percentage not in kPercents leaves index at -1, and the combo keeps its current entry.
  int index = mode == ZoomMode::PageWidth ? 0 : mode == ZoomMode::WholePage ? 1 : -1;
  if (index < 0)
    for (size_t i = 0; i < std::size(kPercents); ++i)
      if (kPercents[i] == percent_) index = static_cast<int>(i) + 2;
  if (index >= 0) zoomBox_->setCurrentIndex(index);
  Refresh();
}

void TfrmReportPreview::ApplyZoomChoice(int index) {
  if (index == 0) {
    SetZoom(ZoomMode::PageWidth);
  } else if (index == 1) {
    SetZoom(ZoomMode::WholePage);
  } else if (index >= 2 && index - 2 < static_cast<int>(std::size(kPercents))) {
    SetZoom(ZoomMode::Percent, kPercents[index - 2]);
  }
}

void TfrmReportPreview::Refresh() {
  const QSize view = scroll_->viewport()->size();
  // Remembered so that eventFilter ignores resize events that leave the viewport size unchanged.
  shownFor_ = view;
  // The 1 mm floor avoids dividing by zero for a layout with no size.
  const double width = std::max(1.0, layout_.widthMm), height = std::max(1.0, layout_.heightMm);
  // A view 840 pixels wide and a 210 mm page give (840 - 24) / 210 ≈ 3.89 pixels per millimetre.
  const double fitWidth = std::max(1, view.width() - 2 * kPageMarginPx) / width;
  switch (mode_) {
    case ZoomMode::PageWidth:
      pxPerMm_ = fitWidth;
      break;
    case ZoomMode::WholePage:
      // Whole page takes the smaller of the width fit and the height fit, so both dimensions fit.
      pxPerMm_ = std::min(fitWidth, std::max(1, view.height() - 2 * kPageMarginPx) / height);
      break;
    case ZoomMode::Percent:
      // 100% on a 96 dpi screen gives 96 / 25.4 ≈ 3.78 pixels per millimetre, which is the page's
      // real size.
      pxPerMm_ = percent_ / 100.0 * logicalDpiX() / 25.4;
      break;
  }
  // A floor of 0.5 stops a very small view from producing a near-empty image.
  pxPerMm_ = std::max(pxPerMm_, 0.5);
  const qreal ratio = devicePixelRatioF();
  // The page is drawn at device pixels and tagged with the ratio, so it shows at its logical size
  // and stays sharp on high-DPI screens. page_ is 1-based; the layout index is 0-based.
  QImage image = render::RenderPageImage(layout_, page_ - 1, pxPerMm_ * ratio);
  image.setDevicePixelRatio(ratio);
  pageView_->setPixmap(QPixmap::fromImage(image));
  // Needed because the scroll area does not resize the label itself.
  pageView_->adjustSize();
}

bool TfrmReportPreview::eventFilter(QObject* watched, QEvent* event) {
  // Percent zoom does not depend on the view size, so a resize never redraws in that mode.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize &&
      mode_ != ZoomMode::Percent && scroll_->viewport()->size() != shownFor_)
    Refresh();
  // The event is never consumed; the viewport still handles its resize.
  return QWidget::eventFilter(watched, event);
}

// Page Down and Page Up always change page rather than scroll. Home and End change page only with
// Ctrl; otherwise they fall through to the base class.
void TfrmReportPreview::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
      NextPage();
      return;
    case Qt::Key_PageUp:
      PriorPage();
      return;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) {
        FirstPage();
        return;
      }
      break;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) {
        LastPage();
        return;
      }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

// PDF is drawn from the laid-out pages; text, CSV and workbook files are written from the report
// data.
bool TfrmReportPreview::SaveTo(const QString& file, SaveKind kind) {
  const std::filesystem::path path = FromQt(file);
  try {
    switch (kind) {
      case SaveKind::Pdf:
        render::WritePdf(layout_, path);
        break;
      case SaveKind::Text:
        reports::WriteExportFile(*report_, reports::ExportKind::Text, path);
        break;
      case SaveKind::Csv:
        reports::WriteExportFile(*report_, reports::ExportKind::Csv, path);
        break;
      case SaveKind::Xlsx:
        reports::WriteXlsxExport(*report_, path);
        break;
    }
    return true;
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
    return false;
  }
}

bool TfrmReportPreview::PrintTo(QPrinter& printer) { return render::PrintPages(layout_, printer); }

void TfrmReportPreview::Print() {
  // HighResolution uses the printer's native resolution rather than the screen's.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(ToQt(report_->Name()));
  QPrintDialog dialog(&printer, this);
  // The dialog's page range is limited to the report's pages, with at least 1.
  dialog.setMinMax(1, std::max(1, PageCount()));
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!PrintTo(printer)) prompts_.Error("The report could not be sent to the printer.");
}

void TfrmReportPreview::SaveAs() {
  const QString pdf = tr("PDF files (*.pdf)"), text = tr("Text files (*.txt)"),
                csv = tr("CSV files (*.csv)"), xlsx = tr("Excel workbooks (*.xlsx)");
  // filter is passed by address and receives the file type the user picked.
  QString filter = pdf;
  QString file =
      QFileDialog::getSaveFileName(this, tr("Save Report As"), ToQt(report_->Name()) + ".pdf",
                                   pdf + ";;" + text + ";;" + csv + ";;" + xlsx, &filter);
  if (file.isEmpty()) return;
  SaveKind kind = SaveKind::Pdf;
  // An extension typed by the user wins, and the filter decides only when there is none. "report"
  // with the CSV filter becomes report.csv, "report.txt" with the PDF filter is saved as text, and
  // "report.doc" is saved as PDF with no suffix added.
  QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == "txt" || (suffix.isEmpty() && filter == text)) {
    kind = SaveKind::Text;
  } else if (suffix == "csv" || (suffix.isEmpty() && filter == csv)) {
    kind = SaveKind::Csv;
  } else if (suffix == "xlsx" || (suffix.isEmpty() && filter == xlsx)) {
    kind = SaveKind::Xlsx;
  }
  if (suffix.isEmpty())
    file += kind == SaveKind::Pdf    ? ".pdf"
            : kind == SaveKind::Text ? ".txt"
            : kind == SaveKind::Csv  ? ".csv"
                                     : ".xlsx";
  // The result is ignored because SaveTo has already shown any failure.
  SaveTo(file, kind);
}

// Inside the workspace the sub-window is closed, so its frame goes with the page.
void TfrmReportPreview::CloseWindow() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->close();
  } else {
    close();
  }
}

TfrmReportPreview* ShowReportPreview(QWidget* parent, std::shared_ptr<const reports::Report> report,
                                     Prompts& prompts) {
  // A null report is treated like an empty one.
  if (!report || report->IsEmpty()) {
    prompts.Information("There is nothing to print.");
    return nullptr;
  }
  TfrmReportPreview* preview = nullptr;
  try {
    preview = new TfrmReportPreview(std::move(report), prompts);
  } catch (const std::exception& e) {
    prompts.Error(e.what());
    return nullptr;
  }
  // The preview is deleted when it is closed, so the returned pointer is only valid while it is
  // open.
  preview->setAttribute(Qt::WA_DeleteOnClose);
  if (QMdiArea* area = WorkspaceOf(parent)) {
    // The sub-window is also deleted on close, so no empty frame is left in the workspace.
    QMdiSubWindow* sub = area->addSubWindow(preview);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(preview->windowTitle());
    sub->showMaximized();
  } else {
    // Qt::Window makes it a top-level window that is still owned by parent.
    preview->setParent(parent, Qt::Window);
    preview->showMaximized();
  }
  // Set after showing, so the page-width fit uses the real viewport size.
  preview->SetZoom(TfrmReportPreview::ZoomMode::PageWidth);
  preview->setFocus();
  return preview;
}

}  // namespace mb::ui
