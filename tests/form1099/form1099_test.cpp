// 1099 reporting on the books: what a vendor was paid by check in a calendar year, in its
// box's column; the over-600 option, the error list with "Update all", the forms needed,
// and the printouts built from the rows shown.
#include "names/form1099.h"

#include <gtest/gtest.h>

#include "bills/bills_fixture.h"
#include "form1099/check_writer.h"
#include "reports/form1099.h"
#include "reports/report_export.h"
#include "reports/report_layout.h"

namespace mb::test {
namespace {

using journal::TJrnlEnum;
using names::Tdm1099Reporting;

class Form1099Test : public BillsFixture, public ::testing::Test {
 protected:
  // The books are closed at 2023-06-30 before the CheckWriter is built, and dm is pointed at 2024,
  // the year most tests load.
  Form1099Test() : dm(Services(), Prompts()) {
    SetBooksClosed(Date::Ymd(2023, 6, 30));
    checks = std::make_unique<CheckWriter>(Services());  // reads the closed date when made
    dm.SetYear(2024);
  }

  // Loads the vendor, flags it for 1099 printing and stores the box, FEIN and individual/corporate
  // code. The code shapes the printed FEIN: acme marked "I" shows 123-45-6789, while best with the
  // default "C" shows 12-3456789.
  void Mark1099(int64_t key, const std::string& box, const std::string& fein = "123456789",
                const std::string& indivCorp = "C") {
    names::VendorRecord v = *vendors_.Load(key);
    v.print1099 = true;
    v.box1099 = box;
    v.fedTaxId = fein;
    v.indivCorp = indivCorp;
    ASSERT_TRUE(vendors_.Save(v)) << Prompts().LastText();
  }
  // Adds a vendor on the fixture's payables account and marks it for the given box with the
  // default FEIN and "C".
  int64_t NewVendor(const std::string& number, const std::string& name, const std::string& box) {
    const int64_t key = AddVendor(number, name, Ap(), 4);
    Mark1099(key, box);
    return key;
  }
  // Writes a check crediting Bank() and debiting `ap`. Zero means the fixture's Ap(), so only a
  // test that names an account moves the debit elsewhere.
  void Pay(int64_t vendor, Date date, const std::string& amount, int64_t ap = 0,
           TJrnlEnum cls = TJrnlEnum::jeAPCHECK) {
    checks->Write(vendor, Bank(), ap ? ap : Ap(), date, amount, cls);
  }
  // Reads a field of a loaded row by name, as text. Amount below does the same as money.
  std::string Text(int row, const char* field) {
    return dm.Rows().ValueAt(row, dm.Rows().FieldByName(field).Index()).AsString();
  }
  Money Amount(int row, const char* field) {
    return dm.Rows().ValueAt(row, dm.Rows().FieldByName(field).Index()).AsMoney();
  }
  // Reads the box straight from the vendor table, so what UpdateAll stored is checked in the books
  // rather than through dm.
  std::string BoxOf(int64_t key) {
    return Books()
        .ScalarValue("SELECT \"BoxNo_1099\" FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :k",
                     {{"k", Value(key)}})
        .AsString();
  }

  // Held by pointer so that it is built in the constructor body, after the closed date is set.
  std::unique_ptr<CheckWriter> checks;
  Tdm1099Reporting dm;
};

TEST_F(Form1099Test, OnlyChecksOfTheYearToTheVendorsOwnPayablesAccountCount) {
  Mark1099(acme, "7", "123456789", "I");
  Mark1099(best, "1");
  Mark1099(cold, "7");  // its record names the second payables account
  const int64_t unmarked = AddVendor("V5", "Unmarked", Ap(), 4);
  // Of acme's four checks only this one is both in 2024 and nonzero. The 2025 check appears when
  // the year is switched below.
  Pay(acme, Date::Ymd(2024, 12, 31), "700.00");
  Pay(acme, Date::Ymd(2025, 1, 2), "100.00");
  Pay(acme, Date::Ymd(2023, 12, 31), "55.00");  // the year before
  // A voided check has amount 0 in the writer, so it adds nothing to the 2024 total.
  Pay(acme, Date::Ymd(2024, 6, 1), "0.00", 0, TJrnlEnum::jeVOIDCHECK);
  // An unpaid bill credits the payables account: nothing to report, nothing taken off.
  auto bills = OpenModule();
  FillBill(*bills, acme, Date::Ymd(2024, 11, 5), "B-1", {{Supplies(), "300.00"}});
  ASSERT_TRUE(bills->SaveIfNeeded()) << Prompts().LastText();
  Pay(best, Date::Ymd(2024, 1, 1), "250.255");
  // cold's check debits Ap(), not the payables account its record names, so it has no row. The
  // unmarked vendor's check has no row either.
  Pay(cold, Date::Ymd(2024, 5, 5), "900.00", Ap());  // not the account on its record
  Pay(unmarked, Date::Ymd(2024, 5, 5), "900.00");
  // A three-line address with CRLF breaks; the row takes its first line into Addr1 and its second
  // into Addr2.
  Books().Execute(
      "UPDATE \"qxName_V1\" SET \"Address\" = :a WHERE \"Pkey_Names\" = :k",
      {{"a", Value("1 Main St\r\nSpringfield, IL 62701\r\nAttn: Payables")}, {"k", Value(acme)}});

  dm.Load();
  // Boxes 7 and 1 both have columns, so no vendor is listed as an error.
  EXPECT_TRUE(dm.Errors().empty());
  ASSERT_EQ(dm.RowCount(), 2);
  // Ordered by name.
  EXPECT_EQ(Text(0, "ReceipientName"), "Acme Supplies");
  EXPECT_EQ(Amount(0, "NonEmployee"), M("700.00"));
  EXPECT_EQ(Amount(0, "TotalAmount"), M("700.00"));
  EXPECT_TRUE(dm.Rows().ValueAt(0, dm.Rows().FieldByName("Rents").Index()).IsEmpty());
  EXPECT_EQ(Text(0, "RecepientFEIN"), "123-45-6789");
  EXPECT_EQ(Text(0, "ReceipientNumber"), "V1");
  EXPECT_EQ(Text(0, "ReceipientAddr1"), "1 Main St");
  EXPECT_EQ(Text(0, "ReceipientAddr2"), "Springfield, IL 62701");
  EXPECT_EQ(Text(1, "ReceipientName"), "Best Paper");
  EXPECT_EQ(Amount(1, "Rents"), M("250.26"));  // rounded to the cent
  EXPECT_EQ(Text(1, "RecepientFEIN"), "12-3456789");
  // The status counts two forms to a page, rounded up, so 2 rows need 1 form.
  EXPECT_EQ(dm.StatusText(), "2 1099's.  1 Forms Needed.");

  // One address line goes to the second line; none leaves both empty.
  Books().Execute("UPDATE \"qxName_V1\" SET \"Address\" = :a WHERE \"Pkey_Names\" = :k",
                  {{"a", Value("PO Box 9")}, {"k", Value(acme)}});
  dm.Load();
  // A single address line lands in Addr2 with Addr1 empty. best has no address, so both of its
  // lines stay empty.
  EXPECT_EQ(Text(0, "ReceipientAddr1"), "");
  EXPECT_EQ(Text(0, "ReceipientAddr2"), "PO Box 9");
  EXPECT_EQ(Text(1, "ReceipientAddr1"), "");
  EXPECT_EQ(Text(1, "ReceipientAddr2"), "");

  // The next year holds January's check only.
  dm.SetYear(2025);
  dm.Load();
  ASSERT_EQ(dm.RowCount(), 1);
  EXPECT_EQ(Amount(0, "NonEmployee"), M("100.00"));

  // A year without checks leaves no rows and the status switches to its no-information text.
  dm.SetYear(2022);
  dm.Load();
  EXPECT_EQ(dm.RowCount(), 0);
  EXPECT_EQ(dm.StatusText(), "There is no 1099 information for the selected year.");
}

// acme's 599.99 falls below the cut while best's 400.00 + 200.00 reaches it, and totals of exactly
// 600.00 are kept.
TEST_F(Form1099Test, OverSixHundredHidesLowerTotalsFromTheListAndEveryPrintout) {
  Mark1099(acme, "7");
  Mark1099(best, "3");
  Pay(acme, Date::Ymd(2024, 3, 1), "599.99");
  Pay(best, Date::Ymd(2024, 3, 1), "400.00");
  Pay(best, Date::Ymd(2024, 4, 1), "200.00");
  dm.Load();
  EXPECT_EQ(dm.RowCount(), 2);

  // The filter applies at once, without a reload: RowCount and TotalAmount drop from 2 rows and
  // 1199.99 (599.99 + 600.00) to 1 row and 600.00.
  dm.SetOverSixHundred(true);
  ASSERT_EQ(dm.RowCount(), 1);
  EXPECT_EQ(Text(0, "ReceipientName"), "Best Paper");  // exactly 600.00 stays
  EXPECT_EQ(dm.StatusText(), "1 1099's.  1 Forms Needed.");
  EXPECT_EQ(dm.TotalAmount(), M("600.00"));
  // The option holds across loads.
  dm.Load();
  EXPECT_EQ(dm.RowCount(), 1);

  // Printouts built from dm see only the rows it shows. The 1096 carries a count of 1 and 600.00.
  std::ostringstream forms, summary, transmittal;
  reports::WriteCsvExport(*reports::Forms1099Report(dm, 0, 0), forms);
  reports::WriteTextExport(*reports::Summary1099Report(dm), summary);
  reports::WriteCsvExport(*reports::Form1096Report(dm), transmittal);
  for (const std::string& out : {forms.str(), summary.str()}) {
    EXPECT_EQ(out.find("Acme"), std::string::npos) << out;
    EXPECT_NE(out.find("Best Paper"), std::string::npos) << out;
  }
  EXPECT_NE(summary.str().find("\"1099 Summary Report\",\"For 2024\""), std::string::npos)
      << summary.str();
  EXPECT_NE(transmittal.str().find(",1,600.00"), std::string::npos) << transmittal.str();

  dm.SetOverSixHundred(false);
  EXPECT_EQ(dm.RowCount(), 2);
  EXPECT_EQ(dm.TotalAmount(), M("1199.99"));
}

// An empty box and box 9 have no column, so both vendors go to the error list instead of the rows.
// Only acme is reported.
TEST_F(Form1099Test, VendorsWithoutAUsableBoxAreListedAndUpdateAllGivesThemBoxSeven) {
  Mark1099(acme, "7");
  Mark1099(best, "");
  const int64_t ninth = NewVendor("V0", "Zeta Nine", "7");
  // A box the form has no column for, as older books may hold.
  Books().Execute("UPDATE \"qxVendor_V1\" SET \"BoxNo_1099\" = '9' WHERE \"Fkey_Names\" = :k",
                  {{"k", Value(ninth)}});
  Pay(acme, Date::Ymd(2024, 3, 1), "10.00");
  Pay(best, Date::Ymd(2024, 3, 1), "20.00");
  Pay(ninth, Date::Ymd(2024, 3, 1), "30.00");

  dm.Load();
  EXPECT_EQ(dm.RowCount(), 1);
  ASSERT_EQ(dm.Errors().size(), 2u);
  // Errors are sorted by vendor number, so V0 comes before best's V2.
  EXPECT_EQ(dm.Errors()[0].number, "V0");  // by number
  EXPECT_EQ(dm.Errors()[0].box, "9");
  EXPECT_EQ(dm.Errors()[0].name, "Zeta Nine");
  EXPECT_EQ(dm.Errors()[1].number, "V2");
  std::ostringstream list;
  reports::WriteTextExport(*reports::Errors1099Report(dm.Errors(), "Test Org"), list);
  EXPECT_NE(list.str().find("\"V0\",\"Zeta Nine\",\"9\""), std::string::npos) << list.str();

  // Answering No leaves the stored boxes and the error list as they were, and UpdateAll returns
  // false.
  Prompts().AnswerNo();
  EXPECT_FALSE(dm.UpdateAll());
  EXPECT_EQ(Prompts().LastText(),
            "Update all listed vendors to use box 7 (Non-employee compensation)?");
  EXPECT_EQ(BoxOf(ninth), "9");
  EXPECT_EQ(dm.Errors().size(), 2u);

  // Answering Yes stores box 7 for every listed vendor and reloads. All three vendors then have
  // rows, and Zeta Nine's 30.00 sorts last by name.
  Prompts().AnswerYes();
  EXPECT_TRUE(dm.UpdateAll());
  EXPECT_EQ(Prompts().LastText(),
            "All vendors updated to Box 7 (Non-employee compensation).\n"
            "1099 information will now be reloaded.");
  EXPECT_EQ(BoxOf(ninth), "7");
  EXPECT_EQ(BoxOf(best), "7");
  EXPECT_EQ(BoxOf(acme), "7");
  EXPECT_TRUE(dm.Errors().empty());
  ASSERT_EQ(dm.RowCount(), 3);
  EXPECT_EQ(Amount(2, "NonEmployee"), M("30.00"));
}

TEST_F(Form1099Test, TwoFormsToAPageSoSevenRowsNeedFour) {
  // Seven vendors paid 100.00 through 700.00, which total 2800.00.
  for (int i = 1; i <= 7; ++i) {
    const int64_t v = NewVendor("W" + std::to_string(i), "Worker " + std::to_string(i), "7");
    Pay(v, Date::Ymd(2024, 2, i), std::to_string(100 * i) + ".00");
  }
  dm.Load();
  EXPECT_EQ(dm.StatusText(), "7 1099's.  4 Forms Needed.");
  const auto forms =
      reports::Paginate(*reports::Forms1099Report(dm, 0, 0), reports::FixedMetrics());
  // Two forms to a page give pages of 2, 2, 2 and 1 rows, so the last page holds a single
  // recipient name.
  ASSERT_EQ(forms.pages.size(), 4u);
  // The second form of a page sits one form lower than the first.
  auto nameTops = [](const reports::LaidOutPage& p) {
    std::vector<double> tops;
    for (const auto& i : p.items)
      if (i.name == "ReceipientName") tops.push_back(i.rect.top);
    return tops;
  };
  const auto first = nameTops(forms.pages[0]);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NEAR(first[1] - first[0], reports::k1099FormHeightMm, 1e-9);
  EXPECT_EQ(nameTops(forms.pages[3]).size(), 1u);

  std::ostringstream transmittal;
  reports::WriteCsvExport(*reports::Form1096Report(dm), transmittal);
  // The 1096 line carries the form count 7 and the total 2800.00.
  EXPECT_NE(transmittal.str().find(",7,2800.00"), std::string::npos) << transmittal.str();
}

// The alignment printouts take no data module. They are built from fixed placeholder payer and row
// values, and only margins are passed.
TEST_F(Form1099Test, AlignmentFormsCarryTheTestPayerAndRows) {
  std::ostringstream forms, transmittal;
  reports::WriteTextExport(*reports::Alignment1099Report(0, 0), forms);
  reports::WriteCsvExport(*reports::Alignment1096Report(), transmittal);
  const std::string f = forms.str();
  EXPECT_NE(
      f.find("NAMEXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX, ADDRESSXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX, "
             "CITYXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX, ST 00000-0000"),
      std::string::npos)
      << f;
  EXPECT_NE(f.find("\"99,999,999.99\",\"99,999,999.99\",\"99,999,999.99\",\"00-0000000\""),
            std::string::npos)
      << f;
  EXPECT_NE(f.find("\"NAMEXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\""), std::string::npos);
  EXPECT_NE(f.find("\"000000000\""), std::string::npos);
  EXPECT_NE(f.find("\"12345678\""), std::string::npos);
  // The alignment 1096 carries the placeholder phone and FEIN, a count of 3 and its fixed total.
  EXPECT_NE(transmittal.str().find("123-456-7890,00-0000000,3,1199999999.88"), std::string::npos)
      << transmittal.str();
}

}  // namespace
}  // namespace mb::test
