// "Setup &Wizard" from the File menu: when the wizard ends, the main window goes on with
// the company open (only a first start without any company may end the program).
#include <gtest/gtest.h>

#include <QPushButton>

#include "ui/company/company_wizard_window.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

class SetupWizardCommand : public WindowFixture, public ::testing::Test {};

TEST_F(SetupWizardCommand, CancellingReturnsToTheMainWindow) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  const QString caption = w.windowTitle();
  const int64_t company = Services().CompanyHandle();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* wizard = qobject_cast<ui::TfrmCompanyWizard*>(QApplication::activeModalWidget());
    ASSERT_NE(wizard, nullptr);
    shown = true;
    Prompts().AnswerYes();  // "Are you sure you want to quit now?"
    wizard->CancelButton()->click();
  });
  w.Invoke("NewCompany1");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(w.QuitRequested());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Services().CompanyHandle(), company);
  EXPECT_TRUE(Services().CompanyOpen());
  EXPECT_EQ(w.windowTitle(), caption);
}

}  // namespace
}  // namespace mb::test
