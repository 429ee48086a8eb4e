// The books fixture with what the receivables screens need: clients, an education
// receivable account, and receipts written through the posting engine as the receipts
// screen writes them (a debit to a fund's undeposited-funds account, one credit per line,
// a client payment's line linked to its invoice).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/account_structure.h"
#include "journal/src_jrnl.h"
#include "names/customer.h"
#include "store/mem_table.h"
#include "support/books_fixture.h"

namespace mb::test {

// Dereferences the parse result unchecked, so each literal a test passes must be text that
// Money::Parse accepts.
inline Money M(const char* text) { return *Money::Parse(text); }

class Receivables {
 private:
  // Held by reference, so the BooksFixture must outlive this helper; every write below goes
  // through it.
  BooksFixture& f_;

 public:
  // Input to AddClient; an account left at 0 leaves that receivable type unset on the client.
  struct ClientFields {
    std::string name;
    std::string number;
    int64_t receivable = 0;  // the regular receivable account (0: none)
    int64_t education = 0;   // the education receivable account (0: none)
    // AddClient stores 0 as 1.
    int64_t terms = 0;
    std::string address;
    int64_t defaultAccount = 0;
    bool inactive = false;
  };

  // Adds object code 1300, marks its segment as receivable type 2 in qxReceivableType, links it
  // under 1-100 as `tuition`, then marks the chart cache stale so later lookups are rebuilt with
  // the new account.
  explicit Receivables(BooksFixture& books) : f_(books) {
    const int64_t segment = f_.AddSegment(accounts::kObjectCodeLevel, 1300, "Tuition Due", 2);
    f_.Books().Execute(
        "UPDATE \"qxReceivableType\" SET \"hReceivableType\" = 2 WHERE \"hSegment\" = :h",
        {{"h", Value(segment)}});
    tuition = f_.Link(1, 100, 1300);
    f_.Services().ChartOfAccountsCache().MarkStale();
  }

  // Saves the client through the customer module and returns the key that the save assigns; a
  // refused save is a non-fatal failure reported with the last prompt's text, and the key is still
  // returned.
  int64_t AddClient(const ClientFields& client) {
    names::TdmCustomer module(f_.Services());
    names::ClientRecord r = names::TdmCustomer::NewClient();
    r.name.name = client.name;
    r.name.number = client.number;
    r.name.address = client.address;
    r.name.defaultAccount = client.defaultAccount;
    if (client.receivable)
      names::TdmCustomer::SetReceivableAccount(r, names::rtRec, client.receivable);
    if (client.education)
      names::TdmCustomer::SetReceivableAccount(r, names::rtEdu, client.education);
    // A client without terms gets 1, which the billing tests use as due on the invoice date.
    r.terms = client.terms ? client.terms : 1;
    EXPECT_TRUE(module.Save(r)) << f_.Prompts().LastText();
    // The inactive flag is written straight to qxReceivable_V1 after the save, keyed on the saved
    // name key.
    if (client.inactive)
      f_.Books().Execute(
          "UPDATE \"qxReceivable_V1\" SET \"Inactive\" = 1 WHERE \"Fkey_Names\" = :k",
          {{"k", Value(r.name.key)}});
    return r.name.key;
  }

  struct ReceiptLine {
    int64_t account = 0;
    Money amount;
    int64_t invoice = 0;  // the invoice a client payment's line pays (0: none)
  };

  // A receipt dated `date` from `payer` into the undeposited funds of `fund` (1 or 2); its
  // handle, or 0 when the engine refused.
  int64_t WriteReceipt(Date date, const std::string& reference, int64_t payer, int64_t fund,
                       const std::vector<ReceiptLine>& lines) {
    // The engine reads the receipt from two in-memory tables; their field names must match the
    // names mapped onto the engine below.
    journal::TqxSrcJrnl e(f_.Services());
    store::MemTable header("Control"), detail("Detail");
    header.AddField("hThisTransaction", store::FieldType::Integer);
    header.AddField("hBank", store::FieldType::Integer);
    header.AddField("hPayor", store::FieldType::Integer);
    header.AddField("DateOfTransaction", store::FieldType::Date);
    // References are limited to 15 characters.
    header.AddField("Reference", store::FieldType::Text, 15);
    header.AddField("Amount", store::FieldType::Money);
    detail.AddField("hThisEntry", store::FieldType::Integer);
    detail.AddField("hCredit", store::FieldType::Integer);
    detail.AddField("Amount", store::FieldType::Money);
    detail.AddField("hSourceTransaction", store::FieldType::Integer);
    detail.AddField("hSourceEntry", store::FieldType::Integer);
    header.Open();
    detail.Open();
    e.OpenJournal();
    // Posting is locked at the services' lock date, and the engine's clock is fixed at the same
    // date the billing tests' module uses.
    e.SetBooksClosedDate(f_.Services().PostingLockDate());
    e.SetClock([] { return Date::Ymd(2026, 6, 15); });
    e.DataSets.Control = &header;
    e.DataSets.Detail = &detail;
    // The header account is the debit side and each detail account a credit, giving one debit to
    // undeposited funds against one credit per line.
    e.ControlFields.AccountNumber = "hBank";
    e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
    e.ControlFields.hName = "hPayor";
    e.ControlFields.Amount = "Amount";
    e.ControlFields.DateOfTransaction = "DateOfTransaction";
    e.ControlFields.Reference = "Reference";
    e.DetailFields.AccountNumber = "hCredit";
    e.DetailFields.AccountNumberType = journal::TisDBCR::isCredit;
    e.DetailFields.Amount = "Amount";
    e.LinkingFields.hThisEntry = "hThisEntry";
    e.LinkingFields.hThisTransaction = "hThisTransaction";
    e.LinkingFields.hSourceEntry = "hSourceEntry";
    e.LinkingFields.hSourceTransaction = "hSourceTransaction";
    e.SetAllowAddNew(true);
    // Only the first line decides the class: an invoice on it makes the whole receipt a client
    // payment; no lines, or an unlinked first line, make it a cash receipt.
    const bool payment = !lines.empty() && lines.front().invoice > 0;
    e.ControlFields.SetJournalClass(payment ? journal::TJrnlEnum::jeARPAYMENT
                                            : journal::TJrnlEnum::jeARCASHPAYMENT);
    // The engine starts the transaction before any rows are appended.
    e.NewTransaction();
    Money total;
    // Lines are posted before the header so the header amount can be their sum; lines of 200 and
    // 80 give a header of 280, matching the debit to the credits. Handles of 0 mark rows as new.
    for (const auto& l : lines) {
      detail.Append();
      detail.FieldByName("hThisEntry").Set(Value(int64_t{0}));
      detail.FieldByName("hCredit").Set(Value(l.account));
      detail.FieldByName("Amount").Set(Value(l.amount));
      detail.FieldByName("hSourceTransaction").Set(Value(l.invoice));
      detail.FieldByName("hSourceEntry").Set(Value(int64_t{0}));
      detail.Post();
      total += l.amount;
    }
    header.Append();
    header.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    header.FieldByName("hBank").Set(
        Value(f_.SystemAccount(fund, accounts::system_accounts::kUndepositedFunds)));
    header.FieldByName("hPayor").Set(Value(payer));
    header.FieldByName("DateOfTransaction").Set(Value(date));
    header.FieldByName("Reference").Set(Value(reference));
    header.FieldByName("Amount").Set(Value(total));
    header.Post();
    // On success the engine writes the assigned handle into the header row, which First returns to
    // before it is read.
    if (!e.SaveTransaction()) return 0;
    header.First();
    return header.FieldByName("hThisTransaction").AsInteger();
  }

  // Deletes a stored transaction through the engine (its links left unasked).
  void DeleteThroughEngine(int64_t h) {
    journal::TqxSrcJrnl e(f_.Services());
    store::MemTable header("Control"), detail("Detail");
    e.OpenJournal();
    e.SetBooksClosedDate(f_.Services().PostingLockDate());
    // Answers every delete failure the engine reports with go on anyway, so the delete is not
    // stopped by it.
    e.OnDeleteFail = [](bool& anyway, int64_t, int64_t, int64_t, journal::TFailureType) {
      anyway = true;
    };
    // Only the fields needed to load and remove the rows; payer, reference and source links are
    // not mapped.
    header.AddField("hThisTransaction", store::FieldType::Integer);
    header.AddField("hBank", store::FieldType::Integer);
    header.AddField("Amount", store::FieldType::Money);
    header.AddField("DateOfTransaction", store::FieldType::Date);
    detail.AddField("hThisEntry", store::FieldType::Integer);
    detail.AddField("hCredit", store::FieldType::Integer);
    detail.AddField("Amount", store::FieldType::Money);
    header.Open();
    detail.Open();
    e.DataSets.Control = &header;
    e.DataSets.Detail = &detail;
    e.ControlFields.AccountNumber = "hBank";
    e.ControlFields.Amount = "Amount";
    e.ControlFields.DateOfTransaction = "DateOfTransaction";
    e.DetailFields.AccountNumber = "hCredit";
    e.DetailFields.Amount = "Amount";
    e.LinkingFields.hThisEntry = "hThisEntry";
    e.LinkingFields.hThisTransaction = "hThisTransaction";
    e.SetAllowAddNew(true);
    // A fatal assertion here returns from this helper only; the calling test goes on running.
    ASSERT_TRUE(e.GotoTransaction(h));
    ASSERT_TRUE(e.DeleteTransaction()) << f_.Prompts().LastText();
  }

  // Counts the journal rows stored under a transaction handle; 0 once it is deleted.
  int64_t Rows(int64_t h) {
    return f_.Books()
        .ScalarValue("SELECT COUNT(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h",
                     {{"h", Value(h)}})
        .AsInteger();
  }

  // These initializers call into f_, which is safe only because f_ is declared before them; keep
  // it first.
  int64_t receivable = f_.Account("01-100-1200");
  // Set by the constructor once the tuition account exists.
  int64_t tuition = 0;
  int64_t contributions = f_.Account("01-100-5010");
  int64_t programs = f_.Account("01-200-5010");
  int64_t restrictedIncome = f_.Account("02-100-5010");
  int64_t bank = f_.Account("01-100-1010");
};

// BooksFixture is listed first, so it is constructed before Receivables, whose initializers and
// constructor use it.
class BillingFixture : public BooksFixture, public Receivables {
 public:
  BillingFixture() : Receivables(static_cast<BooksFixture&>(*this)) {}
};

}  // namespace mb::test
