/*
 * Checks the layout archive of the reconciliation report. A paginated sample written with
 * WriteLayoutArchive must read back item for item through ReadLayoutArchive. Any altered,
 * truncated or foreign input must be refused with the single error text Invalid Archive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/errors.h"

#include "reports/reconciliation_report.h"
#include "reports/report_engine.h"

namespace mb::test {
namespace {

// Builds a one-line reconciliation report whose payee holds a tab, a backslash and quotes, so the
// round trip also tests how the archive escapes text. The report is laid out with FixedMetrics.
reports::LaidOutReport Sample() {
  reports::ReconciliationReportData d;
  d.companyName = "Hope House";
  d.bankAccount = "01-100-1010 Checking";
  d.statementDate = Date::Ymd(2026, 1, 31);
  d.bankBalance = *Money::Parse("1500");
  d.outstandingChecks = *Money::Parse("200");
  d.registerBalance = *Money::Parse("1300");
  d.lines = {
      {true, Date::Ymd(2026, 1, 10), "101", "Tab\there \\ \"quoted\"", *Money::Parse("200")}};
  return reports::Paginate(*reports::ReconciliationReport(d), reports::FixedMetrics());
}

TEST(ReconciliationArchive, ReadsBackExactlyWhatWasLaidOut) {
  const reports::LaidOutReport laid = Sample();
  std::stringstream s;
  reports::WriteLayoutArchive(laid, s);
  const reports::LaidOutReport back = reports::ReadLayoutArchive(s);
  ASSERT_EQ(back.pages.size(), laid.pages.size());
  EXPECT_EQ(back.widthMm, laid.widthMm);
  std::vector<std::string> texts;
  // Pages and items must come back in the same order, since items are compared by index.
  for (size_t p = 0; p < laid.pages.size(); ++p) {
    ASSERT_EQ(back.pages[p].items.size(), laid.pages[p].items.size());
    for (size_t i = 0; i < laid.pages[p].items.size(); ++i) {
      const auto &a = laid.pages[p].items[i], &b = back.pages[p].items[i];
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(a.rect.left, b.rect.left);
      EXPECT_EQ(a.rect.top, b.rect.top);
      EXPECT_EQ(a.rect.width, b.rect.width);
      EXPECT_EQ(a.font, b.font);
      EXPECT_EQ(a.align, b.align);
      EXPECT_EQ(a.lineWidthPt, b.lineWidthPt);
      texts.push_back(b.text);
    }
  }
  // The figures and the outstanding check are on the page.
  for (const char* t : {"Adjusted Bank Balance", "1,300.00", "Outstanding Checks", "101"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

TEST(ReconciliationArchive, AnythingElseIsInvalid) {
  std::stringstream good;
  reports::WriteLayoutArchive(Sample(), good);
  const std::string text = good.str();
  const std::string firstItem = text.substr(text.find("\nitem") + 1);
  // The bad inputs are a PDF header, empty text, the archive missing its last four characters, an
  // extra line after its end, the first item with the field after item replaced by 9, and the
  // first page line given a huge number with everything after it cut.
  for (const std::string& bad :
       {std::string("%PDF-1.4\n"), std::string(), text.substr(0, text.size() - 4), text + "extra\n",
        text.substr(0, text.find("\nitem") + 1) + "item\t9" +
            firstItem.substr(firstItem.find('\t', 5)),
        text.substr(0, text.find("page\t1\t")) + "page\t1\t999999999\n"}) {
    std::stringstream s(bad);
    try {
      reports::ReadLayoutArchive(s);
      ADD_FAILURE() << bad.substr(0, 40);
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalid Archive");
    }
  }
}

}  // namespace
}  // namespace mb::test
