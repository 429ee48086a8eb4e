// Money coming in from the command line on fresh books: an invoice, the client's payment
// applied to it, the deposit of that payment, and the bank reconciliation that clears it,
// with the books checked clean and the reconciliation archived.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Cuts at the first space or newline, so the handle comes out the same whether more text follows
// it on the line or not.
std::string Handle(const CliResult& r) { return r.out.substr(0, r.out.find_first_of(" \n")); }

TEST(ReceivablesFlowCli, InvoiceReceiptDepositReconcile) {
  CliRunner cli;
  // Expects exit code 0, naming the first two arguments on failure, and returns the whole result
  // for the caller to inspect.
  const auto ok = [&](std::vector<std::string> args) {
    const CliResult r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.err;
    return r;
  };
  for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];
  // Net 15 terms make the invoice below due on 02/25/2026.
  ok({"client", "add", "--number", "C1", "--name", "Acme School", "--receivable-account",
      "01-100-1200", "--terms", "Net 15"});

  CliResult r = ok({"enter", "invoice", "--client", "C1", "--date", "02/10/2026", "--ref", "INV-1",
                    "--line", "01-100-5010:500:Tuition"});
  const std::string invoice = Handle(r);
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 02/25/2026\n");

  // The client pays 200.00 of it into undeposited funds; 300.00 stays open.
  r = ok({"enter", "receipt", "--date", "03/02/2026", "--client", "Acme School", "--apply",
          "INV-1:200", "--ref", "CHK-77"});
  const std::string receipt = Handle(r);
  // The invoice row reads total 500.00, paid 200.00, open 300.00.
  r = ok({"invoices", "--client", "C1", "--open", "--format", "csv"});
  EXPECT_NE(r.out.find(invoice + ",Acme School,02/10/2026,INV-1,01-100-1200,500.00,200.00,300.00"),
            std::string::npos)
      << r.out;
  r = ok({"receipts", "--undeposited", "--format", "csv"});
  EXPECT_NE(r.out.find(receipt + ",03/02/2026,CHK-77,Acme School,200.00"), std::string::npos)
      << r.out;

  // The receipt is deposited by its handle; the deposit prints its own handle and the total,
  // 200.00.
  r = ok({"enter", "deposit", "--bank", "01-100-1010", "--date", "03/03/2026", "--ref", "D-1",
          "--receipt", receipt});
  const std::string deposit = Handle(r);
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 200.00\n");
  // Once deposited, CHK-77 no longer appears among the undeposited receipts.
  r = ok({"receipts", "--undeposited", "--format", "csv"});
  EXPECT_EQ(r.out.find("CHK-77"), std::string::npos) << r.out;

  // The deposit is on the bank's working list; ticked, the statement balances.
  const std::vector<std::string> bank = {"--bank",     "01-100-1010",         "--statement-date",
                                         "03/31/2026", "--statement-balance", "200.00"};
  // Appends the bank account, statement date 03/31/2026 and balance 200.00 to each reconcile
  // command. args is taken by value, so the caller's vector is left unchanged.
  const auto reconcile = [&](std::vector<std::string> args) {
    args.insert(args.end(), bank.begin(), bank.end());
    return cli.Run(args);
  };
  r = reconcile({"reconcile", "status", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The new deposit appears on the working list by handle, date and ref.
  EXPECT_NE(r.out.find("deposit," + deposit + ",03/03/2026,D-1,"), std::string::npos) << r.out;
  // Before the deposit is ticked, the difference against the 200.00 statement is not 0.00.
  EXPECT_EQ(r.out.find("Difference,0.00"), std::string::npos) << r.out;
  // The tick is stored, so the next status call, in a separate process, sees it.
  r = reconcile({"reconcile", "tick", "--item", deposit});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = reconcile({"reconcile", "status", "--format", "csv"});
  // With the 200.00 deposit ticked, the cleared total equals the statement balance.
  EXPECT_NE(r.out.find("Difference,0.00"), std::string::npos) << r.out;
  r = reconcile({"reconcile", "finish"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Your reconciliation has been archived to file\n"), std::string::npos)
      << r.out;

  bool pdf = false;
  // Searches the whole data root for an archive named from the statement date 03/31/2026 written
  // as 033126, followed by the bank account.
  for (const auto& e : std::filesystem::recursive_directory_iterator(cli.DataRoot())) {
    const std::string name = e.path().filename().string();
    // More than 1000 bytes is required, so an empty or stub file does not count.
    if (name.rfind("QXBR_033126[01-100-1010 ", 0) == 0 && e.path().extension() == ".pdf")
      pdf = std::filesystem::file_size(e.path()) > 1000;
  }
  EXPECT_TRUE(pdf);

  // Cleared: the next statement starts from 200.00 with nothing left to tick.
  r = cli.Run({"reconcile", "status", "--bank", "01-100-1010", "--statement-date", "04/30/2026",
               "--statement-balance", "200.00", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find(deposit), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Difference,0.00"), std::string::npos) << r.out;
  // check must pass after the reconciliation has been finished.
  r = cli.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no problems found"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mb::test
