// checks to-print | print-checks | amount-in-words: the checks waiting to be printed, and a
// printing run through the data module of the Print Checks window, the questions of the
// window answered by the options.
#include <iostream>

#include "cli/cli.h"
#include "core/amount_words.h"
#include "core/format.h"
#include "core/settings.h"
#include "entry/dm_print_checks.h"
#include "render/offscreen_gui.h"
#include "render/qt_text_measurer.h"
#include "render/report_painter.h"
#include "reports/check_forms.h"

namespace mb::cli {

namespace {

using entry::TdmPrintChecks;
namespace text = entry::print_checks_text;

// Both to-print and print-checks require this right before opening the company.
constexpr char kPrintChecksLabel = 'S';

// The window's questions answered as the options say; messages go to the terminal.
class RunAnswers : public Prompts {
 public:
  // Given to the data module in place of the terminal: messages are passed on to the terminal,
  // while each question is answered from the command's options instead of being asked.
  RunAnswers(Prompts& terminal, int64_t first, std::optional<int64_t> failedFrom, bool postNone)
      : terminal_(terminal), first_(first), failedFrom_(failedFrom), postNone_(postNone) {}
  void Information(std::string_view t, std::string_view c) override { terminal_.Information(t, c); }
  void Warning(std::string_view t, std::string_view c) override { terminal_.Warning(t, c); }
  void Error(std::string_view t, std::string_view c) override { terminal_.Error(t, c); }
  bool YesNo(std::string_view t, std::string_view) override {
    // "Printed correctly" gets Yes only when neither --failed-from nor --post-none was given; with
    // --failed-from 1005 it gets No, and the bad-number caption below is then answered with 1005.
    if (t == text::kPrintedCorrectly) return !failedFrom_ && !postNone_;
    return false;  // "Post Selected Checks or Cancel": Cancel
  }
  // Every three-way question is cancelled and every yes/no/all question gets No to All, so nothing
  // beyond the two answered captions is agreed to.
  Answer YesNoCancel(std::string_view, std::string_view) override { return Answer::Cancel; }
  Answer YesNoAll(std::string_view, std::string_view) override { return Answer::NoToAll; }
  std::optional<std::string> InputText(std::string_view caption, std::string_view, std::string_view,
                                       int) override {
    // The start number is given once; asked a second time, this caption gets nullopt, as a
    // cancelled input.
    if (caption == text::kStartCaption) {
      if (askedStart_) return std::nullopt;
      askedStart_ = true;
      return std::to_string(first_);
    }
    // Without --failed-from the bad-number caption gets nullopt as well, like any caption not
    // listed here.
    if (caption == text::kBadCaption && failedFrom_) return std::to_string(*failedFrom_);
    return std::nullopt;
  }
  void MissingRequiredFields(const std::vector<std::string>& c) override {
    terminal_.MissingRequiredFields(c);
  }

 private:
  Prompts& terminal_;
  int64_t first_;
  std::optional<int64_t> failedFrom_;
  bool postNone_;
  // Set after the first start-number answer; never reset, so one RunAnswers serves one run.
  bool askedStart_ = false;
};

// Read-only: loads the module and prints one row per check in its Checks table, in that table's
// order.
int ChecksToPrint(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli checks to-print [--format F]\n"
        "Lists the checks waiting to be printed, as the Print Checks window lists them.\n%s",
        args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.RequireAccess(kPrintChecksLabel);
  s.OpenCompany();
  TdmPrintChecks dm(s.Services());
  dm.Load();
  Output out({"Transaction", "Pay Date", "Vendor Number", "Payee/Vendor Name", "G/L Account",
              "Total Amount"});
  store::MemTable& c = dm.Checks();
  for (c.First(); !c.Eof(); c.Next())
    out.Add({c.FieldByName("Key_Transaction").AsString(),
             c.FieldByName("DateOfTransaction").AsDate().ToUs(), c.FieldByName("Number").AsString(),
             c.FieldByName("Name").AsString(), c.FieldByName("DisplayAccountNumber").AsString(),
             c.FieldByName("TotalAmount").AsMoney().Format(Money::Style::Plain)});
  out.Print(format);
  return 0;
}

int PrintChecks(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("bank", "ACCOUNT", "the bank account the checks are drawn on")
      .Option("date", "DATE", "the date printed on the checks")
      .Option("first-number", "N", "the first check number")
      .Option("form", "laser|dot-matrix", "the check form (default laser)")
      .Flag("details", "print the account details on the stub")
      .Flag("all", "print every check waiting")
      .Option("check", "HANDLE", "a check to print (its transaction, see checks to-print)", true)
      .Option("output", "FILE.pdf", "the PDF the checks are written to (also -o)")
      .Option("failed-from", "F", "checks from number F on did not print: they stay waiting")
      .Flag("post-none", "no check printed: nothing is posted");
  std::vector<std::string> expanded;
  // Only a token that is exactly "-o" is rewritten, so "-ofile.pdf" is passed on unchanged.
  for (const auto& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  args.Parse(expanded);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli print-checks --bank ACCOUNT --date DATE --first-number N\n"
        "         [--form laser|dot-matrix] [--details] (--all | --check HANDLE ...)\n"
        "         -o FILE.pdf [--failed-from F | --post-none]\n"
        "Numbers the checks from N, writes them on the check form to the PDF and posts them\n"
        "to the bank with their numbers and the date; the bank's next check number follows\n"
        "the last one posted. --failed-from F posts only the checks numbered below F;\n"
        "--post-none posts nothing. Prints the posted checks' handles and numbers.\n%s",
        args.Help().c_str());
    return 0;
  }
  // Required options are checked after help, so --help works without them.
  for (const char* required : {"bank", "date", "first-number", "output"})
    if (!args.Get(required)) throw UsageError(std::string("--") + required + " is required");
  const bool all = args.Has("all");
  const auto handles = args.All("check");
  // True when both or neither are given: --all with --check 7 is true == true, neither is false ==
  // false; both cases throw.
  if (all == !handles.empty()) throw UsageError("give either --all or --check HANDLE ...");
  if (args.Has("failed-from") && args.Has("post-none"))
    throw UsageError("give at most one of --failed-from and --post-none");
  const std::string form = args.GetOr("form", "laser");
  if (form != "laser" && form != "dot-matrix")
    throw UsageError("--form must be laser or dot-matrix");
  const Date date = ParseDateArg("--date", *args.Get("date"));
  const int64_t first = ParseIntArg("--first-number", *args.Get("first-number"));
  std::optional<int64_t> failedFrom;
  // All options, including each --check handle, are parsed before any right is checked or the
  // company opened, so bad input fails as a usage error first.
  if (auto f = args.Get("failed-from")) failedFrom = ParseIntArg("--failed-from", *f);
  const std::string output = *args.Get("output");
  std::vector<int64_t> checks;
  for (const auto& h : handles) checks.push_back(ParseIntArg("--check", h, 1));

  s.RequireAccess(kPrintChecksLabel);
  s.OpenCompany();
  TdmPrintChecks dm(s.Services());
  // The answers are installed before Open, so the questions asked while opening, selecting and
  // printing all come here.
  RunAnswers answers(s.GetPrompts(), first, failedFrom, args.Has("post-none"));
  dm.SetPrompts(&answers);
  if (!dm.Open()) throw Refused();
  const int64_t bank = dm.FindBank(Trim(*args.Get("bank")));
  // FindBank returns 0 when the trimmed text matches no bank account.
  if (bank == 0) throw Error("--bank: '" + *args.Get("bank") + "' is not a bank account.");
  dm.SetBank(bank);
  dm.SetCheckDate(date);
  dm.SetPrintDetails(args.Has("details"));
  if (all) dm.SelectAll(true);
  // The first handle that cannot be selected stops the run before anything is printed or posted.
  for (int64_t h : checks)
    if (!dm.Select(h)) throw Error("--check: " + std::to_string(h) + " is not a check to print.");
  const reports::CheckForm checkForm =
      form == "laser" ? reports::CheckForm::Laser : reports::CheckForm::DotMatrix;
  Registry registry(ConfigDirectory());
  // The offset is read from the registry in the configuration directory for the chosen form and
  // passed to the checks report.
  const auto offset = reports::ReadCheckFormOffset(registry, checkForm);
  // Kept alive across the Print call, inside which the report is laid out and written.
  render::OffscreenGui gui;
  // The callback gets the rows the module prints, builds the checks report for the form, lays it
  // out and writes the PDF to --output; it ignores its bool argument and always returns true.
  const bool ran = dm.Print([&](std::shared_ptr<store::MemTable> rows, bool) {
    render::WritePdf(render::LayOut(*reports::ChecksReport(std::move(rows), checkForm, offset)),
                     output);
    return true;
  });
  if (!ran) throw Refused();
  Output out({"Transaction", "Check Number"});
  // The check number shown is the Reference of one journal row carrying the posted transaction's
  // key.
  for (int64_t h : dm.Posted())
    out.Add({std::to_string(h), s.Services()
                                    .CompanyDb()
                                    .ScalarValue("SELECT \"Reference\" FROM \"qxJournal_V1\" WHERE "
                                                 "\"Key_Transaction\" = :h LIMIT 1",
                                                 {{"h", Value(h)}})
                                    .AsString()});
  out.Print(Format::Text);
  // Goes to stderr, so stdout holds only the table of posted checks.
  std::fprintf(stderr, "Next check number: %lld\n",
               static_cast<long long>(dm.NextCheckNumber(bank)));
  return 0;
}

// Uses no session: no right is checked and no company is opened.
int AmountWords(Session&, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("AMOUNT", 1, 1);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli amount-in-words AMOUNT\n"
        "Prints the amount as a check writes it in words.\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto& pos = args.Positionals();
  if (pos.size() != 1) throw UsageError("give one AMOUNT");
  const auto amount = Money::Parse(pos[0]);
  // Unparsable or negative text is rejected; 0 is accepted.
  if (!amount || amount->IsNegative())
    throw UsageError("AMOUNT: '" + pos[0] + "' is not an amount of 0 or more.");
  // Integer division drops the cents, so only the whole part is compared with
  // kLargestNumberInWords.
  if (amount->Cents() / 100 > kLargestNumberInWords)
    throw Error("Can't express more than 999,999,999 in words");
  std::printf("%s\n", AmountInWords(*amount).c_str());
  return 0;
}

}  // namespace

// print-checks and amount-in-words are registered with an empty subcommand, checks with
// "to-print".
void RegisterPrintCheckCommands(CommandTable& table) {
  table.Add({"checks", "to-print", "list the checks waiting to be printed", ChecksToPrint});
  table.Add({"print-checks", "", "print checks on a check form and post them", PrintChecks});
  table.Add({"amount-in-words", "", "write an amount as a check does", AmountWords});
}

}  // namespace mb::cli
