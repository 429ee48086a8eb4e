// A report ready to run: its definition, the table it is fed and the values its labels
// show (company name, date range...), plus the moment it is printed.
//
// Data builders fill an in-memory table (store::MemTable), sorted the way the report groups
// it, and hand it over with the definition; the preview, the printer, the PDF writer and
// the text and CSV exports all read the same Report.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/date.h"
#include "reports/report_definition.h"
#include "store/field_def.h"
#include "store/mem_table.h"

namespace mb::reports {

// The rows a report reads, by position and field.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  virtual int RowCount() const = 0;
  // -1 when there is no such field.
  virtual int FieldIndex(std::string_view name) const = 0;
  virtual const Value& ValueAt(int row, int field) const = 0;
};

// The visible rows of an in-memory table (filter and sort applied), shared with the
// report so it outlives the code that built it.
class TableSource : public ReportSource {
 public:
  explicit TableSource(std::shared_ptr<store::MemTable> table);
  int RowCount() const override { return table_->RecordCount(); }
  int FieldIndex(std::string_view name) const override;
  const Value& ValueAt(int row, int field) const override { return table_->ValueAt(row, field); }
  store::MemTable& Table() const { return *table_; }

 private:
  std::shared_ptr<store::MemTable> table_;
  std::unordered_map<std::string, int> index_;  // lower-case name -> field
};

class Report {
 public:
  Report(ReportDefinition definition, std::shared_ptr<ReportSource> source);
  // Convenience: a report over an in-memory table.
  Report(ReportDefinition definition, std::shared_ptr<store::MemTable> table);

  const ReportDefinition& Definition() const { return def_; }
  ReportDefinition& Definition() { return def_; }
  const ReportSource& Source() const { return *source_; }
  const std::string& Name() const { return def_.name; }
  // "There is nothing to print." is the caller's answer to an empty report.
  bool IsEmpty() const { return source_->RowCount() == 0; }

  // Values of Parameter elements (labels such as "lCompanyName").
  void SetParameter(std::string name, std::string value);
  // "" when not set.
  std::string Parameter(std::string_view name) const;

  // The moment printed as {date} and {time}; set when the report is made.
  DateTime PrintedAt() const { return printedAt_; }
  void SetPrintedAt(DateTime when) { printedAt_ = when; }
  // The program version printed as {version}.
  const std::string& Version() const { return version_; }
  void SetVersion(std::string v) { version_ = std::move(v); }

 private:
  ReportDefinition def_;
  std::shared_ptr<ReportSource> source_;
  std::map<std::string, std::string, std::less<>> parameters_;
  DateTime printedAt_;
  std::string version_;
};

// What an element's function or condition sees: the row being printed and the groups it
// belongs to. In a group header the row is the group's first row, in a group footer its
// last; in the summary the report's last; in page bands the first (header) or last
// (footer) row printed on the page.
class RowContext {
 public:
  virtual ~RowContext() = default;
  // -1 when there is no row (a report without rows).
  virtual int Row() const = 0;
  // The field's value in the current row (an empty value when there is no row). Throws
  // mb::Error when the report data has no such field.
  virtual const Value& FieldValue(std::string_view field) const = 0;
  std::string Text(std::string_view field) const { return FieldValue(field).AsString(); }
  virtual std::string Parameter(std::string_view name) const = 0;

  // Number of group levels, and facts about the current row's group at a level.
  virtual int GroupCount() const = 0;
  virtual int GroupFirstRow(int level) const = 0;
  virtual int GroupLastRow(int level) const = 0;
  int RowsInGroup(int level) const { return GroupLastRow(level) - GroupFirstRow(level) + 1; }
  bool IsFirstInGroup(int level) const { return Row() == GroupFirstRow(level); }
  bool IsLastInGroup(int level) const { return Row() == GroupLastRow(level); }

  // The field summed over the whole group at level (kReportScope: every row).
  virtual Money Sum(std::string_view field, int level) const = 0;
  // The field summed from the group's first row to the current row.
  virtual Money RunningSum(std::string_view field, int level) const = 0;
  // 1-based; 0 outside page bands.
  virtual int PageNumber() const = 0;
};

}  // namespace mb::reports
