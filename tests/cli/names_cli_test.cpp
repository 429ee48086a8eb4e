// Vendors, clients and other names from the command line, and importing them from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Each test gets a fresh runner and new books, since SetUp replays the chart script before every
// test.
class NamesCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
  }
  // Opens the books directly, with a new Database on each call, so the count reflects what the
  // last CLI command committed.
  int64_t Count(const std::string& table) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue("SELECT COUNT(*) FROM \"" + table + "\"").AsInteger();
  }
  // Writes the text unchanged, in binary mode, into the runner's scratch area and returns the path
  // for a command argument.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const auto path = cli_.Scratch(name);
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Adds vendor V100 "Acme Supply" (payables 01-100-2010, Net 30); options in `extra` take
  // the place of these.
  CliResult Vendor(std::vector<std::string> extra) {
    std::vector<std::string> args{"vendor", "add"};
    const std::pair<std::string, std::string> defaults[] = {{"--number", "V100"},
                                                            {"--name", "Acme Supply"},
                                                            {"--ap-account", "01-100-2010"},
                                                            {"--terms", "Net 30"}};
    // A default is left out when its option name appears anywhere in extra. Values are searched
    // too, and a repeated option such as --address stays in extra unchanged.
    for (const auto& [option, value] : defaults)
      if (std::find(extra.begin(), extra.end(), option) == extra.end())
        args.insert(args.end(), {option, value});
    args.insert(args.end(), extra.begin(), extra.end());
    return cli_.Run(args);
  }
  CliRunner cli_;
};

TEST_F(NamesCli, VendorAddListShowEditDelete) {
  // --address given twice fills Address 1 and Address 2. The add command echoes the stored record,
  // with Address 3 left blank and Balance at 0.00.
  CliResult r = Vendor({"--address",         "1 Main St",   "--address",  "Springfield",
                        "--contact",         "Ann",         "--phone",    "555-0100",
                        "--email",           "a@acme.test", "--1099-box", "7",
                        "--indiv-corp",      "I",           "--tax-id",   "123-45-6789",
                        "--default-account", "01-100-6100", "--format",   "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line :
       {"Type,Vendor\n", "Number,V100\n", "Address 1,1 Main St\n", "Address 2,Springfield\n",
        "Address 3,\n", "AP Account,01-100-2010\n", "Terms,Net 30\n", "1099 Box,7\n",
        "Indiv/Corp,I\n", "Federal Tax ID,123-45-6789\n", "Default Account,01-100-6100\n",
        "Inactive,No\n", "Balance,0.00\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;

  r = cli_.Run({"vendor", "list", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Number,Name,Type,Balance,Inactive\nV100,Acme Supply,Vendor,0.00,\n");

  // Only the options given change.
  r = cli_.Run({"vendor", "edit", "V100", "--name", "Acme Supplies", "--address", "PO Box 9",
                "--number", "V101", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"Value\": \"Acme Supplies\""), std::string::npos) << r.out;
  r = cli_.Run({"vendor", "show", "V101", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Address 1,PO Box 9\nAddress 2,\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Contact,Ann\n"), std::string::npos);
  EXPECT_NE(r.out.find("Federal Tax ID,123-45-6789\n"), std::string::npos);
  EXPECT_EQ(cli_.Run({"vendor", "show", "V100"}).exitCode, 1);

  r = cli_.Run({"vendor", "deactivate", "V101"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The Inactive column shows "x" for a deactivated name, and --active-only then leaves only the
  // heading.
  r = cli_.Run({"vendor", "list", "--format", "csv"});
  EXPECT_EQ(r.out, "Number,Name,Type,Balance,Inactive\nV101,Acme Supplies,Vendor,0.00,x\n");
  r = cli_.Run({"vendor", "list", "--active-only", "--format", "csv"});
  EXPECT_EQ(r.out, "Number,Name,Type,Balance,Inactive\n");

  // Deleting asks; without --yes the answer is No and the vendor stays.
  r = cli_.Run({"vendor", "delete", "V101"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Delete Vendor 'Acme Supplies' From System? No"), std::string::npos)
      << r.err;
  // The row is still in qxVendor_V1 after the unconfirmed delete. The confirmed one removes it
  // from both qxVendor_V1 and qxName_V1.
  EXPECT_EQ(Count("qxVendor_V1"), 1);
  r = cli_.Run({"--yes", "vendor", "delete", "V101"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count("qxVendor_V1"), 0);
  EXPECT_EQ(Count("qxName_V1"), 0);
}

// Each case changes one field against valid defaults, so the message names exactly that field.
// Fields fail with exit 1, while an over-repeated option is a usage error with exit 2.
TEST_F(NamesCli, BadVendorsAreRefusedNamingTheFieldAndNothingIsStored) {
  struct Case {
    std::vector<std::string> extra;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"--1099-box", "7"}, 1, "Federal Tax ID is Required for 1099 Vendor."},
      {{"--indiv-corp", "X"}, 1, "Invalid Indiv/Corp Setting."},
      {{"--tax-id", "123-45-6789"},
       1,
       "Federal Tax ID must be entered as 99-9999999 for a corporation."},
      {{"--ap-account", "01-100-1200"},
       1,
       "The Accounts Payable Account must be a payables control account."},
      {{"--ap-account", "99-999-9999"},
       1,
       "--ap-account: '99-999-9999' is not an account of the chart of accounts."},
      {{"--terms", "Net 99"}, 1, "--terms: 'Net 99' is not a payment term."},
      {{"--1099-box", "99"}, 1, "--1099-box: '99' is not a 1099 box."},
      {{"--address", "1", "--address", "2", "--address", "3", "--address", "4", "--address", "5"},
       2,
       "--address (Address) can be given at most four times"},
      {{"--name", ""}, 1, "Name Is Required."},
  };
  // No case may leave a row behind; the counts after the loop check both tables.
  for (const Case& c : cases) {
    const CliResult r = Vendor(c.extra);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Count("qxName_V1"), 0);
  EXPECT_EQ(Count("qxVendor_V1"), 0);

  // The same 1099 vendor with its tax id is saved.
  const CliResult r = Vendor({"--1099-box", "7", "--tax-id", "12-3456789"});
  // The 1099 case that failed above passes once a tax id in the 12-3456789 form is given.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("12-3456789"), std::string::npos) << r.out;
}

// A vendor, a client and an other name all take the number V100. Only a second vendor or a second
// client with that number is refused.
TEST_F(NamesCli, NumbersAreUniqueWithinOneTypeOnly) {
  ASSERT_EQ(Vendor({}).exitCode, 0);
  CliResult r = cli_.Run({"client", "add", "--number", "V100", "--name", "Beta School",
                          "--receivable-account", "01-100-1200", "--terms", "Net 30"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli_.Run({"name", "add", "--number", "V100", "--name", "Walk-in"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  r = Vendor({"--name", "Other Acme"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Duplicate Vendor Number."), std::string::npos) << r.err;
  r = cli_.Run({"client", "add", "--number", "V100", "--name", "Gamma", "--receivable-account",
                "01-100-1200", "--terms", "Net 30"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Duplicate Customer Number."), std::string::npos) << r.err;
  // The three accepted names share qxName_V1, whatever their type, so it holds 3 rows. The two
  // refused adds stored nothing.
  EXPECT_EQ(Count("qxName_V1"), 3);

  r = cli_.Run({"client", "list", "--format", "csv"});
  EXPECT_EQ(r.out, "Number,Name,Type,Balance,Inactive\nV100,Beta School,Client,0.00,\n");
  r = cli_.Run({"client", "show", "V100", "--format", "csv"});
  EXPECT_NE(r.out.find("Education Account,01-100-1200\n"), std::string::npos) << r.out;
  r = cli_.Run({"name", "list", "--format", "csv"});
  // The other name lists with an empty Balance, where vendors and clients show 0.00.
  EXPECT_EQ(r.out, "Number,Name,Type,Balance,Inactive\nV100,Walk-in,Other,,\n");
  // A receivable account must be one.
  r = cli_.Run({"client", "edit", "V100", "--receivable-account", "01-100-2010"});
  // A payables control account is refused as a client's receivable account, just as a receivable
  // account was refused for a vendor.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("'01-100-2010' is not a receivable control account."), std::string::npos)
      << r.err;
}

// The third line of the bad file (its second vendor) has a 1099 box but no tax id. The whole file
// is refused before its valid first and third lines are stored.
TEST_F(NamesCli, ImportNamesIsCheckedWholeBeforeAnythingIsStored) {
  const std::string header =
      "type,number,name,address1,address2,ap-account,terms,1099-box,tax-id,receivable-account\n";
  const std::string bad =
      WriteFile("bad.csv", header +
                               "vendor,V1,Acme,1 Main St,Springfield,01-100-2010,Net 30,,,\n"
                               "vendor,V2,Pat Doe,,,01-100-2010,Net 30,7,,\n"
                               "client,C1,Beta School,,,,Net 30,,,01-100-1200\n");
  CliResult r = cli_.Run({"import", "names", bad});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 3: Federal Tax ID is Required for 1099 Vendor."), std::string::npos)
      << r.err;
  EXPECT_EQ(Count("qxName_V1"), 0);

  const std::string good =
      WriteFile("good.csv", header +
                                "vendor,V1,Acme,1 Main St,Springfield,01-100-2010,Net 30,,,\n"
                                "vendor,V2,Pat Doe,,,01-100-2010,Net 30,7,12-3456789,\n"
                                "client,C1,Beta School,,,,Net 30,,,01-100-1200\n"
                                "other,,Walk-in Donor,,,,,,,\n");
  r = cli_.Run({"import", "names", good});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The "other" row has no number and is still imported, so qxName_V1 ends with 4 rows across
  // three types.
  EXPECT_EQ(r.out, "Imported 2 vendors, 1 clients and 1 other names.\n");
  r = cli_.Run({"vendor", "list", "--format", "csv"});
  EXPECT_EQ(r.out,
            "Number,Name,Type,Balance,Inactive\nV1,Acme,Vendor,0.00,\nV2,Pat Doe,Vendor,0.00,\n");
  r = cli_.Run({"vendor", "show", "V1", "--format", "csv"});
  EXPECT_NE(r.out.find("Address 1,1 Main St\nAddress 2,Springfield\n"), std::string::npos) << r.out;
  EXPECT_EQ(Count("qxName_V1"), 4);
}

}  // namespace
}  // namespace mb::test
