/*
 * Checks the guards run before a screen opens. The chart check refuses when no company is open or
 * the chart table is empty. The table check passes on an empty table but refuses, with the
 * caller's message, once the table is gone.
 */
#include <gtest/gtest.h>

#include "shell/preconditions.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

TEST(Preconditions, AnEmptyChartOrAMissingTableIsRefusedWithItsMessage) {
  CompanyFixture empty;
  EXPECT_FALSE(shell::RequireChartOfAccounts(empty.Services()));  // no company open
  empty.Create();
  // Clearing drops whatever the no-company refusal showed, so the comparison below sees only the
  // empty chart's message.
  empty.Prompts().Clear();
  empty.Books().Execute("DELETE FROM \"qxCOAInfo_V1\"");
  EXPECT_FALSE(shell::RequireChartOfAccounts(empty.Services()));
  EXPECT_EQ(empty.Prompts().Texts(), std::vector<std::string>{std::string(shell::kNeedChart)});
  // A table that exists but is empty passes.
  EXPECT_TRUE(shell::RequireTable(empty.Services(), "qxVendor_V1", "You must create some vendors"));
  empty.Books().DropTable("qxVendor_V1");
  EXPECT_FALSE(
      shell::RequireTable(empty.Services(), "qxVendor_V1", "You must create some vendors"));
  EXPECT_EQ(empty.Prompts().LastText(), "You must create some vendors");

  BooksFixture books;
  EXPECT_TRUE(shell::RequireChartOfAccounts(books.Services()));
  EXPECT_TRUE(books.Prompts().Entries().empty());
}

}  // namespace
}  // namespace mb::test
