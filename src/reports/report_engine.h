// Running a report over its rows: which bands print, in which order, with which texts.
//
// The engine walks the rows once and produces the report's body as a sequence of band
// instances (title, group headers, details, group footers, summary) with every element's
// text resolved: fields formatted, sums of groups and of the report, running sums,
// computed texts. It knows nothing of pages or fonts; pagination (report_layout.h) puts
// the instances on pages and adds the page headers and footers, and the text export
// writes them as they are.
//
// Rules:
//  1. A group breaks when one of its key fields (or its computed key) differs from the
//     previous row, or when an outer group breaks. Rows are never sorted here.
//  2. On a break the footers of the closing groups print innermost first, then the headers
//     of the opening groups outermost first.
//  3. A group footer's sums cover every row of the group, detail printed or not; the
//     summary's cover every row of the report.
//  4. A band or element whose condition is false is left out; a band without elements and
//     height is never printed.
//  5. Every field an element names must exist in the report data: a missing one stops the
//     run with "Field '%s' not found in the report data" before anything prints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/report.h"

namespace mb::reports {

enum class BandKind {
  PageHeader,
  Title,
  ColumnHeader,
  GroupHeader,
  Detail,
  GroupFooter,
  Summary,
  PageFooter
};
const char* BandKindName(BandKind kind);

struct ResolvedElement {
  const Element* element = nullptr;
  std::string text;
  bool numeric = false;  // a formatted number: never cut to its width
  bool system = false;   // holds {page}/{pages}: resolved again when pages are known
  // The value behind a field, sum, running sum or count (empty for other elements), for
  // exports that keep numbers as numbers.
  Value value;
};

struct BandInstance {
  BandKind kind = BandKind::Detail;
  const Band* band = nullptr;
  int level = -1;                      // group level of a group band
  int row = -1;                        // the row it printed for
  std::vector<ResolvedElement> items;  // the printed elements, in the band's order
  bool newPageBefore = false;          // a group that starts on a new page
  bool repeatOnNewPage = false;        // a group header shown again on continuation pages
};

class ReportEngine {
 public:
  explicit ReportEngine(const Report& report);
  ~ReportEngine();
  ReportEngine(const ReportEngine&) = delete;
  ReportEngine& operator=(const ReportEngine&) = delete;

  const Report& GetReport() const { return report_; }

  // Title, group headers and footers, details and summary, in printing order.
  std::vector<BandInstance> Body();
  // A page header or footer for a page (row: the row it refers to, -1 for none).
  BandInstance PageBand(BandKind kind, int row, int page, int pageCount);
  // The column header (it refers to no row).
  BandInstance ColumnHeader(int row);
  // Text of a {page}/{pages} element once the page is known.
  std::string SystemText(const Element& element, int page, int pageCount) const;

  // The CSV export: the key columns of the groups that have an export caption, then the
  // definition's export columns; values written plainly unless the column has a format.
  std::vector<std::string> CsvHeader() const;
  std::vector<std::string> CsvRow(int row);

  // The group instance bounds at a level for a row (for layout and tests).
  int GroupFirstRow(int level, int row) const;
  int GroupLastRow(int level, int row) const;

 private:
  class Context;
  BandInstance Resolve(BandKind kind, const Band& band, int level, int row, int page,
                       int pageCount);
  void CheckFields() const;
  void ComputeGroups();
  Value GroupKey(int level, int row);

  const Report& report_;
  std::unique_ptr<Context> ctx_;
  // For each level, for each row: the first and last row of its group.
  std::vector<std::vector<int>> first_, last_;
};

}  // namespace mb::reports
