// The open-bill list: balances after partial and full payments, voided checks, opening
// balances, rows without a credit account, the amount to pay capped, pay in full, filters.
#include <gtest/gtest.h>

#include "checks/check_fixture.h"
#include "entry/invoices_due.h"

namespace mb::test {
namespace {

using entry::TdmInvoicesDue;
using entry::TdmWriteChecks;

class InvoicesDueTest : public CheckFixture, public ::testing::Test {
 protected:
  // A check of the vendor paying `amount` on the bill; its handle.
  int64_t Pay(int64_t vendor, int64_t bill, const char* amount) {
    // SetVendor comes before PayBill, so that the vendor's bills are the ones PayBill pays from.
    auto m = OpenChecks();
    m->SetDate(Date::Ymd(2026, 3, 10));
    EXPECT_TRUE(m->SetVendor(vendor));
    EXPECT_TRUE(m->PayBill(bill, M(amount)));
    EXPECT_TRUE(m->Save()) << Prompts().LastText();
    return m->LastSaved();
  }
};

TEST_F(InvoicesDueTest, BalancesFollowThePaymentsAndOpeningRowsAreBills) {
  const int64_t v = AddVendor({.number = "V1", .name = "Acme"});
  // An opening row crediting 40 to payables under the vendor. InsertRow dates it 2025-12-31, and
  // the list treats it as a bill.
  InsertRow(909999996, ap, M("40"), v, "Opening");
  const int64_t full = AddBill(v, Date::Ymd(2026, 2, 1), "F-1", M("100"), Date::Ymd(2026, 3, 1));
  const int64_t part = AddBill(v, Date::Ymd(2026, 2, 1), "P-1", M("100"), Date::Ymd(2026, 4, 1));
  // full receives 30 and then 70, reaching its 100 and dropping off the list. part keeps 100 - 30
  // = 70 due.
  Pay(v, full, "30");
  Pay(v, full, "70");
  Pay(v, part, "30");

  TdmInvoicesDue list(Services());
  ASSERT_TRUE(list.Build(v, 0));
  auto& b = list.Bills();
  EXPECT_FALSE(list.LocateBill(full));
  ASSERT_TRUE(list.LocateBill(part));
  EXPECT_EQ(b.FieldByName("AmountOfInvoice").AsMoney(), M("100"));
  EXPECT_EQ(b.FieldByName("BalanceDue").AsMoney(), M("70"));
  EXPECT_EQ(b.FieldByName("Description").AsString(), "Inv Pmt Ref: P-1");
  // The opening balance is a bill due on the beginning-balances date, listed first.
  b.First();
  EXPECT_EQ(b.FieldByName("DateDue").AsDate(), Date::Ymd(2025, 12, 31));
  EXPECT_EQ(b.FieldByName("BalanceDue").AsMoney(), M("40"));
  EXPECT_EQ(b.FieldByName("VendorName").AsString(), "Acme");
  // The opening 40 plus part's 70 gives 110. full adds nothing.
  EXPECT_EQ(list.Totals().balance, M("110"));
}

TEST_F(InvoicesDueTest, ARowWithoutCreditAccountShowsANegativeBalanceOfItsOwn) {
  const int64_t v = AddVendor({.number = "V1", .name = "Acme"});
  // A debit to supplies with credit account 0 under the vendor.
  InsertRow(supplies, 0, M("25"), v, "ADJ");
  TdmInvoicesDue list(Services());
  // A vendor of 0 builds the list for every vendor.
  ASSERT_TRUE(list.Build(0, 0));
  // Found with "adj" although stored as "ADJ", so the invoice match ignores case.
  ASSERT_TRUE(list.LocateInvoice(v, "adj"));
  EXPECT_EQ(list.Bills().FieldByName("BalanceDue").AsMoney(), M("-25"));
  EXPECT_EQ(list.Bills().FieldByName("hDebit").AsInteger(), supplies);
}

TEST_F(InvoicesDueTest, AmountsAreCappedPayInFullAndFiltersWork) {
  const int64_t a = AddVendor({.number = "V1", .name = "Acme"});
  const int64_t z = AddVendor({.number = "V2", .name = "Zeta"});
  const int64_t b1 = AddBill(a, Date::Ymd(2026, 2, 1), "A-1", M("100"), Date::Ymd(2026, 3, 1));
  AddBill(z, Date::Ymd(2026, 2, 1), "Z-1", M("60"), Date::Ymd(2026, 5, 1));
  TdmInvoicesDue list(Services());
  std::vector<entry::TPaymentChange> changes;
  list.OnPaymentChange = [&](const entry::TPaymentChange& c) { changes.push_back(c); };
  ASSERT_TRUE(list.Build(0, 0));
  ASSERT_TRUE(list.LocateBill(b1));
  // 150 is over A-1's balance of 100, so the amount is cut to 100. Exactly one change is reported,
  // carrying the vendor and the payables account.
  list.SetAmount(M("150"));
  EXPECT_EQ(list.Bills().FieldByName("Amount").AsMoney(), M("100"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].newAmount, M("100"));
  EXPECT_EQ(changes[0].hVendor, a);
  EXPECT_EQ(changes[0].hDebit, ap);
  list.TogglePayAll();  // marks it in full (already the balance)...
  list.TogglePayAll();  // ...and clears it
  EXPECT_EQ(list.Bills().FieldByName("Amount").AsMoney(), Money());
  EXPECT_EQ(changes.back().oldAmount, M("100"));
  EXPECT_EQ(changes.back().newAmount, Money());

  // Due by 2026-04-01 keeps A-1 (due 2026-03-01) and hides Z-1 (due 2026-05-01). Pay-all then
  // marks only the row shown, so toPay is 100.
  list.SetDueByFilter(Date::Ymd(2026, 4, 1));
  EXPECT_EQ(list.Bills().RecordCount(), 1);
  list.SetPayAll(true);
  EXPECT_EQ(list.Totals().toPay, M("100"));
  list.SetDueByFilter(Date());
  list.SetVendorFilter(z);
  EXPECT_EQ(list.Bills().RecordCount(), 1);
  // Z-1 was hidden when pay-all ran, so it stays unmarked.
  EXPECT_EQ(list.Bills().FieldByName("CheckMark").AsString(), "");
  list.SetVendorFilter(0);
  // With true, Zeta comes before Acme, so true sorts descending.
  list.Sort("VendorName", true);
  list.Bills().First();
  EXPECT_EQ(list.Bills().FieldByName("VendorName").AsString(), "Zeta");
}

TEST_F(InvoicesDueTest, PayBillsWritesOneToBePrintedCheckPerVendorInOneScope) {
  const int64_t a = AddVendor({.number = "V1", .name = "Acme", .checkMemo = "Acct 7"});
  const int64_t z = AddVendor({.number = "V2", .name = "Zeta"});
  const int64_t a1 = AddBill(a, Date::Ymd(2026, 2, 1), "A-1", M("100"), Date::Ymd(2026, 3, 1));
  const int64_t a2 = AddBill(a, Date::Ymd(2026, 2, 2), "A-2", M("40"), Date::Ymd(2026, 3, 2));
  const int64_t z1 = AddBill(z, Date::Ymd(2026, 2, 3), "Z-1", M("60"), Date::Ymd(2026, 3, 3));
  const int64_t z2 = AddBill(z, Date::Ymd(2026, 2, 3), "Z-2", M("5"), Date::Ymd(2026, 3, 4));

  auto m = OpenChecks(TdmWriteChecks::Mode::PayBills);
  auto& list = m->InvoicesDue();
  // Each bill is marked in full, giving one pending check per vendor: Acme and Zeta make 2.
  for (int64_t bill : {a1, a2, z1, z2}) {
    ASSERT_TRUE(list.LocateBill(bill));
    list.TogglePayAll();
  }
  EXPECT_EQ(m->CheckCount(), 2);
  // Unmarking a vendor's only bill... (Zeta has two; unmark both and its check goes)
  ASSERT_TRUE(list.LocateBill(z2));
  list.TogglePayAll();
  EXPECT_EQ(m->CheckCount(), 2);
  ASSERT_TRUE(list.LocateBill(z1));
  list.TogglePayAll();
  EXPECT_EQ(m->CheckCount(), 1);
  ASSERT_TRUE(list.LocateBill(z1));
  list.SetAmount(M("25"));
  EXPECT_EQ(m->CheckCount(), 2);

  // No writes nothing; a failure inside the run leaves no check at all.
  Prompts().AnswerNo();
  // With No, PayBills returns false and writes nothing.
  EXPECT_FALSE(m->PayBills(Date::Ymd(2026, 3, 20)));
  int rowsWritten = 0;
  // The hook throws the second time rows are written during the run. The count of 801000 rows then
  // being 0 shows that rows written earlier in the run were undone as well.
  m->SrcJrnl().SetWritePointHook([&](journal::WritePoint p) {
    if (p == journal::WritePoint::AfterRows && ++rowsWritten == 2) throw Error("disk full");
  });
  Prompts().AnswerYes();
  EXPECT_THROW(m->PayBills(Date::Ymd(2026, 3, 20)), Error);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 801000 "
                   "AND :h = 0",
                   0)
                .AsInteger(),
            0);
  // The hook is removed so the next run can complete.
  m->SrcJrnl().SetWritePointHook(nullptr);

  Prompts().AnswerYes();
  ASSERT_TRUE(m->PayBills(Date::Ymd(2026, 3, 20))) << Prompts().LastText();
  const auto& checks = m->PaidChecks();
  ASSERT_EQ(checks.size(), 2u);
  // Acme's check has one row per bill, a1 then a2, each debiting payables and linked to its bill
  // through trans.
  const auto first = Rows(checks[0]);
  ASSERT_EQ(first.size(), 2u);
  for (const auto& r : first) {
    EXPECT_EQ(r.name, a);
    EXPECT_EQ(r.credit, 909999999);
    EXPECT_EQ(r.debit, ap);
    EXPECT_EQ(r.reference, "");
    EXPECT_EQ(r.journalClass, 801000);
    EXPECT_EQ(r.entry, 0);
  }
  EXPECT_EQ(first[0].trans, a1);
  EXPECT_EQ(first[1].trans, a2);
  const auto second = Rows(checks[1]);
  ASSERT_EQ(second.size(), 1u);
  // Zeta's check pays only the 25 set on z1, since z2 was unmarked.
  EXPECT_EQ(second[0].amount, M("25"));
  EXPECT_EQ(Scalar("SELECT \"DateOfTransaction\" FROM \"qxJournal_V1\" WHERE "
                   "\"Key_Transaction\" = :h",
                   checks[1])
                .AsDate(),
            Date::Ymd(2026, 3, 20));
  // The memo comes from Acme's checkMemo.
  EXPECT_EQ(Scalar("SELECT \"Memo\" FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :h",
                   checks[0])
                .AsString(),
            "Acct 7");
  EXPECT_FALSE(Listed(a, a1));
  // z1 keeps 60 - 25 = 35 due. a1 was paid in full and is no longer listed.
  EXPECT_EQ(Listed(z, z1), std::make_pair(M("60"), M("35")));
}

TEST_F(InvoicesDueTest, NoOpenBillsClosesPayBills) {
  // With no open bills, pay-bills mode refuses to open and shows kNoBills.
  auto m = std::make_unique<TdmWriteChecks>(Services(), TdmWriteChecks::Mode::PayBills);
  EXPECT_FALSE(m->Open(0));
  EXPECT_TRUE(Prompts().Saw(entry::invoices_due_text::kNoBills));
}

}  // namespace
}  // namespace mb::test
