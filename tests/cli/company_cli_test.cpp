/*
 * Drives company create, show and list through mirabook-cli and checks both what is printed and
 * what lands on disk. The first test creates a company, opens its books directly to confirm each
 * new-company table exists, then deletes the directory and sees the next command recreate it. The
 * second checks that refused creates exit with the expected code and message, print nothing on
 * stdout, and leave only the one company directory. The last covers help, unknown commands, and
 * show with no company.
 */
#include <gtest/gtest.h>

#include "store/database.h"
#include "store/schema.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

TEST(CompanyCli, CreatedCompanyOpensInASecondRunAndIsRecreatedWhenDeleted) {
  CliRunner cli;
  CliResult r = cli.Run({"company", "create", "--name", "Hope House", "--fund-size", "2",
                         "--cost-center-1", "Program:3", "--books-closed", "2025-12-31"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Create prints a table of the new handle and its eight-character subdirectory.
  EXPECT_EQ(r.out, "Handle  SubDirectory\n1       HOPEHOUS\n");
  EXPECT_NE(r.err.find("Mirabook Accounting company successfully created."), std::string::npos);

  const auto dir = cli.DataRoot() / "HOPEHOUS";
  {
    store::Database books;
    books.Open(dir);
    for (const store::TableDef* t : schema::NewCompanyTables())
      EXPECT_TRUE(books.TableExists(t->name)) << t->name;
  }
  r = cli.Run({"company", "show", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Company Name,Hope House\n"), std::string::npos);
  EXPECT_NE(r.out.find("Account Mask,00-000-0000\n"), std::string::npos);
  // Default class ranges apply because no class starts were given.
  EXPECT_NE(r.out.find("Expense Range,6000 - 9999\n"), std::string::npos);
  EXPECT_NE(r.out.find("Due To/Due From Other Funds,2499\n"), std::string::npos);
  EXPECT_NE(r.out.find("Cost Center 1 Name,Program\n"), std::string::npos);

  // Removing the directory while the company record remains makes the next show recreate the books
  // and print the created message on stderr.
  std::filesystem::remove_all(dir);
  r = cli.Run({"company", "show"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Mirabook Accounting company successfully created."), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "books.sqlite"));

  r = cli.Run({"company", "list", "--format", "json"});
  ASSERT_EQ(r.exitCode, 0);
  // The books-closed date given in YYYY-MM-DD form comes back as mm/dd/yyyy.
  EXPECT_EQ(r.out,
            "[\n  {\"Handle\": \"1\", \"Company Name\": \"Hope House\", \"SubDirectory\": "
            "\"HOPEHOUS\", \"Books Closed Date\": \"12/31/2025\"}\n]\n");
}

TEST(CompanyCli, BadInputIsRefusedWithOneLineAndNothingWritten) {
  // On a fresh data root a refused first command leaves nothing behind.
  CliRunner fresh;
  // Fund size 7 is outside 2 to 6 and exits 1, while an unknown option is a usage error and exits
  // 2.
  EXPECT_EQ(fresh.Run({"company", "create", "--name", "X", "--fund-size", "7"}).exitCode, 1);
  EXPECT_EQ(fresh.Run({"company", "create", "--colour", "red"}).exitCode, 2);
  EXPECT_TRUE(!std::filesystem::exists(fresh.DataRoot()) ||
              std::filesystem::is_empty(fresh.DataRoot()));

  CliRunner cli;
  ASSERT_EQ(cli.Run({"company", "create", "--name", "Hope House"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"company", "create", "--name", "X", "--colour", "red"}, 2, "unknown option --colour"},
      {{"company", "create", "--name", "X", "--fund-size", "7"},
       1,
       "The fund size must be between 2 and 6."},
      {{"company", "create", "--name", "X", "--class-starts",
        "1000,1500,1400,2000,2500,3000,5000,6000"},
       1,
       "Value must be greater than proceeding range start"},
      {{"company", "create", "--name", "X", "--books-closed", "13/45/2025"},
       2,
       "--books-closed: '13/45/2025' is not a date (use mm/dd/yyyy or YYYY-MM-DD)"},
      {{"company", "create", "--name", ""}, 1, "You must enter the organization's name."},
      {{"company", "create", "--name", "Hope House"},
       1,
       "This company name has already been used!"},
      {{"company", "create"}, 2, "--name is required"},
      {{"company", "create", "--name", "X", "--class-starts", "1,2"},
       2,
       "--class-starts takes eight numbers"},
  };
  for (const auto& c : cases) {
    const CliResult r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Refusals print nothing on stdout.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  const CliResult list = cli.Run({"company", "list", "--format", "csv"});
  EXPECT_EQ(
      list.out,
      "Handle,Company Name,SubDirectory,Books Closed Date\n1,Hope House,HOPEHOUS,12/31/2025\n");
  int dirs = 0;
  for (const auto& e : std::filesystem::directory_iterator(cli.DataRoot()))
    dirs += e.is_directory();
  // Only the one company's directory exists after all the refusals.
  EXPECT_EQ(dirs, 1);
}

TEST(CompanyCli, HelpAndUsage) {
  CliRunner cli;
  CliResult r = cli.Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("company create"), std::string::npos);
  r = cli.Run({"company", "create", "--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--cost-center-1 NAME:SIZE"), std::string::npos);
  // An unknown command, or a group given without a subcommand, is a usage error with exit 2.
  EXPECT_EQ(cli.Run({"nonsense"}).exitCode, 2);
  EXPECT_EQ(cli.Run({"company"}).exitCode, 2);
  r = cli.Run({"company", "show"});
  // Show on a root with no company is refused with exit 1 and exactly one line on stderr.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "mirabook-cli: There is no organization yet; create one with 'mirabook-cli company "
            "create'.\n");
}

}  // namespace
}  // namespace mb::test
