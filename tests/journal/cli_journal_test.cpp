// The journal commands of mirabook-cli and the RebalanceFunds program, run as separate
// processes on a fixture's books, and the books surviving killed and concurrent writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "accounts/account_structure.h"
#include "core/format.h"
#include "engine_fixture.h"
#include "journal/books_check.h"
#include "store/schema.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// Fixture whose cli_ runs mirabook-cli against the same data root and config directory that
// Books() reads. Queries made here therefore see what each command committed.
class JournalCli : public ::testing::Test, public BooksFixture {
 protected:
  // The base classes are built before cli_, so DataRoot() and ConfigDir() are ready when they are
  // passed here.
  JournalCli() : cli_(DataRoot(), ConfigDir()) {}
  // Reads the books directly with SQL, apart from the command line, so tests can check what a
  // command stored.
  int64_t Count(const std::string& sql) { return Books().ScalarValue(sql).AsInteger(); }
  // Counts every row of the journal table, fund-balancing rows included.
  int64_t JournalRows() { return Count("SELECT count(*) FROM \"qxJournal_V1\""); }
  // Writes a file under the data root and returns its path. The file is opened in binary mode so
  // no newline is translated. The temporary stream is destroyed at the end of the statement, which
  // closes the file before the path is used. Writing the same name again truncates the old
  // contents.
  std::string Write(const std::string& name, const std::string& text) {
    const auto path = DataRoot() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  CliRunner cli_;
};

// The class is given by its member name and the date as mm/dd/yyyy. The second line writes its
// account without dashes and its amount without decimals. The show output prints that line as
// 02-100-6100 and 40.00, so both spellings are accepted.
TEST_F(JournalCli, PostPrintsTheHandleAndCheckFindsTheBooksBalanced) {
  CliResult r =
      cli_.Run({"post", "--class", "jeCDCHECK", "--date", "01/15/2026", "--ref", "1001", "--memo",
                "January rent", "--control", "01-100-1010", "--side", "credit", "--line",
                "01-100-6100:60.00:Rent: main office", "--line", "021006100:40"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // On success the command prints the handle and then the reference.
  EXPECT_EQ(r.out, "950000000 1001\n");
  // The second post gets handle 950000002. The show output below lists 950000001 as the
  // fund-balancing transaction of the first post, with back link 950000000.
  r = cli_.Run({"post", "--class", "GJ", "--date", "2026-03-20", "--ref", "J0326-001",
                "--reversing", "--line", "01-100-6100:80", "--line", "02-100-2010:-80"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "950000002 J0326-001\n");

  // The show output includes the fund-balancing transaction after the posted one. The class prints
  // as its short name CD although it was posted as jeCDCHECK, and a line given without a
  // description shows an empty Description field.
  r = cli_.Run({"journal", "show", "950000000", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Transaction,Entry,Class,Date,Reference,Debit,Credit,Amount,Description,Back Link,"
            "Memo\n"
            "950000000,1000000000,CD,01/15/2026,1001,01-100-6100,01-100-1010,60.00,Rent: main "
            "office,,January rent\n"
            "950000000,1000000001,CD,01/15/2026,1001,02-100-6100,01-100-1010,40.00,,,January rent\n"
            "950000001,1000000002,GJ-FB,01/15/2026,D0126-001,01-000-2499,02-000-2499,40.00,GJ-FB: "
            "1001,950000000,GJ-FB: 1001\n");
  // The text and json formats of check both report clean books with exit code 0; in json, no
  // problems is an empty array.
  r = cli_.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Checked 3 transactions and 11 journal rows: no problems found.\n");
  r = cli_.Run({"check", "--format", "json"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "[]\n");
}

// Each case appends its arguments to a base post command. Exit code 1 marks posts refused by the
// rules of the books. Exit code 2 marks malformed command lines: a --line without an amount, --ref
// that is not UTF-8, and --control without --side.
TEST_F(JournalCli, MalformedPostsAreRefusedAndStoreNothing) {
  // args are appended after the base command, exitCode is the expected exit status, and message
  // must appear somewhere in stderr.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"--line", "01-100-6199:10"},
       1,
       "'01-100-6199' is not an account of the chart of accounts."},
      {{"--line", "01-100-6100:12.3.4"}, 1, "'12.3.4' is not an amount."},
      {{"--line", "01-100-6100"}, 2, "--line '01-100-6100' must be ACCOUNT:AMOUNT[:DESCRIPTION]"},
      {{"--date", "2026-02-30", "--line", "01-100-6100:10"},
       1,
       "'2026-02-30' is not a date (use mm/dd/yyyy or YYYY-MM-DD)."},
      {{"--date", "12/31/2025", "--line", "01-100-6100:10"},
       1,
       "You cannot delete, modify or add transactions prior to the books closing date."},
      {{"--date", "01/01/2028", "--line", "01-100-6100:10"},
       1,
       "You cannot delete, modify or add transactions more than two years in the future."},
      {{"--line", "01-100-6100:10", "--line", "01-100-5010:-9.99"},
       1,
       "The journal entry does not balance: debits 10.00, credits 9.99."},
      {{"--line", "01-100-6100:0"}, 1, "You cannot post a zero amount in this register."},
      {{"--line", "01-100-6100:10.005", "--line", "01-100-5010:-10.005"},
       1,
       "The amount '10.005' has more than two decimals."},
      {{"--line", "01-100-6100:1000000000", "--line", "01-100-5010:-1000000000"},
       1,
       "The amount '1000000000' is larger than 999,999,999.99."},
      {{"--ref", "\x80\x80", "--line", "01-100-6100:10", "--line", "01-100-5010:-10"},
       2,
       "--ref is not valid text (UTF-8 expected)."},
      {{"--memo", "ok\nfine", "--line", "01-100-6100:10:tab\there", "--line", "01-100-5010:-10"},
       1,
       "Description may not contain control characters."},
      {{"--control", "01-100-1010", "--line", "01-100-6100:10"},
       2,
       "--control needs --side debit|credit"},
  };
  // The class is always given here as the number 901000 rather than a member name.
  for (const auto& c : cases) {
    std::vector<std::string> args{"post", "--class", "901000"};
    bool hasDate = false;
    // A default date is added only when the case gives none, so the date cases are not shadowed by
    // a second --date.
    for (const auto& a : c.args) hasDate = hasDate || a == "--date";
    if (!hasDate) args.insert(args.end(), {"--date", "2026-01-15"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = cli_.Run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    // The message is matched as a substring, so any prefix the command puts before it does not
    // matter.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused post prints no handle.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // After all the refusals the journal is still empty: no case left lines or fund balancing
  // behind.
  EXPECT_EQ(JournalRows(), 0);
}

// Rows that share a txn value form one transaction. Continuation rows leave the header columns
// empty and carry only account, amount and description.
TEST_F(JournalCli, ImportPostsEveryTransactionOrNothing) {
  const std::string header =
      "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  const std::string good = header +
                           "a,2026-01-15,CD,1001,,Rent,01-100-1010,credit,01-100-6100,60.00,Rent\n"
                           "a,,,,,,,,02-100-6100,40.00,Rent\n"
                           "b,2026-01-16,GJ,J1,,,,,01-100-6100,25.00,\n"
                           "b,,,,,,,,02-100-5010,-25.00,\n";
  CliResult r = cli_.Run({"import", "journal", Write("good.csv", good)});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Both imported transactions cross the two funds, so each one also gets fund balancing; the
  // reported row count includes those rows.
  EXPECT_EQ(r.out, "Imported 2 transactions (7 journal rows with fund balancing).\n");
  EXPECT_EQ(cli_.Run({"check"}).exitCode, 0);
  // Kept so the failing imports below can be shown to add no rows.
  const int64_t rows = JournalRows();

  struct Case {
    std::string text;
    std::string message;
  } bad[] = {
      {header + "a,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100,60.00\n",
       "line 2: The row has 10 fields; the header has 11."},
      {header + "a,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100,60.00,\n"
                "b,2026-01-15,CD,2,,,01-100-1010,credit,09-100-6100,5.00,\n",
       "line 3: '09-100-6100' is not an account of the chart of accounts."},
      {header + "a,2026-01-15,GJ,1,,,,,01-100-6100,60.00,\n"
                "a,,,,,,,,01-100-5010,-50.00,\n",
       "line 2: The journal entry does not balance: debits 60.00, credits 50.00."},
      {header + "a,2024-01-15,CD,1,,,01-100-1010,credit,01-100-6100,60.00,\n",
       "line 2: You cannot delete, modify or add transactions prior to the books closing date."},
      {header + "a,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100,sixty,\n",
       "line 2: 'sixty' is not an amount."},
      // The last transaction of the file is wrong: the ones before it are not kept.
      {header + "a,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100,60.00,\n"
                "b,2026-01-16,CD,2,,,01-100-1010,credit,02-100-6100,5.00,\n"
                "a,,,,,,,,02-100-6100,1.00,\n"
                "c,2026-01-17,CD,3,,,01-100-1010,credit,01-100-6100,sixty,\n",
       "line 5: 'sixty' is not an amount."},
  };
  // Each bad case overwrites the same bad.csv and must fail with exit code 1.
  for (const auto& c : bad) {
    r = cli_.Run({"import", "journal", Write("bad.csv", c.text)});
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No failing file added anything, even the last one, whose first two transactions were valid.
  EXPECT_EQ(JournalRows(), rows);
  // A file that cannot be read also exits with 1.
  r = cli_.Run({"import", "journal", (DataRoot() / "missing.csv").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Cannot read the file"), std::string::npos);
}

// The only line debits fund 02 while the bank credited is in fund 01, so posting creates fund
// balancing.
TEST_F(JournalCli, CheckFailsOnBrokenBooksAndRebalancingMendsThem) {
  ASSERT_EQ(cli_.Run({"post", "--class", "CD", "--date", "2026-01-15", "--control", "01-100-1010",
                      "--side", "credit", "--line", "02-100-6100:40"})
                .exitCode,
            0);
  {
    // The fund balancing goes behind the engine's back; the period balances follow, so the
    // check finds the missing fund balancing alone.
    store::WriteScope w(Books());
    // Deletes the journal rows of class 991000 directly.
    Books().Execute("DELETE FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 991000");
    schema::RefillPeriodBalances(Books(), accounts::system_accounts::kToBePrinted);
    // Commit makes the damage visible to the check process that runs next.
    w.Commit();
  }
  // The CSV detail is quoted because it contains commas. Fund 1 is out by -40.00 (the credited
  // bank) and fund 2 by +40.00 (the debited line).
  CliResult r = cli_.Run({"check", "--format", "csv"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "Problem,Transaction,Detail\nmissing fund balancing,950000000,\"it has no "
            "fund-balancing rows; out of balance: fund 1 by -40.00, fund 2 by 40.00\"\n");

  // The separate program rebalances; the command line does too, changing nothing more.
  const auto tool = std::filesystem::path(MIRABOOK_BINARY_DIR) / "app" / "RebalanceFunds";
  // The child gets its config directory only from MIRABOOK_CONFIG_DIR and its data root from
  // --data-root. Its output is sent to /dev/null. _exit(127) runs only if execl fails, and it ends
  // the child without running the test process's exit handlers.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("MIRABOOK_CONFIG_DIR", ConfigDir().c_str(), 1);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execl(tool.c_str(), tool.c_str(), "--data-root", DataRoot().c_str(), nullptr);
    ::_exit(127);
  }
  // The tool must have exited normally with status 0, not been killed by a signal.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // After the tool has run, check finds the books clean again.
  EXPECT_EQ(cli_.Run({"check"}).exitCode, 0);
  // A second rebalance through the command line finds nothing left to change, so every count in
  // its report is 0.
  r = cli_.Run({"rebalance-funds"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Rebalanced funds of 1 transactions: 0 rebuilt, 0 without fund balancing any more, 0 "
            "orphaned fund-balancing transactions removed.\n");
}

// The first user add runs without --user and creates the administrator. The administrator then
// adds a clerk whose --rights string is "NO".
TEST_F(JournalCli, PostingAClassNeedsTheRightOfTheScreenThatEntersIt) {
  const std::string adminPw = Write("admin.pw", "Admin-Secret-90210\n");
  const std::string clerkPw = Write("clerk.pw", "clerk-pw-4417-long\n");
  // These rights are what the cases below test against.
  ASSERT_EQ(cli_.Run({"user", "add", "pat", "--new-password-file", adminPw}).exitCode, 0);
  ASSERT_EQ(cli_.Run({"--user", "pat", "--password-file", adminPw, "user", "add", "carol",
                      "--rights", "NO", "--new-password-file", clerkPw})
                .exitCode,
            0);
  struct Case {
    std::string user, cls;
    std::string message;  // empty: posted
  } cases[] = {
      {"carol", "jeINKINDPAYMENT", "Only a user with administrative rights can do this."},
      {"carol", "jeWRITEOFF", "Only a user with administrative rights can do this."},
      {"carol", "jePLEDGERECEIPT", "Only a user with administrative rights can do this."},
      {"carol", "jeCASHGIFT",
       "User carol does not have the right 'L' (Cash Receipts) that this command needs."},
      {"carol", "jeAPCHECK",
       "User carol does not have the right 'M' (Cash Disbursements) that this command needs."},
      {"carol", "jeGENJRNL", ""},
      {"pat", "jeWRITEOFF", ""},
  };
  // Each user signs in with its own password file. Every case posts the same control account and
  // line; only the class changes.
  for (const auto& c : cases) {
    const CliResult r =
        cli_.Run({"--user", c.user, "--password-file", c.user == "pat" ? adminPw : clerkPw, "post",
                  "--class", c.cls, "--date", "2026-01-15", "--control", "01-100-1010", "--side",
                  "credit", "--line", "01-100-6100:10"});
    // An empty message means the post must succeed.
    if (c.message.empty()) {
      EXPECT_EQ(r.exitCode, 0) << c.cls << r.err;
    } else {
      EXPECT_EQ(r.exitCode, 1) << c.cls;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.cls << ": " << r.err;
    }
  }
  // Two posts succeeded. Both of their accounts are in fund 01, so no fund-balancing transaction
  // adds to the distinct count.
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\""), 2);

  // An import needs the right of every class its file names, asked before anything is
  // written.
  const std::string header =
      "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  // A general-journal transaction that the clerk may post on its own, with both lines in fund 01.
  const std::string entry =
      "j,2026-01-15,GJ,J1,,,,,01-100-6100,5.00,\nj,,,,,,,,01-100-5010,-5.00,\n";
  const std::vector<std::string> carol{"--user", "carol", "--password-file", clerkPw};
  // Runs an import as the clerk, rewriting rights.csv with the header plus the given rows on each
  // call.
  auto import = [&](const std::string& text) {
    std::vector<std::string> args = carol;
    args.insert(args.end(), {"import", "journal", Write("rights.csv", header + text)});
    return cli_.Run(args);
  };
  // The GJ transaction comes first and is allowed. The CD transaction needs right 'M', so the
  // whole file is refused and the GJ transaction is not written either.
  CliResult r = import(entry + "c,2026-01-15,CD,1,,,01-100-1010,credit,01-100-6100,1.00,\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("does not have the right 'M' (Cash Disbursements)"), std::string::npos)
      << r.err;
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\""), 2);
  // Without the CD row the same GJ entry imports, raising the count from 2 to 3.
  r = import(entry);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\""), 3);
}

// A class number translates to its member name, its short name and the number range of its class.
// Text that names no class exits with 1.
TEST_F(JournalCli, ClassTranslator) {
  const CliResult r = cli_.Run({"journal", "class", "301000", "--format", "csv"});
  EXPECT_EQ(r.out,
            "Member,Number,Short Name,Range Start,Range "
            "End\njeDEPOSITEDFUNDS,301000,Deposit,300000,390000\n");
  EXPECT_EQ(cli_.Run({"journal", "class", "bogus"}).exitCode, 1);
}

// --- Writers in other processes ---------------------------------------------------------

pid_t StartWriter(const BooksFixture& f, int count, int seed, const std::filesystem::path& out) {
  // Forks a writer process that runs JOURNAL_TEST_WRITER. The parent returns the pid without
  // waiting, so the caller must reap the child with waitpid.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // stdout and stderr both go to the truncated out file, which the caller reads back with Slurp.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    // The strings stay alive until execl copies its arguments, so the c_str() pointers remain
    // valid.
    const std::string countText = std::to_string(count), seedText = std::to_string(seed);
    ::execl(JOURNAL_TEST_WRITER, JOURNAL_TEST_WRITER, "--data-root", f.DataRoot().c_str(),
            "--config", f.ConfigDir().c_str(), "--company", "TESTORG", "--count", countText.c_str(),
            "--seed", seedText.c_str(), nullptr);
    ::_exit(127);
  }
  // The writer's handle lines in the out file are what the tests parse.
  return pid;
}

// Reads a whole file into a string. A file that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Adds nothing to BooksFixture. The writer tests run other processes against the fixture's books.
class Writers : public ::testing::Test, public BooksFixture {};

// Waits until the writer stopped itself inside a write scope, then kills it there.
void KillWhenStopped(pid_t pid, const std::filesystem::path& out) {
  // WUNTRACED makes waitpid also return when the child stops. If the child exited instead,
  // WIFSTOPPED is false and its output is printed.
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  // The process is killed only while stopped inside the write scope, then reaped. WIFSIGNALED
  // confirms the kill, not a normal exit, ended it.
  ASSERT_TRUE(WIFSTOPPED(status)) << Slurp(out);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// Six rounds use each stop point twice (round % 3). Stops come after 5 + 7 * round saves, that is
// 5, 12, 19, 26, 33 and 40, with seeds 1 to 6. A count of 100000 keeps the writer from finishing
// before it stops.
TEST_F(Writers, WriterKilledInsideASaveLosesOnlyThatSave) {
  ASSERT_EQ(Services().SubDirectory(), "TESTORG");
  std::map<int64_t, size_t> reported;  // transaction -> lines, as the writers printed them
  const char* points[] = {"after-rows", "before-fund-balancing", "before-commit"};
  // reported gathers all rounds, so the check below covers every save of every killed writer.
  for (int round = 0; round < 6; ++round) {
    const auto out = DataRoot() / "writer.out";
    const std::string after = std::to_string(5 + 7 * round);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(JOURNAL_TEST_WRITER, JOURNAL_TEST_WRITER, "--data-root", DataRoot().c_str(),
              "--config", ConfigDir().c_str(), "--company", "TESTORG", "--count", "100000",
              "--seed", std::to_string(round + 1).c_str(), "--stop-at", points[round % 3],
              "--stop-after", after.c_str(), nullptr);
      ::_exit(127);
    }
    KillWhenStopped(pid, out);
    // Each output line is either the marker "stopped" or "handle lines" for a committed save. Any
    // other line fails the test.
    std::istringstream in(Slurp(out));
    bool stopped = false;
    for (std::string line; std::getline(in, line);) {
      if (line == "stopped") {
        stopped = true;
        continue;
      }
      std::istringstream fields(line);
      int64_t h = 0;
      size_t lines = 0;
      ASSERT_TRUE(fields >> h >> lines) << line;
      reported[h] = lines;
    }
    // The writer must have announced the stop before it was killed.
    ASSERT_TRUE(stopped);
  }
  // Reopen the books as the next program would: every reported save is there with all its
  // lines, nothing else was committed, and the books check clean.
  auto services = NewServices();
  ASSERT_TRUE(services->OpenCompanyBySubdirectory("TESTORG"));
  // Each reported save has exactly the number of journal rows the writer printed for it.
  for (const auto& [h, lines] : reported)
    EXPECT_EQ(
        Books()
            .ScalarValue("SELECT count(*) FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h",
                         {{"h", Value(h)}})
            .AsInteger(),
        static_cast<int64_t>(lines))
        << h;
  // The distinct transactions of these two classes equal the reported saves, so the killed saves
  // left no transaction of those classes behind.
  EXPECT_EQ(Books()
                .ScalarValue("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" "
                             "WHERE \"Hkey_JournalClass\" IN (811000, 901000)")
                .AsInteger(),
            static_cast<int64_t>(reported.size()));
  // Each problem the books check finds becomes a separate failure naming its kind, transaction and
  // detail.
  const auto r = journal::CheckBooks(*services);
  for (const auto& p : r.problems)
    ADD_FAILURE() << p.kind << " " << p.transaction << " " << p.detail;
  // The command-line check must also agree that the books are clean.
  const CliResult check = CliRunner(DataRoot(), ConfigDir()).Run({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// Builds 1000 one-line CD transactions. Their dates cycle through 2026-02-01 to 2026-02-28 and
// their amounts are (i+1).(i%100); for example, i = 5 gives reference I5, date 2026-02-06 and
// amount 6.05.
TEST_F(Writers, ImportKilledMidwayStoresNothingAndASecondImportSkipsWhatTheFirstBroughtIn) {
  std::string text = "txn,date,class,reference,name,memo,control,side,account,amount,description\n";
  for (int i = 0; i < 1000; ++i)
    text += Sprintf("%d,2026-02-%02d,CD,I%d,,,01-100-1010,credit,02-100-6100,%d.%02d,\n", i,
                    1 + i % 28, i, 1 + i, i % 100);
  const auto file = DataRoot() / "big.csv";
  std::ofstream(file, std::ios::binary) << text;
  // The count before the killed import, to prove it stored nothing.
  const int64_t rowsBefore =
      Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  // The writer imports the file and stops before the fund balancing of its 600th save, where it is
  // killed.
  const auto out = DataRoot() / "import.out";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(JOURNAL_TEST_WRITER, JOURNAL_TEST_WRITER, "--data-root", DataRoot().c_str(), "--config",
            ConfigDir().c_str(), "--company", "TESTORG", "--import", file.c_str(), "--stop-at",
            "before-fund-balancing", "--stop-after", "600", nullptr);
    ::_exit(127);
  }
  KillWhenStopped(pid, out);
  // The first 600 transactions are not in the books either, so the import commits as a single
  // unit.
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger(), rowsBefore);
  CliRunner cli(DataRoot(), ConfigDir());
  EXPECT_EQ(cli.Run({"check"}).exitCode, 0);

  // Whole, then not again: the second run skips all of it, --allow-duplicates takes it.
  CliResult r = cli.Run({"import", "journal", file.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Imported 1000 transactions (2000 journal rows with fund balancing).\n");
  // Kept to show that the repeated import adds no rows.
  const int64_t rows = Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  // Running the same file again skips all 1000 transactions as already imported, and the row count
  // stays the same.
  r = cli.Run({"import", "journal", file.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Imported 0 transactions (0 journal rows with fund balancing).\n"
            "Skipped 1000 transactions already imported before (--allow-duplicates imports "
            "them).\n");
  EXPECT_EQ(Books().ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger(), rows);
  // --allow-duplicates imports the same 1000 transactions a second time.
  r = cli.Run({"import", "journal", file.string(), "--allow-duplicates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Imported 1000 transactions (2000 journal rows with fund balancing).\n");
}

// Two writers run at once with different seeds and 1000 saves each.
TEST_F(Writers, TwoWritersAtOnceLoseAndDuplicateNothing) {
  const pid_t a = StartWriter(*this, 1000, 11, DataRoot() / "a.out");
  const pid_t b = StartWriter(*this, 1000, 12, DataRoot() / "b.out");
  // Both are reaped before their output is read, so each file is complete.
  int statusA = 0, statusB = 0;
  ::waitpid(a, &statusA, 0);
  ::waitpid(b, &statusB, 0);
  const std::string outA = Slurp(DataRoot() / "a.out"), outB = Slurp(DataRoot() / "b.out");
  ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << outA;
  ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << outB;
  // std::stoll reads the leading integer of each line as a handle. The set drops duplicates, so a
  // size of 2000 means no handle was handed out twice.
  std::set<int64_t> handles;
  for (const std::string* out : {&outA, &outB}) {
    std::istringstream in(*out);
    for (std::string line; std::getline(in, line);) handles.insert(std::stoll(line));
  }
  EXPECT_EQ(handles.size(), 2000u);
  // The books hold exactly the 2000 transactions of these two classes, with none lost.
  EXPECT_EQ(Books()
                .ScalarValue("SELECT count(DISTINCT \"Key_Transaction\") FROM \"qxJournal_V1\" "
                             "WHERE \"Hkey_JournalClass\" IN (811000, 901000)")
                .AsInteger(),
            2000);
  const auto r = journal::CheckBooks(Services());
  EXPECT_EQ(r.transactions, 2000 + 200 * 2);  // every fifth is a reversing entry with its copy
  for (const auto& p : r.problems)
    ADD_FAILURE() << p.kind << " " << p.transaction << " " << p.detail;
}

}  // namespace
}  // namespace mb::test
