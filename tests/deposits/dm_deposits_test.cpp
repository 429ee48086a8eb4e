// The deposits module on a fixture company: which receipts are offered, ticking and the
// total, the rows a deposit writes and how it shows again, deleting a deposit, the date
// checks and the refusal without a bank account.
#include <gtest/gtest.h>

#include "billing/billing_fixture.h"
#include "entry/dm_deposits.h"
#include "journal/jrnl_class.h"

namespace mb::test {
namespace {

using entry::TdmDeposits;
namespace text = entry::deposit_text;

// Each test gets a fresh fixture company, so the client added and the prompt log cleared in the
// constructor hold for that test alone.
class DepositsTest : public BillingFixture, public ::testing::Test {
 protected:
  // Clearing the prompts drops anything recorded while the fixture was set up, so LastText and Saw
  // see only the test's own messages.
  DepositsTest() {
    payer = AddClient({.name = "Acme School", .number = "C1", .receivable = receivable});
    Prompts().Clear();
  }

  // The clock is pinned to 6/15/2026, which becomes the default deposit date. StartSelection
  // returns false when it refuses to open, and the last prompt text then explains why.
  std::unique_ptr<TdmDeposits> Start() {
    auto m = std::make_unique<TdmDeposits>(Services());
    m->SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(m->StartSelection()) << Prompts().LastText();
    return m;
  }

  // Collects the offered receipts' list lines in display order. Each line is date, reference,
  // payer and amount, separated by tabs.
  std::vector<std::string> Offered(TdmDeposits& m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.ReceiptCount(); ++i) out.push_back(m.ListLine(i));
    return out;
  }

  // Deposits every offered receipt with the reference; the deposit's handle.
  int64_t DepositAll(const std::string& reference) {
    auto m = Start();
    m->SelectAll();
    EXPECT_TRUE(m->AcceptSelection());
    m->SetHeaderValue("Reference", Value(reference));
    EXPECT_TRUE(m->SaveDeposit()) << Prompts().LastText();
    return m->LastSaved();
  }

  // The deposit row credits this per-fund system account.
  int64_t Undeposited(int64_t fund) {
    return SystemAccount(fund, accounts::system_accounts::kUndepositedFunds);
  }

  int64_t payer = 0;
};

// The gift's fund-balancing journal rows carry class 991000 and link back to it. The list must
// still show exactly one line per receipt. Lines are ordered by date, so R-2 (3/1) comes before
// R-1 (3/2), and the anonymous receipt with payer 0 shows an empty name.
TEST_F(DepositsTest, ReceiptsAreOfferedUntilADepositLinksToThem) {
  // The gift's line credits the restricted fund: its fund-balancing rows link back to it.
  const int64_t gift = WriteReceipt(Date::Ymd(2026, 3, 2), "R-1", payer, 1,
                                    {{.account = restrictedIncome, .amount = M("125.50")}});
  const int64_t anonymous = WriteReceipt(Date::Ymd(2026, 3, 1), "R-2", 0, 1,
                                         {{.account = contributions, .amount = M("40")}});
  ASSERT_GT(gift, 0);
  ASSERT_GT(anonymous, 0);
  ASSERT_GT(Books()
                .ScalarValue("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = :h AND "
                             "\"Hkey_JournalClass\" = 991000",
                             {{"h", Value(gift)}})
                .AsInteger(),
            0);
  auto m = Start();
  EXPECT_EQ(Offered(*m), (std::vector<std::string>{"03/01/2026\tR-2\t\t$40.00",
                                                   "03/02/2026\tR-1\tAcme School\t$125.50"}));

  const int64_t deposit = DepositAll("DEP-1");
  ASSERT_GT(deposit, 0);
  // Once the deposit links to both receipts, none are offered.
  EXPECT_EQ(Start()->ReceiptCount(), 0);

  // Deleting the deposit offers its receipts again.
  TdmDeposits view(Services());
  view.OpenDeposit(deposit);
  ASSERT_EQ(view.ThisTransaction(), deposit);
  // DeleteDeposit asks for confirmation, so a Yes is queued before it is called. The deleted
  // deposit leaves no rows behind.
  Prompts().AnswerYes();
  ASSERT_TRUE(view.DeleteDeposit()) << Prompts().LastText();
  EXPECT_EQ(Rows(deposit), 0);
  EXPECT_EQ(Start()->ReceiptCount(), 2);
}

// Ticking changes the running total: index 1 alone is 20.25, all three are 10 + 20.25 + 300 =
// 330.25, and unticking index 0 leaves 320.25. Accepting with nothing ticked is refused with
// kNothingSelected.
TEST_F(DepositsTest, TicksMoveTheTotalAndOnlyTickedReceiptsAreDeposited) {
  for (const char* amount : {"10", "20.25", "300"})
    ASSERT_GT(WriteReceipt(Date::Ymd(2026, 4, 1), std::string("R") + amount, payer, 1,
                           {{.account = contributions, .amount = M(amount)}}),
              0);
  auto m = Start();
  ASSERT_EQ(m->ReceiptCount(), 3);
  EXPECT_EQ(m->SelectedTotal(), Money());
  m->SetSelected(1, true);
  EXPECT_EQ(m->SelectedTotal(), M("20.25"));
  m->SelectAll();
  EXPECT_EQ(m->SelectedTotal(), M("330.25"));
  m->SetSelected(0, false);
  EXPECT_EQ(m->SelectedTotal(), M("320.25"));
  m->ClearAll();
  EXPECT_EQ(m->SelectedTotal(), Money());
  EXPECT_FALSE(m->AcceptSelection());
  EXPECT_EQ(Prompts().LastText(), text::kNothingSelected);

  // With only the 300 receipt ticked, the header amount is 300, the date is the pinned today, and
  // the bank account is filled in.
  m->SetSelected(2, true);
  ASSERT_TRUE(m->AcceptSelection());
  EXPECT_EQ(m->HeaderAmount(), M("300"));
  EXPECT_EQ(m->GetTransactionDate(), Date::Ymd(2026, 6, 15));
  EXPECT_EQ(m->mdControl().FieldByName("hBankAccount").AsInteger(), bank);
  EXPECT_EQ(m->DepositLine(0), "R300\tAcme School\t$300.00");
  ASSERT_TRUE(m->SaveDeposit()) << Prompts().LastText();
  const int64_t deposit = m->LastSaved();
  ASSERT_GT(deposit, 0);

  // A single receipt gives a single row. It debits the bank, credits fund 1's undeposited-funds
  // account, carries the payer, and links to its receipt through FKey_Trans.
  const auto rows = m->SrcJrnl().Store().ReadTransaction(deposit);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Debit, bank);
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, Undeposited(1));
  EXPECT_EQ(rows[0].Amount, M("300"));
  EXPECT_EQ(rows[0].Fkey_Name, payer);
  EXPECT_EQ(rows[0].Hkey_JournalClass,
            journal::JrnlClassNumber(journal::TJrnlEnum::jeDEPOSITEDFUNDS));
  EXPECT_GT(rows[0].FKey_Trans, 0);

  // The two unticked receipts are still offered.
  EXPECT_EQ(Offered(*Start()),
            (std::vector<std::string>{"04/01/2026\tR10\tAcme School\t$10.00",
                                      "04/01/2026\tR20.25\tAcme School\t$20.25"}));
  // Shown again, each line names its receipt and payer.
  TdmDeposits view(Services());
  // Opening a stored deposit must not count as an edit, so Modified() stays false.
  view.OpenDeposit(deposit);
  EXPECT_EQ(view.DepositLine(0), "R300\tAcme School\t$300.00");
  EXPECT_EQ(view.BankAccountText(), "01-100-1010 Checking");
  EXPECT_FALSE(view.Modified());
}

// The receipts sit in funds 1 and 2. SelectReceipt takes a reference or a handle as text and
// returns how many receipts it ticked: the second call returns 1 with one receipt left, so the
// result is not an index.
TEST_F(DepositsTest, AReceiptOverTwoFundsIsOfferedPerFundUntilEachPartIsDeposited) {
  journal::TqxSrcJrnl probe(Services());
  const int64_t first = WriteReceipt(Date::Ymd(2026, 5, 1), "R-A", payer, 1,
                                     {{.account = contributions, .amount = M("60")}});
  const int64_t second = WriteReceipt(Date::Ymd(2026, 5, 1), "R-B", payer, 2,
                                      {{.account = restrictedIncome, .amount = M("70")}});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  auto m = Start();
  ASSERT_EQ(m->ReceiptCount(), 2);
  EXPECT_EQ(m->SelectReceipt("R-B"), 1);
  ASSERT_TRUE(m->AcceptSelection());
  ASSERT_TRUE(m->SaveDeposit()) << Prompts().LastText();
  auto again = Start();
  ASSERT_EQ(again->ReceiptCount(), 1);
  // Only the fund 1 receipt remains undeposited, and its row carries that receipt's handle.
  EXPECT_EQ(again->mdUndeposited().FieldByName("hThisTransaction").AsInteger(), first);
  EXPECT_EQ(again->SelectReceipt(std::to_string(first)), 1);
}

TEST_F(DepositsTest, TheDepositDateMustLieInTheOpenPeriod) {
  ASSERT_GT(WriteReceipt(Date::Ymd(2026, 4, 1), "R-1", payer, 1,
                         {{.account = contributions, .amount = M("10")}}),
            0);
  auto m = Start();
  m->SelectAll();
  ASSERT_TRUE(m->AcceptSelection());
  // More than 24 months after the books-closed date (12/31/2025).
  m->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2028, 1, 5)));
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kTooManyMonths);
  EXPECT_EQ(m->GetTransactionDate(), Date::Ymd(2026, 6, 15));
  m->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2025, 12, 31)));
  // A date on the closed date itself is refused too, and the message ends with that date.
  EXPECT_EQ(Prompts().LastText(),
            std::string(journal::entry_text::kBeforeBooksClose) + "12/31/2025");
  EXPECT_GT(m->GetTransactionDate(), Date::Ymd(2025, 12, 31));
}

TEST_F(DepositsTest, WithoutABankAccountNothingOpens) {
  // Every account whose number ends in 1010 is marked inactive, which includes the fixture's
  // checking account 01-100-1010.
  Books().Execute(
      "UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = 1 WHERE \"KAccountNumber\" IN "
      "(SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE \"AccountNumber\" LIKE "
      "'%1010')");
  // The cached chart of accounts must be marked stale, or the module would still see the accounts
  // as active.
  Services().ChartOfAccountsCache().MarkStale();
  TdmDeposits m(Services());
  EXPECT_FALSE(m.StartSelection());
  EXPECT_EQ(Prompts().LastText(), text::kNoBank);
}

}  // namespace
}  // namespace mb::test
