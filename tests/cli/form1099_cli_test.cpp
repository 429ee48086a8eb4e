// report 1099 through mirabook-cli on books with 1099 vendors paid by check: the list, the
// forms and the 1096 as CSV, text and PDF, the over-600 option, the vendors without a usable
// box named on stderr, and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "form1099/check_writer.h"
#include "names/vendor.h"
#include "support/books_fixture.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

// BooksFixture supplies the books, services, account lookup and folders. The tests add vendors and
// checks through the library and then read the report through the CLI.
class Form1099Cli : public ::testing::Test, public BooksFixture {
 protected:
  // Saves a 1099 vendor that pays through AP account 01-100-2010 with terms 4 and tax id 987654321
  // in the given box, then returns its names key. If the save fails, the last prompt's text is
  // shown.
  int64_t Vendor(const std::string& number, const std::string& name, const std::string& box) {
    names::TdmVendor vendors(Services());
    auto v = names::TdmVendor::NewVendor();
    v.name.number = number;
    v.name.name = name;
    v.apAccount = Account("01-100-2010");
    v.terms = 4;
    v.print1099 = true;
    v.box1099 = box;
    v.fedTaxId = "987654321";
    EXPECT_TRUE(vendors.Save(v)) << Prompts().LastText();
    return v.name.key;
  }
  // Reads in binary mode, so CRLF line ends and PDF bytes are compared exactly as written.
  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Form1099Cli, PrintsTheListFormsAndTransmittalOfTheYear) {
  const int64_t acme = Vendor("V1", "Acme Supplies", "7");
  const int64_t small = Vendor("V2", "Small Jobs", "1");
  const int64_t odd = Vendor("V3", "Odd Box", "7");
  // Gives V3 box "9" straight in the vendor table, after the save. The report then names V3 on
  // stderr instead of listing it.
  Books().Execute("UPDATE \"qxVendor_V1\" SET \"BoxNo_1099\" = '9' WHERE \"Fkey_Names\" = :k",
                  {{"k", Value(odd)}});
  {
    CheckWriter checks(Services());
    const int64_t bank = Account("01-100-1010"), ap = Account("01-100-2010");
    // Acme has 700.00 dated 2026 and 100.00 dated 2027; only the first belongs to 2026. Small Jobs
    // stays just under 600.
    checks.Write(acme, bank, ap, Date::Ymd(2026, 12, 31), "700.00");
    checks.Write(acme, bank, ap, Date::Ymd(2027, 1, 4), "100.00");
    checks.Write(small, bank, ap, Date::Ymd(2026, 5, 1), "599.99");
    checks.Write(odd, bank, ap, Date::Ymd(2026, 5, 1), "80.00");
  }
  // The runner works on the fixture's own data root and config folder, so it sees the vendors and
  // checks written above.
  const CliRunner cli(DataRoot(), ConfigDir());

  CliResult r = cli.Run({"report", "1099", "--year", "2026", "-o", "-", "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The CSV uses CRLF line ends. The tax id prints as 98-7654321, Acme's 2027 check is left out,
  // and Odd Box is absent.
  EXPECT_EQ(r.out,
            "Vendor Name,Vendor FEIN,Amount To Report\r\n"
            "Acme Supplies,98-7654321,700.00\r\n"
            "Small Jobs,98-7654321,599.99\r\n");
  EXPECT_NE(r.err.find("V3  Odd Box  box \"9\""), std::string::npos) << r.err;

  // --over-600 drops Small Jobs' 599.99, so the 1096 totals one form of 700.00.
  r = cli.Run({"report", "1099", "--year", "2026", "--over-600", "--form", "1096", "-o", "-",
               "--format", "csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(",1,700.00\r\n"), std::string::npos) << r.out;

  const auto text = cli.Scratch("forms.txt");
  // The text forms quote every value, so the search includes the quotes.
  r = cli.Run({"report", "1099", "--year", "2026", "--form", "1099", "-o", text.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string forms = Slurp(text);
  EXPECT_NE(forms.find("\"Acme Supplies\""), std::string::npos) << forms;
  EXPECT_NE(forms.find("\"599.99\""), std::string::npos) << forms;

  const auto pdf = cli.Scratch("forms.pdf");
  // --top takes a number (2.5 here). A PDF file is recognised by its "%PDF-" signature.
  r = cli.Run(
      {"report", "1099", "--year", "2026", "--form", "1099", "--top", "2.5", "-o", pdf.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");

  // Argument errors exit 2 and name the option at fault. A year with no payments exits 1, and PDF
  // to stdout asks for "-o FILE".
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } refusals[] = {
      {{"report", "1099", "-o", "-"}, 2, "--year"},
      {{"report", "1099", "--year", "20x6", "-o", "-"}, 2, "--year"},
      {{"report", "1099", "--year", "2026", "--form", "w2", "-o", "-"}, 2, "--form"},
      {{"report", "1099", "--year", "2026", "--top", "much", "-o", "x.pdf"}, 2, "--top"},
      {{"report", "1099", "--year", "2026", "--format", "pdf", "-o", "-"}, 2, "-o FILE"},
      {{"report", "1099", "--year", "2025", "-o", "-"},
       1,
       "There is no 1099 information for the selected year."},
  };
  for (const auto& c : refusals) {
    r = cli.Run(c.args);
    // c.args[2] is "-o" or "--year", which is enough to tell the cases apart together with stderr.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << " " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mb::test
