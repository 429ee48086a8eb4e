/*
 * Converts the millimetre geometry of a laid-out report into device pixels and paints it.
 * PaintPage is the shared drawing routine: RenderPageImage uses it for one preview image, and
 * WritePdf uses it for every page of a PDF at 1200 dpi. WritePdf writes to a temporary file and
 * renames it onto the target only when the output is complete. PaperLayout supplies the paper as
 * an upright size plus an orientation, with zero margins.
 */
#include "render/report_painter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <optional>

#include <unistd.h>

#include "core/errors.h"
#include "render/qt_string.h"
#include "render/report_fonts.h"

namespace mb::render {

namespace {

constexpr double kPdfDpi = 1200;

}  // namespace

QPageLayout PaperLayout(const reports::LaidOutReport& r) {
  // A page wider than tall counts as landscape, and QPageSize gets the upright size. For example,
  // 279.4 x 215.9 mm becomes 215.9 x 279.4 mm with Landscape orientation.
  const bool landscape = r.widthMm > r.heightMm;
  const QSizeF upright = landscape ? QSizeF(r.heightMm, r.widthMm) : QSizeF(r.widthMm, r.heightMm);
  // ExactMatch keeps the custom size instead of snapping it to a nearby standard paper size.
  return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void PaintPage(QPainter& painter, const reports::LaidOutPage& page, double pxPerMm) {
  const double dpi = painter.device()->logicalDpiY();
  // Font point sizes are relative to the device's own resolution.
  const double pointScale = pxPerMm * 25.4 / dpi;
  // Line widths are given in points, at 72 points per inch.
  const double pxPerPt = pxPerMm * 25.4 / 72.0;
  // The painter's font and metrics are rebuilt only when an item's font differs from the previous
  // text item's. The metrics then serve both for alignment and for the baseline.
  const reports::FontSpec* current = nullptr;
  std::optional<QFontMetricsF> metrics;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const reports::PlacedItem& item : page.items) {
    const QRectF r(item.rect.left * pxPerMm, item.rect.top * pxPerMm, item.rect.width * pxPerMm,
                   item.rect.height * pxPerMm);
    switch (item.kind) {
      case reports::ItemKind::Text: {
        if (!current || !(*current == item.font)) {
          painter.setFont(ReportFont(item.font, item.font.sizePt * pointScale));
          metrics.emplace(painter.font(), painter.device());
          current = &item.font;
        }
        painter.setPen(Qt::black);
        // Text is placed by its baseline: one line, already cut to fit by the layout.
        const QString text = ToQt(item.text);
        double x = r.left();
        if (item.align != reports::Align::Left) {
          const double w = metrics->horizontalAdvance(text);
          // Right-aligned text ends at the rect's right edge. Centred text starts half the
          // leftover width in from the left.
          x = item.align == reports::Align::Right ? r.right() - w : r.left() + (r.width() - w) / 2;
        }
        // The rect's top plus the font ascent is the baseline drawText expects.
        painter.drawText(QPointF(x, r.top() + metrics->ascent()), text);
        break;
      }
      case reports::ItemKind::Line:
        // Pens are never thinner than one device pixel, so hairlines stay visible in
        // low-resolution previews.
        painter.setPen(QPen(Qt::black, std::max(1.0, item.lineWidthPt * pxPerPt)));
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
      case reports::ItemKind::Box:
        painter.setPen(QPen(Qt::black, std::max(1.0, item.lineWidthPt * pxPerPt)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
    }
  }
  painter.restore();
}

QImage RenderPageImage(const reports::LaidOutReport& report, int pageIndex, double pxPerMm) {
  // Sizes are rounded and kept at least 1x1. An out-of-range page index still returns a blank
  // white page of the right size.
  const int w = std::max(1, static_cast<int>(std::lround(report.widthMm * pxPerMm)));
  const int h = std::max(1, static_cast<int>(std::lround(report.heightMm * pxPerMm)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  if (pageIndex < 0 || pageIndex >= static_cast<int>(report.pages.size())) return image;
  QPainter painter(&image);
  PaintPage(painter, report.pages[pageIndex], pxPerMm);
  return image;
}

void WritePdf(const reports::LaidOutReport& report, const std::filesystem::path& file) {
  EnsureReportFonts();
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  // The temporary file is hidden, lies in the target's own directory (so the rename stays on one
  // file system) and carries the process id so that two processes do not collide.
  const std::filesystem::path temp =
      dir / ("." + file.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  const QString tempName = ToQt(temp.string());
  bool ok = false;
  {
    QPdfWriter writer(tempName);
    writer.setResolution(static_cast<int>(kPdfDpi));
    writer.setPageLayout(PaperLayout(report));
    writer.setTitle(ToQt(report.name));
    writer.setCreator(QStringLiteral("Mirabook"));
    QPainter painter;
    if (painter.begin(&writer)) {
      for (size_t i = 0; i < report.pages.size(); ++i) {
        // A new page is started before every page but the first, since the writer already opens
        // with one page.
        if (i > 0) writer.newPage();
        PaintPage(painter, report.pages[i], kPdfDpi / 25.4);
      }
      ok = painter.end();
    }
  }
  std::error_code ec;
  // Success needs a clean painter end and a non-empty temporary file. Otherwise, or when the
  // rename fails, the temporary file is removed and an Error is thrown.
  if (ok && std::filesystem::file_size(temp, ec) > 0 && !ec) {
    std::filesystem::rename(temp, file, ec);
    if (!ec) return;
  }
  std::filesystem::remove(temp, ec);
  throw Error("Cannot write the PDF file " + file.string());
}

}  // namespace mb::render
