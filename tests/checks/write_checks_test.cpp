// The check module: check numbers per bank, checks to be printed, distribution lines,
// paying a vendor's bills (capped at the balance), an inactive vendor, voiding, the address
// kept with the check or written to the payee only on Yes.
#include <gtest/gtest.h>

#include "checks/check_fixture.h"
#include "journal/jrnl_class.h"

namespace mb::test {
namespace {

using entry::TdmWriteChecks;
namespace text = entry::check_text;

class WriteChecksTest : public CheckFixture, public ::testing::Test {
 protected:
  // A check to `payee` for `amount` on one supplies line; its handle (0 when refused).
  int64_t Write(TdmWriteChecks& m, int64_t payee, const char* amount,
                const std::string& number = {}) {
    // Every check is dated 2026-03-10. An empty `number` keeps whatever reference is offered.
    m.SetDate(Date::Ymd(2026, 3, 10));
    if (!number.empty()) m.SetReference(number);
    EXPECT_TRUE(m.SetPayee(payee));
    m.SetAmount(M(amount));
    m.AddLine(supplies);
    // A refused save, for example after No to a prompt, gives 0 instead of a handle.
    if (!m.Save()) return 0;
    return m.LastSaved();
  }
  std::string NextOffered(TdmWriteChecks& m) {
    // The offer is read only after moving to a new check.
    EXPECT_TRUE(m.NavigateNew());
    return m.GetReference();
  }
};

TEST_F(WriteChecksTest, CheckNumbersFollowTheBankAndOnlyDigitsAdvanceThem) {
  const int64_t payee = AddOtherName("Office Depot");
  auto m = OpenChecks();
  EXPECT_EQ(m->mdHeader().FieldByName("hBank").AsInteger(), bank);
  EXPECT_EQ(m->GetReference(), "1");  // a bank without checks starts at 1
  ASSERT_GT(Write(*m, payee, "10"), 0) << Prompts().LastText();
  // After check 1 is saved, the offer is 2.
  EXPECT_EQ(NextOffered(*m), "2");

  // Typed over a higher offer, 1050 still makes the next offer 1051.
  m->SetReference("1200");
  // 1200 is typed first, then Write types 1050 over it. The next offer, 1051, follows the saved
  // number, not the higher one typed earlier.
  ASSERT_GT(Write(*m, payee, "10", "1050"), 0);
  EXPECT_EQ(NextOffered(*m), "1051");

  // A number with a letter leaves the next number alone.
  ASSERT_GT(Write(*m, payee, "10", "1051A"), 0);
  // 1051A contains a letter, so the offer stays 1051 even though a check now shows that text.
  EXPECT_EQ(NextOffered(*m), "1051");

  // Another bank keeps its own numbers.
  m->SetBank(bank2);
  // bank2 has no checks yet, so its offer starts at 1.
  EXPECT_EQ(m->GetReference(), "1");

  // A used number asks; No saves nothing.
  m->SetBank(bank);
  // 1050 is already used on this bank, so saving asks. No refuses the save, and the rows with
  // reference 1050 credited to the bank stay at the single one from the earlier check.
  Prompts().AnswerNo();
  EXPECT_EQ(Write(*m, payee, "10", "1050"), 0);
  EXPECT_TRUE(Prompts().Saw(text::kReuseNumber));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Reference\" = '1050' AND "
                   "\"FKey_AccountNumber_Credit\" = :h",
                   bank)
                .AsInteger(),
            1);
}

TEST_F(WriteChecksTest, ToBePrintedChecksCreditThePlaceholderWithoutANumber) {
  const int64_t payee = AddOtherName("Gas Co");
  auto m = OpenChecks();
  ASSERT_GT(Write(*m, payee, "10"), 0);  // check 1
  ASSERT_TRUE(m->NavigateNew());
  EXPECT_EQ(m->GetReference(), "2");
  // Marking the check to be printed clears the offered number.
  ASSERT_TRUE(m->SetToBePrinted(true));
  EXPECT_EQ(m->GetReference(), "");
  m->SetReference("77");  // cannot be typed while to be printed
  const int64_t h = Write(*m, payee, "25.50");
  ASSERT_GT(h, 0) << Prompts().LastText();
  // Each row credits 909999999 rather than the bank, with an empty reference and class 811000.
  for (const auto& r : Rows(h)) {
    EXPECT_EQ(r.credit, 909999999);
    EXPECT_EQ(r.reference, "");
    EXPECT_EQ(r.journalClass, 811000);
  }
  // The box's state carries to the next check; turned off, the bank and number come back.
  ASSERT_TRUE(m->NavigateNew());
  EXPECT_TRUE(m->ToBePrinted());
  ASSERT_TRUE(m->SetToBePrinted(false));
  // The to-be-printed check used no number, so turning the box off brings back the default bank
  // with offer 2.
  EXPECT_EQ(m->mdHeader().FieldByName("hBank").AsInteger(), bank);
  EXPECT_EQ(m->GetReference(), "2");
  // The check-info row is there, not cleared.
  EXPECT_EQ(Scalar("SELECT \"Cleared\" FROM \"qxCheckInfo_V1\" WHERE \"hTransaction\" = :h", h)
                .AsInteger(),
            0);
}

TEST_F(WriteChecksTest, DistributionLinesTakeTheRemainderAndTheRequiredFieldsAreNamed) {
  const int64_t payee = AddOtherName("Landlord");
  auto m = OpenChecks();
  m->SetAmount(M("300"));
  // With only an amount set, the first missing field reported is the payee.
  EXPECT_EQ(m->MissingRequiredField(), text::kFieldPayee);
  ASSERT_TRUE(m->SetPayee(payee));
  m->AddLine(supplies);
  // The first line takes all 300 not yet distributed.
  EXPECT_EQ(m->mdLines().FieldByName("Amount").AsMoney(), M("300"));
  m->SetLineAmount(M("200"));
  m->AddLine(salaries);
  // After the first line is cut to 200, the new line takes the remaining 300 - 200 = 100.
  EXPECT_EQ(m->mdLines().FieldByName("Amount").AsMoney(), M("100"));
  // Deleting a line of a check without vendor asks.
  Prompts().AnswerNo();
  // No keeps the line, so the lines still add up to 300 and no required field is missing.
  EXPECT_FALSE(m->DeleteLine());
  EXPECT_TRUE(Prompts().Saw(text::kDeleteLine));
  EXPECT_EQ(m->MissingRequiredField(), "");
  ASSERT_TRUE(m->Save()) << Prompts().LastText();
  const auto rows = Rows(m->LastSaved());
  ASSERT_EQ(rows.size(), 2u);
  // Rows follow line order. Each debits its line account, credits the bank, and carries the payee.
  EXPECT_EQ(rows[0].debit, supplies);
  EXPECT_EQ(rows[0].credit, bank);
  EXPECT_EQ(rows[0].name, payee);
  EXPECT_EQ(rows[1].amount, M("100"));
}

TEST_F(WriteChecksTest, AVendorCheckPaysBillsCappedAtTheirBalanceAndVoidingOpensThemAgain) {
  const int64_t v = AddVendor({.number = "V1", .name = "Acme", .checkMemo = "Acct 991"});
  const int64_t b1 = AddBill(v, Date::Ymd(2026, 2, 1), "INV-1", M("100"), Date::Ymd(2026, 3, 3));
  const int64_t b2 = AddBill(v, Date::Ymd(2026, 2, 2), "INV-2", M("50"), Date::Ymd(2026, 3, 1));
  auto m = OpenChecks();
  m->SetDate(Date::Ymd(2026, 3, 10));
  // Choosing a vendor also sets hPayee, copies the vendor's check memo, shows its bills and
  // switches the check to the payables class.
  ASSERT_TRUE(m->SetVendor(v));
  EXPECT_EQ(m->mdHeader().FieldByName("hPayee").AsInteger(), v);
  EXPECT_EQ(m->mdHeader().FieldByName("Memo").AsString(), "Acct 991");
  EXPECT_TRUE(m->ShowsBills());
  EXPECT_EQ(m->JournalClass(), journal::TJrnlEnum::jeAPCHECK);
  auto& bills = m->InvoicesDue().Bills();
  ASSERT_EQ(bills.RecordCount(), 2);
  bills.First();
  // INV-2 is due 2026-03-01 and INV-1 on 2026-03-03, so bills sort by due date.
  EXPECT_EQ(bills.FieldByName("InvoiceNumber").AsString(), "INV-2");  // due first

  ASSERT_TRUE(m->PayBill(b1, M("150")));  // more than the balance
  EXPECT_EQ(bills.FieldByName("Amount").AsMoney(), M("100"));
  ASSERT_TRUE(m->PayBill(b2, M("30")));
  // The header total is the sum paid, 100 + 30 = 130, with one line per bill.
  EXPECT_EQ(m->HeaderAmount(), M("130"));
  EXPECT_EQ(m->mdLines().RecordCount(), 2);
  ASSERT_TRUE(m->Save()) << Prompts().LastText();
  const int64_t check = m->LastSaved();
  for (const auto& r : Rows(check)) {
    EXPECT_EQ(r.debit, ap);
    EXPECT_EQ(r.credit, bank);
    EXPECT_EQ(r.journalClass, 801000);
    EXPECT_TRUE(r.trans == b1 || r.trans == b2);
  }
  EXPECT_FALSE(Listed(v, b1));
  // b1 is fully paid and drops off. b2 keeps 50 - 30 = 20.
  EXPECT_EQ(Listed(v, b2), std::make_pair(M("50"), M("20")));

  // Shown again: the balances before this check, each bill with what the check pays.
  auto again = OpenChecks();
  // A second module showing the saved check lists each bill at its balance before this check. So
  // b1 shows 100 due, with 100 paid by this check.
  again->ShowTransaction(check);
  EXPECT_EQ(again->mdHeader().FieldByName("hVendor").AsInteger(), v);
  ASSERT_TRUE(again->InvoicesDue().LocateBill(b1));
  EXPECT_EQ(again->InvoicesDue().Bills().FieldByName("BalanceDue").AsMoney(), M("100"));
  EXPECT_EQ(again->InvoicesDue().Bills().FieldByName("Amount").AsMoney(), M("100"));

  // Voided: the rows stay with amount 0, class 801999, no link; both bills are whole again.
  Prompts().AnswerYes();
  // Voiding asks, and Yes marks the check voided. It reaches the journal only with the save that
  // follows.
  ASSERT_TRUE(again->VoidCheck());
  EXPECT_TRUE(again->IsVoided());
  EXPECT_EQ(again->MissingRequiredField(), "");
  ASSERT_TRUE(again->Save()) << Prompts().LastText();
  const auto rows = Rows(check);
  ASSERT_EQ(rows.size(), 2u);
  // The rows keep reference "1" and the vendor, but have amount 0, class 801999 and trans 0, so
  // they no longer pay any bill.
  for (const auto& r : rows) {
    EXPECT_EQ(r.amount, Money());
    EXPECT_EQ(r.journalClass, 801999);
    EXPECT_EQ(r.trans, 0);
    EXPECT_EQ(r.reference, "1");
    EXPECT_EQ(r.name, v);
  }
  EXPECT_EQ(Listed(v, b1), std::make_pair(M("100"), M("100")));
  // Both bills show their full amount due again.
  EXPECT_EQ(Listed(v, b2), std::make_pair(M("50"), M("50")));
}

TEST_F(WriteChecksTest, ChangingTheVendorOfAStoredCheckAsksAndUnpaysItsBills) {
  const int64_t v1 = AddVendor({.number = "V1", .name = "Acme"});
  const int64_t v2 = AddVendor({.number = "V2", .name = "Bolt"});
  const int64_t b1 = AddBill(v1, Date::Ymd(2026, 2, 1), "A-1", M("80"), Date::Ymd(2026, 3, 3));
  auto m = OpenChecks();
  m->SetDate(Date::Ymd(2026, 3, 10));
  ASSERT_TRUE(m->SetVendor(v1));
  ASSERT_TRUE(m->PayBill(b1, M("80")));
  ASSERT_TRUE(m->Save());
  const int64_t check = m->LastSaved();
  m->ShowTransaction(check);
  Prompts().AnswerNo();
  // On a stored check, changing the vendor asks. No leaves the payee and the bill line as they
  // were.
  EXPECT_FALSE(m->SetVendor(v2));
  EXPECT_TRUE(Prompts().Saw(text::kChangeVendor));
  EXPECT_EQ(m->mdHeader().FieldByName("hPayee").AsInteger(), v1);
  EXPECT_EQ(m->mdLines().RecordCount(), 1);
  Prompts().AnswerYes();
  EXPECT_TRUE(m->SetVendor(v2));
  // Yes drops the bill lines. The stored rows still pay b1 until the check is saved.
  EXPECT_EQ(m->mdLines().RecordCount(), 0);
  EXPECT_FALSE(Listed(v1, b1));  // nothing saved yet
  // Saving with a plain supplies line in place of the bill line leaves b1 unpaid, with 80 due.
  m->AddLine(supplies, M("80"));
  ASSERT_TRUE(m->Save()) << Prompts().LastText();
  EXPECT_EQ(Listed(v1, b1), std::make_pair(M("80"), M("80")));
}

TEST_F(WriteChecksTest, AnInactiveVendorIsRefusedAndEmptiesBothFields) {
  const int64_t active = AddVendor({.number = "V1", .name = "Acme"});
  const int64_t gone = AddVendor({.number = "V9", .name = "Gone Inc", .inactive = true});
  auto m = OpenChecks();
  ASSERT_TRUE(m->SetPayee(active));
  // The inactive vendor is refused with a prompt, and the payee chosen before it is cleared as
  // well.
  m->SetPayee(gone);
  EXPECT_TRUE(Prompts().Saw(text::kInactiveVendor));
  EXPECT_EQ(m->mdHeader().FieldByName("hPayee").AsInteger(), 0);
  EXPECT_EQ(m->mdHeader().FieldByName("hVendor").AsInteger(), 0);
  EXPECT_FALSE(m->ShowsBills());
}

TEST_F(WriteChecksTest, AChangedAddressReachesThePayeeOnlyOnYes) {
  const int64_t v = AddVendor({.number = "V1", .name = "Acme", .address = "1 Old St"});
  auto m = OpenChecks();
  m->SetDate(Date::Ymd(2026, 3, 10));
  ASSERT_TRUE(m->SetPayee(v));
  EXPECT_EQ(m->mdHeader().FieldByName("Address").AsString(), "1 Old St");
  m->SetAddress("2 New St\nSuite 5");
  m->SetAmount(M("40"));
  m->AddLine(supplies);
  // No to the address prompt at save keeps the vendor's address unchanged. The typed text is kept
  // only with the check, in AddressChange.
  Prompts().AnswerNo();
  ASSERT_TRUE(m->Save()) << Prompts().LastText();
  EXPECT_TRUE(Prompts().Saw(text::kAddressChanged));
  const int64_t first = m->LastSaved();
  EXPECT_EQ(Scalar("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h", v).AsString(),
            "1 Old St");
  EXPECT_EQ(
      Scalar("SELECT \"AddressChange\" FROM \"qxCheckInfo_V1\" WHERE \"hTransaction\" = :h", first)
          .AsString(),
      "2 New St\nSuite 5");
  // The check shows its own address; a new check shows the vendor's.
  auto other = OpenChecks();
  other->ShowTransaction(first);
  // Another module showing the saved check reads the check's own address.
  EXPECT_EQ(other->mdHeader().FieldByName("Address").AsString(), "2 New St\nSuite 5");

  ASSERT_TRUE(m->NavigateNew());
  m->SetDate(Date::Ymd(2026, 3, 11));
  ASSERT_TRUE(m->SetPayee(v));
  // A new check takes the vendor's address again, not the text typed last time.
  EXPECT_EQ(m->mdHeader().FieldByName("Address").AsString(), "1 Old St");
  m->SetAddress("9 Elm Rd");
  m->SetAmount(M("15"));
  m->AddLine(supplies);
  // Yes writes the address to the name record, and then nothing is stored in AddressChange.
  // COALESCE turns a null into "" so that either form passes.
  Prompts().AnswerYes();
  ASSERT_TRUE(m->Save()) << Prompts().LastText();
  EXPECT_EQ(Scalar("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h", v).AsString(),
            "9 Elm Rd");
  EXPECT_EQ(Scalar("SELECT COALESCE(\"AddressChange\", '') FROM \"qxCheckInfo_V1\" WHERE "
                   "\"hTransaction\" = :h",
                   m->LastSaved())
                .AsString(),
            "");
}

TEST_F(WriteChecksTest, DeletingACheckRemovesItsInfoRowAndATypedPayeeIsAddedOnYes) {
  auto m = OpenChecks();
  m->SetDate(Date::Ymd(2026, 3, 10));
  Prompts().AnswerNo();
  // No to adding the typed name returns false and creates no name row.
  EXPECT_FALSE(m->AddTypedPayee("Corner Cafe"));
  EXPECT_EQ(
      Scalar("SELECT COUNT(*) FROM \"qxName_V1\" WHERE \"Name\" = 'Corner Cafe' AND :h = 0", 0)
          .AsInteger(),
      0);
  Prompts().AnswerYes();
  // Yes creates the name with type 0 and makes it the payee.
  ASSERT_TRUE(m->AddTypedPayee("Corner Cafe"));
  const int64_t payee = m->mdHeader().FieldByName("hPayee").AsInteger();
  EXPECT_EQ(Scalar("SELECT \"Fkey_NameType\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h", payee)
                .AsInteger(),
            0);
  m->SetAmount(M("12"));
  m->AddLine(supplies);
  ASSERT_TRUE(m->Save());
  const int64_t h = m->LastSaved();
  m->ShowTransaction(h);
  Prompts().AnswerYes();
  // Deleting asks. On Yes, both the journal rows and the check-info row are removed.
  ASSERT_TRUE(m->DeleteCheck());
  EXPECT_TRUE(Rows(h).empty());
  EXPECT_TRUE(Scalar("SELECT 1 FROM \"qxCheckInfo_V1\" WHERE \"hTransaction\" = :h", h).IsEmpty());
}

}  // namespace
}  // namespace mb::test
