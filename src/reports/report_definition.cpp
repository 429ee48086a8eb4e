/*
 * Supplies paper sizes, the element builders and ColumnSet's column geometry. Every text-like
 * builder starts from TextAt, then overwrites the kind and the few fields that kind uses. Line and
 * Box start from LineAt and are marked as not exported. ColumnSet records a left edge per column
 * in Add order. Every band or element it produces finds columns by field or caption and reuses
 * those edges and widths, so heads, cells, totals and rules line up.
 */
#include "reports/report_definition.h"

#include <utility>

#include "core/errors.h"

namespace mb::reports {

namespace {

// Landscape swaps the sides: Letter(true) is 279.4 by 215.9 mm. The margins keep their defaults.
PageSetup Paper(double w, double h, bool landscape) {
  PageSetup p;
  p.widthMm = landscape ? h : w;
  p.heightMm = landscape ? w : h;
  return p;
}

}  // namespace

PageSetup PageSetup::Letter(bool landscape) { return Paper(215.9, 279.4, landscape); }
PageSetup PageSetup::Legal(bool landscape) { return Paper(215.9, 355.6, landscape); }
PageSetup PageSetup::A4(bool landscape) { return Paper(210.0, 297.0, landscape); }

ReportDefinition FormReport(std::string name, PageSetup page, double formHeightMm) {
  // Each row prints one form of this height, so a zero or negative height is refused.
  if (formHeightMm <= 0) throw Error("A form needs a height");
  ReportDefinition def;
  def.name = std::move(name);
  def.page = page;
  def.detail.height = formHeightMm;
  return def;
}

Element TextAt(std::string text, RectMm rect, FontSpec font, Align align) {
  Element e;
  e.kind = ElementKind::Text;
  e.text = std::move(text);
  e.rect = rect;
  e.font = std::move(font);
  e.align = align;
  return e;
}

Element ParameterAt(std::string name, RectMm rect, FontSpec font, Align align) {
  // The name is copied into text before it is moved into name, so both hold it.
  Element e = TextAt(name, rect, std::move(font), align);
  e.kind = ElementKind::Parameter;
  e.name = std::move(name);
  return e;
}

Element FieldAt(std::string field, RectMm rect, std::string format, Align align, FontSpec font) {
  // For a Field element, text holds the field's name.
  Element e = TextAt(std::move(field), rect, std::move(font), align);
  e.kind = ElementKind::Field;
  e.format = std::move(format);
  return e;
}

Element SumAt(std::string field, RectMm rect, std::string format, int scope, FontSpec font) {
  // Sums are always right-aligned, and text holds the summed field.
  Element e = TextAt(std::move(field), rect, std::move(font), Align::Right);
  e.kind = ElementKind::Sum;
  e.format = std::move(format);
  e.scope = scope;
  return e;
}

Element CountAt(RectMm rect, std::string format, int scope, FontSpec font, Align align) {
  // Count and Computed elements carry no text.
  Element e = TextAt({}, rect, std::move(font), align);
  e.kind = ElementKind::Count;
  e.format = std::move(format);
  e.scope = scope;
  return e;
}

Element ComputedAt(std::function<std::string(const RowContext&)> compute, RectMm rect,
                   FontSpec font, Align align) {
  Element e = TextAt({}, rect, std::move(font), align);
  e.kind = ElementKind::Computed;
  e.compute = std::move(compute);
  return e;
}

Element SystemAt(std::string pattern, RectMm rect, FontSpec font, Align align) {
  Element e = TextAt(std::move(pattern), rect, std::move(font), align);
  e.kind = ElementKind::System;
  return e;
}

Element LineAt(RectMm rect, double widthPt) {
  Element e;
  e.kind = ElementKind::Line;
  e.rect = rect;
  e.lineWidthPt = widthPt;
  // Rules and boxes are left out of the text export.
  e.exported = false;
  return e;
}

Element BoxAt(RectMm rect, double widthPt) {
  Element e = LineAt(rect, widthPt);
  e.kind = ElementKind::Box;
  return e;
}

// ---------------------------------------------------------------------------------------
// ColumnSet

ColumnSet& ColumnSet::Add(Column c) {
  // The column's left edge is the current position; next_ then advances by width plus gap. For
  // example, a 24 mm column at 0 with a 2 mm gap moves the next column to 26. Skip advances next_
  // without adding a column.
  lefts_.push_back(next_);
  next_ += c.widthMm + gap_;
  columns_.push_back(std::move(c));
  return *this;
}

const Column& ColumnSet::Find(std::string_view column, size_t* index) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    // The first column matching by field or by caption wins. A column with an empty field matches
    // only by its caption.
    if ((!c.field.empty() && c.field == column) || c.caption == column) {
      if (index) *index = i;
      return c;
    }
  }
  // A typo in a column name fails when the layout is built, not when it prints.
  throw Error("The report has no column " + std::string(column));
}

RectMm ColumnSet::Cell(std::string_view column, double topMm, double heightMm) const {
  size_t i = 0;
  const Column& c = Find(column, &i);
  return {lefts_[i], topMm, c.widthMm, heightMm};
}

Band ColumnSet::HeaderBand(const FontSpec& font, double heightMm, bool ruleBelow) const {
  Band b;
  b.height = heightMm;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    Element e = TextAt(c.caption, {lefts_[i], 0, c.widthMm, heightMm}, font, c.align);
    // The "head:" prefix keeps header element names apart from detail element names, which use the
    // field.
    e.name = "head:" + c.caption;
    b.Add(std::move(e));
  }
  // The rule runs from the first column's left edge to the last column's right edge, 0.5 mm above
  // the band's bottom.
  if (ruleBelow && !columns_.empty())
    b.Add(LineAt({lefts_.front(), heightMm - 0.5, Right() - lefts_.front(), 0}, 0.75));
  return b;
}

Band ColumnSet::DetailBand(const FontSpec& font, double heightMm) const {
  Band b;
  b.height = heightMm;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    const RectMm r{lefts_[i], 0, c.widthMm, heightMm};
    // A computed column yields a Computed element; any other column yields a Field element with
    // the column's format.
    Element e = c.compute ? ComputedAt(c.compute, r, font, c.align)
                          : FieldAt(c.field, r, c.format, c.align, font);
    e.name = c.field.empty() ? c.caption : c.field;
    b.Add(std::move(e));
  }
  return b;
}

Element ColumnSet::SumUnder(std::string_view column, double topMm, double heightMm, FontSpec font,
                            std::string format, int scope) const {
  size_t i = 0;
  const Column& c = Find(column, &i);
  // A computed column has no field to sum, so it is refused.
  if (c.field.empty()) throw Error("A computed column cannot be summed: " + c.caption);
  Element e = SumAt(c.field, {lefts_[i], topMm, c.widthMm, heightMm},
                    format.empty() ? (c.format.empty() ? ",0.00" : c.format) : std::move(format),
                    scope, std::move(font));
  e.name = "sum:" + c.field;
  return e;
}

Element ColumnSet::RuleOver(std::string_view firstColumn, std::string_view lastColumn, double topMm,
                            double widthPt) const {
  size_t a = 0, b = 0;
  // Only the first column's index is used, but its lookup still throws if the column is missing.
  Find(firstColumn, &a);
  const Column& last = Find(lastColumn, &b);
  return LineAt({lefts_[a], topMm, lefts_[b] + last.widthMm - lefts_[a], 0}, widthPt);
}

std::vector<ExportColumn> ColumnSet::ExportColumns() const {
  std::vector<ExportColumn> out;
  for (const Column& c : columns_) {
    // Columns marked not exported are skipped. Format is not copied, so fields are written plainly
    // unless the caller sets a format afterwards.
    if (!c.exported) continue;
    ExportColumn e;
    e.caption = c.caption;
    e.field = c.field;
    e.compute = c.compute;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace mb::reports
