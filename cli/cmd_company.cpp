// company create | list | show
#include <algorithm>
#include <cctype>
#include <map>

#include "accounts/account_structure.h"
#include "cli/cli.h"
#include "company/company_creation.h"
#include "company/setup_rules.h"
#include "core/format.h"

namespace mb::cli {

namespace {

// Widths of the organization's fields in the system database.
constexpr size_t kCompanyNameWidth = 45;
// `CheckTextArg` limits `--name` and `--subdir` to these widths.
constexpr size_t kSubdirectoryWidth = 8;

// "NAME:SIZE" of a cost-centre option.
std::pair<std::string, int> NameAndSize(const std::string& option, const std::string& text) {
  // Splits at the last colon, so a name may hold colons; both parts are trimmed. For example,
  // "Grant: Program : 4" gives ("Grant: Program", 4).
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) throw UsageError("--" + option + " must be NAME:SIZE");
  return {Trim(text.substr(0, colon)), ParseSmallIntArg(option, Trim(text.substr(colon + 1)))};
}

int CompanyCreate(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("name", "NAME", "the organization's name (required)")
      .Option("subdir", "S", "its data subdirectory (default: from the name)")
      .Option("fund-size", "N", "digits of the fund segment (2-6, default 2)")
      .Option("cost-center-1", "NAME:SIZE",
              "first cost-centre level (size 3-6, default Contract:3)")
      .Option("cost-center-2", "NAME:SIZE", "second cost-centre level (size 0-6)")
      .Option("cost-center-3", "NAME:SIZE", "third cost-centre level (size 0-6)")
      .Option("object-code-size", "N", "digits of the object code (4-6, default 4)")
      .Option("sub-account-size", "N", "digits of the sub account (0-6, default 0)")
      .Option("fiscal-start-month", "M", "first month of the fiscal year (1-12, default 1)")
      .Option("books-closed", "DATE", "books closed (beginning balances) date")
      .Option("class-starts", "CA,FA,OA,CL,LL,NA,IN,EX", "first object code of each class")
      .Option("net-asset-closing", "N", "net asset closing object code")
      .Option("due-to-due-from", "N", "due to / due from object code")
      .Option("undeposited", "N", "undeposited funds object code")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli company create --name NAME [options]\n%s"
        "Rights: once users exist, the right '>' (Setup Wizard).\n",
        args.Help().c_str());
    return 0;
  }
  // The right is checked before any option is parsed.
  s.RequireAccess('>');
  const Format format = ParseFormat(args.GetOr("format", "text"));
  company::NewCompanyOptions o;
  if (!args.Get("name")) throw UsageError("--name is required");
  o.name = *args.Get("name");
  CheckTextArg("--name", "Company Name", o.name, kCompanyNameWidth);
  // Left empty when `--subdir` is absent.
  o.subDirectory = args.Get("subdir");
  if (o.subDirectory) CheckTextArg("--subdir", "Subdirectory", *o.subDirectory, kSubdirectoryWidth);
  // `o.sizes` is indexed by segment: fund 0, cost centres 1 to 3, object code 4, sub account 5. A
  // size is written only when its option is given, so the defaults of `NewCompanyOptions` stay
  // otherwise.
  auto size = [&](const char* opt, int index) {
    if (auto v = args.Get(opt)) o.sizes[index] = ParseSmallIntArg(opt, *v);
  };
  size("fund-size", 0);
  size("object-code-size", 4);
  size("sub-account-size", 5);
  // `cost-center-i` fills name slot i-1 and size slot i.
  for (int i = 1; i <= 3; ++i) {
    const std::string opt = "cost-center-" + std::to_string(i);
    if (auto v = args.Get(opt)) {
      auto [name, n] = NameAndSize(opt, *v);
      o.costCenterNames[i - 1] = name;
      o.sizes[i] = n;
    }
  }
  if (auto v = args.Get("fiscal-start-month"))
    o.fiscalStartMonth = ParseSmallIntArg("fiscal-start-month", *v);
  if (auto v = args.Get("books-closed")) o.booksClosed = ParseDateArg("books-closed", *v);
  if (auto v = args.Get("class-starts")) {
    std::array<int64_t, 8> starts{};
    size_t k = 0, start = 0;
    const std::string text = *v;
    // The loop runs while `start <= size`, so a trailing comma or an empty value yields a last
    // empty field for `ParseIntArg`. The count is checked before each store, so a ninth number
    // throws instead of writing past the array, and fewer than eight throw after the loop.
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      if (k >= 8) throw UsageError("--class-starts takes eight numbers");
      starts[k++] = ParseIntArg("class-starts", Trim(text.substr(start, comma - start)));
      start = comma + 1;
    }
    if (k != 8) throw UsageError("--class-starts takes eight numbers");
    o.classStarts = starts;
  }
  if (auto v = args.Get("net-asset-closing"))
    o.netAssetClosing = ParseIntArg("net-asset-closing", *v);
  if (auto v = args.Get("due-to-due-from")) o.dueToDueFrom = ParseIntArg("due-to-due-from", *v);
  if (auto v = args.Get("undeposited")) o.undepositedFunds = ParseIntArg("undeposited", *v);

  // Created with today's date; an empty result is refused. The printed subdirectory is the one the
  // creation returned, not necessarily `--subdir`.
  auto created = company::CreateCompany(s.Services(), o, Date::Today());
  if (!created) throw Refused();
  Output out({"Handle", "SubDirectory"});
  out.Add({std::to_string(created->handle), created->subDirectory});
  out.Print(format);
  return 0;
}

int CompanyList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli company list [--format F]\n%s", args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  Output out({"Handle", "Company Name", "SubDirectory", "Books Closed Date"});
  for (const auto& c : s.Services().ListCompanies()) {
    // The last closing's date part is used when set; otherwise the books-closed date is shown.
    const Date closed =
        c.dateLastBooksClosed.IsEmpty() ? c.booksClosed : c.dateLastBooksClosed.DatePart();
    out.Add({std::to_string(c.handle), c.name, c.subDirectory, closed.ToUs()});
  }
  out.Print(format);
  return 0;
}

// The caption a field of the organization's row is shown under; an empty caption leaves the
// field out (the class starts and system codes are shown as ranges and codes below).
std::string CaptionOf(const std::string& field) {
  // `std::less<>` makes the map's comparator transparent.
  static const std::map<std::string, std::string, std::less<>> captions = {
      {"Pkey_Company", "Handle"},
      {"SubDirectory", "Subdirectory"},
      {"Fiscal Year Start Month", "First Month of the Fiscal Year"},
      {"RecoveryFlag", "Setup Not Finished"},
      {"LockChanges", "Account Structure Locked"},
      {"LockOpeningBalances", "Opening Balances Locked"},
      {"DateLastBooksClosed", "Last Books Closing"},
      {"EndOfRanges", "Last Object Code"},
      {"CurrentAssets", ""},
      {"FixedAssets", ""},
      {"OtherAssets", ""},
      {"CurrentLiabilities", ""},
      {"LongLiabilities", ""},
      {"NetAsset", ""},
      {"Income", ""},
      {"Expense", ""},
      {"NetAssetClsAccnt", ""},
      {"UndepositedFunds", ""},
      {"DueToDueFrom", ""}};
  if (auto it = captions.find(field); it != captions.end()) return it->second;
  // Other field names are words already ("Company Name") or words run together.
  std::string out;
  // Fallback for names not in the map: an underscore becomes a space, and a space is put before a
  // capital that follows a lowercase letter. For example, "AccountMask" becomes "Account Mask",
  // while "IDNumber" stays as it is, since its "N" follows a capital.
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '_') {
      out += ' ';
      continue;
    }
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
        std::islower(static_cast<unsigned char>(field[i - 1])))
      out += ' ';
    out += c;
  }
  return out;
}

int CompanyShow(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli [--company SUBDIR] company show [--format F]\n%s",
                args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.OpenCompany();
  auto& svc = s.Services();
  // Text shows captions; CSV and JSON keep the stored field names that scripts read.
  const bool captions = format == Format::Text;
  // A range's end is kept as the largest code of any size; it is shown capped to the
  // object codes this organization can have.
  int64_t largest = 999999;
  if (svc.HasDefinitions()) {
    largest = 1;
    // Segment index 4 is the object code, the same slot `company create` fills from
    // `--object-code-size`.
    for (int i = 0; i < svc.Definitions().SegmentDefs()[4].size; ++i) largest *= 10;
    --largest;
  }
  auto capped = [&](int64_t end) { return svc.ObjectCodeText(std::min(end, largest)); };
  Output out({captions ? "Setting" : "Field", "Value"});
  for (const auto& [name, value] : svc.Values().Items()) {
    std::string shown = value;
    // Only a non-empty, all-digit `EndOfRanges` value is capped and turned into object-code text;
    // any other value is shown as stored.
    if (name == "EndOfRanges" && !value.empty() &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      shown = capped(std::stoll(value));
    // CSV and JSON keep every field, including those whose caption is empty, which text hides.
    if (!captions) {
      out.Add({name, shown});
    } else if (std::string caption = CaptionOf(name); !caption.empty()) {
      out.Add({caption, shown});
    }
  }
  // These rows are added in every format, under readable names rather than stored field names.
  out.Add({"Account Mask", svc.AccountMask()});
  out.Add({"Segments", svc.AccountDefinitions().SegmentTitleLine()});
  if (svc.HasDefinitions()) {
    const auto& defs = svc.Definitions();
    // Listed in the same order as the eight numbers of `--class-starts`.
    const int classes[8] = {accounts::kCurrentAssets,
                            accounts::kFixedAssets,
                            accounts::kOtherAssets,
                            accounts::kCurrentLiabilities,
                            accounts::kLongTermLiabilities,
                            accounts::kNetAssets,
                            accounts::kIncome,
                            accounts::kExpense};
    for (int c : classes) {
      const auto& r = defs.Range(c);
      out.Add({accounts::AccountClassName(c) + " Range",
               svc.ObjectCodeText(r.start) + " - " + capped(r.end)});
    }
    out.Add({"Net Asset Closing Account", svc.ObjectCodeText(defs.NetAssetClosingCode())});
    out.Add({"Undeposited Funds", svc.ObjectCodeText(defs.UndepositedFundsCode())});
    out.Add({"Due To/Due From Other Funds", svc.ObjectCodeText(defs.DueToDueFromCode())});
  }
  // Shown as the path text of the company's directory.
  out.Add({"Company Directory", svc.CompanyDirectory().string()});
  out.Print(format);
  return 0;
}

}  // namespace

// Adds the three company subcommands to the table under the verb "company".
void RegisterCompanyCommands(CommandTable& table) {
  table.Add({"company", "create", "create an organization with its books", CompanyCreate});
  table.Add({"company", "list", "list the organizations", CompanyList});
  table.Add({"company", "show", "show the open organization's settings", CompanyShow});
}

}  // namespace mb::cli
