/*
 * Turns a report definition and its data rows into the ordered band instances that get printed,
 * with every element's text already resolved. The constructor first checks every field named by
 * elements, group keys and export columns, and checks each element's group level. It then
 * precomputes, for each group level and each row, the first and last row of that row's group. Body
 * walks the rows once: at each break it emits footers innermost first, then headers outermost
 * first, then the detail unless suppressed, and finally the summary. Resolve, CsvRow and PageBand
 * all go through one shared Context, which caches field indexes and sums; each of them sets the
 * Context's current row (and page) before evaluating anything.
 */
#include "reports/report_engine.h"

#include <map>
#include <tuple>
#include <unordered_map>

#include "core/errors.h"
#include "core/format.h"
#include "reports/report_format.h"

namespace mb::reports {

// Maps a band kind to its lowercase display name; a value outside the enumerators falls through to
// an empty string.
const char* BandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::PageHeader:
      return "page header";
    case BandKind::Title:
      return "title";
    case BandKind::ColumnHeader:
      return "column header";
    case BandKind::GroupHeader:
      return "group header";
    case BandKind::Detail:
      return "detail";
    case BandKind::GroupFooter:
      return "group footer";
    case BandKind::Summary:
      return "summary";
    case BandKind::PageFooter:
      return "page footer";
  }
  return "";
}

namespace {

// Returned by reference from FieldValue when no row is current, so it must outlive every call; a
// namespace-scope constant does.
const Value kNoValue;

// The search resumes after the inserted text, so a replacement can never be rescanned;
// "{page}/{page}" with "3" becomes "3/3".
void ReplaceAll(std::string& s, std::string_view from, const std::string& to) {
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

}  // namespace

// The RowContext of the engine, moved from row to row as bands are resolved. Sums are
// computed when first asked for and kept; running sums continue from the last row asked.
class ReportEngine::Context : public RowContext {
 public:
  // Built in the engine's initializer list. This works because report_ is declared before ctx_ and
  // is therefore already bound when Source() is read here.
  explicit Context(const ReportEngine& engine)
      : engine_(engine), source_(engine.report_.Source()) {}

  // Row -1 means no current row: field values are empty, sums are zero and group bounds are -1.
  // Page 0 is used outside pagination.
  int row = -1;
  int page = 0;

  int Row() const override { return row; }

  // Resolves a field name once and caches it, throwing the same "not found" Error as the startup
  // check. Callers invoke it before testing the row, so a missing field throws even when no row is
  // current.
  int Index(std::string_view field) const {
    auto it = fieldIndex_.find(std::string(field));
    if (it != fieldIndex_.end()) return it->second;
    const int i = source_.FieldIndex(field);
    if (i < 0) throw Error(Sprintf("Field '%s' not found in the report data", std::string(field)));
    fieldIndex_.emplace(std::string(field), i);
    return i;
  }

  const Value& FieldValue(std::string_view field) const override {
    const int i = Index(field);
    if (row < 0) return kNoValue;
    return source_.ValueAt(row, i);
  }

  std::string Parameter(std::string_view name) const override {
    return engine_.report_.Parameter(name);
  }

  int GroupCount() const override { return static_cast<int>(engine_.first_.size()); }

  // A level outside the groups (report scope) means the whole report: the first row is 0 and the
  // last row is RowCount()-1.
  int GroupFirstRow(int level) const override {
    if (row < 0) return -1;
    if (level < 0 || level >= GroupCount()) return 0;
    return engine_.first_[level][row];
  }

  int GroupLastRow(int level) const override {
    if (row < 0) return -1;
    if (level < 0 || level >= GroupCount()) return source_.RowCount() - 1;
    return engine_.last_[level][row];
  }

  // The cache key is (level, first row of the group instance, field), so a header and a footer of
  // the same group share one total. All negative levels collapse to -1. For example, a level-0
  // group spanning rows 4..7 with field index 2 is keyed (0,4,2) and rows 4 to 7 are added once.
  Money Sum(std::string_view field, int level) const override {
    const int f = Index(field);
    if (row < 0) return Money();
    const int first = GroupFirstRow(level), last = GroupLastRow(level);
    const auto key = std::make_tuple(level < 0 ? -1 : level, first, f);
    auto it = sums_.find(key);
    if (it != sums_.end()) return it->second;
    Money total;
    for (int r = first; r <= last; ++r) total += source_.ValueAt(r, f).AsMoney();
    sums_.emplace(key, total);
    return total;
  }

  // Extends the previous total from the last row added instead of rescanning. It restarts at the
  // group's first row when the group changes or when a row earlier than the last one is asked for.
  // For example, with a group starting at row 3: a call at row 5 sums rows 3..5, a call at row 6
  // adds only row 6, and a later call at row 4 restarts from 3.
  Money RunningSum(std::string_view field, int level) const override {
    const int f = Index(field);
    if (row < 0) return Money();
    const int first = GroupFirstRow(level);
    Running& run = running_[{level < 0 ? -1 : level, f}];
    if (run.first != first || run.through > row) {
      run.first = first;
      run.through = first - 1;
      run.sum = Money();
    }
    for (int r = run.through + 1; r <= row; ++r) run.sum += source_.ValueAt(r, f).AsMoney();
    run.through = row;
    return run.sum;
  }

  int PageNumber() const override { return page; }

 private:
  // Holds the total of rows first..through for one (level, field) pair.
  struct Running {
    int first = -1;
    int through = -1;
    Money sum;
  };
  const ReportEngine& engine_;
  const ReportSource& source_;
  // The caches are mutable because they are filled through the const RowContext overrides.
  mutable std::unordered_map<std::string, int> fieldIndex_;
  mutable std::map<std::tuple<int, int, int>, Money> sums_;
  mutable std::map<std::pair<int, int>, Running> running_;
};

// ctx_ must exist before ComputeGroups, which evaluates computed group keys through it. Either
// step may throw, which aborts construction.
ReportEngine::ReportEngine(const Report& report)
    : report_(report), ctx_(std::make_unique<Context>(*this)) {
  CheckFields();
  ComputeGroups();
}

ReportEngine::~ReportEngine() = default;

// Rejects element scopes at or beyond the group count; negative scopes (band or report) pass. Each
// group needs key fields or a computed key. Export columns with a compute function need no field.
void ReportEngine::CheckFields() const {
  const ReportDefinition& def = report_.Definition();
  const int groups = static_cast<int>(def.groups.size());
  auto need = [&](const std::string& field) {
    if (report_.Source().FieldIndex(field) < 0)
      throw Error(Sprintf("Field '%s' not found in the report data", field));
  };
  auto check = [&](const Band& band) {
    for (const Element& e : band.elements) {
      switch (e.kind) {
        case ElementKind::Field:
        case ElementKind::Sum:
        case ElementKind::RunningSum:
          need(e.text);
          break;
        default:
          break;
      }
      if (e.scope >= groups) throw Error(Sprintf("The report has no group level %d", e.scope));
    }
  };
  // Group headers and footers are checked in the group loop below.
  for (const Band* b :
       {&def.pageHeader, &def.title, &def.columnHeader, &def.detail, &def.summary, &def.pageFooter})
    check(*b);
  for (const GroupDef& g : def.groups) {
    if (g.keyFields.empty() && !g.key) throw Error("The group " + g.name + " has no key");
    for (const std::string& f : g.keyFields) need(f);
    check(g.header);
    check(g.footer);
  }
  for (const ExportColumn& c : def.exportColumns)
    if (!c.compute && !c.field.empty()) need(c.field);
}

// Sets the current row so the key function reads that row's fields.
Value ReportEngine::GroupKey(int level, int row) {
  ctx_->row = row;
  return report_.Definition().groups[level].key(*ctx_);
}

void ReportEngine::ComputeGroups() {
  const auto& groups = report_.Definition().groups;
  const int rows = report_.Source().RowCount();
  const int levels = static_cast<int>(groups.size());
  first_.assign(levels, std::vector<int>(rows));
  last_.assign(levels, std::vector<int>(rows));
  for (int level = 0; level < levels; ++level) {
    const GroupDef& g = groups[level];
    std::vector<int> keyIndexes;
    for (const std::string& f : g.keyFields) keyIndexes.push_back(report_.Source().FieldIndex(f));
    Value previousKey;
    for (int r = 0; r < rows; ++r) {
      // Row 0 always starts a group, and so does any row where the enclosing level starts one, so
      // an outer break forces every inner break.
      bool breaks = r == 0 || (level > 0 && first_[level - 1][r] == r);
      // A computed key is evaluated on every row, even rows that already break, so previousKey
      // always holds the preceding row's key.
      if (g.key) {
        Value k = GroupKey(level, r);
        if (r > 0 && Value::Compare(k, previousKey) != 0) breaks = true;
        previousKey = std::move(k);
      } else if (!breaks) {
        for (int f : keyIndexes)
          if (Value::Compare(report_.Source().ValueAt(r, f), report_.Source().ValueAt(r - 1, f)) !=
              0) {
            breaks = true;
            break;
          }
      }
      // With keys A,A,B the first rows become 0,0,2.
      first_[level][r] = breaks ? r : first_[level][r - 1];
    }
    // Filled backwards: a row is last when it is the final row or the next row starts a group. For
    // keys A,A,B the last rows become 1,1,2.
    for (int r = rows - 1; r >= 0; --r)
      last_[level][r] = (r == rows - 1 || first_[level][r + 1] == r + 1) ? r : last_[level][r + 1];
  }
  // Clears the row left behind by GroupKey.
  ctx_->row = -1;
}

// at() throws std::out_of_range for a bad level or row.
int ReportEngine::GroupFirstRow(int level, int row) const { return first_.at(level).at(row); }
int ReportEngine::GroupLastRow(int level, int row) const { return last_.at(level).at(row); }

// The date and time masks are fixed here rather than taken from the element's format.
std::string ReportEngine::SystemText(const Element& element, int page, int pageCount) const {
  std::string s = element.text;
  const DateTime at = report_.PrintedAt();
  ReplaceAll(s, "{page}", std::to_string(page));
  ReplaceAll(s, "{pages}", std::to_string(pageCount));
  ReplaceAll(s, "{date}", FormatDateTimeMask(at, "mm/dd/yyyy"));
  ReplaceAll(s, "{time}", FormatDateTimeMask(at, "hh:mm am/pm"));
  ReplaceAll(s, "{version}", report_.Version());
  ReplaceAll(s, "{title}", report_.Definition().name);
  return s;
}

// Sets the row and page before the band condition so the condition sees them. A false condition
// returns the instance with a null band, and callers test for that. Elements with kBandScope take
// the band's scope: a group band's own level, the innermost group for details, and the report
// otherwise.
BandInstance ReportEngine::Resolve(BandKind kind, const Band& band, int level, int row, int page,
                                   int pageCount) {
  BandInstance inst;
  inst.kind = kind;
  inst.level = level;
  inst.row = row;
  ctx_->row = row;
  ctx_->page = page;
  if (band.printWhen && !band.printWhen(*ctx_)) return inst;  // band stays null: not printed
  inst.band = &band;

  const int innermost = static_cast<int>(report_.Definition().groups.size()) - 1;
  int bandScope = kReportScope;
  if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) bandScope = level;
  if (kind == BandKind::Detail) bandScope = innermost;  // -1 (the report) without groups

  for (const Element& e : band.elements) {
    if (e.printWhen && !e.printWhen(*ctx_)) continue;
    ResolvedElement r;
    r.element = &e;
    const int scope = e.scope == kBandScope ? bandScope : e.scope;
    switch (e.kind) {
      case ElementKind::Text:
        r.text = e.text;
        break;
      case ElementKind::Parameter:
        r.text = report_.Parameter(e.text);
        break;
      case ElementKind::Field: {
        const Value& v = ctx_->FieldValue(e.text);
        r.text = FormatValue(v, e.format);
        r.numeric = IsNumeric(v);
        r.value = v;
        break;
      }
      case ElementKind::Sum:
        r.value = Value(ctx_->Sum(e.text, scope));
        r.text = FormatValue(r.value, e.format);
        r.numeric = true;
        break;
      case ElementKind::RunningSum:
        r.value = Value(ctx_->RunningSum(e.text, scope));
        r.text = FormatValue(r.value, e.format);
        r.numeric = true;
        break;
      case ElementKind::Count: {
        // For a group spanning rows 4..7 the count is 7-4+1 = 4. With no current row the count is
        // 0, and the default format is "0".
        const int64_t n = row < 0 ? 0 : ctx_->GroupLastRow(scope) - ctx_->GroupFirstRow(scope) + 1;
        r.value = Value(n);
        r.text = FormatValue(r.value, e.format.empty() ? "0" : e.format);
        r.numeric = true;
        break;
      }
      case ElementKind::Computed:
        r.text = e.compute ? e.compute(*ctx_) : std::string();
        break;
      case ElementKind::System:
        r.text = SystemText(e, page, pageCount);
        // Any text containing "{page" is flagged, covering both {page} and {pages}, so layout can
        // resolve it again once pages are known.
        r.system = e.text.find("{page") != std::string::npos;
        break;
      case ElementKind::Line:
      case ElementKind::Box:
        break;
    }
    inst.items.push_back(std::move(r));
  }
  return inst;
}

std::vector<BandInstance> ReportEngine::Body() {
  const ReportDefinition& def = report_.Definition();
  const int rows = report_.Source().RowCount();
  const int levels = static_cast<int>(def.groups.size());
  std::vector<BandInstance> out;
  // Skips empty bands and bands whose condition fails. The returned pointer is only valid until
  // the next push_back, so it is used immediately. Page values are 0 here; page elements are fixed
  // later.
  auto emit = [&](BandKind kind, const Band& band, int level, int row) -> BandInstance* {
    if (band.IsEmpty()) return nullptr;
    BandInstance inst = Resolve(kind, band, level, row, 0, 0);
    if (!inst.band) return nullptr;
    out.push_back(std::move(inst));
    return &out.back();
  };

  // The title reads the first row's fields when rows exist, and -1 otherwise.
  emit(BandKind::Title, def.title, -1, rows > 0 ? 0 : -1);
  // Each level's flag persists until that level's group reopens, so a suppressed outer group hides
  // the details of all its rows.
  std::vector<bool> suppressed(levels, false);
  for (int r = 0; r < rows; ++r) {
    // Because outer breaks force inner ones, every level from opens inward starts at this row;
    // opens == levels means no break.
    int opens = levels;  // the outermost level whose group starts at this row
    for (int level = 0; level < levels; ++level)
      if (first_[level][r] == r) {
        opens = level;
        break;
      }
    // Closing footers use the previous row so their fields and sums refer to the group that is
    // ending.
    if (r > 0)
      for (int level = levels - 1; level >= opens; --level)
        emit(BandKind::GroupFooter, def.groups[level].footer, level, r - 1);
    for (int level = opens; level < levels; ++level) {
      const GroupDef& g = def.groups[level];
      if (BandInstance* h = emit(BandKind::GroupHeader, g.header, level, r)) {
        h->newPageBefore = g.newPage;
        h->repeatOnNewPage = g.repeatHeader;
      } else if (g.newPage) {
        // A group without a header still starts its page: mark its first band.
        BandInstance marker;
        marker.kind = BandKind::GroupHeader;
        marker.level = level;
        marker.row = r;
        marker.newPageBefore = true;
        // The static empty band gives the marker a non-null band that outlives the returned
        // vector.
        static const Band kEmptyBand;
        marker.band = &kEmptyBand;
        out.push_back(std::move(marker));
      }
      // emit may have skipped Resolve for an empty header, so the row is set explicitly before the
      // suppression condition runs.
      ctx_->row = r;
      suppressed[level] = g.suppressDetail || (g.suppressDetailWhen && g.suppressDetailWhen(*ctx_));
    }
    bool hide = false;
    for (bool s : suppressed) hide = hide || s;
    if (!hide) emit(BandKind::Detail, def.detail, levels - 1, r);
  }
  // With no rows, no group footers print, and the summary gets row -1: zero sums and empty fields.
  if (rows > 0)
    for (int level = levels - 1; level >= 0; --level)
      emit(BandKind::GroupFooter, def.groups[level].footer, level, rows - 1);
  emit(BandKind::Summary, def.summary, -1, rows - 1);
  ctx_->row = -1;
  return out;
}

// The column order must match CsvRow: group key captions first, then export columns.
std::vector<std::string> ReportEngine::CsvHeader() const {
  std::vector<std::string> out;
  for (const GroupDef& g : report_.Definition().groups)
    if (!g.exportCaption.empty()) out.push_back(g.exportCaption);
  for (const ExportColumn& c : report_.Definition().exportColumns) out.push_back(c.caption);
  return out;
}

// A group's key column holds the computed key's plain text, or its key fields' plain texts joined
// by single spaces. Export columns prefer compute, then give an empty cell for no field, then a
// formatted value, then plain text.
std::vector<std::string> ReportEngine::CsvRow(int row) {
  const ReportDefinition& def = report_.Definition();
  std::vector<std::string> out;
  ctx_->row = row;
  ctx_->page = 0;
  for (size_t level = 0; level < def.groups.size(); ++level) {
    const GroupDef& g = def.groups[level];
    if (g.exportCaption.empty()) continue;
    if (g.key) {
      out.push_back(PlainText(g.key(*ctx_)));
    } else {
      std::string key;
      for (const std::string& f : g.keyFields) {
        if (!key.empty()) key += " ";
        key += PlainText(ctx_->FieldValue(f));
      }
      out.push_back(std::move(key));
    }
  }
  for (const ExportColumn& c : def.exportColumns) {
    if (c.compute) {
      out.push_back(c.compute(*ctx_));
    } else if (c.field.empty()) {
      out.emplace_back();
    } else if (!c.format.empty()) {
      out.push_back(FormatValue(ctx_->FieldValue(c.field), c.format));
    } else {
      out.push_back(PlainText(ctx_->FieldValue(c.field)));
    }
  }
  ctx_->row = -1;
  return out;
}

// Any kind other than PageHeader resolves the page footer band.
BandInstance ReportEngine::PageBand(BandKind kind, int row, int page, int pageCount) {
  const ReportDefinition& def = report_.Definition();
  const Band& band = kind == BandKind::PageHeader ? def.pageHeader : def.pageFooter;
  return Resolve(kind, band, -1, row, page, pageCount);
}

// Resolved with page 0 and pageCount 0.
BandInstance ReportEngine::ColumnHeader(int row) {
  return Resolve(BandKind::ColumnHeader, report_.Definition().columnHeader, -1, row, 0, 0);
}

}  // namespace mb::reports
