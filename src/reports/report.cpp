/*
 * Implements the report's table adapter and the report object. TableSource opens the table if
 * needed and builds a lower-case name index once, so field lookups ignore case. Report requires a
 * source, and stamps the print time and program version when it is constructed.
 */
#include "reports/report.h"

#include "core/errors.h"
#include "core/format.h"

namespace mb::reports {

TableSource::TableSource(std::shared_ptr<store::MemTable> table) : table_(std::move(table)) {
  if (!table_) throw Error("A report needs its data table");
  if (!table_->Active()) table_->Open();
  for (int i = 0; i < table_->FieldCount(); ++i)
    index_.emplace(ToLower(table_->FieldAt(i).Name()), i);
}

int TableSource::FieldIndex(std::string_view name) const {
  auto it = index_.find(ToLower(name));
  return it == index_.end() ? -1 : it->second;
}

Report::Report(ReportDefinition definition, std::shared_ptr<ReportSource> source)
    : def_(std::move(definition)),
      source_(std::move(source)),
      printedAt_(DateTime::Now()),
      version_(MIRABOOK_VERSION) {
  if (!source_) throw Error("A report needs its data");
}

Report::Report(ReportDefinition definition, std::shared_ptr<store::MemTable> table)
    : Report(std::move(definition), std::make_shared<TableSource>(std::move(table))) {}

void Report::SetParameter(std::string name, std::string value) {
  parameters_[std::move(name)] = std::move(value);
}

std::string Report::Parameter(std::string_view name) const {
  // The transparent comparator lets a string_view key be looked up without building a string.
  auto it = parameters_.find(name);
  return it == parameters_.end() ? std::string() : it->second;
}

}  // namespace mb::reports
