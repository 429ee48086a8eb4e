// Drawing laid-out reports with the real fonts: font choice, measuring, where things land
// on an image, PDF files and printing a page range.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>

#include "core/errors.h"
#include "render/qt_text_measurer.h"
#include "render/report_fonts.h"
#include "render/report_painter.h"
#include "store/mem_table.h"
#include "support/temp_dir.h"

namespace mb::test {
namespace {

using namespace reports;

// Runs a program with its arguments (no shell in between) and returns what it wrote to
// standard output and standard error.
std::string RunTool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  // A run still going after 60 seconds, or one that fails to start, yields an empty string.
  if (!p.waitForFinished(60000)) return {};
  return p.readAll().toStdString();
}

// pdfinfo prints the page count, the page size in points and the title, which the tests search for
// as text.
std::string PdfInfo(const std::filesystem::path& file) {
  return RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(file.string())});
}

// The trailing - sends the extracted text to standard output. raw keeps the text in content-stream
// order.
std::string PdfText(const std::filesystem::path& file, bool raw = false) {
  QStringList args;
  if (raw) args << QStringLiteral("-raw");
  args << QString::fromStdString(file.string()) << QStringLiteral("-");
  return RunTool(QStringLiteral("pdftotext"), args);
}

TEST(ReportFonts, LogicalFamiliesAreTheDejaVuFonts) {
  // Logical families Sans, Serif and Mono resolve to the matching DejaVu family, and an unknown
  // family falls back to DejaVu Sans. QFontInfo reports the font actually chosen.
  EXPECT_EQ(QFontInfo(render::ReportFont({"Sans", 9}, 9)).family(), "DejaVu Sans");
  EXPECT_EQ(QFontInfo(render::ReportFont({"Serif", 9}, 9)).family(), "DejaVu Serif");
  const QFontInfo mono(render::ReportFont({"Mono", 9}, 9));
  EXPECT_EQ(mono.family(), "DejaVu Sans Mono");
  EXPECT_TRUE(mono.fixedPitch());
  EXPECT_EQ(QFontInfo(render::ReportFont({"No Such Family", 9}, 9)).family(), "DejaVu Sans");
}

TEST(QtTextMeasurer, WidthsFollowTheTextTheSizeAndTheWeight) {
  render::QtTextMeasurer m;
  const FontSpec nine{"Sans", 9};
  // W is much wider than i, so four W must measure more than twice four i.
  const double wide = m.WidthMm("WWWW", nine), narrow = m.WidthMm("iiii", nine);
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, 2 * narrow);
  // Width scales with point size, with 18 pt twice 9 pt within 0.05 mm, and bold text is wider.
  EXPECT_NEAR(m.WidthMm("Balance", nine.Sized(18)), 2 * m.WidthMm("Balance", nine), 0.05);
  EXPECT_GT(m.WidthMm("Balance", nine.Bold()), m.WidthMm("Balance", nine));
  // 9 pt is 3.175 mm; lines sit a little further apart than that.
  EXPECT_GT(m.LineHeightMm(nine), 3.175);
  EXPECT_LT(m.LineHeightMm(nine), 4.5);
}

// A 100 by 50 mm page holding a 30 by 20 mm box at (10,10) drawn with a 1 pt line, and a
// right-aligned amount in a 40 by 5 mm rectangle at (50,10).
LaidOutReport OnePage() {
  LaidOutReport r;
  r.name = "Test";
  r.widthMm = 100;
  r.heightMm = 50;
  LaidOutPage page;
  page.number = 1;
  PlacedItem box;
  box.kind = ItemKind::Box;
  box.rect = {10, 10, 30, 20};
  box.lineWidthPt = 1;
  page.items.push_back(box);
  PlacedItem text;
  text.kind = ItemKind::Text;
  text.rect = {50, 10, 40, 5};
  text.align = Align::Right;
  text.text = "1,234.56";
  text.font = {"Sans", 10};
  page.items.push_back(text);
  r.pages.push_back(page);
  return r;
}

// Samples the pixel at a millimetre position and calls it dark when its gray level is under 128.
bool Dark(const QImage& img, double xMm, double yMm, double pxPerMm) {
  return qGray(img.pixel(static_cast<int>(xMm * pxPerMm), static_cast<int>(yMm * pxPerMm))) < 128;
}

TEST(ReportPainter, ItemsLandAtTheirMillimetres) {
  const double px = 8;
  // At 8 pixels per millimetre the 100 by 50 mm page is 800 by 400 pixels. The box spans 10 to 40
  // mm across and 10 to 30 mm down.
  const QImage img = render::RenderPageImage(OnePage(), 0, px);
  EXPECT_EQ(img.width(), 800);
  EXPECT_EQ(img.height(), 400);
  EXPECT_TRUE(Dark(img, 10, 20, px));   // left edge of the box
  EXPECT_TRUE(Dark(img, 25, 30, px));   // its bottom edge
  EXPECT_FALSE(Dark(img, 25, 20, px));  // inside
  // The right-aligned amount ends at the right of its rectangle and stays in its line.
  int rightmost = -1, top = 400, bottom = -1;
  // The scan starts at 45 mm, right of the box, so only the amount's pixels are counted.
  for (int y = 0; y < img.height(); ++y)
    for (int x = static_cast<int>(45 * px); x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        rightmost = std::max(rightmost, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(rightmost, 0) << "no text drawn";
  // The text must end just inside the rectangle's right edge at 50 + 40 = 90 mm, and its rows must
  // lie within 10 to 15 mm.
  EXPECT_LE(rightmost, 90 * px);
  EXPECT_GT(rightmost, 88 * px);
  EXPECT_GE(top, 10 * px);
  EXPECT_LE(bottom, 15 * px);
}

// One text field filled with accented names and an en dash. The detail band is as tall as the
// printable height, so each record takes a page and count rows give count pages.
Report Pages(int count, bool landscape) {
  auto t = std::make_shared<store::MemTable>();
  t->AddField("Name", store::FieldType::Text, 40);
  t->Open();
  for (int i = 0; i < count; ++i) t->AppendRecord({Value("Café – Zoë " + std::to_string(i + 1))});
  ReportDefinition def;
  def.name = "Pages";
  def.page = PageSetup::Letter(landscape);
  def.detail.height = def.page.PrintableHeight();  // one row per page
  def.detail.Add(FieldAt("Name", {0, 0, 100, 6}, {}, Align::Left, FontSpec{"Sans", 12}));
  return Report(def, t);
}

TEST(ReportPainter, PdfHasThePaperSizeAndRealText) {
  TempDir dir;
  const auto file = dir / "pages.pdf";
  // Landscape letter is 792 by 612 points. The report's name becomes the PDF title, and the
  // accented text must extract as typed.
  render::WritePdf(render::LayOut(Pages(2, true)), file);
  const std::string info = PdfInfo(file);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("792 x 612 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Pages"), std::string::npos) << info;
  const std::string text = PdfText(file);
  EXPECT_NE(text.find("Café – Zoë 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Café – Zoë 2"), std::string::npos) << text;

  // Writing into a directory that doesn't exist throws an Error and creates nothing.
  EXPECT_THROW(render::WritePdf(render::LayOut(Pages(1, false)), dir / "no-dir" / "x.pdf"), Error);
  EXPECT_FALSE(std::filesystem::exists(dir / "no-dir"));
}

bool HavePdfToText() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Searching or copying from a PDF finds the text as typed: "ffi", "fl" and the like are drawn
// as separate letters, never as one ligature glyph, in every family the reports use.
TEST(ReportPainter, PdfTextHasNoLigatures) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  auto t = std::make_shared<store::MemTable>();
  t->AddField("Name", store::FieldType::Text, 60);
  t->Open();
  const std::vector<std::string> words{"Office Supplies", "Affiliated fluffy Staff",
                                       "Official flow fi ff"};
  for (const auto& w : words) t->AppendRecord({Value(w)});
  ReportDefinition def;
  def.name = "Ligatures";
  def.page = PageSetup::Letter(false);
  def.detail.height = 8;
  def.detail.Add(FieldAt("Name", {0, 0, 80, 6}, {}, Align::Left, FontSpec{"Sans", 11}));
  // Each word is printed twice, left in Sans and right-aligned in bold Serif, so the raw text must
  // hold it exactly twice.
  def.detail.Add(FieldAt("Name", {85, 0, 80, 6}, {}, Align::Right, FontSpec{"Serif", 11}.Bold()));
  TempDir dir;
  const auto file = dir / "ligatures.pdf";
  render::WritePdf(render::LayOut(Report(def, t)), file);
  const std::string text = PdfText(file, true);
  for (const auto& w : words) {
    size_t count = 0;
    // Each search resumes one character past the last hit, so every occurrence is counted.
    for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << w << " in:\n" << text;
  }
}

TEST(ReportPainter, PrintsThePageRangeTheUserChose) {
  TempDir dir;
  const auto file = dir / "printed.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.string()));
  printer.setPrintRange(QPrinter::PageRange);
  // Pages 2 and 3 of a four-page portrait report go through QPrinter to a PDF file. The text of
  // pages 1 and 4 must be absent, and the paper must be portrait letter at 612 by 792 points.
  printer.setFromTo(2, 3);
  ASSERT_TRUE(render::PrintPages(render::LayOut(Pages(4, false)), printer));
  const std::string text = PdfText(file);
  EXPECT_EQ(text.find("Zoë 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Zoë 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Zoë 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Zoë 4"), std::string::npos) << text;
  EXPECT_NE(PdfInfo(file).find("612 x 792 pts"), std::string::npos);
}

}  // namespace
}  // namespace mb::test
