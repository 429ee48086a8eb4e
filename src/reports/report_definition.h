// The description of a report: its page, its bands and the elements placed on them.
//
// A report is a band report over one in-memory table (the report data, see report.h).
// Bands are printed in this order:
//
//   page header      top of every page
//   title            once, at the start of the report
//   column header    at the top of the body of every page (before the first band that is
//                    not the title)
//   group headers    when a group starts (outermost first); optionally repeated at the top
//                    of each page the group continues on
//   detail           once per row, unless a group suppresses its detail
//   group footers    when a group ends (innermost first), with the group's sums
//   summary          once, after the last row, with the report's sums
//   page footer      bottom of every page
//
// Everything is measured in millimetres: the page, its margins, band heights and element
// rectangles (relative to the band's top left corner, which sits at the left margin).
// Fixed-position forms (checks, deposit tickets, tax forms) are reports whose detail band is
// one form tall and whose elements are placed in millimetres on it; see FormReport().
//
// Nothing here knows how text is drawn: layout (report_layout.h) measures text through an
// interface, and src/render draws the laid-out pages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace mb::reports {

class RowContext;

enum class Align { Left, Center, Right };

// A font by logical family: "Sans", "Serif" and "Mono" are the fonts the program ships
// with; any other family is used when the machine has it.
struct FontSpec {
  std::string family = "Sans";
  double sizePt = 9;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  FontSpec Bold() const {
    FontSpec f = *this;
    f.bold = true;
    return f;
  }
  FontSpec Sized(double pt) const {
    FontSpec f = *this;
    f.sizePt = pt;
    return f;
  }
  bool operator==(const FontSpec&) const = default;
};

struct RectMm {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
};

enum class ElementKind {
  Text,        // text: the text itself
  Parameter,   // text: the name of a value the caller sets on the report (a label)
  Field,       // text: a field of the current row, shown with format
  Sum,         // text: a field summed over the group (or the report), shown with format
  Count,       // rows of the group (or the report), shown with format
  RunningSum,  // text: a field summed from the group's first row to the current row
  Computed,    // compute(context) gives the text
  System,      // text with {page}, {pages}, {date}, {time}, {version} and {title}
  Line,        // a rule from (left, top) to (right, bottom) of rect
  Box,         // a rectangle drawn around rect
};

// The scope of Sum, Count and RunningSum: a group level (0 = outermost), the whole report,
// or the band's own (a group band's group; the innermost group for the detail band; the
// report for the title and summary).
inline constexpr int kReportScope = -1;
inline constexpr int kBandScope = -2;

struct Element {
  ElementKind kind = ElementKind::Text;
  std::string name;  // the component's name, for the code that fills or finds it
  std::string text;  // see ElementKind
  // Field, Sum, RunningSum, Count: a numeric mask (",0.00", "$,0.00;($,0.00); "), a date
  // mask ("mm/dd/yyyy", "mmmm"), "True text;False text" for booleans, or a pattern with
  // one "%s" for text.
  std::string format;
  RectMm rect;
  Align align = Align::Left;
  FontSpec font;
  // Breaks lines at line breaks and wraps words at the width; without it a line break
  // shows as a blank and text too wide for the rectangle is cut.
  bool multiLine = false;
  // With multiLine: the band grows so every line shows; without it lines that do not fit
  // the rectangle's height are left out.
  bool stretch = false;
  // Tab positions in millimetres from the element's left edge; a tab in the text moves to
  // the next one.
  std::vector<double> tabStops;
  double lineWidthPt = 0.5;  // Line and Box
  bool exported = true;      // written to the text export
  int scope = kBandScope;
  std::function<std::string(const RowContext&)> compute;
  // The element prints only where this returns true.
  std::function<bool(const RowContext&)> printWhen;
};

struct Band {
  double height = 0;  // mm; a band without elements and height prints nothing
  std::vector<Element> elements;
  // The band prints only where this returns true.
  std::function<bool(const RowContext&)> printWhen;

  bool IsEmpty() const { return elements.empty() && height <= 0; }
  Element& Add(Element e) {
    elements.push_back(std::move(e));
    return elements.back();
  }
};

// A level of grouping. Rows must arrive sorted so that a group's rows are consecutive.
struct GroupDef {
  std::string name;
  // The group breaks when any of these fields changes (or the outer group breaks).
  std::vector<std::string> keyFields;
  // Alternatively a computed key.
  std::function<Value(const RowContext&)> key;
  Band header;
  Band footer;
  bool newPage = false;         // each group starts on a new page
  bool repeatHeader = true;     // the header is repeated on each page the group continues on
  bool suppressDetail = false;  // print the group's header and footer only
  // Decided at the group's first row, in addition to suppressDetail.
  std::function<bool(const RowContext&)> suppressDetailWhen;
  // CSV export: a leading column holding the group's key (see ExportColumn).
  std::string exportCaption;
};

struct PageSetup {
  double widthMm = 215.9;  // US letter
  double heightMm = 279.4;
  double leftMm = 12.7;
  double topMm = 12.7;
  double rightMm = 12.7;
  double bottomMm = 12.7;
  // Moves everything printed; forms use it for the user's alignment settings.
  double offsetXMm = 0;
  double offsetYMm = 0;

  static PageSetup Letter(bool landscape = false);
  static PageSetup Legal(bool landscape = false);
  static PageSetup A4(bool landscape = false);
  double PrintableWidth() const { return widthMm - leftMm - rightMm; }
  double PrintableHeight() const { return heightMm - topMm - bottomMm; }
};

struct LaidOutPage;

// A column of the CSV export.
struct ExportColumn {
  ExportColumn() = default;
  ExportColumn(std::string caption_, std::string field_, std::string format_ = {})
      : caption(std::move(caption_)), field(std::move(field_)), format(std::move(format_)) {}

  std::string caption;
  std::string field;   // a field of the row, written plainly (money "1234.50")
  std::string format;  // when set, the field is written with this mask instead
  std::function<std::string(const RowContext&)> compute;  // instead of a field
};

struct ReportDefinition {
  std::string name;  // the document's name (window caption, PDF title, {title})
  PageSetup page;
  Band pageHeader;
  Band title;
  Band columnHeader;
  Band detail;
  Band summary;
  Band pageFooter;
  std::vector<GroupDef> groups;  // outermost first
  bool pageHeaderOnFirstPage = true;
  // Columns of the CSV export; ColumnSet fills them.
  std::vector<ExportColumn> exportColumns;
  // Called for each page once every page is laid out (page bands included), for rules that
  // depend on where the page breaks fell: it may remove or change the page's items. Each
  // item names the row it printed for.
  std::function<void(LaidOutPage& page, int pageCount)> pageFinished;

  GroupDef& AddGroup(GroupDef g) {
    groups.push_back(std::move(g));
    return groups.back();
  }
};

// A fixed-position form layout: every row prints one form of formHeightMm on the page (as
// many as fit one below the other), elements placed in mm from the form's top left corner.
ReportDefinition FormReport(std::string name, PageSetup page, double formHeightMm);

// Element builders.
Element TextAt(std::string text, RectMm rect, FontSpec font = {}, Align align = Align::Left);
Element ParameterAt(std::string name, RectMm rect, FontSpec font = {}, Align align = Align::Left);
Element FieldAt(std::string field, RectMm rect, std::string format = {}, Align align = Align::Left,
                FontSpec font = {});
Element SumAt(std::string field, RectMm rect, std::string format = ",0.00", int scope = kBandScope,
              FontSpec font = {});
Element CountAt(RectMm rect, std::string format = "0", int scope = kBandScope, FontSpec font = {},
                Align align = Align::Right);
Element ComputedAt(std::function<std::string(const RowContext&)> compute, RectMm rect,
                   FontSpec font = {}, Align align = Align::Left);
Element SystemAt(std::string pattern, RectMm rect, FontSpec font = {}, Align align = Align::Left);
Element LineAt(RectMm rect, double widthPt = 0.5);
Element BoxAt(RectMm rect, double widthPt = 0.5);

// Columns of a tabular report: one definition gives the column heads, the detail cells,
// totals placed under their columns and the CSV columns, so they always line up.
struct Column {
  Column() = default;
  Column(std::string caption_, std::string field_, double widthMm_, Align align_ = Align::Left,
         std::string format_ = {})
      : caption(std::move(caption_)),
        field(std::move(field_)),
        widthMm(widthMm_),
        align(align_),
        format(std::move(format_)) {}
  // A column whose text is computed.
  static Column Computed(std::string caption, double widthMm,
                         std::function<std::string(const RowContext&)> compute,
                         Align align = Align::Left) {
    Column c(std::move(caption), {}, widthMm, align);
    c.compute = std::move(compute);
    return c;
  }

  std::string caption;
  std::string field;
  double widthMm = 20;
  Align align = Align::Left;
  std::string format;
  std::function<std::string(const RowContext&)> compute;  // instead of a field
  bool exported = true;                                   // in the CSV export
};

class ColumnSet {
 public:
  explicit ColumnSet(double leftMm = 0, double gapMm = 2) : next_(leftMm), gap_(gapMm) {}
  ColumnSet& Add(Column c);
  // Leaves blank space before the next column.
  ColumnSet& Skip(double mm) {
    next_ += mm;
    return *this;
  }

  // The column heads: one text per column over its cell, a rule under them.
  Band HeaderBand(const FontSpec& font, double heightMm, bool ruleBelow = true) const;
  // One cell per column.
  Band DetailBand(const FontSpec& font, double heightMm) const;
  // The rectangle of a column (by field, or caption for a computed column) in a band.
  RectMm Cell(std::string_view column, double topMm, double heightMm) const;
  // A sum of the column's field, in its cell, right-aligned, with the column's format
  // unless one is given.
  Element SumUnder(std::string_view column, double topMm, double heightMm, FontSpec font,
                   std::string format = {}, int scope = kBandScope) const;
  // A rule over the width of the named columns (the first to the last).
  Element RuleOver(std::string_view firstColumn, std::string_view lastColumn, double topMm,
                   double widthPt = 0.5) const;
  std::vector<ExportColumn> ExportColumns() const;
  double Right() const {
    return columns_.empty() ? next_ : lefts_.back() + columns_.back().widthMm;
  }

 private:
  const Column& Find(std::string_view column, size_t* index) const;
  std::vector<Column> columns_;
  std::vector<double> lefts_;
  double next_;
  double gap_;
};

}  // namespace mb::reports
