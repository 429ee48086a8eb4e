// A financial statement as its builders hand it over: pages (print groups), each with its
// column titles and its lines, every line already computed (totals included), in the order
// they print. One layout turns any statement into a report of the report engine, so the
// preview, PDF, text, CSV and spreadsheet exports all read the same lines.
//
// Amounts are in the statement's reading sign: assets and expenses debit-positive,
// liabilities, net assets and revenue credit-positive; a contra balance prints negative.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "reports/report.h"
#include "store/mem_table.h"

namespace mb::reports::statements {

// The statements of both report screens.
enum class StatementKind {
  BalanceSheet,        // account model, report type 0
  FundBalance,         // account model, report type 11: one row per fund
  ChangesInNetAssets,  // account model, report type 10
  RevenueExpenses,     // journal totals, kind 0
  FunctionalExpenses,  // journal totals, kind 1
  CashFlow,            // journal totals, kind 2
  Activities,          // journal totals, kind 3
};

// "balance-sheet", "fund-balance", ... as the command line names them.
const char* KindName(StatementKind kind);
std::optional<StatementKind> KindFromName(const std::string& name);

// A message the screen shows instead of printing (information box); nothing prints.
class StatementMessage : public std::runtime_error {
 public:
  explicit StatementMessage(const std::string& text) : std::runtime_error(text) {}
};

enum class LineStyle {
  Detail,    // an object code (or a fund, on the fund balance report)
  Caption,   // a heading without amounts ("Assets", "Revenue")
  Subtotal,  // a group's total
  Total,     // a category's or the statement's total
};

struct StatementLine {
  LineStyle style = LineStyle::Detail;
  int indent = 0;
  std::string caption;
  int category = 0;        // the percent base of a detail line (lines of one category add up)
  int64_t objectCode = 0;  // number; 0 where none
  // A sub account's line under its object code's line: already inside that line's amount,
  // so it takes its percent of the category total without adding to it.
  bool subAccount = false;
  std::vector<std::optional<Money>> amounts;   // per column; empty where nothing prints
  std::vector<std::optional<Money>> percents;  // per column, when percentages are asked for
};

struct StatementPage {
  int printIndex = 0;
  std::string subHeading;  // "Organization Totals", "Fund: 01 General Fund", ...
  std::vector<std::string> columnTitles;
  std::vector<StatementLine> lines;
};

struct Statement {
  StatementKind kind = StatementKind::BalanceSheet;
  std::string templateName;  // rptRevStmt, pprBalanceSheet, ...
  std::string title;
  std::string dateRange;  // "As of ...", "For the period from ... ended ..."
  std::string setInfo;    // "Report using set: ..." or ""
  bool landscape = false;
  bool percentages = false;   // each amount column has a percent column beside it
  bool wholeDollars = false;  // amounts were rounded to the dollar
  std::vector<StatementPage> pages;

  int ColumnCount() const;
  // The page with a sub-heading, nullptr when none.
  const StatementPage* Page(const std::string& subHeading) const;
};

// The fourteen accumulators of a cash-flow set, in order.
inline constexpr int kCashFlowGroupCount = 14;
const char* CashFlowGroupName(int i);  // 0 "Depreciation" ... 13 "Cash Beginning Balance"

// Which object codes a cash-flow set gathers into each of its accumulators (object-code
// segment handles).
struct CashFlowGroups {
  std::array<std::vector<int64_t>, kCashFlowGroupCount> objectCodes;
};

// A statement set's arrangement of one class's lines (revenue, expense, ...), in print order.
struct ArrangedLine {
  enum Kind { ObjectCode, Account, RollUp, SubTotal };
  Kind kind = ObjectCode;
  std::string caption;                // accumulators: the set's caption
  int64_t objectCode = 0;             // ObjectCode: the object code's segment handle
  std::string account;                // Account: the account's number text
  std::vector<ArrangedLine> members;  // accumulators: their checked lines, in order
};

// What to print: the screens' choices and the command line's options.
struct StatementOptions {
  StatementKind kind = StatementKind::BalanceSheet;
  Date from;  // empty: from the day after the books-closed date
  Date to;
  std::optional<std::pair<Date, Date>> compare;  // a second range (journal-total kinds)
  bool organizationTotals = true;
  bool byFund = false;
  std::array<bool, 3> byCostCenter{};  // levels 1-3
  // Members to print (segment handles); empty prints every fund / cost centre.
  std::vector<int64_t> funds;
  std::vector<int64_t> costCenters;
  std::vector<std::string> costCenterNumbers;  // a set's cost-centre numbers; empty: all
  // Object codes to print (segment handles); empty prints every object code of the kind.
  std::vector<int64_t> objectCodes;
  bool showZero = false;
  bool showNumbers = false;
  bool round = false;
  bool percentages = false;
  bool beginningOnly = false;
  bool landscape = false;
  // Cost-centre groups a segment set gathers: each prints as one print group of its own,
  // after the cost centres, whenever cost centres are printed.
  struct CostCenterGroupPrint {
    std::string caption;            // "" : the head group's number and name
    std::vector<std::string> keys;  // the groups' keys ("[100"), the head first
  };
  std::vector<CostCenterGroupPrint> costCenterGroups;
  std::string setName;                     // shown as "Report using set: ..."
  bool statementSet = false;               // setName names a statement set already applied
  std::optional<CashFlowGroups> cashFlow;  // the loaded set's cash-flow accumulators
  // A loaded set's lines per account type (7 revenue, 8 expense, ...); a type without an
  // entry prints its object codes in number order.
  std::map<int, std::vector<ArrangedLine>> arrangement;
};

// The line with a caption on a page (the first), nullptr when none.
const StatementLine* FindLine(const StatementPage& page, const std::string& caption);

// Whole units, halves to even: 10.50 -> 10, 11.50 -> 12, -10.50 -> -10.
Money RoundToDollar(Money m);

// Fills the percent columns: every detail line's amount over the total of the detail lines
// of its category on its page, times 100; 0 where that total is 0. Subtotals and totals
// get the percent of their category's total too.
void ApplyPercentages(Statement& s);

// The report rows: PrintIndex, SubHeading, FldIndex, Style (0 detail, 1 caption, 2
// subtotal, 3 total), Indent, Caption, ObjectCode, ColTitle1-6, Col1Amt-Col6Amt,
// Col1Perc-Col6Perc.
std::shared_ptr<store::MemTable> StatementRows(const Statement& s);
ReportDefinition StatementLayout(const Statement& s);
// The report ready for the preview or an export, labelled with the company name.
std::shared_ptr<Report> StatementReport(const Statement& s, const std::string& companyName);

}  // namespace mb::reports::statements
