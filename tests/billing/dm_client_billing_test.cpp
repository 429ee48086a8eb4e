// The client-billing module on a fixture company: the clients offered per receivable
// account, client choice and its refusals, due dates, the amount due and its lines, the
// stored rows and RevenueInfo, reference reuse, invoices with payments, the address box and
// the client list's hand-off, and the balances of a client's invoices.
#include <gtest/gtest.h>

#include "billing/billing_fixture.h"
#include "entry/dm_client_billing.h"
#include "journal/jrnl_class.h"

namespace mb::test {
namespace {

using entry::TdmRevenueJournal;
namespace text = entry::billing_text;

class BillingTest : public BillingFixture, public ::testing::Test {
 protected:
  BillingTest() {
    acme = AddClient({.name = "Acme School",
                      .number = "C1",
                      .receivable = receivable,
                      .terms = 3,  // Net 15
                      .address = "1 Main St\nSpringfield",
                      .defaultAccount = contributions});
    pupil = AddClient({.name = "Pupil Family", .number = "C2", .education = tuition});
    idle = AddClient(
        {.name = "Idle Corp", .number = "C3", .receivable = receivable, .inactive = true});
    Prompts().Clear();
    dm = Open();
  }

  std::unique_ptr<TdmRevenueJournal> Open() {
    auto m = std::make_unique<TdmRevenueJournal>(Services());
    m->SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(m->Open(0)) << Prompts().LastText();
    return m;
  }

  std::vector<int64_t> Offered() {
    std::vector<int64_t> out;
    auto& c = dm->Clients();
    c.First();
    while (!c.Eof()) {
      out.push_back(c.FieldByName("hClient").AsInteger());
      c.Next();
    }
    return out;
  }

  // A new invoice for the client saved by moving on; its handle.
  int64_t Invoice(int64_t client, Date date, const char* reference, const char* amount,
                  int64_t account = 0) {
    dm->SetHeaderValue("hClient", Value(client));
    dm->SetHeaderValue("DateOfTransaction", Value(date));
    dm->SetHeaderValue("Reference", Value(std::string(reference)));
    dm->SetHeaderValue("AmountDue", Value(M(amount)));
    if (account) dm->SetLineAccount(account);
    EXPECT_TRUE(dm->NavigateNext()) << Prompts().LastText();
    return dm->LastSaved();
  }

  std::string Header(const char* field) { return dm->mdControl().FieldByName(field).AsString(); }
  std::string StoredAddress(int64_t client) {
    return Books()
        .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :k",
                     {{"k", Value(client)}})
        .AsString();
  }

  int64_t acme = 0, pupil = 0, idle = 0;
  std::unique_ptr<TdmRevenueJournal> dm;
};

TEST_F(BillingTest, ClientsAreThoseHoldingTheChosenReceivableAccount) {
  EXPECT_EQ(dm->mdControl().FieldByName("hAccountsReceivable").AsInteger(), receivable);
  EXPECT_EQ(Offered(), (std::vector<int64_t>{acme, idle}));

  dm->SetHeaderValue("hClient", Value(acme));
  EXPECT_EQ(Header("Address"), "1 Main St\nSpringfield");
  // Changing the account re-filters the clients and empties the client and its address.
  dm->SetHeaderValue("hAccountsReceivable", Value(tuition));
  EXPECT_EQ(Offered(), (std::vector<int64_t>{pupil}));
  EXPECT_EQ(dm->mdControl().FieldByName("hClient").AsInteger(), 0);
  EXPECT_EQ(Header("Address"), "");
  EXPECT_EQ(dm->CurrentControlAccount(), tuition);
  // A client not holding the chosen account is not taken.
  dm->SetHeaderValue("hClient", Value(acme));
  EXPECT_EQ(dm->mdControl().FieldByName("hClient").AsInteger(), 0);
  dm->SetHeaderValue("hClient", Value(pupil));
  EXPECT_EQ(dm->mdControl().FieldByName("hClient").AsInteger(), pupil);
}

TEST_F(BillingTest, AnInactiveClientIsRefused) {
  dm->SetHeaderValue("hClient", Value(idle));
  EXPECT_EQ(Prompts().LastText(), text::kInactiveClient);
  EXPECT_EQ(dm->mdControl().FieldByName("hClient").AsInteger(), 0);
}

TEST_F(BillingTest, TheDueDateFollowsTheDateAndTheTerms) {
  struct Case {
    int64_t terms;
    Date date, due;
  } cases[] = {
      {3, Date::Ymd(2026, 2, 10), Date::Ymd(2026, 2, 25)},   // Net 15
      {4, Date::Ymd(2026, 1, 31), Date::Ymd(2026, 3, 2)},    // Net 30
      {1, Date::Ymd(2026, 4, 7), Date::Ymd(2026, 4, 7)},     // Due
      {6, Date::Ymd(2026, 12, 15), Date::Ymd(2027, 2, 13)},  // Net 60 over the year end
  };
  for (const Case& c : cases) {
    dm->SetHeaderValue("hTerms", Value(c.terms));
    dm->SetHeaderValue("DateOfTransaction", Value(c.date));
    EXPECT_EQ(dm->mdControl().FieldByName("DateBillDue").AsDate(), c.due) << c.terms;
  }
  // The client brings its terms; the due date moves with them.
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 2, 10)));
  dm->SetHeaderValue("hClient", Value(acme));
  EXPECT_EQ(dm->mdControl().FieldByName("hTerms").AsInteger(), 3);
  EXPECT_EQ(dm->mdControl().FieldByName("DateBillDue").AsDate(), Date::Ymd(2026, 2, 25));
}

TEST_F(BillingTest, AnInvoiceDebitsTheReceivableAndKeepsItsTermsAndDueDate) {
  dm->SetHeaderValue("hClient", Value(acme));
  dm->SetHeaderValue("DateOfTransaction", Value(Date::Ymd(2026, 2, 10)));
  dm->SetHeaderValue("Reference", Value(std::string("INV-1")));
  dm->SetHeaderValue("Memo", Value(std::string("Spring term")));
  // The amount due goes whole into the line with the client's default account.
  dm->SetHeaderValue("AmountDue", Value(M("500")));
  auto& lines = dm->mdDistribution();
  ASSERT_EQ(lines.RecordCount(), 1);
  EXPECT_EQ(lines.FieldByName("hAccount").AsInteger(), contributions);
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), M("500"));
  dm->SetLineAmount(M("300"));
  // A second line's account fills the undistributed remainder.
  dm->AddLine(0, Money(), "Books");
  dm->SetLineAccount(restrictedIncome);
  EXPECT_EQ(lines.FieldByName("Amount").AsMoney(), M("200"));
  ASSERT_TRUE(dm->NavigateNext()) << Prompts().LastText();
  const int64_t h = dm->LastSaved();
  ASSERT_GT(h, 0);
  EXPECT_EQ(dm->LastSavedDueDate(), Date::Ymd(2026, 2, 25));

  const auto rows = dm->SrcJrnl().Store().ReadTransaction(h);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    EXPECT_EQ(r.FKey_AccountNumber_Debit, receivable);
    EXPECT_EQ(r.Fkey_Name, acme);
    EXPECT_EQ(r.Reference, "INV-1");
    EXPECT_EQ(r.Hkey_JournalClass, 401000);
  }
  EXPECT_EQ(rows[0].FKey_AccountNumber_Credit, contributions);
  EXPECT_EQ(rows[1].FKey_AccountNumber_Credit, restrictedIncome);
  EXPECT_EQ(rows[1].Description, "Books");
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"DateDue\" || '/' || \"hTerms\" || '/' || \"Memo\" FROM "
                             "\"RevenueInfo\" WHERE \"hThisTransaction\" = :h",
                             {{"h", Value(h)}})
                .AsString(),
            "2026-02-25/3/Spring term");
  // The next invoice starts on this one's date; loading shows the stored terms and due date.
  EXPECT_EQ(dm->GetTransactionDate(), Date::Ymd(2026, 2, 10));
  ASSERT_TRUE(dm->NavigatePrior());
  ASSERT_EQ(dm->ThisTransaction(), h);
  EXPECT_EQ(dm->mdControl().FieldByName("DateBillDue").AsDate(), Date::Ymd(2026, 2, 25));
  EXPECT_EQ(Header("Address"), "1 Main St\nSpringfield");
  EXPECT_FALSE(dm->Modified());

  // Deleting a line asks its own question; deleting the invoice removes its RevenueInfo.
  Prompts().AnswerNo();
  EXPECT_FALSE(dm->DeleteLine());
  EXPECT_EQ(Prompts().LastText(), text::kDeleteLine);
  Prompts().AnswerYes();
  ASSERT_TRUE(dm->DeleteInvoice()) << Prompts().LastText();
  EXPECT_EQ(Rows(h), 0);
  EXPECT_TRUE(Books()
                  .ScalarValue("SELECT 1 FROM \"RevenueInfo\" WHERE \"hThisTransaction\" = :h",
                               {{"h", Value(h)}})
                  .IsEmpty());
}

TEST_F(BillingTest, ReusingAReferenceAsksOnlyForTheSameClient) {
  const int64_t second = AddClient({.name = "Beta Club", .number = "C4", .receivable = receivable});
  dm->LoadLookups();
  ASSERT_GT(Invoice(acme, Date::Ymd(2026, 3, 1), "R-7", "100", contributions), 0);
  // Another client: no question.
  Prompts().Clear();
  ASSERT_GT(Invoice(second, Date::Ymd(2026, 3, 1), "R-7", "50", contributions), 0);
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
  // The same client: asked; No saves nothing and keeps the invoice shown.
  Prompts().AnswerNo();
  dm->SetHeaderValue("hClient", Value(acme));
  dm->SetHeaderValue("Reference", Value(std::string("R-7")));
  dm->SetHeaderValue("AmountDue", Value(M("75")));
  EXPECT_FALSE(dm->NavigateNext());
  EXPECT_EQ(Prompts().LastText(), text::kReuseReference);
  EXPECT_EQ(dm->ThisTransaction(), 0);
  Prompts().AnswerYes();
  EXPECT_TRUE(dm->NavigateNext());
  EXPECT_EQ(Books()
                .ScalarValue("SELECT COUNT(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" "
                             "WHERE \"Reference\" = 'R-7' AND \"Hkey_JournalClass\" = 401000")
                .AsInteger(),
            3);
}

TEST_F(BillingTest, AnInvoiceWithAPaymentIsNeitherChangedNorDeleted) {
  const int64_t h = Invoice(acme, Date::Ymd(2026, 3, 1), "INV-9", "500", contributions);
  const int64_t payment = WriteReceipt(Date::Ymd(2026, 3, 20), "CHK-1", acme, 1,
                                       {{.account = receivable, .amount = M("200"), .invoice = h}});
  ASSERT_GT(payment, 0) << Prompts().LastText();
  EXPECT_TRUE(dm->HasPayments(h));

  dm->OpenTransaction(h);
  ASSERT_EQ(dm->ThisTransaction(), h);
  // Leaving it unchanged is no save attempt worth refusing.
  Prompts().Clear();
  EXPECT_TRUE(dm->SaveIfNeeded());
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
  // An address kept on this invoice alone is no change of the invoice.
  Prompts().AnswerNo();
  dm->SetHeaderValue("Address", Value(std::string("Back office")));
  EXPECT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
  EXPECT_EQ(Prompts().LastText(), text::kAddressChanged);

  dm->SetHeaderValue("AmountDue", Value(M("600")));
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), text::kPaymentsReceived);
  // A change of the memo alone is refused too.
  dm->CancelChanges();
  dm->OpenTransaction(h);
  dm->SetHeaderValue("Memo", Value(std::string("changed")));
  EXPECT_FALSE(dm->SaveIfNeeded());
  EXPECT_EQ(Prompts().LastText(), text::kPaymentsReceived);
  const auto rows = dm->SrcJrnl().Store().ReadTransaction(h);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Amount, M("500"));

  Prompts().AnswerYes();
  EXPECT_FALSE(dm->DeleteInvoice());
  EXPECT_EQ(Prompts().LastText(), journal::entry_text::kLinked);
  EXPECT_EQ(Rows(h), 1);

  // Once the payment is gone the invoice may change again.
  DeleteThroughEngine(payment);
  dm->CancelChanges();
  dm->OpenTransaction(h);
  dm->SetHeaderValue("AmountDue", Value(M("600")));
  EXPECT_TRUE(dm->SaveIfNeeded()) << Prompts().LastText();
  EXPECT_EQ(dm->SrcJrnl().Store().ReadTransaction(h).at(0).Amount, M("600"));
}

TEST_F(BillingTest, AnEditedAddressChangesTheClientOnlyOnYes) {
  dm->SetHeaderValue("hClient", Value(acme));
  Prompts().AnswerNo();
  dm->SetHeaderValue("Address", Value(std::string("PO Box 9")));
  EXPECT_EQ(Prompts().LastText(), text::kAddressChanged);
  EXPECT_EQ(StoredAddress(acme), "1 Main St\nSpringfield");
  EXPECT_EQ(Header("Address"), "PO Box 9");

  Prompts().AnswerYes();
  dm->SetHeaderValue("Address", Value(std::string("2 Oak Ave\nSpringfield")));
  EXPECT_EQ(StoredAddress(acme), "2 Oak Ave\nSpringfield");
  // The same text again asks nothing.
  Prompts().Clear();
  dm->SetHeaderValue("hClient", Value(int64_t{0}));
  dm->SetHeaderValue("hClient", Value(acme));
  EXPECT_EQ(Header("Address"), "2 Oak Ave\nSpringfield");
  EXPECT_TRUE(Prompts().Texts().empty()) << Prompts().LastText();
}

TEST_F(BillingTest, TheClientSavedInTheClientListBecomesTheInvoicesClient) {
  const int64_t added =
      AddClient({.name = "New Pupil", .number = "C9", .education = tuition, .address = "9 Elm St"});
  names::NameHandOff handOff;
  handOff.Offer({added, names::kClientName, "C9", "New Pupil", "9 Elm St"});
  ASSERT_TRUE(dm->TakeHandOff(handOff));
  // The client holds only the education account, which becomes the invoice's.
  EXPECT_EQ(dm->mdControl().FieldByName("hAccountsReceivable").AsInteger(), tuition);
  EXPECT_EQ(dm->mdControl().FieldByName("hClient").AsInteger(), added);
  EXPECT_EQ(Header("Address"), "9 Elm St");
  // Nothing saved in the list: nothing changes.
  EXPECT_FALSE(dm->TakeHandOff(handOff));
  EXPECT_EQ(dm->mdControl().FieldByName("hClient").AsInteger(), added);
}

TEST_F(BillingTest, WithoutClientsTheScreenDoesNotOpen) {
  Books().Execute("DELETE FROM \"qxReceivable_V1\"");
  TdmRevenueJournal m(Services());
  EXPECT_FALSE(m.Open(0));
  EXPECT_EQ(Prompts().LastText(), text::kNoClients);
}

TEST_F(BillingTest, InvoiceBalancesSubtractPaymentsButNotDeposits) {
  const int64_t h = Invoice(acme, Date::Ymd(2026, 3, 1), "INV-1", "500", contributions);
  const int64_t paid = Invoice(acme, Date::Ymd(2026, 3, 2), "INV-2", "80", contributions);
  const int64_t receipt =
      WriteReceipt(Date::Ymd(2026, 3, 20), "CHK-1", acme, 1,
                   {{.account = receivable, .amount = M("200"), .invoice = h},
                    {.account = receivable, .amount = M("80"), .invoice = paid}});
  ASSERT_GT(receipt, 0) << Prompts().LastText();
  auto balances = entry::ClientInvoiceBalances(Services(), acme);
  ASSERT_EQ(balances.size(), 2u);
  EXPECT_EQ(balances[0].transaction, h);
  EXPECT_EQ(balances[0].invoiced, M("500"));
  EXPECT_EQ(balances[0].received, M("200"));
  EXPECT_EQ(balances[0].Balance(), M("300"));
  EXPECT_EQ(balances[0].reference, "INV-1");
  EXPECT_EQ(balances[0].account, receivable);
  EXPECT_TRUE(balances[0].Open());
  EXPECT_FALSE(balances[1].Open());
  // Leaving the receipt out (it is being edited) shows the invoice whole.
  balances = entry::ClientInvoiceBalances(Services(), acme, receipt);
  EXPECT_EQ(balances[0].Balance(), M("500"));
}

}  // namespace
}  // namespace mb::test
