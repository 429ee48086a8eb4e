/*
 * Tests reading bank statements from OFX in both its SGML and XML forms and from CSV through a
 * column mapping, and the error text each reader gives for input it cannot read. Statement lines
 * carry a date, a signed amount, a type, a FITID, a check number and a payee. MatchStatement
 * matches them to the open items of a loaded reconciliation, ticks those items in the module,
 * reports the rest as unmatched and stores nothing. The fixture writes statement files into a
 * temporary directory for the file reader.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "banking/statement_import.h"
#include "reconciliation_fixture.h"
#include "support/temp_dir.h"

namespace mb::test {
namespace {

using banking::ReconSide;
using banking::StatementError;
using banking::TdmReconcileBankAccount;

// OFX 1.x: SGML with its header, leaf elements left open.
constexpr const char* kSgml = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102
CHARSET:1252

<OFX>
<BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD
<BANKTRANLIST>
<DTSTART>20260101
<STMTTRN>
<TRNTYPE>CHECK
<DTPOSTED>20260114120000.000[-5:EST]
<TRNAMT>-200.00
<FITID>A1
<CHECKNUM>000101
<NAME>CHECK 101
</STMTTRN>
<STMTTRN>
<TRNTYPE>DEP
<DTPOSTED>20260107
<TRNAMT>500.00
<FITID>A2
<NAME>Smith &amp; Sons
<MEMO>Deposit
</STMTTRN>
</BANKTRANLIST>
</STMTRS></STMTTRNRS></BANKMSGSRSV1>
</OFX>
)";

// OFX 2.x: XML.
constexpr const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<?OFX OFXHEADER="200" VERSION="211" SECURITY="NONE"?>
<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>
<STMTTRN><TRNTYPE>CHECK</TRNTYPE><DTPOSTED>20260114</DTPOSTED><TRNAMT>-200.00</TRNAMT>
<FITID>A1</FITID><CHECKNUM>101</CHECKNUM><PAYEE><NAME>Acme Supply</NAME></PAYEE></STMTTRN>
<STMTTRN><TRNTYPE>DEP</TRNTYPE><DTPOSTED>20260107</DTPOSTED><TRNAMT>500.00</TRNAMT>
<FITID>A2</FITID><NAME>Smith &amp; Sons</NAME></STMTTRN>
</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>
)";

class StatementImportTest : public ::testing::Test, public ReconciliationFixture {
 protected:
  // Writes the text unchanged, in binary mode, into the test's temporary directory and returns its
  // path.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto p = temp_.Path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  TempDir temp_;
};

TEST_F(StatementImportTest, OfxBothFormsReadTheSameLines) {
  // Both forms give the same two lines: the time and zone after the date are dropped, &amp;
  // becomes &, and the amount keeps its sign.
  for (const char* text : {kSgml, kXml}) {
    const auto lines = banking::ReadOfx(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].date, D("01/14/2026"));
    EXPECT_EQ(lines[0].amount, M("-200.00"));
    EXPECT_EQ(lines[0].type, "CHECK");
    EXPECT_EQ(lines[0].fitId, "A1");
    EXPECT_EQ(banking::ReadOfx(text)[1].payee, "Smith & Sons");
    EXPECT_EQ(lines[1].amount, M("500.00"));
  }
  // Check numbers keep their leading zeros. In the XML form the payee comes from the NAME nested
  // inside PAYEE.
  EXPECT_EQ(banking::ReadOfx(kSgml)[0].checkNumber, "000101");
  EXPECT_EQ(banking::ReadOfx(kXml)[0].payee, "Acme Supply");
}

TEST_F(StatementImportTest, OfxRefusesWhatItCannotRead) {
  struct Case {
    std::string text, message;
  };
  const std::string head = "<OFX>\n<STMTTRN>\n<DTPOSTED>20260107\n";
  // Each message names the line of the problem. A bad value points at its own line, while a
  // missing TRNAMT or an unclosed transaction points at the STMTTRN line. Text without <OFX> gets
  // a message with no line number.
  for (const Case& c : {
           Case{head + "<TRNAMT>12x\n</STMTTRN></OFX>", "line 4: TRNAMT '12x' is not an amount."},
           Case{"<OFX>\n<STMTTRN>\n<DTPOSTED>2026-1-7\n<TRNAMT>1\n</STMTTRN></OFX>",
                "line 3: DTPOSTED '2026-1-7' is not a date."},
           Case{head + "</STMTTRN></OFX>", "line 2: The transaction has no TRNAMT."},
           Case{head + "<TRNAMT>1\n</OFX>",
                "line 2: The statement ends inside a transaction (STMTTRN)."},
           Case{"Date,Amount\n", "The file is not an OFX statement (no <OFX> tag)."},
       }) {
    SCOPED_TRACE(c.text);
    try {
      banking::ReadOfx(c.text);
      ADD_FAILURE() << "read";
    } catch (const StatementError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(StatementImportTest, OfxMatchesByCheckNumberThenAmountAndDate) {
  const int64_t dep = Deposit("01/05/2026", "D1", "500.00");
  Check("01/08/2026", "100", "200.00");  // same amount, other number
  const int64_t chk = Check("01/10/2026", "101", "200.00");
  TdmReconcileBankAccount dm(Services());
  dm.Load(Bank(), D("01/31/2026"));
  const auto lines = banking::ReadStatementFile(Write("jan.ofx", kSgml));
  // The statement's check 101 for -200 matches by number, so the 01/08 check of the same amount is
  // passed over. The 500 deposit on 01/07 matches the one of 01/05 by amount and nearby date.
  const auto result = banking::MatchStatement(dm, lines);
  ASSERT_EQ(result.matched.size(), 2u);
  EXPECT_TRUE(result.unmatched.empty());
  // Matched entries follow the statement's order, so the check line comes first.
  EXPECT_EQ(result.matched[0].handle, chk);
  EXPECT_EQ(result.matched[1].handle, dep);
  EXPECT_TRUE(dm.Find(chk)->ticked);
  EXPECT_TRUE(dm.Find(dep)->ticked);
  // Checks[0] is the earlier check 100, which matching left unticked.
  EXPECT_FALSE(dm.Items(ReconSide::Checks)[0].ticked);
  // Nothing is stored by matching.
  EXPECT_TRUE(Books()
                  .ScalarValue("SELECT COUNT(*) FROM \"qxJournalTransInfo_V1\" WHERE "
                               "\"DebitIsCleared\" = 1 OR \"CreditIsCleared\" = 1")
                  .AsInteger() == 0);
}

TEST_F(StatementImportTest, CsvWithOneUnmatchedLine) {
  const int64_t dep = Deposit("01/05/2026", "D1", "500.00");
  const int64_t chk = Check("01/10/2026", "101", "200.00");
  const int64_t far = Check("01/20/2026", "102", "75.00");
  TdmReconcileBankAccount dm(Services());
  dm.Load(Bank(), D("01/31/2026"));
  const std::string csv =
      "Posted,Withdrawal,Deposit,Check No,Description\n"
      "01/07/2026,,500.00,,Counter deposit\n"
      "2026-01-12,200.00,,101,\"Check 101, Acme\"\n"
      "01/29/2026,75.00,,,Card payment\n"     // 9 days from the 75.00 check: no match
      "01/30/2026,12.50,,,Service charge\n";  // nothing like it in the books
  // Columns are named by header text or by 1-based number (3 is Deposit), and withdrawals become
  // negative amounts. The Check No and Description columns are read without being mapped.
  banking::CsvMapping map;
  map.date = "Posted";
  map.debit = "Withdrawal";
  map.credit = "3";
  const auto lines = banking::ReadStatementCsv(csv, map);
  // Dates in both the 01/07/2026 and the 2026-01-12 form are read, and the quoted description
  // keeps its comma.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].amount, M("-200.00"));
  EXPECT_EQ(lines[1].checkNumber, "101");
  EXPECT_EQ(lines[1].payee, "Check 101, Acme");
  auto result = banking::MatchStatement(dm, lines);
  EXPECT_EQ(result.matched.size(), 2u);
  ASSERT_EQ(result.unmatched.size(), 2u);
  EXPECT_EQ(result.unmatched[0].line, 4);
  EXPECT_TRUE(dm.Find(dep)->ticked && dm.Find(chk)->ticked);
  EXPECT_FALSE(dm.Find(far)->ticked);

  // With the window widened the 75.00 matches; the service charge never does.
  result = banking::MatchStatement(dm, {lines[2], lines[3]}, 10);
  EXPECT_EQ(result.matched.size(), 1u);
  EXPECT_EQ(result.unmatched.size(), 1u);
  EXPECT_TRUE(dm.Find(far)->ticked);
}

TEST_F(StatementImportTest, CsvRefusalsNameTheLineAndField) {
  struct Case {
    std::string text;
    banking::CsvMapping map;
    std::string message;
  };
  // byNumber reads a file without a header, taking the date and amount from columns 1 and 2.
  // missing asks for a column the header lacks.
  banking::CsvMapping byNumber;
  byNumber.header = false;
  byNumber.date = "1";
  byNumber.amount = "2";
  banking::CsvMapping missing;
  missing.amount = "Total";
  for (const Case& c : {
           // The default mapping reads the Date and Amount columns, and a header with no data
           // lines is refused as well.
           Case{"Date,Amount\n01/32/2026,5\n", {}, "line 2: Date '01/32/2026' is not a date."},
           Case{"Date,Amount\n01/02/2026,five\n", {}, "line 2: Amount 'five' is not an amount."},
           Case{"01/02/2026,abc\n", byNumber, "line 1: Amount 'abc' is not an amount."},
           Case{"Date,Amount\n01/02/2026,5\n", missing,
                "Amount: the statement has no column 'Total'."},
           Case{"Date,Amount\n", {}, "The statement holds no lines."},
       }) {
    SCOPED_TRACE(c.text);
    try {
      banking::ReadStatementCsv(c.text, c.map);
      ADD_FAILURE() << "read";
    } catch (const StatementError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace mb::test
