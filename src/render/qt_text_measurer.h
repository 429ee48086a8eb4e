// Text measured with the real fonts, for laying reports out the way they will be drawn.
#pragma once

#include <QFontMetricsF>
#include <QImage>

#include <memory>
#include <vector>

#include "reports/report_layout.h"

namespace mb::render {

// Measures at 1200 dots per inch, the resolution PDFs are written at. Needs an application
// object (see OffscreenGui for programs without windows).
class QtTextMeasurer : public reports::TextMeasurer {
 public:
  QtTextMeasurer();
  double WidthMm(std::string_view text, const reports::FontSpec& font) const override;
  double LineHeightMm(const reports::FontSpec& font) const override;

 private:
  const QFontMetricsF& Metrics(const reports::FontSpec& font) const;
  QImage device_;
  mutable std::vector<std::pair<reports::FontSpec, std::unique_ptr<QFontMetricsF>>> metrics_;
};

// Pagination with the real fonts.
reports::LaidOutReport LayOut(const reports::Report& report);

}  // namespace mb::render
