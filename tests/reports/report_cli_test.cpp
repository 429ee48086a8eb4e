// Golden-file tests of the chart printouts, run through mirabook-cli on a fixture company.
//
// Set MIRABOOK_UPDATE_GOLDEN=1 to rewrite the expected files after a deliberate change.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "accounts/account_numbers.h"
#include "accounts/chart_writer.h"
#include "core/scripted_prompts.h"
#include "store/database.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// The expected files live under the source directory, so update mode rewrites those files
// themselves.
const std::filesystem::path kGoldenDir =
    std::filesystem::path(MIRABOOK_SOURCE_DIR) / "tests" / "fixtures" / "reports";

// "Golden Valley Shelter": funds 10 and 20, programs 100 and 300, object codes with a bank,
// two receivables of different types, payables, revenue, and an expense object code with
// two sub accounts; a few beginning balances and one inactive account.
class GoldenCompany {
 public:
  // Creates the company through the CLI, then opens the system database and the company's database
  // directly, so Fill can add rows with SQL and the account writer. A failed create is reported,
  // but the constructor carries on.
  explicit GoldenCompany(const CliRunner& cli) {
    const CliResult r = cli.Run({"company", "create", "--name", "Golden Valley Shelter", "--subdir",
                                 "GOLDEN", "--cost-center-1", "Program:3", "--sub-account-size",
                                 "2", "--books-closed", "2025-12-31"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    system_.Open(cli.DataRoot(), store::kSystemFile);
    defs_ = accounts::StaticAccountDefinitions::Load(system_, 1);
    EXPECT_TRUE(defs_.has_value());
    books_.Open(cli.DataRoot() / "GOLDEN");
  }

  // Inserts one segment row and returns its rowid. A non-zero controls value also sets
  // IsControlJournal, and Short Name takes the first 12 characters of the name.
  int64_t Segment(int level, int64_t number, const std::string& name, int controls = 0,
                  int64_t parent = 0) {
    books_.Execute(
        "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
        "\"Short Name\", \"Controls Journal\", \"IsControlJournal\") VALUES (:parent, :level, "
        ":number, :name, :short, :controls, :isControl)",
        {{"parent", Value(parent)},
         {"level", Value(level)},
         {"number", Value(number)},
         {"name", Value(name)},
         {"short", Value(name.substr(0, 12))},
         {"controls", Value(controls)},
         {"isControl", Value(controls != 0)}});
    // The new key is read on books_ right after the insert, the connection that made it.
    return books_.ScalarValue("SELECT last_insert_rowid()").AsInteger();
  }

  void ReceivableType(int64_t segment, int type) {
    books_.Execute(
        "INSERT INTO \"qxReceivableType\" (\"hSegment\", \"hReceivableType\") VALUES (:s, :t)",
        {{"s", Value(segment)}, {"t", Value(type)}});
  }

  // Links an object code (and sub account) to a fund and program; returns the handle.
  int64_t Link(int64_t fund, int64_t program, int64_t objectCode, int64_t sub = 0) {
    // Looks up a segment's key by level and number. A parent of -1 skips the parent filter, while
    // a sub account is matched under its own object code's key.
    auto handle = [&](int level, int64_t number, int64_t parent = -1) {
      std::string sql =
          "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND \"SegmentNumber\" "
          "= :n";
      store::Params p{{"l", Value(level)}, {"n", Value(number)}};
      if (parent >= 0) {
        sql += " AND \"FKey_Parent\" = :p";
        p.push_back({"p", Value(parent)});
      }
      return books_.ScalarValue(sql, p).AsInteger();
    };
    accounts::NewAccount a;
    const int64_t oc = handle(accounts::kObjectCodeLevel, objectCode);
    // Six segment slots: the third and fourth, which Fill never sets, get -1, and 0 marks no sub
    // account.
    a.segments.handles = {handle(accounts::kFundLevel, fund),
                          handle(accounts::kCostCenter1Level, program),
                          -1,
                          -1,
                          oc,
                          sub ? handle(accounts::kSubAccountLevel, sub, oc) : 0};
    // The stored account number is built from the same numbers, with nullopt for the levels left
    // empty.
    a.number = accounts::StoredAccountNumber(defs_->SegmentDefs(),
                                             {fund, program, std::nullopt, std::nullopt, objectCode,
                                              sub ? std::optional<int64_t>(sub) : std::nullopt});
    a.name = "x";
    a.shortName = "x";
    ScriptedPrompts prompts;
    accounts::ChartWriter writer(books_, *defs_, prompts);
    const int64_t h = writer.AddAccount(a);
    // A zero handle means the writer refused the account; the last prompt text goes into the
    // failure message.
    EXPECT_NE(h, 0) << prompts.LastText();
    return h;
  }

  void SetBalance(int64_t account, Money m) {
    books_.Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
        {{"b", Value(m)}, {"k", Value(account)}});
  }
  void Deactivate(int64_t account) {
    books_.Execute("UPDATE \"qxCOAInfo_V1\" SET \"IsInActive\" = 1 WHERE \"KAccountNumber\" = :k",
                   {{"k", Value(account)}});
  }

  // Segments must exist before Link looks them up by number. The balances add to 15,230.75 +
  // 2,500.00 = 17,730.75 for fund 10, plus 40,000.00 for fund 20, giving the 57,730.75 the PDF
  // test expects.
  void Fill() {
    using namespace accounts;
    Segment(kFundLevel, 10, "Operating Fund");
    Segment(kFundLevel, 20, "Capital Campaign");
    Segment(kCostCenter1Level, 100, "Administration");
    Segment(kCostCenter1Level, 300, "Shelter Services");
    Segment(kObjectCodeLevel, 1010, "Operating Checking", 1);
    ReceivableType(Segment(kObjectCodeLevel, 1200, "Grants Receivable", 2), 1);
    ReceivableType(Segment(kObjectCodeLevel, 1250, "Pledges Receivable", 2), 3);
    Segment(kObjectCodeLevel, 2010, "Accounts Payable", 3);
    Segment(kObjectCodeLevel, 5010, "Donations");
    const int64_t wages = Segment(kObjectCodeLevel, 6010, "Wages");
    Segment(kSubAccountLevel, 1, "Full Time", 0, wages);
    Segment(kSubAccountLevel, 2, "Part Time \"Seasonal\"", 0, wages);
    Segment(kObjectCodeLevel, 6200, "Food and Supplies");

    const int64_t checking = Link(10, 100, 1010);
    SetBalance(checking, Money::FromCents(1523075));
    SetBalance(Link(10, 100, 1200), Money::FromCents(250000));
    Link(10, 100, 2010);
    Link(10, 100, 5010);
    Link(10, 300, 6010, 1);
    // The Part Time sub account is made inactive, and the PDF check expects the Inactive marker.
    Deactivate(Link(10, 300, 6010, 2));
    Link(10, 300, 6200);
    SetBalance(Link(20, 100, 1010), Money::FromCents(4000000));
    Link(20, 100, 1250);
    Link(20, 100, 5010);
  }

 private:
  store::Database system_;
  store::Database books_;
  std::optional<accounts::StaticAccountDefinitions> defs_;
};

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// When the update variable is 1, the actual text is first written as the expected file, so the
// comparison then passes; otherwise a missing file fails the test.
void ExpectGolden(const std::string& actual, const std::string& name) {
  const auto file = kGoldenDir / name;
  if (const char* update = std::getenv("MIRABOOK_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    std::filesystem::create_directories(kGoldenDir);
    std::ofstream(file, std::ios::binary) << actual;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(actual, Slurp(file)) << "differs from " << file;
}

// The text pdftotext reads back from a PDF.
std::string PdfText(const std::filesystem::path& pdf) {
  // -layout keeps the column positions. stderr is merged into the captured text so a tool error
  // shows in the assertion, and the path is single-quoted for the shell.
  const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A non-zero exit from the tool fails the test. If popen itself fails, the text stays empty
    // and every search below fails.
    EXPECT_EQ(::pclose(p), 0) << out;
  }
  return out;
}

class ReportCli : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each one starts from a freshly created and filled
  // company; the GoldenCompany object only lives for setup.
  void SetUp() override {
    GoldenCompany company(cli_);
    company.Fill();
  }
  CliRunner cli_;
};

TEST_F(ReportCli, TextAndCsvExportsMatchTheExpectedFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string golden;
  } cases[] = {
      {{"report", "chart"}, "chart_of_accounts.txt"},
      {{"report", "segments", "--format", "text"}, "segment_list.txt"},
      {{"report", "chart", "--format", "csv", "-o", "-"}, "chart_of_accounts.csv"},
      {{"report", "segments", "--format", "csv"}, "segment_list.csv"},
  };
  for (const auto& c : cases) {
    const CliResult r = cli_.Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectGolden(r.out, c.golden);
  }
  // Written to a file, the export is the same.
  const auto file = cli_.Scratch("chart.txt");
  // The same report written with -o must match the golden text that stdout produced.
  ASSERT_EQ(cli_.Run({"report", "chart", "-o", file.string()}).exitCode, 0);
  ExpectGolden(Slurp(file), "chart_of_accounts.txt");
}

TEST_F(ReportCli, PdfHoldsRealTextWithTitleCompanyAndTotals) {
  const auto chart = cli_.Scratch("chart.pdf");
  CliResult r = cli_.Run({"report", "chart", "-o", chart.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = PdfText(chart);
  for (const char* expected :
       {"Golden Valley Shelter", "Chart of Accounts", "Fund 10 Operating Fund", "10-300-6010-02",
        "Part Time \"Seasonal\"", "Inactive", "Total for Fund 10 Operating Fund", "$17,730.75",
        "Total for all funds", "$57,730.75", "16 accounts", "Page 1 of 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  const auto segments = cli_.Scratch("segments.pdf");
  r = cli_.Run({"report", "segments", "--format", "pdf", "-o", segments.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string segText = PdfText(segments);
  for (const char* expected :
       {"Segment List", "Golden Valley Shelter", "Due To/Due From Other Funds", "Shelter Services",
        "Pledges Receivable"})
    EXPECT_NE(segText.find(expected), std::string::npos) << expected << "\n" << segText;
}

TEST_F(ReportCli, RefusalsWriteNothing) {
  // A second company, never filled, is used for the nothing-to-print refusal.
  ASSERT_EQ(cli_.Run({"company", "create", "--name", "Empty Org", "--subdir", "EMPTY"}).exitCode,
            0);
  const auto target = cli_.Scratch("out.pdf");
  // Usage errors exit with 2 and run failures with 1. In every case the message goes to stderr and
  // stdout stays empty.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"report", "chart", "--format", "pdf"}, 2, "PDF output needs -o FILE"},
      {{"report", "chart", "--format", "xml"}, 2, "--format must be text, csv, pdf or xlsx"},
      {{"--company", "GOLDEN", "report", "chart", "-o",
        (cli_.Scratch("no-such-dir") / "x.pdf").string()},
       1,
       "Cannot write the PDF file"},
      {{"--company", "EMPTY", "report", "chart", "-o", target.string()},
       1,
       "There is nothing to print."},
  };
  for (const auto& c : cases) {
    const CliResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The empty-company case targeted this path, so the file's absence shows the refusal left no
  // partial output.
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace mb::test
