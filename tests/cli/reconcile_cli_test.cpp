// reconcile through mirabook-cli: checks and deposits posted, a CSV statement imported, ticks
// kept from one call to the next, finishing with its archive, the statement-date rule, undo
// and the outstanding items.
#include <gtest/gtest.h>

#include <fstream>

#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Takes the text up to the first space or newline, since some outputs are a bare handle and a
// newline.
std::string Handle(const CliResult& r) { return r.out.substr(0, r.out.find_first_of(" \n")); }

TEST(ReconcileCli, ImportTickFinishUndo) {
  CliRunner cli;
  for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];
  // Every posting uses 01-100-1010 as its control account. A deposit debits the bank and a check
  // credits it; the handle is returned.
  const auto post = [&](const char* cls, const char* date, const char* ref, const char* side,
                        const char* line) {
    const CliResult r = cli.Run({"post", "--class", cls, "--date", date, "--ref", ref, "--control",
                                 "01-100-1010", "--side", side, "--line", line});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Handle(r);
  };
  // Posted items: a 500.00 deposit on 01/05, check 1001 for 200.00 on 01/10, and check 1002 for
  // 45.00 on 01/12.
  const std::string dep = post("jeMAKEDEPOSIT", "01/05/2026", "D1", "debit", "01-100-5010:500");
  const std::string chk = post("jeCDCHECK", "01/10/2026", "1001", "credit", "01-100-6100:200");
  const std::string chk2 = post("jeCDCHECK", "01/12/2026", "1002", "credit", "01-100-6100:45");

  // The statement shows the deposit a day later than it was posted, check 1001, and a 3.00 service
  // charge that has no posted item.
  const auto statement = cli.Scratch("jan.csv");
  std::ofstream(statement) << "Date,Amount,Check Number,Payee\n"
                              "01/06/2026,500.00,,Deposit\n"
                              "01/14/2026,-200.00,1001,\n"
                              "01/31/2026,-3.00,,Service charge\n";
  const std::vector<std::string> bank = {"--bank", "01-100-1010", "--statement-date", "01/31/2026"};
  auto args = std::vector<std::string>{"reconcile", "import", statement.string()};
  args.insert(args.end(), bank.begin(), bank.end());
  CliResult r = cli.Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The deposit and check 1001 match. The service charge stays unmatched, and check 1002 is not on
  // the statement.
  EXPECT_NE(r.out.find("2 matched, 1 unmatched."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("unmatched"), std::string::npos);

  // The ticks were kept: status shows them and the difference.
  args = {"reconcile", "status", "--statement-balance", "300.00", "--format", "csv"};
  args.insert(args.end(), bank.begin(), bank.end());
  // Statement balance 300.00 = 500.00 - 200.00, the two matched items, so the difference is 0.00
  // while 1002 and the 3.00 charge stay uncleared.
  r = cli.Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A ticked item ends with X in the cleared column.
  EXPECT_NE(r.out.find("deposit," + dep + ",01/05/2026,D1,,500.00,X"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("check," + chk + ",01/10/2026,1001,,200.00,X"), std::string::npos);
  // Check 1002 has an empty cleared column, so its row ends straight after the amount's comma.
  EXPECT_NE(r.out.find("check," + chk2 + ",01/12/2026,1002,,45.00,\n"), std::string::npos);
  EXPECT_NE(r.out.find("Difference,0.00"), std::string::npos) << r.out;

  // An item not listed is refused naming the option.
  args = {"reconcile", "tick", "--item", "12345"};
  args.insert(args.end(), bank.begin(), bank.end());
  // Handle 12345 is not on the working lists, so the tick is refused with exit code 1.
  r = cli.Run(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--item: 12345 is not in the working lists"), std::string::npos) << r.err;

  // Finishes with the same 300.00 balance, so the ticks kept by import are what gets archived.
  args = {"reconcile", "finish", "--statement-balance", "300.00"};
  args.insert(args.end(), bank.begin(), bank.end());
  r = cli.Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Your reconciliation has been archived to file\n"), std::string::npos);
  bool pdf = false, raf = false;
  // The archive for 01/31/2026 (013126) must exist both as a .pdf and as a .RAF file.
  for (const auto& e : std::filesystem::recursive_directory_iterator(cli.DataRoot())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("QXBR_013126[01-100-1010 ", 0) == 0) {
      pdf = pdf || e.path().extension() == ".pdf";
      raf = raf || e.path().extension() == ".RAF";
    }
  }
  EXPECT_TRUE(pdf && raf);
  r = cli.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  // An earlier statement date is refused; undo takes the reconciliation back.
  args = {
      "reconcile",           "finish", "--bank", "01-100-1010", "--statement-date", "01/15/2026",
      "--statement-balance", "0"};
  // Once 01/31/2026 has been finished, a statement dated 01/15/2026 is refused.
  r = cli.Run(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Must be a date after 01/31/2026"), std::string::npos) << r.err;
  // Without --yes the undo is not confirmed and exits with 1.
  r = cli.Run({"reconcile", "undo", "--bank", "01-100-1010"});
  EXPECT_EQ(r.exitCode, 1);  // not confirmed
  r = cli.Run({"reconcile", "undo", "--bank", "01-100-1010", "--yes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The success message is written to stderr, not stdout.
  EXPECT_NE(r.err.find("Your last reconcilation has been reverted."), std::string::npos) << r.err;

  // Outstanding items.
  r = cli.Run({"reconcile", "outstanding", "add", "--bank", "01-100-1010", "--type", "check",
               "--date", "12/20/2025", "--amount", "75", "--ref", "0999", "--payee", "Old Vendor"});
  // An outstanding check from before the books start is added by hand.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Only the new item's handle and a newline are printed, and they are compared exactly.
  EXPECT_EQ(r.out, "949950000\n");
  // An amount of 0 is refused with a message naming the Amount field.
  r = cli.Run({"reconcile", "outstanding", "add", "--bank", "01-100-1010", "--type", "check",
               "--date", "12/20/2025", "--amount", "0"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Amount: enter the amount of the item."), std::string::npos) << r.err;
  r = cli.Run({"reconcile", "outstanding", "list", "--bank", "01-100-1010", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The row lists handle, type, date, ref, payee and amount 75.00.
  EXPECT_NE(r.out.find("949950000,check,12/20/2025,0999,Old Vendor,75.00,"), std::string::npos)
      << r.out;
  // Deletion takes only the item's handle, with no --bank.
  r = cli.Run({"reconcile", "outstanding", "delete", "--item", "949950000"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace mb::test
