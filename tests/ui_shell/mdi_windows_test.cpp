// The main window's workspace with several children: a child opened next to a maximised
// preview, the action panel following the active child, the preview refitting its page
// width when cascaded or resized, and the window titles the desktop shows.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>

#include "reports/chart_reports.h"
#include "ui/reports/report_preview.h"
#include "window_fixture.h"

namespace mb::test {
namespace {

// A command whose screen chose its own size, as the report launchers do.
void AddSizedScreen(ui::CommandRegistry& r) {
  r.Add({.id = "SizedScreen1",
         .menu = std::string(shell::kMenuTransactions),
         .caption = "&Sized Screen",
         .task = "Sized Screen"},
        [](ui::TfrmMirabookMain& w) {
          w.OpenChild(QStringLiteral("SizedScreen1"), [] {
            auto* screen = new QLabel(QStringLiteral("checks"));
            screen->setWindowTitle(QStringLiteral("Sized Screen"));
            screen->resize(420, 260);
            return screen;
          });
        });
}

class MdiWindowsTest : public WindowFixture, public ::testing::Test {
 protected:
  ui::TfrmReportPreview* Preview(ui::TfrmMirabookMain& w) {
    ui::TfrmReportPreview* p =
        ui::ShowReportPreview(&w, reports::ChartOfAccountsReport(Services()), Prompts());
    QApplication::processEvents();
    return p;
  }
  static QMdiSubWindow* SubOf(QWidget* screen) {
    return qobject_cast<QMdiSubWindow*>(screen->parentWidget());
  }
  // The page of a page-width preview spans its view, less the margins.
  static void ExpectPageWidth(ui::TfrmReportPreview* p) {
    const int view = p->findChild<QScrollArea*>()->viewport()->width();
    EXPECT_NEAR(p->PixelsPerMm() * p->Layout().widthMm, view - 24, 2.0)
        << "view " << view << " px, window " << p->width() << " px";
  }
};

TEST_F(MdiWindowsTest, AChildOpenedNextToAMaximisedPreviewFillsTheWorkspace) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw", AddSizedScreen);
  ui::TfrmReportPreview* preview = Preview(w);
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(SubOf(preview)->isMaximized());

  w.Invoke("SizedScreen1");
  QApplication::processEvents();
  QMdiSubWindow* checks = w.FindChild(QStringLiteral("SizedScreen1"));
  ASSERT_NE(checks, nullptr);
  EXPECT_TRUE(checks->isMaximized());
  EXPECT_EQ(checks->size(), w.Workspace()->viewport()->size());
  // Restored, it takes the size the screen chose.
  checks->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(checks->widget()->size(), QSize(420, 260));
}

TEST_F(MdiWindowsTest, PageWidthRefitsWhenThePreviewIsCascadedOrResized) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw", AddSizedScreen);
  w.Invoke("ChartofAccounts1");
  ui::TfrmReportPreview* preview = Preview(w);
  ASSERT_NE(preview, nullptr);
  ExpectPageWidth(preview);

  w.Invoke("Cascade1");
  QApplication::processEvents();
  ASSERT_FALSE(SubOf(preview)->isMaximized());
  // Cascaded, the preview stays inside the workspace, its page as wide as its view.
  EXPECT_LE(SubOf(preview)->geometry().right(), w.Workspace()->viewport()->width());
  ExpectPageWidth(preview);
  EXPECT_TRUE(SaveScreenshot(w, "preview_cascaded.png"));

  SubOf(preview)->resize(520, 400);
  QApplication::processEvents();
  ExpectPageWidth(preview);
  SubOf(preview)->resize(900, 600);
  QApplication::processEvents();
  ExpectPageWidth(preview);
}

TEST_F(MdiWindowsTest, TheActionPanelFollowsTheActiveChild) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw", AddSizedScreen);
  const QString caption = QStringLiteral("Mirabook Accounting");
  w.Invoke("ChartofAccounts1");
  QMdiSubWindow* chart = w.Workspace()->activeSubWindow();
  ASSERT_NE(chart, nullptr);
  // A preview opened from the chart carries on the chart's task.
  ui::TfrmReportPreview* preview = Preview(w);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(w.ActionPanelText(), caption + " - Chart of Accounts");
  w.Invoke("SizedScreen1");
  EXPECT_EQ(w.ActionPanelText(), caption + " - Sized Screen");
  // A command without a window of its own gives the panel back to the active child.
  w.Invoke("Cascade1");
  EXPECT_EQ(w.ActionPanelText(), caption + " - Sized Screen");

  w.Workspace()->setActiveSubWindow(chart);
  EXPECT_EQ(w.ActionPanelText(), caption + " - Chart of Accounts");
  w.Workspace()->setActiveSubWindow(w.FindChild(QStringLiteral("SizedScreen1")));
  w.FindChild(QStringLiteral("SizedScreen1"))->close();
  QApplication::processEvents();
  EXPECT_EQ(w.ActionPanelText(), caption + " - Chart of Accounts");
  w.Workspace()->closeAllSubWindows();
  QApplication::processEvents();
  EXPECT_EQ(w.ActionPanelText(), caption);
}

// The window system appends the application's display name to a top-level title that does
// not already end with it; the main window's caption names the program itself.
TEST_F(MdiWindowsTest, TitlesNameTheProgramOnce) {
  ui::NameApplication();
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  const QString display = QGuiApplication::applicationDisplayName();
  const QString title = w.windowTitle();
  const QString shown = display.isEmpty() || title.endsWith(display)
                            ? title
                            : title + QString::fromUtf8(" \u2014 ") + display;
  EXPECT_EQ(shown, QStringLiteral("Mirabook Accounting - Test Org"));
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Mirabook"));
}

}  // namespace
}  // namespace mb::test

namespace mb::test {
namespace {

class PrinterSetupTest : public WindowFixture, public ::testing::Test {};

// "Printer Setup" chooses a printer for later; its button does not promise to print.
TEST_F(PrinterSetupTest, TheButtonSaysWhatItDoes) {
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  QStringList buttons;
  QString title;
  QTimer::singleShot(50, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    title = modal->windowTitle();
    for (QDialogButtonBox* box : modal->findChildren<QDialogButtonBox*>())
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
  });
  w.Invoke("PrinterSetup1");
  EXPECT_EQ(title, QStringLiteral("Printer Setup"));
  EXPECT_TRUE(buttons.contains(QStringLiteral("&Use These Settings")))
      << buttons.join(", ").toStdString();
  EXPECT_FALSE(buttons.contains(QStringLiteral("&Print")));
}

}  // namespace
}  // namespace mb::test
