// Importing names from a spreadsheet: checked whole, written whole.
#include <gtest/gtest.h>

#include "names/names_import.h"
#include "names_fixture.h"

namespace mb::test {
namespace {

// Each import test starts from a fresh fixture, so only rows saved inside the test exist before
// the import.
class NamesImport : public ::testing::Test, public NamesFixture {
 protected:
  // Problems are flattened to their text so a whole list can be compared in one assertion, line
  // prefixes included.
  std::vector<std::string> Problems(const names::NamesImportResult& r) {
    std::vector<std::string> out;
    for (const auto& p : r.problems) out.push_back(p.Text());
    return out;
  }
};

// The header has 16 columns, and every data row must supply the same count.
constexpr const char* kHeader =
    "type,number,name,address1,address2,contact,phone,email,ap-account,terms,1099-box,"
    "indiv-corp,tax-id,receivable-account,default-account,inactive\n";

// The rows show the accepted forms: the type in any case ("Vendor"), terms as text ("Net 30") or
// as a number (4), and a tax id in typed form. address1 and address2 are joined with a newline. A
// vendor with an empty indiv-corp becomes "C".
TEST_F(NamesImport, AGoodFileAddsEveryName) {
  std::string file = kHeader;
  file +=
      "vendor,V1,Acme Supply,1 Main St,Springfield,Ann,555-0100,a@acme.test,01-100-2010,Net 30,"
      ",,,,01-100-6100,\n"
      "Vendor,V2,Pat Doe,,,,,,01-100-2010,4,7,I,123-45-6789,,,no\n"
      "client,C1,Beta School,\"2 Elm St\",,,,,,Net 10,,,,01-100-1200,,\n"
      "other,,Walk-in Donor,,,,,,,,,,,,,\n";
  const auto r = names::ImportNames(Services(), file);
  ASSERT_TRUE(r.problems.empty()) << testing::PrintToString(Problems(r));
  EXPECT_EQ(r.vendors, 2u);
  EXPECT_EQ(r.clients, 1u);
  EXPECT_EQ(r.others, 1u);

  const auto acme = vendors_.Load(*vendors_.FindByNumber("V1"));
  ASSERT_TRUE(acme);
  EXPECT_EQ(acme->name.address, "1 Main St\nSpringfield");
  EXPECT_EQ(acme->name.defaultAccount, Supplies());
  EXPECT_EQ(acme->terms, 4);
  EXPECT_EQ(acme->indivCorp, "C");
  const auto pat = vendors_.Load(*vendors_.FindByNumber("V2"));
  EXPECT_TRUE(pat->print1099);
  EXPECT_EQ(pat->box1099, "7");
  EXPECT_EQ(pat->fedTaxId, "123456789");
  const auto beta = clients_.Load(*clients_.FindByNumber("C1"));
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->accounts[names::Slot(names::rtRec)], Ar());
  // "Net 10" is looked up to term 2, as "Net 30" was to 4.
  EXPECT_EQ(beta->terms, 2);
  // Four rows imported plus none before gives four name rows.
  EXPECT_EQ(NameRows(), 4);
}

TEST_F(NamesImport, ABadRowRefusesTheWholeFileNamingItsLine) {
  SavedVendor("V7", "Already There");
  struct Case {
    const char* what;
    std::string rows;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"1099 vendor without a tax id",
       "vendor,V1,Good,,,,,,01-100-2010,Net 30,,,,,,\n"
       "vendor,V2,No Tax Id,,,,,,01-100-2010,Net 30,7,,,,,\n",
       {"line 3: Federal Tax ID is Required for 1099 Vendor."}},
      {"indiv-corp other than C or I and a tax id in the wrong form",
       "vendor,V1,Odd,,,,,,01-100-2010,Net 30,,X,,,,\n"
       "vendor,V2,Wrong Form,,,,,,01-100-2010,Net 30,,C,123-45-6789,,,\n",
       {"line 2: Invalid Indiv/Corp Setting.",
        "line 3: Federal Tax ID must be entered as 99-9999999 for a corporation."}},
      {"a number used twice in the file and one already stored",
       "client,C1,One,,,,,,,Net 30,,,,01-100-1200,,\n"
       "client,C1,Two,,,,,,,Net 30,,,,01-100-1200,,\n"
       "vendor,V7,Again,,,,,,01-100-2010,Net 30,,,,,,\n",
       {"line 3: Duplicate Customer Number. The number is also on line 2.",
        "line 4: Duplicate Vendor Number."}},
      {"unknown values and columns of another type",
       "vendor,V1,A,,,,,,9999,Net 99,,,,,,maybe\n"
       "client,C1,B,,,,,,01-100-2010,Net 30,,,,01-100-6100,,\n"
       "donkey,X,C,,,,,,,,,,,,,\n",
       {"line 2: 'maybe' is not a yes/no value for inactive.",
        "line 2: 'Net 99' is not a payment term.",
        "line 2: '9999' is not an account of the chart of accounts.",
        "line 3: The column 'ap-account' is for vendors only.",
        "line 3: '01-100-6100' is not a receivable control account.",
        "line 4: 'donkey' is not a type of name (use vendor, client or other)."}},
      {"a name too long and a row cut short",
       "other,," + std::string(101, 'n') + ",,,,,,,,,,,,,\n" + "other,,Short\n",
       {"line 2: Name can have at most 100 characters.",
        "line 3: The row has 3 fields; the header has 16."}},
  };
  // A later line can report several problems, and a duplicate inside the file names the earlier
  // line as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = names::ImportNames(Services(), std::string(kHeader) + c.rows);
    EXPECT_EQ(Problems(r), c.problems);
    EXPECT_EQ(NameRows(), 1);
    EXPECT_EQ(r.vendors + r.clients + r.others, 0u);
  }
}

TEST_F(NamesImport, TheHeaderIsChecked) {
  auto r = names::ImportNames(Services(), "number,name,colour\nV1,A,red\n");
  EXPECT_EQ(Problems(r),
            (std::vector<std::string>{"line 1: 'colour' is not a column of a names file.",
                                      "line 1: The column 'type' is missing."}));
  r = names::ImportNames(Services(), "type,name\n");
  EXPECT_EQ(Problems(r), (std::vector<std::string>{"The file holds no names."}));
  r = names::ImportNames(Services(), "type,name\nother,\"open\n");
  EXPECT_EQ(Problems(r), (std::vector<std::string>{"line 2: A quoted field is not closed."}));
}

}  // namespace
}  // namespace mb::test
