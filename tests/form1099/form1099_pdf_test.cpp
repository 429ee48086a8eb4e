// The 1099-MISC and 1096 forms saved as PDF and read back with the position of every word
// (pdftotext -bbox): each field lands inside its box on the form, on both forms of a page,
// moved by the user's top and left margins.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/form1099.h"
#include "support/temp_dir.h"

namespace mb::test {
namespace {

using reports::FormField;

constexpr double kPtPerMm = 72.0 / 25.4;

struct Word {
  int page = 0;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // mm
};

// Every word of the PDF with its page and box, read through pdftotext without a shell.
std::multimap<std::string, Word> PdfWords(const std::filesystem::path& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-bbox"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  std::multimap<std::string, Word> words;
  static const QRegularExpression tag(
      QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    words.emplace(
        m.captured(5).toStdString(),
        Word{page, m.captured(1).toDouble() / kPtPerMm, m.captured(2).toDouble() / kPtPerMm,
             m.captured(3).toDouble() / kPtPerMm, m.captured(4).toDouble() / kPtPerMm});
  }
  return words;
}

bool HavePdfToText() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The word is found on the page inside the rectangle (in mm on the paper).
void ExpectInBox(const std::multimap<std::string, Word>& words, const std::string& word, int page,
                 const reports::RectMm& box) {
  const double slack = 0.8;  // glyph boxes reach a little beyond the line
  auto [from, to] = words.equal_range(word);
  std::string seen;
  for (auto it = from; it != to; ++it) {
    const Word& w = it->second;
    if (w.page == page && w.xMin >= box.left - slack && w.xMax <= box.Right() + slack &&
        w.yMin >= box.top - slack && w.yMax <= box.Bottom() + slack)
      return;
    seen += " page " + std::to_string(w.page) + " at " + std::to_string(w.xMin) + "," +
            std::to_string(w.yMin);
  }
  ADD_FAILURE() << "\"" << word << "\" is not in its box at " << box.left << "," << box.top
                << " on page " << page << "; found:" << seen;
}

TEST(Form1099Pdf, EveryFieldPrintsInsideItsBoxOnBothFormsOfAPage) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  auto rows = names::New1099Table();
  // Each text field holds a word of its own and each box a different amount, so every
  // word read back names the field it came from.
  std::map<std::string, std::string> expected[2];
  for (int r = 0; r < 2; ++r) {
    const std::string tag = r == 0 ? "A" : "B";
    rows->Append();
    auto set = [&](const std::string& field, Value v, const std::string& word) {
      rows->FieldByName(field).Set(v);
      expected[r][field] = word;
    };
    set("ReceipientName", Value("Recipient" + tag), "Recipient" + tag);
    set("ReceipientAddr1", Value("Street" + tag), "Street" + tag);
    set("ReceipientAddr2", Value("City" + tag), "City" + tag);
    set("ReceipientNumber", Value("Acct" + tag), "Acct" + tag);
    set("RecepientFEIN", Value(r == 0 ? "123-45-6789" : "98-7654321"),
        r == 0 ? "123-45-6789" : "98-7654321");
    set("Line13Title", Value("Title" + tag), "Title" + tag);
    int n = 0;
    for (const auto& f : names::AmountFields()) {
      ++n;
      const int64_t cents = (r + 1) * 100000 + n * 1111;
      set(f, Value(Money::FromCents(cents)), Money::FromCents(cents).Format());
    }
    rows->Post();
  }
  names::TPayer payer{"PayerName", "PayerStreet", "PayerCity", "11-2223334", "ST778899", ""};
  for (int r = 0; r < 2; ++r) {
    expected[r]["PayerNameAddress"] = "PayerName";
    expected[r]["PayerFEIN"] = "11-2223334";
    expected[r]["PayerStateNumber"] = "ST778899";
  }

  const double top = 3.5, left = 2.0;  // the user's alignment
  TempDir dir;
  const auto file = dir / "forms.pdf";
  render::WritePdf(render::LayOut(*reports::Forms1099Report(*rows, payer, top, left)), file);
  const auto words = PdfWords(file);
  ASSERT_FALSE(words.empty());
  for (int r = 0; r < 2; ++r) {
    for (const FormField& f : reports::Form1099Fields()) {
      ASSERT_TRUE(expected[r].count(f.field)) << f.field;
      reports::RectMm box = f.rect;
      box.left += left;
      box.top += top + r * reports::k1099FormHeightMm;
      ExpectInBox(words, expected[r][f.field], 1, box);
    }
  }
  // The payer's further lines print below the first, inside the payer's box.
  reports::RectMm payerBox = reports::Form1099Fields().front().rect;
  payerBox.left += left;
  payerBox.top += top;
  ExpectInBox(words, "PayerCity", 1, payerBox);
}

TEST(Form1099Pdf, TheTransmittalPrintsEachFieldInItsBox) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  names::TPayer payer{"PayerName", "PayerStreet", "PayerCity", "11-2223334", "", "555-123-4567"};
  TempDir dir;
  const auto file = dir / "1096.pdf";
  render::WritePdf(render::LayOut(*reports::Form1096Report(payer, 7, Money::FromCents(123456789))),
                   file);
  const auto words = PdfWords(file);
  const std::map<std::string, std::string> expected{{"PayerNameAddress", "PayerName"},
                                                    {"TelephoneNumber", "555-123-4567"},
                                                    {"FEIN", "11-2223334"},
                                                    {"TotalNumberOfForms", "7"},
                                                    {"TotalAmount", "1,234,567.89"}};
  for (const FormField& f : reports::Form1096Fields())
    ExpectInBox(words, expected.at(f.field), 1, f.rect);
}

}  // namespace
}  // namespace mb::test
