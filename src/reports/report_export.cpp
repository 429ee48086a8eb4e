/*
 * Writes a report to an output stream as text or CSV. The text export turns each printed band into
 * one comma-separated line of quoted element texts, ordered top to bottom and then left to right.
 * The CSV export writes the header, then one row per printed detail, or one per data row when the
 * detail band is empty, ending lines with CR LF and quoting only where needed. WriteExportFile
 * runs either writer through WriteFileAtomically, which writes a temporary file beside the target,
 * renames it over the target, and removes it on any failure.
 */
#include "reports/report_export.h"

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <ostream>
#include <system_error>

#include "core/errors.h"
#include "core/format.h"
#include "reports/report_engine.h"

namespace mb::reports {

namespace {

// Line breaks inside a value become ", " (CR LF counts once).
std::string OneLine(std::string_view s) {
  // For example, "a\r\nb\nc" becomes "a, b, c".
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += ", ";
    } else {
      out += s[i];
    }
  }
  return out;
}

// Inner quotes are doubled: he said "hi" becomes "he said ""hi""".
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Quotes only values containing a comma, a quote, CR or LF.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  return Quoted(s);
}

}  // namespace

void WriteTextExport(const Report& report, std::ostream& out) {
  ReportEngine engine(report);
  for (const BandInstance& inst : engine.Body()) {
    std::vector<const ResolvedElement*> values;
    for (const ResolvedElement& r : inst.items) {
      const Element& e = *r.element;
      // Lines and boxes carry no text, and a band left with no values writes no line.
      if (!e.exported || e.kind == ElementKind::Line || e.kind == ElementKind::Box) continue;
      values.push_back(&r);
    }
    if (values.empty()) continue;
    // The stable sort keeps the band's element order for identical positions.
    std::stable_sort(values.begin(), values.end(), [](const auto* a, const auto* b) {
      const RectMm& x = a->element->rect;
      const RectMm& y = b->element->rect;
      if (x.top != y.top) return x.top < y.top;
      return x.left < y.left;
    });
    std::string line;
    for (const ResolvedElement* r : values) {
      if (!line.empty()) line += ',';
      line += Quoted(OneLine(r->text));
    }
    out << line << '\n';
  }
}

void WriteCsvExport(const Report& report, std::ostream& out) {
  ReportEngine engine(report);
  auto writeLine = [&](const std::vector<std::string>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line += ',';
      line += CsvField(values[i]);
    }
    out << line << "\r\n";
  };
  writeLine(engine.CsvHeader());
  // An empty detail band makes Body emit no details, so every data row is written instead.
  if (report.Definition().detail.IsEmpty()) {
    for (int r = 0; r < report.Source().RowCount(); ++r) writeLine(engine.CsvRow(r));
    return;
  }
  std::vector<int> rows;
  // Running Body applies detail suppression and conditions; the rows are collected before CsvRow
  // reuses the Context.
  for (const BandInstance& inst : engine.Body())
    if (inst.kind == BandKind::Detail) rows.push_back(inst.row);
  for (int r : rows) writeLine(engine.CsvRow(r));
}

void WriteFileAtomically(const std::filesystem::path& file,
                         const std::function<void(std::ostream&)>& write) {
  // The temporary file sits in the target's directory so the rename stays on one filesystem, and
  // the process id in its name keeps concurrent processes apart.
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  const std::filesystem::path temp =
      dir / ("." + file.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  try {
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw Error("Cannot write the file " + file.string());
      write(out);
      out.flush();
      // Checking after flush catches write errors before the rename; the stream closes at the end
      // of this block.
      if (!out) throw Error("Cannot write the file " + file.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) throw Error("Cannot write the file " + file.string() + ": " + ec.message());
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

void WriteExportFile(const Report& report, ExportKind kind, const std::filesystem::path& file) {
  WriteFileAtomically(file, [&](std::ostream& out) {
    if (kind == ExportKind::Text) {
      WriteTextExport(report, out);
    } else {
      WriteCsvExport(report, out);
    }
  });
}

}  // namespace mb::reports
