// enter receipt through mirabook-cli: a client paying an opening balance in two parts (the
// second taking what is left), a cash receipt from a new payer, and the refusals.
#include <gtest/gtest.h>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Each test gets its own CliRunner. SetUp runs the shared chart script, adds client C1 on
// receivable account 01-100-1200 with a 150.00 opening balance, sets the same 150.00 on the
// account itself, and then locks client opening balances with --yes, all before the test body
// runs.
class ReceiptsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& step : HopeHouseChartScript()) {
      const CliResult r = cli_.Run(step);
      // ASSERT_EQ inside the loop ends SetUp at the first failing chart step; the message names
      // the step's first two words and the CLI's stderr.
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err;
    }
    Ok({"client", "add", "--number", "C1", "--name", "Beta School", "--receivable-account",
        "01-100-1200", "--terms", "Net 30"});
    Ok({"opening-balances", "client", "C1", "150.00"});
    Ok({"opening-balances", "set", "01-100-1200", "150.00"});
    Ok({"--yes", "opening-balances", "lock", "clients"});
  }
  // Records a non-fatal failure when the exit code is not 0, but still returns stdout, so the test
  // goes on and later checks show what followed.
  std::string Ok(const std::vector<std::string>& args) {
    const CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  // Opens a new Database on the HOPEHOUS company folder under the runner's data root for every
  // query, so it reads what the CLI processes wrote. The first value of the result is returned as
  // an integer.
  int64_t Scalar(const std::string& sql, const store::Params& p = {}) {
    store::Database books;
    books.Open(cli_.DataRoot() / "HOPEHOUS");
    return books.ScalarValue(sql, p).AsInteger();
  }
  CliRunner cli_;
};

TEST_F(ReceiptsCli, ClientPaymentsAndCashReceipts) {
  std::string out = Ok({"enter", "receipt", "--date", "03/10/2026", "--client", "C1", "--apply",
                        "OpenBal:100", "--ref", "R-1"});
  // Receipt output is "<handle> <ref>\n", so everything from the first space must be " R-1\n".
  EXPECT_EQ(out.substr(out.find(' ')), " R-1\n");
  // The handle is the text before the first space; std::stoll turns it into the integer the query
  // binds to :h.
  const std::string first = out.substr(0, out.find(' '));
  EXPECT_EQ(Scalar("SELECT \"Hkey_JournalClass\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" "
                   "= :h",
                   {{"h", Value(static_cast<int64_t>(std::stoll(first)))}}),
            201000);
  // By name, into a named undeposited account; the balance is what is left.
  out = Ok({"enter", "receipt", "--date", "03/11/2026", "--client", "beta school", "--apply",
            "OpenBal", "--ref", "R-2", "--undeposited", "01-000-1000"});
  // --apply OpenBal without an amount takes what is still open: 150.00 - 100.00 = 50.00. Amounts
  // are stored with four decimal places, so this is 500000.
  const int64_t second = std::stoll(out.substr(0, out.find(' ')));
  EXPECT_EQ(Scalar("SELECT \"Amount\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h",
                   {{"h", Value(second)}}),
            500000);  // 50.00
  // OpenBal is now fully paid, so a third receipt against it is refused with exit code 1 and a
  // message naming the client and the invoice.
  CliResult r = cli_.Run(
      {"enter", "receipt", "--date", "03/12/2026", "--client", "C1", "--apply", "OpenBal"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("C1 has no open invoice 'OpenBal'"), std::string::npos) << r.err;

  // A new payer is added only with --yes.
  const std::vector<std::string> gift = {"enter",   "receipt", "--date", "03/12/2026",
                                         "--payer", "Walk In", "--line", "01-100-5010:25:Gift",
                                         "--ref",   "G1"};
  // Without --yes the unknown payer makes the command stop with exit code 1 and a message saying
  // the name would be added.
  r = cli_.Run(gift);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Walk In will be added as an Other Name."), std::string::npos) << r.err;
  auto withYes = gift;
  // --yes is a global option, so it goes in front of "enter".
  withYes.insert(withYes.begin(), "--yes");
  out = Ok(withYes);
  const int64_t cash = std::stoll(out.substr(0, out.find(' ')));
  EXPECT_EQ(Scalar("SELECT \"Hkey_JournalClass\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" "
                   "= :h",
                   {{"h", Value(cash)}}),
            220000);
  // A count of exactly 1 shows the payer was stored once, as name type 0.
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxName_V1\" WHERE \"Name\" = 'Walk In' AND "
                   "\"Fkey_NameType\" = 0"),
            1);

  // Refusals name what is wrong and store nothing.
  const int64_t rows = Scalar("SELECT count(*) FROM \"qxJournal_V1\"");
  // A cash receipt with no client may not credit the receivable account 01-100-1200, so it is
  // refused with exit code 1.
  r = cli_.Run({"enter", "receipt", "--date", "03/12/2026", "--line", "01-100-1200:5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("'01-100-1200' is not an active account a cash receipt may credit"),
            std::string::npos)
      << r.err;
  r = cli_.Run(
      {"enter", "receipt", "--date", "03/12/2026", "--client", "C1", "--line", "01-100-5010:5"});
  // A client receipt given --line instead of --apply fails with exit code 2, the code these tests
  // expect for option errors, as opposed to 1 for refused data.
  EXPECT_EQ(r.exitCode, 2);
  r = cli_.Run({"enter", "receipt", "--date", "03/12/2026", "--client", "Nobody", "--apply", "X"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("'Nobody' is not a client"), std::string::npos) << r.err;
  r = cli_.Run({"enter", "receipt", "--date", "03/12/2026", "--undeposited", "01-100-1010",
                "--line", "01-100-5010:5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("is not an undeposited funds account"), std::string::npos) << r.err;
  // --amount 9 against lines that total 5 is refused with exit code 1; only the stored row count
  // is checked afterwards.
  r = cli_.Run(
      {"enter", "receipt", "--date", "03/12/2026", "--amount", "9", "--line", "01-100-5010:5"});
  EXPECT_EQ(r.exitCode, 1);
  // The journal row count is the same as before the five refusals, so none of them wrote anything.
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"qxJournal_V1\""), rows);
  // check exits with 0, so the receipts above left the books consistent.
  r = cli_.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Billing, receipts and deposits agree: what a receipt applies shows in the invoice list, a
// deposit changes no balance, and the rest paid closes the invoice.
TEST_F(ReceiptsCli, AnInvoicePaidInTwoReceiptsAroundADeposit) {
  // The invoice is for 500.00. The receipt applies 200.00 of it, so the CSV row reads ref, AR
  // account, total 500.00, paid 200.00, balance 300.00.
  Ok({"enter", "invoice", "--client", "C1", "--date", "02/10/2026", "--ref", "INV-1", "--line",
      "01-100-5010:500"});
  Ok({"enter", "receipt", "--date", "03/10/2026", "--client", "C1", "--apply", "INV-1:200", "--ref",
      "R-1"});
  const std::string owed = "INV-1,01-100-1200,500.00,200.00,300.00";
  EXPECT_NE(Ok({"invoices", "--client", "C1", "--format", "csv"}).find(owed), std::string::npos);
  // --all deposits every undeposited receipt. The invoice row is checked again afterwards and must
  // be unchanged.
  Ok({"enter", "deposit", "--bank", "01-100-1010", "--date", "03/12/2026", "--all"});
  EXPECT_NE(Ok({"invoices", "--client", "C1", "--format", "csv"}).find(owed), std::string::npos);
  // No amount after INV-1, so the receipt takes the remaining 300.00 and closes the invoice.
  Ok({"enter", "receipt", "--date", "03/13/2026", "--client", "C1", "--apply", "INV-1", "--ref",
      "R-2"});
  // With --open, a fully paid invoice is no longer listed at all.
  EXPECT_EQ(Ok({"invoices", "--client", "C1", "--open", "--format", "csv"}).find("INV-1"),
            std::string::npos);
  const CliResult r = cli_.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
}  // namespace mb::test
