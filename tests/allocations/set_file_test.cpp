// Allocation set files: the exact layout, a round trip of awkward texts, reading what
// older or hand-edited files hold, and the company's list of sets.
#include <gtest/gtest.h>

#include <fstream>

#include "allocations/allocation_set.h"
#include "core/errors.h"
#include "support/temp_dir.h"

namespace mb::allocations {
namespace {

Money M(const char* t) { return *Money::Parse(t); }

// The stream is opened in binary mode, so the "\r\n" and "\n" line ends in the tests reach the
// file unchanged.
void Write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The sample set has one weighted-average parameter, with oid 7 and pool group "100", and two
// instructions. Its texts contain commas, double quotes and "=" to exercise the comma-text
// quoting. The second instruction's weight of -1 must survive a round trip.
TPostCostsSet SampleSet() {
  TPostCostsSet set;
  set.setName = "Year end";
  set.fundName = "General Fund";
  TAllocationParameter p;
  p.oid = 7;
  p.method = TMethodFactory::Make(kWeightedAverage);
  p.method->description = "Rent, \"shared\" = by area";
  // HandleOf turns a group key into the handle stored on the method, and KeyOf turns the handle
  // back into the key after a load.
  p.method->poolGroup = set.HandleOf("100");
  p.method->allocatedCostCenter = "100 Administration";
  p.method->area = Area::Expense;
  TAbstractAllocationInstruction i;
  i.benefittingGroup = set.HandleOf("200");
  i.costCenterGroup = "200 Programs, \"east\"";
  i.value = M("1234567.89");
  i.weight = 2.5;
  p.method->instructions.push_back(i);
  // The same instruction object is reused, and each field shown is overwritten before the second
  // push_back.
  i.benefittingGroup = set.HandleOf("300");
  i.costCenterGroup = "300 Outreach";
  i.value = M("30");
  i.weight = -1;
  p.method->instructions.push_back(i);
  set.parameters.push_back(std::move(p));
  return set;
}

// FileText writes a header section, one comma line per parameter and one line per instruction, and
// each instruction line is tied to its parameter by OID_Parameter. Text fields are quoted, with
// each inner quote doubled. Value and Weight are left unquoted and printed without trailing zeros,
// as in 30 and -1.
TEST(AllocationSetFile, WritesTheMarkersAndKeyWordsAndReadsItBack) {
  const TPostCostsSet set = SampleSet();
  EXPECT_EQ(set.FileText(),
            "<StartHeaderInfo>\n"
            "FundName=General Fund\n"
            "SetName=Year end\n"
            "<EndHeaderInfo>\n"
            "<StartParameterInfo>\n"
            "OID_Parameter=7,\"DAVOZ_CostCenter=100\",\"Description=Rent, \"\"shared\"\" = by "
            "area\",\"MethodName=Weighted Average\",\"AllocatedCostCenter=100 "
            "Administration\",\"DefaultArea=Expense Only\"\n"
            "<EndParameterInfo>\n"
            "<StartMethodInfo>\n"
            "OID_Parameter=7,\"DAVOZ_CostCenter=200\",\"CostCenterGroup=200 Programs, "
            "\"\"east\"\"\",\"AccountDesignator=\",Value=1234567.89,Weight=2.5\n"
            "OID_Parameter=7,\"DAVOZ_CostCenter=300\",\"CostCenterGroup=300 "
            "Outreach\",\"AccountDesignator=\",Value=30,Weight=-1\n"
            "<EndMethodInfo>\n");

  test::TempDir dir;
  // SetFilePath turns the set name into the file's path inside the directory, for example "Year
  // end.cai".
  const auto file = SetFilePath(dir.Path(), set.setName);
  set.SaveToFile(file);
  TPostCostsSet back;
  back.LoadFromFile(file);
  // Writing the loaded set out again must give exactly the text that was saved.
  EXPECT_EQ(back.FileText(), set.FileText());
  EXPECT_EQ(back.parameters[0].Description(), "Rent, \"shared\" = by area");
  EXPECT_EQ(back.parameters[0].method->instructions[0].value, M("1234567.89"));
  EXPECT_EQ(back.parameters[0].method->instructions[1].weight, -1);
  EXPECT_EQ(back.KeyOf(back.parameters[0].method->poolGroup), "100");
  // ReadSetName returns the set name stored in the file.
  EXPECT_EQ(TPostCostsSet::ReadSetName(file), "Year end");
}

// Loading accepts files with "\r\n" line ends and no method section. A parameter line without
// OID_Parameter loads with oid 0. A broken method line throws an Error, and its message names the
// file and the line.
TEST(AllocationSetFile, ReadsMissingPartsAndRefusesBrokenLines) {
  test::TempDir dir;
  const auto file = dir.Path() / "old.cai";
  // No method section; a parameter line without OID_Parameter reads 0; old %g numbers.
  Write(file,
        "<StartHeaderInfo>\r\nFundName=F\r\nSetName=Old\r\n<EndHeaderInfo>\r\n"
        "<StartParameterInfo>\r\n\"DAVOZ_CostCenter=100\",\"Description=D\",\"MethodName=Direct "
        "Cost\",\"AllocatedCostCenter=\",\"DefaultArea=Revenue Only\"\r\n<EndParameterInfo>\r\n");
  TPostCostsSet set;
  // The swap gives the target set the sample's parameter before the load, so the check on size 1
  // shows that loading replaces existing parameters rather than adding to them.
  SampleSet().parameters.swap(set.parameters);
  set.LoadFromFile(file);
  ASSERT_EQ(set.parameters.size(), 1u);
  EXPECT_EQ(set.parameters[0].oid, 0);
  EXPECT_EQ(set.parameters[0].method->area, Area::Revenue);
  EXPECT_TRUE(set.parameters[0].method->instructions.empty());

  struct Case {
    const char* methods;
    const char* error;
  } cases[] = {
      {"OID_Parameter=4,\"DAVOZ_CostCenter=200\",Value=1,Weight=0",
       "Cannot find OID_Parameter 4 in TPostCostsSet.LoadMethodInfo"},
      {"OID_Parameter=0,Value=abc", "bad.cai line 5: Value is not a number"},
      {"OID_Parameter=0,\"Value=1", "bad.cai line 5: Unterminated quote in comma text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.methods);
    const auto bad = dir.Path() / "bad.cai";
    // The single parameter has oid 0, so the method lines with OID_Parameter=0 find it, and the
    // line naming oid 4 does not.
    Write(bad, std::string("<StartParameterInfo>\nOID_Parameter=0,\"MethodName=Fixed Numeric "
                           "Value\",\"DefaultArea=Expense Only\"\n<EndParameterInfo>\n"
                           "<StartMethodInfo>\n") +
                   c.methods + "\n<EndMethodInfo>\n");
    TPostCostsSet s;
    try {
      s.LoadFromFile(bad);
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  // An unknown MethodName reaches the method factory, which throws its own exception type rather
  // than a plain Error.
  Write(dir.Path() / "m.cai",
        "<StartParameterInfo>\nOID_Parameter=1,\"MethodName=Guess\"\n<EndParameterInfo>\n");
  TPostCostsSet s;
  EXPECT_THROW(s.LoadFromFile(dir.Path() / "m.cai"), EMethodFactoryException);
}

// ListSetFiles reads the set name from each file whose extension is .cai in either case. It skips
// other files and empty .cai files, and orders the entries by set name, not by file name.
// SetFilePath refuses names that would leave the directory or are empty or hold a line break, and
// it adds ".cai" to any other name.
TEST(AllocationSetFile, ListsTheCompanysSetsByNameAndKeepsNamesInsideTheDirectory) {
  test::TempDir dir;
  TPostCostsSet a = SampleSet();
  a.setName = "zeta";
  a.SaveToFile(dir.Path() / "first.cai");
  a.setName = "Alpha";
  a.SaveToFile(dir.Path() / "second.CAI");
  Write(dir.Path() / "notes.txt", "SetName=Not a set");
  Write(dir.Path() / "empty.cai", "");
  const auto list = ListSetFiles(dir.Path());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].setName, "Alpha");
  EXPECT_EQ(list[0].file.filename(), "second.CAI");
  EXPECT_EQ(list[1].setName, "zeta");

  for (const char* name : {"../escape", "a/b", "", "..", "line\nbreak"})
    EXPECT_THROW(SetFilePath(dir.Path(), name), Error) << name;
  EXPECT_EQ(SetFilePath(dir.Path(), "Year end").filename(), "Year end.cai");
}

}  // namespace
}  // namespace mb::allocations
