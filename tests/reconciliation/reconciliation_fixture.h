// Books for reconciliation tests: bank 01-100-1010 with a beginning balance, checks and
// deposits written through the posting engine.
#pragma once

#include <string>
#include <vector>

#include "banking/bank_reconciliation.h"
#include "journal/posting.h"
#include "store/database.h"
#include "support/books_fixture.h"

namespace mb::test {

// Adds posting helpers to BooksFixture. Checks credit bank 01-100-1010 against 01-100-6100 and
// deposits debit it against 01-100-5010, both through the posting engine, and cleared dates are
// read straight from the journal info table.
class ReconciliationFixture : public BooksFixture {
 public:
  int64_t Bank() { return Account("01-100-1010"); }

  int64_t Post(const std::string& cls, const std::string& date, const std::string& ref,
               const std::string& control, const std::string& side,
               std::vector<journal::PostLine> lines, const std::string& memo = {}) {
    journal::JournalPoster poster(Services());
    journal::PostRequest r;
    r.journalClass = cls;
    r.date = date;
    r.reference = ref;
    r.control = control;
    r.side = side;
    r.memo = memo;
    r.lines = std::move(lines);
    journal::PreparedPosting p;
    // Prepare validates the request and fills the prepared posting. Any problem fails the test
    // with the first problem's text, and Post returns the handle the tests tick and look up.
    const auto problems = poster.Prepare(r, p);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front().Text());
    return poster.Post(p);
  }
  int64_t Check(const std::string& date, const std::string& ref, const std::string& amount) {
    return Post("jeCDCHECK", date, ref, "01-100-1010", "credit", {{"01-100-6100", amount, ""}});
  }
  int64_t Deposit(const std::string& date, const std::string& ref, const std::string& amount) {
    return Post("jeMAKEDEPOSIT", date, ref, "01-100-1010", "debit", {{"01-100-5010", amount, ""}});
  }
  void SetBeginningBalance(const std::string& amount) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :a",
        {{"b", Value(*Money::Parse(amount))}, {"a", Value(Bank())}});
    // The chart of accounts is cached, so it is marked stale for later reads to see the new
    // beginning balance.
    Services().ChartOfAccountsCache().MarkStale();
  }
  // The stored cleared date of a side ("" when empty).
  std::string ClearedDate(int64_t trans, bool debit) {
    const Value v = Books().ScalarValue(
        std::string("SELECT \"") + (debit ? "DebitDateCleared" : "CreditDateCleared") +
            "\" FROM \"qxJournalTransInfo_V1\" WHERE \"hThisTransaction\" = :h",
        {{"h", Value(trans)}});
    // Keeps the first ten characters, the YYYY-MM-DD date, which is what the tests compare
    // against.
    return v.IsEmpty() ? std::string() : v.AsString().substr(0, 10);
  }
  // Lists the handles of one side in the module's order, for comparing with expected vectors.
  std::vector<int64_t> Handles(const banking::TdmReconcileBankAccount& dm, banking::ReconSide s) {
    std::vector<int64_t> out;
    for (const auto& i : dm.Items(s)) out.push_back(i.handle);
    return out;
  }
};

// Parses US-style month/day/year text. The parse result is dereferenced unchecked, so only valid
// dates may be passed.
inline Date D(const char* us) { return *Date::ParseUs(us); }
inline Money M(const char* text) { return *Money::Parse(text); }

}  // namespace mb::test
