/*
 * Exercises the log-on layer and its administration. A Security object reaches the system database
 * through a callback, records each log-on under a program name and shows refusals through the
 * fixture's scripted prompts. SecurityAdmin writes users and groups to the same store, acting as a
 * given user id with an administrator flag, and every refused change must leave a message and
 * write nothing. The tests cover password hashing, log-on counting and remembering, disabled
 * users, rights merged from groups and the three-try dialog. They also cover creating the first
 * administrator, an unreachable database and the configurable least password length.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_logon.h"
#include "shell/security.h"
#include "shell/security_admin.h"
#include "support/company_fixture.h"

namespace mb::test {
namespace {

using shell::LogonResult;

// A distinctive password, so a byte search of every data and settings file can show whether it was
// ever written in clear.
constexpr const char* kSecret = "Tr0ub4dor-zebra-9981";

class SecurityTest : public ::testing::Test {
 protected:
  // The database comes through a lambda rather than a reference, so a test can supply one that
  // throws. The lambda captures this; fx is declared before security, so it is built first.
  SecurityTest()
      : security([this]() -> store::Database& { return fx.Services().SystemDb(); }, fx.Prompts(),
                 "test") {}

  // An administrator "alice" (kSecret) and a clerk "bob" with label M.
  void AddUsers() {
    // An acting id of -1 with the administrator flag lets users be added before anyone has logged
    // on; -1 is also the id Current() reports when nobody is logged on.
    shell::SecurityAdmin admin(security.Store(), fx.Prompts(), -1, true);
    // AddUser returns an optional id that is empty when the add is refused, as the refused-changes
    // cases check with has_value.
    aliceId = *admin.AddUser({.name = "alice", .password = kSecret, .administrator = true});
    bobId = *admin.AddUser({.name = "bob", .password = "bob-password", .labels = "M"});
  }

  CompanyFixture fx;
  shell::Security security;
  // Set by AddUsers; they stay 0 in tests that do not call it.
  int64_t aliceId = 0, bobId = 0;
};

// Reads the whole file as raw bytes, so the password search also covers binary database pages.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(SecurityTest, PasswordsAreStoredOnlyAsArgon2idHashes) {
  AddUsers();
  Registry registry(fx.ConfigDir());
  // With the registry attached, a successful log-on writes the last user name into the settings,
  // so the scan below covers that too.
  security.RememberLastUserIn(registry);
  ASSERT_EQ(security.LogOn("alice", kSecret), LogonResult::Ok);
  const std::string hash = security.Store().PasswordHash(aliceId);
  // rfind with position 0 matches only at the start, so this checks that the hash begins with the
  // argon2id marker.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  // Neither the database (with its write-ahead log) nor the settings hold the password.
  fx.Services().SystemDb().Flush();
  int files = 0;
  for (const auto& dir : {fx.DataRoot(), fx.ConfigDir()}) {
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(Slurp(e.path()).find(kSecret), std::string::npos) << e.path();
    }
  }
  // Guards against a pass with nothing checked: if neither directory held a file, no search would
  // have run.
  EXPECT_GT(files, 0);
}

TEST_F(SecurityTest, LogOnChecksThePasswordAndRecordsEachLogOn) {
  AddUsers();
  // A wrong password and an unknown name give the same Refused result, and neither logs anyone on.
  EXPECT_EQ(security.LogOn("alice", "wrong"), LogonResult::Refused);
  EXPECT_EQ(security.LogOn("nobody", kSecret), LogonResult::Refused);
  EXPECT_FALSE(security.LoggedOn());
  EXPECT_EQ(security.Current().id, -1);

  // Names match without regard to case, and Current() reports the stored spelling rather than the
  // typed one.
  ASSERT_EQ(security.LogOn("ALICE", kSecret), LogonResult::Ok);
  EXPECT_EQ(security.Current().id, aliceId);
  EXPECT_EQ(security.Current().name, "alice");
  EXPECT_TRUE(security.Current().lastAccess.IsEmpty());  // first time
  // Current() holds the access before this log-on, while the stored record already holds this one.
  // On a first log-on, Current() is empty but the record has a time and a count of 1.
  auto alice = *security.Store().UserById(aliceId);
  EXPECT_EQ(alice.accessCount, 1);
  EXPECT_FALSE(alice.lastAccess.IsEmpty());

  ASSERT_EQ(security.LogOn("alice", kSecret), LogonResult::Ok);
  EXPECT_EQ(security.Current().lastAccess, alice.lastAccess);  // the previous access
  EXPECT_EQ(security.Store().UserById(aliceId)->accessCount, 2);
  // Each successful log-on adds one record, stamped with the program name passed to the
  // constructor.
  const auto logons = security.Store().Logons(aliceId);
  ASSERT_EQ(logons.size(), 2u);
  EXPECT_EQ(logons[0].program, "test");
  EXPECT_FALSE(logons[0].when.IsEmpty());

  // A refused log-on leaves whoever was logged on.
  EXPECT_EQ(security.LogOn("bob", "wrong"), LogonResult::Refused);
  EXPECT_EQ(security.Current().name, "alice");
  // Logging off resets Current() to the empty user with id -1.
  security.LogOff();
  EXPECT_EQ(security.Current().id, -1);
  EXPECT_TRUE(security.Current().name.empty());
}

TEST_F(SecurityTest, TheNextStartOffersTheLastUserWhoLoggedOn) {
  AddUsers();
  Registry registry(fx.ConfigDir());
  security.RememberLastUserIn(registry);
  // Nothing is offered before any log-on has been remembered.
  EXPECT_TRUE(security.LastUserName().empty());
  ASSERT_EQ(security.LogOn("BOB", "bob-password"), LogonResult::Ok);
  EXPECT_EQ(security.LogOn("alice", "wrong"), LogonResult::Refused);  // not remembered

  // A second Security over the same database and settings folder stands for the program's next
  // start.
  shell::Security next([this]() -> store::Database& { return fx.Services().SystemDb(); },
                       fx.Prompts(), "test");
  Registry settings(fx.ConfigDir());
  next.RememberLastUserIn(settings);
  FakeLogon logon;
  // FakeLogon replays queued name and password pairs and records the name the dialog offered.
  logon.Then("bob", "bob-password");
  EXPECT_TRUE(next.LogOnWithDialog(logon));
  EXPECT_EQ(logon.offeredName, "bob");
}

TEST_F(SecurityTest, ADisabledUserIsToldSoOnlyWithTheRightPassword) {
  AddUsers();
  // The clerk is disabled by updating the stored record directly.
  auto bob = *security.Store().UserById(bobId);
  bob.enabled = false;
  security.Store().UpdateUser(bob);
  // Disabled is reported only after the password matches; with a wrong password the result stays
  // Refused, as for any other failure.
  EXPECT_EQ(security.LogOn("bob", "wrong"), LogonResult::Refused);
  EXPECT_EQ(security.LogOn("bob", "bob-password"), LogonResult::Disabled);
  EXPECT_FALSE(security.LoggedOn());
  // A disabled log-on is not counted as an access.
  EXPECT_EQ(security.Store().UserById(bobId)->accessCount, 0);
}

TEST_F(SecurityTest, RightsComeFromTheUserAndTheirGroups) {
  AddUsers();
  shell::SecurityAdmin admin(security.Store(), fx.Prompts(), aliceId, true);
  // AddGroup returns an optional group handle, empty when refused.
  const auto clerks = admin.AddGroup({.name = "Clerks", .labels = "LQ"});
  ASSERT_TRUE(clerks);
  ASSERT_TRUE(admin.SetGroupsOfUser(bobId, {*clerks}));
  ASSERT_EQ(security.LogOn("bob", "bob-password"), LogonResult::Ok);
  // The user's own label M and the group's LQ are merged in label order, giving LMQ.
  EXPECT_EQ(security.Current().labels, "LMQ");
  for (char l : std::string("LMQ")) EXPECT_TRUE(security.MayUse(l)) << l;
  for (char l : std::string("?@DN")) EXPECT_FALSE(security.MayUse(l)) << l;
  ASSERT_EQ(security.LogOn("alice", kSecret), LogonResult::Ok);
  EXPECT_TRUE(security.MayUse('@'));  // administrators may use every label
}

TEST_F(SecurityTest, TheDialogAllowsThreeTriesAndTellsEachRefusal) {
  AddUsers();
  FakeLogon wrongThrice;
  // Four answers are queued, but the dialog gives up after the third refusal, so the correct
  // fourth is never read.
  wrongThrice.Then("alice", "a").Then("alice", "b").Then("alice", "c").Then("alice", kSecret);
  EXPECT_FALSE(security.LogOnWithDialog(wrongThrice));
  EXPECT_EQ(wrongThrice.Pending(), 1u);
  // One refusal message for each failed try.
  EXPECT_EQ(fx.Prompts().Texts(), std::vector<std::string>(3, std::string(shell::kLogonRefused)));
  fx.Prompts().Clear();

  FakeLogon secondTry;
  secondTry.Then("alice", "a").Then("alice", kSecret);
  EXPECT_TRUE(security.LogOnWithDialog(secondTry));
  EXPECT_EQ(security.Current().name, "alice");
  EXPECT_EQ(fx.Prompts().Texts(), std::vector<std::string>{std::string(shell::kLogonRefused)});
}

TEST_F(SecurityTest, TheFirstStartAsksForTheFirstAdministrator) {
  FakeLogon first;
  // The first-administrator dialog refuses an empty name, then an empty password, then a too-short
  // password, each with its own message, before the fourth answer succeeds.
  first.Then("", "x").Then("Pat", "").Then("Pat", "a").Then("Pat", "pat-password");
  ASSERT_TRUE(security.LogOnWithDialog(first));
  // With no user in the store, the first-administrator dialog is shown instead of the normal
  // log-on dialog.
  EXPECT_EQ(first.firstAdminDialogs, 1);
  EXPECT_EQ(first.logonDialogs, 0);
  EXPECT_EQ(fx.Prompts().Texts(),
            (std::vector<std::string>{"You must enter a user name.", "You must enter a password.",
                                      "A password must have at least 8 characters."}));
  EXPECT_EQ(security.Current().name, "Pat");
  EXPECT_TRUE(security.Current().administrator);
  // Only while no user exists.
  EXPECT_FALSE(security.CreateFirstAdministrator("Eve", "eve-password"));
  EXPECT_EQ(security.Store().Users().size(), 1u);
}

TEST_F(SecurityTest, UnusableSecurityFilesFailTheLogOn) {
  // A database callback that throws stands for security files that cannot be opened.
  shell::Security broken([]() -> store::Database& { throw Error("disk gone"); }, fx.Prompts(),
                         "test");
  FakeLogon any;
  any.Then("alice", kSecret);
  EXPECT_FALSE(broken.LogOnWithDialog(any));
  EXPECT_EQ(fx.Prompts().Texts(), std::vector<std::string>{"Unable to Access Security Files"});
  // The message is shown as an error rather than an ordinary prompt.
  EXPECT_EQ(fx.Prompts().Entries()[0].kind, ScriptedPrompts::Kind::Error);
  // The plain log-on reports the same condition as its own result, not as Refused.
  EXPECT_EQ(broken.LogOn("alice", kSecret), LogonResult::NoSecurityFiles);
}

TEST_F(SecurityTest, RefusedChangesAreToldAndWriteNothing) {
  AddUsers();
  shell::SecurityAdmin asAdmin(security.Store(), fx.Prompts(), aliceId, true);
  // The same store, seen by an administrator and by a clerk acting as themselves without
  // administrator rights.
  shell::SecurityAdmin asBob(security.Store(), fx.Prompts(), bobId, false);
  // A copy of the only administrator with enabled cleared, used to try to disable them.
  auto disabledAlice = *security.Store().UserById(aliceId);
  disabledAlice.enabled = false;
  // Each case runs a change that must be refused and names the last message it must leave. The
  // duplicate check trims the name and ignores case, so " BOB " collides with the stored "bob",
  // whose spelling the message quotes.
  struct Case {
    std::string what;
    std::function<bool()> run;
    std::string message;
  } cases[] = {
      {"clerk adds", [&] { return asBob.AddUser({.name = "carol", .password = "x"}).has_value(); },
       std::string(shell::kAdminOnly)},
      {"clerk grants", [&] { return asBob.Grant(bobId, "D", false); },
       std::string(shell::kAdminOnly)},
      {"clerk sets another's password", [&] { return asBob.ChangePassword(aliceId, "new"); },
       std::string(shell::kAdminOnly)},
      {"duplicate name",
       [&] { return asAdmin.AddUser({.name = " BOB ", .password = "x"}).has_value(); },
       "A user named bob already exists."},
      {"no password", [&] { return asAdmin.AddUser({.name = "carol"}).has_value(); },
       "You must enter a password."},
      {"short password",
       [&] { return asAdmin.AddUser({.name = "carol", .password = "1234567"}).has_value(); },
       "A password must have at least 8 characters."},
      {"short new password",
       [&] {
         return asAdmin.ChangePassword(bobId,
                                       "ab\xC3\xA9"
                                       "defg");
       },
       "A password must have at least 8 characters."},  // 7 characters in 8 bytes
      {"long name",
       [&] { return asAdmin.AddUser({.name = std::string(31, 'n'), .password = "x"}).has_value(); },
       "A user name can have at most 30 characters."},
      {"bad label", [&] { return asAdmin.Grant(bobId, "MK", false); },
       "'K' is not an access label. The labels are >?@ADEFGHILMNOPQRSVWXYZ[\\]^."},
      {"last administrator revoked", [&] { return asAdmin.Revoke(aliceId, "", true); },
       std::string(shell::kLastAdministrator)},
      {"last administrator disabled", [&] { return asAdmin.UpdateUser(disabledAlice); },
       std::string(shell::kLastAdministrator)},
      {"own account deleted", [&] { return asAdmin.DeleteUser(aliceId); },
       "You cannot delete the user you are logged on as."},
      {"duplicate group",
       [&] { return asAdmin.AddGroup({.name = "x"}) && asAdmin.AddGroup({.name = "X"}); },
       "A group named X already exists."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Users, group count and the administrator's hash are read before each case and compared after
    // it, to show the refusal wrote nothing.
    const auto usersBefore = security.Store().Users();
    const auto groupsBefore = security.Store().Groups().size();
    const auto hashBefore = security.Store().PasswordHash(aliceId);
    // Cleared so LastText reflects only this case.
    fx.Prompts().Clear();
    EXPECT_FALSE(c.run());
    EXPECT_EQ(fx.Prompts().LastText(), c.message);
    const auto usersAfter = security.Store().Users();
    ASSERT_EQ(usersAfter.size(), usersBefore.size());
    // Compared index by index, which assumes Users() returns the same order on both reads.
    for (size_t i = 0; i < usersAfter.size(); ++i) {
      EXPECT_EQ(usersAfter[i].labels, usersBefore[i].labels);
      EXPECT_EQ(usersAfter[i].administrator, usersBefore[i].administrator);
      EXPECT_EQ(usersAfter[i].enabled, usersBefore[i].enabled);
    }
    EXPECT_LE(security.Store().Groups().size(), groupsBefore + 1);  // the first "x" may stay
    EXPECT_EQ(security.Store().PasswordHash(aliceId), hashBefore);
  }
  // A user may change their own password.
  EXPECT_TRUE(asBob.ChangePassword(bobId, "bob-new-password"));
  // The new password works at once for a fresh log-on.
  EXPECT_EQ(security.LogOn("bob", "bob-new-password"), LogonResult::Ok);
}

TEST_F(SecurityTest, TheLeastPasswordLengthIsASetting) {
  Registry registry(fx.ConfigDir());
  // Written before the registry is attached, which is when this test expects Security to pick up
  // the setting.
  registry.WriteInteger(reg::kAccountingKey, "Security", "MinPasswordLength", 12);
  security.RememberLastUserIn(registry);
  EXPECT_EQ(security.MinPasswordLength(), 12);
  // Eleven characters fail against the setting of 12 and leave no user behind; twelve then pass.
  EXPECT_FALSE(security.CreateFirstAdministrator("Pat", "eleven-char"));
  EXPECT_EQ(fx.Prompts().LastText(), "A password must have at least 12 characters.");
  EXPECT_FALSE(security.AnyUser());
  EXPECT_TRUE(security.CreateFirstAdministrator("Pat", "twelve-chars"));
}

}  // namespace
}  // namespace mb::test
