// The Data Utilities window driven by its buttons: back up, restore over the live books
// (refused by No, done by Yes), verify, compact; and a failing job that says what it left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <QPushButton>
#include <fstream>

#include "core/format.h"
#include "maintenance/company_backup.h"
#include "support/books_fixture.h"
#include "ui/maintenance/data_utilities.h"
#include "ui/maintenance/maintenance_window.h"

namespace mb::test {
namespace {

namespace fs = std::filesystem;

// Drives the maintenance window directly on fixture books, with no main window.
class DataUtilitiesWindow : public BooksFixture, public ::testing::Test {
 protected:
  // The program path points at a file that does not exist, which is what makes StartMirabook fail
  // in the second test.
  DataUtilitiesWindow()
      : window(QStringLiteral("Data Utilities"), QStringLiteral("Test Org"),
               QString::fromStdString((scratch.Path() / "no-such-program").string()), {}) {
    // Two file choosers: the first records the name it was offered and both return the archive
    // path, so backup and restore share one file.
    ui::AddDataUtilityJobs(
        window, Services(), Prompts(),
        {[this](const QString& suggested) -> std::optional<QString> {
           suggestedName = suggested;
           return QString::fromStdString(archive.string());
         },
         [this]() -> std::optional<QString> { return QString::fromStdString(archive.string()); }});
    window.show();
  }
  // Saves into the build's screenshots folder, creating it first.
  void Save(const char* name) {
    const auto dir = fs::path(MIRABOOK_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    window.grab().save(QString::fromStdString((dir / name).string()));
  }
  int64_t Segments() {
    return Books().ScalarValue("SELECT count(*) FROM \"Segments\"").AsInteger();
  }

  // Members initialise in declaration order: scratch must exist before archive uses its path and
  // before the window constructor reads it.
  TempDir scratch;
  fs::path archive = scratch.Path() / "test.tar";
  QString suggestedName;
  ui::TfrmMaintenance window;
};

TEST_F(DataUtilitiesWindow, BackUpThenRestoreOverTheLiveBooksOnlyAfterYes) {
  // Jobs are run by their position in the list.
  ASSERT_TRUE(window.RunJob(0));  // Back Up...
  EXPECT_TRUE(suggestedName.endsWith(QStringLiteral(".tar")));
  EXPECT_TRUE(window.ResultText().startsWith(QStringLiteral("Backed up")))
      << window.ResultText().toStdString();
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_TRUE(window.StartButton()->isDefault());
  Save("data_utilities.png");

  // A segment added after the backup; a restore answered No keeps it.
  const int64_t before = Segments();
  Books().Execute(
      "INSERT INTO \"Segments\" (\"Segment\", \"SegmentNumber\", \"Name\") "
      "VALUES (1, 99, 'Later Fund')");
  // Restore prompts twice. The scripted answers are used in order: the subdirectory as the text
  // answer, then No to the replace question.
  const std::string sub = Services().SubDirectory();
  Prompts().AnswerText(sub).AnswerNo();
  ASSERT_TRUE(window.RunJob(1));  // Restore...
  EXPECT_EQ(window.ResultText(), QStringLiteral("Nothing was restored."));
  // The replace question is formatted with the subdirectory and the organisation name.
  EXPECT_TRUE(Prompts().Saw(Sprintf(maintenance::kReplaceQuestion, sub, "Test Org")));
  EXPECT_EQ(Segments(), before + 1);

  Prompts().AnswerText(sub).AnswerYes();
  ASSERT_TRUE(window.RunJob(1));
  EXPECT_TRUE(window.ResultText().startsWith(QStringLiteral("Restored Test Org")));
  ASSERT_TRUE(Services().CompanyOpen());
  // After Yes, the books are as they were at backup, so the segment added later is gone and the
  // count is back to before.
  EXPECT_EQ(Segments(), before);

  ASSERT_TRUE(window.RunJob(2));  // Verify
  EXPECT_TRUE(window.ResultText().contains(QStringLiteral("Store integrity: no problems found.")));
  ASSERT_TRUE(window.RunJob(3));  // Compact
  EXPECT_TRUE(window.ResultText().startsWith(QStringLiteral("Compacted the books")));
}

TEST_F(DataUtilitiesWindow, ADamagedBackupIsRefusedAndTheWindowSaysNothingChanged) {
  {
    // 1024 bytes of 'x' are not a readable archive, so the restore must fail before anything
    // changes.
    std::ofstream out(archive, std::ios::binary);
    out << std::string(1024, 'x');
  }
  // RunJob returns false for a failed job, and its result text starts with the reassurance checked
  // below.
  EXPECT_FALSE(window.RunJob(1));
  EXPECT_TRUE(window.ResultText().startsWith(
      QStringLiteral("Nothing was restored; the books are as they were.\n")))
      << window.ResultText().toStdString();
  // After a failure the Close button stays enabled.
  EXPECT_TRUE(window.CloseButton()->isEnabled());
  // The desktop program is not where the window looks: it says so and stays.
  EXPECT_FALSE(window.StartMirabook());
  EXPECT_TRUE(window.ResultText().contains(QStringLiteral("Cannot start")));
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace mb::test
