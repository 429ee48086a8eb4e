// A company with clients, invoices written as the billing screen writes them (a debit of the
// client's receivable account per line, class 401000, with a RevenueInfo row holding the due
// date and memo), deposits as the deposit screen writes them, and a cash-receipts module.
#pragma once

#include <memory>
#include <string>

#include "entry/dm_cash_receipts.h"
#include "journal/jrnl_class.h"
#include "names/names_fixture.h"

namespace mb::test {

inline Money M(const char* text) { return *Money::Parse(text); }

class ReceiptsFixture : public NamesFixture {
 public:
  ReceiptsFixture() {
    engine_.SetClock([this] { return today; });
  }

  std::unique_ptr<entry::TdmCashReceipts> OpenReceipts(int64_t h = 0) {
    auto m = std::make_unique<entry::TdmCashReceipts>(Services());
    m->SetClock([this] { return today; });
    m->OpenTransaction(h);
    return m;
  }

  // An invoice of `amount` to the client, crediting contributions; its handle.
  int64_t Invoice(int64_t client, Date date, const std::string& reference,
                  const std::string& amount, Date due = {}, const std::string& memo = {}) {
    Fill(date, reference, Ar(), {{Income(), amount, "billed"}});
    SetHeader("hName", Value(client));
    engine_.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
    engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeARBILL);
    engine_.OnReadyToCommit = [&](bool&, int64_t h) {
      Books().Execute(
          "INSERT INTO \"RevenueInfo\" (\"hThisTransaction\", \"DateDue\", \"Memo\", \"hTerms\") "
          "VALUES (:h, :d, :m, 4)",
          {{"h", Value(h)}, {"d", due.IsEmpty() ? Value() : Value(due)}, {"m", Value(memo)}});
    };
    const bool saved = engine_.SaveTransaction();
    engine_.OnReadyToCommit = nullptr;
    SetShape(Shape::Check);
    EXPECT_TRUE(saved) << Prompts().LastText();
    return saved ? HeaderHandle() : 0;
  }

  // A deposit of one receipt into the bank: debit the bank, credit the receipt's
  // undeposited-funds account, linked back to the receipt.
  int64_t Deposit(int64_t receipt, Date date, int64_t undeposited, const std::string& amount) {
    Fill(date, "DEP", Bank(), {{undeposited, amount, "deposit"}});
    lines_.First();
    lines_.Edit();
    lines_.FieldByName("hSourceTransaction").Set(Value(receipt));
    lines_.Post();
    engine_.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
    engine_.ControlFields.SetJournalClass(journal::TJrnlEnum::jeDEPOSITEDFUNDS);
    const bool saved = engine_.SaveTransaction();
    SetShape(Shape::Check);
    EXPECT_TRUE(saved) << Prompts().LastText();
    return saved ? HeaderHandle() : 0;
  }

  // Undeposited funds of fund 01 / 02.
  int64_t Undeposited(int64_t fund = 1) { return SystemAccount(fund, 3); }

  Date today = Date::Ymd(2026, 6, 15);
};

}  // namespace mb::test
