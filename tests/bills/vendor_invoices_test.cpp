// The bill-entry module: the rows and the BillInfo_V1 row a bill writes and takes away,
// terms and due dates, the payables account and vendor rules, the invoice-number question,
// bills a check pays, and the address written to the vendor only on Yes.
#include <gtest/gtest.h>

#include "bills/bills_fixture.h"
#include "journal/jrnl_class.h"

namespace mb::test {
namespace {

using entry::TdmVendorInvoices;
namespace text = entry::bill_text;

class VendorInvoicesTest : public BillsFixture, public ::testing::Test {
 protected:
  VendorInvoicesTest() { dm = OpenModule(); }

  int64_t SaveNew(int64_t vendor, const std::string& ref,
                  const std::vector<std::pair<int64_t, const char*>>& lines,
                  Date date = Date::Ymd(2024, 1, 31)) {
    FillBill(*dm, vendor, date, ref, lines);
    EXPECT_TRUE(dm->NavigateNext()) << Prompts().LastText();
    return dm->LastSaved();
  }

  std::unique_ptr<TdmVendorInvoices> dm;
};

TEST_F(VendorInvoicesTest, ABillCreditsPayablesDebitsItsLinesAndKeepsItsDueDateAside) {
  const int64_t h = SaveNew(acme, "INV-1", {{Supplies(), "60.00"}, {Salaries(), "40.00"}});
  ASSERT_GT(h, 0);
  const auto rows = Rows(h);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    EXPECT_EQ(r.FKey_AccountNumber_Credit, Ap());
    EXPECT_EQ(r.Fkey_Name, acme);
    EXPECT_EQ(r.Reference, "INV-1");
    EXPECT_EQ(r.Hkey_JournalClass, 501000);
    EXPECT_EQ(r.FKey_Trans, 0);
  }
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, Supplies());
  EXPECT_EQ(rows[0].Amount, M("60"));
  EXPECT_EQ(rows[1].FKey_AccountNumber_Debit, Salaries());
  const store::Params p{{"h", Value(h)}};
  EXPECT_EQ(
      Books()
          .ScalarValue("SELECT \"DateDue\" FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h", p)
          .AsDate(),
      Date::Ymd(2024, 3, 1));
  EXPECT_EQ(
      Books()
          .ScalarValue("SELECT \"hTerms\" FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h", p)
          .AsInteger(),
      4);
  // The next bill starts on this one's date.
  EXPECT_EQ(dm->GetTransactionDate(), Date::Ymd(2024, 1, 31));

  // Loaded again: due date, terms and memo come from BillInfo_V1, the address from the vendor.
  Books().Execute(
      "UPDATE \"BillInfo_V1\" SET \"DateDue\" = '2024-04-15', \"Memo\" = 'kept' WHERE "
      "\"hThisTransaction\" = :h",
      p);
  dm->OpenBill(h);
  EXPECT_EQ(dm->DueDate(), Date::Ymd(2024, 4, 15));
  EXPECT_EQ(dm->mdControl().FieldByName("Memo").AsString(), "kept");
  EXPECT_EQ(dm->mdControl().FieldByName("Address").AsString(), "1 Main St");
  EXPECT_FALSE(dm->Modified());
  // A bill without the row shows no due date.
  Books().Execute("DELETE FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h", p);
  dm->OpenBill(h);
  EXPECT_TRUE(dm->DueDate().IsEmpty());

  // Saved again, the row comes back; deleted, the bill and its row go together.
  dm->SetHeaderValue("Memo", Value(std::string("again")));
  ASSERT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
  EXPECT_EQ(BillInfoRows(h), 1);
  Prompts().AnswerYes();
  ASSERT_TRUE(dm->DeleteBill()) << Prompts().LastText();
  EXPECT_TRUE(Rows(h).empty());
  EXPECT_EQ(BillInfoRows(h), 0);
}

TEST_F(VendorInvoicesTest, TheDueDateIsTheDatePlusTheTermsDaysAndMovesWithEither) {
  struct Case {
    int64_t terms;
    Date date, due;
  } cases[] = {{4, Date::Ymd(2024, 1, 31), Date::Ymd(2024, 3, 1)},  // Net 30 over a leap February
               {2, Date::Ymd(2024, 2, 25), Date::Ymd(2024, 3, 6)},  // Net 10
               {1, Date::Ymd(2024, 5, 5), Date::Ymd(2024, 5, 5)},   // Due
               {6, Date::Ymd(2024, 12, 15), Date::Ymd(2025, 2, 13)}};  // Net 60 into next year
  for (const auto& c : cases) {
    dm->SetHeaderValue("DateOfTransaction", Value(c.date));
    dm->SetHeaderValue("hTerms", Value(c.terms));
    EXPECT_EQ(dm->DueDate(), c.due) << c.terms << " " << c.date.ToUs();
  }
  // Choosing the vendor takes its terms; a date typed later moves the due date again; a due
  // date typed over stays until the date or terms change.
  ASSERT_TRUE(dm->SetVendor(acme));
  EXPECT_EQ(dm->mdControl().FieldByName("hTerms").AsInteger(), 4);
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2024, 1, 31)));
  EXPECT_EQ(dm->DueDate(), Date::Ymd(2024, 3, 1));
  dm->SetHeaderValue("DateBillDue", Value(Date::Ymd(2024, 3, 20)));
  EXPECT_EQ(dm->DueDate(), Date::Ymd(2024, 3, 20));
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2024, 2, 10)));
  EXPECT_EQ(dm->DueDate(), Date::Ymd(2024, 3, 11));
}

TEST_F(VendorInvoicesTest, PayablesAccountFiltersAndClearsTheVendorAndInactiveVendorsAreRefused) {
  EXPECT_EQ(dm->mdControl().FieldByName("hAccountsPayable").AsInteger(), Ap());
  EXPECT_EQ(dm->Vendors().RecordCount(), 3);  // Acme, Best, Gone
  ASSERT_TRUE(dm->SetVendor(acme));
  EXPECT_EQ(dm->mdControl().FieldByName("Address").AsString(), "1 Main St");
  dm->SetPayablesAccount(Ap2());
  EXPECT_EQ(dm->mdControl().FieldByName("hVendor").AsInteger(), 0);
  EXPECT_EQ(dm->mdControl().FieldByName("Address").AsString(), "");
  EXPECT_EQ(dm->GetControlAccount(), Ap2());
  ASSERT_EQ(dm->Vendors().RecordCount(), 1);
  EXPECT_EQ(dm->Vendors().FieldByName("hVendor").AsInteger(), cold);

  dm->SetPayablesAccount(Ap());
  EXPECT_FALSE(dm->SetVendor(gone));
  EXPECT_EQ(Prompts().LastText(), text::kInactiveVendor);
  EXPECT_EQ(dm->mdControl().FieldByName("hVendor").AsInteger(), 0);
}

TEST_F(VendorInvoicesTest, LeavingTheVendorPutsItsDefaultAccountOnTheLineFilledWithTheAmount) {
  const int64_t dflt = AddVendor("V5", "Default Co", Ap(), 4, {}, Salaries());
  dm->LoadLookups();
  dm->SetHeaderValue("AmountDue", Value(M("75.00")));
  ASSERT_TRUE(dm->SetVendor(dflt));
  auto& lines = dm->mdDetail();
  ASSERT_EQ(lines.RecordCount(), 1);
  EXPECT_EQ(lines.FieldByName("hAccount").AsInteger(), Salaries());
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), M("75"));
  // A second line takes what is left.
  dm->SetAmountDue(M("100.00"));
  lines.First();
  dm->mdDetail().Edit();
  lines.FieldByName("Amount").Set(Value(M("70")));
  lines.Post();
  dm->AddLine(Supplies(), std::nullopt);
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), M("30"));
}

TEST_F(VendorInvoicesTest, ReusingAnInvoiceNumberAsksOnlyForTheSameVendor) {
  ASSERT_GT(SaveNew(acme, "A-7", {{Supplies(), "10"}}), 0);
  // Another vendor: no question.
  Prompts().Clear();
  ASSERT_GT(SaveNew(best, "A-7", {{Supplies(), "11"}}), 0);
  EXPECT_TRUE(Prompts().Entries().empty()) << Prompts().LastText();
  // The same vendor: asked; No keeps it unsaved, Yes saves.
  const int64_t before = JournalRows();
  FillBill(*dm, acme, Date::Ymd(2024, 2, 1), "A-7", {{Supplies(), "12"}});
  Prompts().AnswerNo();
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), text::kReuseReference);
  EXPECT_EQ(JournalRows(), before);
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->SaveIfNeeded());
  EXPECT_GT(JournalRows(), before);
}

TEST_F(VendorInvoicesTest, ABillACheckPaysIsNeitherSavedAgainNorDeletedUntilTheCheckIsVoided) {
  const int64_t bill = SaveNew(acme, "P-1", {{Supplies(), "100"}});
  const int64_t check = PayBill(bill, acme, "40.00");
  dm->OpenBill(bill);
  ASSERT_EQ(dm->ThisTransaction(), bill);
  // Unchanged, the bill is left without a word.
  Prompts().Clear();
  dm->PrepareToLeave();
  EXPECT_TRUE(dm->NavigateNew());
  EXPECT_TRUE(Prompts().Entries().empty()) << Prompts().LastText();

  dm->OpenBill(bill);
  dm->SetHeaderValue("Memo", Value(std::string("changed")));
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), text::kPaymentsMade);
  EXPECT_EQ(Rows(bill).size(), 1u);
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"Memo\" FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h",
                             {{"h", Value(bill)}})
                .AsString(),
            "");
  EXPECT_FALSE(dm->DeleteBill());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kLinked);
  EXPECT_EQ(Rows(bill).size(), 1u);
  EXPECT_EQ(BillInfoRows(bill), 1);

  // The check voided (its rows kept with amount 0): the bill may change and go.
  AlterJournal("UPDATE \"qxJournal_V1\" SET \"Amount\" = 0 WHERE \"Key_Transaction\" = :h",
               {{"h", Value(check)}});
  dm->CancelChanges();
  dm->OpenBill(bill);
  dm->SetHeaderValue("Memo", Value(std::string("changed")));
  EXPECT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->DeleteBill()) << Prompts().LastText();
  EXPECT_TRUE(Rows(bill).empty());
  EXPECT_EQ(BillInfoRows(bill), 0);
}

TEST_F(VendorInvoicesTest, AChangedAddressReachesTheVendorOnlyOnYes) {
  FillBill(*dm, acme, Date::Ymd(2024, 1, 31), "AD-1", {{Supplies(), "20"}});
  dm->SetAddress("PO Box 9\r\nSpringfield");
  Prompts().AnswerNo();
  ASSERT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
  EXPECT_EQ(Prompts().LastText(), text::kAddressChanged);
  EXPECT_EQ(AddressOf(acme), "1 Main St");
  // The bill keeps the address it was given while it is shown.
  EXPECT_EQ(dm->mdControl().FieldByName("Address").AsString(), "PO Box 9\r\nSpringfield");

  ASSERT_TRUE(dm->NavigateNew());
  FillBill(*dm, acme, Date::Ymd(2024, 1, 31), "AD-2", {{Supplies(), "20"}});
  dm->SetAddress("PO Box 9\r\nSpringfield");
  Prompts().AnswerYes();
  ASSERT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
  EXPECT_EQ(AddressOf(acme), "PO Box 9\r\nSpringfield");

  // An address of five lines is refused before anything is written.
  ASSERT_TRUE(dm->NavigateNew());
  FillBill(*dm, acme, Date::Ymd(2024, 1, 31), "AD-3", {{Supplies(), "20"}});
  dm->SetAddress("1\r\n2\r\n3\r\n4\r\n5");
  const int64_t before = JournalRows();
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(JournalRows(), before);
  EXPECT_EQ(AddressOf(acme), "PO Box 9\r\nSpringfield");
}

TEST_F(VendorInvoicesTest, ABillInTheClosedPeriodIsShownButNeitherSavedNorDeleted) {
  const int64_t h = SaveNew(acme, "C-1", {{Supplies(), "30"}, {Salaries(), "-5"}});
  ASSERT_GT(h, 0);
  // A credit line keeps its negative amount.
  ASSERT_EQ(Rows(h).size(), 2u);
  EXPECT_EQ(Rows(h)[1].Amount, M("-5"));
  SetBooksClosed(Date::Ymd(2024, 2, 29));
  auto closed = OpenModule();
  closed->OpenBill(h);
  Prompts().Clear();
  closed->PrepareToLeave();
  EXPECT_TRUE(closed->NavigateNew());
  EXPECT_TRUE(Prompts().Entries().empty()) << Prompts().LastText();
  closed->OpenBill(h);
  closed->SetHeaderValue("Memo", Value(std::string("late")));
  EXPECT_FALSE(closed->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kClosedPeriod);
  EXPECT_FALSE(closed->DeleteBill());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kClosedPeriod);
  EXPECT_EQ(Rows(h).size(), 2u);
}

TEST_F(VendorInvoicesTest, RequiredFieldsAndTheOpeningRule) {
  dm->SetHeaderValue("AmountDue", Value(M("5")));
  dm->AddLine(Supplies(), M("5"));
  EXPECT_FALSE(dm->SaveIfNeeded());
  const auto& last = Prompts().Entries().back();
  EXPECT_EQ(last.kind, ScriptedPrompts::Kind::MissingRequiredFields);
  EXPECT_EQ(last.caption, "Reference\nVendor");

  // Vendors only on the second payables account: the screen starts there.
  for (int64_t v : {acme, best, gone})
    Books().Execute(
        "UPDATE \"qxVendor_V1\" SET \"FKey_AccountNumber_AP\" = :a WHERE "
        "\"Fkey_Names\" = :v",
        {{"a", Value(Ap2())}, {"v", Value(v)}});
  TdmVendorInvoices other(Services());
  EXPECT_TRUE(other.CheckVendorsExist());
  EXPECT_EQ(other.CurrentControlAccount(), Ap2());
  // No vendor at all: the screen does not open.
  Books().Execute("DELETE FROM \"qxVendor_V1\"");
  TdmVendorInvoices none(Services());
  EXPECT_FALSE(none.CheckVendorsExist());
  EXPECT_EQ(Prompts().LastText(), text::kNoVendors);
}

}  // namespace
}  // namespace mb::test
