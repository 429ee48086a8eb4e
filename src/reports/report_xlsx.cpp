/*
 * Turns a report into an .xlsx workbook. Builder asks the ReportEngine for the body bands, page
 * header and column heads, and lays each band's elements out as rows of cells keyed by column
 * index. Columns are derived from the horizontal spans of the column-header and detail elements.
 * Each cell holds a number, a date or text, with a spreadsheet number format converted from the
 * element's mask. Workbook wraps the libxlsxwriter handle and reuses one format per (number
 * format, bold) pair, and WriteSheet writes each Sheet, sizes its columns and freezes panes below
 * the heads. WriteXlsxExport builds every sheet first, writes them to a temporary file beside the
 * target, then renames it over the target.
 */
#include "reports/report_xlsx.h"

#include <xlsxwriter.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/errors.h"
#include "core/format.h"
#include "reports/report_engine.h"
#include "reports/report_format.h"

namespace mb::reports {

namespace {

// --- number formats ---------------------------------------------------------------------------

std::string ConvertSection(std::string_view section) {
  // The number part starts at the first 0, # or comma. A section with none of them is written as
  // quoted literal text, with its double quotes turned into single quotes so the quoting stays
  // balanced.
  size_t start = section.find_first_of("0#,");
  if (start == std::string_view::npos) {
    // A section of literal text only (" " shows zero as a blank).
    std::string out = "\"";
    for (char c : section) out += c == '"' ? '\'' : c;
    return out + "\"";
  }
  // The number run covers 0, #, comma and dot, and only two facts about it survive: whether it has
  // a comma and how many 0 or # follow the dot. So ",0.00" and "#,###.##" both become "#,##0.00".
  size_t end = start;
  while (end < section.size() &&
         std::string_view("0#,.").find(section[end]) != std::string_view::npos)
    ++end;
  const std::string_view number = section.substr(start, end - start);
  const bool thousands = number.find(',') != std::string_view::npos;
  int decimals = 0;
  if (const size_t dot = number.find('.'); dot != std::string_view::npos)
    for (size_t i = dot + 1; i < number.size(); ++i)
      if (number[i] == '0' || number[i] == '#') ++decimals;
  // Text around the number keeps $, parentheses, signs, blanks and % as they are, drops double
  // quotes and backslash-escapes every other character, so a prefix "USD " becomes "\U\S\D ".
  auto literal = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '$' || c == '(' || c == ')' || c == '-' || c == '+' || c == ' ' || c == '%') {
        out += c;
      } else if (c != '"') {
        out += '\\';
        out += c;
      }
    }
    return out;
  };
  std::string out = literal(section.substr(0, start));
  out += thousands ? "#,##0" : "0";
  if (decimals > 0) out += "." + std::string(static_cast<size_t>(decimals), '0');
  out += literal(section.substr(end));
  return out;
}

// A mask is a date when it has no 0 or # and contains yy, mm or dd in any case. So "MM/DD/YYYY"
// qualifies while "0.00" and "mm0" do not.
bool IsDateMask(std::string_view mask) {
  if (mask.empty()) return false;
  for (char c : mask)
    if (c == '0' || c == '#') return false;
  const std::string lower = ToLower(mask);
  return lower.find("yy") != std::string::npos || lower.find("mm") != std::string::npos ||
         lower.find("dd") != std::string::npos;
}

// --- sheets -----------------------------------------------------------------------------------

struct Cell {
  // WriteSheet checks number first, then date, and otherwise writes text. FillValue sets at most
  // one of number and date, and text is kept in every case to size the column.
  std::string text;
  std::optional<double> number;
  std::optional<Date> date;
  std::string format;  // spreadsheet number format
  bool bold = false;
};

struct SheetRow {
  // Keyed by column index; the map keeps the cells in column order for writing.
  std::map<int, Cell> cells;
  bool heads = false;  // the column heads: frozen above the body
};

struct Sheet {
  std::string name;
  std::vector<SheetRow> rows;
};

// Left and right edges of one spreadsheet column on the page, in the units of RectMm.
struct ColumnSpan {
  double left, right;
};

// Positive only when the rectangle and the span share some horizontal extent; zero or negative
// when they merely touch or lie apart.
double Overlap(const RectMm& r, const ColumnSpan& c) {
  return std::min(r.Right(), c.right) - std::max(r.left, c.left);
}

// Columns are computed once, at construction, so Build and Columns agree. WriteSheet uses that
// column count to size its width table.
class Builder {
 public:
  explicit Builder(const Report& report) : report_(report), engine_(report) { MakeColumns(); }

  std::vector<Sheet> Build() {
    const ReportDefinition& def = report_.Definition();
    // One sheet per outermost group only when the first group definition starts each group on a
    // new page.
    const bool perGroup = !def.groups.empty() && def.groups.front().newPage;
    std::vector<BandInstance> body = engine_.Body();
    std::vector<Sheet> sheets;
    // Opens a new sheet and puts the page header for the given body row on it; the row is -1 when
    // there is no body row.
    auto start = [&](std::string name, int row) {
      Sheet s;
      s.name = std::move(name);
      sheets.push_back(std::move(s));
      AddBand(sheets.back(), engine_.PageBand(BandKind::PageHeader, row, 1, 1), false);
    };
    // Column-header rows are flagged so that WriteSheet freezes the panes below the last of them.
    auto heads = [&](int row) {
      Sheet& s = sheets.back();
      const size_t before = s.rows.size();
      AddBand(s, engine_.ColumnHeader(row), true);
      for (size_t i = before; i < s.rows.size(); ++i) s.rows[i].heads = true;
    };
    // The heads go right before the first band that is not a title, so titles stay above them. A
    // report with only titles, or no body at all, still gets its heads at the end.
    if (!perGroup) {
      start(def.name, body.empty() ? -1 : body.front().row);
      bool headed = false;
      for (const BandInstance& b : body) {
        if (!headed && b.kind != BandKind::Title) {
          heads(b.row);
          headed = true;
        }
        AddBand(sheets.back(), b, false);
      }
      if (!headed) heads(-1);
    } else {
      // Bands seen before the first level-0 group header are held back. They are repeated on every
      // group sheet after its page header and before the group heading band.
      std::vector<BandInstance> titles;
      for (const BandInstance& b : body) {
        if (b.kind == BandKind::GroupHeader && b.level == 0) {
          start(HeadingOf(b), b.row);
          for (const BandInstance& t : titles) AddBand(sheets.back(), t, false);
          AddBand(sheets.back(), b, false);
          heads(b.row);
          continue;
        }
        if (sheets.empty()) {
          titles.push_back(b);
          continue;
        }
        AddBand(sheets.back(), b, false);
      }
      // No outermost group header appeared, so the report falls back to one sheet named after the
      // report.
      if (sheets.empty()) {
        start(def.name, -1);
        for (const BandInstance& t : titles) AddBand(sheets.back(), t, false);
        heads(-1);
      }
    }
    // Names are fixed only after all sheets exist, so duplicates are numbered across the whole
    // workbook.
    NameSheets(sheets);
    return sheets;
  }

  const std::vector<ColumnSpan>& Columns() const { return columns_; }

 private:
  // Only text-bearing, exported elements of positive width count. Sorted by left edge, a span
  // starting more than 0.5 before the current column's right edge merges into it. For example, a
  // head at 10–40 and a detail at 12–38 form one column 10–40, while a detail starting at 39.6
  // opens a new one. With no such elements there is one column covering everything.
  void MakeColumns() {
    const ReportDefinition& def = report_.Definition();
    std::vector<ColumnSpan> spans;
    for (const Band* band : {&def.columnHeader, &def.detail})
      for (const Element& e : band->elements) {
        if (e.kind == ElementKind::Line || e.kind == ElementKind::Box || !e.exported) continue;
        if (e.rect.width <= 0) continue;
        spans.push_back({e.rect.left, e.rect.Right()});
      }
    std::sort(spans.begin(), spans.end(),
              [](const auto& a, const auto& b) { return a.left < b.left; });
    for (const ColumnSpan& s : spans) {
      if (!columns_.empty() && s.left < columns_.back().right - 0.5) {
        // Overlapping cells (a head over its column) share one column.
        columns_.back().right = std::max(columns_.back().right, s.right);
        continue;
      }
      columns_.push_back(s);
    }
    if (columns_.empty()) columns_.push_back({0, 1e9});
  }

  // Amounts go to the column they overlap most. Other cells, and amounts overlapping no column, go
  // to the last column whose left edge is at most 1 mm right of the element's left edge, or to
  // column 0. With columns at 10 and 50, a text at 49.5 lands in column 1.
  int ColumnOf(const RectMm& r, bool amount) const {
    if (amount) {
      int best = -1;
      double most = 0;
      for (size_t i = 0; i < columns_.size(); ++i) {
        const double o = Overlap(r, columns_[i]);
        if (o > most) most = o, best = static_cast<int>(i);
      }
      if (best >= 0) return best;
    }
    int col = 0;
    for (size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i].left <= r.left + 1.0) col = static_cast<int>(i);
    return col;
  }

  // Uses the first non-blank, non-numeric text of the band, trimmed; this text becomes the group's
  // sheet name before NameSheets cleans it.
  std::string HeadingOf(const BandInstance& b) const {
    for (const ResolvedElement& r : b.items)
      if (!Trim(r.text).empty() && !r.numeric) return Trim(r.text);
    return report_.Definition().name;
  }

  // Instances without a band definition add nothing.
  void AddBand(Sheet& sheet, const BandInstance& b, bool heads) {
    if (!b.band) return;
    // Cells are bold for heads, group footers and the summary, and for any element whose font is
    // bold.
    const bool boldBand = heads || b.kind == BandKind::GroupFooter || b.kind == BandKind::Summary;
    std::map<long, SheetRow> lines;  // by the element's top, in tenths of a millimetre
    for (const ResolvedElement& r : b.items) {
      const Element& e = *r.element;
      if (e.kind == ElementKind::Line || e.kind == ElementKind::Box || !e.exported) continue;
      // System fields whose template mentions "{page" are dropped, as are blank texts.
      if (r.system && e.text.find("{page") != std::string::npos) continue;
      if (Trim(r.text).empty()) continue;
      Cell c;
      c.bold = boldBand || e.font.bold;
      const bool amount = FillValue(c, r);
      const int col = ColumnOf(e.rect, amount);
      // Elements are grouped into rows by their top rounded to 0.1 mm, so elements whose tops
      // differ by less than about 0.05 mm share a row. The map yields the rows top to bottom.
      SheetRow& row = lines[std::lround(e.rect.top * 10)];
      int at = col;
      // When the column is taken, a text joins an existing text cell after a blank. An amount, or
      // a text that meets a number or date, moves right to the next free column.
      while (row.cells.count(at)) {
        Cell& there = row.cells[at];
        if (!amount && !there.number && !there.date) {
          there.text += " " + c.text;
          at = -1;
          break;
        }
        ++at;
      }
      if (at >= 0) row.cells[at] = std::move(c);
    }
    for (auto& [top, row] : lines) sheet.rows.push_back(std::move(row));
  }

  // Returns whether the cell holds an amount (placed under its column).
  bool FillValue(Cell& c, const ResolvedElement& r) const {
    const Element& e = *r.element;
    c.text = r.text;
    const Value& v = r.value;
    // Typed values come first. Money defaults to "#,##0.00", integers to "0" and doubles to
    // "General", unless the element has its own mask.
    if (!v.IsEmpty() && r.numeric) {
      if (const Money* m = v.Get<Money>()) {
        c.number = m->ToDouble();
        c.format = e.format.empty() ? "#,##0.00" : XlsxNumberFormat(e.format);
      } else if (const int64_t* i = v.Get<int64_t>()) {
        c.number = static_cast<double>(*i);
        c.format = e.format.empty() ? "0" : XlsxNumberFormat(e.format);
      } else if (const double* d = v.Get<double>()) {
        c.number = *d;
        c.format = e.format.empty() ? "General" : XlsxNumberFormat(e.format);
      }
      if (c.number) return true;
    }
    // A date becomes a date cell when the element has no mask or a date mask. Either way, the cell
    // is shown as month/day/year.
    if (const Date* d = v.Get<Date>();
        d && !d->IsEmpty() && (e.format.empty() || IsDateMask(e.format))) {
      c.date = *d;
      c.format = "mm/dd/yyyy";
      return false;
    }
    // Computed or numeric elements are otherwise parsed from their shown text. For example,
    // "($1,234.50)" gives -1234.5 with format "$#,##0.00;(#,##0.00)".
    if (e.kind == ElementKind::Computed || r.numeric) {
      int decimals = 0;
      if (auto n = ReadShownNumber(r.text, &decimals)) {
        c.number = *n;
        std::string f =
            decimals ? "#,##0." + std::string(static_cast<size_t>(decimals), '0') : "#,##0";
        c.format = r.text.find('(') != std::string::npos ? f + ";(" + f + ")" : f;
        if (r.text.find('$') != std::string::npos) c.format = "$" + c.format;
        return true;
      }
    }
    return false;
  }

  static void NameSheets(std::vector<Sheet>& sheets) {
    std::set<std::string> used;
    for (Sheet& s : sheets) {
      std::string name;
      for (char c : s.name) {
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '-';
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        name += c;
      }
      name = Trim(name);
      while (!name.empty() && name.front() == '\'') name.erase(0, 1);
      while (!name.empty() && name.back() == '\'') name.pop_back();
      if (name.empty()) name = "Report";
      // Drops trailing UTF-8 continuation bytes and the lead byte before them, so the result never
      // ends inside a sequence. A multibyte character that ends exactly at the cut is dropped too.
      auto cut = [](std::string t, size_t n) {
        if (t.size() <= n) return t;
        t.resize(n);
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
        if (!t.empty() && (static_cast<unsigned char>(t.back()) & 0x80)) t.pop_back();
        return t;
      };
      std::string candidate = cut(name, 31);
      // Two groups both headed "Fund A" become "Fund A" and "Fund A (2)".
      for (int n = 2; used.count(ToUpper(candidate)); ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        candidate = cut(name, 31 - suffix.size()) + suffix;
      }
      used.insert(ToUpper(candidate));
      s.name = candidate;
    }
  }

  const Report& report_;
  ReportEngine engine_;
  std::vector<ColumnSpan> columns_;
};

// Owns the workbook handle. The destructor closes it only when Close was never reached, and the
// formats belong to the workbook.
class Workbook {
 public:
  explicit Workbook(const std::filesystem::path& file) {
    // Non-constant-memory mode keeps the whole workbook in memory until close.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    wb_ = workbook_new_opt(file.c_str(), &options);
    if (!wb_) throw Error("Cannot create the workbook " + file.string());
  }
  ~Workbook() {
    if (wb_) workbook_close(wb_);  // only after a failure: nothing to report then
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Formats are shared across all sheets. An empty number format leaves the library default, which
  // is also how a bold plain-text format is made.
  lxw_format* Format(const std::string& numberFormat, bool bold) {
    auto key = std::make_pair(numberFormat, bold);
    auto it = formats_.find(key);
    if (it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    if (!numberFormat.empty()) format_set_num_format(f, numberFormat.c_str());
    if (bold) format_set_bold(f);
    formats_[key] = f;
    return f;
  }
  lxw_workbook* Raw() { return wb_; }
  // Writes the file; the error text of the library on failure.
  std::optional<std::string> Close() {
    // The handle is cleared whatever the result, so the destructor never closes it a second time.
    const lxw_error rc = workbook_close(wb_);
    wb_ = nullptr;
    if (rc == LXW_NO_ERROR) return std::nullopt;
    return std::string(lxw_strerror(rc));
  }

 private:
  lxw_workbook* wb_ = nullptr;
  std::map<std::pair<std::string, bool>, lxw_format*> formats_;
};

// Widths start at 8 characters per column. Numbers widen a column to their shown text plus 2,
// dates to 11, and texts to their length plus 1, capped at 60.
void WriteSheet(Workbook& wb, const Sheet& sheet, size_t columnCount) {
  lxw_worksheet* ws = workbook_add_worksheet(wb.Raw(), sheet.name.c_str());
  if (!ws) throw Error("Cannot add the sheet " + sheet.name);
  std::vector<size_t> widths(std::max<size_t>(columnCount, 1), 8);
  int frozenBelow = -1;
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    const SheetRow& row = sheet.rows[r];
    // If rows 1 and 2 are heads, frozenBelow ends as 3, keeping rows 0–2 in view.
    if (row.heads) frozenBelow = static_cast<int>(r) + 1;
    for (const auto& [col, c] : row.cells) {
      const auto rr = static_cast<lxw_row_t>(r);
      const auto cc = static_cast<lxw_col_t>(col);
      if (static_cast<size_t>(col) >= widths.size()) widths.resize(static_cast<size_t>(col) + 1, 8);
      size_t& width = widths[static_cast<size_t>(col)];
      if (c.number) {
        worksheet_write_number(ws, rr, cc, *c.number, wb.Format(c.format, c.bold));
        width = std::max(width, c.text.size() + 2);
      } else if (c.date) {
        // Dates are written at midnight; only year, month and day are carried.
        lxw_datetime dt = {c.date->Year(),
                           static_cast<uint8_t>(c.date->Month()),
                           static_cast<uint8_t>(c.date->Day()),
                           0,
                           0,
                           0};
        worksheet_write_datetime(ws, rr, cc, &dt, wb.Format(c.format, c.bold));
        width = std::max<size_t>(width, 11);
      } else {
        worksheet_write_string(ws, rr, cc, c.text.c_str(), c.bold ? wb.Format({}, true) : nullptr);
        // Long titles may run over the empty cells to their right.
        if (!row.heads && c.text.size() > 40) continue;
        width = std::max(width, std::min<size_t>(c.text.size() + 1, 60));
      }
    }
  }
  for (size_t i = 0; i < widths.size(); ++i)
    worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                         static_cast<double>(widths[i]), nullptr);
  // A sheet without head rows is not frozen.
  if (frozenBelow > 0) worksheet_freeze_panes(ws, static_cast<lxw_row_t>(frozenBelow), 0);
}

}  // namespace

// Date masks pass through unchanged. Other masks are converted section by section, with ';' kept
// even around empty sections, so ",0.00;(,0.00)" gives "#,##0.00;(#,##0.00)".
std::string XlsxNumberFormat(std::string_view mask) {
  if (mask.empty()) return "General";
  if (IsDateMask(mask)) return std::string(mask);
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t semi = mask.find(';', start);
    const std::string_view section =
        mask.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    if (!out.empty() || start > 0) out += ';';
    out += ConvertSection(section);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return out;
}

// Accepts optional outer parentheses, a minus before and/or after one dollar sign, and digits with
// commas allowed only after a first digit and before the point. Anything else gives nullopt. Each
// sign flips the result, so "(1,234.50)" gives -1234.5 with 2 decimals, while "(-5)" gives 5.
std::optional<double> ReadShownNumber(std::string_view text, int* decimals) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t.front() == '(' && t.back() == ')') {
    negative = true;
    t = t.substr(1, t.size() - 2);
  }
  if (!t.empty() && t.front() == '-') negative = !negative, t.erase(0, 1);
  if (!t.empty() && t.front() == '$') t.erase(0, 1);
  if (!t.empty() && t.front() == '-') negative = !negative, t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  std::string digits;
  // Counts digits after the point; it stays -1 until a point appears, so "12." reports 0 decimals.
  int dec = -1;
  bool any = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
      if (dec >= 0) ++dec;
    } else if (c == ',' && dec < 0 && any) {
      continue;
    } else if (c == '.' && dec < 0) {
      digits += c;
      dec = 0;
    } else {
      return std::nullopt;
    }
  }
  if (!any) return std::nullopt;
  if (decimals) *decimals = dec < 0 ? 0 : dec;
  const double v = std::strtod(digits.c_str(), nullptr);
  return negative ? -v : v;
}

// All sheets are built before any file is touched, so an error from the report engine leaves no
// file behind.
void WriteXlsxExport(const Report& report, const std::filesystem::path& file) {
  Builder builder(report);
  const std::vector<Sheet> sheets = builder.Build();
  // The temporary ".<name>.<pid>.tmp" sits in the target's folder so the final rename stays within
  // one directory.
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  const std::filesystem::path temp =
      dir / ("." + file.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  std::error_code ec;
  try {
    // If anything throws, the workbook's destructor closes the handle when leaving this scope, and
    // only then does the catch remove the temporary file.
    Workbook wb(temp);
    for (const Sheet& s : sheets) WriteSheet(wb, s, builder.Columns().size());
    if (auto failure = wb.Close())
      throw Error(Sprintf("Cannot write %s: %s", file.string(), *failure));
    std::filesystem::rename(temp, file, ec);
    if (ec) throw Error(Sprintf("Cannot write %s: %s", file.string(), ec.message()));
  } catch (...) {
    std::filesystem::remove(temp, ec);
    throw;
  }
}

}  // namespace mb::reports
