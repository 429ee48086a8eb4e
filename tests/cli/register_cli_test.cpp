// The registers on the command line: the control register's lines with its filters, its
// activity report, and the journal register's tabs and text filter, on a small company
// whose bank account holds a beginning balance, a check of three expense lines and two
// journal entries (one across funds).
//
// Set MIRABOOK_UPDATE_GOLDEN=1 to rewrite the expected file after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/books_fixture.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Splits on '\n' and drops a trailing '\r', so CRLF and LF output compare alike. A last line
// without a newline is still kept, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Reads in binary so line endings are kept as they are and the golden comparison is byte for byte.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RegisterCli : public ::testing::Test, public BooksFixture {
 protected:
  // Base classes are built before members, so DataRoot() and ConfigDir() are ready when cli_ is
  // constructed from them.
  RegisterCli() : cli_(DataRoot(), ConfigDir()) {
    // The beginning balance is set straight in SQL. With four decimal places, 10000000 is
    // 1,000.00.
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = 10000000 WHERE "
        "\"KAccountNumber\" = :a",
        {{"a", Value(Account("01-100-1010"))}});
    Run({"name", "add", "--number", "P1", "--name", "Paper Co"});
    // Three lines totalling 100.00 across two cost centers' accounts, so the register shows this
    // check as <SPLIT> with a split count of 3.
    Run({"post",           "--class", "jeCDCHECK",     "--date", "01/15/2026",       "--ref",
         "1001",           "--name",  "Paper Co",      "--memo", "January supplies", "--control",
         "01-100-1010",    "--side",  "credit",        "--line", "01-100-6100:40",   "--line",
         "01-200-6100:25", "--line",  "01-100-6010:35"});
    Run({"post", "--class", "jeGENJRNL", "--date", "01/20/2026", "--ref", "J0126-001", "--memo",
         "Gifts", "--control", "01-100-1010", "--side", "debit", "--line", "01-100-5010:500"});
    Run({"post", "--class", "jeCDCHECK", "--date", "02/03/2026", "--ref", "1002", "--control",
         "01-100-1010", "--side", "credit", "--line", "01-100-6100:12.50"});
    // A fund 1 bank credited against a fund 2 expense: this is the cross-fund entry that the
    // --fund-balancing tab shows.
    Run({"post", "--class", "jeGENJRNL", "--date", "02/10/2026", "--ref", "J0226-001", "--memo",
         "Fund transfer", "--control", "01-100-1010", "--side", "credit", "--line",
         "02-100-6100:80"});
  }
  // Expects exit code 0, naming only the command word on failure.
  CliResult Run(const std::vector<std::string>& args) {
    CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
    return r;
  }
  // The CSV lines of the register without the transaction column (the last one).
  std::vector<std::string> RegisterCsv(std::vector<std::string> extra) {
    // A line without a comma keeps its full text, because rfind returns npos and substr(0, npos)
    // takes everything; the header also loses its last heading.
    std::vector<std::string> args{"register", "01-100-1010", "--format", "csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> lines = Lines(Run(args).out);
    for (auto& l : lines) l = l.substr(0, l.rfind(','));
    return lines;
  }
  CliRunner cli_;
};

TEST_F(RegisterCli, ListsTheLinesAsTheWindowShowsThem) {
  const std::vector<std::string> expected = {
      "Date,Reference,Type,Name,Account,Debit,Credit,Balance,Cleared,Split,Memo",
      "12/31/2025,,BEGBAL,,Opening Balance,\"1,000.00\",,\"1,000.00\",,-1,",
      "01/15/2026,1001,CD,Paper Co,<SPLIT>,,100.00,900.00,,3,January supplies",
      "01/20/2026,J0126-001,GJ,,01-100-5010,500.00,,\"1,400.00\",,1,Gifts",
      "02/03/2026,1002,CD,,01-100-6100,,12.50,\"1,387.50\",,1,",
      "02/10/2026,J0226-001,GJ,,02-100-6100,,80.00,\"1,307.50\",,1,Fund transfer"};
  EXPECT_EQ(RegisterCsv({}), expected);

  // The account may be given by its digits; JSON carries the same texts.
  CliResult r = Run({"register", "011001010", "--format", "json"});
  EXPECT_NE(r.out.find("\"Account\": \"<SPLIT>\", \"Debit\": \"\", \"Credit\": \"100.00\", "
                       "\"Balance\": \"900.00\", \"Cleared\": \"\", \"Split\": \"3\""),
            std::string::npos)
      << r.out;

  r = Run({"register", "01-100-1010"});
  const auto golden = std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" /
                      "reports" / "control_register.txt";
  // The golden file is rewritten before the comparison, so with the variable set the test compares
  // the output with itself and passes.
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << r.out;
  EXPECT_EQ(r.out, Slurp(golden)) << "differs from " << golden;
}

// A filter restarts the running balance from zero over the kept lines. For example, --from
// 01/16/2026 gives 500.00, then 487.50 after 12.50, then 407.50 after 80.00.
TEST_F(RegisterCli, FiltersRecomputeTheRunningBalance) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> balances;  // of the lines kept, in order
  };
  const Case cases[] = {
      {{"--from", "01/16/2026"}, {"500.00", "487.50", "407.50"}},
      {{"--from", "2026-01-16", "--type", "cd"}, {"-12.50"}},
      {{"--to", "01/31/2026", "--type", "GJ"}, {"500.00"}},
      {{"--name", "Paper Co"}, {"-100.00"}},
      {{"--name", "PAPER CO"}, {"-100.00"}},  // names match with case ignored
      {{"--name", "P1", "--ref", "100"}, {"-100.00"}},
      {{"--ref", "j02"}, {"-80.00"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = RegisterCsv(c.options);
    std::vector<std::string> balances;
    for (size_t i = 1; i < lines.size(); ++i) {
      // Balance is the eighth column; amounts with a thousands comma are quoted.
      std::vector<std::string> cells;
      std::string cell;
      bool quoted = false;
      // A quote toggles quoted mode, so commas inside "1,400.00" do not split the cell; the quotes
      // themselves are dropped.
      for (char ch : lines[i]) {
        if (ch == '"') {
          quoted = !quoted;
        } else if (ch == ',' && !quoted) {
          cells.push_back(cell);
          cell.clear();
        } else {
          cell += ch;
        }
      }
      cells.push_back(cell);
      // at(7) throws if a line has fewer than eight cells, instead of reading past the end.
      balances.push_back(cells.at(7));
    }
    EXPECT_EQ(balances, c.balances) << c.options[0] << " " << c.options[1];
  }
}

// Data refusals exit with 1 and option errors with 2; each case checks both the code and a stderr
// fragment.
TEST_F(RegisterCli, RefusesWhatItCannotShow) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"register", "01-100-6100"}, 1, "01-100-6100 is not a control account (--all-accounts"},
      {{"register", "09-999-9999"}, 1, "ACCOUNT: '09-999-9999' is not an account"},
      {{"register", "01-100-1010", "--type", "XX"}, 2, "--type must be one of AP BILL"},
      {{"register", "01-100-1010", "--from", "13/01/2026"},
       2,
       "--from: '13/01/2026' is not a date"},
      {{"register", "01-100-1010", "--name", "Nobody"}, 1, "--name: there is no name 'Nobody'."},
      {{"register", "01-100-1010", "--format", "xml"}, 2, "--format must be"},
      {{"register"}, 2, "ACCOUNT"},
      {{"report", "register", "01-100-1010", "--from", "03/01/2026", "--to", "01/01/2026"},
       1,
       "Invalid Date Range!"},
      {{"report", "register", "01-100-1010", "--to", "01/01/2026"}, 2, "--from DATE is required"},
      {{"report", "register", "01-100-1010", "--from", "01/01/2026", "--to", "01/31/2026",
        "--format", "pdf"},
       2,
       "PDF output needs -o FILE"},
  };
  for (const Case& c : cases) {
    const CliResult r = cli_.Run(c.args);
    // The failure message names the last argument, which is what tells the cases apart.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Any account's register with --all-accounts: the supplies account sees the checks.
  const std::vector<std::string> lines =
      Lines(Run({"register", "01-100-6100", "--all-accounts", "--format", "csv"}).out);
  // A header and the two lines posted to 01-100-6100, at 40.00 and 12.50; the 02-100-6100 line is
  // on another account.
  ASSERT_EQ(lines.size(), 3u);
  // From the expense account's side, check 1002 is a 12.50 debit, and the balance is 40.00 + 12.50
  // = 52.50.
  EXPECT_EQ(lines[2].substr(0, lines[2].rfind(',')),
            "02/03/2026,1002,CD,,01-100-1010,12.50,,52.50,,1,");
}

// The report starts from the balance carried into the range: February opens at 1,400.00, so 1002
// leaves 1387.50 and the transfer leaves 1307.50.
TEST_F(RegisterCli, ReportCarriesTheBalanceIntoTheRange) {
  CliResult r = Run({"report", "register", "01-100-1010", "--from", "02/01/2026", "--to",
                     "02/28/2026", "--format", "csv"});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_NE(lines[1].find("1002"), std::string::npos);
  // Report CSV amounts have no thousands comma, unlike the register's.
  EXPECT_NE(lines[1].find("1387.50"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("1307.50"), std::string::npos) << lines[2];

  // The quoted text export names the account, the range and the chosen name in its title.
  r = Run({"report", "register", "01-100-1010", "--from", "01/01/2025", "--to", "01/31/2026",
           "--name", "Paper Co", "--format", "text"});
  EXPECT_NE(r.out.find("\"Activity Report for P1-Paper Co\""), std::string::npos) << r.out;
  // The title gives the start of the range as 12/31/2025 even though 01/01/2025 was asked for.
  EXPECT_NE(r.out.find("\"From 12/31/2025 to 01/31/2026\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"01-100-1010 Checking\""), std::string::npos) << r.out;

  const auto pdf = cli_.Scratch("register.pdf");
  Run({"report", "register", "01-100-1010", "--from", "01/01/2026", "--to", "02/28/2026",
       "--format", "pdf", "-o", pdf.string()});
  // PDF output needs -o, so only the file's "%PDF-" signature is checked.
  EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");
}

TEST_F(RegisterCli, JournalRegisterTabsAndFilter) {
  // Like RegisterCsv, it drops the last column, where the varying handle sits.
  auto rows = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"journal-register", "--format", "csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> lines = Lines(Run(args).out);
    for (auto& l : lines) l = l.substr(0, l.rfind(','));
    return lines;
  };
  // Only the two GJ entries are listed, each with equal debit and credit totals.
  EXPECT_EQ(rows({}), (std::vector<std::string>{"Date,Reference,Debit,Credit,Memo",
                                                "01/20/2026,J0126-001,500.00,500.00,Gifts",
                                                "02/10/2026,J0226-001,80.00,80.00,Fund transfer"}));
  // The filter matches memo text with case ignored.
  EXPECT_EQ(rows({"--filter", "TRANSFER"}),
            (std::vector<std::string>{"Date,Reference,Debit,Credit,Memo",
                                      "02/10/2026,J0226-001,80.00,80.00,Fund transfer"}));
  // Only the 02/10 fund transfer is cross-fund, so it is the single row under the header.
  const std::vector<std::string> balancing = rows({"--fund-balancing"});
  ASSERT_EQ(balancing.size(), 2u);
  EXPECT_EQ(balancing[1].substr(0, 11), "02/10/2026,");
  // Gifts is not a cross-fund entry, so combining the filter with the tab leaves only the header.
  EXPECT_EQ(rows({"--fund-balancing", "--filter", "Gifts"}).size(), 1u);  // the header only
}

TEST_F(RegisterCli, EachRegisterNeedsTheRightOfItsWindow) {
  // Password files are written to scratch, and the as helper finds them by user name.
  std::ofstream(cli_.Scratch("admin.pw")) << "Admin-Secret-90210\n";
  std::ofstream(cli_.Scratch("clerk.pw")) << "clerk-pw-4417\n";
  // Prepends --user and --password-file <user>.pw, so the command runs as that user.
  auto as = [&](const std::string& user, std::vector<std::string> args) {
    std::vector<std::string> all{"--user", user, "--password-file",
                                 cli_.Scratch(user + ".pw").string()};
    all.insert(all.end(), args.begin(), args.end());
    return cli_.Run(all);
  };
  // The first user is added without credentials; every later user is added by admin.
  Run({"user", "add", "admin", "--new-password-file", cli_.Scratch("admin.pw").string()});
  // The clerk may open the journal register (F) but not the control registers (E).
  ASSERT_EQ(as("admin", {"user", "add", "clerk", "--rights", "F", "--new-password-file",
                         cli_.Scratch("clerk.pw").string()})
                .exitCode,
            0);
  // Both the control register and its report need right E, so the clerk is refused with exit code
  // 1 for each.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"register", "01-100-1010"},
        std::vector<std::string>{"report", "register", "01-100-1010", "--from", "01/01/2026",
                                 "--to", "01/31/2026"}}) {
    const CliResult r = as("clerk", args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_NE(r.err.find("does not have the right 'E' (Control Registers)"), std::string::npos)
        << r.err;
  }
  // Right F alone is enough for the journal register.
  EXPECT_EQ(as("clerk", {"journal-register"}).exitCode, 0);
  // admin can open the control register.
  EXPECT_EQ(as("admin", {"register", "01-100-1010"}).exitCode, 0);
}

}  // namespace
}  // namespace mb::test
