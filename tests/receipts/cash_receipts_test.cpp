// The cash-receipts module on a fixture company: client payments against open invoices
// (balances before and after, editing a saved payment, overpayment, opening balances,
// deposits), cash receipts from any payer, new payers, the address question, and the
// refusals with their messages.
#include <gtest/gtest.h>

#include "banking/opening_balances.h"
#include "core/format.h"
#include "entry/open_invoices.h"
#include "receipts/receipts_fixture.h"

namespace mb::test {
namespace {

using entry::TdmCashReceipts;
using journal::TJrnlEnum;
namespace text = entry::receipt_text;

// Joins ReceiptsFixture's company and helpers to gtest. Each test starts with one saved client.
class CashReceiptsTest : public ReceiptsFixture, public ::testing::Test {
 protected:
  // A client payment of the client on `date`, `amount` received on the invoice; saved by
  // moving on. Its handle.
  int64_t Pay(TdmCashReceipts& dm, int64_t client, int64_t invoice, const char* amount,
              const std::string& reference, Date date = Date::Ymd(2026, 3, 10)) {
    // hClient is set before ApplyToInvoice, since the invoice being paid must be one of the
    // client's listed invoices.
    dm.SetHeaderValue("DateOfTransaction", Value(date));
    dm.SetHeaderValue("hClient", Value(client));
    dm.SetHeaderValue("Reference", Value(reference));
    EXPECT_TRUE(dm.ApplyToInvoice(invoice, M(amount)));
    // Moving on saves the receipt; LastSaved then gives its handle.
    EXPECT_TRUE(dm.NavigateNext()) << Prompts().LastText();
    return dm.LastSaved();
  }
  Money BalanceShown(TdmCashReceipts& dm, int64_t invoice) {
    auto& inv = dm.mdInvoices();
    // An unlisted invoice returns M("-999999"), which no test expects, so the comparison fails
    // instead of reading a field of another row.
    if (!inv.Locate("hSourceTransaction", {Value(invoice)})) return M("-999999");
    return inv.FieldByName("BalanceDue").AsMoney();
  }
  // Reads the name's stored address from the books, not from the screen, so stored and shown
  // values can be told apart.
  std::string Address(int64_t name) {
    return Books()
        .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :n",
                     {{"n", Value(name)}})
        .AsString();
  }

  int64_t client = SavedClient("C1", "Hope Shelter");
};

TEST_F(CashReceiptsTest, APaymentLowersTheBalanceAndEditingItShowsTheBalanceBeforeIt) {
  const int64_t invoice =
      Invoice(client, Date::Ymd(2026, 2, 10), "INV-1", "500.00", Date::Ymd(2026, 2, 25), "Rent");
  auto dm = OpenReceipts();
  // A new receipt starts in fund 1's undeposited account.
  EXPECT_EQ(dm->mdControl().FieldByName("hBank").AsInteger(), Undeposited(1));
  dm->SetHeaderValue("hPayor", Value(client));  // a payer that is a client is the client
  EXPECT_EQ(dm->Client(), client);
  EXPECT_TRUE(dm->IsClientPayment());
  ASSERT_EQ(dm->mdInvoices().RecordCount(), 1);
  auto& inv = dm->mdInvoices();
  EXPECT_EQ(inv.FieldByName("BalanceDue").AsMoney(), M("500"));
  EXPECT_EQ(inv.FieldByName("Reference").AsString(), "INV-1");
  EXPECT_EQ(inv.FieldByName("DateDue").AsDate(), Date::Ymd(2026, 2, 25));
  EXPECT_EQ(inv.FieldByName("Description").AsString(), "Rent");
  EXPECT_EQ(dm->TotalDue(), M("500"));
  dm->SetHeaderValue("Memo", Value(std::string("first part")));
  const int64_t receipt = Pay(*dm, client, invoice, "200.00", "R-1");
  ASSERT_GT(receipt, 0);

  // One journal row: debit undeposited, credit receivables, class 201000. It is linked to the
  // invoice through FKey_Trans and has no Fkey_Journal.
  const auto rows = Rows(receipt);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, Undeposited(1));
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, Ar());
  EXPECT_EQ(rows[0].Amount, M("200"));
  EXPECT_EQ(rows[0].Fkey_Name, client);
  EXPECT_EQ(rows[0].FKey_Trans, invoice);
  EXPECT_EQ(rows[0].Fkey_Journal, 0);
  EXPECT_EQ(rows[0].Hkey_JournalClass, 201000);
  // The memo is stored in ARPaymentInfo_V1 under the receipt's handle.
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"Memo\" FROM \"ARPaymentInfo_V1\" WHERE "
                             "\"hThisTransaction\" = :h",
                             {{"h", Value(receipt)}})
                .AsString(),
            "first part");

  // The next receipt of the client sees what is left.
  dm->SetHeaderValue("hClient", Value(client));
  // After the save, the next receipt for the client sees 500 - 200 = 300.
  EXPECT_EQ(BalanceShown(*dm, invoice), M("300"));
  EXPECT_EQ(dm->TotalDue(), M("300"));
  // Client 0 clears the payer, makes the receipt a non-client one and empties the invoice list.
  dm->SetHeaderValue("hClient", Value(int64_t{0}));
  EXPECT_EQ(dm->Payer(), 0);
  EXPECT_FALSE(dm->IsClientPayment());
  EXPECT_TRUE(dm->mdInvoices().IsEmpty());

  // Shown again, the receipt shows the balance before it with its own amount received.
  auto again = OpenReceipts(receipt);
  EXPECT_EQ(again->Client(), client);
  // Shown again, the invoice shows 500, the 300 left plus this receipt's own 200, with 200
  // received.
  EXPECT_EQ(BalanceShown(*again, invoice), M("500"));
  EXPECT_EQ(again->mdInvoices().FieldByName("Amount").AsMoney(), M("200"));
  EXPECT_EQ(again->Total(), M("200"));
  EXPECT_EQ(again->mdControl().FieldByName("Memo").AsString(), "first part");
  // Loading a saved receipt does not count as a change.
  EXPECT_FALSE(again->Modified());
  // Changed and saved again: it still links to the invoice, with one row.
  again->SetHeaderValue("Amount", Value(M("250")));
  again->SetInvoiceAmount(M("250"));
  EXPECT_EQ(again->Total(), M("250"));
  ASSERT_TRUE(again->SaveIfNeeded()) << Prompts().LastText();
  const auto resaved = Rows(receipt);
  // Still one row after the second save, now holding 250.
  ASSERT_EQ(resaved.size(), 1u);
  EXPECT_EQ(resaved[0].Amount, M("250"));
  EXPECT_EQ(resaved[0].FKey_Trans, invoice);

  // The list every client's invoices come from agrees.
  const auto all = entry::ReadOpenInvoices(
      Books(), {.beginningBalances = Services().BooksClosedDate(), .openOnly = false});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].invoiceAmount, M("500"));
  EXPECT_EQ(all[0].balance, M("250"));
}

TEST_F(CashReceiptsTest, AnOverpaymentIsAskedAboutAndKeptOnNo) {
  struct Case {
    bool takeBalance;
    const char* recorded;
    const char* leftOver;
  };
  // Yes records the 300 balance and leaves nothing open. No keeps the full 350 and leaves the
  // invoice at -50.
  for (const Case& c : {Case{true, "300.00", ""}, Case{false, "350.00", "-50.00"}}) {
    SCOPED_TRACE(c.takeBalance ? "Yes" : "No");
    const int64_t invoice = Invoice(client, Date::Ymd(2026, 2, 10), "INV", "300.00");
    auto dm = OpenReceipts();
    dm->SetHeaderValue("hClient", Value(client));
    // The answer is queued before ApplyToInvoice because the overpayment question is asked inside
    // it.
    Prompts().Answer(c.takeBalance ? mb::Answer::Yes : mb::Answer::No);
    ASSERT_TRUE(dm->ApplyToInvoice(invoice, M("350.00")));
    EXPECT_EQ(Prompts().LastText(), text::kOverpayment);
    EXPECT_EQ(dm->mdInvoices().FieldByName("Amount").AsMoney(), M(c.recorded));
    EXPECT_EQ(dm->Total(), M(c.recorded));
    EXPECT_EQ(dm->mdDetail().FieldByName("Amount").AsMoney(), M(c.recorded));
    dm->SetHeaderValue("Reference", Value(std::string(c.takeBalance ? "RY" : "RN")));
    ASSERT_TRUE(dm->NavigateNext()) << Prompts().LastText();
    dm->SetHeaderValue("hClient", Value(client));
    // An empty leftOver means the paid-off invoice should drop out of the client's list.
    if (*c.leftOver == '\0') {
      EXPECT_FALSE(dm->mdInvoices().Locate("hSourceTransaction", {Value(invoice)}));
    } else {
      EXPECT_EQ(BalanceShown(*dm, invoice), M(c.leftOver));
    }
    // Cleared so the next case sees only its own prompts.
    Prompts().Clear();
  }
}

TEST_F(CashReceiptsTest, AnAmountSetBackToZeroRemovesTheLine) {
  const int64_t a = Invoice(client, Date::Ymd(2026, 2, 10), "A", "100.00");
  const int64_t b = Invoice(client, Date::Ymd(2026, 2, 11), "B", "40.00");
  auto dm = OpenReceipts();
  dm->SetHeaderValue("hClient", Value(client));
  ASSERT_TRUE(dm->ApplyToInvoice(a, M("100")));
  ASSERT_TRUE(dm->ApplyToInvoice(b, M("40")));
  EXPECT_EQ(dm->mdDetail().RecordCount(), 2);
  EXPECT_EQ(dm->Total(), M("140"));
  // While the user has not typed a receipt amount, the header amount follows the lines' total,
  // here 100 + 40.
  EXPECT_EQ(dm->HeaderAmount(), M("140"));
  // Setting a zero amount removes invoice a's line instead of keeping a zero line.
  ASSERT_TRUE(dm->ApplyToInvoice(a, Money()));
  EXPECT_EQ(dm->mdDetail().RecordCount(), 1);
  EXPECT_EQ(dm->mdDetail().FieldByName("hSourceTransaction").AsInteger(), b);
  EXPECT_EQ(dm->Total(), M("40"));
  // A receipt amount the user typed no longer follows the total: the save must balance.
  dm->SetHeaderValue("Amount", Value(M("45")));
  // Once 45 is typed, changing b to 30 leaves the header at 45. 45 against lines of 30 does not
  // balance, so the save is refused.
  ASSERT_TRUE(dm->ApplyToInvoice(b, M("30")));
  EXPECT_EQ(dm->HeaderAmount(), M("45"));
  dm->SetHeaderValue("Reference", Value(std::string("R")));
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kMustBalance);
}

TEST_F(CashReceiptsTest, OpeningBalancesBeforeTheBeginningDateAreListedAndOldInvoicesAreNot) {
  {
    // Enters a 150 opening balance on receivables in the general ledger.
    banking::TdmEnterOpeningBalances gl(Services());
    gl.Load();
    ASSERT_TRUE(gl.SetBalance(Ar(), M("150")));
    ASSERT_TRUE(gl.Save());
  }
  auto c = Client("C2", "Opening Client");
  // Gives the new client a receivable opening balance of 150 to match the ledger.
  c.openingBalances[names::Slot(names::rtRec)] = M("150");
  ASSERT_TRUE(clients_.Save(c)) << Prompts().LastText();
  {
    banking::TdmReconcileOpeningBalances r(Services(), banking::OpeningKind::Receivables);
    r.Load();
    Prompts().AnswerYes();
    // Yes confirms the lock, which needs the client balances to agree with the ledger.
    ASSERT_TRUE(r.Lock()) << Prompts().LastText();
  }
  // OLD is dated before the books-closed date set below, and NEW after it.
  const int64_t old = Invoice(c.name.key, Date::Ymd(2026, 1, 10), "OLD", "80.00");
  const int64_t current = Invoice(c.name.key, Date::Ymd(2026, 2, 10), "NEW", "60.00");
  SetBooksClosed(Date::Ymd(2026, 1, 31));

  auto dm = OpenReceipts();
  dm->SetHeaderValue("hClient", Value(c.name.key));
  auto& inv = dm->mdInvoices();
  // Two rows: the 150 opening balance and NEW's 60. OLD, from before the closed date, is not
  // listed.
  ASSERT_EQ(inv.RecordCount(), 2);
  EXPECT_FALSE(inv.Locate("hSourceTransaction", {Value(old)}));
  EXPECT_EQ(BalanceShown(*dm, current), M("60"));
  inv.First();
  // The opening balance comes first, and its due date is the books-closed date.
  EXPECT_EQ(inv.FieldByName("BalanceDue").AsMoney(), M("150"));
  EXPECT_EQ(inv.FieldByName("DateDue").AsDate(), Date::Ymd(2026, 1, 31));  // no RevenueInfo
  EXPECT_EQ(inv.FieldByName("hCredit").AsInteger(), Ar());
  // The total due is 150 + 60.
  EXPECT_EQ(dm->TotalDue(), M("210"));
}

TEST_F(CashReceiptsTest, ADepositLeavesTheBalanceAndLocksTheReceipt) {
  const int64_t invoice = Invoice(client, Date::Ymd(2026, 2, 10), "INV", "500.00");
  auto dm = OpenReceipts();
  const int64_t receipt = Pay(*dm, client, invoice, "200.00", "R-1");
  // Deposits the receipt's 200 out of fund 1's undeposited account.
  Deposit(receipt, Date::Ymd(2026, 3, 12), Undeposited(1), "200.00");

  dm->SetHeaderValue("hClient", Value(client));
  // The deposit leaves the invoice balance at 300.
  EXPECT_EQ(BalanceShown(*dm, invoice), M("300"));

  auto shown = OpenReceipts(receipt);
  shown->SetInvoiceAmount(M("150"));
  shown->SetHeaderValue("Amount", Value(M("150")));
  // A deposited receipt cannot be changed; its row keeps 200.
  EXPECT_FALSE(shown->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), text::kDeposited);
  EXPECT_EQ(Rows(receipt)[0].Amount, M("200"));

  auto again = OpenReceipts(receipt);
  Prompts().AnswerYes();
  // Deleting is refused too, even after Yes, because the receipt is linked to the deposit.
  EXPECT_FALSE(again->DeleteReceipt());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kLinked);
  EXPECT_EQ(Rows(receipt).size(), 1u);
}

TEST_F(CashReceiptsTest, DeletingAReceiptTakesItsPaymentInfoAndReopensTheInvoice) {
  const int64_t invoice = Invoice(client, Date::Ymd(2026, 2, 10), "INV", "500.00");
  auto dm = OpenReceipts();
  const int64_t receipt = Pay(*dm, client, invoice, "500.00", "R-1");
  auto shown = OpenReceipts(receipt);
  Prompts().AnswerYes();
  ASSERT_TRUE(shown->DeleteReceipt()) << Prompts().LastText();
  EXPECT_TRUE(Rows(receipt).empty());
  // The payment info row is deleted with the journal rows.
  EXPECT_EQ(Count("SELECT count(*) FROM \"ARPaymentInfo_V1\""), 0);
  shown->SetHeaderValue("hClient", Value(client));
  // The invoice is fully open again at 500.
  EXPECT_EQ(BalanceShown(*shown, invoice), M("500"));
}

TEST_F(CashReceiptsTest, ACashReceiptFromAnOtherNameNeverCreditsAControlAccount) {
  auto dm = OpenReceipts();
  // Yes adds the typed name as a new payer.
  Prompts().AnswerYes();
  ASSERT_TRUE(dm->SetPayerName("Walk-in Donor"));
  const int64_t payer = dm->Payer();
  ASSERT_GT(payer, 0);
  // The new name is stored with name type 0.
  EXPECT_EQ(
      Books()
          .ScalarValue("SELECT \"Fkey_NameType\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :n",
                       {{"n", Value(payer)}})
          .AsInteger(),
      0);
  EXPECT_FALSE(dm->IsClientPayment());
  dm->SetHeaderValue("Reference", Value(std::string("CASH-1")));
  dm->SetHeaderValue("Amount", Value(M("75")));
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 4, 1)));
  for (int64_t control : {Ar(), Ap()}) {
    EXPECT_FALSE(dm->AddLine(control, M("75")));
    EXPECT_EQ(Prompts().LastText(), Sprintf(text::kControlAccountLine, 1));
  }
  EXPECT_TRUE(dm->mdDetail().IsEmpty());
  // The line account fills the remainder of the amount.
  dm->mdDetail().Append();
  dm->mdDetail().FieldByName("hCredit").Set(Value(Income()));
  EXPECT_EQ(dm->mdDetail().FieldByName("Amount").AsMoney(), M("75"));
  // A control account put on the line another way is still refused at save.
  auto& lines = dm->mdDetail();
  lines.Edit();
  lines.FieldByName("hCredit").Set(Value(Ar()));
  lines.Post();
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), Sprintf(text::kControlAccountLine, 1));
  ASSERT_TRUE(dm->SetLineAccount(Income()));
  ASSERT_TRUE(dm->NavigateNext()) << Prompts().LastText();
  const auto rows = Rows(dm->LastSaved());
  ASSERT_EQ(rows.size(), 1u);
  // A plain cash receipt is class 220000 with FKey_Trans 0, linked to no invoice.
  EXPECT_EQ(rows[0].Hkey_JournalClass, 220000);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, Undeposited(1));
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, Income());
  EXPECT_EQ(rows[0].Fkey_Name, payer);
  EXPECT_EQ(rows[0].FKey_Trans, 0);

  // Declining the new name adds nothing and leaves no payer.
  const int64_t names = NameRows();
  // No to the new-name question.
  Prompts().AnswerNo();
  EXPECT_FALSE(dm->SetPayerName("Someone Else"));
  EXPECT_EQ(NameRows(), names);
  EXPECT_EQ(dm->Payer(), 0);
}

TEST_F(CashReceiptsTest, AReceiptIntoTheSecondFundUsesThatFundsUndepositedAccount) {
  auto dm = OpenReceipts();
  // Two undeposited accounts, one for each fund.
  EXPECT_EQ(dm->UndepositedAccounts().RecordCount(), 2);
  dm->SetHeaderValue("hBank", Value(Undeposited(2)));
  dm->SetHeaderValue("Amount", Value(M("20")));
  dm->SetHeaderValue("Reference", Value(std::string("F2")));
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 4, 1)));
  // A line account in fund 02 to go with that fund's undeposited account.
  ASSERT_TRUE(dm->AddLine(Account("02-100-5010"), M("20")));
  ASSERT_TRUE(dm->NavigateNext()) << Prompts().LastText();
  EXPECT_EQ(Rows(dm->LastSaved())[0].FKey_AccountNumber_Debit, Undeposited(2));
  // The next receipt starts in the account chosen last, on the date saved last.
  EXPECT_EQ(dm->mdControl().FieldByName("hBank").AsInteger(), Undeposited(2));
  EXPECT_EQ(dm->GetTransactionDate(), Date::Ymd(2026, 4, 1));
}

TEST_F(CashReceiptsTest, TheAddressIsWrittenToThePayerOnlyOnYes) {
  // The old address is written straight into the books.
  Books().Execute("UPDATE \"qxName_V1\" SET \"Address\" = 'Old Street 1' WHERE \"Pkey_Names\" = :n",
                  {{"n", Value(client)}});
  const int64_t invoice = Invoice(client, Date::Ymd(2026, 2, 10), "INV", "500.00");
  // Runs No first and then Yes, both on the same invoice.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    auto dm = OpenReceipts();
    dm->SetHeaderValue("hClient", Value(client));
    EXPECT_EQ(dm->mdControl().FieldByName("Address").AsString(), "Old Street 1");
    EXPECT_FALSE(dm->AddressChanged());
    dm->SetHeaderValue("Address", Value(std::string("New Road 2")));
    EXPECT_TRUE(dm->AddressChanged());
    dm->SetHeaderValue("Reference", Value(yes ? std::string("RY") : std::string("RN")));
    ASSERT_TRUE(dm->ApplyToInvoice(invoice, M("10")));
    Prompts().Answer(yes ? mb::Answer::Yes : mb::Answer::No);
    ASSERT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
    // The address question is asked during the save.
    EXPECT_EQ(Prompts().LastText(), text::kAddressChanged);
    EXPECT_EQ(Address(client), yes ? "New Road 2" : "Old Street 1");
    // Either way, the screen keeps the typed address.
    EXPECT_EQ(dm->mdControl().FieldByName("Address").AsString(), "New Road 2");
  }
}

TEST_F(CashReceiptsTest, InactiveClientsAndReusedReferencesAreRefused) {
  const int64_t invoice = Invoice(client, Date::Ymd(2026, 2, 10), "INV", "500.00");
  auto dm = OpenReceipts();
  // The first receipt uses reference R-1.
  Pay(*dm, client, invoice, "100", "R-1");

  // The same reference for the same client asks; No keeps the receipt unsaved.
  dm->SetHeaderValue("hClient", Value(client));
  dm->SetHeaderValue("Reference", Value(std::string("R-1")));
  ASSERT_TRUE(dm->ApplyToInvoice(invoice, M("50")));
  Prompts().AnswerNo();
  // The same client and reference raises the reuse question; No refuses the save.
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), text::kReuseReference);
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->SaveIfNeeded());
  // Another client may use it without a question.
  const int64_t other = SavedClient("C9", "Other Client");
  const int64_t otherInvoice = Invoice(other, Date::Ymd(2026, 2, 10), "X", "10.00");
  auto second = OpenReceipts();
  Prompts().Clear();
  Pay(*second, other, otherInvoice, "10", "R-1");
  EXPECT_FALSE(Prompts().Saw(text::kReuseReference));

  const int64_t idle = SavedClient("C7", "Idle Client");
  // Marks a third client inactive.
  ASSERT_TRUE(clients_.SetInactive(idle, true)) << Prompts().LastText();
  auto third = OpenReceipts();
  // An inactive client set as payer is refused with a message, leaving no payer, no invoices and a
  // blank receipt.
  third->SetHeaderValue("hPayor", Value(idle));
  EXPECT_EQ(Prompts().LastText(), text::kInactiveClient);
  EXPECT_EQ(third->Payer(), 0);
  EXPECT_EQ(third->Client(), 0);
  EXPECT_TRUE(third->mdInvoices().IsEmpty());
  EXPECT_TRUE(third->IsBlank());
}

}  // namespace
}  // namespace mb::test

namespace mb::test {
namespace {

// The gift is saved through the journal engine, not the receipts screen.
TEST_F(CashReceiptsTest, ACashGiftOfTheFundRaisingProgramIsShownReadOnly) {
  Fill(Date::Ymd(2026, 3, 3), "GIFT-1", Undeposited(1), {{Income(), "40.00", "gift"}});
  SetHeader("hName", Value(client));
  // A debit control with the cash-gift class marks the transaction as a fund-raising gift.
  engine_.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
  engine_.ControlFields.SetJournalClass(TJrnlEnum::jeCASHGIFT);
  ASSERT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();
  const int64_t gift = HeaderHandle();

  auto dm = OpenReceipts(gift);
  EXPECT_TRUE(dm->IsCashGift());
  EXPECT_FALSE(dm->IsClientPayment());  // no invoices for a gift, even from a client
  // Every header field of the gift is read-only.
  for (const char* f : {"Amount", "Reference", "DateOfTransaction", "hPayor", "hBank"})
    EXPECT_TRUE(dm->mdControl().FieldByName(f).readOnly) << f;
  // Deleting the gift is refused with the fund-raising message.
  EXPECT_FALSE(dm->DeleteReceipt());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kFundRaising);
  // A new receipt after it is an ordinary one again.
  ASSERT_TRUE(dm->NavigateNew());
  EXPECT_FALSE(dm->IsCashGift());
  EXPECT_FALSE(dm->mdControl().FieldByName("Amount").readOnly);
}

}  // namespace
}  // namespace mb::test
