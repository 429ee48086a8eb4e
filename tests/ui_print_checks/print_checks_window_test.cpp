// The "Print Checks" window offscreen: opened from its command, checks ticked with their
// total, a run printed on the laser form and posted, and the check PDF read back with the
// position of every word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>

#include "entry/dm_write_checks.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "support/temp_dir.h"
#include "ui/entry/print_checks_window.h"
#include "ui_shell/window_fixture.h"

namespace mb::test {
namespace {

namespace text = entry::print_checks_text;

struct Word {
  QString text;
  double left, top, right;  // mm from the page's top left
};

// The words of the first page with their boxes, from pdftotext -bbox (run without a shell).
std::vector<Word> PageWords(const std::filesystem::path& pdf) {
  // Only page 1 is converted, and the output goes to stdout ("-"). If pdftotext has not finished
  // within 60 seconds, the result is empty, which the test catches.
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
           QStringLiteral("1"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return {};
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // The pattern captures xMin, yMin, xMax and the word's text, and matches yMax without capturing
  // it. It is static, so it is compiled once.
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                     "yMax=\"[\\d.]+\">([^<]*)</word>"));
  // A PDF point is 1/72 inch, about 0.3528 mm, so 72 pt becomes 25.4 mm.
  constexpr double kMmPerPt = 25.4 / 72;
  std::vector<Word> words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(4), m.captured(1).toDouble() * kMmPerPt,
                     m.captured(2).toDouble() * kMmPerPt, m.captured(3).toDouble() * kMmPerPt});
  }
  return words;
}

// The word whose top lies in the line starting at topMm.
const Word* FindWord(const std::vector<Word>& words, const QString& text, double topMm) {
  // A word matches when its top lies from 0.5 mm above to 3.5 mm below topMm, and the first match
  // wins. For topMm 120.15, tops from 119.65 to 123.65 are accepted.
  for (const auto& w : words)
    if (w.text == text && w.top > topMm - 0.5 && w.top < topMm + 3.5) return &w;
  return nullptr;
}

class PrintChecksWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // The next key is MAX + 1, which is 1 on an empty table. The key is stored as the Number as
  // well.
  int64_t AddPayee(const std::string& name) {
    const int64_t key =
        Books()
            .ScalarValue("SELECT COALESCE(MAX(\"Pkey_Names\"), 0) + 1 FROM \"qxName_V1\"")
            .AsInteger();
    Books().Execute(
        "INSERT INTO \"qxName_V1\" (\"Pkey_Names\", \"Name\", \"Number\", \"Address\", "
        "\"Fkey_NameType\") VALUES (:k, :n, :k, '5 Elm St', 0)",
        {{"k", Value(key)}, {"n", Value(name)}});
    return key;
  }
  // With the clock held at 2026-06-15, this saves a check dated 2026-03-10, marked to be printed,
  // with one line. It returns LastSaved, which the test uses as the journal's Key_Transaction.
  int64_t ToBePrinted(const std::string& payee, const char* amount) {
    entry::TdmWriteChecks m(Services());
    m.SetClock([] { return Date::Ymd(2026, 6, 15); });
    EXPECT_TRUE(m.Open(0)) << Prompts().LastText();
    EXPECT_TRUE(m.SetToBePrinted(true));
    m.SetDate(Date::Ymd(2026, 3, 10));
    EXPECT_TRUE(m.SetPayee(AddPayee(payee)));
    m.SetAmount(*Money::Parse(amount));
    m.AddLine(Account("01-100-6100"));
    EXPECT_TRUE(m.Save()) << Prompts().LastText();
    return m.LastSaved();
  }
};

TEST_F(PrintChecksWindowTest, ChecksAreTickedPrintedOnTheLaserFormAndPosted) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  const int64_t first = ToBePrinted("Corner Cafe", "1234.50");
  ToBePrinted("Landlord", "30");
  ui::TfrmMirabookMain& w = Start("alice", "alice-pw");
  w.Invoke(ui::kPrintChecksId);
  QMdiSubWindow* sub = w.FindChild(QString::fromLatin1(ui::kPrintChecksId));
  ASSERT_NE(sub, nullptr) << Prompts().LastText();
  auto* f = qobject_cast<ui::TfrmPrintChecks*>(sub->widget());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Print Checks"));
  ASSERT_EQ(f->CheckList()->rowCount(), 2);
  EXPECT_EQ(f->CheckList()->item(0, 3)->text(), QStringLiteral("Corner Cafe"));
  EXPECT_EQ(f->CheckList()->item(0, 4)->text(), QStringLiteral("01-100-6100"));

  // Space toggles the row under the cursor; Select All ticks every row.
  f->CheckList()->setCurrentCell(1, 1);
  // Space on row 1 ticks only Landlord, giving $30.00. Select All then ticks both rows, for
  // 1234.50 + 30 = 1,264.50.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(f->CheckList(), &space);
  EXPECT_EQ(f->TotalLabel()->text(), QStringLiteral("$30.00"));
  f->SelectAllButton()->click();
  EXPECT_EQ(f->TotalLabel()->text(), QStringLiteral("$1,264.50"));
  const int bankIndex =
      f->BankBox()->findData(QVariant::fromValue<qlonglong>(Account("02-100-1010")));
  // The check requires a found index other than 0, so setCurrentIndex really changes the bank.
  ASSERT_GT(bankIndex, 0);
  f->BankBox()->setCurrentIndex(bankIndex);
  f->DateEdit()->setDate(QDate(2026, 6, 1));
  sub->resize(820, 460);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(*sub, "print_checks.png"));

  TempDir dir;
  const auto pdf = dir / "checks.pdf";
  // Printing is redirected to write the PDF and a page image at scale 4, and returns true as a
  // successful print.
  f->printReport = [&](const reports::Report& report) {
    const auto laid = render::LayOut(report);
    render::WritePdf(laid, pdf);
    render::RenderPageImage(laid, 0, 4)
        .save(QString::fromStdString((ScreenshotDir() / "laser_check.png").string()));
    return true;
  };
  // "1001" answers the prompt for text, and Yes answers the next question. The first check's
  // journal Reference then reads "1001".
  Prompts().AnswerText("1001").AnswerYes();
  f->LaserAction()->trigger();
  EXPECT_TRUE(Prompts().Saw(text::kPrintedCorrectly)) << Prompts().LastText();
  EXPECT_EQ(f->Module().Posted().size(), 2u);
  EXPECT_EQ(Books()
                .ScalarValue("SELECT \"Reference\" FROM \"qxJournal_V1\" WHERE "
                             "\"Key_Transaction\" = :h",
                             {{"h", Value(first)}})
                .AsString(),
            "1001");

  // The first page is the first check: its words where the form has them (margins 6.35 mm).
  const auto words = PageWords(pdf);
  ASSERT_FALSE(words.empty());
  // Each expected position is the 6.35 mm margin plus the form's coordinate. For "One", the top is
  // near 120.15 mm and the left edge must be within 1 mm of 16.65.
  const Word* inWords = FindWord(words, QStringLiteral("One"), 6.35 + 113.8);
  ASSERT_NE(inWords, nullptr);
  EXPECT_NEAR(inWords->left, 6.35 + 10.3, 1.0);
  const Word* fraction = FindWord(words, QStringLiteral("50/100**********"), 6.35 + 113.8);
  EXPECT_NE(fraction, nullptr);
  const Word* payee = FindWord(words, QStringLiteral("Corner"), 6.35 + 132.6);
  ASSERT_NE(payee, nullptr);
  EXPECT_NEAR(payee->left, 6.35 + 18.5, 1.0);
  const Word* amount = FindWord(words, QStringLiteral("$1,234.50"), 6.35 + 122.2);
  ASSERT_NE(amount, nullptr);
  // The amount is aligned on the right, at 6.35 + 147.6 + 33.3 = 187.25 mm.
  EXPECT_NEAR(amount->right, 6.35 + 147.6 + 33.3, 1.0);
  const Word* number = FindWord(words, QStringLiteral("1001"), 6.35 + 102.4);
  ASSERT_NE(number, nullptr);
  EXPECT_NEAR(number->right, 6.35 + 165.9 + 16.9, 1.0);
  const Word* date = FindWord(words, QStringLiteral("06/01/2026"), 6.35 + 122.2);
  ASSERT_NE(date, nullptr);
  // The date is centred: its midpoint must be near 6.35 + 119.6 + 13.75 = 139.7 mm.
  EXPECT_NEAR((date->left + date->right) / 2, 6.35 + 119.6 + 27.5 / 2, 1.0);
}

}  // namespace
}  // namespace mb::test
