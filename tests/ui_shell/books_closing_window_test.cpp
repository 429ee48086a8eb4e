// "Boo&ks Closing" from the Activities menu: refused while a child window is open; with none
// it opens modally, starts one month after the last close and closes as of the month end.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QMdiArea>
#include <QPushButton>

#include "ui/banking/books_closing_window.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

class BooksClosingWindow : public WindowFixture, public ::testing::Test {};

TEST_F(BooksClosingWindow, RefusedWithAChildOpenThenClosesTheMonth) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke("JobsToDo1");
  ASSERT_FALSE(w.Workspace()->subWindowList().isEmpty());
  Prompts().Clear();
  w.Invoke("BooksClosing1");
  EXPECT_TRUE(Prompts().Saw(ui::kCloseFormsFirst));

  w.Workspace()->closeAllSubWindows();
  QApplication::processEvents();
  ASSERT_TRUE(w.Workspace()->subWindowList().isEmpty());
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ui::TfrmBooksClosing*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->CloseAsOf()->date(), QDate(2026, 1, 31));
    SaveScreenshot(*dialog, "books_closing.png");
    dialog->CloseAsOf()->setDate(QDate(2026, 6, 10));
    Prompts().AnswerYes();  // "Are you sure you want to close the books?"
    dialog->CloseBooksButton()->click();
    EXPECT_FALSE(dialog->isVisible());
  });
  w.Invoke("BooksClosing1");
  EXPECT_TRUE(shown);
  EXPECT_EQ(Services().PostingLockDate(), Date::Ymd(2026, 6, 30));
}

}  // namespace
}  // namespace mb::test
