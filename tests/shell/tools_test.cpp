// The error window's texts, the calculator and the SQL window's rule.
#include <gtest/gtest.h>

#include "shell/calculator.h"
#include "shell/error_report.h"
#include "shell/read_only_sql.h"

namespace mb::shell {
namespace {

TEST(ErrorReport, ComposesTheWindowPrintAndMailTexts) {
  ErrorReport r("Mirabook Accounting");
  EXPECT_EQ(r.Caption(), "Mirabook Accounting Error Detected");
  EXPECT_EQ(r.Heading(), "Mirabook Accounting has detected the following error:");
  // Each Add appends a block of message, sender and version lines closed by a dash rule, all with
  // CRLF endings. An empty sender still prints its label.
  r.Add("Disk full", "btnSave", "1.0.2");
  r.Add("Second", "", "1.0.2");
  const std::string info =
      "Disk full\r\nError sent by btnSave\r\nVersion 1.0.2\r\n--------------------\r\n"
      "Second\r\nError sent by \r\nVersion 1.0.2\r\n--------------------\r\n";
  EXPECT_EQ(r.Information(), info);
  // The note's bare newlines become CRLF, and a shorter rule sets it apart from the error blocks.
  EXPECT_EQ(r.PrintText("I was\nposting"), "I was\r\nposting\r\n------------------\r\n" + info);
  EXPECT_EQ(r.MailSubject(), "Error in Mirabook Accounting");
  EXPECT_EQ(r.MailBody("note"), info + "\r\nWHAT I WAS DOING:\r\nnote");

  ErrorReport one("Mirabook Accounting");
  one.Add("a&b", "x", "1");
  // The question mark in the address is dropped, so the only query starts at subject. Text is
  // percent-encoded: space as %20, & as %26, CR LF as %0D%0A and the colon as %3A.
  EXPECT_EQ(one.MailtoUrl("help@example.org?cc=evil@example.org", "n"),
            "mailto:help@example.orgcc=evil@example.org?subject=Error%20in%20Mirabook%20Accounting"
            "&body=a%26b%0D%0AError%20sent%20by%20x%0D%0AVersion%201%0D%0A--------------------"
            "%0D%0A%0D%0AWHAT%20I%20WAS%20DOING%3A%0D%0An");
  EXPECT_EQ(ErrorReport::InitialNote().rfind("Contact Information:", 0), 0u);
  EXPECT_NE(ErrorReport::InitialNote().find("What I was doing before I got this message:"),
            std::string::npos);
}

TEST(Calculator, WorksLikeAPocketCalculator) {
  struct Case {
    std::string keys;
    std::string display;
  } cases[] = {
      {"12+30=", "42"},  {"2+3*4=", "20"},  // immediate execution
      {"10/4=", "2.5"},  {"0.1+0.2=", "0.3"}, {"5+=", "10"},    {"7n+2=", "-5"},
      {"200+10%", "20"}, {"200+10%=", "220"}, {"123\b\b", "1"}, {"9/0=", "Cannot divide by zero"},
      {"9/0=3", "3"},    {"9/0=C", "0"},      {"5+3E4=", "9"},  {"1..5*2=", "3"},
  };
  // Each sequence starts a fresh calculator. Operators run in the order typed, not by precedence
  // (2+3*4 gives 20). % turns the entry into that percent of the first operand (200+10% shows 20,
  // then = gives 220). E clears the entry (5+3E4 works as 5+4), and a second decimal point is
  // ignored. After a division error the next digit starts afresh, and C resets to 0.
  for (const auto& c : cases) {
    Calculator calc;
    for (char k : c.keys) EXPECT_TRUE(calc.Key(k)) << k;
    EXPECT_EQ(calc.Display(), c.display) << c.keys;
  }
  Calculator calc;
  // Key returns false for a key it does not handle.
  EXPECT_FALSE(calc.Key('x'));
}

TEST(ReadOnlySql, OnlyOneSelectStatementPasses) {
  struct Case {
    std::string sql;
    std::string reason;
  } cases[] = {
      {"select * from \"qxJournal_V1\"", ""},
      {"  -- journal\n SELECT 1;  ", ""},
      {"WITH t AS (SELECT 1) SELECT * FROM t", ""},
      {"SELECT ';' AS \"a;b\" FROM x", ""},
      {"/* c */ SELECT 1", ""},
      {"DELETE FROM qxJournal_V1", "Only SELECT statements can be run here."},
      {"SELECT 1; DELETE FROM x", "Enter one statement at a time."},
      {"SELECT 1; -- done", ""},
      {"ATTACH 'x' AS y", "Only SELECT statements can be run here."},
      {"PRAGMA writable_schema=1", "Only SELECT statements can be run here."},
      {"(SELECT 1)", "Only SELECT statements can be run here."},
      {"", "Enter a SELECT statement."},
      {"SELECT 'open", "A quoted text or name is not closed."},
      {"SELECTED", "Only SELECT statements can be run here."},
  };
  // An empty reason means the text passes. Leading comments and a trailing semicolon or comment
  // are allowed, and semicolons inside quotes do not split statements. The first word must be
  // exactly SELECT or WITH, so SELECTED and a parenthesised SELECT fail.
  for (const auto& c : cases) EXPECT_EQ(CheckSelectOnly(c.sql), c.reason) << c.sql;
  std::string statement;
  // Through the out parameter the accepted statement comes back without its trailing semicolon and
  // whitespace.
  EXPECT_EQ(CheckSelectOnly("SELECT 1 ;\n", &statement), "");
  EXPECT_EQ(statement, "SELECT 1");
}

}  // namespace
}  // namespace mb::shell
