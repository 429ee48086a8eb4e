/*
 * Checks ChartWriter against the seeded books of BooksFixture. It covers the system accounts that
 * arrive with a fund's first account, and a duplicate account number being refused with a prompt
 * and no new row. It also covers which uses of an account make CanDeleteAccount false: a journal
 * line, a nonzero budget or a beginning balance. Each test builds its own fixture, so rows
 * inserted in one test never reach another.
 */
#include <gtest/gtest.h>

#include "accounts/chart_writer.h"
#include "support/books_fixture.h"

namespace mb::accounts {
namespace {

TEST(ChartWriter, FirstAccountOfAFundBringsItsThreeSystemAccounts) {
  test::BooksFixture f;
  auto& db = f.Books();
  // Two funds of twelve ordinary accounts each, plus three system accounts per fund.
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger(), 24 + 6);
  const int64_t fund1 = f.Segment(kFundLevel, 1);
  const int64_t due = system_accounts::HandleFor(fund1, system_accounts::kDueToDueFrom);
  // The due-to/due-from row keeps its own handle in the Object Code column, 0 in Cost Center 1 and
  // -1 in Sub Account; its number 010002499 is fund 01, department 000 and the code 2499.
  EXPECT_EQ(db.ScalarValue("SELECT \"AccountNumber\" || '|' || \"Account Name\" || '|' || "
                           "\"Object Code\" || '|' || \"Cost Center 1\" || '|' || \"Sub Account\" "
                           "FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :h",
                           {{"h", Value(due)}})
                .AsString(),
            "010002499|General Fund - DueTo/DueFrom Other Fund|" + std::to_string(due) + "|0|-1");
  EXPECT_EQ(f.Account("01-100-6100"), f.Account("01-100-6100"));
  // The first handle comes from the counter's start value.
  EXPECT_EQ(db.ScalarValue("SELECT MIN(\"KAccountNumber\") FROM \"qxCOAInfo_V1\" WHERE "
                           "\"KAccountNumber\" >= 910000000")
                .AsInteger(),
            910000000);
}

TEST(ChartWriter, DuplicateNumberIsRefusedAndNothingAdded) {
  test::BooksFixture f;
  auto& db = f.Books();
  const int64_t before = db.ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger();
  ChartWriter w(db, f.Services().Definitions(), f.Prompts());
  NewAccount a;
  // One handle per level in level order; -1 marks a level the account does not use.
  a.segments.handles = {f.Segment(kFundLevel, 1), f.Segment(kCostCenter1Level, 100), -1, -1,
                        f.Segment(kObjectCodeLevel, 6100), -1};
  a.number = "011006100";
  a.name = "Supplies";
  // Read before AddAccount, since the refusal text quotes the handle the counter would hand out
  // next.
  const int64_t next = db.ScalarValue("SELECT \"Value\" + 1 FROM \"DB_HKEYS\" WHERE \"HKEY\" = 'qxCOAInfo_V1'").AsInteger();
  // AddAccount returns 0 rather than a handle when it refuses.
  EXPECT_EQ(w.AddAccount(a), 0);
  EXPECT_EQ(f.Prompts().LastText(), "Duplicate Account Number: 011006100 " + std::to_string(next));
  EXPECT_EQ(db.ScalarValue("SELECT COUNT(*) FROM \"qxCOAInfo_V1\"").AsInteger(), before);
}

TEST(ChartWriter, AccountsInUseCannotBeDeleted) {
  test::BooksFixture f;
  auto& db = f.Books();
  ChartWriter w(db, f.Services().Definitions(), f.Prompts());
  AccountSegments supplies;
  supplies.handles = {f.Segment(kFundLevel, 1), f.Segment(kCostCenter1Level, 100), -1, -1,
                      f.Segment(kObjectCodeLevel, 6100), -1};
  EXPECT_TRUE(w.CanDeleteAccount(supplies));
  const int64_t h = f.Account("01-100-6100");
  // A single journal line crediting the account, with no debit account, is enough to block
  // deletion.
  db.Execute("INSERT INTO \"qxJournal_V1\" (\"Pkey_Journal\", \"Key_Transaction\", \"Amount\", "
             "\"FKey_AccountNumber_Debit\", \"FKey_AccountNumber_Credit\") VALUES (1, 1, 10000, 0, :h)",
             {{"h", Value(h)}});
  EXPECT_FALSE(w.CanDeleteAccount(supplies));
  db.Execute("DELETE FROM \"qxJournal_V1\"");
  db.Execute("INSERT INTO \"qxBudgets_V1\" (\"hAccountNumber\", \"Year\", \"Total\") VALUES (:h, 2026, 0)",
             {{"h", Value(h)}});
  EXPECT_TRUE(w.CanDeleteAccount(supplies));  // a zero budget does not count
  db.Execute("UPDATE \"qxBudgets_V1\" SET \"Total\" = 5");
  EXPECT_FALSE(w.CanDeleteAccount(supplies));
  db.Execute("DELETE FROM \"qxBudgets_V1\"");
  db.Execute("UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = 1 WHERE \"KAccountNumber\" = :h",
             {{"h", Value(h)}});
  EXPECT_FALSE(w.CanDeleteAccount(supplies));
  AccountSegments missing = supplies;
  // Slot 4 is the object code; handle 999 matches no account, so nothing blocks the delete.
  missing.handles[4] = 999;
  EXPECT_TRUE(w.CanDeleteAccount(missing));
}

}  // namespace
}  // namespace mb::accounts
