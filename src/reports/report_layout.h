// Pagination: a report's bands put on pages as positioned text, rules and boxes.
//
// The result (LaidOutReport) is what every output draws: the preview, the printer and the
// PDF writer only turn its items into drawing calls. Text is measured through the
// TextMeasurer interface, so this layer has no drawing library; src/render supplies the
// measurer of the real fonts and tests use FixedMetrics.
//
// Rules:
//  1. The page header prints at the top margin of every page (of the first only when
//     pageHeaderOnFirstPage), the page footer at the bottom margin; the body runs between.
//  2. The title prints once, first. The column header prints before the first other body
//     band of every page.
//  3. A band never splits. A band that does not fit below the last one starts a new page;
//     a group header moves with the band after it (and that band's followers while they
//     are headers), so a heading never ends a page.
//  4. On a new page the headers of the groups still open are repeated (repeatHeader),
//     outermost first, below the column header.
//  5. A group with newPage starts on a fresh page unless the page holds nothing but its
//     headers so far.
//  6. A band taller than the body of an empty page is placed anyway and cut at the page.
//  7. Items are placed in mm from the paper's top left corner, moved by the page offset.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/report.h"
#include "reports/report_engine.h"

namespace mb::reports {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width of a single line of text.
  virtual double WidthMm(std::string_view text, const FontSpec& font) const = 0;
  // Distance from one line to the next.
  virtual double LineHeightMm(const FontSpec& font) const = 0;
};

// Every character is half the font size wide and lines are 1.2 times the size apart: a
// stand-in for real fonts wherever only positions matter.
class FixedMetrics : public TextMeasurer {
 public:
  double WidthMm(std::string_view text, const FontSpec& font) const override;
  double LineHeightMm(const FontSpec& font) const override;
};

enum class ItemKind { Text, Line, Box };

struct PlacedItem {
  ItemKind kind = ItemKind::Text;
  RectMm rect;  // on the paper; for text one line high
  std::string text;
  FontSpec font;
  Align align = Align::Left;
  double lineWidthPt = 0;
  // Where it came from.
  BandKind band = BandKind::Detail;
  int level = -1;
  int row = -1;
  std::string name;
};

struct LaidOutPage {
  int number = 0;
  std::vector<PlacedItem> items;
};

struct LaidOutReport {
  std::string name;
  double widthMm = 0;
  double heightMm = 0;
  std::vector<LaidOutPage> pages;
};

LaidOutReport Paginate(const Report& report, const TextMeasurer& measurer);

// Splits text into the lines it takes in a width: at line breaks, then between words (a
// word wider than the width is broken between characters).
std::vector<std::string> WrapText(std::string_view text, double widthMm, const FontSpec& font,
                                  const TextMeasurer& measurer);
// The longest start of a line that fits the width (whole UTF-8 characters).
std::string FitText(std::string_view text, double widthMm, const FontSpec& font,
                    const TextMeasurer& measurer);

}  // namespace mb::reports
