// Report sets: segment sets with their groupings and exclusions, statement sets with their
// print-group trees, and the rules of saving and loading both.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/errors.h"
#include "reports/model/account_list.h"
#include "reports/sets/comma_text.h"
#include "reports/sets/segment_sets.h"
#include "reports/sets/set_files.h"
#include "reports/sets/set_listing_report.h"
#include "reports/sets/statement_sets.h"
#include "store/query.h"
#include "support/books_fixture.h"

namespace mb::reports::sets {
namespace {

using test::BooksFixture;

// Joins gtest to BooksFixture, which supplies the books, prompts and services every test here
// works against; the two helpers below read results back without going through the code under
// test.
class ReportSets : public ::testing::Test, public BooksFixture {
 protected:
  // Counts rows of the exclusion table straight from the database, so a test can tell what has
  // really been written apart from what a manager or pending object holds in memory.
  int64_t ExclusionRows() {
    return Books().ScalarValue("SELECT count(*) FROM \"ExclusionList\"").AsInteger();
  }
  // Collects the captions of a node's direct children in their order; grandchildren are left out,
  // so each comparison checks one level of the tree.
  std::vector<std::string> Texts(const PrintGroupNode& n) {
    std::vector<std::string> out;
    for (const auto& c : n.children) out.push_back(c->text);
    return out;
  }
};

// --- segment sets ---------------------------------------------------------------------------

TEST_F(ReportSets, SegmentSetNamesAreUniqueIgnoringCaseAndResavingKeepsTheHandle) {
  // The manager holds one current set in State(); Save checks that state's name against the stored
  // sets, then either writes a new row or rewrites the row of the state's handle.
  TdmSetManager sets(Books(), Prompts());
  sets.State().name = "Board";
  ASSERT_TRUE(sets.Save());
  // On empty books the first saved set is expected to get handle 1.
  EXPECT_EQ(sets.State().handle, 1);
  sets.State().text = "x";
  // Resaving under the set's own name passes the duplicate check, and the list still holds one
  // set, so the row was rewritten rather than added.
  ASSERT_TRUE(sets.Save()) << "its own name again";
  EXPECT_EQ(sets.List().size(), 1u);

  // Clear drops the loaded state, so this Save is for a new set; "BOARD" collides with the stored
  // "Board" because names are compared without regard to letter case.
  sets.Clear();
  sets.State().name = "BOARD";
  EXPECT_FALSE(sets.Save());
  EXPECT_EQ(Prompts().LastText(), "You have already used this name.");
  // A name of spaces only counts as no name at all.
  sets.State().name = "  ";
  EXPECT_FALSE(sets.Save());
  EXPECT_EQ(Prompts().LastText(), "You must give a set name before saving.");
  // Twenty-one characters is one over the limit the prompt names.
  sets.State().name = std::string(21, 'a');
  EXPECT_FALSE(sets.Save());
  EXPECT_EQ(Prompts().LastText(), "Set Name can have at most 20 characters.");
  // A fresh, valid name saves as a second set after the three refusals above, which wrote nothing
  // and used up no handle.
  sets.State().name = "Auditors";
  ASSERT_TRUE(sets.Save());
  EXPECT_EQ(sets.State().handle, 2) << "the last handle plus 1";

  // Loading matches the name in any letter case and brings back the stored handle and the text "x"
  // saved with it.
  ASSERT_TRUE(sets.LoadByName("bOaRd"));
  EXPECT_EQ(sets.State().handle, 1);
  EXPECT_EQ(sets.State().text, "x");
  // A failed load leaves the state at handle -1, the handle of no stored set.
  EXPECT_FALSE(sets.LoadByName("nobody"));
  EXPECT_EQ(sets.State().handle, -1);
}

TEST_F(ReportSets, PendingExclusionsChangeTheTableOnlyOnCommit) {
  TExclusionManager manager(Books());
  // Exclusions are pairs of set handle and segment handle; adding a pair that is already stored
  // writes nothing more, so the row count stays at 1.
  manager.Add(5, Segment(1, 1));
  manager.Add(5, Segment(1, 1));  // once only
  ASSERT_EQ(ExclusionRows(), 1);

  // The pending object starts from set 5's stored exclusions and keeps every change in memory
  // until Commit.
  TPendingExclusions pending(manager, 5);
  const int64_t general = Segment(1, 1), restricted = Segment(1, 2);
  EXPECT_TRUE(pending.IsExcluded(general));
  // Toggle flips a segment and returns whether it was excluded before the flip: true on this call,
  // false on the next.
  EXPECT_TRUE(pending.Toggle(general)) << "was excluded";
  EXPECT_FALSE(pending.IsExcluded(general));
  EXPECT_FALSE(pending.Toggle(general)) << "was not excluded";
  EXPECT_TRUE(pending.IsExcluded(general));
  // Two toggles cancel out, so this commit leaves the table as it was, holding only the general
  // fund.
  pending.Commit();
  EXPECT_EQ(manager.Segments(5), std::vector<int64_t>{general}) << "toggled twice: unchanged";

  // A segment not stored yet goes on, off and on again; the off step drops the new entry outright
  // instead of keeping any record of it.
  EXPECT_FALSE(pending.Toggle(restricted));
  EXPECT_TRUE(pending.Toggle(restricted)) << "a new entry toggled back is dropped";
  EXPECT_FALSE(pending.Toggle(restricted));
  // Toggling general off marks its stored entry for removal; the row count proves nothing reaches
  // the table before Commit.
  pending.Toggle(general);
  EXPECT_EQ(ExclusionRows(), 1) << "nothing written before the commit";
  // The commit deletes general and inserts restricted, leaving one entry, now marked as stored.
  pending.Commit();
  EXPECT_EQ(manager.Segments(5), std::vector<int64_t>{restricted});
  EXPECT_EQ(pending.Entries().size(), 1u);
  EXPECT_EQ(pending.Entries()[0].state, TPendingExclusions::kStored);
}

TEST_F(ReportSets, DeletingASegmentSetDeletesItsExclusions) {
  TdmSetManager sets(Books(), Prompts());
  sets.State().name = "Board";
  ASSERT_TRUE(sets.Save());
  TExclusionManager manager(Books());
  // One exclusion belongs to the new set and one to handle 99, which has no set, so the delete can
  // be seen to reach only its own set's rows.
  manager.Add(sets.State().handle, Segment(1, 1));
  manager.Add(99, Segment(1, 1));
  // Handle 1 is the set just saved; with it gone the manager has no sets left.
  sets.Delete(1);
  EXPECT_TRUE(sets.IsEmpty());
  EXPECT_EQ(manager.Count(1), 0);
  EXPECT_EQ(manager.Count(99), 1);
}

TEST_F(ReportSets, GroupingTextKeepsCaptionsWithCommasAndQuotes) {
  // Each entry reads as segment, alias, long name and short name, as the asserts below bear out;
  // the first caption holds a comma and quotes that the comma text must escape and restore.
  const std::vector<GroupingEntry> entries = {
      {"12", "10", "Salaries, wages \"and\" benefits", "S&W"}, {"[001-002", "[001-003", "", ""}};
  const std::string text = WriteGroupingText(entries);
  const auto back = ReadGroupingText(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].longName, entries[0].longName);
  EXPECT_EQ(back[0].shortName, "S&W");
  EXPECT_EQ(back[1].segment, "[001-002");
  EXPECT_EQ(back[1].alias, "[001-003");

  // Bracketed cost-centre-group keys have no number of their own, so the reader hands out handles
  // from kFirstCostCenterGroupHandle in the order keys are first met: "[001-002" gets the first,
  // "[001-003" the next, and asking again returns the same handle.
  CostCenterGroupKeys keys;
  EXPECT_EQ(ReadGroupingHandle("[001-002", keys), kFirstCostCenterGroupHandle);
  EXPECT_EQ(ReadGroupingHandle("[001-003", keys), kFirstCostCenterGroupHandle + 1);
  EXPECT_EQ(ReadGroupingHandle("[001-002", keys), kFirstCostCenterGroupHandle);
  EXPECT_EQ(keys.KeyOf(kFirstCostCenterGroupHandle + 1), "[001-003");
  // KeyOf answers an empty string for a handle no key was given.
  EXPECT_EQ(keys.KeyOf(kFirstCostCenterGroupHandle + 2), "");
  // Text that is a plain number is read as that handle and needs no key.
  EXPECT_EQ(ReadGroupingHandle("42", keys), 42);

  // An opening quote with no closing quote cannot be split and throws Error; so does grouping text
  // the reader cannot take as entries.
  EXPECT_THROW(SplitCommaText("\"open"), Error);
  EXPECT_THROW(ReadGroupingText("hAlias=3"), Error);
}

// Cost-centre-group entries gather under their head, whatever the order they were written
// in; the head's caption wins, keys compare with or without a closing bracket, and entries
// that are not group keys (or group a key under a segment) are no part of it.
TEST(CostCenterGroupGroupings, GatherMembersUnderTheirHead) {
  // Traced: "[001-002" names itself as alias, so it is a head with caption "Programs"; "[001-003"
  // and "[001-004" alias that head, one spelling it with a closing bracket; "[002-001" has no
  // alias and stands alone; "12" is an ordinary segment and "[002-002" aliases segment 7, so
  // neither joins a group.
  const std::string text = WriteGroupingText({{"[001-003", "[001-002]", "Member caption", ""},
                                              {"12", "10", "Salaries", ""},
                                              {"[001-002", "[001-002", "Programs", "P"},
                                              {"[002-001", "", "", ""},
                                              {"[002-002", "7", "", ""},
                                              {"[001-004", "[001-002", "", ""}});
  // Two groups come back, the "[001-002" head's group first.
  const auto groups = CostCenterGroupGroupings(text);
  ASSERT_EQ(groups.size(), 2u);
  // The key keeps the bracketed spelling, the head's caption "Programs" beats "Member caption"
  // from a member, and members list the head first and then the others as written.
  EXPECT_EQ(groups[0].key, "[001-002]");
  EXPECT_EQ(groups[0].caption, "Programs");
  EXPECT_EQ(groups[0].members, (std::vector<std::string>{"[001-002]", "[001-003", "[001-004"}));
  EXPECT_EQ(groups[1].key, "[002-001");
  EXPECT_EQ(groups[1].caption, "");
  EXPECT_EQ(groups[1].members, (std::vector<std::string>{"[002-001"}));
  // A leading space and a closing bracket make no difference, but an extra digit does, so keys are
  // compared whole rather than by prefix.
  EXPECT_TRUE(SameCostCenterGroupKey("[001-002]", " [001-002"));
  EXPECT_FALSE(SameCostCenterGroupKey("[001-002", "[001-0021"));
}

TEST_F(ReportSets, ASetGroupingADeletedSegmentLoadsTheRestWithTheMessage) {
  // Both are object codes at level 5; the grouping below puts supplies under salaries.
  const int64_t salaries = Segment(5, 6010), supplies = Segment(5, 6100);
  TdmSetManager sets(Books(), Prompts());
  sets.State().name = "Program";
  // The second entry groups "987654", a segment the books do not have, so the load must report it
  // and still keep the valid grouping.
  sets.State().text = WriteGroupingText(
      {{std::to_string(supplies), std::to_string(salaries), "Personnel and supplies", ""},
       {"987654", std::to_string(salaries), "Gone", ""}});
  ASSERT_TRUE(sets.Save());
  // The exclusion is stored against the set's new handle and must come back with the load.
  TExclusionManager(Books()).Add(sets.State().handle, Segment(1, 2));

  model::TNewAccumulatorController registry;
  // The account list loads segments only; LoadSegmentSet applies the grouping to those segment
  // objects.
  model::TMirabookAccountList list(Services(), registry);
  list.LoadSegments();
  CostCenterGroupKeys keys;
  // The name is given in capitals while the stored name is "Program", so the lookup ignores case;
  // keys collects any cost-centre-group handles the grouping text brings.
  auto loaded = LoadSegmentSet(Books(), "PROGRAM", list.Segments(), keys, Prompts());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Prompts().LastText(), "This set refers to segments that no longer exist.");
  EXPECT_EQ(loaded->excludedSegments, std::vector<int64_t>{Segment(1, 2)});
  // After the load supplies has salaries as its group parent, so its Handle reports salaries'
  // handle and its caption is the grouping's long name.
  const model::TMirabookSegment* s = list.Segments().Find(supplies);
  ASSERT_TRUE(s->GroupParent());
  EXPECT_EQ(s->Handle(), salaries) << "a grouped segment answers its group's handle";
  EXPECT_EQ(s->GroupCaption(), "Personnel and supplies");

  // The data manager shows the grouping in its tree and writes back only what exists.
  TSetDataManager data(list, Prompts());
  TExclusionManager manager(Books());
  TPendingExclusions pending(manager, loaded->handle);
  // The tree gets the pending exclusions so the excluded fund shows unchecked; of its three tops
  // the first holds the two funds and the one at index 2 holds the object codes.
  const auto& tree = data.BuildTree(&pending);
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0].children.size(), 2u);
  EXPECT_FALSE(tree[0].children[1].checked) << "02 is excluded";
  const auto& codes = tree[2].children;
  auto expense =
      std::find_if(codes.begin(), codes.end(), [](auto& n) { return n.text == "Expense"; });
  ASSERT_NE(expense, codes.end());
  // Expense has a single child, the 6010 node, and 6100 sits beneath it as that node's first
  // child.
  ASSERT_EQ(expense->children.size(), 1u) << "6100 sits under 6010";
  EXPECT_EQ(expense->children[0].children.at(0).text, "6100 Supplies");
  // GroupingText writes only groupings between segments that exist, so the "987654" entry is gone
  // and one entry remains.
  EXPECT_EQ(ReadGroupingText(data.GroupingText()).size(), 1u);
  // Unlink removes the grouping in the segment objects themselves; Group then refuses a pair from
  // different levels and returns false.
  data.Unlink(supplies);
  EXPECT_FALSE(list.Segments().Find(supplies)->GroupParent());
  EXPECT_FALSE(data.Group(supplies, Segment(1, 1))) << "levels differ";
}

// --- print-group trees ----------------------------------------------------------------------

TEST_F(ReportSets, TreeDataLinesReadBackWithDepthNumbersAndText) {
  // Each line is check, order, kind and text separated by bars, with one tab per level of depth
  // and CRLF line ends, so the second line is a depth-1 child of "Object Codes".
  const std::string data = "2|1|-2|Object Codes\r\n\t2|3|0|1010 Checking\r\n";
  PrintGroupTree tree = PrintGroupTree::FromTreeData(data);
  ASSERT_EQ(tree.Tops().size(), 1u);
  const PrintGroupNode& node = *tree.Tops()[0]->children.at(0);
  EXPECT_EQ(node.Depth(), 1);
  EXPECT_EQ(node.check, kChecked);
  EXPECT_EQ(node.order, 3);
  EXPECT_EQ(node.kind, kMemberNode);
  EXPECT_EQ(node.text, "1010 Checking");
  // Writing the tree back gives the input text exactly, line ends included.
  EXPECT_EQ(tree.ToTreeData(), data);

  // The reader is lenient: an empty order and a kind that is not a number both become -1, and the
  // short second line is still read as a child of "Funds" with the text "Loose".
  PrintGroupTree lax = PrintGroupTree::FromTreeData("2||x|Funds\n |Loose");
  EXPECT_EQ(lax.Tops()[0]->order, -1);
  EXPECT_EQ(lax.Tops()[0]->kind, -1);
  EXPECT_EQ(lax.Tops()[0]->children.at(0)->text, "Loose");
  // Two tabs under a depth-0 line skip a level, which the reader refuses with Error.
  EXPECT_THROW(PrintGroupTree::FromTreeData("2|1|0|Top\r\n\t\t2|1|0|Too deep\r\n"), Error);
}

TEST_F(ReportSets, NewTreesFollowTheReportType) {
  // The chart is read once, and each report type builds its own default tree from it.
  const ChartForSets chart = ReadChartForSets(Services());
  // A revenue tree has funds, cost-centre groups and object codes as tops; its object codes split
  // into Revenue and Expense with the codes beneath each.
  PrintGroupTree revenue = NewStatementTree(chart, kRevenueExpenses);
  EXPECT_EQ(Texts(revenue.Root()),
            (std::vector<std::string>{"Funds", "Cost Center Groups", "Object Codes"}));
  EXPECT_EQ(Texts(*revenue.Top("Funds")),
            (std::vector<std::string>{"01 General Fund", "02 Restricted Fund"}));
  EXPECT_EQ(Texts(*revenue.ObjectCodes()), (std::vector<std::string>{"Revenue", "Expense"}));
  EXPECT_EQ(Texts(*revenue.ObjectCodes()->Child("Expense")),
            (std::vector<std::string>{"6010 Salaries", "6100 Supplies"}));

  // The functional tree keeps only the Expense class.
  PrintGroupTree functional = NewStatementTree(chart, kFunctionalExpenditures);
  EXPECT_EQ(Texts(*functional.ObjectCodes()), std::vector<std::string>{"Expense"});

  // The cash-flow tree has no cost-centre-group top, and its object codes start with a group of
  // fixed accumulators before the balance-sheet classes.
  PrintGroupTree cash = NewStatementTree(chart, kCashFlow);
  EXPECT_EQ(Texts(cash.Root()), (std::vector<std::string>{"Funds", "Object Codes"}));
  EXPECT_EQ(Texts(*cash.ObjectCodes()),
            (std::vector<std::string>{"Cash Flow Accumulators", "Current Assets",
                                      "Current Liabilities", "Net Assets"}));
  // Each of the 14 accumulators is a roll-up node with its caption from kCashFlowAccumulators and
  // an order counting from 1.
  const PrintGroupNode& accumulators = *cash.ObjectCodes()->children.front();
  EXPECT_EQ(accumulators.kind, kGroupNode);
  ASSERT_EQ(accumulators.children.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(accumulators.children[i]->text, kCashFlowAccumulators[i]);
    EXPECT_EQ(accumulators.children[i]->kind, kRollUpNode);
    EXPECT_EQ(accumulators.children[i]->order, static_cast<int>(i) + 1);
  }
  // CashFlowAccumulators reads that group back; a tree without it, such as the revenue tree, makes
  // it throw.
  auto read = CashFlowAccumulators(cash);
  ASSERT_EQ(read.size(), 14u);
  EXPECT_EQ(read[13].caption, "Cash Beginning Balance");
  EXPECT_THROW(CashFlowAccumulators(revenue), Error);
}

TEST_F(ReportSets, SubAccountsBecomeAccumulatorsWithTheObjectCodesOwnEntryUnchecked) {
  // A chart built by hand: salaries has one sub account, supplies has none.
  ChartForSets chart;
  chart.objectCodes = {{"6010 Salaries", 1, 8, 0, {"01-100-6010-01 Salaries Nurses"}},
                       {"6100 Supplies", 2, 8, 0, {}}};
  // The third argument asks for sub-accounted codes to become accumulators of that kind, captioned
  // with the code's name without its number.
  PrintGroupTree tree = NewStatementTree(chart, kFunctionalExpenditures, kSubTotalNode);
  const PrintGroupNode& expense = *tree.ObjectCodes()->Child("Expense");
  const PrintGroupNode& acc = *expense.children.at(0);
  EXPECT_EQ(acc.text, "Salaries");
  EXPECT_EQ(acc.kind, kSubTotalNode);
  // Inside the accumulator the code's own entry comes first and unchecked, its sub account follows
  // checked; supplies, with no sub accounts, stays a plain child of Expense.
  ASSERT_EQ(acc.children.size(), 2u);
  EXPECT_EQ(acc.children[0]->text, "6010 Salaries");
  EXPECT_EQ(acc.children[0]->kind, kMemberNode);
  EXPECT_EQ(acc.children[0]->check, kUnchecked);
  EXPECT_EQ(acc.children[1]->check, kChecked);
  EXPECT_EQ(expense.children.at(1)->text, "6100 Supplies");
}

TEST_F(ReportSets, AccumulatorEditsAndDragging) {
  ChartForSets chart;
  chart.objectCodes = {
      {"6010 Salaries", 1, 8, 0, {}}, {"6100 Supplies", 2, 8, 0, {}}, {"6200 Rent", 3, 8, 0, {}}};
  PrintGroupTree tree = NewStatementTree(chart, kFunctionalExpenditures);
  PrintGroupNode& expense = *tree.ObjectCodes()->Child("Expense");
  // No accumulator can go straight onto the object-codes top; one added to a class group lands as
  // its first child captioned "New Accumulator".
  EXPECT_FALSE(tree_edit::CanAddAccumulator(*tree.ObjectCodes()));
  PrintGroupNode& acc = tree_edit::AddAccumulator(expense, kRollUpNode);
  EXPECT_EQ(acc.text, "New Accumulator");
  EXPECT_EQ(expense.children.front().get(), &acc);
  // Added at a member node, the accumulator goes into that member's parent just before it,
  // captioned "NewAccumulator" as written there, which the caption list confirms.
  PrintGroupNode& before = tree_edit::AddAccumulator(*expense.Child("6200 Rent"), kSubTotalNode);
  EXPECT_EQ(before.text, "NewAccumulator");
  EXPECT_EQ(Texts(expense),
            (std::vector<std::string>{"New Accumulator", "6010 Salaries", "6100 Supplies",
                                      "NewAccumulator", "6200 Rent"}));
  // This second accumulator is empty, and deleting it leaves Expense as it was before it was
  // added.
  tree_edit::DeleteAccumulator(before);

  // Both members belong to Expense, the branch acc sits in, so the drop is allowed.
  std::vector<PrintGroupNode*> dragged = {expense.Child("6010 Salaries"),
                                          expense.Child("6100 Supplies")};
  ASSERT_TRUE(tree_edit::CanDrop(dragged, acc));
  // Three parents up from a member is the tree's root, which lies outside the branch acc belongs
  // to.
  EXPECT_FALSE(tree_edit::CanDrop({&acc}, *dragged[0]->parent->parent->parent))
      << "not onto a node of another branch";
  // The dropped members keep their order inside acc, leaving Expense with acc and Rent.
  tree_edit::Drop(dragged, acc);
  EXPECT_EQ(Texts(acc), (std::vector<std::string>{"6010 Salaries", "6100 Supplies"}));
  EXPECT_EQ(Texts(expense), (std::vector<std::string>{"New Accumulator", "6200 Rent"}));
  EXPECT_EQ(expense.children[1]->order, 2) << "the old parent is renumbered";
  EXPECT_TRUE(tree_edit::CanUnlink(*acc.children[0]));
  EXPECT_TRUE(tree_edit::CanChangeAccumulatorType(acc));

  // Dropping before a sibling reorders.
  tree_edit::Drop({expense.Child("6200 Rent")}, acc);
  // Rent joins acc as a third member; Unlink then returns it to Expense.
  EXPECT_EQ(acc.children.size(), 3u);
  tree_edit::Unlink({acc.Child("6200 Rent")});
  EXPECT_EQ(acc.children.size(), 2u);
  EXPECT_TRUE(expense.Child("6200 Rent"));

  // AccumulatorsOf reports each accumulator under a node together with the captions of its
  // members.
  auto contents = AccumulatorsOf(expense);
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0].members, (std::vector<std::string>{"6010 Salaries", "6100 Supplies"}));

  // Deleting an accumulator that still has members returns them to Expense, which is back to three
  // children.
  tree_edit::DeleteAccumulator(acc);
  EXPECT_EQ(expense.children.size(), 3u);
  EXPECT_FALSE(expense.Child("New Accumulator"));

  // Unchecking one child leaves its parent and grandparent partly checked; unchecking Expense
  // itself unchecks its children too.
  PrintGroupTree::SetCheck(*expense.children[0], false);
  EXPECT_EQ(expense.check, kPartlyChecked);
  EXPECT_EQ(tree.ObjectCodes()->check, kPartlyChecked);
  PrintGroupTree::SetCheck(expense, false);
  EXPECT_EQ(expense.children[1]->check, kUnchecked);
}

// --- set files and the listing --------------------------------------------------------------

TEST_F(ReportSets, SetFilesRoundTripAndRefuseWhatTheyCannotRead) {
  // The description holds a comma and quotes that the file text must keep intact.
  SetFile f;
  f.name = "Board";
  f.description = "Quarterly, \"draft\"";
  f.reportType = kCashFlow;
  f.treeData = NewStatementTree(ReadChartForSets(Services()), kCashFlow).ToTreeData();
  // Writing and reading back must give the same name, description, report type and tree text.
  const SetFile back = ReadSetFile(WriteSetFile(f));
  EXPECT_EQ(back.name, "Board");
  EXPECT_EQ(back.description, f.description);
  EXPECT_EQ(back.reportType, kCashFlow);
  EXPECT_EQ(back.treeData, f.treeData);

  // Each text departs from the format the writer produces, from an empty text and a missing header
  // onward, and every one must make ReadSetFile throw Error.
  const char* bad[] = {
      "",
      "Kind=statement\nName=X\n",
      "[Mirabook Report Set]\nKind=budget\nName=X\n",
      "[Mirabook Report Set]\nKind=statement\nName=X\nReportType=7\n[Tree]\n2|1|0|A\n",
      "[Mirabook Report Set]\nKind=statement\nName=X\n",
      "[Mirabook Report Set]\nKind=statement\nName=\x01\n[Tree]\n2|1|0|A\n",
      "[Mirabook Report Set]\nKind=segment\nName=X\n[Groupings]\n\"hSegment=1\n",
      "[Mirabook Report Set]\nKind=statement\nName=X\n[Tree]\n\xff\n",
      "[Mirabook Report Set]\nKind=statement\nName=X\nColour=red\n"};
  for (const char* text : bad) EXPECT_THROW(ReadSetFile(text), Error) << text;

  // A statement set from a file lands under the saving rules.
  ASSERT_TRUE(ImportSetFile(Books(), back, Prompts()));
  // The first import saved under the file's name; importing again as "BOARD" is refused because
  // that name exists in another case, while the last argument lets the same import through and the
  // store still holds one set.
  EXPECT_FALSE(ImportSetFile(Books(), back, Prompts(), std::string("BOARD")));
  EXPECT_TRUE(ImportSetFile(Books(), back, Prompts(), std::string("BOARD"), true));
  EXPECT_EQ(StatementSetStore(Books()).List().size(), 1u);
}

TEST_F(ReportSets, TheListingPrintsTheSetsOfTheRange) {
  // The store is opened before any insert.
  StatementSetStore store(Books());
  store.Open();
  PrintGroupTree tree = NewStatementTree(ReadChartForSets(Services()), kRevenueExpenses);
  // Supplies is moved into a new accumulator and fund 02 is unchecked, so the saved tree differs
  // from a fresh one in these two ways.
  PrintGroupNode& expense = *tree.ObjectCodes()->Child("Expense");
  tree_edit::Drop({expense.Child("6100 Supplies")},
                  tree_edit::AddAccumulator(expense, kRollUpNode));
  PrintGroupTree::SetCheck(*tree.Top("Funds")->children[1], false);
  // All three sets share the same tree; the names differ in letter case.
  for (const char* name : {"Alpha", "beta", "Gamma"})
    ASSERT_TRUE(store.Insert({name, "d", DateTime::Now(), kRevenueExpenses, tree.ToTreeData()}));

  // The range "B" to "gamma" selects names without regard to case: "beta" and "Gamma" fall inside,
  // "Alpha" sorts before "B".
  auto rows = SetListingRows(Books(), {"B", "gamma", false});
  std::set<std::string> names;
  for (int i = 0; i < rows->RecordCount(); ++i) names.insert(rows->ValueAt(i, 0).AsString());
  EXPECT_EQ(names, (std::set<std::string>{"beta", "Gamma"}));

  // With one set and details on, the Account column lists exactly the unchecked fund, the added
  // accumulator and the code dropped into it, in tree order.
  rows = SetListingRows(Books(), {"alpha", "alpha", true});
  std::vector<std::string> accounts;
  for (int i = 0; i < rows->RecordCount(); ++i)
    accounts.push_back(rows->ValueAt(i, rows->FieldByName("Account").Index()).AsString());
  EXPECT_EQ(accounts,
            (std::vector<std::string>{"02 Restricted Fund", "New Accumulator", "6100 Supplies"}));
}

// --- statement sets -------------------------------------------------------------------------

class StatementSets : public ReportSets {
 protected:
  using Ask = TdmStatementSetManager::AskNameAndDescription;
  // Builds the asker that Save calls for a new set's name and description; it always answers with
  // the same pair, while an asker returning std::nullopt stands for a cancelled dialog.
  static Ask Named(std::string name, std::string desc = "For the board") {
    return [=]() { return std::make_optional(std::make_pair(name, desc)); };
  }
};

TEST_F(StatementSets, SavingRefusesANameInOtherLetterCaseAndResavesUnderItsOwn) {
  // Open must succeed before sets can be made or saved.
  TdmStatementSetManager manager(Books(), ReadChartForSets(Services()), Prompts());
  ASSERT_TRUE(manager.Open());
  manager.NewSet(kRevenueExpenses);
  // A new set shows placeholder caption, update text and description until it is saved.
  EXPECT_EQ(manager.Caption(), "Set Manager: <New Set>");
  EXPECT_EQ(manager.LastUpdateText(), "New");
  EXPECT_EQ(manager.Description(), "New Set");

  // Cancelling the name dialog saves nothing and says so; an empty name is refused with a prompt
  // of its own.
  EXPECT_FALSE(manager.Save([] { return std::nullopt; }));
  EXPECT_EQ(Prompts().LastText(), "The current set was NOT saved.");
  EXPECT_FALSE(manager.Save(Named("")));
  EXPECT_EQ(Prompts().LastText(),
            "You must enter a name before saving this set.  Please try again.");
  ASSERT_TRUE(manager.Save(Named("Board Set")));
  // After saving, the caption carries the name with the spacing exactly as shown, and the update
  // text is no longer "New".
  EXPECT_EQ(manager.Caption(), "Set Manager:   <Board Set>");
  EXPECT_NE(manager.LastUpdateText(), "New");

  // A set that is already stored is rewritten on Save without taking the asker's name "unused", so
  // the store still has one set.
  manager.MarkChanged();
  ASSERT_TRUE(manager.Save(Named("unused"))) << "a loaded set is overwritten";
  EXPECT_EQ(manager.Store().List().size(), 1u);

  // A new set whose name differs from a stored one only in case is refused and not written.
  manager.NewSet(kFunctionalExpenditures);
  EXPECT_FALSE(manager.Save(Named("BOARD set")));
  EXPECT_EQ(Prompts().LastText(),
            "You have saved a set previously with the name: BOARD set.  Please try again and "
            "use a different name.");
  EXPECT_EQ(manager.Store().List().size(), 1u);

  // Copy is a new set that was never saved; the listing filters by type.
  ASSERT_TRUE(manager.CopyExisting("board SET"));
  // The copy was found by name in any case and starts as a new, unsaved set; saving it makes a
  // second revenue-and-expense set, so the copy keeps the source's report type, not the functional
  // type of the new set before it.
  EXPECT_TRUE(manager.IsNew());
  ASSERT_TRUE(manager.Save(Named("Copy")));
  EXPECT_EQ(manager.Store().List(kRevenueExpenses).size(), 2u);
  EXPECT_EQ(manager.Store().List(kCashFlow).size(), 0u);

  // Leaving a changed set asks first.
  manager.MarkChanged();
  // With unsaved changes, leaving asks first: Cancel keeps the set open, No leaves without saving
  // and clears the changed flag.
  Prompts().Answer(mb::Answer::Cancel);
  EXPECT_FALSE(manager.ConfirmLeave(Named("x")));
  Prompts().Answer(mb::Answer::No);
  EXPECT_TRUE(manager.ConfirmLeave(Named("x")));
  EXPECT_FALSE(manager.Changed());

  // Yes confirms the delete; "copy" finds the loaded set "Copy", so the manager falls back to a
  // new set and one stored set remains.
  Prompts().Answer(mb::Answer::Yes);
  EXPECT_TRUE(manager.DeleteSet("copy"));
  EXPECT_TRUE(manager.IsNew()) << "deleting the loaded set starts a new one";
  EXPECT_EQ(manager.Store().List().size(), 1u);
}

TEST_F(StatementSets, ObjectCodesAddedAfterSavingArePlacedInTheirClassGroupOnLoad) {
  {
    // The manager lives in its own scope, so it is gone before the chart is changed below.
    TdmStatementSetManager manager(Books(), ReadChartForSets(Services()), Prompts());
    ASSERT_TRUE(manager.Open());
    manager.NewSet(kCashFlow);
    ASSERT_TRUE(manager.Save(Named("Cash")));
  }
  const auto& defs = Services().Definitions();
  const int64_t otherAsset = defs.Range(2).start;
  const int64_t currentAsset = defs.Range(0).start + 7;
  // One new code at the start of object-code class range 2, one seven past the start of range 0,
  // and a third fund.
  AddSegment(5, otherAsset, "Deposits");
  AddSegment(5, currentAsset, "Petty Cash");
  AddSegment(1, 3, "Building Fund");
  Link(3, 100, 1010);

  const ChartForSets chart = ReadChartForSets(Services());
  // Loading under the lower-case name against the changed chart adds what the saved tree lacks.
  auto loaded = LoadStatementSet(Books(), "cash", chart);
  ASSERT_TRUE(loaded);
  const PrintGroupNode* codes = loaded->tree.ObjectCodes();
  const PrintGroupNode* other = codes->Child("Other Assets");
  // The saved cash tree had no group for the first new code's class, so one is made; the second
  // new code joins Current Assets at its end, and the new fund comes first among the funds.
  ASSERT_TRUE(other) << "the class group is made when the set had none";
  EXPECT_EQ(other->children.at(0)->Number(), std::to_string(otherAsset));
  const PrintGroupNode* current = codes->Child("Current Assets");
  EXPECT_EQ(current->children.back()->Name(), "Petty Cash") << "the last child of its group";
  EXPECT_EQ(loaded->tree.Top("Funds")->children.front()->text, "03 Building Fund");
  // Reconciling the loaded tree again adds nothing, and the 14 cash-flow accumulators survive the
  // load.
  EXPECT_EQ(ReconcileTree(loaded->tree, chart, kCashFlow), 0) << "nothing twice";
  EXPECT_EQ(CashFlowAccumulators(loaded->tree).size(), 14u);

  // A revenue set leaves balance-sheet codes out.
  PrintGroupTree revenue = NewStatementTree(ChartForSets{}, kRevenueExpenses);
  // A revenue tree built from an empty chart gets only its Revenue and Expense groups filled when
  // reconciled.
  ReconcileTree(revenue, chart, kRevenueExpenses);
  EXPECT_EQ(Texts(*revenue.ObjectCodes()), (std::vector<std::string>{"Revenue", "Expense"}));
}

}  // namespace
}  // namespace mb::reports::sets
