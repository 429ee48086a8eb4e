// Printing is kept apart from the rest of the drawing so programs that only write PDFs
// (the command line) do not need the printing library.
#include <QPainter>
#include <QPrinter>

#include "render/qt_string.h"
#include "render/report_painter.h"

namespace mb::render {

bool PrintPages(const reports::LaidOutReport& report, QPrinter& printer) {
  printer.setFullPage(true);
  printer.setPageLayout(PaperLayout(report));
  printer.setDocName(ToQt(report.name));
  const int count = static_cast<int>(report.pages.size());
  int from = 1, to = count;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = std::max(1, printer.fromPage());
    to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
  }
  if (from > to) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double pxPerMm = printer.resolution() / 25.4;
  for (int n = from; n <= to; ++n) {
    if (n > from) printer.newPage();
    PaintPage(painter, report.pages[n - 1], pxPerMm);
  }
  return painter.end();
}

}  // namespace mb::render
