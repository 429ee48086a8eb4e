// budget show|set|spread|create|delete|import|export: a fiscal year's budget, twelve
// monthly amounts per revenue and expense account, through the budget screen's data module
// and under its access label; and report budget-spreadsheet, the "Monthly Budget
// Spreadsheet" as PDF, text, CSV, a workbook or JSON.
//
// Questions the screen asks (creating a year, deleting one) are answered by --yes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "budget/budget_csv.h"
#include "budget/budget_messages.h"
#include "budget/dm_budgets.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"
#include "reports/budget_spreadsheet.h"
#include "reports/report_export.h"
#include "reports/report_parts.h"

namespace mb::cli {

// Every report format except CSV and JSON is handed to this writer, along with the args, so that
// it sees --format and the output path.
void WriteReportAs(const reports::Report& report, const Args& args, const std::string& output);

namespace {

constexpr char kBudgetsLabel = 'G';  // Budgets

// Rewrites each argument equal to "-o" as "--output", wherever it stands.
std::vector<std::string> ExpandShortOutput(const std::vector<std::string>& argv) {
  std::vector<std::string> expanded;
  for (const auto& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  return expanded;
}

// Parses the arguments; true when only the help was asked for (and printed).
bool ParseOrHelp(Args& args, const std::vector<std::string>& argv, const std::string& usage) {
  args.Parse(ExpandShortOutput(argv));
  if (!args.HelpAsked()) return false;
  std::printf("Usage: mirabook-cli [--company SUBDIR] %s\n%s", usage.c_str(), args.Help().c_str());
  return true;
}

// Required by every budget command, and kept within 1900 to 9999 by the bounds passed to
// ParseIntArg.
int YearArg(const Args& args) {
  const auto y = args.Get("year");
  if (!y) throw UsageError("--year YYYY is required");
  return static_cast<int>(ParseIntArg("--year", *y, 1900, 9999));
}

// The message goes out as information, not as an error, before the command is refused; it never
// returns, so callers can use it like a throw.
[[noreturn]] void Refuse(Session& s, const std::string& message) {
  s.GetPrompts().Information(message);
  throw Refused();
}

// Opens the books under the budget screen's label and loads a year that has a budget.
void OpenYear(Session& s, budget::TdmBudgets& dm, int year) {
  if (!dm.HasBudget(year))
    Refuse(s, Sprintf("There is no budget for %d.  Create it first with: budget create --year %d",
                      year, year));
  dm.LoadYear(year);
}

// The company is opened first and the budget label checked after that; every budget command builds
// its data module from the Session this returns.
Session& Open(Session& s) {
  s.OpenCompany();
  s.RequireAccess(kBudgetsLabel);
  return s;
}

// FindAccount returns an empty optional for an unknown account. The refusal message shows the
// trimmed text.
int64_t AccountArg(Session& s, budget::TdmBudgets& dm, const Args& args) {
  const auto a = args.Get("account");
  if (!a) throw UsageError("--account NUMBER is required");
  const auto account = dm.FindAccount(*a);
  if (!account) Refuse(s, Sprintf(budget::messages::kNoSuchAccount, Trim(*a)));
  return *account;
}

// The option and a caption are combined into the label used in errors, e.g. "--amount (Jul)", and
// the error text comes straight from ParseBudgetAmount.
Money AmountArg(const std::string& option, const std::string& caption, const std::string& text) {
  std::string error;
  const auto m = budget::ParseBudgetAmount(option + " (" + caption + ")", text, &error);
  if (!m) throw UsageError(error);
  return *m;
}

// Month 1-12 in the year's order, or its title ("Jul" or "Jul 04").
int MonthArg(budget::TdmBudgets& dm, const std::string& text) {
  const std::string t = Trim(text);
  if (!t.empty() && std::all_of(t.begin(), t.end(), ::isdigit))
    return static_cast<int>(ParseIntArg("--month", t, 1, 12)) - 1;
  for (int i = 0; i < budget::kMonths; ++i) {
    const std::string title = dm.MonthTitle(i);
    if (EqualsNoCase(t, title) || EqualsNoCase(t, title.substr(0, 3))) return i;
  }
  throw UsageError("--month must be 1 to 12 or a month of the year (" + dm.MonthTitle(0) + " ... " +
                   dm.MonthTitle(11) + ")");
}

void Save(budget::TdmBudgets& dm) {
  if (!dm.Save()) throw Refused();
}

// JSON gets stable keys (m01 to m12, total) and raw ToString amounts. Text and CSV get the year's
// month titles in fiscal order and formatted amounts.
int BudgetShow(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year (the calendar year in which the fiscal year ends)")
      .Option("format", "text|csv|json", "output format (default text)");
  if (ParseOrHelp(args, argv, "budget show --year YYYY [--format F]")) return 0;
  const int year = YearArg(args);
  const Format format = ParseFormat(args.GetOr("format", "text"));
  // Open(s) runs inside the constructor's argument, so the company is open and access checked
  // before the data module exists.
  budget::TdmBudgets dm(Open(s).Services());
  OpenYear(s, dm, year);
  std::vector<std::string> columns;
  if (format == Format::Json) {
    columns = {"account", "name"};
    for (int i = 1; i <= budget::kMonths; ++i) columns.push_back(Sprintf("m%02d", i));
    columns.emplace_back("total");
  } else {
    columns = {"Account Number", "Account Name"};
    for (int i = 0; i < budget::kMonths; ++i) columns.push_back(dm.MonthTitle(i));
    columns.emplace_back("Total");
  }
  Output out(columns);
  for (const auto& l : dm.Lines()) {
    std::vector<std::string> row{l.accountNumber, l.accountName};
    for (Money m : l.months) row.push_back(format == Format::Json ? m.ToString() : m.Format());
    row.push_back(format == Format::Json ? l.Total().ToString() : l.Total().Format());
    out.Add(std::move(row));
  }
  out.Print(format);
  return 0;
}

int BudgetSet(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year")
      .Option("account", "NUMBER", "the account as shown, e.g. 01-100-6100")
      .Option("month", "M", "1 to 12 in the fiscal year's order, or the month's name (Jul)")
      .Option("amount", "AMOUNT", "the month's amount")
      .Option("amounts", "A1,...,A12", "all twelve months at once");
  if (ParseOrHelp(args, argv,
                  "budget set --year YYYY --account NUMBER (--month M --amount AMOUNT | "
                  "--amounts A1,...,A12)"))
    return 0;
  const int year = YearArg(args);
  // Exactly one of the two ways must be used: naming both ways, or neither, is refused, and a
  // --month needs its --amount and the other way round.
  const bool one = args.Has("month") || args.Has("amount");
  if (one == args.Has("amounts"))
    throw UsageError("give either --month and --amount, or --amounts with twelve amounts");
  if (one && !(args.Has("month") && args.Has("amount")))
    throw UsageError("--month and --amount go together");
  budget::TdmBudgets dm(Open(s).Services());
  OpenYear(s, dm, year);
  const int64_t account = AccountArg(s, dm, args);
  if (one) {
    const int month = MonthArg(dm, *args.Get("month"));
    const Money amount = AmountArg("--amount", dm.MonthTitle(month), *args.Get("amount"));
    if (!dm.SetAmount(account, month, amount)) throw Refused();
  } else {
    std::vector<std::string> parts;
    std::string part;
    // A comma is appended so that the last amount gets pushed too. Empty parts are kept, so "1,,3"
    // counts three parts, and a trailing comma adds a thirteenth.
    for (char c : *args.Get("amounts") + ",") {
      if (c == ',') {
        parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
    if (parts.size() != budget::kMonths)
      throw UsageError(Sprintf("--amounts needs twelve amounts separated by commas; there are %d",
                               static_cast<int>(parts.size())));
    // Every amount is parsed, with its month's title for error messages, before SetMonths is
    // called, so one bad amount leaves the budget unchanged.
    std::array<Money, budget::kMonths> months{};
    for (int i = 0; i < budget::kMonths; ++i)
      months[static_cast<size_t>(i)] =
          AmountArg("--amounts", dm.MonthTitle(i), parts[static_cast<size_t>(i)]);
    if (!dm.SetMonths(account, months)) throw Refused();
  }
  // The budget is saved only after the change has been accepted.
  Save(dm);
  return 0;
}

int BudgetSpread(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year")
      .Option("account", "NUMBER", "the account as shown, e.g. 01-100-6100")
      .Option("total", "AMOUNT", "the year's total, spread evenly over the twelve months");
  if (ParseOrHelp(args, argv, "budget spread --year YYYY --account NUMBER --total AMOUNT"))
    return 0;
  const int year = YearArg(args);
  const auto total = args.Get("total");
  if (!total) throw UsageError("--total AMOUNT is required");
  const Money amount = AmountArg("--total", "Total", *total);
  budget::TdmBudgets dm(Open(s).Services());
  OpenYear(s, dm, year);
  if (!dm.Spread(AccountArg(s, dm, args), amount)) throw Refused();
  Save(dm);
  return 0;
}

// Refuses text that does not parse as an amount, and negative amounts.
Money PercentArg(const std::string& option, const std::string& text) {
  const auto m = Money::Parse(Trim(text));
  if (!m || m->IsNegative())
    throw UsageError(option + ": \"" + text + "\" must be a percentage from 0 to 1,000");
  return *m;
}

// The exclusive pairs are checked first. A non-zero percentage without a source year is refused,
// while a zero one is allowed alone, e.g. "--increase 0".
int BudgetCreate(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the new budget year")
      .Option("from-actuals", "YYYY", "start with the actual amounts of a past fiscal year")
      .Option("from-budget", "YYYY", "start with the amounts of a past budget year")
      .Option("increase", "PERCENT", "raise the starting amounts by a percentage")
      .Option("decrease", "PERCENT", "lower the starting amounts by a percentage");
  if (ParseOrHelp(args, argv,
                  "[--yes] budget create --year YYYY [--from-actuals YYYY | --from-budget YYYY] "
                  "[--increase P | --decrease P]"))
    return 0;
  budget::NewBudgetYear c;
  c.year = YearArg(args);
  if (args.Has("from-actuals") && args.Has("from-budget"))
    throw UsageError("--from-actuals and --from-budget exclude each other");
  if (args.Has("increase") && args.Has("decrease"))
    throw UsageError("--increase and --decrease exclude each other");
  if (auto y = args.Get("from-actuals")) {
    c.defaults = budget::BudgetDefaults::PastActuals;
    c.sourceYear = static_cast<int>(ParseIntArg("--from-actuals", *y, 1900, 9999));
  } else if (auto b = args.Get("from-budget")) {
    c.defaults = budget::BudgetDefaults::PastBudget;
    c.sourceYear = static_cast<int>(ParseIntArg("--from-budget", *b, 1900, 9999));
  }
  if (auto p = args.Get("increase")) c.percentage = PercentArg("--increase", *p);
  if (auto p = args.Get("decrease")) {
    c.percentage = PercentArg("--decrease", *p);
    // Increase and decrease share the one percentage field; the flag tells them apart.
    c.decrease = true;
  }
  if (c.defaults == budget::BudgetDefaults::None && !c.percentage.IsZero())
    throw UsageError("--increase and --decrease need --from-actuals or --from-budget");
  budget::TdmBudgets dm(Open(s).Services());
  if (!dm.CreateYear(c)) throw Refused();
  return 0;
}

int BudgetDelete(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year to delete");
  if (ParseOrHelp(args, argv, "[--yes] budget delete --year YYYY")) return 0;
  const int year = YearArg(args);
  budget::TdmBudgets dm(Open(s).Services());
  // The year is passed straight to DeleteYear, and a false result becomes Refused.
  if (!dm.DeleteYear(year)) throw Refused();
  return 0;
}

// The file is read before the company is opened. A year with no budget yet must lie within
// NewYearRange; an existing year is loaded without that check. Any fault, prefixed with the file
// name, stops the command before Save.
int BudgetImport(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year").Positional("FILE", 1, 1);
  if (ParseOrHelp(args, argv, "budget import --year YYYY FILE")) return 0;
  const int year = YearArg(args);
  const std::string file = args.Positionals().front();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("Cannot read the file " + file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  budget::TdmBudgets dm(Open(s).Services());
  if (!dm.HasBudget(year)) {
    // A year the file starts is held to the years a new budget may have.
    const auto [low, high] = dm.NewYearRange();
    if (year < low || year > high) Refuse(s, Sprintf(budget::messages::kYearRange, low, high));
  }
  dm.LoadYear(year);
  const auto faults = budget::ImportBudgetCsv(dm, text);
  if (!faults.empty()) {
    for (const auto& f : faults) s.GetPrompts().Error(file + ": " + f);
    throw Refused();
  }
  Save(dm);
  return 0;
}

// OpenYear is called only to refuse a missing year. The sheet is then built with only the year
// set, so every account is exported. Standard output gets the plain CSV, and a file gets the
// spreadsheet's CSV writer with its returned message shown.
int BudgetExport(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  if (ParseOrHelp(args, argv, "budget export --year YYYY [-o FILE]")) return 0;
  const int year = YearArg(args);
  const std::string output = args.GetOr("output", "-");
  budget::TdmBudgets dm(Open(s).Services());
  OpenYear(s, dm, year);
  const auto sheet = reports::BuildBudgetSpreadsheet(s.Services(), {.year = year});
  if (output == "-") {
    budget::WriteBudgetCsv(sheet.lines, sheet.monthTitles, std::cout);
    std::cout.flush();
  } else {
    s.GetPrompts().Information(reports::WriteBudgetSpreadsheetCsv(sheet, output));
  }
  return 0;
}

int ReportBudgetSpreadsheet(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("year", "YYYY", "the budget year")
      .Option("from-account", "NUMBER", "first account as shown (From Acct)")
      .Option("through-account", "NUMBER", "last account as shown (Through Acct)")
      .Option("object-code", "N", "only this object code")
      .Flag("only-with-amounts", "only accounts with at least one monthly amount")
      .Option("sort", "account|object-code", "order of the lines (default account)")
      .Option("format", "text|csv|pdf|xlsx|json", "output format (default: from the file name)")
      .Option("output", "FILE", "write to FILE (-o FILE; '-' or none: standard output)");
  if (ParseOrHelp(args, argv,
                  "report budget-spreadsheet --year YYYY [--from-account A] [--through-account "
                  "B] [--object-code N] [--only-with-amounts] [--sort S] --format F -o FILE"))
    return 0;
  reports::BudgetSpreadsheetOptions o;
  o.year = YearArg(args);
  o.fromAccount = args.GetOr("from-account", "");
  o.throughAccount = args.GetOr("through-account", "");
  // The account filter turns on when either bound is given; the other bound stays an empty string.
  o.useAccountFilter = args.Has("from-account") || args.Has("through-account");
  if (auto oc = args.Get("object-code")) o.objectCode = ParseIntArg("--object-code", *oc);
  o.onlyWithAmounts = args.Has("only-with-amounts");
  const std::string sort = args.GetOr("sort", "account");
  if (sort == "object-code")
    o.sort = reports::BudgetSpreadsheetOptions::Sort::ObjectCode;
  else if (sort != "account")
    throw UsageError("--sort must be account or object-code");
  const std::string output = args.GetOr("output", "-");
  std::string format = args.GetOr("format", "");
  auto endsWith = [&](const char* suffix) {
    const std::string sfx(suffix);
    return output.size() >= sfx.size() &&
           output.compare(output.size() - sfx.size(), sfx.size(), sfx) == 0;
  };
  // Only .csv and .json suffixes pick a format. Any other output, e.g. "-o sheet.pdf", leaves the
  // format empty and falls through to WriteReportAs.
  if (format.empty()) format = endsWith(".csv") ? "csv" : endsWith(".json") ? "json" : "";

  budget::TdmBudgets dm(Open(s).Services());
  OpenYear(s, dm, o.year);
  const auto sheet = reports::BuildBudgetSpreadsheet(s.Services(), o);
  // The check runs after the filters are applied and before anything is written, so an empty
  // selection creates no file.
  if (sheet.lines.empty()) Refuse(s, "There is nothing to print.");
  if (format == "csv") {
    // The spreadsheet's own export, ending with the grand totals.
    if (output == "-") {
      budget::WriteBudgetCsv(sheet.lines, sheet.monthTitles, std::cout);
      std::cout.flush();
    } else {
      s.GetPrompts().Information(reports::WriteBudgetSpreadsheetCsv(sheet, output));
    }
    return 0;
  }
  if (format == "json") {
    std::vector<std::string> columns{"account", "name", "object_code"};
    for (int i = 1; i <= budget::kMonths; ++i) columns.push_back(Sprintf("m%02d", i));
    columns.emplace_back("total");
    Output rows(columns);
    for (const auto& l : sheet.lines) {
      std::vector<std::string> row{l.accountNumber, l.accountName, std::to_string(l.objectCode)};
      for (Money m : l.months) row.push_back(m.ToString());
      row.push_back(l.Total().ToString());
      rows.Add(std::move(row));
    }
    std::ostringstream text;
    if (output == "-") {
      rows.Print(Format::Json, stdout);
      return 0;
    }
    // Output::Print writes only to a FILE*, so for a named file the JSON is printed into a
    // temporary file, read back into memory and then written atomically.
    std::FILE* tmp = std::tmpfile();
    if (!tmp) throw Error("Cannot write the file " + output);
    rows.Print(Format::Json, tmp);
    std::rewind(tmp);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) text.write(buf, static_cast<long>(n));
    std::fclose(tmp);
    reports::WriteFileAtomically(output, [&](std::ostream& out) { out << text.str(); });
    return 0;
  }
  // The layout takes its month columns from the sheet's titles, so the columns follow the fiscal
  // year's order.
  auto report = std::make_shared<reports::Report>(
      reports::BudgetSpreadsheetLayout(sheet.monthTitles), reports::BudgetSpreadsheetRows(sheet));
  report->SetParameter(reports::kCompanyNameLabel, s.Services().CompanyName());
  // With year 2024 and titles "Jul 23" through "Jun 24", the heading reads "Budget Year 2024 (Jul
  // 23 - Jun 24)".
  report->SetParameter("BudgetYear", Sprintf("Budget Year %d (%s - %s)", sheet.year,
                                             sheet.monthTitles.front(), sheet.monthTitles.back()));
  WriteReportAs(*report, args, output);
  return 0;
}

}  // namespace

// Each entry pairs a command group and name with its help line and handler.
void RegisterBudgetCommands(CommandTable& table) {
  table.Add({"budget", "show", "show a year's budget, twelve months per account", BudgetShow});
  table.Add({"budget", "set", "set one month or all twelve of an account's budget", BudgetSet});
  table.Add(
      {"budget", "spread", "spread a total evenly over an account's twelve months", BudgetSpread});
  table.Add({"budget", "create", "create a budget year, empty or from past amounts", BudgetCreate});
  table.Add({"budget", "delete", "delete a budget year", BudgetDelete});
  table.Add({"budget", "import", "import a year's budget from a CSV file", BudgetImport});
  table.Add({"budget", "export", "export a year's budget as a CSV file", BudgetExport});
  table.Add({"report", "budget-spreadsheet",
             "print the monthly budget spreadsheet (text, CSV, PDF, XLSX, JSON)",
             ReportBudgetSpreadsheet});
}

}  // namespace mb::cli
