/*
 * Tests the command line's user accounts: the first user becomes an administrator and only a
 * password hash is kept, commands need a log-on once users exist and each needs its right label,
 * and grant, revoke and password changes apply to later runs. The fixture writes password files
 * into the runner's scratch directory when it is built, and As puts the log-on options ahead of a
 * command, so a test runs a command as a chosen user by naming that user and a password file.
 * AddUsers must run before any test that logs on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "store/database.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

namespace fs = std::filesystem;

// Reads a file's bytes in binary mode, so the scan below can search every stored file for the
// plain password.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class UserCli : public ::testing::Test {
 protected:
  // Three password files: one for the administrator, one for the second user and one matching no
  // user.
  UserCli() {
    Write("admin.pw", kAdminPassword);
    Write("clerk.pw", "clerk-pw-4417");
    Write("wrong.pw", "nope");
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(cli.Scratch(name)) << text << "\n";
  }
  // As passes the password only as a file path; the global log-on options come before the command
  // words.
  std::vector<std::string> As(const std::string& user, const std::string& pwFile,
                              std::vector<std::string> args) {
    std::vector<std::string> all{"--user", user, "--password-file", cli.Scratch(pwFile).string()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // pat (the first user, an administrator) and carol with labels N and O.
  void AddUsers() {
    // The first add needs no log-on because no user exists yet; the second must log on as that
    // administrator. An ASSERT failing here returns only from this helper, not from the calling
    // test.
    ASSERT_EQ(
        cli.Run({"user", "add", "pat", "--new-password-file", cli.Scratch("admin.pw").string()})
            .exitCode,
        0);
    ASSERT_EQ(cli.Run(As("pat", "admin.pw",
                         {"user", "add", "carol", "--rights", "NO", "--new-password-file",
                          cli.Scratch("clerk.pw").string()}))
                  .exitCode,
              0);
  }

  static constexpr const char* kAdminPassword = "Admin-Secret-90210";
  CliRunner cli;
};

TEST_F(UserCli, TheFirstUserIsAnAdministratorAndOnlyAHashIsStored) {
  ASSERT_EQ(cli.Run({"company", "create", "--name", "Hope House"}).exitCode, 0);  // before any user
  const CliResult r =
      cli.Run({"user", "add", "pat", "--new-password-file", cli.Scratch("admin.pw").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "UserId  UserName  Administrator\n1       pat       Yes\n");
  ASSERT_EQ(cli.Run(As("pat", "admin.pw", {"company", "list"})).exitCode, 0);
  {
    // The system database is opened directly: the stored value must start with the argon2id
    // prefix, and the one logon row matches the single command run with credentials.
    store::Database sys;
    sys.Open(cli.DataRoot(), store::kSystemFile);
    const std::string hash = sys.ScalarValue("SELECT \"PasswordHash\" FROM \"qxUsers\"").AsString();
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(sys.ScalarValue("SELECT COUNT(*) FROM \"qxLogons\"").AsInteger(), 1);
  }
  // No regular file under the data root or the settings directory may contain the plain
  // administrator password.
  for (const fs::path& dir : {cli.DataRoot(), cli.ConfigDir()}) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) {
        EXPECT_EQ(Slurp(e.path()).find(kAdminPassword), std::string::npos) << e.path();
      }
    }
  }
}

TEST_F(UserCli, CommandsNeedALogOnAndTheRightsThatCoverThem) {
  AddUsers();
  // Each case runs one command and expects its exit code and a message on standard error; a wrong
  // password and an unknown user get the same message, and a name differing only in case counts as
  // taken.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"company", "list"}, 1, "This data root has users: log on with --user NAME."},
      {As("pat", "wrong.pw", {"company", "list"}), 1, "The user name or password is not correct."},
      {As("nobody", "admin.pw", {"company", "list"}), 1,
       "The user name or password is not correct."},
      {As("carol", "clerk.pw", {"company", "create", "--name", "Second"}), 1,
       "User carol does not have the right '>' (Setup Wizard) that this command needs."},
      {As("carol", "clerk.pw", {"user", "list"}), 1,
       "Only a user with administrative rights can do this."},
      {As("carol", "clerk.pw", {"user", "grant", "carol", ">"}), 1,
       "Only a user with administrative rights can do this."},
      {As("carol", "clerk.pw",
          {"user", "passwd", "pat", "--new-password-file", cli.Scratch("clerk.pw").string()}),
       1, "Only a user with administrative rights can do this."},
      {As("pat", "admin.pw", {"user", "revoke", "pat", "--admin"}), 1,
       "At least one enabled user must keep administrative rights."},
      {As("pat", "admin.pw", {"user", "grant", "carol", "MK"}), 1, "'K' is not an access label."},
      {As("pat", "admin.pw",
          {"user", "add", "CAROL", "--new-password-file", cli.Scratch("clerk.pw").string()}),
       1, "A user named carol already exists."},
      {As("carol", "clerk.pw",
          {"post", "--class", "jeCDCHECK", "--date", "01/15/2026", "--control", "01-100-1010",
           "--side", "credit", "--line", "01-100-6100:10"}),
       1, "User carol does not have the right 'M' (Cash Disbursements) that this command needs."},
      {As("carol", "clerk.pw",
          {"segment", "add", "--level", "fund", "--number", "3", "--name", "X", "--short", "X"}),
       1, "User carol does not have the right 'D' (Chart of Accounts) that this command needs."},
      {As("carol", "clerk.pw", {"rebalance-funds"}), 1,
       "User carol does not have the right '^' (Rebalance Funds) that this command needs."},
      {As("carol", "clerk.pw", {"company", "list"}), 0, ""},
  };
  // An empty expected message always matches, so the last case checks only that the exit code is
  // 0.
  for (const auto& c : cases) {
    const CliResult r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Nothing was changed by the refusals.
  const CliResult list = cli.Run(As("pat", "admin.pw", {"user", "list", "--format", "csv"}));
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // The rows show both users as they were added: only the first is an administrator, and the
  // second still holds just the labels N and O.
  EXPECT_NE(list.out.find("\n2,carol,,,No,Yes,NO,,"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n1,pat,,,Yes,Yes,,,"), std::string::npos) << list.out;
  // Only the header prints: the refused create made no company.
  EXPECT_EQ(cli.Run(As("pat", "admin.pw", {"company", "list"})).out,
            "Handle  Company Name  SubDirectory  Books Closed Date\n");
}

TEST_F(UserCli, GrantRevokeAndPasswordChangesTakeEffect) {
  AddUsers();
  // Granting adds to the labels already held, so > and M join N and O.
  CliResult r = cli.Run(As("pat", "admin.pw", {"user", "grant", "carol", ">M"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "UserName  Administrator  Rights\ncarol     No             >MNO\n");
  r = cli.Run(As("carol", "clerk.pw", {"company", "create", "--name", "Second"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // all removes every label, leaving the Rights column empty.
  r = cli.Run(As("pat", "admin.pw", {"user", "revoke", "carol", "all"}));
  EXPECT_EQ(r.out, "UserName  Administrator  Rights\ncarol     No             \n");

  // carol changes her own password; the old one stops working.
  Write("new.pw", "carol-new-pw");
  // passwd without a user name changes the caller's own password and needs no administrator
  // rights.
  r = cli.Run(As("carol", "clerk.pw",
                 {"user", "passwd", "--new-password-file", cli.Scratch("new.pw").string()}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(cli.Run(As("carol", "clerk.pw", {"company", "list"})).exitCode, 1);
  EXPECT_EQ(cli.Run(As("carol", "new.pw", {"company", "list"})).exitCode, 0);
  // Help needs no log-on and names the right.
  r = cli.Run({"company", "create", "--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Rights: once users exist, the right '>' (Setup Wizard)."),
            std::string::npos);
}

}  // namespace
}  // namespace mb::test
