/*
 * Lays a report out on pages. Paginate runs a Paginator, which takes the body bands from the
 * report engine and places them in order, keeping the next free top in y_. It starts a new page
 * when a band does not fit and repeats the headers of the groups still open. Each band is prepared
 * once, its text wrapped or cut to its elements and its stretched height worked out, and cached in
 * prepared_. Page headers and footers are added after the body, when the page count and each
 * page's rows are known. Then page-number texts are filled in, pageFinished runs and the page
 * offset moves every item.
 */
#include "reports/report_layout.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"

namespace mb::reports {

namespace {

// Converts points to millimetres: 1 pt is 25.4 / 72, about 0.353 mm.
constexpr double kMmPerPt = 25.4 / 72.0;
// The default tab step is 12.7 mm.
constexpr double kDefaultTabMm = 12.7;
// Lets a width or height that meets its limit up to rounding still count as fitting.
constexpr double kEpsilon = 0.001;

// Byte offsets where UTF-8 characters start, plus the end.
std::vector<size_t> CharStarts(std::string_view s) {
  // A byte starts a character unless it has the form 10xxxxxx. Example: "aé", where é takes two
  // bytes, gives {0, 1, 3}. An empty string gives {0}, so the list is never empty.
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  out.push_back(s.size());
  return out;
}

// Empty pieces are kept: "a  b" split on ' ' gives "a", "" and "b", and an empty string gives one
// empty piece.
std::vector<std::string> SplitOn(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Line breaks (CR LF, LF, CR) become LF.
std::string NormalizeBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      // A CR followed directly by an LF counts once, so "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

double FixedMetrics::WidthMm(std::string_view text, const FontSpec& font) const {
  // Example: 10 characters at 10 pt are 10 * 10 * 0.5 * 0.353, about 17.6 mm wide. At 10 pt, lines
  // are 12 * 0.353, about 4.2 mm apart.
  return static_cast<double>(Utf8Length(text)) * font.sizePt * 0.5 * kMmPerPt;
}

double FixedMetrics::LineHeightMm(const FontSpec& font) const {
  return font.sizePt * 1.2 * kMmPerPt;
}

std::string FitText(std::string_view text, double widthMm, const FontSpec& font,
                    const TextMeasurer& measurer) {
  if (measurer.WidthMm(text, font) <= widthMm + kEpsilon) return std::string(text);
  const std::vector<size_t> starts = CharStarts(text);
  // Largest count of characters that fits.
  size_t lo = 0, hi = starts.size() - 1;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (measurer.WidthMm(text.substr(0, starts[mid]), font) <= widthMm + kEpsilon) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return std::string(text.substr(0, starts[lo]));
}

std::vector<std::string> WrapText(std::string_view text, double widthMm, const FontSpec& font,
                                  const TextMeasurer& measurer) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : SplitOn(NormalizeBreaks(text), '\n')) {
    // A paragraph with tabs is kept whole because Paginator places its pieces at tab stops. A
    // paragraph that fits is kept as it is.
    if (paragraph.find('\t') != std::string::npos ||
        measurer.WidthMm(paragraph, font) <= widthMm + kEpsilon) {
      lines.push_back(paragraph);
      continue;
    }
    std::string current;
    // Words are filled in greedily. Example at 10 pt with FixedMetrics and a 20 mm width (11
    // characters): "alpha beta gamma" gives "alpha beta" and "gamma". Runs of spaces give empty
    // words, which keep their spaces in the line.
    for (const std::string& word : SplitOn(paragraph, ' ')) {
      const std::string candidate = current.empty() ? word : current + " " + word;
      if (measurer.WidthMm(candidate, font) <= widthMm + kEpsilon) {
        current = candidate;
        continue;
      }
      if (!current.empty()) lines.push_back(current);
      current = word;
      // A word wider than the line is broken between characters.
      while (measurer.WidthMm(current, font) > widthMm + kEpsilon) {
        std::string piece = FitText(current, widthMm, font, measurer);
        // When not even one character fits, one character is taken anyway, so current always gets
        // shorter and the loop ends.
        if (piece.empty()) piece = current.substr(0, CharStarts(current)[1]);
        lines.push_back(piece);
        current.erase(0, piece.size());
      }
    }
    // The rest of the paragraph is always pushed, even when it is empty.
    lines.push_back(current);
  }
  return lines;
}

namespace {

// A band instance with its text broken into lines and its height known.
struct Prepared {
  // Null until the entry is prepared. Prep uses this to tell a cached entry from an empty one.
  const BandInstance* inst = nullptr;
  double height = 0;
  std::vector<std::vector<std::string>> lines;  // per item
};

class Paginator {
 public:
  // Keeps references to the report, its definition, its page setup and the measurer, so all of
  // them must outlive the Paginator.
  Paginator(const Report& report, const TextMeasurer& measurer)
      : report_(report),
        def_(report.Definition()),
        page_(def_.page),
        m_(measurer),
        engine_(report) {}

  LaidOutReport Run() {
    body_ = engine_.Body();
    out_.name = def_.name;
    out_.widthMm = page_.widthMm;
    out_.heightMm = page_.heightMm;
    StartPage();
    const int levels = static_cast<int>(def_.groups.size());
    // open_ gets one slot per group level and prepared_ one per body band. Neither is resized
    // later, so references handed out by Prep stay valid.
    open_.assign(levels, -1);
    prepared_.assign(body_.size(), {});
    for (size_t i = 0; i < body_.size(); ++i) PlaceBody(i);
    // Page bands come after the body because they need the page count and each page's first and
    // last row. Page-number texts are filled next, and pageFinished sees the pages before the
    // offset is applied.
    AddPageBands();
    ResolvePageNumbers();
    if (def_.pageFinished)
      for (LaidOutPage& page : out_.pages)
        def_.pageFinished(page, static_cast<int>(out_.pages.size()));
    ApplyOffset();
    return std::move(out_);
  }

 private:
  const Prepared& Prep(size_t index) {
    Prepared& p = prepared_[index];
    // Prepares a band on first use and returns the cached entry afterwards.
    if (!p.inst) p = Prepare(body_[index]);
    return p;
  }

  Prepared Prepare(const BandInstance& inst) const {
    Prepared p;
    p.inst = &inst;
    // A band instance without a band starts at height 0.
    p.height = inst.band ? inst.band->height : 0;
    for (const ResolvedElement& r : inst.items) {
      const Element& e = *r.element;
      std::vector<std::string> lines;
      if (e.kind == ElementKind::Line || e.kind == ElementKind::Box) {
        // Lines and boxes get an empty list, so index k in lines still matches inst.items[k].
        p.lines.push_back(std::move(lines));
        continue;
      }
      const double lh = m_.LineHeightMm(e.font);
      if (e.multiLine) {
        lines = WrapText(r.text, e.rect.width, e.font, m_);
        if (e.stretch) {
          // A stretching element grows the band to its top plus its lines plus the space the
          // design leaves below it. Example: band 10 mm, element top 2 and bottom 7 (3 mm below),
          // four lines of 4.2 mm: 2 + 16.8 + 3 = 21.8 mm.
          const double below = std::max(0.0, p.inst->band->height - e.rect.Bottom());
          p.height =
              std::max(p.height, e.rect.top + static_cast<double>(lines.size()) * lh + below);
        } else {
          // A fixed element keeps only the lines its height holds, and at least one: 5 mm at 4.2
          // mm per line keeps 1.
          const size_t fit =
              std::max<size_t>(1, static_cast<size_t>((e.rect.height + kEpsilon) / lh));
          if (lines.size() > fit) lines.resize(fit);
        }
      } else {
        std::string text = NormalizeBreaks(r.text);
        std::replace(text.begin(), text.end(), '\n', ' ');
        // Numeric texts, system texts and text with tabs are not cut to the width. System items
        // get their final text later, in ResolvePageNumbers.
        if (!r.numeric && !r.system && e.tabStops.empty() && text.find('\t') == std::string::npos)
          text = FitText(text, e.rect.width, e.font, m_);
        lines.push_back(std::move(text));
      }
      p.lines.push_back(std::move(lines));
    }
    return p;
  }

  double BodyBottom() const {
    return page_.heightMm - page_.bottomMm -
           (def_.pageFooter.IsEmpty() ? 0 : def_.pageFooter.height);
  }

  bool HeaderOnPage(int number) const {
    return !def_.pageHeader.IsEmpty() && (number > 1 || def_.pageHeaderOnFirstPage);
  }

  void StartPage() {
    LaidOutPage page;
    page.number = static_cast<int>(out_.pages.size()) + 1;
    out_.pages.push_back(std::move(page));
    firstRow_.push_back(-1);
    lastRow_.push_back(-1);
    // Room for the page header is kept now, although AddPageBands places the header itself.
    y_ = page_.topMm + (HeaderOnPage(out_.pages.back().number) ? def_.pageHeader.height : 0);
    columnHeaderPlaced_ = false;
    pageHasBody_ = false;
    pageHasRows_ = false;
  }

  static bool NeedsColumnHeader(BandKind kind) { return kind != BandKind::Title; }

  double ColumnHeaderHeight() const {
    return def_.columnHeader.IsEmpty() ? 0 : def_.columnHeader.height;
  }

  // The levels whose headers are repeated above a band on a new page.
  int RepeatThrough(const BandInstance& inst) const {
    // A group header repeats only the levels outside it, since it is about to print its own. A
    // footer also repeats the group it closes, and a detail repeats every level. A result of -1
    // means no repeats.
    switch (inst.kind) {
      case BandKind::GroupHeader:
        return inst.level - 1;
      case BandKind::GroupFooter:
        return inst.level;
      case BandKind::Detail:
        return static_cast<int>(open_.size()) - 1;
      default:
        return -1;
    }
  }

  double RepeatHeight(int through) {
    double h = 0;
    for (int l = 0; l <= through; ++l)
      if (open_[l] >= 0 && body_[open_[l]].repeatOnNewPage) h += Prep(open_[l]).height;
    return h;
  }

  void PlaceColumnHeaderIfNeeded(int row) {
    if (columnHeaderPlaced_ || def_.columnHeader.IsEmpty()) return;
    // The flag is set before the band check, so a column header the engine gives no band for is
    // not asked for again on this page.
    columnHeaderPlaced_ = true;
    BandInstance ch = engine_.ColumnHeader(row);
    if (!ch.band) return;
    // Not cached, because each page's column header is prepared for the row it comes before.
    const Prepared p = Prepare(ch);
    Place(p, y_);
    y_ += p.height;
  }

  void PlaceRepeats(int through, int row) {
    for (int l = 0; l <= through; ++l) {
      if (open_[l] < 0 || !body_[open_[l]].repeatOnNewPage) continue;
      const Prepared& p = Prep(open_[l]);
      // A repeated header with no height and no items is skipped, so it does not pull in the
      // column header.
      if (p.height <= 0 && p.inst->items.empty()) continue;
      // The column header goes first, so the repeated headers come below it, outermost first.
      PlaceColumnHeaderIfNeeded(row);
      Place(p, y_);
      y_ += p.height;
    }
  }

  void PlaceBody(size_t index) {
    const BandInstance& inst = body_[index];
    const Prepared& prep = Prep(index);
    const bool columnHead = NeedsColumnHeader(inst.kind);

    // A page that holds no detail, footer or summary yet is kept, so a group's newPage does not
    // split it from the headers placed just before it.
    if (inst.newPageBefore && pageHasRows_) NewPage(inst);

    // The height that must fit: the band, the headers it carries along, the column header
    // when it is still to come.
    double need = prep.height;
    // A group header carries the following bands along while they are headers, up to and including
    // the first band that is not, or a header with newPageBefore. Example: header 6, sub-header 5
    // and detail 4 need 15 mm. If that chain exceeds a fresh page's body, only the band's own
    // height counts, since the chain could never fit.
    if (inst.kind == BandKind::GroupHeader) {
      for (size_t j = index + 1; j < body_.size(); ++j) {
        need += Prep(j).height;
        if (body_[j].kind != BandKind::GroupHeader || body_[j].newPageBefore) break;
      }
      const double room = BodyBottom() - page_.topMm - ColumnHeaderHeight();
      if (need > room) need = prep.height;
    }
    if (columnHead && !columnHeaderPlaced_) need += ColumnHeaderHeight();
    // A new page starts only when this page already has body bands, so a band too tall for an
    // empty page is placed anyway and cut by Place.
    if (y_ + need > BodyBottom() + kEpsilon && pageHasBody_) NewPage(inst);

    if (columnHead) PlaceColumnHeaderIfNeeded(inst.row);
    Place(prep, y_);
    y_ += prep.height;
    pageHasBody_ = true;
    if (inst.kind == BandKind::Detail || inst.kind == BandKind::GroupFooter ||
        inst.kind == BandKind::Summary)
      pageHasRows_ = true;
    // The rows on each page are tracked for its page header and footer. A band with row -1 leaves
    // them unchanged.
    if (inst.row >= 0) {
      if (firstRow_.back() < 0) firstRow_.back() = inst.row;
      lastRow_.back() = inst.row;
    }
    // A header opens its level and closes the deeper ones. A footer closes its own level and every
    // deeper one.
    if (inst.kind == BandKind::GroupHeader) {
      open_[inst.level] = static_cast<int>(index);
      for (size_t l = inst.level + 1; l < open_.size(); ++l) open_[l] = -1;
    } else if (inst.kind == BandKind::GroupFooter) {
      for (size_t l = inst.level; l < open_.size(); ++l) open_[l] = -1;
    }
  }

  void NewPage(const BandInstance& next) {
    StartPage();
    const int through = RepeatThrough(next);
    // Which headers repeat depends on the band that caused the break.
    if (through >= 0) PlaceRepeats(through, next.row);
  }

  void Place(const Prepared& p, double top) {
    LaidOutPage& page = out_.pages.back();
    const double left = page_.leftMm;
    // Text lines below the paper's bottom margin are dropped, except each element's first line.
    const double bottomLimit = page_.heightMm - page_.bottomMm;
    for (size_t k = 0; k < p.inst->items.size(); ++k) {
      const ResolvedElement& r = p.inst->items[k];
      const Element& e = *r.element;
      PlacedItem base;
      base.band = p.inst->kind;
      base.level = p.inst->level;
      base.row = p.inst->row;
      base.name = e.name;
      base.font = e.font;
      base.align = e.align;
      if (e.kind == ElementKind::Line || e.kind == ElementKind::Box) {
        base.kind = e.kind == ElementKind::Line ? ItemKind::Line : ItemKind::Box;
        base.rect = {left + e.rect.left, top + e.rect.top, e.rect.width, e.rect.height};
        base.lineWidthPt = e.lineWidthPt;
        page.items.push_back(std::move(base));
        continue;
      }
      const double lh = m_.LineHeightMm(e.font);
      const auto& lines = p.lines[k];
      for (size_t n = 0; n < lines.size(); ++n) {
        const double y = top + e.rect.top + static_cast<double>(n) * lh;
        if (n > 0 && y + lh > bottomLimit + kEpsilon) break;  // cut at the paper's margin
        // Empty lines print nothing but still take their line's space.
        if (lines[n].empty()) continue;
        if (lines[n].find('\t') != std::string::npos) {
          PlaceTabbed(base, lines[n], left + e.rect.left, y, lh, e);
          continue;
        }
        PlacedItem item = base;
        item.kind = ItemKind::Text;
        item.rect = {left + e.rect.left, y, e.rect.width, lh};
        item.text = lines[n];
        // Records the page index and the index the item is about to take, so ResolvePageNumbers
        // can rewrite its text. Later pushes only append, so that index stays valid.
        if (r.system) systemItems_.push_back({out_.pages.size() - 1, page.items.size(), &e});
        page.items.push_back(std::move(item));
      }
    }
  }

  // A line with tabs: each piece starts at the next tab stop after the text before it.
  void PlaceTabbed(const PlacedItem& base, const std::string& line, double x0, double y, double lh,
                   const Element& e) {
    LaidOutPage& page = out_.pages.back();
    double pen = 0;
    bool firstPiece = true;
    for (const std::string& piece : SplitOn(line, '\t')) {
      if (!firstPiece) {
        // Each piece after a tab starts at the first tab stop beyond the pen, or else at the next
        // multiple of 12.7 mm. Example without stops: pen 5 goes to 12.7, and pen 12.7 goes to
        // 25.4. Empty pieces still move the pen, so two tabs in a row skip a stop.
        double stop = -1;
        for (double s : e.tabStops)
          if (s > pen + kEpsilon) {
            stop = s;
            break;
          }
        if (stop < 0) stop = (std::floor(pen / kDefaultTabMm) + 1) * kDefaultTabMm;
        pen = stop;
      }
      firstPiece = false;
      const double w = m_.WidthMm(piece, e.font);
      if (!piece.empty()) {
        PlacedItem item = base;
        item.kind = ItemKind::Text;
        // Pieces are always left aligned at their stop, whatever the element's alignment.
        item.align = Align::Left;
        item.rect = {x0 + pen, y, w, lh};
        item.text = piece;
        page.items.push_back(std::move(item));
      }
      pen += w;
    }
  }

  void AddPageBands() {
    const int count = static_cast<int>(out_.pages.size());
    for (int i = 0; i < count; ++i) {
      const int number = i + 1;
      LaidOutPage& page = out_.pages[i];
      // A page without rows takes the last row of the page before it, and its last row falls back
      // to its first row.
      const int firstRow = firstRow_[i] >= 0 ? firstRow_[i] : (i > 0 ? lastRow_[i - 1] : -1);
      const int lastRow = lastRow_[i] >= 0 ? lastRow_[i] : firstRow;
      std::vector<PlacedItem> items;
      if (HeaderOnPage(number)) {
        BandInstance h = engine_.PageBand(BandKind::PageHeader, firstRow, number, count);
        if (h.band) PlaceOn(items, Prepare(h), page_.topMm);
      }
      if (!def_.pageFooter.IsEmpty()) {
        BandInstance f = engine_.PageBand(BandKind::PageFooter, lastRow, number, count);
        if (f.band)
          PlaceOn(items, Prepare(f), page_.heightMm - page_.bottomMm - def_.pageFooter.height);
      }
      // Page-band items are appended after the body items, so the indices held in systemItems_
      // still point at the same items.
      page.items.insert(page.items.end(), std::make_move_iterator(items.begin()),
                        std::make_move_iterator(items.end()));
    }
  }

  // Places a page band's items into a list (page bands never stretch).
  void PlaceOn(std::vector<PlacedItem>& items, const Prepared& p, double top) {
    // Place writes to the last page, so a blank page is swapped in to collect the band's items and
    // the real page is swapped back. This works whichever page is being filled.
    LaidOutPage scratch;
    std::swap(scratch, out_.pages.back());
    const size_t systemBefore = systemItems_.size();
    Place(p, top);
    systemItems_.resize(systemBefore);  // page bands were resolved with their numbers
    std::swap(scratch, out_.pages.back());
    for (auto& item : scratch.items) items.push_back(std::move(item));
  }

  void ResolvePageNumbers() {
    const int count = static_cast<int>(out_.pages.size());
    for (const auto& s : systemItems_) {
      PlacedItem& item = out_.pages[s.page].items[s.item];
      // SystemText gets the page's number counted from 1 and the final page count.
      item.text = engine_.SystemText(*s.element, static_cast<int>(s.page) + 1, count);
    }
  }

  void ApplyOffset() {
    // Every item, page bands included, is shifted by the offset.
    if (page_.offsetXMm == 0 && page_.offsetYMm == 0) return;
    for (auto& page : out_.pages)
      for (auto& item : page.items) {
        item.rect.left += page_.offsetXMm;
        item.rect.top += page_.offsetYMm;
      }
  }

  struct SystemItem {
    size_t page;
    size_t item;
    const Element* element;
  };

  const Report& report_;
  const ReportDefinition& def_;
  const PageSetup& page_;
  const TextMeasurer& m_;
  ReportEngine engine_;
  std::vector<BandInstance> body_;
  std::vector<Prepared> prepared_;
  LaidOutReport out_;
  // One entry per page, pushed in StartPage: the first and last row placed on that page, or -1
  // when none was.
  std::vector<int> firstRow_, lastRow_;
  std::vector<int> open_;  // per level: the body index of the open group's header, or -1
  std::vector<SystemItem> systemItems_;
  // Top of the next band in mm from the paper's top edge, before the offset.
  double y_ = 0;
  bool columnHeaderPlaced_ = false;
  // pageHasBody_ is set by any body band placed on the page. pageHasRows_ is set only by details,
  // group footers and summaries.
  bool pageHasBody_ = false;
  bool pageHasRows_ = false;
};

}  // namespace

LaidOutReport Paginate(const Report& report, const TextMeasurer& measurer) {
  // Each call uses a fresh Paginator, so no layout state carries over between calls.
  return Paginator(report, measurer).Run();
}

}  // namespace mb::reports
