// The preview window, offscreen: where it opens, paging and zooming, saving, printing, the
// empty report, and the chart printouts of the Chart of Accounts screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QScrollArea>

#include <fstream>
#include <sstream>

#include <QMainWindow>
#include <QMdiArea>
#include "core/scripted_prompts.h"
#include "reports/report_parts.h"
#include "store/mem_table.h"
#include "support/books_fixture.h"
#include "support/temp_dir.h"
#include "ui/reports/chart_printing.h"
#include "ui/reports/report_preview.h"

namespace mb::test {
namespace {

using namespace reports;
using ui::TfrmReportPreview;

// Builds a report of count rows, where row n is "Line n" with 100*(n-1)+5 cents (row 2 holds
// 1.05), and a summary total under Amount. The company name is Hope House.
std::shared_ptr<Report> Lines(int count) {
  auto t = std::make_shared<store::MemTable>();
  t->AddField("Name", store::FieldType::Text, 40);
  t->AddField("Amount", store::FieldType::Money);
  t->Open();
  for (int i = 0; i < count; ++i)
    t->AppendRecord({Value("Line " + std::to_string(i + 1)), Value(Money::FromCents(100 * i + 5))});
  ReportDefinition def;
  def.name = "Lines";
  def.title = CompanyTitleBand(def.page, "Lines");
  ColumnSet cols;
  // Amount is right-aligned and printed with the "$,0.00" format, which is why the text export
  // shows $0.05.
  cols.Add({"Name", "Name", 60}).Add({"Amount", "Amount", 30, Align::Right, "$,0.00"});
  def.columnHeader = cols.HeaderBand(HeadingFont(), 6);
  def.detail = cols.DetailBand(BodyFont(), 4.5);
  def.exportColumns = cols.ExportColumns();
  def.summary.height = 6;
  def.summary.Add(cols.SumUnder("Amount", 1, 4.5, HeadingFont(), {}, kReportScope));
  def.pageFooter = StandardPageFooter(def.page);
  auto report = std::make_shared<Report>(def, t);
  report->SetParameter(kCompanyNameLabel, "Hope House");
  return report;
}

// Sends a single key press with the given modifiers to the widget.
void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &press);
}

// Saves a grab only when MIRABOOK_SCREENSHOT_DIR is set; otherwise it does nothing.
void SaveShot(QWidget& w, const char* name) {
  if (const char* dir = std::getenv("MIRABOOK_SCREENSHOT_DIR"))
    w.grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

// Reads the whole file in binary, so CRLF line ends and PDF bytes come back unchanged.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A main window with a workspace, as the program's frame has.
class Frame : public QMainWindow {
 public:
  // The workspace is parented to the window and set as its central widget, so previews open inside
  // it.
  Frame() : area_(new QMdiArea(this)) { setCentralWidget(area_); }
  QMdiArea* Workspace() const { return area_; }

 private:
  QMdiArea* area_;
};

class PreviewTest : public ::testing::Test {
 protected:
  // The frame is shown and events are processed so the workspace has its real size before a
  // preview opens.
  PreviewTest() {
    window_.resize(1200, 800);
    window_.show();
    QApplication::processEvents();
  }
  QList<QMdiSubWindow*> Windows() const { return window_.Workspace()->subWindowList(); }

  Frame window_;
  ScriptedPrompts prompts_;
};

TEST_F(PreviewTest, OpensMaximisedAtPageWidthAndPages) {
  TfrmReportPreview* preview = ui::ShowReportPreview(&window_, Lines(150), prompts_);
  ASSERT_NE(preview, nullptr);
  QApplication::processEvents();
  ASSERT_EQ(Windows().size(), 1);
  EXPECT_TRUE(Windows().front()->isMaximized());
  EXPECT_EQ(Windows().front()->windowTitle(), "Preview - Lines");
  EXPECT_EQ(preview->Mode(), TfrmReportPreview::ZoomMode::PageWidth);
  // The page fills the width of the view, less its margins.
  const int viewWidth = preview->findChild<QScrollArea*>()->viewport()->width();
  // At page width, the 215.9 mm letter page fills the viewport less 24 pixels of margin, within 2
  // pixels.
  EXPECT_NEAR(preview->PixelsPerMm() * 215.9, viewWidth - 24, 2.0);
  SaveShot(window_, "report-preview.png");

  // 150 lines give at least three pages.
  ASSERT_GE(preview->PageCount(), 3);
  EXPECT_EQ(preview->CurrentPage(), 1);
  preview->NextPage();
  EXPECT_EQ(preview->CurrentPage(), 2);
  Press(preview, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(preview->CurrentPage(), preview->PageCount());
  preview->NextPage();  // stays on the last page
  EXPECT_EQ(preview->CurrentPage(), preview->PageCount());
  Press(preview, Qt::Key_PageUp);
  EXPECT_EQ(preview->CurrentPage(), preview->PageCount() - 1);
  preview->FirstPage();
  EXPECT_EQ(preview->CurrentPage(), 1);

  preview->SetZoom(TfrmReportPreview::ZoomMode::Percent, 100);
  // At 100 percent, pixels per mm equal the screen's logical DPI divided by 25.4 mm per inch.
  EXPECT_NEAR(preview->PixelsPerMm(), preview->logicalDpiX() / 25.4, 1e-9);
  preview->SetZoom(TfrmReportPreview::ZoomMode::WholePage);
  const QSize view = preview->findChild<QScrollArea*>()->viewport()->size();
  // At whole-page zoom, the 279.4 mm page height fits the view height less the 24-pixel margin,
  // with 1 pixel allowed for rounding.
  EXPECT_LE(preview->PixelsPerMm() * 279.4, view.height() - 24 + 1);

  // Close leaves the workspace empty.
  for (QAction* a : preview->findChildren<QAction*>())
    if (a->text() == "&Close") a->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(Windows().isEmpty());
}

TEST_F(PreviewTest, AnEmptyReportIsNotShown) {
  // A report with no rows opens nothing, returns null, and shows a single information prompt.
  EXPECT_EQ(ui::ShowReportPreview(&window_, Lines(0), prompts_), nullptr);
  EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"There is nothing to print."});
  EXPECT_EQ(prompts_.Entries().front().kind, ScriptedPrompts::Kind::Information);
  EXPECT_TRUE(Windows().isEmpty());
}

TEST_F(PreviewTest, SavesAndPrintsWhatItShows) {
  TfrmReportPreview* preview = ui::ShowReportPreview(&window_, Lines(3), prompts_);
  ASSERT_NE(preview, nullptr);
  TempDir dir;
  ASSERT_TRUE(preview->SaveTo(QString::fromStdString((dir / "r.txt").string()),
                              TfrmReportPreview::SaveKind::Text));
  // The text export quotes every field, starts with the company and title, and ends with the total
  // 0.05 + 1.05 + 2.05 = 3.15.
  EXPECT_EQ(Slurp(dir / "r.txt"),
            "\"Hope House\",\"Lines\"\n\"Line 1\",\"$0.05\"\n\"Line 2\",\"$1.05\"\n"
            "\"Line 3\",\"$2.05\"\n\"$3.15\"\n");
  ASSERT_TRUE(preview->SaveTo(QString::fromStdString((dir / "r.csv").string()),
                              TfrmReportPreview::SaveKind::Csv));
  // The CSV export has a header row, CRLF line ends, amounts without $, and no total line.
  EXPECT_EQ(Slurp(dir / "r.csv"), "Name,Amount\r\nLine 1,0.05\r\nLine 2,1.05\r\nLine 3,2.05\r\n");
  ASSERT_TRUE(preview->SaveTo(QString::fromStdString((dir / "r.pdf").string()),
                              TfrmReportPreview::SaveKind::Pdf));
  EXPECT_EQ(Slurp(dir / "r.pdf").rfind("%PDF", 0), 0u);
  // Successful saves show no prompt.
  EXPECT_TRUE(prompts_.Texts().empty());

  // Saving into a directory that does not exist fails and names the path in a prompt.
  EXPECT_FALSE(preview->SaveTo(QString::fromStdString((dir / "none" / "r.pdf").string()),
                               TfrmReportPreview::SaveKind::Pdf));
  EXPECT_EQ(prompts_.LastText(), "Cannot write the PDF file " + (dir / "none" / "r.pdf").string());

  // Printing goes to a high-resolution PDF printer; more than 1000 bytes shows that pages were
  // rendered.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "printed.pdf").string()));
  EXPECT_TRUE(preview->PrintTo(printer));
  EXPECT_GT(std::filesystem::file_size(dir / "printed.pdf"), 1000u);
}

class ChartPrintTest : public BooksFixture, public ::testing::Test {};

TEST_F(ChartPrintTest, PrintShowsTheChartThenTheSegmentList) {
  Frame window;
  window.resize(1200, 800);
  window.show();
  // Opens the chart preview and then the segment list preview in the frame's workspace; the
  // segment list, opened last, is maximised.
  const ui::ChartPreviews shown = ui::PrintChartOfAccounts(&window, Services(), Prompts());
  QApplication::processEvents();
  ASSERT_NE(shown.chart, nullptr);
  ASSERT_NE(shown.segments, nullptr);
  const auto windows = window.Workspace()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->windowTitle(), "Preview - Chart of Accounts");
  EXPECT_EQ(windows[1]->windowTitle(), "Preview - Segment List");
  EXPECT_TRUE(windows[1]->isMaximized());
  // 24 accounts and 6 system accounts of the fixture, on the laid-out first page.
  std::string firstPage;
  // Joins the first page's laid-out item texts with "|" so the company and title can be found in
  // sequence.
  for (const auto& item : shown.chart->Layout().pages.front().items) firstPage += item.text + "|";
  EXPECT_NE(firstPage.find("Test Org|Chart of Accounts|"), std::string::npos) << firstPage;
  std::string lastPage;
  for (const auto& item : shown.chart->Layout().pages.back().items) lastPage += item.text + "|";
  // The last page counts all 30 accounts, 24 plus 6.
  EXPECT_NE(lastPage.find("30 accounts"), std::string::npos) << lastPage;
  SaveShot(window, "chart-preview.png");
  EXPECT_TRUE(Prompts().Texts().empty());
}

}  // namespace
}  // namespace mb::test
