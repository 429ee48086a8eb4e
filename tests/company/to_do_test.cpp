/*
 * Tests the to-do manager against a fixture company. Each test builds the manager with a scripted
 * edit dialog, drives the add, edit, done and sort actions, and then checks both the in-memory
 * list and the rows stored in the books table. The dialog callback always fills a priority and
 * initials, copies the typed text into the description only when some is set, and returns
 * answerSave. Tests therefore steer each outcome by setting those fields before the call.
 */
#include <gtest/gtest.h>

#include "company/to_do_manager.h"
#include "support/company_fixture.h"

namespace mb::company {
namespace {

class ToDoTest : public ::testing::Test {
 protected:
  // Create must run before the manager is built, because the manager takes the fixture's services;
  // LoadList then fills the list from whatever rows are stored.
  void SetUp() override {
    f.Create();
    // The lambda captures this, so later changes to typed and answerSave take effect on the next
    // dialog without rebuilding the manager; dialogs counts how often it was shown.
    todo = std::make_unique<TdmToDoManager>(f.Services(), [this](store::MemTable& list) {
      ++dialogs;
      list.FieldByName("Priority").Set("1");
      list.FieldByName("Init").Set("JS");
      if (!typed.empty()) list.FieldByName("Desc").Set(typed);
      return answerSave;
    });
    todo->LoadList();
  }
  // Counts rows in the database itself, so it can disagree with the manager's list when a row is
  // removed behind its back.
  int64_t Stored() { return f.Books().ScalarValue("SELECT COUNT(*) FROM \"qxToDoList\"").AsInteger(); }

  test::CompanyFixture f;
  std::unique_ptr<TdmToDoManager> todo;
  bool answerSave = true;
  std::string typed;
  int dialogs = 0;
};

TEST_F(ToDoTest, NewItemsAreKeyedFromTheCounterAndStored) {
  typed = "Reconcile the bank";
  ASSERT_TRUE(todo->NewItem());
  EXPECT_TRUE(todo->NewItemWithDescription("Fix entry D0126-001"));
  EXPECT_EQ(Stored(), 2);
  // Keys come from a counter that starts at 10000 here, so the three items added in this test get
  // 10000, 10001 and 10002.
  EXPECT_EQ(f.Books().ScalarValue("SELECT MIN(\"hToDo\") FROM \"qxToDoList\"").AsInteger(), 10000);
  // Whoever adds an item with a description gets it unless the dialog changes it.
  typed.clear();
  // With typed cleared, the dialog leaves Desc untouched, so the description passed in is the one
  // that is stored.
  EXPECT_TRUE(todo->NewItemWithDescription("Out of balance entry"));
  EXPECT_EQ(f.Books().ScalarValue("SELECT \"Desc\" FROM \"qxToDoList\" WHERE \"hToDo\" = 10002").AsString(),
            "Out of balance entry");
  EXPECT_EQ(f.Books().ScalarValue("SELECT \"Init\" FROM \"qxToDoList\" WHERE \"hToDo\" = 10002").AsString(), "JS");
  // Edit changes the stored row.
  typed = "Reconcile the bank by Friday";
  // EditItem works on the current row, so the cursor is moved to the first item, key 10000.
  todo->List().First();
  ASSERT_TRUE(todo->EditItem());
  EXPECT_EQ(f.Books().ScalarValue("SELECT \"Desc\" FROM \"qxToDoList\" WHERE \"hToDo\" = 10000").AsString(),
            "Reconcile the bank by Friday");
}

TEST_F(ToDoTest, CancelLeavesBothTablesUnchanged) {
  answerSave = false;
  EXPECT_FALSE(todo->NewItem());
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(todo->List().RecordCount(), 0);
  answerSave = true;
  ASSERT_TRUE(todo->NewItem());
  // The cancelled add did not use up a key: the first saved item still gets 10000.
  EXPECT_EQ(f.Books().ScalarValue("SELECT \"hToDo\" FROM \"qxToDoList\"").AsInteger(), 10000);  // key given back
  answerSave = false;
  typed = "changed";
  // A refused edit also puts the list's field back, not only the stored row.
  EXPECT_FALSE(todo->EditItem());
  EXPECT_TRUE(todo->List().FieldByName("Desc").IsNull());
  EXPECT_TRUE(f.Books().ScalarValue("SELECT \"Desc\" FROM \"qxToDoList\"").IsEmpty());
}

TEST_F(ToDoTest, DoneItemRemovedElsewhereStillLeavesTheList) {
  ASSERT_TRUE(todo->NewItem());
  ASSERT_TRUE(todo->NewItem());
  // Deleting the row directly stands in for a second user; ItemDone must still drop the item from
  // the list and return true.
  f.Books().Execute("DELETE FROM \"qxToDoList\" WHERE \"hToDo\" = 10001");  // another user
  todo->List().Locate("hToDo", {Value(10001)});
  f.Prompts().AnswerYes();
  EXPECT_TRUE(todo->ItemDone());
  EXPECT_EQ(f.Prompts().LastText(), "Are you certain you want to remove this to do item from your list?");
  EXPECT_EQ(todo->List().RecordCount(), 1);
  EXPECT_EQ(Stored(), 1);
  f.Prompts().AnswerNo();
  // Answering no to the confirmation leaves both the list and the table as they were.
  EXPECT_FALSE(todo->ItemDone());
  EXPECT_EQ(Stored(), 1);
  todo->LoadList();
  EXPECT_EQ(todo->List().RecordCount(), 1);
}

TEST_F(ToDoTest, SortsOnTheClickedColumn) {
  for (const char* d : {"b", "C", "a"}) {
    typed = d;
    todo->NewItem();
  }
  todo->Sort("Desc");
  std::string order;
  for (todo->List().First(); !todo->List().Eof(); todo->List().Next()) order += todo->List().FieldByName("Desc").AsString();
  // "abC" shows that the sort on Desc ignores case; a plain byte order would give "Cab".
  EXPECT_EQ(order, "abC");
}

}  // namespace
}  // namespace mb::company
