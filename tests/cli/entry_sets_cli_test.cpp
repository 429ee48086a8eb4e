// Point-of-entry allocation sets from the command line: entry-set add/list/show/delete with
// their refusals, and --allocate on a check and a journal entry, whose lines take the set's
// shares (the last line the rest).
#include <gtest/gtest.h>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Each test gets a fresh runner; SetUp replays the Hope House chart script and then adds one link
// for fund 2, cost center 100 and object 6100. Every set and entry below names the 02-100-6100
// Supplies account.
class EntrySetsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      // An ASSERT inside SetUp stops at the first failing step, so the tests don't run against a
      // half-built chart. The message names the step's first two words and its stderr.
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    Ok({"link", "--type", "revenue-expense", "--funds", "2", "--cost-center-1", "100", "--objects",
        "6100"});
  }
  // A nonzero exit is recorded as a non-fatal failure, and the result is still returned so callers
  // can go on to compare its stdout.
  CliResult Ok(const std::vector<std::string>& args) {
    const CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
  }
  // Amounts of a transaction's rows, fund balancing left out, in row order.
  std::string Amounts(const std::string& handle) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    std::string out;
    for (const char* side : {"Debit", "Credit"})
      out += books
                 .ScalarValue(std::string("SELECT group_concat(\"Amount\" / 10000.0, ' ') FROM "
                                          "(SELECT \"Amount\" FROM \"qxJournal_V1\" WHERE "
                                          "\"Key_Transaction\" = ") +
                              handle + " AND \"FKey_AccountNumber_" + side +
                              "\" <> 0 AND \"Hkey_JournalClass\" <> 991000 ORDER BY "
                              "\"Pkey_Journal\")")
                 .AsString() +
             "|";
    return out;
  }
  CliRunner cli_;
};

TEST_F(EntrySetsCli, SetsAreKeptWithTheWindowsRules) {
  const std::vector<std::string> thirds = {"entry-set",
                                           "add",
                                           "Thirds",
                                           "--line",
                                           "01-100-6100:33.3333",
                                           "--line",
                                           "02-100-6100:33.3333",
                                           "--line",
                                           "01-100-5010:33.3333"};
  // The add prints the new set's key and name. The three 33.3333 shares total 99.9999, and that
  // total is accepted, while the 90% case below is refused.
  EXPECT_EQ(Ok(thirds).out, "10000 Thirds\n");

  struct Refusal {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Refusals under the books' rules exit 1 and malformed arguments exit 2. "thirds" clashes with
  // "Thirds", so set names are matched regardless of case. Five decimals are one too many, and a
  // line without ":PERCENTAGE" fails to parse.
  const std::vector<Refusal> refusals = {
      {{"entry-set", "add", "thirds", "--line", "01-100-6100:100"},
       1,
       "You have already used this segment name."},
      {{"entry-set", "add", "Ninety", "--line", "01-100-6100:90"},
       1,
       "You cannot save a cost allocation set until you have allocated 100%."},
      {{"entry-set", "add", "Bank", "--line", "01-100-1010:100"},
       1,
       "'01-100-1010' is not an active account a set may distribute to."},
      {{"entry-set", "add", "Odd", "--line", "01-100-6100:33.33333"},
       2,
       "The Percentage can have at most 4 decimals."},
      {{"entry-set", "add", "Odd", "--line", "01-100-6100"}, 2, "must be ACCOUNT:PERCENTAGE"},
      {{"entry-set", "show", "Missing"},
       1,
       "There is no point-of-entry allocation set named 'Missing'."},
  };
  for (const Refusal& r : refusals) {
    const CliResult got = cli_.Run(r.args);
    // r.args[2] is the set name or "Missing", which identifies the failing case.
    EXPECT_EQ(got.exitCode, r.exitCode) << r.args[2];
    EXPECT_NE(got.err.find(r.message), std::string::npos) << got.err;
  }

  EXPECT_EQ(Ok({"entry-set", "list", "--format", "csv"}).out,
            "Name,Lines,Total %\nThirds,3,99.9999\n");
  // For show, "thirds" finds "Thirds". Each line gets 33.3333% of 100 = 33.33, and the last line
  // takes the rest: 100 - 33.33 - 33.33 = 33.34.
  EXPECT_EQ(Ok({"entry-set", "show", "thirds", "--amount", "100", "--format", "csv"}).out,
            "Account,Percentage,Share\n"
            "01-100-6100 Supplies,33.3333,33.33\n"
            "02-100-6100 Supplies,33.3333,33.33\n"
            "01-100-5010 Contributions,33.3333,33.34\n");

  // Deleting asks: refused without --yes.
  EXPECT_EQ(cli_.Run({"entry-set", "delete", "Thirds"}).exitCode, 1);
  // --yes goes before the subcommand and answers the confirmation that the previous call was
  // refused for lacking.
  Ok({"--yes", "entry-set", "delete", "Thirds"});
  // Only the header is left once the single set is deleted.
  EXPECT_EQ(Ok({"entry-set", "list", "--format", "csv"}).out, "Name,Lines,Total %\n");
}

TEST_F(EntrySetsCli, AllocateSpreadsAnAmountOverTheSetsAccounts) {
  // The set names 01-100-6100 twice, and that is accepted as two separate lines.
  Ok({"entry-set", "add", "Shared", "--line", "01-100-6100:33.3333", "--line",
      "02-100-6100:33.3333", "--line", "01-100-6100:33.3333"});
  // A check: 12.50 typed, 100.00 allocated; each row debits its account and credits the bank.
  CliResult r =
      Ok({"--yes", "enter", "check", "--bank", "01-100-1010", "--date", "03/10/2026", "--payee",
          "Corner Cafe", "--line", "01-100-6100:12.50", "--allocate", "Shared:100"});
  // The transaction handle is the first word of stdout. Debits are the typed 12.50 plus 33.33,
  // 33.33 and 33.34 from the set. Credits mirror them row for row on the bank.
  EXPECT_EQ(Amounts(r.out.substr(0, r.out.find(' '))),
            "12.5 33.33 33.33 33.34|12.5 33.33 33.33 33.34|");

  // A journal entry takes a signed amount: -100 credits the set's accounts.
  r = Ok({"enter", "journal", "--date", "03/11/2026", "--line", "01-100-6100:100", "--allocate",
          "Shared:-100"});
  // One debit of 100.0 comes from the typed line. The -100 allocation becomes three credits, with
  // the remainder rule giving 33.34 to the last.
  EXPECT_EQ(Amounts(r.out.substr(0, r.out.find(' '))), "100.0|33.33 33.33 33.34|");

  struct Refusal {
    std::string value;
    int exitCode;
    std::string message;
  };
  // An unknown set exits 1. Malformed values exit 2, including a negative amount, which a check
  // refuses although the journal entry above took -100.
  for (const Refusal& bad : std::vector<Refusal>{
           {"Missing:10", 1, "there is no point-of-entry allocation set 'Missing'"},
           {"Shared:abc", 2, "'abc' is not an amount."},
           {"Shared:-5", 2, "cannot be negative"},
           {"Shared", 2, "must be SET:AMOUNT"},
       }) {
    const CliResult got =
        cli_.Run({"--yes", "enter", "check", "--bank", "01-100-1010", "--date", "03/12/2026",
                  "--payee", "Corner Cafe", "--allocate", bad.value});
    EXPECT_EQ(got.exitCode, bad.exitCode) << bad.value;
    EXPECT_NE(got.err.find(bad.message), std::string::npos) << got.err;
  }
}

}  // namespace
}  // namespace mb::test
