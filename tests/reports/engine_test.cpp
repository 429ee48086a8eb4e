// The report engine through its exports: which bands print, in which order, with which
// values; formats; the text and CSV files.
#include <gtest/gtest.h>

#include <sstream>

#include "core/errors.h"
#include "report_test_support.h"
#include "reports/report.h"
#include "reports/report_engine.h"
#include "reports/report_export.h"
#include "reports/report_format.h"
#include "support/temp_dir.h"

namespace mb::test {
namespace {

using namespace reports;
using store::FieldType;

// Each case pairs a value with a mask and the exact text FormatValue must return. The cases cover
// money, integers, doubles, dates, date-times, booleans and text. They include a section mask
// whose negative part uses parentheses, a zero part that is a single space, and empty values that
// print nothing under a date mask or a money mask.
TEST(ReportFormat, MasksForEveryKindOfValue) {
  // One fixed evening date-time serves several masks, so 18:05:09 must print as 06:05 pm under the
  // am/pm mask and unchanged under hh:nn:ss.
  const DateTime evening = DateTime::FromDate(Date::Ymd(2026, 3, 14), 18, 5, 9);
  struct Case {
    Value value;
    std::string mask;
    std::string expected;
  } cases[] = {
      {Value(Money::FromCents(-123456)), "$,0.00", "-$1,234.56"},
      {Value(Money::FromCents(-123456)), "#,0.00;(#,0.00); ", "(1,234.56)"},
      {Value(Money()), "#,0.00;(#,0.00); ", " "},
      {Value(Money::FromCents(5)), ",0.00;-,0.00", "0.05"},
      {Value(Money::FromCents(123456)), "", "1,234.56"},
      {Value(), "$,0.00", ""},  // an empty amount prints nothing
      {Value(int64_t{12}), "0\" accounts\"", "12 accounts"},
      {Value(12.346), ",0.00;(,0.00)", "12.35"},
      {Value(Date::Ymd(2026, 3, 4)), "", "03/04/2026"},
      {Value(Date::Ymd(2026, 3, 4)), "mmmm", "March"},
      {Value(Date::Ymd(2026, 3, 4)), "mmmm dd, yyyy", "March 04, 2026"},
      {Value(Date()), "mm/dd/yyyy", ""},
      {Value(evening), "mm/dd/yyyy hh:mm am/pm", "03/14/2026 06:05 pm"},
      {Value(evening), "hh:nn:ss", "18:05:09"},
      {Value(evening), "dddd 'the' d", "Saturday the 14"},
      {Value(true), "Inactive;", "Inactive"},
      {Value(false), "Inactive;", ""},
      {Value("01"), "Fund %s", "Fund 01"},
      {Value("plain"), "", "plain"},
  };
  // The mask and the value's own text are streamed into each failure, so a broken case can be told
  // apart from the others in the loop.
  for (const auto& c : cases)
    EXPECT_EQ(FormatValue(c.value, c.mask), c.expected) << c.mask << " / " << c.value.AsString();
  // The midnight hour sits outside the table: hour 0 must print as 12, with the upper-case AM the
  // mask spells.
  EXPECT_EQ(FormatDateTimeMask(DateTime::FromDate(Date::Ymd(2026, 1, 2), 0, 30), "h:mm AM/PM"),
            "12:30 AM");
}

// Journal-like rows: control account, transaction, amount.
std::shared_ptr<store::MemTable> JournalRows() {
  // Five rows in two control accounts. The first account holds transaction 2 three times, which
  // gives the inner group a multi-line transaction. The memos include an embedded quote, a line
  // break and an empty string, which the quoting rules of both exports must handle.
  return MakeTable(
      {{"Control", FieldType::Text, 20},
       {"Trans", FieldType::Integer},
       {"Memo", FieldType::Text, 40},
       {"Amount", FieldType::Money}},
      {{Value("1010 Checking"), Value(int64_t{1}), Value("Rent \"March\""),
        Value(Money::FromUnits(900))},
       {Value("1010 Checking"), Value(int64_t{2}), Value("Supplies"),
        Value(Money::FromCents(1050))},
       {Value("1010 Checking"), Value(int64_t{2}), Value("Postage"), Value(Money::FromCents(250))},
       {Value("1010 Checking"), Value(int64_t{2}), Value("Line one\nline two"),
        Value(Money::FromUnits(5))},
       {Value("1020 Savings"), Value(int64_t{3}), Value(""), Value(Money())}});
}

// A control-account group with a transaction group inside; the last column shows the
// transaction's running total on its last line when it has more than one line.
ReportDefinition JournalLayout() {
  ReportDefinition def;
  def.name = "Journal";
  def.title.height = 10;
  def.title.Add(ParameterAt("lCompanyName", {0, 0, 100, 5}));
  def.title.Add(TextAt("Cash Journal", {0, 5, 100, 5}));
  def.pageHeader.height = 5;
  def.pageHeader.Add(SystemAt("Page {page}", {0, 0, 50, 4}));
  def.columnHeader.height = 5;
  def.columnHeader.Add(TextAt("Memo", {0, 0, 40, 4}));
  def.columnHeader.Add(TextAt("Amount", {40, 0, 20, 4}));
  def.columnHeader.Add(TextAt("Total", {60, 0, 20, 4}));
  def.detail.height = 5;
  def.detail.Add(FieldAt("Memo", {0, 0, 40, 4}));
  def.detail.Add(FieldAt("Amount", {40, 0, 20, 4}, ",0.00;-,0.00", Align::Right));
  Element total;
  total.kind = ElementKind::RunningSum;
  total.text = "Amount";
  total.format = ",0.00";
  total.rect = {60, 0, 20, 4};
  // The running sum shows only on the last row of a multi-row group at index 1. For transaction 2
  // the expected text is 10.50 + 2.50 + 5.00 = 18.00 on the Line one row, and single-row
  // transactions show nothing in that column.
  total.printWhen = [](const RowContext& c) { return c.IsLastInGroup(1) && c.RowsInGroup(1) > 1; };
  def.detail.Add(total);
  GroupDef control;
  control.name = "Control";
  control.keyFields = {"Control"};
  control.exportCaption = "Control Account";
  control.header.height = 5;
  control.header.Add(FieldAt("Control", {0, 0, 60, 4}));
  control.footer.height = 5;
  control.footer.Add(ComputedAt(
      [](const RowContext& c) { return "Total for " + c.Text("Control"); }, {0, 0, 40, 4}));
  control.footer.Add(SumAt("Amount", {40, 0, 20, 4}, "#,0.00;(#,0.00)"));
  control.footer.Add(CountAt({60, 0, 20, 4}, "0\" lines\""));
  // Groups nest in the order they are added. Control is index 0, the outer group, and Transaction,
  // added next, is index 1, the index the printWhen above and the later tests use. Transaction has
  // no bands of its own and only serves as a break level.
  def.AddGroup(control);
  GroupDef trans;
  trans.name = "Transaction";
  trans.keyFields = {"Trans"};
  def.AddGroup(trans);
  def.summary.height = 5;
  def.summary.Add(TextAt("Grand total", {0, 0, 40, 4}));
  def.summary.Add(SumAt("Amount", {40, 0, 20, 4}, "$,0.00"));
  // The third export column reuses the Amount field with its own mask, so the CSV carries both the
  // plain and the currency-formatted amount.
  def.exportColumns = {ExportColumn("Memo", "Memo"), ExportColumn("Amount", "Amount"),
                       ExportColumn("Shown", "Amount", "$,0.00")};
  return def;
}

// Writing into a string stream lets each test compare the whole export as one string.
std::string TextOf(const Report& r) {
  std::ostringstream out;
  WriteTextExport(r, out);
  return out.str();
}

std::string CsvOf(const Report& r) {
  std::ostringstream out;
  WriteCsvExport(r, out);
  return out.str();
}

TEST(ReportEngine, BandsPrintInOrderWithGroupTotalsAndLastLineTotals) {
  Report report(JournalLayout(), JournalRows());
  // The title's first element reads this parameter; without it that value prints empty, as the
  // empty-report test expects.
  report.SetParameter("lCompanyName", "Hope House");
  // The page header (page number) stays out of the text export; every value is quoted, a
  // quote inside a value doubled and a line break written as ", ".
  EXPECT_EQ(TextOf(report),
            "\"Hope House\",\"Cash Journal\"\n"
            "\"1010 Checking\"\n"
            "\"Rent \"\"March\"\"\",\"900.00\"\n"
            "\"Supplies\",\"10.50\"\n"
            "\"Postage\",\"2.50\"\n"
            "\"Line one, line two\",\"5.00\",\"18.00\"\n"
            "\"Total for 1010 Checking\",\"918.00\",\"4 lines\"\n"
            "\"1020 Savings\"\n"
            "\"\",\"0.00\"\n"
            "\"Total for 1020 Savings\",\"0.00\",\"1 lines\"\n"
            "\"Grand total\",\"$918.00\"\n");
}

TEST(ReportEngine, CsvHoldsTheDetailRowsWithGroupKeys) {
  ReportDefinition def = JournalLayout();
  // Suppressing the detail of transaction 2 leaves transactions 1 and 3 as the only detail rows,
  // so the CSV has two data lines. The group-key column takes the Control group's export caption
  // as its heading.
  def.groups[1].suppressDetailWhen = [](const RowContext& c) {
    return c.FieldValue("Trans").AsInteger() == 2;
  };
  Report report(def, JournalRows());
  // CSV rows end in CR LF, an empty value is written bare, and only the value holding quotes is
  // quoted; the text export instead quotes everything and ends lines with LF.
  EXPECT_EQ(CsvOf(report),
            "Control Account,Memo,Amount,Shown\r\n"
            "1010 Checking,\"Rent \"\"March\"\"\",900.00,$900.00\r\n"
            "1020 Savings,,0.00,$0.00\r\n");
  // The suppressed lines are gone from the text too, but still in their group's total.
  const std::string text = TextOf(report);
  EXPECT_EQ(text.find("Supplies"), std::string::npos);
  EXPECT_NE(text.find("\"Total for 1010 Checking\",\"918.00\""), std::string::npos);
}

TEST(ReportEngine, UnknownFieldsStopTheRunBeforeAnythingPrints) {
  ReportDefinition def = JournalLayout();
  // The misspelled field does not stop the Report from being built outside the try block; the
  // error must come when the export runs, and its message must name the field.
  def.detail.Add(FieldAt("Amout", {0, 0, 10, 4}));
  Report report(def, JournalRows());
  try {
    TextOf(report);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Field 'Amout' not found in the report data");
  }
  ReportDefinition badGroup = JournalLayout();
  // A bad group key is caught earlier still: merely constructing a ReportEngine over the report
  // throws.
  badGroup.groups[0].keyFields = {"Kontrol"};
  const Report badReport(badGroup, JournalRows());
  EXPECT_THROW(ReportEngine{badReport}, Error);
}

TEST(ReportEngine, AnEmptyReportPrintsItsTitleAndZeroTotals) {
  // Same columns as JournalRows but no rows, so no group band prints. The title keeps an empty
  // first value because no parameter is set, and the summary sum prints as $0.00.
  auto empty = MakeTable({{"Control", FieldType::Text, 20},
                          {"Trans", FieldType::Integer},
                          {"Memo", FieldType::Text, 40},
                          {"Amount", FieldType::Money}},
                         {});
  Report report(JournalLayout(), empty);
  EXPECT_TRUE(report.IsEmpty());
  EXPECT_EQ(TextOf(report), "\"\",\"Cash Journal\"\n\"Grand total\",\"$0.00\"\n");
}

TEST(ReportExport, FilesAreWrittenWholeOrNotAtAll) {
  TempDir dir;
  Report report(JournalLayout(), JournalRows());
  const auto file = dir / "journal.csv";
  // This first write succeeds and creates the file, which the failing write below must leave
  // untouched.
  WriteExportFile(report, ExportKind::Csv, file);
  EXPECT_TRUE(std::filesystem::exists(file));
  // A failing export leaves the earlier file as it was and no temporary file behind.
  const auto before = std::filesystem::file_size(file);
  ReportDefinition bad = JournalLayout();
  // An export column naming a missing field makes the second write throw. The checks after it
  // expect the earlier file's size unchanged and exactly one regular file in the directory, so no
  // temporary file may remain.
  bad.exportColumns.push_back(ExportColumn("Broken", "NoSuchField"));
  EXPECT_THROW(WriteExportFile(Report(bad, JournalRows()), ExportKind::Csv, file), Error);
  EXPECT_EQ(std::filesystem::file_size(file), before);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // Writing into a folder that does not exist must raise Error rather than create the folder.
  EXPECT_THROW(WriteExportFile(report, ExportKind::Text, dir / "missing-folder" / "x.txt"), Error);
}

}  // namespace
}  // namespace mb::test
