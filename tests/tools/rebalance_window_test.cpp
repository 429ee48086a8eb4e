// The window of the RebalanceFunds program, offscreen: the run's progress and result, a
// failed run, and starting the desktop program again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "journal/books_check.h"
#include "journal/posting.h"
#include "rebalance_window.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

// Each test gets the company and chart of the books fixture.
class RebalanceWindowTest : public BooksFixture, public ::testing::Test {};

TEST_F(RebalanceWindowTest, ShowsTheRunsProgressAndResultThenOffersMirabook) {
  // A check across two funds whose fund balancing was lost.
  journal::JournalPoster poster(Services());
  journal::PostRequest r;
  r.journalClass = "jeCDCHECK";
  r.date = "01/15/2026";
  r.control = "01-100-1010";
  r.side = "credit";
  // The lines charge funds 01 and 02 for 60 + 40 = 100, while the credit to checking sits in fund
  // 01.
  r.lines = {{"01-100-6100", "60"}, {"02-100-6100", "40"}};
  journal::PreparedPosting p;
  ASSERT_TRUE(poster.Prepare(r, p).empty());
  ASSERT_NE(poster.Post(p), 0);
  // Removed behind the engine's back: the period balances still count the rows, and the
  // rebalance corrects them too.
  Books().Execute("DELETE FROM \"qxJournal_V1\" WHERE \"Hkey_JournalClass\" = 991000");
  // The damage must show before the run, so the clean check after it proves the rebalance repaired
  // it.
  ASSERT_FALSE(journal::CheckBooks(Services()).Clean());

  // "Start Mirabook" runs the program named, with the arguments given.
  const auto marker = DataRoot() / "started.txt";
  const auto script = DataRoot() / "mirabook";
  {
    std::ofstream out(script);
    // The script writes its arguments as one line to the marker file.
    out << "#!/bin/sh\necho \"$@\" > '" << marker.string() << "'\n";
  }
  // owner_all makes the script executable, so the window can start it.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  journal::TqxSrcJrnl engine(Services());
  engine.OpenJournal();
  int maxSeen = -1;
  tools::TfrmRebalance w(QStringLiteral("Test Org"),
                         [&](Progress& progress) {
                           auto result = journal::RebalanceFunds(engine, progress);
                           return result;
                         },
                         QString::fromStdString(script.string()),
                         {QStringLiteral("--data-root"), QStringLiteral("/x")});
  w.show();
  // Records the highest value the bar reports through its signal, to show that it reached the end
  // while running.
  QObject::connect(w.Bar(), &QProgressBar::valueChanged,
                   [&](int v) { maxSeen = std::max(maxSeen, v); });
  EXPECT_FALSE(w.StartButton()->isEnabled());  // not before the run has ended
  EXPECT_FALSE(w.CloseButton()->isEnabled());
  ASSERT_TRUE(w.Run());
  EXPECT_TRUE(journal::CheckBooks(Services()).Clean());
  // The one transaction is the check posted above, and it is rebuilt.
  EXPECT_EQ(w.ResultText(),
            "Rebalanced funds of 1 transactions: 1 rebuilt, 0 without fund balancing any more, 0 "
            "orphaned fund-balancing transactions removed. "
            "Period balances corrected for 2 account-months.");
  EXPECT_GT(w.Bar()->maximum(), 0);
  EXPECT_EQ(w.Bar()->value(), w.Bar()->maximum());
  EXPECT_EQ(maxSeen, w.Bar()->maximum());
  EXPECT_TRUE(w.StartButton()->isEnabled());
  EXPECT_TRUE(w.CloseButton()->isEnabled());
  // Screenshots go under the build directory, which is made first if absent.
  const auto shots = std::filesystem::path(MIRABOOK_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "rebalance_funds.png").string())));

  // Starting hides the window; the program runs apart from the test, so its marker is polled.
  w.StartButton()->click();
  EXPECT_FALSE(w.isVisible());
  std::string started;
  // Up to 500 tries 10 ms apart, about five seconds, until the marker holds a line.
  for (int i = 0; i < 500 && started.empty(); ++i) {
    std::ifstream in(marker);
    std::getline(in, started);
    if (started.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // echo joins the arguments with spaces, so this is both arguments in the order given.
  EXPECT_EQ(started, "--data-root /x");
}

// The run function throws after one of three steps and the program path does not exist, so both
// the run and the start fail.
TEST_F(RebalanceWindowTest, AFailedRunOrStartSaysSoAndKeepsTheWindow) {
  tools::TfrmRebalance w(QStringLiteral("Test Org"),
                         [](Progress& progress) -> journal::RebalanceResult {
                           progress.Start("Rebalancing", 3);
                           progress.Step(1);
                           throw Error("database is locked");
                         },
                         QStringLiteral("/no/such/mirabook"), {});
  w.show();
  // Run returns false, and the result text joins the refusal and the error message with a line
  // break.
  EXPECT_FALSE(w.Run());
  EXPECT_EQ(w.ResultText(),
            "The funds were not rebalanced; nothing was changed.\ndatabase is locked");
  EXPECT_FALSE(w.StartMirabook());
  EXPECT_TRUE(w.isVisible());
  // A failed start adds its message to the end of the result text and leaves the window open.
  EXPECT_TRUE(w.ResultText().endsWith("Cannot start /no/such/mirabook."));
  // Close still works after both failures.
  w.CloseButton()->click();
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace mb::test
