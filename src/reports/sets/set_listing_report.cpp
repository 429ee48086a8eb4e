/*
 * Builds the "Set Manager Listing" report. SetListingRows flattens each statement set in the name
 * range into an in-memory table with one row per tree node below the root. SetListingLayout groups
 * those rows by SetName under a header showing the set's report type and description.
 * SetListingReport joins the two and sets the company name parameter.
 */
#include "reports/sets/set_listing_report.h"

#include "core/format.h"
#include "reports/report_parts.h"
#include "reports/sets/print_group_tree.h"
#include "reports/sets/statement_sets.h"

namespace mb::reports::sets {

namespace {

// kChecked prints "Yes", kPartlyChecked prints "Part", and any other value prints "No".
const char* PrintsText(int check) {
  switch (check) {
    case kChecked:
      return "Yes";
    case kPartlyChecked:
      return "Part";
    default:
      return "No";
  }
}

// Plain member nodes have no kind text.
const char* KindText(int kind) {
  switch (kind) {
    case kRollUpNode:
      return "Roll-up";
    case kSubTotalNode:
      return "Sub-total";
    case kGroupNode:
      return "Group";
    default:
      return "";
  }
}

// True when any ancestor, not the node itself, is an accumulator.
bool InAccumulator(const PrintGroupNode& n) {
  for (const PrintGroupNode* p = n.parent; p; p = p->parent)
    if (p->IsAccumulator()) return true;
  return false;
}

// Joins ancestor captions from just below the root down to the parent; for example, a node under
// top node "A" and group "B" gives "A / B". Top-level nodes get "".
std::string PathOf(const PrintGroupNode& n) {
  std::string path;
  for (const PrintGroupNode* p = n.parent; p && p->parent; p = p->parent)
    path = path.empty() ? p->text : p->text + " / " + path;
  return path;
}

}  // namespace

std::shared_ptr<store::MemTable> SetListingRows(store::Database& books,
                                                const SetListingOptions& options) {
  auto t = std::make_shared<store::MemTable>("SetListing");
  t->AddField("SetName", store::FieldType::Text, 30);
  t->AddField("SetDesc", store::FieldType::Text, 100);
  t->AddField("ReportType", store::FieldType::Text, 30);
  t->AddField("Group", store::FieldType::Memo);
  t->AddField("Account", store::FieldType::Memo);
  t->AddField("Kind", store::FieldType::Text, 10);
  t->AddField("Printed", store::FieldType::Text, 4);
  t->Open();
  // Bounds are compared in upper case and are inclusive; an empty bound leaves that end open.
  const std::string from = ToUpper(Trim(options.startRange)), to = ToUpper(Trim(options.endRange));
  StatementSetStore store(books);
  for (const StatementSetRow& row : store.List()) {
    const std::string key = ToUpper(row.name);
    if (!from.empty() && key < from) continue;
    if (!to.empty() && key > to) continue;
    const PrintGroupTree tree = PrintGroupTree::FromTreeData(row.treeData);
    tree.ForEach([&](PrintGroupNode& n, int depth) {
      // Depth 0 is the root, which has no caption.
      if (depth == 0) return;
      // Counts as changed what a new tree would not hold: an unchecked node, an accumulator, or a
      // node inside an accumulator.
      const bool changed = n.check == kUnchecked || n.IsAccumulator() || InAccumulator(n);
      if (options.onlyChanged && !changed) return;
      t->Append();
      t->FieldByName("SetName").Set(row.name);
      t->FieldByName("SetDesc").Set(row.description);
      t->FieldByName("ReportType").Set(std::string(StatementSetTypeCaption(row.reportType)));
      t->FieldByName("Group").Set(PathOf(n));
      t->FieldByName("Account").Set(n.text);
      t->FieldByName("Kind").Set(std::string(KindText(n.kind)));
      t->FieldByName("Printed").Set(std::string(PrintsText(n.check)));
      t->Post();
    });
  }
  // Leaves the cursor on the first row for the report.
  t->First();
  return t;
}

ReportDefinition SetListingLayout() {
  ReportDefinition def;
  def.name = "Set Manager Listing";
  def.page = PageSetup::Letter();
  const FontSpec body = BodyFont(), bold = HeadingFont();
  ColumnSet cols(4, 2);
  cols.Add({"Group", "Group", 70})
      .Add({"Accounts", "Account", 80})
      .Add({"Type", "Kind", 16})
      .Add({"Prints", "Printed", 12, Align::Center});
  def.title = CompanyTitleBand(def.page, def.name);
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  def.exportColumns = cols.ExportColumns();
  // Set Name is exported as its own column, though the page shows it only in the group header.
  def.exportColumns.insert(def.exportColumns.begin(), ExportColumn("Set Name", "SetName"));

  GroupDef set;
  set.name = "Set";
  set.keyFields = {"SetName"};
  set.header.height = 11;
  set.header.Add(ComputedAt(
      [](const RowContext& c) {
        return "Set: " + c.Text("SetName") + "   (" + c.Text("ReportType") + ")";
      },
      {0, 1, 190, 5}, FontSpec{"Sans", 9.5, true}));
  set.header.Add(FieldAt("SetDesc", {4, 6, 186, 4.5}, {}, Align::Left, body));
  set.footer.height = 4;
  def.AddGroup(std::move(set));
  def.pageFooter = StandardPageFooter(def.page);
  return def;
}

std::shared_ptr<Report> SetListingReport(store::Database& books, const std::string& companyName,
                                         const SetListingOptions& options) {
  auto report = std::make_shared<Report>(SetListingLayout(), SetListingRows(books, options));
  report->SetParameter(kCompanyNameLabel, companyName);
  return report;
}

}  // namespace mb::reports::sets
