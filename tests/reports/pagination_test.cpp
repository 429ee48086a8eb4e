// Pagination checked on the laid-out pages: repeated column heads and group headers,
// subtotals on every level, bands kept whole, forms placed in millimetres.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "report_test_support.h"
#include "reports/report.h"
#include "reports/report_layout.h"

namespace mb::test {
namespace {

using namespace reports;
using store::FieldType;

// Three funds, four departments each, three accounts each, 8 to 14 lines per account.
std::shared_ptr<store::MemTable> ThreeLevelRows() {
  std::vector<std::vector<Value>> rows;
  int line = 0;
  for (int f = 1; f <= 3; ++f)
    for (int d = 1; d <= 4; ++d)
      for (int a = 1; a <= 3; ++a) {
        // Lines per account are 8 plus a remainder in 0..6, so 8 to 14. For example, f=1, d=1, a=1
        // gives 8 + (7 + 5 + 3) % 7 = 8 + 1 = 9 lines.
        const int lines = 8 + (f * 7 + d * 5 + a * 3) % 7;
        for (int k = 0; k < lines; ++k, ++line) {
          // The remainder lies in 0..200000, so amounts run from -60000 to 140000 cents and
          // subtotals mix signs.
          const int64_t cents = ((line * 7919) % 200001) - 60000;  // some negative
          rows.push_back({Value("F" + std::to_string(f)), Value("D" + std::to_string(d)),
                          Value("A" + std::to_string(a)), Value(int64_t{line}),
                          Value(Money::FromCents(cents))});
        }
      }
  // The column order matters: the tests read Fund, Dept, Account and Amount by index 0, 1, 2 and
  // 4.
  return MakeTable({{"Fund", FieldType::Text, 5},
                    {"Dept", FieldType::Text, 5},
                    {"Account", FieldType::Text, 5},
                    {"Line", FieldType::Integer},
                    {"Amount", FieldType::Money}},
                   rows);
}

ReportDefinition ThreeLevelLayout() {
  ReportDefinition def;
  def.name = "Three Levels";
  def.page = PageSetup::Letter();
  ColumnSet cols;
  // One column list drives the column-header band, the detail band and the sums under the columns.
  // The tests find the heading as "head:Amount" and the detail cells as "Amount".
  cols.Add({"Line", "Line", 20, Align::Right}).Add({"Amount", "Amount", 30, Align::Right, ",0.00"});
  def.pageHeader.height = 8;
  def.pageHeader.Add(TextAt("Three Levels", {0, 0, 100, 5}));
  def.title.height = 10;
  def.title.Add(TextAt("Title", {0, 0, 100, 6}));
  def.columnHeader = cols.HeaderBand(FontSpec{"Sans", 9, true}, 6);
  def.detail = cols.DetailBand({}, 4.5);
  const char* levels[] = {"Fund", "Dept", "Account"};
  // One group per level, from outer to inner. Each header and footer element is named after its
  // level so the checks can find it on a page, and each footer sums Amount under the column.
  for (int l = 0; l < 3; ++l) {
    GroupDef g;
    g.name = levels[l];
    g.keyFields = {levels[l]};
    g.header.height = 6;
    Element h = FieldAt(levels[l], {0, 0, 60, 5});
    h.name = std::string("head:") + levels[l];
    g.header.Add(h);
    g.footer.height = 6;
    Element sum = cols.SumUnder("Amount", 0.5, 5, FontSpec{"Sans", 9, true});
    sum.name = std::string("total:") + levels[l];
    g.footer.Add(sum);
    def.AddGroup(std::move(g));
  }
  def.summary.height = 8;
  // kReportScope sets the summary total's scope to the whole report; the test compares it with the
  // sum of every row.
  Element grand = cols.SumUnder("Amount", 1, 5, FontSpec{"Sans", 9, true}, {}, kReportScope);
  grand.name = "grand";
  def.summary.Add(grand);
  def.pageFooter.height = 6;
  // The page count in this text can only be known once pagination ends; the test checks it on
  // every page against the final number of pages.
  Element page = SystemAt("Page {page} of {pages}", {0, 1, 100, 4});
  page.name = "pageNo";
  def.pageFooter.Add(page);
  return def;
}

// Reads a printed total back as Money. A failed parse is reported with its text and yields zero,
// so the comparison that follows fails instead of dereferencing an empty optional.
Money Parsed(const std::string& text) {
  auto m = Money::Parse(text);
  EXPECT_TRUE(m.has_value()) << text;
  return m.value_or(Money());
}

TEST(Pagination, ThreeGroupLevelsRepeatHeadsAndTotalEveryLevel) {
  auto table = ThreeLevelRows();
  const int rows = table->RecordCount();
  // More than 300 rows spread over several pages; after Paginate the test further requires at
  // least five pages.
  ASSERT_GT(rows, 300);
  Report report(ThreeLevelLayout(), table);
  const LaidOutReport out = Paginate(report, FixedMetrics());
  ASSERT_GT(out.pages.size(), 4u);

  // Independent sums per group at each level, keyed by the group's key text.
  std::map<std::string, Money> expected[3];
  Money grand;
  auto keyOf = [&](int row, int level) {
    std::string k;
    for (int l = 0; l <= level; ++l) k += table->ValueAt(row, l).AsString() + "/";
    return k;
  };
  for (int r = 0; r < rows; ++r) {
    const Money m = table->ValueAt(r, 4).AsMoney();
    for (int l = 0; l < 3; ++l) expected[l][keyOf(r, l)] += m;
    grand += m;
  }

  const PageSetup page = PageSetup::Letter();
  // This is the lowest point a body band may reach: the page height, less the bottom margin and
  // the 6 mm height given to the page footer band.
  const double bodyBottom = page.heightMm - page.bottomMm - 6;
  std::set<int> detailRows;
  std::map<std::string, int> footersSeen[3];
  const char* levels[] = {"Fund", "Dept", "Account"};
  for (const LaidOutPage& p : out.pages) {
    SCOPED_TRACE("page " + std::to_string(p.number));
    // Column heads on every page, above every other body band of the page.
    const auto heads = ItemsNamed(p, "head:Amount");
    ASSERT_EQ(heads.size(), 1u);
    for (const PlacedItem& item : p.items) {
      if (item.band == BandKind::GroupHeader || item.band == BandKind::Detail ||
          item.band == BandKind::GroupFooter || item.band == BandKind::Summary) {
        // Every body band must sit below the column heading, so the heading is repeated at each
        // page's top before any group or detail band.
        EXPECT_GT(item.rect.top, heads[0]->rect.top);
      }
      if (item.band != BandKind::PageFooter) {
        // The small tolerance absorbs rounding in the summed band heights.
        EXPECT_LE(item.rect.top + item.rect.height, bodyBottom + 0.001) << item.text;
      }
    }
    // The first detail line of the page sits under the headers of all its groups.
    const auto amounts = ItemsNamed(p, "Amount");
    // For the first detail line on each page, every level's header with the same key must appear
    // above it. A group that continues onto a new page therefore has its headers printed again.
    if (!amounts.empty()) {
      const int first = amounts.front()->row;
      for (int l = 0; l < 3; ++l) {
        const auto hs = ItemsNamed(p, std::string("head:") + levels[l]);
        const bool found = std::any_of(hs.begin(), hs.end(), [&](const PlacedItem* h) {
          return keyOf(h->row, l) == keyOf(first, l) && h->rect.top < amounts.front()->rect.top;
        });
        EXPECT_TRUE(found) << "level " << l << " header missing above row " << first;
      }
    }
    // An insert returning false would mean a row printed twice. Together with the size check after
    // the loop, this proves each row prints exactly once.
    for (const PlacedItem* a : amounts) EXPECT_TRUE(detailRows.insert(a->row).second);
    // Every subtotal is the sum of its group.
    for (int l = 0; l < 3; ++l)
      for (const PlacedItem* t : ItemsNamed(p, std::string("total:") + levels[l])) {
        // keyOf on the footer's row must give its group's key, so the printed total can be matched
        // to the independent sum.
        const std::string key = keyOf(t->row, l);
        EXPECT_EQ(Parsed(t->text), expected[l][key]) << key;
        ++footersSeen[l][key];
      }
    // A page never ends with a group heading.
    const PlacedItem* last = nullptr;
    // Finds the lowest body item on the page, ignoring the page header and footer; >= lets a later
    // item at the same top take over.
    for (const PlacedItem& item : p.items)
      if (item.band != BandKind::PageFooter && item.band != BandKind::PageHeader &&
          (!last || item.rect.top >= last->rect.top))
        last = &item;
    ASSERT_NE(last, nullptr);
    // A group header must not close a page without any of the lines it heads.
    EXPECT_NE(last->band, BandKind::GroupHeader);
    const auto pageNo = ItemsNamed(p, "pageNo");
    ASSERT_EQ(pageNo.size(), 1u);
    EXPECT_EQ(pageNo[0]->text,
              "Page " + std::to_string(p.number) + " of " + std::to_string(out.pages.size()));
  }
  EXPECT_EQ(static_cast<int>(detailRows.size()), rows);
  for (int l = 0; l < 3; ++l) {
    EXPECT_EQ(footersSeen[l].size(), expected[l].size()) << levels[l];
    // Each group's footer prints exactly once, and never again on a continuation page.
    for (const auto& [key, n] : footersSeen[l]) EXPECT_EQ(n, 1) << key;
  }
  const auto grandItems = ItemsNamed(out.pages.back(), "grand");
  ASSERT_EQ(grandItems.size(), 1u);
  EXPECT_EQ(Parsed(grandItems[0]->text), grand);
  // Some group continued onto a page where its header was repeated.
  int repeats = 0;
  for (const LaidOutPage& p : out.pages)
    for (const PlacedItem* h : ItemsNamed(p, "head:Account"))
      if (p.number > 1 && h->row != ItemsNamed(p, "Amount").front()->row) ++repeats;
  EXPECT_GT(repeats, 0);
}

TEST(Pagination, GroupsOnNewPagesAndSuppressedDetail) {
  auto table = ThreeLevelRows();
  ReportDefinition def = ThreeLevelLayout();
  // newPage on the outer group starts each fund on a fresh page. The checks below expect F1 on
  // page 1 after the title, and each page that opens a fund to hold detail of that fund only.
  def.groups[0].newPage = true;
  // Department D2 prints its totals only.
  def.groups[1].suppressDetailWhen = [](const RowContext& c) { return c.Text("Dept") == "D2"; };
  Report report(def, table);
  const LaidOutReport out = Paginate(report, FixedMetrics());
  std::map<std::string, int> firstPageOfFund;
  for (const LaidOutPage& p : out.pages) {
    for (const PlacedItem* a : ItemsNamed(p, "Amount"))
      EXPECT_NE(table->ValueAt(a->row, 1).AsString(), "D2");
    for (const PlacedItem* h : ItemsNamed(p, "head:Fund")) {
      const std::string fund = table->ValueAt(h->row, 0).AsString();
      if (!firstPageOfFund.count(fund)) firstPageOfFund[fund] = p.number;
    }
  }
  ASSERT_EQ(firstPageOfFund.size(), 3u);
  // The first fund follows the title on page 1; each other fund opens a page of its own.
  EXPECT_EQ(firstPageOfFund["F1"], 1);
  for (const auto& [fund, number] : firstPageOfFund) {
    // pages is indexed from zero while page numbers start at 1.
    const LaidOutPage& p = out.pages[number - 1];
    for (const PlacedItem& item : p.items)
      if (item.band == BandKind::Detail) {
        EXPECT_EQ(table->ValueAt(item.row, 0).AsString(), fund);
      }
  }
  // The suppressed department still counts in its fund's total.
  Money f1;
  // F1's expected total is summed over all of its rows, D2 included, so the comparison shows the
  // suppressed rows still count.
  for (int r = 0; r < table->RecordCount(); ++r)
    if (table->ValueAt(r, 0).AsString() == "F1") f1 += table->ValueAt(r, 4).AsMoney();
  bool checked = false;
  for (const LaidOutPage& p : out.pages)
    for (const PlacedItem* t : ItemsNamed(p, "total:Fund"))
      if (table->ValueAt(t->row, 0).AsString() == "F1") {
        EXPECT_EQ(*Money::Parse(t->text), f1);
        checked = true;
      }
  EXPECT_TRUE(checked);
}

// A total shown on every line, then kept only where the page ends a group's part or the
// group ends: what a page hook can do once the page breaks are known.
TEST(Pagination, PagesGoThroughTheHookOnceTheBreaksAreKnown) {
  auto table = ThreeLevelRows();
  ReportDefinition def = ThreeLevelLayout();
  Element running;
  running.kind = ElementKind::RunningSum;
  running.name = "running";
  running.text = "Amount";
  running.rect = {60, 0, 30, 4};
  // Scope 2 ties the running sum to the Account group, the third one added.
  running.scope = 2;
  def.detail.Add(running);
  int calls = 0;
  // Called once per page after the breaks are known, with the total page count, and allowed to
  // rewrite the page's items. Here it drops a running-sum item when the next row's running item,
  // in the same account, sits later on the same page. Only the last total of each account's run on
  // that page survives.
  def.pageFinished = [&](LaidOutPage& page, int pageCount) {
    ++calls;
    EXPECT_GE(pageCount, page.number);
    std::vector<PlacedItem> kept;
    for (size_t i = 0; i < page.items.size(); ++i) {
      const PlacedItem& item = page.items[i];
      if (item.name == "running") {
        bool laterOnPage = false;
        // The same-group test compares only column 2, the account key, not fund or department.
        for (size_t j = i + 1; j < page.items.size(); ++j)
          if (page.items[j].name == "running" && page.items[j].row == item.row + 1 &&
              table->ValueAt(item.row + 1, 2) == table->ValueAt(item.row, 2))
            laterOnPage = true;
        if (laterOnPage) continue;
      }
      kept.push_back(item);
    }
    page.items = std::move(kept);
  };
  Report report(def, table);
  const LaidOutReport out = Paginate(report, FixedMetrics());
  EXPECT_EQ(calls, static_cast<int>(out.pages.size()));
  int shown = 0, splits = 0;
  for (const LaidOutPage& p : out.pages)
    for (const PlacedItem* r : ItemsNamed(p, "running")) {
      ++shown;
      // A surviving total either ends its account, as the last row overall or before a change of
      // account or department, or marks a page break inside the account, counted as a split.
      const bool groupEnds = r->row + 1 == table->RecordCount() ||
                             !(table->ValueAt(r->row + 1, 2) == table->ValueAt(r->row, 2)) ||
                             !(table->ValueAt(r->row + 1, 1) == table->ValueAt(r->row, 1));
      if (!groupEnds) ++splits;  // the page broke inside the group
    }
  // 3 funds × 4 departments × 3 accounts gives 36 account groups, each ending exactly once.
  EXPECT_EQ(shown - splits, 36);  // one per account group
  EXPECT_GT(splits, 0);
}

TEST(Pagination, FormsArePlacedInMillimetresWithTheAlignmentOffset) {
  auto table = MakeTable(
      {{"Payee", FieldType::Text, 40}, {"Amount", FieldType::Money}, {"Stub", FieldType::Memo}},
      {{Value("Acme Supply"), Value(Money::FromCents(123450)),
        Value("INV-1\t100.00\tINV-2\t23.45\nINV-3\t1,111.05")},
       {Value("Bright Paper"), Value(Money::FromCents(5000)), Value("")},
       {Value("Cole Hardware"), Value(Money::FromCents(99)), Value("")}});
  PageSetup page = PageSetup::Letter();
  // Placed items are expected at margin + element position + offset. The payee sits at left 6.35 +
  // 18.5 + 1.5 = 26.35 and at top 6.35 + 2.6 - 2 = 6.95.
  page.leftMm = page.topMm = page.rightMm = page.bottomMm = 6.35;
  page.offsetXMm = 1.5;  // the user's alignment
  page.offsetYMm = -2;
  // The detail band is one 130 mm form, stacked down the page. Three rows make two forms on page 1
  // and one on page 2.
  ReportDefinition def = FormReport("Forms", page, 130);  // two forms to a page
  // The top is given as 132.6 - 130, that is 2.6 mm within the form.
  Element payee = FieldAt("Payee", {18.5, 132.6 - 130, 95.8, 4});
  payee.name = "payee";
  def.detail.Add(payee);
  Element amount = FieldAt("Amount", {147.6, 10.2, 33.3, 4}, "$,0.00", Align::Right);
  amount.name = "amount";
  def.detail.Add(amount);
  // Tabs split each stub line into pieces placed at the element's left plus each stop. The first
  // line has four pieces and the second two, six items in all.
  Element stub = FieldAt("Stub", {6.35, 18.8, 194.5, 9});
  stub.name = "stub";
  stub.multiLine = true;
  stub.tabStops = {31.75, 57.15, 88.9};
  def.detail.Add(stub);
  Report report(def, table);
  const LaidOutReport out = Paginate(report, FixedMetrics());
  ASSERT_EQ(out.pages.size(), 2u);

  auto at = [](const PlacedItem* i, double left, double top) {
    EXPECT_NEAR(i->rect.left, left, 1e-9) << i->text;
    EXPECT_NEAR(i->rect.top, top, 1e-9) << i->text;
  };
  const auto p1 = ItemsNamed(out.pages[0], "payee");
  ASSERT_EQ(p1.size(), 2u);
  at(p1[0], 6.35 + 18.5 + 1.5, 6.35 + 2.6 - 2);
  // The second form on the page is shifted down by the 130 mm form height.
  at(p1[1], 6.35 + 18.5 + 1.5, 6.35 + 130 + 2.6 - 2);
  const auto p2 = ItemsNamed(out.pages[1], "payee");
  ASSERT_EQ(p2.size(), 1u);
  EXPECT_EQ(p2[0]->text, "Cole Hardware");
  at(p2[0], 6.35 + 18.5 + 1.5, 6.35 + 2.6 - 2);
  EXPECT_EQ(ItemsNamed(out.pages[0], "amount")[0]->text, "$1,234.50");

  // Tabbed stub text: each piece at its stop, the second line below the first.
  const auto pieces = ItemsNamed(out.pages[0], "stub");
  ASSERT_EQ(pieces.size(), 6u);
  // x0 adds the page margin, the element's own 6.35 mm left and the offset. y0 is 6.35 + 18.8 - 2
  // = 23.15.
  const double x0 = 6.35 + 6.35 + 1.5, y0 = 6.35 + 18.8 - 2;
  // The second stub line sits one line height lower, using the default font height from the same
  // metrics the layout used.
  const double lh = FixedMetrics().LineHeightMm({});
  at(pieces[0], x0, y0);
  at(pieces[1], x0 + 31.75, y0);
  at(pieces[2], x0 + 57.15, y0);
  at(pieces[3], x0 + 88.9, y0);
  EXPECT_EQ(pieces[3]->text, "23.45");
  at(pieces[4], x0, y0 + lh);
  at(pieces[5], x0 + 31.75, y0 + lh);
}

TEST(Pagination, TextIsCutOrWrappedToItsRectangle) {
  const std::string longName = "Northern Regional Community Development Association of Volunteers";
  auto table = MakeTable({{"Name", FieldType::Text, 80}, {"Amount", FieldType::Money}},
                         {{Value(longName), Value(Money::FromUnits(123456789))}});
  ReportDefinition def;
  def.detail.height = 5;
  // Elements over the same long name: one is cut to width, one wraps and stretches the band, and
  // one wraps into a fixed rectangle.
  Element cut = FieldAt("Name", {0, 0, 30, 4});
  cut.name = "cut";
  def.detail.Add(cut);
  Element number = FieldAt("Amount", {30, 0, 10, 4}, ",0.00", Align::Right);
  number.name = "number";
  def.detail.Add(number);
  Element wrapped = FieldAt("Name", {50, 0, 30, 4});
  wrapped.name = "wrapped";
  wrapped.multiLine = true;
  wrapped.stretch = true;
  def.detail.Add(wrapped);
  Element clipped = wrapped;
  clipped.name = "clipped";
  clipped.rect.left = 90;
  clipped.stretch = false;
  clipped.rect.height = 8;  // two lines of 9 pt
  def.detail.Add(clipped);
  def.summary.height = 5;
  Element after = TextAt("after", {0, 0, 20, 4});
  after.name = "after";
  def.summary.Add(after);
  Report report(def, table);
  const FixedMetrics m;
  const LaidOutReport out = Paginate(report, m);
  const LaidOutPage& p = out.pages.at(0);

  const auto cutItems = ItemsNamed(p, "cut");
  ASSERT_EQ(cutItems.size(), 1u);
  EXPECT_LE(m.WidthMm(cutItems[0]->text, {}), 30.0);
  // rfind at position 0 returns 0 only if the cut text is a prefix of the full name.
  EXPECT_EQ(longName.rfind(cutItems[0]->text, 0), 0u);
  EXPECT_EQ(ItemsNamed(p, "number")[0]->text, "123,456,789.00");  // numbers are never cut

  const auto lines = ItemsNamed(p, "wrapped");
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const PlacedItem* l : lines) {
    EXPECT_LE(m.WidthMm(l->text, {}), 30.0);
    joined += (joined.empty() ? "" : " ") + l->text;
  }
  // Joining the lines with single spaces restores the name, so wrapping breaks only at spaces and
  // drops no word.
  EXPECT_EQ(joined, longName);
  // Without stretch the rectangle stays 8 mm high, so only two of the wrapped lines are placed.
  EXPECT_EQ(ItemsNamed(p, "clipped").size(), 2u);
  // The band grew to hold every wrapped line: the summary starts below the last one.
  EXPECT_GE(ItemsNamed(p, "after")[0]->rect.top, lines.back()->rect.Bottom() - 0.001);
}

}  // namespace
}  // namespace mb::test
