/*
 * Builds a small set of books for tests: a new company with one named cost center, two funds, two
 * departments, six object codes, and one account for every fund, department and object-code
 * combination, 24 in all. Segments are written straight to the Segments table by SQL, while
 * accounts go through ChartWriter; Prompts is cleared at the end so each test starts with no
 * messages. Helpers return the handle of a segment by level and number, of an account by its
 * displayed number, and of a fund's system account.
 */
#include "support/books_fixture.h"

#include <gtest/gtest.h>

#include "accounts/account_numbers.h"
#include "accounts/chart_writer.h"

namespace mb::test {

BooksFixture::BooksFixture() {
  company::NewCompanyOptions o;
  o.costCenterNames[0] = "Department";
  o.booksClosed = Date::Ymd(2025, 12, 31);
  Create("Test Org", o);
  AddSegment(accounts::kFundLevel, 1, "General Fund");
  AddSegment(accounts::kFundLevel, 2, "Restricted Fund");
  AddSegment(accounts::kCostCenter1Level, 100, "Administration");
  AddSegment(accounts::kCostCenter1Level, 200, "Programs");
  AddSegment(accounts::kObjectCodeLevel, 1010, "Checking", 1);
  AddSegment(accounts::kObjectCodeLevel, 1200, "Accounts Receivable", 2);
  AddSegment(accounts::kObjectCodeLevel, 2010, "Accounts Payable", 3);
  AddSegment(accounts::kObjectCodeLevel, 5010, "Contributions");
  AddSegment(accounts::kObjectCodeLevel, 6010, "Salaries");
  AddSegment(accounts::kObjectCodeLevel, 6100, "Supplies");
  // Three nested loops link each fund with each department and each object code: 2 × 2 × 6 = 24
  // accounts.
  for (int64_t fund : {1, 2})
    for (int64_t dept : {100, 200})
      for (int64_t oc : {1010, 1200, 2010, 5010, 6010, 6100}) Link(fund, dept, oc);
  Prompts().Clear();
}

// Inserts a top-level segment with parent 0; the short name is the first 15 characters of the
// name, and any nonzero controlsJournal also sets IsControlJournal.
int64_t BooksFixture::AddSegment(int level, int64_t number, const std::string& name,
                                 int controlsJournal) {
  store::Database& db = Books();
  db.Execute(
      "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
      "\"Short Name\", \"Controls Journal\", \"IsControlJournal\") VALUES (0, :level, :number, "
      ":name, :short, :controls, :isControl)",
      {{"level", Value(level)},
       {"number", Value(number)},
       {"name", Value(name)},
       {"short", Value(name.substr(0, 15))},
       {"controls", Value(controlsJournal)},
       {"isControl", Value(controlsJournal != 0)}});
  // last_insert_rowid must be read right after the insert on the same handle to get this segment's
  // key.
  const int64_t handle = db.ScalarValue("SELECT last_insert_rowid()").AsInteger();
  // A receivables object code has its receivable type, as the object-code form stores it.
  if (controlsJournal == 2)
    db.Execute("INSERT INTO \"qxReceivableType\" (\"hSegment\", \"hReceivableType\") VALUES (:h, 1)",
               {{"h", Value(handle)}});
  return handle;
}

int64_t BooksFixture::Segment(int level, int64_t number) {
  return Books()
      .ScalarValue("SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND "
                   "\"SegmentNumber\" = :n",
                   {{"l", Value(level)}, {"n", Value(number)}})
      .AsInteger();
}

int64_t BooksFixture::Link(int64_t fund, int64_t department, int64_t objectCode) {
  const auto& defs = Services().Definitions();
  accounts::NewAccount a;
  // Six levels, in order; -1 marks the levels the account does not use, and the stored number
  // passes nullopt for the same three.
  a.segments.handles = {Segment(accounts::kFundLevel, fund),
                        Segment(accounts::kCostCenter1Level, department),
                        -1,
                        -1,
                        Segment(accounts::kObjectCodeLevel, objectCode),
                        -1};
  a.number = accounts::StoredAccountNumber(
      defs.SegmentDefs(), {fund, department, std::nullopt, std::nullopt, objectCode, std::nullopt});
  // The account takes its name from the object-code segment, so 1/100/1010 is named "Checking";
  // the short name is the first 10 characters.
  a.name = Books()
               .ScalarValue("SELECT \"Name\" FROM \"Segments\" WHERE \"PKey_Segment\" = :h",
                            {{"h", Value(a.segments.ObjectCode())}})
               .AsString();
  a.shortName = a.name.substr(0, 10);
  accounts::ChartWriter writer(Books(), defs, Prompts());
  const int64_t h = writer.AddAccount(a);
  // A zero handle means the writer refused the account; its last prompt text is attached to the
  // failure.
  EXPECT_NE(h, 0) << Prompts().LastText();
  return h;
}

int64_t BooksFixture::Account(const std::string& shown) {
  // Displayed numbers carry hyphens while the stored form does not, so the hyphens are stripped
  // before matching.
  const int64_t h = Books()
                        .ScalarValue("SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE "
                                     "\"AccountNumber\" = :n",
                                     {{"n", Value(accounts::StripHyphens(shown))}})
                        .AsInteger();
  EXPECT_NE(h, 0) << "no account " << shown;
  return h;
}

int64_t BooksFixture::SystemAccount(int64_t fundNumber, int type) {
  return accounts::system_accounts::HandleFor(Segment(accounts::kFundLevel, fundNumber), type);
}

}  // namespace mb::test
