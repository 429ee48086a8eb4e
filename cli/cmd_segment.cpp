// segment add | edit | delete | list: funds, cost centres, object codes and sub accounts,
// through the segment setup data module the windows use.
#include "accounts/account_listing.h"
#include "accounts/control_account_types.h"
#include "accounts/segment_setup.h"
#include "cli/chart_cli.h"
#include "cli/cli.h"
#include "core/format.h"

namespace mb::cli {

namespace {

using accounts::kObjectCodeLevel;
using accounts::kSubAccountLevel;
using accounts::TdmCOASetup;

// Add and edit share one option set. Editing also declares --new-number and the no- flags that
// clear settings, and its help text describes the name options as changes.
void DeclareSegmentOptions(Args& args, bool editing) {
  args.Option("level", "fund|cc1|cc2|cc3|object|sub", "the segment level (required)")
      .Option("number", "N", "the segment's number (required)")
      .Option("object", "N", "the object code of a sub account")
      .Option("name", "NAME", editing ? "a new name" : "its name (required)")
      .Option("short", "SHORT", editing ? "a new short name" : "its short name (required)")
      .Option("controls", "none|bank|receivables|payables|inkind",
              "the register an asset or liability object code controls")
      .Option("receivable-type", "R|E|C|M", "the receivable type of a receivables object code")
      .Option("last-check", "N", "the last check number of a bank object code")
      .Flag("fasb117", "a revenue object code is a FASB-117 transfer account")
      .Option("designator", "TEXT", "the account designator of an expense object code")
      .Flag("exclude-allocations", "an expense object code takes no part in allocations")
      .Flag("suppress-detail", "reports print only its totals");
  if (editing)
    args.Option("new-number", "N", "a new number (not for a segment that is part of an account)")
        .Flag("no-fasb117", "clear the FASB-117 flag")
        .Flag("no-designator", "clear the account designator")
        .Flag("no-exclude-allocations", "take part in allocations again")
        .Flag("no-suppress-detail", "print the detail again");
  args.Option("format", "text|csv|json", "output format");
}

int ControlsId(company::CompanyServices& services, const std::string& text) {
  // The text is trimmed and lowercased only to match the five built-in words. Any other value is
  // looked up as given among the registered control account types.
  const std::string t = ToLower(Trim(text));
  if (t == "none") return accounts::kNoRegister;
  if (t == "bank") return accounts::kBankRegister;
  if (t == "receivables") return accounts::kReceivablesRegister;
  if (t == "payables") return accounts::kPayablesRegister;
  if (t == "inkind") return accounts::kInKindRegister;
  const int64_t id = accounts::ControlAccountTypes(services.Context().registry).IdOf(text);
  // A negative id from IdOf means no registered type has that name.
  if (id < 0)
    throw UsageError(
        "--controls must be none, bank, receivables, payables, inkind or a registered type");
  return static_cast<int>(id);
}

// The object code a sub account belongs to.
int64_t ParentOf(Session& s, const Args& args, int level) {
  // Only sub accounts have a parent. Other levels refuse --object and return parent 0.
  if (level != kSubAccountLevel) {
    if (args.Has("object")) throw UsageError("--object is only for --level sub");
    return 0;
  }
  const auto object = args.Get("object");
  if (!object) throw UsageError("--object is required for --level sub");
  // The parent is the handle of the object code, found by its level and number, not the number
  // itself.
  return chart::SegmentHandle(s.Services(), kObjectCodeLevel, ParseIntArg("object", *object));
}

// Applies the options to the edit buffer; false when a designator was not added.
bool ApplyOptions(Session& s, const Args& args, TdmCOASetup& dm) {
  accounts::SegmentRecord& r = dm.Current();
  if (auto v = args.Get("name")) r.name = *v;
  if (auto v = args.Get("short")) r.shortName = *v;
  // The designator text is checked before any field changes. It is applied at the end, after
  // --no-designator.
  if (auto v = args.Get("designator")) CheckTextArg("--designator", "Account Designation", *v, 0);
  if (auto v = args.Get("controls")) {
    // --controls is applied before --receivable-type and --last-check. So "--controls receivables
    // --receivable-type R" keeps R, while switching to bank clears the receivable type.
    r.controlsJournal = ControlsId(s.Services(), *v);
    // Another register drops the receivable type and the check number.
    if (r.controlsJournal != accounts::kReceivablesRegister) r.receivableType = 0;
    if (r.controlsJournal != accounts::kBankRegister) r.lastRefNumUsed = 0;
  }
  if (auto v = args.Get("receivable-type")) {
    r.receivableType = accounts::ReceivableTypeOfLetter(*v);
    // ReceivableTypeOfLetter yields 0 for a letter it does not know, and that 0 is refused here.
    if (r.receivableType == 0) throw UsageError("--receivable-type must be R, E, C or M");
  }
  if (auto v = args.Get("last-check")) r.lastRefNumUsed = ParseIntArg("last-check", *v);
  if (args.Has("fasb117")) r.fasb117 = true;
  // Each no- flag runs after its positive form, so when both are given the no- flag wins.
  if (args.Has("no-fasb117")) r.fasb117 = false;
  if (args.Has("exclude-allocations")) r.excludeFromAllocations = true;
  if (args.Has("no-exclude-allocations")) r.excludeFromAllocations = false;
  if (args.Has("suppress-detail")) r.suppressDetail = true;
  if (args.Has("no-suppress-detail")) r.suppressDetail = false;
  if (args.Has("no-designator")) r.designator = 0;
  if (auto v = args.Get("designator")) {
    // ChooseDesignator returns no value when no designator is chosen. The false result makes the
    // caller end the command with Refused.
    auto n = dm.ChooseDesignator(*v);
    if (!n) return false;
    r.designator = *n;
  }
  return true;
}

std::unique_ptr<TdmCOASetup> MakeModule(Session& s) {
  // The company is opened and checked before the setup module is built on its database,
  // definitions, registry and chart-of-accounts cache.
  s.OpenCompany();
  auto& svc = s.Services();
  TdmCOASetup::CheckCompany(svc.CompanyHandle());
  return std::make_unique<TdmCOASetup>(svc.CompanyDb(), svc.Definitions(), svc.Context().registry,
                                       s.GetPrompts(), &svc.ChartOfAccountsCache());
}

// The segment a command names by --level, --number and (for a sub account) --object, with
// the data module of the open company.
struct Addressed {
  int level = 0;
  int64_t number = 0;
  // The handle of the owning object code for a sub account, or 0 at other levels.
  int64_t parent = 0;
  // The setup module that loads, edits and saves this segment.
  std::unique_ptr<TdmCOASetup> dm;
};

// The largest number of a segment of the largest size.
constexpr int64_t kMaxSegmentNumber = 999999;
// Widths of a segment's texts in the books.
constexpr size_t kSegmentNameWidth = 30;
constexpr size_t kSegmentShortNameWidth = 15;

Addressed Address(Session& s, const Args& args) {
  // Presence and text widths are checked before MakeModule, so these usage errors come before the
  // company is opened.
  if (!args.Get("level") || !args.Get("number"))
    throw UsageError("--level and --number are required");
  if (auto v = args.Get("name")) CheckTextArg("--name", "Name", *v, kSegmentNameWidth);
  if (auto v = args.Get("short")) CheckTextArg("--short", "Short Name", *v, kSegmentShortNameWidth);
  Addressed a;
  a.level = chart::ParseLevel(*args.Get("level"));
  // The number must lie between 0 and kMaxSegmentNumber.
  a.number = ParseIntArg("number", *args.Get("number"), 0, kMaxSegmentNumber);
  a.dm = MakeModule(s);
  chart::CheckLevelUsed(s.Services(), a.level);
  // The parent is resolved only after the level is known to be used, so --object is read only for
  // the sub level.
  a.parent = ParentOf(s, args, a.level);
  return a;
}

// The reserved system object codes of the organization, with the names the segment list
// prints for them.
std::vector<std::pair<int64_t, std::string>> SystemObjectCodes(
    const accounts::StaticAccountDefinitions& defs) {
  // These reserved codes are not segment rows, but they still occupy their numbers among the
  // object codes.
  return {{defs.NetAssetClosingCode(), "Net Asset Closing"},
          {defs.DueToDueFromCode(), "Due To/Due From Other Funds"},
          {defs.UndepositedFundsCode(), "Undeposited Funds"}};
}

// Refuses a number another segment (or a reserved system object code) already has, saying
// which one, before the data module's own "already assigned" refusal that cannot say it.
void RefuseAssignedNumber(Session& s, const TdmCOASetup& dm, int level, int64_t number,
                          int64_t parent, int64_t self) {
  const auto& defs = s.Services().Definitions();
  // SegmentDefs is indexed by level minus one. For example, level 1 uses index 0.
  const std::string shown = defs.SegmentDefs()[level - 1].Format(number);
  std::string owner;
  // Reserved system codes clash only with object code numbers.
  if (level == kObjectCodeLevel)
    for (const auto& [code, name] : SystemObjectCodes(defs))
      if (code == number) owner = "the reserved system object code " + name;
  // Sub account numbers are looked up within their parent, and other levels with parent 0. A match
  // on self is ignored, so an edit may keep its own number. An add passes self 0.
  if (auto other = dm.FindByNumber(level, number, level == kSubAccountLevel ? parent : 0);
      other && other->handle != self)
    owner = other->name;
  // When nothing owns the number, the data module's own check is still left to run.
  if (owner.empty()) return;
  s.GetPrompts().Error(Sprintf("%s %s %s is %s.", accounts::segment_messages::kAlreadyAssigned,
                               dm.Level(level).name, shown, owner));
  throw Refused();
}

void PrintSegment(const TdmCOASetup& dm, const accounts::StaticAccountDefinitions& defs,
                  Format format) {
  const auto& r = dm.Current();
  Output out({"Handle", "Level", "Number", "Name"});
  // A missing number is formatted as 0.
  out.Add({std::to_string(r.handle), dm.Level(r.level).name,
           defs.SegmentDefs()[r.level - 1].Format(r.number.value_or(0)), r.name});
  out.Print(format);
}

int SegmentAdd(Session& s, const std::vector<std::string>& argv) {
  Args args;
  DeclareSegmentOptions(args, false);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli segment add --level L --number N --name NAME --short SHORT "
        "[options]\n%s",
        args.Help().c_str());
    return 0;
  }
  s.RequireAccess('D');  // Chart of Accounts
  const Format format = ParseFormat(args.GetOr("format", "text"));
  // The unique_ptr to the data module is moved into the structured bindings.
  auto [level, number, parent, dm] = Address(s, args);
  if (level == kSubAccountLevel) {
    // Sub accounts are lines of their object code, saved with it.
    dm->Load(parent);
    if (!dm->AddSubAccount(number, args.GetOr("name", "")) || !dm->Save()) throw Refused();
    // The new sub account is looked up by number and loaded, so PrintSegment shows it instead of
    // its object code.
    auto added = dm->FindByNumber(kSubAccountLevel, number, parent);
    dm->Load(added->handle);
  } else {
    // Passing self 0 lets no existing segment keep the number.
    RefuseAssignedNumber(s, *dm, level, number, parent, 0);
    dm->StartNew(level);
    // The number is set before ApplyOptions and Save, so Save sees the complete new record.
    dm->Current().number = number;
    if (!ApplyOptions(s, args, *dm) || !dm->Save()) throw Refused();
  }
  PrintSegment(*dm, s.Services().Definitions(), format);
  return 0;
}

int SegmentEdit(Session& s, const std::vector<std::string>& argv) {
  Args args;
  DeclareSegmentOptions(args, true);
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli segment edit --level L --number N [options]\n%s",
                args.Help().c_str());
    return 0;
  }
  s.RequireAccess('D');  // Chart of Accounts
  const Format format = ParseFormat(args.GetOr("format", "text"));
  auto [level, number, parent, dm] = Address(s, args);
  dm->Load(chart::SegmentHandle(s.Services(), level, number, parent));
  if (auto v = args.Get("new-number")) {
    const int64_t n = ParseIntArg("new-number", *v, 0, kMaxSegmentNumber);
    // The segment's own handle is passed, so repeating its current number is not refused.
    RefuseAssignedNumber(s, *dm, level, n, parent, dm->Current().handle);
    dm->Current().number = n;
  }
  if (!ApplyOptions(s, args, *dm) || !dm->Save()) throw Refused();
  PrintSegment(*dm, s.Services().Definitions(), format);
  return 0;
}

int SegmentDelete(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("level", "fund|cc1|cc2|cc3|object|sub", "the segment level (required)")
      .Option("number", "N", "the segment's number (required)")
      .Option("object", "N", "the object code of a sub account");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli segment delete --level L --number N [--object N]\n%s",
                args.Help().c_str());
    return 0;
  }
  s.RequireAccess('D');  // Chart of Accounts
  auto [level, number, parent, dm] = Address(s, args);
  // The handle is resolved before the data module loads anything.
  const int64_t handle = chart::SegmentHandle(s.Services(), level, number, parent);
  const auto& defs = s.Services().Definitions();
  std::string shown = defs.SegmentDefs()[level - 1].Format(number);
  // For a sub account, the object code is loaded to prefix its number. The fifth segment
  // definition formats that number, giving for example "6100-01".
  if (level == kSubAccountLevel) {
    dm->Load(parent);
    shown = defs.SegmentDefs()[4].Format(dm->Current().number.value_or(0)) + "-" + shown;
  }
  // The segment itself is loaded last, so its name is read before it is deleted.
  dm->Load(handle);
  const std::string name = dm->Current().name;
  if (!dm->DeleteSegment(handle)) throw Refused();
  std::printf("Deleted %s %s %s.\n", dm->Level(level).name.c_str(), shown.c_str(), name.c_str());
  return 0;
}

int SegmentList(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("level", "fund|cc1|cc2|cc3|object|sub", "only this level")
      .Option("format", "text|csv|json", "output format");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf("Usage: mirabook-cli segment list [--level L] [--format F]\n%s",
                args.Help().c_str());
    return 0;
  }
  const Format format = ParseFormat(args.GetOr("format", "text"));
  auto dm = MakeModule(s);
  auto& svc = s.Services();
  const auto& defs = svc.Definitions();
  std::vector<int> levels;
  if (auto v = args.Get("level")) {
    levels.push_back(chart::ParseLevel(*v));
    chart::CheckLevelUsed(svc, levels.back());
  } else {
    // Without --level, every level from 1 to 6 whose definition is marked used is listed.
    for (int l = 1; l <= 6; ++l)
      if (defs.SegmentDefs()[l - 1].used) levels.push_back(l);
  }
  accounts::ControlAccountTypes types(svc.Context().registry);
  Output out({"Level", "Number", "Name", "Short Name", "Class", "Register", "Receivable Type",
              "Last Check Num", "FASB-117", "Designator", "Exclude Allocations", "Suppress Detail",
              "Reserved"});
  accounts::SegmentLookup lookup;
  // The lookup gives each sub account's parent object code number for its prefix.
  lookup.Load(svc.CompanyDb());
  for (int level : levels) {
    for (const auto& r : dm->Rows(level)) {
      std::string number = defs.SegmentDefs()[level - 1].Format(r.number);
      std::string cls, reg, rt, check, fasb, designator, exclude;
      if (level == kSubAccountLevel) {
        // When the parent is not found, the sub account's own number is printed without a prefix.
        if (const auto* oc = lookup.Find(r.parent))
          number = defs.SegmentDefs()[4].Format(oc->number) + "-" + number;
      }
      // The class, register, receivable-type, check, FASB-117, designator and exclusion columns
      // are filled only for object codes.
      if (level == kObjectCodeLevel) {
        if (auto c = dm->ClassOfNumber(r.number)) cls = accounts::ObjectCodeClassName(*c);
        if (r.controlsJournal != 0) reg = types.NameOf(r.controlsJournal);
        rt = accounts::ReceivableTypeLetter(dm->ReceivableTypeOf(r.handle));
        // The last check number is shown only for bank object codes.
        if (r.controlsJournal == accounts::kBankRegister) check = std::to_string(r.lastRefNumUsed);
        fasb = r.fasb117 ? "Yes" : "";
        designator = r.designator != 0 ? dm->Designators().NameOf(r.designator) : "";
        exclude = r.excludeFromAllocations ? "Yes" : "";
      }
      out.Add({dm->Level(level).name, number, r.name, r.shortName, cls, reg, rt, check, fasb,
               designator, exclude, r.suppressDetail ? "Yes" : "", ""});
    }
    // The system object codes are no segment rows but take their numbers all the same.
    if (level == kObjectCodeLevel)
      for (const auto& [code, name] : SystemObjectCodes(defs)) {
        std::string cls;
        if (auto c = dm->ClassOfNumber(code)) cls = accounts::ObjectCodeClassName(*c);
        out.Add({dm->Level(level).name, defs.SegmentDefs()[4].Format(code), name, "", cls, "", "",
                 "", "", "", "", "", "Yes"});
      }
  }
  out.Print(format);
  return 0;
}

}  // namespace

void RegisterSegmentCommands(CommandTable& table) {
  // Four segment subcommands are registered.
  table.Add({"segment", "add", "add a fund, cost center, object code or sub account", SegmentAdd});
  table.Add({"segment", "edit", "change a segment", SegmentEdit});
  table.Add({"segment", "delete", "delete a segment with its accounts", SegmentDelete});
  table.Add({"segment", "list", "list the segments", SegmentList});
}

}  // namespace mb::cli
