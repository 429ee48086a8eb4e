// enter invoice, invoices, enter deposit and receipts --undeposited through mirabook-cli:
// an invoice with its due date and balance, the reference question, refusals naming the
// option, receipts deposited in two runs, and the books checked clean afterwards.
#include <gtest/gtest.h>

#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Command output starts with the new item's handle followed by a space. If there is no space, find
// returns npos and the whole output comes back.
std::string Handle(const CliResult& r) { return r.out.substr(0, r.out.find(' ')); }

TEST(ReceivablesCli, InvoicesReceiptsAndDeposits) {
  CliRunner cli;
  // Builds a company from scratch: funds 1 and 2, cost center 100, objects 1010 (bank), 1200
  // (receivables) and 5010, and links so that accounts such as 01-100-1200 and 02-100-5010 exist.
  // Client C1 is added with Net 15 terms.
  const std::vector<std::vector<std::string>> setup = {
      {"company", "create", "--name", "Hope House", "--cost-center-1", "Department:3",
       "--books-closed", "2025-12-31"},
      {"segment", "add", "--level", "fund", "--number", "1", "--name", "General Fund", "--short",
       "General"},
      {"segment", "add", "--level", "fund", "--number", "2", "--name", "Restricted Fund", "--short",
       "Restricted"},
      {"segment", "add", "--level", "cc1", "--number", "100", "--name", "Administration", "--short",
       "Admin"},
      {"segment", "add", "--level", "object", "--number", "1010", "--name", "Checking", "--short",
       "Checking", "--controls", "bank"},
      {"segment", "add", "--level", "object", "--number", "1200", "--name", "Receivables",
       "--short", "AR", "--controls", "receivables", "--receivable-type", "R"},
      {"segment", "add", "--level", "object", "--number", "5010", "--name", "Contributions",
       "--short", "Contrib"},
      {"link", "--type", "balance-sheet", "--funds", "1,2", "--cost-center-1", "100", "--objects",
       "all"},
      {"link", "--type", "revenue-expense", "--funds", "1,2", "--cost-center-1", "100", "--objects",
       "5010"},
      {"client", "add", "--number", "C1", "--name", "Acme School", "--receivable-account",
       "01-100-1200", "--terms", "Net 15"},
  };
  // The failure message names only the command word of the failing step.
  for (const auto& step : setup) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];

  // The invoice: due after the client's terms, its rows through the engine.
  CliResult r =
      cli.Run({"enter", "invoice", "--client", "Acme School", "--date", "02/10/2026", "--ref",
               "INV-1", "--line", "01-100-5010:500:Tuition", "--line", "02-100-5010:100"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string invoice = Handle(r);
  // With Net 15 terms, an invoice dated 02/10/2026 is due 02/25/2026, and that date is printed
  // after the handle.
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 02/25/2026\n");
  r = cli.Run({"journal", "show", invoice, "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The CSV row pairs the receivable debit with the revenue credit and carries the line's
  // description "Tuition".
  EXPECT_NE(r.out.find("01-100-1200,01-100-5010,500.00,Tuition"), std::string::npos) << r.out;

  // The same reference for the same client asks; --yes answers. Other terms move the date.
  const std::vector<std::string> again = {"enter",   "invoice",    "--client", "C1",
                                          "--date",  "03/01/2026", "--ref",    "INV-1",
                                          "--terms", "Net 30",     "--line",   "01-100-5010:50"};
  // INV-1 is already used for C1, so without --yes the command stops with exit code 1.
  r = cli.Run(again);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("already been used for this client"), std::string::npos) << r.err;
  auto withYes = again;
  // --yes is appended after the subcommand's options here; the earlier test puts it first.
  withYes.push_back("--yes");
  r = cli.Run(withYes);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // --terms Net 30 overrides the client's Net 15: 03/01/2026 plus 30 days is 03/31/2026.
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 03/31/2026\n");

  // Refusals name the option and store nothing.
  struct Refusal {
    // Options added after "enter invoice --date 03/02/2026".
    std::vector<std::string> args;
    // A fragment that must appear in stderr.
    std::string message;
  } refusals[] = {
      {{"--client", "Nobody", "--line", "01-100-5010:5"}, "--client: 'Nobody' is not a client."},
      {{"--client", "C1", "--line", "01-100-1200:5"}, "--line: '01-100-1200'"},
      {{"--client", "C1", "--terms", "Net 99", "--line", "01-100-5010:5"}, "--terms: 'Net 99'"},
      {{"--client", "C1", "--ar-account", "02-100-1200", "--line", "01-100-5010:5"},
       "not one of Acme School's receivable accounts"},
  };
  // Each refusal must end with exit code 1, and stderr must contain its fragment.
  for (const auto& refusal : refusals) {
    std::vector<std::string> args = {"enter", "invoice", "--date", "03/02/2026"};
    args.insert(args.end(), refusal.args.begin(), refusal.args.end());
    r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 1) << refusal.message;
    EXPECT_NE(r.err.find(refusal.message), std::string::npos) << r.err;
  }

  // Receipts into undeposited funds, written by the posting engine.
  r = cli.Run({"post", "--class", "jeARPAYMENT", "--date", "03/05/2026", "--ref", "CHK-7", "--name",
               "C1", "--control", "01-000-1000", "--side", "debit", "--line", "01-100-1200:200"});
  // The payment is posted straight through the engine: a debit to 01-000-1000 and a credit of 200
  // to the receivable line, named for C1.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The cash payment has no name and sits in fund 2, with its own undeposited account 02-000-1000.
  r = cli.Run({"post", "--class", "jeARCASHPAYMENT", "--date", "03/06/2026", "--ref", "GIFT",
               "--control", "02-000-1000", "--side", "debit", "--line", "02-100-5010:75"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string gift = Handle(r);
  r = cli.Run({"receipts", "--undeposited", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A named receipt shows date, ref, client name and amount.
  EXPECT_NE(r.out.find("03/05/2026,CHK-7,Acme School,200.00"), std::string::npos) << r.out;
  // The gift's row starts with its handle and has an empty name column.
  EXPECT_NE(r.out.find(gift + ",03/06/2026,GIFT,,75.00"), std::string::npos) << r.out;

  // The client's balance: 650 billed, 200 received.
  r = cli.Run({"invoices", "--client", "C1", "--open", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first invoice totals 500 + 100 = 600.00. The payment posted by the engine is applied to no
  // invoice, so this invoice's paid column stays 0.00.
  EXPECT_NE(r.out.find(invoice + ",Acme School,02/10/2026,INV-1,01-100-1200,600.00,0.00,600.00,"
                                 "02/25/2026"),
            std::string::npos)
      << r.out;
  // The unapplied payment gets its own row with a negative balance of -200.00.
  EXPECT_NE(r.out.find("CHK-7,,0.00,200.00,-200.00"), std::string::npos) << r.out;

  // A deposit of one receipt by handle, then of the rest; a date too far ahead is refused.
  r = cli.Run({"enter", "deposit", "--bank", "01-100-1010", "--date", "01/05/2028", "--all"});
  // A deposit dated 01/05/2028 is refused for being more than 24 months out.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("more than 24 months"), std::string::npos) << r.err;
  // --receipt deposits only the gift; the amount printed after the handle is 75.00.
  r = cli.Run({"enter", "deposit", "--bank", "01-100-1010", "--date", "03/09/2026", "--ref", "D-1",
               "--receipt", gift});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 75.00\n");
  r = cli.Run({"receipts", "--undeposited", "--format", "csv"});
  EXPECT_EQ(r.out.find("GIFT"), std::string::npos) << r.out;
  // --all picks up the one receipt left, CHK-7, for 200.00.
  r = cli.Run({"enter", "deposit", "--bank", "01-100-1010", "--date", "03/10/2026", "--all"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(' ')), " 200.00\n");
  // Nothing is left undeposited, so --all fails with exit code 1.
  r = cli.Run({"enter", "deposit", "--bank", "01-100-1010", "--date", "03/10/2026", "--all"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("There is no undeposited receipt."), std::string::npos) << r.err;
  // With neither --all nor --receipt, the command is an option error and exits with 2.
  r = cli.Run({"enter", "deposit", "--bank", "01-100-1010", "--date", "03/10/2026"});
  EXPECT_EQ(r.exitCode, 2);

  // Deposits leave the client's balance alone, and the books stay whole.
  r = cli.Run({"invoices", "--client", "C1", "--open", "--format", "csv"});
  // The first invoice still reads 600.00 billed, 0.00 paid, 600.00 open.
  EXPECT_NE(r.out.find("600.00,0.00,600.00"), std::string::npos) << r.out;
  r = cli.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // check must exit with 0 and also print "no problems found".
  EXPECT_NE(r.out.find("no problems found"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mb::test
