// Importing open bills: a good file becomes one bill per vendor and invoice in one write
// scope; any bad row is named with its line and column and nothing is stored.
#include <gtest/gtest.h>

#include "bills/bills_fixture.h"

namespace mb::test {
namespace {

// Each test imports into a fresh module, so every call sees only what earlier imports actually
// stored in the books.
class BillsImportTest : public BillsFixture, public ::testing::Test {
 protected:
  // The clock is pinned to 6/15/2024, as in the fixture's OpenModule, so date checks do not depend
  // on the real day.
  entry::BillsImportResult Import(const std::string& csv) {
    entry::TdmVendorInvoices dm(Services());
    dm.SetClock([] { return Date::Ymd(2024, 6, 15); });
    return entry::ImportBills(dm, csv);
  }
  // Reads the due date that the import stored beside the bill, keyed by the bill's transaction
  // handle.
  Date DueOf(int64_t h) {
    return Books()
        .ScalarValue("SELECT \"DateDue\" FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h",
                     {{"h", Value(h)}})
        .AsDate();
  }
};

TEST_F(BillsImportTest, RowsOfOneVendorAndInvoiceBecomeOneBill) {
  // The first two rows name the vendor by number and by name and share invoice 100, so they form
  // one bill of two lines. V2's invoice 100 is separate because the vendor differs. Both US and
  // ISO dates are accepted.
  const auto r = Import(
      "Vendor,Invoice,Date,Account,Amount,Terms,Due-Date,Description\n"
      "V1,100,01/31/2024,01-100-6100,60.00,,,paper\n"
      "Acme Supplies,100,01/31/2024,01-100-6010,40.00,,,labour\n"
      "V2,100,2024-02-01,01-100-6100,15.50,Net 30,2024-02-20,\n"
      "V3,7,2024-02-01,01-200-6100,9.00,,,\n");
  ASSERT_TRUE(r.problems.empty()) << r.problems.front().Text();
  ASSERT_EQ(r.bills.size(), 3u);
  const int64_t first = r.bills[0].hTransaction;
  const auto rows = Rows(first);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Fkey_Name, acme);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, Ap());
  EXPECT_EQ(rows[1].FKey_AccountNumber_Debit, Salaries());
  EXPECT_EQ(rows[1].Description, "labour");
  // No terms are given, so the vendor's Net 30 applies: 1/31/2024 plus 30 days in a leap year is
  // 3/1/2024.
  EXPECT_EQ(DueOf(first), Date::Ymd(2024, 3, 1));                     // the vendor's Net 30
  EXPECT_EQ(DueOf(r.bills[1].hTransaction), Date::Ymd(2024, 2, 20));  // given
  // V3's bill credits V3's own payables account, not the default one.
  EXPECT_EQ(Rows(r.bills[2].hTransaction)[0].FKey_AccountNumber_Credit, Ap2());
}

TEST_F(BillsImportTest, AnyBadRowIsNamedAndNothingIsStored) {
  const std::string head = "vendor,invoice,date,account,amount,terms,ap-account,memo\n";
  const std::string good = "V1,G-1,01/31/2024,01-100-6100,10.00,,,\n";
  struct Case {
    std::string row, expected;
  } cases[] = {
      {"Nobody,X,01/31/2024,01-100-6100,1,,,\n", "line 3: vendor: 'Nobody' is not a vendor."},
      {"V9,X,01/31/2024,01-100-6100,1,,,\n", "line 3: vendor: 'V9' is an inactive vendor."},
      {"V1,,01/31/2024,01-100-6100,1,,,\n", "line 3: invoice: an invoice number is required."},
      {"V1,X,31/01/2024,01-100-6100,1,,,\n", "line 3: date: '31/01/2024' is not a date"},
      {"V1,X,12/15/2023,01-100-6100,1,,,\n", "line 3: date: 12/15/2023 is not after the books"},
      {"V1,X,01/31/2024,01-100-9999,1,,,\n", "line 3: account: '01-100-9999' is not an account"},
      {"V1,X,01/31/2024,01-100-2010,1,,,\n", "line 3: account: '01-100-2010' is not an account"},
      {"V1,X,01/31/2024,01-100-6100,-4,,,\n", "line 3: amount: '-4' is not an amount above 0."},
      {"V1,X,01/31/2024,01-100-6100,1,Net 7,,\n", "line 3: terms: 'Net 7' is not a payment term."},
      {"V1,X,01/31/2024,01-100-6100,1,,01-200-2010,\n",
       "line 3: ap-account: vendor 'V1' uses another payables account."},
      {"V1,G-1,02/01/2024,01-100-6100,1,,,\n",
       "line 3: date: differs from line 2 of the same bill."},
  };
  const int64_t before = JournalRows();
  for (const auto& c : cases) {
    const auto r = Import(head + good + c.row);
    ASSERT_FALSE(r.problems.empty()) << c.row;
    // rfind at position 0 is a prefix test, so an expected text may give only the start of the
    // message.
    EXPECT_EQ(r.problems.front().Text().rfind(c.expected, 0), 0u)
        << r.problems.front().Text() << " / " << c.expected;
    EXPECT_TRUE(r.bills.empty());
    EXPECT_EQ(JournalRows(), before) << c.row;
  }
  EXPECT_EQ(Count("SELECT count(*) FROM \"BillInfo_V1\""), 0);

  // An invoice already in the books for the vendor is refused; the file's header is checked.
  ASSERT_TRUE(Import(head + good).problems.empty());
  auto again = Import(head + good);
  ASSERT_FALSE(again.problems.empty());
  EXPECT_EQ(again.problems.front().Text(),
            "line 2: invoice: 'G-1' is already used for vendor 'V1'.");
  auto missing = Import("vendor,invoice,date,amount\n" + good);
  ASSERT_FALSE(missing.problems.empty());
  EXPECT_EQ(missing.problems.front().Text(), "line 1: The column 'account' is missing.");
}

}  // namespace
}  // namespace mb::test
