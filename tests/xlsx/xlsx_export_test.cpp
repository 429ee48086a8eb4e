// The spreadsheet export: numbers stay numbers with their formats, totals are bold, the
// column heads are frozen and every print group gets its own sheet. Each workbook is read
// back with read_xlsx.py (zipfile and XML), independently of the library that wrote it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "accounts/account_structure.h"
#include "form1099/check_writer.h"
#include "names/vendor.h"
#include "reports/report_xlsx.h"
#include "support/books_fixture.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mb::reports {
namespace {

// What the workbook holds, one fact per line (see read_xlsx.py). The reader runs without a
// shell: its arguments go to it as they are.
std::string ReadBack(const std::filesystem::path& file) {
  // The reader script is found under the MIRABOOK_SOURCE_DIR source tree, so the check does not
  // depend on the directory the tests run from.
  const std::string script =
      (std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "xlsx" / "read_xlsx.py").string();
  const std::string workbook = file.string();
  // The child's stdout becomes the pipe's write end, and the child drops the read end. What the
  // reader prints then arrives in `out` one fact per line.
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // posix_spawnp wants a null-terminated array of non-const char pointers. `script` and `workbook`
  // outlive the call, so the pointers stay valid.
  std::array<char*, 4> argv{const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                            const_cast<char*>(workbook.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH for python3. If python3 cannot be started, `out` stays empty and
  // every Holds check fails, with the empty trace shown.
  const int rc = ::posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  if (rc == 0) {
    std::array<char, 4096> buf{};
    ssize_t n;
    while ((n = ::read(fds[0], buf.data(), buf.size())) > 0) out.append(buf.data(), size_t(n));
    // Reaping the child leaves no zombie. The exit status is not looked at: a reader that fails
    // shows up only as missing facts.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(fds[0]);
  return out;
}

// Matches one whole line. The leading "\n" lets the first fact match, and the trailing "\n" keeps
// "B6 n 1034.5 $#,##0.00;($#,##0.00)" from matching the line that ends in " bold".
bool Holds(const std::string& facts, const std::string& line) {
  return ("\n" + facts).find("\n" + line + "\n") != std::string::npos;
}

// Two funds on pages of their own, an amount column and a date column, group totals and a
// report total.
std::shared_ptr<Report> FundReport() {
  auto t = std::make_shared<store::MemTable>("Lines");
  t->AddField("Fund", store::FieldType::Text, 30);
  t->AddField("Account", store::FieldType::Text, 30);
  t->AddField("Amount", store::FieldType::Money);
  t->AddField("Posted", store::FieldType::Date);
  // The table must be open before rows are appended.
  t->Open();
  auto add = [&](const char* fund, const char* account, const char* amount, Date d) {
    t->Append();
    t->FieldByName("Fund").Set(std::string(fund));
    t->FieldByName("Account").Set(std::string(account));
    t->FieldByName("Amount").Set(*Money::Parse(amount));
    t->FieldByName("Posted").Set(d);
    t->Post();
  };
  // Rows come ordered by fund, so the Fund group breaks once. The General Fund total is 1234.5 +
  // -200 = 1034.5, and the report total is 1034.5 + 75.25 = 1109.75.
  add("General Fund", "Checking", "1234.5", Date::Ymd(2026, 1, 31));
  add("General Fund", "Payables", "-200", Date::Ymd(2026, 2, 1));
  add("Restricted: Building/Roof", "Checking", "75.25", Date::Ymd(2026, 3, 2));
  // Rewinds so the report starts at the first row.
  t->First();

  ReportDefinition def;
  def.name = "Fund Lines";
  const FontSpec body, bold = FontSpec{}.Bold();
  ColumnSet cols(0, 2);
  // The Amount mask "$,0.00;($,0.00)" must come out as the Excel format "$#,##0.00;($#,##0.00)",
  // and the Posted mask must pass through unchanged.
  cols.Add({"Account", "Account", 60})
      .Add({"Amount", "Amount", 30, Align::Right, "$,0.00;($,0.00)"})
      .Add({"Posted", "Posted", 25, Align::Left, "mm/dd/yyyy"});
  def.title.height = 6;
  def.title.Add(TextAt("Fund Lines", {0, 0, 100, 5}, bold));
  def.columnHeader = cols.HeaderBand(bold, 6);
  def.detail = cols.DetailBand(body, 4.5);
  // A shown amount only a computed element gives.
  def.detail.Add(ComputedAt([](const RowContext&) { return std::string("(1,000.50)"); },
                            {140, 0, 25, 4.5}, body, Align::Right));
  GroupDef fund;
  fund.name = "Fund";
  fund.keyFields = {"Fund"};
  // A new page per fund is what gives each fund its own sheet in the workbook.
  fund.newPage = true;
  fund.header.height = 6;
  fund.header.Add(FieldAt("Fund", {0, 0, 100, 5}, {}, Align::Left, bold));
  fund.footer.height = 6;
  fund.footer.Add(TextAt("Fund total", cols.Cell("Account", 0, 5)));
  fund.footer.Add(cols.SumUnder("Amount", 0, 5, body));
  def.AddGroup(std::move(fund));
  def.summary.height = 6;
  // kReportScope sums every row of the report rather than the current group. It is printed once,
  // after the last group's footer.
  def.summary.Add(cols.SumUnder("Amount", 0, 5, body, {}, kReportScope));
  return std::make_shared<Report>(std::move(def), t);
}

TEST(XlsxExport, NumbersFormatsBoldTotalsFrozenHeadsAndASheetPerGroup) {
  test::TempDir dir;
  const auto file = dir.Path() / "funds.xlsx";
  WriteXlsxExport(*FundReport(), file);
  const std::string facts = ReadBack(file);
  SCOPED_TRACE(facts);

  EXPECT_TRUE(Holds(facts, "sheet General Fund"));
  EXPECT_TRUE(Holds(facts, "sheet Restricted- Building-Roof")) << "characters sheets refuse";
  // Three frozen rows: the title on row 1, the fund heading on row 2 and the column heads on row
  // 3, so details start on row 4.
  EXPECT_TRUE(Holds(facts, "pane 3")) << "title, group heading and column heads stay in view";
  EXPECT_TRUE(Holds(facts, "A3 s Account bold"));
  EXPECT_TRUE(Holds(facts, "B4 n 1234.5 $#,##0.00;($#,##0.00)"));
  EXPECT_TRUE(Holds(facts, "B5 n -200 $#,##0.00;($#,##0.00)"));
  // 46053 is the 1900-system day serial of 2026-01-31: 2026-01-01 is 46023, plus 30.
  EXPECT_TRUE(Holds(facts, "C4 n 46053 mm/dd/yyyy")) << "dates are dates";
  // The computed element lands in column D, after the three columns. Its text "(1,000.50)" is read
  // as -1000.5 with two decimals and gets a format without the dollar sign, because the text has
  // none.
  EXPECT_TRUE(Holds(facts, "D4 n -1000.5 #,##0.00;(#,##0.00)")) << "computed amounts too";
  EXPECT_TRUE(Holds(facts, "A6 s Fund total bold"));
  EXPECT_TRUE(Holds(facts, "B6 n 1034.5 $#,##0.00;($#,##0.00) bold"));
  // The report total closes the last group's sheet.
  EXPECT_TRUE(Holds(facts, "B5 n 75.25 $#,##0.00;($#,##0.00) bold"));
  // Restricted sheet: row 4 is the 75.25 detail, row 5 the fund total and row 6 the report total
  // 1109.75.
  EXPECT_TRUE(Holds(facts, "B6 n 1109.75 $#,##0.00;($#,##0.00) bold"));
  // The amount must be stored as a number, never as its formatted text.
  EXPECT_FALSE(Holds(facts, "B4 s $1,234.50")) << "never the shown text";
}

TEST(XlsxExport, MasksAndShownNumbers) {
  struct Case {
    const char* mask;
    const char* format;
  } cases[] = {{",0.00", "#,##0.00"},
               {"#,0.00;(#,0.00);", "#,##0.00;(#,##0.00);\"\""},
               {"$,0.00;($,0.00); ", "$#,##0.00;($#,##0.00);\" \""},
               {"0", "0"},
               {"0.0%", "0.0%"}};
  for (const Case& c : cases) EXPECT_EQ(XlsxNumberFormat(c.mask), c.format) << c.mask;

  int decimals = -1;
  // Parentheses make the value negative, and the dollar sign and thousands comma are dropped. The
  // count of digits after the point comes back through `decimals`.
  EXPECT_EQ(ReadShownNumber("($1,234.50)", &decimals), -1234.5);
  EXPECT_EQ(decimals, 2);
  EXPECT_EQ(ReadShownNumber("-12"), -12);
  // Empty text, words, stray letters, bare parentheses, an account number with inner hyphens and
  // two decimal points all give no number.
  for (const char* text : {"", "12 Main St", "1,2x", "()", "01-100-1010", "1.2.3"})
    EXPECT_FALSE(ReadShownNumber(text)) << text;
}

// Gives each test a set of books with its services, data root and config folder.
class XlsxCommandLine : public ::testing::Test, public test::BooksFixture {};

TEST_F(XlsxCommandLine, ReportCommandsWriteWorkbooks) {
  // Equal and opposite beginning balances on a cash and a payables account, so the trial balance
  // has 1500.25 on each side.
  Books().Execute(
      "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
      {{"b", Value(*Money::Parse("1500.25"))}, {"k", Value(Account("01-100-1010"))}});
  Books().Execute(
      "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
      {{"b", Value(*Money::Parse("-1500.25"))}, {"k", Value(Account("01-100-2010"))}});
  const test::CliRunner cli(DataRoot(), ConfigDir());
  const auto file = cli.Scratch("tb.xlsx");
  test::CliResult r = cli.Run({"report", "trial-balance", "--as-of", "2026-01-31", "--format",
                               "xlsx", "-o", file.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string facts = ReadBack(file);
  SCOPED_TRACE(facts);
  EXPECT_TRUE(Holds(facts, "sheet Trial Balance"));
  // The cell address depends on the report layout, so only the value and format are searched for.
  // The empty third section shows the detail mask hides zeros.
  EXPECT_NE(facts.find(" n 1500.25 #,##0.00;(#,##0.00);\"\""), std::string::npos);
  EXPECT_NE(facts.find(" n 1500.25 $#,##0.00;($#,##0.00) bold"), std::string::npos)
      << "the report total";

  // The chart printout chooses the workbook by the file name; a workbook needs a file.
  const auto chart = cli.Scratch("chart.xlsx");
  // No --format: the ".xlsx" file name alone picks the workbook.
  r = cli.Run({"report", "chart", "-o", chart.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Holds(ReadBack(chart), "sheet Chart of Accounts")) << ReadBack(chart);
  r = cli.Run({"report", "chart", "--format", "xlsx"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("--format xlsx needs -o FILE"), std::string::npos) << r.err;
}

// The 1099 summary and the invoices-due list as workbooks: the format from --format or
// the file name, the amounts stored as numbers.
TEST_F(XlsxCommandLine, The1099AndInvoicesDueReportsWriteWorkbooks) {
  names::TdmVendor vendors(Services());
  auto v = names::TdmVendor::NewVendor();
  v.name.number = "V1";
  v.name.name = "Acme Supplies";
  v.apAccount = Account("01-100-2010");
  v.terms = 4;
  v.print1099 = true;
  v.box1099 = "7";
  v.fedTaxId = "987654321";
  ASSERT_TRUE(vendors.Save(v)) << Prompts().LastText();
  // The 700.25 check is dated inside --year 2026, so it is counted for the vendor marked for 1099.
  test::CheckWriter(Services())
      .Write(v.name.key, Account("01-100-1010"), Account("01-100-2010"), Date::Ymd(2026, 6, 30),
             "700.25");
  const test::CliRunner cli(DataRoot(), ConfigDir());
  const auto list = cli.Scratch("1099.xlsx");
  test::CliResult r = cli.Run({"report", "1099", "--year", "2026", "-o", list.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string facts = ReadBack(list);
  EXPECT_NE(facts.find(" n 700.25 "), std::string::npos) << facts;
  EXPECT_NE(facts.find(" s Acme Supplies"), std::string::npos) << facts;
  // "-o -" counts as no file, and the run exits with code 2.
  r = cli.Run({"report", "1099", "--year", "2026", "--format", "xlsx", "-o", "-"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--format xlsx needs -o FILE"), std::string::npos) << r.err;

  // An 80.50 bill for the same vendor puts one invoice on the due list.
  r = cli.Run({"enter", "bill", "--vendor", "V1", "--date", "08/01/2026", "--invoice", "B-7",
               "--line", "01-100-6100:80.50:paper"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The ".dat" name shows that --format xlsx wins over the file extension.
  const auto due = cli.Scratch("due.dat");
  r = cli.Run({"report", "invoices-due", "--format", "xlsx", "-o", due.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  facts = ReadBack(due);
  // 80.50 is stored as the number 80.5.
  EXPECT_NE(facts.find(" n 80.5 "), std::string::npos) << facts;
  EXPECT_NE(facts.find(" s B-7"), std::string::npos) << facts;
}

}  // namespace
}  // namespace mb::reports
