/*
 * Measures text widths and line heights in millimetres with Qt font metrics bound to a 1x1 image
 * set to 1200 dpi. One metrics object is cached per distinct font spec. LayOut paginates a report
 * with a fresh measurer of this kind.
 */
#include "render/qt_text_measurer.h"

#include <cmath>

#include "render/qt_string.h"
#include "render/report_fonts.h"

namespace mb::render {

namespace {
constexpr double kReferenceDpi = 1200;
constexpr double kPxPerMm = kReferenceDpi / 25.4;
}  // namespace

QtTextMeasurer::QtTextMeasurer() : device_(1, 1, QImage::Format_ARGB32) {
  EnsureReportFonts();
  // QImage takes its resolution in dots per metre: 1200 / 0.0254 rounds to 47244.
  const int dotsPerMeter = static_cast<int>(std::lround(kReferenceDpi / 0.0254));
  device_.setDotsPerMeterX(dotsPerMeter);
  device_.setDotsPerMeterY(dotsPerMeter);
}

const QFontMetricsF& QtTextMeasurer::Metrics(const reports::FontSpec& font) const {
  // A linear search of the cache. Each QFontMetricsF sits behind a unique_ptr, so references
  // already handed out stay valid when the vector grows.
  for (const auto& [known, m] : metrics_)
    if (known == font) return *m;
  metrics_.emplace_back(font,
                        std::make_unique<QFontMetricsF>(ReportFont(font, font.sizePt), &device_));
  return *metrics_.back().second;
}

double QtTextMeasurer::WidthMm(std::string_view text, const reports::FontSpec& font) const {
  // Device pixels at 1200 dpi, divided by 1200 / 25.4 (about 47.24 pixels per millimetre), give
  // millimetres.
  return Metrics(font).horizontalAdvance(ToQt(text)) / kPxPerMm;
}

double QtTextMeasurer::LineHeightMm(const reports::FontSpec& font) const {
  return Metrics(font).lineSpacing() / kPxPerMm;
}

reports::LaidOutReport LayOut(const reports::Report& report) {
  QtTextMeasurer measurer;
  return reports::Paginate(report, measurer);
}

}  // namespace mb::render
