// The allocation worksheet's data module: the save rules and messages, which file a set
// keeps, deleting, the grid layout by method and the worksheet-to-file round trip.
#include <gtest/gtest.h>

#include "allocations/allocation_worksheet.h"
#include "core/errors.h"
#include "core/scripted_prompts.h"
#include "support/temp_dir.h"

namespace mb::allocations {
namespace {

Money M(const char* t) { return *Money::Parse(t); }

// dir_ and prompts_ are declared before w_, so the language constructs them first, and the
// worksheet's constructor can use both.
class Worksheet : public ::testing::Test {
 protected:
  Worksheet() : w_(dir_.Path(), prompts_) {}

  // A named set with one fixed-percentage parameter of the given values.
  void FixedPercentage(std::vector<const char*> values) {
    w_.SetSetName("Shares");
    w_.AddParameter();
    w_.SetMethod(kFixedPercentage);
    w_.SetPool("100");
    // Rows take group keys from "200" upward, one per value, so {"60", "40"} gives groups 200 and
    // 201.
    int n = 200;
    for (const char* v : values) w_.AddRow(std::to_string(n++), M(v));
  }

  test::TempDir dir_;
  ScriptedPrompts prompts_;
  AllocationWorksheet w_;
};

// Saving checks for a set name first and then for any parameter, and shows a different message for
// each. A refused save writes no file and leaves FileName() empty.
TEST_F(Worksheet, SaveRefusesWithTheWorksheetsMessages) {
  EXPECT_FALSE(w_.Save());
  EXPECT_EQ(prompts_.LastText(), "You must assign a set name before saving");
  w_.SetSetName("Empty");
  EXPECT_FALSE(w_.Save());
  EXPECT_EQ(prompts_.LastText(), "There is no information to save");
  EXPECT_FALSE(w_.FileName());
  EXPECT_TRUE(ListSetFiles(dir_.Path()).empty());
}

TEST_F(Worksheet, AFixedPercentageMustTotalOneHundred) {
  struct Case {
    std::vector<const char*> values;
    bool saves;
  } cases[] = {{{"60", "40"}, true},
               {{"60", "30"}, false},
               {{"60", "40.5"}, false},
               {{"33.33", "33.33", "33.34"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    // New() clears the previous case's worksheet, and Clear() empties the prompts, so each case
    // starts empty.
    w_.New();
    prompts_.Clear();
    // The parameter at index 0 stays empty, and the fixed-percentage one becomes index 1.
    // Selecting 0 before saving shows that a refusal moves the selection to the faulty parameter.
    w_.AddParameter();  // another parameter first: the refusal selects the faulty one
    FixedPercentage(c.values);
    w_.Select(0);
    EXPECT_EQ(w_.Save(), c.saves);
    if (!c.saves) {
      EXPECT_EQ(prompts_.LastText(), "This parameter is a fixed percentage and must total 100%.");
      EXPECT_EQ(w_.Selected(), 1);
      EXPECT_TRUE(w_.Changed());
    }
  }
}

// The first save picks the file from the set name. Later saves keep writing to that file even
// after a rename, and the file stores the new name. The caption shows the set name only once the
// set has a file.
TEST_F(Worksheet, ASetKeepsItsFirstFileWhenRenamedAndCaptionShowsTheName) {
  FixedPercentage({"60", "40"});
  EXPECT_EQ(w_.Caption(), "Cost Allocation Worksheet");
  ASSERT_TRUE(w_.Save());
  const auto first = dir_.Path() / "Shares.cai";
  EXPECT_EQ(w_.FileName(), first);
  EXPECT_EQ(w_.Caption(), "Cost Allocation Worksheet - Shares");
  w_.SetSetName("Renamed");
  ASSERT_TRUE(w_.Save());
  EXPECT_EQ(w_.FileName(), first);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "Renamed.cai"));
  EXPECT_EQ(TPostCostsSet::ReadSetName(first), "Renamed");
  EXPECT_EQ(w_.Caption(), "Cost Allocation Worksheet - Renamed");

  // Opening it again gives the same worksheet.
  AllocationWorksheet again(dir_.Path(), prompts_);
  // Opening the saved file gives back the pool as allocatedCostCenter "100" and values totalling
  // 60 + 40 = 100. The freshly opened worksheet is not marked as changed.
  again.Open(first);
  EXPECT_EQ(again.SetName(), "Renamed");
  ASSERT_EQ(again.Parameters().size(), 1u);
  EXPECT_EQ(again.Parameters()[0].methodName, kFixedPercentage);
  EXPECT_EQ(again.Parameters()[0].allocatedCostCenter, "100");
  EXPECT_EQ(again.TotalOfValues(again.Parameters()[0].oid), M("100"));
  EXPECT_EQ(again.ToSet().FileText(), w_.ToSet().FileText());
  EXPECT_FALSE(again.Changed());
}

// Deleting a set that was never saved asks nothing and resets the worksheet to kNewSetName.
// Deleting a saved set asks first. "No" keeps the file, and "Yes" removes it and clears the
// parameters and FileName().
TEST_F(Worksheet, DeletingAsksOnlyForASavedSet) {
  FixedPercentage({"100"});
  EXPECT_TRUE(w_.Delete());  // never saved: not asked
  EXPECT_TRUE(prompts_.Entries().empty());
  EXPECT_EQ(w_.SetName(), kNewSetName);

  FixedPercentage({"100"});
  ASSERT_TRUE(w_.Save());
  const auto file = *w_.FileName();
  prompts_.AnswerNo();
  EXPECT_FALSE(w_.Delete());
  EXPECT_EQ(prompts_.LastText(), "Delete this Allocation Set?");
  EXPECT_TRUE(std::filesystem::exists(file));
  prompts_.AnswerYes();
  EXPECT_TRUE(w_.Delete());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(w_.Parameters().empty());
  EXPECT_FALSE(w_.FileName());
}

// Each added parameter gets the next oid, the description "New Parameter" and "Direct Cost" as its
// method. Edits apply to the current parameter, which is the one added last here.
TEST_F(Worksheet, ParametersAndRowsFollowTheirEdits) {
  w_.AddParameter();
  w_.AddParameter();
  EXPECT_EQ(w_.Parameters()[1].oid, 2);
  EXPECT_EQ(w_.Parameters()[1].description, "New Parameter");
  EXPECT_EQ(w_.Parameters()[1].methodName, "Direct Cost");
  w_.SetMethod(kTotalBySpecificAccount);
  w_.SetDesignator("SALARIES");
  w_.SetMethod(kWeightedAverage);  // the designator is hidden and cleared
  EXPECT_EQ(w_.Current()->accountDesignator, "");
  const int row = w_.AddRow("200", M("10"), M("2"));
  // A negative row value is refused, and the row keeps its earlier value of 10.
  EXPECT_FALSE(w_.SetRowValue(row, M("-5")));
  EXPECT_EQ(w_.Row(row).value, M("10"));
  // MoveUp swaps the current parameter, oid 2, into first place. Its rows move with it.
  w_.MoveUp();
  EXPECT_EQ(w_.Parameters()[0].oid, 2);
  EXPECT_EQ(w_.CurrentRows(), std::vector<int>{row});
  prompts_.AnswerYes();
  // After the answer "Yes", one parameter is left, and CurrentRows() is empty because the rows
  // belonged to the parameter that was removed.
  EXPECT_TRUE(w_.DeleteParameter());
  EXPECT_EQ(prompts_.LastText(), "Delete this parameter");
  EXPECT_EQ(w_.Parameters().size(), 1u);
  EXPECT_TRUE(w_.CurrentRows().empty());

  // LayoutOf gives each method's grid columns: whether the weight and value columns show, and the
  // value column's caption.
  EXPECT_TRUE(LayoutOf(kWeightedAverage).weightShown);
  EXPECT_EQ(LayoutOf(kFixedPercentage).valueCaption, "Percentage");
  EXPECT_FALSE(LayoutOf(kDirectCost).valueShown);
  try {
    w_.SetMethod("Guess");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Unknown Method Guess");
  }
}

// AskSaveChanges asks "Save changes?". With "Yes" it tries to save, and here it returns false
// because 60 + 30 is refused. With "No" it returns true without saving.
TEST_F(Worksheet, ChangesAreOfferedForSavingBeforeANewSet) {
  FixedPercentage({"60", "30"});
  prompts_.AnswerYes();
  EXPECT_FALSE(w_.AskSaveChanges());  // the save was refused: stay
  prompts_.AnswerNo();
  EXPECT_TRUE(w_.AskSaveChanges());
  EXPECT_TRUE(prompts_.Saw("Save changes?"));
}

}  // namespace
}  // namespace mb::allocations
