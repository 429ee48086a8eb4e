// The report as data files: the text export and the CSV export.
//
// Text export: the report as printed, without pages. Every band that prints (title, group
// headers, details, group footers, summary; not the page header and footer, which carry
// the page number and print date) becomes one line; its values, read left to right and top
// to bottom, are each written in double quotes and separated by commas. A double quote
// inside a value is doubled so the value cannot end early; line breaks inside a value
// become ", ".
//
// CSV export: one header line with the report's export columns, then one line per row
// that the detail band prints, values written plainly (money "-1234.50", dates
// "mm/dd/yyyy"), quoted only when they hold a comma, a quote or a line break.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>

#include "reports/report.h"

namespace mb::reports {

void WriteTextExport(const Report& report, std::ostream& out);
void WriteCsvExport(const Report& report, std::ostream& out);

enum class ExportKind { Text, Csv };
// Writes the export to a file through a temporary file in the same directory, so a failed
// run never leaves a half-written file. Throws mb::Error with the file name on failure.
void WriteExportFile(const Report& report, ExportKind kind, const std::filesystem::path& file);

// Writes a file whole or not at all: the content goes to a temporary file next to it that
// replaces the file only when writing succeeded.
void WriteFileAtomically(const std::filesystem::path& file,
                         const std::function<void(std::ostream&)>& write);

}  // namespace mb::reports
