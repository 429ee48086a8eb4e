// "Harbor Light Community Services": a non-profit with two funds (01 Unrestricted, 02
// Restricted), two departments (100 Administration, 200 Programs), sub accounts (Salaries:
// 01 Full Time, 02 Part Time), assets, a contra asset, payables and a long-term loan,
// unrestricted and restricted net assets, revenue and expenses. The books closed on
// 12/31/2025 with opening positions in both funds; entries in 2026 and 2027 (calendar
// fiscal years) include cross-fund ones, so the posting engine writes fund balancing.
//
// Entries are posted through mirabook-cli (the real posting engine), so the command-line
// tests use the same books.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/account_numbers.h"
#include "accounts/chart_writer.h"
#include "support/cli_runner.h"
#include "support/company_fixture.h"

namespace mb::test {

// The constructor creates the company with an empty chart, so Fill must run before the books hold
// anything. Segments are inserted straight into their table and accounts go through ChartWriter.
// Journal entries go through the command-line runner, which works on the data and settings folders
// of the company just created.
class StatementBooks : public CompanyFixture {
 public:
  StatementBooks() {
    company::NewCompanyOptions o;
    // The first cost centre is captioned Department; the statements' print group headings read
    // "Department: 100 Administration".
    o.costCenterNames[0] = "Department";
    // Segment sizes per level in account-number order: a two-digit fund, a three-digit department,
    // two unused cost centres, a four-digit object code and a two-digit sub account, as in
    // 01-100-1010-00.
    o.sizes = {2, 3, 0, 0, 4, 2};
    o.booksClosed = Date::Ymd(2025, 12, 31);
    Create("Harbor Light Community Services", o);
    // Built only after Create, so it points at the new company; the optional lets its construction
    // wait until then.
    cli_.emplace(DataRoot(), ConfigDir());
  }

  // Inserts a segment row and returns its handle. A nonzero controls marks the segment as a
  // control journal, and 2 also registers it as a receivable type. The short name is cut to the
  // first 15 characters.
  int64_t AddSegment(int level, int64_t number, const std::string& name, int controls = 0,
                     int64_t parent = 0) {
    Books().Execute(
        "INSERT INTO \"Segments\" (\"FKey_Parent\", \"Segment\", \"SegmentNumber\", \"Name\", "
        "\"Short Name\", \"Controls Journal\", \"IsControlJournal\") VALUES (:p, :l, :n, :name, "
        ":short, :c, :ic)",
        {{"p", Value(parent)},
         {"l", Value(level)},
         {"n", Value(number)},
         {"name", Value(name)},
         {"short", Value(name.substr(0, 15))},
         {"c", Value(controls)},
         {"ic", Value(controls != 0)}});
    // The handle is the rowid of the row just inserted on this connection.
    const int64_t h = Books().ScalarValue("SELECT last_insert_rowid()").AsInteger();
    if (controls == 2)
      Books().Execute(
          "INSERT INTO \"qxReceivableType\" (\"hSegment\", \"hReceivableType\") VALUES (:h, 1)",
          {{"h", Value(h)}});
    return h;
  }

  // Looks a segment up by level and number. Sub account numbers repeat under different object
  // codes, so a parent handle narrows the search; -1 leaves it out.
  int64_t SegmentHandle(int level, int64_t number, int64_t parent = -1) {
    std::string sql =
        "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND \"SegmentNumber\" = "
        ":n";
    store::Params p{{"l", Value(level)}, {"n", Value(number)}};
    if (parent >= 0) {
      sql += " AND \"FKey_Parent\" = :p";
      p.push_back({"p", Value(parent)});
    }
    return Books().ScalarValue(sql, p).AsInteger();
  }

  // The account of a fund, department, object code (and sub account); its handle.
  int64_t Link(int64_t fund, int64_t dept, int64_t objectCode, int64_t sub = 0) {
    using namespace accounts;
    // Handles go in level order, with -1 for the two unused cost centres and 0 when there is no
    // sub account. The stored number is built from the same numbers, so the two agree.
    const auto& defs = Services().Definitions();
    NewAccount a;
    const int64_t oc = SegmentHandle(kObjectCodeLevel, objectCode);
    a.segments.handles = {SegmentHandle(kFundLevel, fund),
                          SegmentHandle(kCostCenter1Level, dept),
                          -1,
                          -1,
                          oc,
                          sub ? SegmentHandle(kSubAccountLevel, sub, oc) : 0};
    a.number =
        StoredAccountNumber(defs.SegmentDefs(), {fund, dept, std::nullopt, std::nullopt, objectCode,
                                                 sub ? std::optional<int64_t>(sub) : std::nullopt});
    a.name = "x";
    a.shortName = "x";
    ChartWriter writer(Books(), defs, Prompts());
    const int64_t h = writer.AddAccount(a);
    // A zero handle means the writer refused the account, and the last prompt says why.
    EXPECT_NE(h, 0) << Prompts().LastText();
    return h;
  }

  // Sets an account's opening balance by handle. Amounts are debit-positive, so credits such as
  // payables and net assets are negative.
  void SetBalance(int64_t account, const char* amount) {
    Books().Execute(
        "UPDATE \"qxCOAInfo_V1\" SET \"Beginning Balance\" = :b WHERE \"KAccountNumber\" = :k",
        {{"b", Value(*Money::Parse(amount))}, {"k", Value(account)}});
  }

  // A journal entry through the command line: (account, signed amount) lines.
  void Entry(const std::string& date,
             const std::vector<std::pair<std::string, std::string>>& lines) {
    std::vector<std::string> args{"enter", "journal", "--date", date};
    for (const auto& [account, amount] : lines) {
      args.push_back("--line");
      args.push_back(account + ":" + amount);
    }
    const CliResult r = cli_->Run(args);
    // ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failed entry.
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  // The chart and the opening positions (debit-positive).
  void Chart() {
    using namespace accounts;
    AddSegment(kFundLevel, 1, "Unrestricted Fund");
    AddSegment(kFundLevel, 2, "Restricted Fund");
    AddSegment(kCostCenter1Level, 100, "Administration");
    AddSegment(kCostCenter1Level, 200, "Programs");
    AddSegment(kObjectCodeLevel, 1010, "Checking", 1);
    AddSegment(kObjectCodeLevel, 1200, "Grants Receivable");
    AddSegment(kObjectCodeLevel, 1500, "Equipment");
    AddSegment(kObjectCodeLevel, 1510, "Accumulated Depreciation");
    AddSegment(kObjectCodeLevel, 2010, "Accounts Payable");
    AddSegment(kObjectCodeLevel, 2600, "Long Term Loan");
    AddSegment(kObjectCodeLevel, 3100, "Unrestricted Net Assets");
    AddSegment(kObjectCodeLevel, 3200, "Restricted Net Assets");
    AddSegment(kObjectCodeLevel, 5010, "Contributions");
    AddSegment(kObjectCodeLevel, 5020, "Grants");
    const int64_t salaries = AddSegment(kObjectCodeLevel, 6010, "Salaries");
    AddSegment(kSubAccountLevel, 1, "Full Time", 0, salaries);
    AddSegment(kSubAccountLevel, 2, "Part Time", 0, salaries);
    AddSegment(kObjectCodeLevel, 6100, "Supplies");
    AddSegment(kObjectCodeLevel, 6500, "Depreciation");

    // Fund 01 opens with 10,000 + 5,000 - 1,000 = 14,000 of assets against 2,000 payable and
    // 12,000 of net assets. Fund 02 has 3,000 of cash against 3,000 of restricted net assets. Each
    // fund balances, and net assets total 15,000.
    SetBalance(Link(1, 100, 1010), "10000.00");
    SetBalance(Link(1, 100, 1500), "5000.00");
    SetBalance(Link(1, 100, 1510), "-1000.00");
    SetBalance(Link(1, 100, 2010), "-2000.00");
    // Accounts linked without a balance start at zero.
    Link(1, 100, 2600);
    SetBalance(Link(1, 100, 3100), "-12000.00");
    Link(1, 100, 5010);
    Link(1, 100, 5020);
    Link(1, 100, 6010, 1);
    Link(1, 100, 6010, 2);
    Link(1, 200, 6100);
    Link(1, 100, 6500);
    SetBalance(Link(2, 100, 1010), "3000.00");
    Link(2, 100, 1200);
    SetBalance(Link(2, 100, 3200), "-3000.00");
    Link(2, 200, 5020);
    Link(2, 200, 6010, 1);
    Link(2, 200, 6100);
  }

  // Thirteen entries over 2026 and the first quarter of 2027, each with lines summing to zero. The
  // statement tests work their expected amounts from these.
  void Entries() {
    Entry("2026-02-10", {{"01-100-1010-00", "5000.00"}, {"01-100-5010-00", "-5000.00"}});
    // The restricted fund's salaries paid from the unrestricted bank account.
    Entry("2026-03-15", {{"02-200-6010-01", "1200.00"}, {"01-100-1010-00", "-1200.00"}});
    Entry("2026-04-01", {{"02-100-1010-00", "2500.00"}, {"02-200-5020-00", "-2500.00"}});
    Entry("2026-05-01", {{"01-200-6100-00", "300.50"}, {"01-100-2010-00", "-300.50"}});
    Entry("2026-06-30", {{"01-100-6500-00", "500.00"}, {"01-100-1510-00", "-500.00"}});
    // Equipment bought for 2,000, half paid from the bank and half with the loan.
    Entry("2026-07-01", {{"01-100-1500-00", "2000.00"},
                         {"01-100-1010-00", "-1000.00"},
                         {"01-100-2600-00", "-1000.00"}});
    // A release from restriction: across funds.
    Entry("2026-08-01", {{"02-100-3200-00", "800.00"}, {"01-100-3100-00", "-800.00"}});
    Entry("2026-09-01", {{"01-100-6010-02", "700.00"}, {"01-100-1010-00", "-700.00"}});
    Entry("2026-10-01", {{"01-100-2010-00", "300.50"}, {"01-100-1010-00", "-300.50"}});
    Entry("2026-11-01", {{"02-100-1200-00", "1000.00"}, {"02-200-5020-00", "-1000.00"}});
    Entry("2027-01-15", {{"01-100-1010-00", "400.00"}, {"01-100-5010-00", "-400.00"}});
    Entry("2027-02-01", {{"02-200-6100-00", "150.00"}, {"02-100-1010-00", "-150.00"}});
    // Collects the 1,000 receivable recorded in November 2026.
    Entry("2027-03-01", {{"02-100-1010-00", "1000.00"}, {"02-100-1200-00", "-1000.00"}});
  }

  void Fill() {
    // Chart runs first because the entries post to the accounts it creates.
    Chart();
    Entries();
  }

  CliRunner& Cli() { return *cli_; }

 private:
  std::optional<CliRunner> cli_;
};

}  // namespace mb::test
