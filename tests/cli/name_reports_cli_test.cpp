// The payables and receivables reports through mirabook-cli on books made by the entry
// commands: bills paid in part, a voided check, a check still to be printed, locked name
// opening balances, invoices and a receipt.
//
// The agings are checked the way an auditor checks them: each aging's grand total equals
// its control account's balance in the trial balance. Their text exports are golden files
// (set MIRABOOK_UPDATE_GOLDEN=1 to rewrite them after a deliberate change).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/money.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Reads the whole file in binary mode, so line endings are compared byte for byte. A file that
// cannot be opened gives an empty string, and the golden comparison then fails and shows the path.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// With MIRABOOK_UPDATE_GOLDEN set to exactly "1", the golden file is rewritten and then read back,
// so that run always passes. Any other value, or no variable, only compares. The temporary
// ofstream is closed at the end of its statement, which flushes the text before Slurp reads it.
void ExpectGolden(const std::string& text, const std::string& file) {
  const auto golden =
      std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" / "reports" / file;
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, Slurp(golden)) << "differs from " << golden;
}

// The JSON object (one line) of the trial balance's account, or "".
std::string TrialBalanceLine(const std::string& json, const std::string& account) {
  // Works only because the trial balance JSON puts each account object on one line. It returns the
  // first line naming the account, or an empty string when no line does.
  std::istringstream in(json);
  std::string line;
  while (std::getline(in, line))
    if (line.find("\"number\": \"" + account + "\"") != std::string::npos) return line;
  return {};
}

// The value of a field in a one-line JSON object.
std::string Field(const std::string& object, const std::string& name) {
  // Only quoted (string) values are found; a number written without quotes gives an empty string.
  // For example, in {"number": "01-100-2010", "credit": "650.00"} the key for "credit" ends just
  // before 650.00, and the value runs to the next quote. If no closing quote follows, substr
  // returns the rest of the object.
  const std::string key = "\"" + name + "\": \"";
  const size_t at = object.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  return object.substr(start, object.find('"', start) - start);
}

// All tests in the suite share one set of books, built once in SetUpTestSuite. The tests here run
// only report commands, so they do not change the books for each other.
class NameReportsCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cli_ = new CliRunner();
    // An ASSERT inside a static void function only returns from SetUpTestSuite. Steps after a
    // failed one are skipped, and each test then meets incomplete books.
    for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli_->Run(step).exitCode, 0);
    // Order matters. The name opening balances must equal the chart's before each lock, and check
    // 502 must exist before it is voided. Payables through 05/31 come to V1 370.00 (250 + 100 + 60
    // - 40), V2 200.00 (502 voided, pay-bills dated 06/05) and V3 80.00, so 650.00. Receivables
    // are C1 350.00 (150 + 300 - 100) and C2 120.00, so 470.00.
    const std::vector<std::vector<std::string>> steps = {
        {"vendor", "add", "--number", "V1", "--name", "Acme Supply", "--ap-account", "01-100-2010",
         "--terms", "Net 30", "--phone", "555-0101", "--contact", "Ann"},
        {"vendor", "add", "--number", "V2", "--name", "Best Paper", "--ap-account", "01-100-2010",
         "--terms", "Net 30"},
        {"vendor", "add", "--number", "V3", "--name", "Cold Water", "--ap-account", "01-100-2010",
         "--terms", "Net 30"},
        {"client", "add", "--number", "C1", "--name", "Acme School", "--receivable-account",
         "01-100-1200", "--terms", "Net 30"},
        {"client", "add", "--number", "C2", "--name", "Bright Start", "--receivable-account",
         "01-100-1200", "--terms", "Net 30"},
        // Opening balances: the chart's and the names', locked into the journal.
        {"opening-balances", "set", "01-100-2010", "250.00", "--credit"},
        {"opening-balances", "set", "01-100-1200", "150.00"},
        {"opening-balances", "set", "01-100-1010", "100.00"},
        {"opening-balances", "vendor", "V1", "250.00"},
        {"opening-balances", "client", "C1", "150.00"},
        {"--yes", "opening-balances", "lock", "vendors"},
        {"--yes", "opening-balances", "lock", "clients"},
        {"enter", "bill", "--vendor", "V1", "--date", "01/10/2026", "--invoice", "B-1", "--line",
         "01-100-6100:100.00:paper"},
        {"enter", "bill", "--vendor", "V1", "--date", "03/05/2026", "--invoice", "B-2", "--line",
         "01-100-6100:60.00:toner"},
        {"enter", "bill", "--vendor", "V2", "--date", "04/20/2026", "--invoice", "B-3", "--line",
         "01-100-6100:200.00:stock"},
        {"enter", "bill", "--vendor", "V3", "--date", "05/25/2026", "--invoice", "B-4", "--line",
         "01-100-6100:80.00:water"},
        // B-1 paid in part; B-3 paid whole by a check that is then voided, and in part by a
        // check still to be printed after the through date (the trial balance leaves such
        // checks out until they are printed; the aging counts them as payments).
        {"enter", "check", "--bank", "01-100-1010", "--date", "02/01/2026", "--number", "501",
         "--payee", "Acme Supply", "--pay-bill", "B-1:40.00"},
        {"enter", "check", "--bank", "01-100-1010", "--date", "05/01/2026", "--number", "502",
         "--payee", "Best Paper", "--pay-bill", "B-3"},
        {"--yes", "void", "check", "502", "--bank", "01-100-1010"},
        {"--yes", "pay-bills", "--date", "06/05/2026", "--bill", "V2:B-3:150.00"},
        {"enter", "invoice", "--client", "C1", "--date", "02/10/2026", "--ref", "INV-1", "--line",
         "01-100-5010:300.00:tuition"},
        {"enter", "invoice", "--client", "C2", "--date", "05/01/2026", "--ref", "INV-2", "--line",
         "01-100-5010:120.00:tuition"},
        {"enter", "receipt", "--date", "03/02/2026", "--client", "C1", "--apply", "INV-1:100.00",
         "--ref", "R-1"},
    };
    for (const auto& step : steps) {
      const CliResult r = cli_->Run(step);
      // The failure message shows the first two words of the step plus both streams, so a broken
      // step can be told apart from the others.
      ASSERT_EQ(r.exitCode, 0) << step[0] << " " << step[1] << ": " << r.err << r.out;
    }
  }
  // Frees the shared runner after the suite's last test. It is reset to null so nothing can reach
  // the deleted object.
  static void TearDownTestSuite() {
    delete cli_;
    cli_ = nullptr;
  }
  static CliRunner* cli_;
};
CliRunner* NameReportsCli::cli_ = nullptr;

// The trial balance is taken once at 05/31/2026, the same date as each aging's through date, so
// the totals are comparable.
TEST_F(NameReportsCli, AgingsAgreeWithTheTrialBalanceAndMatchTheGoldenExports) {
  CliResult tb =
      cli_->Run({"report", "trial-balance", "--as-of", "05/31/2026", "--format", "json"});
  ASSERT_EQ(tb.exitCode, 0) << tb.err;
  // Each case pairs an aging side with its control account, the trial balance column that holds
  // that account's normal balance, and its golden file.
  struct Case {
    const char* side;
    const char* account;
    const char* tbSide;
    const char* golden;
  } cases[] = {{"payables", "01-100-2010", "credit", "aging_payables.txt"},
               {"receivables", "01-100-1200", "debit", "aging_receivables.txt"}};
  for (const auto& c : cases) {
    CliResult r = cli_->Run({"report", "aging", "--side", c.side, "--through", "05/31/2026",
                             "--account", c.account, "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Adds the Total field of every output line where it parses. Lines without a string Total add
    // nothing, so the sum is the aging's grand total. Payables should reach 650.00 on the credit
    // side.
    Money total;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
      if (auto t = Money::Parse(Field(line, "Total"))) total += *t;
    const std::string line = TrialBalanceLine(tb.out, c.account);
    ASSERT_FALSE(line.empty()) << tb.out;
    // Compares with the trial balance column for the account's side: credit for payables, debit
    // for receivables.
    EXPECT_EQ(total, *Money::Parse(Field(line, c.tbSide))) << c.side << "\n" << r.out << line;

    // The text export is run on the same arguments as the JSON run, so the golden file shows the
    // very aging whose total was just checked.
    r = cli_->Run({"report", "aging", "--side", c.side, "--through", "05/31/2026", "--account",
                   c.account, "--format", "text"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectGolden(r.out, c.golden);
  }

  // The check still to be printed is a payment of B-3 in the aging.
  const CliResult r =
      cli_->Run({"report", "aging", "--side", "payables", "--through", "06/30/2026", "--account",
                 "01-100-2010", "--names", "V2:V2", "--format", "csv"});
  // Through 06/30 the 06/05 pay-bills check falls inside the window, so B-3 stands at 200.00 -
  // 150.00 = 50.00, in one aging column and in the total.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("V2,Best Paper,0.00,0.00,50.00,0.00,50.00"), std::string::npos) << r.out;
}

// Each case adds "report" in front and "--format text" at the end, and only looks for fragments of
// the output. Quoted fragments such as "\"$650.00\"" match fields as the text export writes them.
TEST_F(NameReportsCli, OtherReportsFormatsAndRefusals) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  } cases[] = {
      {{"ledger", "--side", "payables", "--account", "01-100-2010", "--through", "05/31/2026"},
       {"\"Accounts Payable Subsidiary Ledger\"", "\"V1\",\"Acme Supply\",\"370.00\"",
        "\"$650.00\""}},
      {{"ledger", "--side", "receivables", "--account", "01-100-1200", "--through", "05/31/2026"},
       {"\"C1\",\"Acme School\",\"350.00\"", "\"$470.00\""}},
      {{"detail", "--side", "payables", "--from", "01/01/2026", "--to", "06/30/2026", "--names",
        "V2:V2"},
       {"\"Detail By Selected Vendors\"", "\"B-3\"", "\"200.00\""}},
      {{"detail", "--side", "receivables", "--account", "01-100-1200", "--from", "02/01/2026",
        "--to", "03/31/2026", "--names", "C1:C1"},
       {"\"OPENING BALANCE\"", "\"INV-1\"", "\"300.00\"", "\"R-1\""}},
      {{"billing-summary", "--from", "02/01/2026", "--to", "05/31/2026", "--type", "E"},
       {"\"Receivable Type: E\"", "\"C1\",\"Acme School\",\"300.00\",\"100.00\""}},
      {{"names", "--side", "vendors", "--detail", "--by-name"},
       {"\"Detail Vendor Listing\"", "\"Sorted by Vendor Name\"", "\"Ann, 555-0101\""}},
      {{"names", "--side", "clients"}, {"\"Summary Receivable Listing\"", "\"01-100-1200\""}},
  };
  // The ledger totals are the same 650.00 and 470.00 that the aging test checks against the trial
  // balance.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--format", "text"});
    const CliResult r = cli_->Run(args);
    ASSERT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
    for (const auto& part : c.expected)
      EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }

  // Files: PDF and workbook.
  for (const char* ext : {"pdf", "xlsx"}) {
    // The export type follows the output file's extension. The first four bytes are the PDF
    // signature or, for the workbook, the ZIP signature.
    const auto file = cli_->Scratch(std::string("aging.") + ext);
    const CliResult r = cli_->Run({"report", "aging", "--side", "receivables", "--account",
                                   "01-100-1200", "--through", "05/31/2026", "-o", file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string head = Slurp(file).substr(0, 4);
    EXPECT_EQ(head, std::string(ext) == "pdf" ? "%PDF" : "PK\x03\x04");
  }

  // Refusals name what is wrong and write nothing.
  struct Bad {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } bad[] = {
      {{"aging", "--through", "05/31/2026"}, 2, "--side"},
      {{"aging", "--side", "vendors"}, 2, "--side must be payables or receivables"},
      {{"aging", "--side", "payables"}, 2, "--account is required"},
      {{"aging", "--side", "payables", "--account", "01-100-1200"}, 2, "--account"},
      {{"aging", "--side", "receivables", "--names", "C2"}, 2, "--names"},
      {{"aging", "--side", "receivables", "--account", "01-100-1200", "--format", "xml"},
       2,
       "--format"},
      // The receivables aging takes the through date as given: none selects nothing.
      {{"aging", "--side", "receivables", "--account", "01-100-1200"},
       1,
       "There is nothing to print."},
      {{"billing-summary", "--from", "01/01/2026", "--to", "05/31/2026", "--type", "Q"},
       1,
       "Invalid Receivable Type Code {Q}"},
      {{"names", "--side", "vendors", "--names", "X1:X9"}, 1, "There is nothing to print."},
  };
  // Only stderr is searched for the message. These refusals never reach the output file.
  for (const auto& b : bad) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const CliResult r = cli_->Run(args);
    EXPECT_EQ(r.exitCode, b.exitCode) << b.message << ": " << r.err;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mb::test
