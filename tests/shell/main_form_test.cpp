/*
 * Tests the main window's rules through a FakeFrame that records everything MainForm pushes to it.
 * Security reads users from the system database, SecurityAdmin adds them, and a FakeLogon answers
 * log-on dialogs from a script. The tests cover closing with child windows open, rights reaching
 * the menu plan, the debug supervisor log-on driven by settings, and choosing a company on first
 * showing and on change.
 */
#include <gtest/gtest.h>

#include "fake_logon.h"
#include "shell/main_form.h"
#include "shell/security_admin.h"
#include "support/company_fixture.h"

namespace mb::test {
namespace {

using shell::MainForm;

// The window as the rules see it.
class FakeFrame : public shell::MainFrame {
 public:
  int ChildWindowCount() const override { return children; }
  void CloseChildWindows() override { children = 0; }
  bool HasCommand(std::string_view) const override { return true; }
  void ApplyAccessPlan(const shell::AccessPlan& p) override { plan = p; }
  void ShowUserName(std::string_view n) override { userName = std::string(n); }
  void ShowDebugMenu(bool v) override { debugMenu = v; }
  void SetCaption(std::string_view c) override { caption = std::string(c); }
  void ShowMaximised() override { shown = true; }

  int children = 0;
  shell::AccessPlan plan;
  std::string userName, caption;
  bool debugMenu = false, shown = false;
};

class MainFormTest : public ::testing::Test {
 protected:
  // The lambda fetches the system database each time it is called. Members are built in
  // declaration order, so fx exists before security and form. The commands are added in the body,
  // after form is built and before any test uses it.
  MainFormTest()
      : security([this]() -> store::Database& { return fx.Services().SystemDb(); }, fx.Prompts(),
                 "test"),
        form(fx.Services(), security, commands, frame) {
    commands.Add({.id = "CompanyInformation1", .menu = "&File", .caption = "Company &Information"});
    commands.Add(
        {.id = "CashDisbursements1", .menu = "&Transactions", .caption = "Cash &Disbursements "});
    commands.Add({.id = "Exit1", .menu = "&File", .caption = "E&xit"});
  }
  void AddUsers() {
    shell::SecurityAdmin admin(security.Store(), fx.Prompts(), -1, true, /*minPasswordLength=*/1);
    admin.AddUser({.name = "alice", .password = "alice-pw", .administrator = true});
    // bob holds only '?', so he may see Company Information but not Cash Disbursements, which
    // needs 'M'; alice has administrative rights.
    admin.AddUser({.name = "bob", .password = "bob-pass", .labels = "?"});
  }
  void SetDebugFlag() {
    fx.GetRegistry().WriteBool(reg::kAccountingKey, "DebugOptions", "DebugFlag", true);
  }

  CompanyFixture fx;
  shell::Security security;
  shell::CommandMap commands;
  FakeFrame frame;
  MainForm form;
};

TEST_F(MainFormTest, ClosingAsksOnlyWhenChildWindowsAreOpen) {
  EXPECT_TRUE(form.MayClose());
  EXPECT_TRUE(form.CloseAllChildWindows());
  EXPECT_TRUE(fx.Prompts().Entries().empty());

  // With two children open, each call asks once and No leaves them open. The third call with Yes
  // closes them all.
  frame.children = 2;
  fx.Prompts().AnswerNo().AnswerNo();
  EXPECT_FALSE(form.MayClose());
  EXPECT_FALSE(form.CloseAllChildWindows());
  EXPECT_EQ(frame.children, 2);
  EXPECT_EQ(
      fx.Prompts().Texts(),
      (std::vector<std::string>{"Are you sure you want to exit?",
                                "All open windows will be cancelled.  Do you wish to continue?"}));
  fx.Prompts().AnswerYes();
  EXPECT_TRUE(form.CloseAllChildWindows());
  EXPECT_EQ(frame.children, 0);
}

TEST_F(MainFormTest, TheUsersRightsReachTheMenuTheStatusBarAndThePostings) {
  AddUsers();
  FakeLogon bob;
  bob.Then("bob", "bob-pass");
  ASSERT_TRUE(form.LogOnAtStart(bob));
  form.ApplyAccess();
  EXPECT_EQ(frame.userName, "bob");
  EXPECT_EQ(fx.Services().UserId(), UserHandle(security.Current().id));
  EXPECT_TRUE(frame.plan.Find("CompanyInformation1")->visible);
  EXPECT_FALSE(frame.plan.Find("CashDisbursements1")->visible);
  EXPECT_FALSE(form.MayRun(*commands.Find("CashDisbursements1")));
  EXPECT_TRUE(form.MayRun(*commands.Find("Exit1")));
  EXPECT_FALSE(frame.debugMenu);

  // Logging on as another user applies the new rights; with a child open it asks first.
  frame.children = 1;
  FakeLogon alice;
  alice.Then("alice", "alice-pw");
  fx.Prompts().AnswerNo();
  // Answering No to closing the open child means the log-on dialog is never shown.
  EXPECT_FALSE(form.LogOn(alice));
  EXPECT_EQ(alice.logonDialogs, 0);
  fx.Prompts().AnswerYes();
  ASSERT_TRUE(form.LogOn(alice));
  EXPECT_EQ(frame.children, 0);
  EXPECT_EQ(frame.userName, "alice");
  EXPECT_TRUE(frame.plan.Find("CashDisbursements1")->visible);
  EXPECT_TRUE(form.IsUnrestricted());

  // A failed log-on keeps alice and re-applies her rights.
  FakeLogon wrong;
  wrong.Then("bob", "x");
  // The plan is cleared first, so its reappearance proves a failed log-on applies alice's rights
  // again. The single wrong try leaves the queue empty, which cancels.
  frame.plan = {};
  EXPECT_FALSE(form.LogOn(wrong));
  EXPECT_EQ(frame.userName, "alice");
  EXPECT_TRUE(frame.plan.Find("CashDisbursements1")->visible);

  // Closing the window logs off and resets the services' user to -1.
  form.Closed();
  EXPECT_FALSE(security.LoggedOn());
  EXPECT_EQ(fx.Services().UserId(), UserHandle(-1));
}

// With the debug flag set, the supervisor is logged on from the stored settings without any
// dialog. The window shows "DebugMode", the user id becomes 999999 and the debug menu appears.
TEST_F(MainFormTest, DebugModeLogsOnAsTheSupervisorFromTheSettings) {
  shell::SecurityAdmin admin(security.Store(), fx.Prompts(), -1, true, /*minPasswordLength=*/1);
  admin.AddUser({.name = "supervisor", .password = "kq7", .administrator = true});
  SetDebugFlag();
  FakeLogon none;
  ASSERT_TRUE(form.LogOnAtStart(none));
  EXPECT_EQ(none.logonDialogs, 0);
  EXPECT_TRUE(form.DebugMode());
  form.ApplyAccess();
  EXPECT_EQ(frame.userName, "DebugMode");
  EXPECT_EQ(fx.Services().UserId(), UserHandle(999999));
  EXPECT_TRUE(frame.debugMenu);

  // The password is a setting: a changed one is what the supervisor log-on uses.
  fx.GetRegistry().WriteString(reg::kAccountingKey, "DebugOptions", "SupervisorPassword", "other");
  FakeLogon sup;
  sup.Then("supervisor", "kq7");
  ASSERT_TRUE(form.LogOnAtStart(sup));
  EXPECT_EQ(fx.Prompts().Texts(),
            std::vector<std::string>{"There is a problem with the security files."});
  EXPECT_FALSE(form.DebugMode());
}

TEST_F(MainFormTest, DebugModeNeedsASupervisorWithAdministrativeRights) {
  AddUsers();
  shell::SecurityAdmin admin(security.Store(), fx.Prompts(), -1, true, /*minPasswordLength=*/1);
  // Without administrative rights the supervisor cannot start debug mode either; after the same
  // message bob logs on through the dialog with his own rights.
  admin.AddUser({.name = "supervisor", .password = "kq7"});  // no administrative rights
  SetDebugFlag();
  FakeLogon bob;
  bob.Then("bob", "bob-pass");
  ASSERT_TRUE(form.LogOnAtStart(bob));
  EXPECT_EQ(fx.Prompts().Texts(),
            std::vector<std::string>{"There is a problem with the security files."});
  EXPECT_FALSE(form.DebugMode());
  EXPECT_FALSE(form.IsUnrestricted());
  form.ApplyAccess();
  EXPECT_EQ(frame.userName, "bob");
  EXPECT_FALSE(frame.debugMenu);
}

TEST_F(MainFormTest, ACancelledLogOnEndsTheProgram) {
  AddUsers();
  // An empty script cancels the first dialog, so LogOnAtStart fails and no one is logged on.
  FakeLogon cancel;
  EXPECT_FALSE(form.LogOnAtStart(cancel));
  EXPECT_FALSE(security.LoggedOn());
}

TEST_F(MainFormTest, FirstShowingOpensTheOnlyCompanyWithoutAsking) {
  fx.Create("Hope House");
  fx.Services().CloseCompany();
  int asked = 0;
  // Counts calls to the chooser to prove that a single company is opened without asking.
  fx.Services().chooseCompany = [&](const auto&) -> std::optional<int64_t> {
    ++asked;
    return std::nullopt;
  };
  AddUsers();
  ASSERT_TRUE(security.LogOn("alice", "alice-pw") == shell::LogonResult::Ok);
  ASSERT_TRUE(form.FirstShowing());
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(fx.Services().CompanyOpen());
  EXPECT_EQ(frame.caption, "Mirabook Accounting - Hope House");
  EXPECT_TRUE(frame.shown);
}

TEST_F(MainFormTest, FirstShowingWithSeveralCompaniesLetsTheUserChoose) {
  fx.Create("Hope House");
  const int64_t second = fx.Create("River Trust");
  fx.Services().CloseCompany();
  std::vector<std::string> offered;
  std::optional<int64_t> answer = second;
  // The chooser sees the companies in the listed order and returns whatever answer currently
  // holds.
  fx.Services().chooseCompany = [&](const auto& list) {
    for (const auto& c : list) offered.push_back(c.name);
    return answer;
  };
  ASSERT_TRUE(form.FirstShowing());
  EXPECT_EQ(offered, (std::vector<std::string>{"Hope House", "River Trust"}));
  EXPECT_EQ(frame.caption, "Mirabook Accounting - River Trust");

  // Change Company with a child open asks first; cancelling the choice keeps the company.
  frame.children = 1;
  fx.Prompts().AnswerYes();
  answer = std::nullopt;
  // A chooser answering nullopt keeps the current company and returns false, after Yes has already
  // been given to the child-window question.
  EXPECT_FALSE(form.ChangeCompany());
  EXPECT_EQ(fx.Services().CompanyName(), "River Trust");
  answer = fx.Services().ListCompanies().front().handle;
  EXPECT_TRUE(form.ChangeCompany());
  EXPECT_EQ(frame.caption, "Mirabook Accounting - Hope House");

  // Cancelling the first choice ends the program.
  fx.Services().CloseCompany();
  answer = std::nullopt;
  frame.shown = false;
  // With no company open, cancelling the choice fails the first showing and the window is never
  // shown.
  EXPECT_FALSE(form.FirstShowing());
  EXPECT_FALSE(frame.shown);
}

TEST_F(MainFormTest, WithoutACompanyTheUserIsToldHowToCreateOne) {
  // With no company at all, the form tells the user how to create one and does not show the
  // window.
  EXPECT_FALSE(form.FirstShowing());
  EXPECT_EQ(fx.Prompts().LastText(), std::string(shell::kNoCompanyMessage));
  EXPECT_FALSE(frame.shown);
}

}  // namespace
}  // namespace mb::test
