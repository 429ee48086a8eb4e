/*
 * Turns an Output's column names and rows into CSV, into a JSON array with one object per row
 * keyed by the column names, or into space-aligned text. Each cell passes through the escaping
 * helper of its format. In text, the column widths are counted in UTF-8 code points, not bytes.
 */
#include "cli/output.h"

#include <algorithm>

#include "cli/errors.h"

namespace mb::cli {

namespace {

// A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled: a"b
// becomes "a""b".
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), i.e. the code points: "é" is
// two bytes but counts 1.
size_t DisplayWidth(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

Format ParseFormat(const std::string& text) {
  if (text == "text") return Format::Text;
  if (text == "csv") return Format::Csv;
  if (text == "json") return Format::Json;
  throw UsageError("--format must be text, csv or json");
}

// ---------------------------------------------------------------------------------------
// Output

void Output::Print(Format format, std::FILE* out) const {
  switch (format) {
    case Format::Csv: {
      for (size_t i = 0; i < columns_.size(); ++i)
        std::fprintf(out, "%s%s", i ? "," : "", CsvField(columns_[i]).c_str());
      std::fprintf(out, "\n");
      for (const auto& r : rows_) {
        for (size_t i = 0; i < r.size(); ++i)
          std::fprintf(out, "%s%s", i ? "," : "", CsvField(r[i]).c_str());
        std::fprintf(out, "\n");
      }
      break;
    }
    case Format::Json: {
      std::fprintf(out, "[");
      // Cells beyond the column count, or columns a short row lacks, are left out of that row's
      // object. With no rows the output is "[]".
      for (size_t k = 0; k < rows_.size(); ++k) {
        std::fprintf(out, "%s\n  {", k ? "," : "");
        for (size_t i = 0; i < columns_.size() && i < rows_[k].size(); ++i)
          std::fprintf(out, "%s%s: %s", i ? ", " : "", JsonString(columns_[i]).c_str(),
                       JsonString(rows_[k][i]).c_str());
        std::fprintf(out, "}");
      }
      std::fprintf(out, "%s]\n", rows_.empty() ? "" : "\n");
      break;
    }
    case Format::Text: {
      // Each width is the widest of the header and all cells. Every cell except a line's last is
      // padded to width + 2: widths {4, 7} print "ab" followed by 4 spaces, then the second cell
      // unpadded.
      std::vector<size_t> width(columns_.size());
      for (size_t i = 0; i < columns_.size(); ++i) width[i] = DisplayWidth(columns_[i]);
      for (const auto& r : rows_)
        for (size_t i = 0; i < r.size() && i < width.size(); ++i)
          width[i] = std::max(width[i], DisplayWidth(r[i]));
      auto line = [&](const std::vector<std::string>& cells) {
        std::string s;
        for (size_t i = 0; i < cells.size() && i < width.size(); ++i) {
          s += cells[i];
          if (i + 1 < cells.size()) s += std::string(width[i] - DisplayWidth(cells[i]) + 2, ' ');
        }
        std::fprintf(out, "%s\n", s.c_str());
      };
      line(columns_);
      for (const auto& r : rows_) line(r);
      break;
    }
  }
}

}  // namespace mb::cli
