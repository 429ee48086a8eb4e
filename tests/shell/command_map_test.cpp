/*
 * Tests the menu command registry and the access planning built on it. CommandMap.Add fills each
 * command's access label and Tasks entry from the access table and throws AccessTableError for
 * definitions that disagree with it. PlanAccess combines a map, the table, a check for which
 * commands the window has and a check for which labels the user holds, giving visibility,
 * enablement and Tasks entries. The label helpers keep label strings in table order.
 */
#include <gtest/gtest.h>

#include "shell/command_map.h"

namespace mb::shell {
namespace {

// Orders 90 and 20 put Company Information before Exit even though Exit is added first. The
// captions with a trailing space check that it is dropped from the plain caption.
CommandMap SampleMap() {
  CommandMap map;
  map.Add({.id = "Exit1", .menu = std::string(kMenuFile), .caption = "E&xit", .order = 90});
  map.Add({.id = "CompanyInformation1",
           .menu = std::string(kMenuFile),
           .caption = "Company &Information",
           .order = 20});
  map.Add({.id = "CashDisbursements1",
           .menu = std::string(kMenuTransactions),
           .caption = "Cash &Disbursements "});
  // Designed disabled: keeps its state whatever the rights.
  map.Add({.id = "CashReceipts1",
           .menu = std::string(kMenuTransactions),
           .caption = "&Cash Receipts ",
           .order = 1,
           .enabled = false});
  map.Add({.id = "DebugTool1",
           .menu = std::string(kMenuDebug),
           .caption = "Tool",
           .enabled = false,
           .tag = kDebugTag});
  return map;
}

// The label and Tasks entry come from the access table, not from the definitions:
// CashDisbursements1 gets 'M' and entry 1, Company Information gets '?' and no entry, and Exit1
// gets no label.
TEST(CommandMap, LabelsAndTasksEntriesComeFromTheAccessTable) {
  const CommandMap map = SampleMap();
  const CommandDef* cd = map.Find("CashDisbursements1");
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->accessLabel, 'M');
  EXPECT_EQ(cd->tasksEntry, 1);
  EXPECT_EQ(cd->tasksCaption, "Cash Disbursements");
  EXPECT_EQ(map.Find("CompanyInformation1")->accessLabel, '?');
  EXPECT_FALSE(map.Find("CompanyInformation1")->tasksEntry.has_value());
  EXPECT_FALSE(map.Find("Exit1")->accessLabel.has_value());
}

// Each case starts from a fresh map that already holds Exit1. The message is the bracketed id
// named in the table, and a refused Add must leave the map at one command. The last case re-adds
// Exit1 under the same id.
TEST(CommandMap, DefinitionsThatContradictTheAccessTableAreProgrammingErrors) {
  struct Case {
    CommandDef def;
    std::string message;
  } cases[] = {
      // 'M' guards CashDisbursements1, not this command.
      {{.id = "WriteChecks1", .menu = "&Transactions", .caption = "x", .accessLabel = 'M'},
       "[CashDisbursements1]"},
      // The table gives CashDisbursements1 label M and Tasks entry 1.
      {{.id = "CashDisbursements1", .menu = "&Transactions", .caption = "x", .tasksEntry = 4},
       "[CashDisbursements1]"},
      {{.id = "Other1", .menu = "&Lists", .caption = "x", .accessLabel = 'B'}, "[Other1]"},
      {{.id = "Other2", .menu = "&Lists", .caption = "x", .tasksEntry = 3}, "[Other2]"},
      {{.id = "Exit1", .menu = "&File", .caption = "x"}, "[Exit1]"},
  };
  for (auto& c : cases) {
    CommandMap map;
    map.Add({.id = "Exit1", .menu = "&File", .caption = "E&xit"});
    try {
      map.Add(c.def);
      ADD_FAILURE() << "accepted " << c.def.id;
    } catch (const AccessTableError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(map.All().size(), 1u);
  }
}

// Top menus follow the fixed menu-bar order, not the order of adding: Help, added last, still
// comes before Debug. A path with '/' is a submenu of &Reports.
TEST(CommandMap, MenusFollowTheMenuBarOrderAndEachCommandsOrder) {
  CommandMap map = SampleMap();
  map.Add({.id = "Trial1",
           .menu = "&Reports/Financial Statements",
           .caption = "Statements",
           .order = 5});
  map.Add({.id = "Trial2", .menu = "&Reports", .caption = "&Trial Balance", .order = 1});
  map.Add({.id = "Help1", .menu = std::string(kMenuHelp), .caption = "&About"});
  EXPECT_EQ(map.TopMenus(),
            (std::vector<std::string>{"&File", "&Transactions", "&Reports", "&Help", "&Debug"}));
  auto file = map.InMenu("&File");
  ASSERT_EQ(file.size(), 2u);
  EXPECT_EQ(file[0]->id, "CompanyInformation1");
  EXPECT_EQ(file[1]->id, "Exit1");
  EXPECT_EQ(map.SubMenus("&Reports"), (std::vector<std::string>{"&Reports/Financial Statements"}));
  EXPECT_EQ(PlainCaption("Company &Information"), "Company Information");
  EXPECT_EQ(PlainCaption("Cash &Disbursements "), "Cash Disbursements");
  // A doubled ampersand stands for a literal one, and a single one only marks the access key.
  EXPECT_EQ(PlainCaption("A && B"), "A & B");
}

// Without label M, Cash Disbursements is hidden and disabled and Tasks entry 1 becomes the
// separator "-". '?' governs Company Information's visibility. The debug flag alone enables the
// designed-disabled debug-tagged tool.
TEST(PlanAccess, HidesDeniedCommandsAndTurnsTheirTasksEntriesIntoSeparators) {
  const CommandMap map = SampleMap();
  auto all = [](std::string_view) { return true; };
  struct Case {
    std::string labels;
    bool debug;
    bool cdVisible, cdEnabled;
    std::string task1;
    bool ciVisible;
    bool debugToolEnabled;
  } cases[] = {
      {"", false, false, false, "-", false, false},
      {"M", false, true, true, "Cash Disbursements", false, false},
      {"M?", false, true, true, "Cash Disbursements", true, false},
      {"", true, false, false, "-", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels + (c.debug ? " debug" : ""));
    const AccessPlan plan = PlanAccess(
        map, AccessTable(), all, [&](char l) { return c.labels.find(l) != std::string::npos; },
        c.debug);
    EXPECT_EQ(plan.Find("CashDisbursements1")->visible, c.cdVisible);
    EXPECT_EQ(plan.Find("CashDisbursements1")->enabled, c.cdEnabled);
    EXPECT_EQ(plan.Find("CompanyInformation1")->visible, c.ciVisible);
    EXPECT_EQ(plan.Find("DebugTool1")->enabled, c.debugToolEnabled);
    // Commands without a label and commands disabled in design keep their state.
    EXPECT_TRUE(plan.Find("Exit1")->visible);
    EXPECT_TRUE(plan.Find("Exit1")->enabled);
    EXPECT_TRUE(plan.Find("CashReceipts1")->visible);
    EXPECT_FALSE(plan.Find("CashReceipts1")->enabled);
    // Both Tasks entries are present in every case; entry 2 keeps the Cash Receipts caption while
    // the command itself stays disabled.
    ASSERT_EQ(plan.tasks.size(), 2u);
    EXPECT_EQ(plan.tasks[0].entry, 1);
    EXPECT_EQ(plan.tasks[0].caption, c.task1);
    EXPECT_EQ(plan.tasks[0].separator, c.task1 == "-");
    EXPECT_EQ(plan.tasks[1].entry, 2);
    EXPECT_EQ(plan.tasks[1].caption, "Cash Receipts");
  }
}

// When the window reports that it lacks a labelled command, PlanAccess throws with that command's
// id in brackets instead of returning a plan.
TEST(PlanAccess, ACommandTheWindowLacksStopsWithTheEntryInBrackets) {
  const CommandMap map = SampleMap();
  try {
    PlanAccess(
        map, AccessTable(), [](std::string_view id) { return id != "CashDisbursements1"; },
        [](char) { return true; }, false);
    FAIL() << "no assertion";
  } catch (const AccessTableError& e) {
    EXPECT_STREQ(e.what(), "[CashDisbursements1]");
  }
}

// Normalising drops duplicates and reorders by table order: "MDM?" becomes "?DM". An unassigned
// label such as 'B' makes the result empty and is written to the out parameter. Union and removal
// keep table order, and removing the unassigned 'X' has no effect.
TEST(AccessLabels, NormaliseKeepsTableOrderAndRefusesUnassignedLabels) {
  EXPECT_EQ(AllAccessLabels(), ">?@ADEFGHILMNOPQRSVWXYZ[\\]^");
  EXPECT_EQ(NormaliseLabels("MDM?"), std::optional<std::string>("?DM"));
  char bad = 0;
  EXPECT_FALSE(NormaliseLabels("MB", &bad).has_value());
  EXPECT_EQ(bad, 'B');
  EXPECT_EQ(UnionLabels("MD", "?M"), "?DM");
  EXPECT_EQ(RemoveLabels("?DM", "DX"), "?M");
}

}  // namespace
}  // namespace mb::shell
