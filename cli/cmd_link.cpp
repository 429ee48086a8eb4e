// link | unlink | copy-links: accounts made from segments, through the data modules of the
// "Link Accounts" and "Copy Linked Segments" windows.
#include "accounts/account_structure.h"
#include "cli/chart_cli.h"
#include "cli/cli.h"
#include "core/format.h"
#include "journal/linking/copy_links.h"
#include "journal/linking/new_linker.h"

namespace mb::cli {

namespace {

using journal::AccountType;
using journal::TdmNewLinker;

// The type is trimmed and compared without regard to case. A missing type and an unknown word both
// raise UsageError.
AccountType ParseType(const std::optional<std::string>& text) {
  if (!text) throw UsageError("--type is required");
  const std::string t = ToLower(Trim(*text));
  if (t == "balance-sheet") return AccountType::BalanceSheet;
  if (t == "revenue-expense") return AccountType::RevenueExpense;
  throw UsageError("--type must be balance-sheet or revenue-expense");
}

// Declares the options shared by link and unlink, so both commands accept the same selection.
void DeclareSelection(Args& args) {
  args.Option("type", "balance-sheet|revenue-expense", "which object codes (required)")
      .Option("funds", "N[,N...]|all", "the funds (required)")
      .Option("cost-center-1", "N[,N...]|all",
              "cost centers of level 1 (default: the default cost center)")
      .Option("cost-center-2", "N[,N...]|all", "cost centers of level 2")
      .Option("cost-center-3", "N[,N...]|all", "cost centers of level 3")
      .Option("objects", "N[,N...]|all",
              "object codes, OC-SUB for a sub account, or all (required)")
      .Option("format", "text|csv|json", "output format");
}

// Chooses the type, cost centres and funds of a link or unlink run.
void Select(Session& s, const Args& args, TdmNewLinker& dm) {
  auto& svc = s.Services();
  dm.SetAccountType(ParseType(args.Get("type")));
  // Cost center option N is checked and resolved at segment level N+1. CheckLevelUsed runs before
  // any handle lookup. An option that is not given leaves that level's selection as dm already has
  // it.
  for (int cc = 1; cc <= 3; ++cc) {
    const std::string opt = "cost-center-" + std::to_string(cc);
    if (auto v = args.Get(opt)) {
      chart::CheckLevelUsed(svc, cc + 1);
      for (int64_t h : chart::SegmentHandles(svc, cc + 1, opt, *v))
        dm.SetCostCenterChecked(cc, h, true);
    }
  }
  // Funds are ticked after the type and the cost centers, and at least one fund is required.
  const auto funds = args.Get("funds");
  if (!funds) throw UsageError("--funds is required");
  for (int64_t h : chart::SegmentHandles(svc, accounts::kFundLevel, "funds", *funds))
    dm.SetFundChecked(h, true);
}

// Ticks the objects named; refuses (nothing changed) an object not in the list.
void TickObjects(Session& s, const Args& args, TdmNewLinker& dm) {
  const auto objects = args.Get("objects");
  if (!objects) throw UsageError("--objects is required");
  // "all" is matched without regard to case and ticks the whole list through SelectAll.
  if (ToLower(Trim(*objects)) == "all") {
    dm.SelectAll();
    return;
  }
  const auto& defs = s.Services().Definitions().SegmentDefs();
  size_t start = 0;
  const std::string text = *objects;
  // Using <= lets the text after the last comma form an item. For "110,120-3", the first pass
  // takes "110" with start 4. The second finds no comma, so it takes "120-3" and sets start to 10,
  // which ends the loop.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    // "120-3" gives object code 120 with sub account 3. With no dash, substr(0, npos) takes the
    // whole item and sub stays empty.
    const auto dash = item.find('-');
    const int64_t oc = ParseIntArg("objects", item.substr(0, dash));
    std::optional<int64_t> sub;
    if (dash != std::string::npos) sub = ParseIntArg("objects", item.substr(dash + 1));
    bool found = false;
    // Every list item that matches is ticked, not just the first. With a sub number, an item must
    // have that sub account. Without one, an item must have no sub account at all.
    for (size_t i = 0; i < dm.List().size(); ++i) {
      const auto& li = dm.List()[i].item;
      if (li.objectCode->SegmentNumber() != oc) continue;
      if (sub ? (!li.subAccount || li.subAccount->SegmentNumber() != *sub)
              : li.subAccount != nullptr)
        continue;
      if (!dm.Tick(i, true)) throw Refused();
      found = true;
    }
    if (!found) {
      // The message shows the numbers as formatted by the segment definitions at positions 4 and
      // 5.
      std::string shown = defs[4].Format(oc) + (sub ? "-" + defs[5].Format(*sub) : "");
      throw Error(
          Sprintf(dm.GetView() == TdmNewLinker::View::Available
                      ? "%s is not an object code of this type that is still to be linked to "
                        "the chosen funds and cost centers."
                      : "%s is not linked to the chosen funds and cost centers.",
                  shown));
    }
  }
}

// Answers the question about accounts in use once for all of them.
class UnlinkPrompts : public Prompts {
 public:
  // Keeps a reference to inner, so inner must outlive this object. In RunLinker, the session's
  // prompts do.
  UnlinkPrompts(Prompts& inner, bool inactivate) : inner_(inner), inactivate_(inactivate) {}
  void Information(std::string_view t, std::string_view c) override { inner_.Information(t, c); }
  void Warning(std::string_view t, std::string_view c) override { inner_.Warning(t, c); }
  void Error(std::string_view t, std::string_view c) override { inner_.Error(t, c); }
  bool YesNo(std::string_view t, std::string_view c) override { return inner_.YesNo(t, c); }
  Answer YesNoCancel(std::string_view t, std::string_view c) override {
    return inner_.YesNoCancel(t, c);
  }
  // Ignores text and caption and never asks. It answers YesToAll when --inactivate-used was given,
  // and NoToAll otherwise.
  Answer YesNoAll(std::string_view, std::string_view) override {
    return inactivate_ ? Answer::YesToAll : Answer::NoToAll;
  }
  std::optional<std::string> InputText(std::string_view c, std::string_view l, std::string_view i,
                                       int m) override {
    return inner_.InputText(c, l, i, m);
  }
  void MissingRequiredFields(const std::vector<std::string>& c) override {
    inner_.MissingRequiredFields(c);
  }

 private:
  Prompts& inner_;
  bool inactivate_;
};

// link and unlink: the same selection, the "Link Accounts" window's two views.
int RunLinker(Session& s, const std::vector<std::string>& argv, TdmNewLinker::View view) {
  // The Linked view means unlink. It decides whether the inactivate flag is declared and which
  // prompts are used.
  const bool unlink = view == TdmNewLinker::View::Linked;
  Args args;
  DeclareSelection(args);
  if (unlink)
    args.Flag("inactivate-used", "make accounts with postings inactive (otherwise they are kept)");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli %s --type T --funds N[,N]|all [--cost-center-1 N,...|all] "
        "--objects N,...|all%s\n%s",
        unlink ? "unlink" : "link", unlink ? " [--inactivate-used]" : "", args.Help().c_str());
    return 0;
  }
  // Access and the output format are checked before the company is opened.
  s.RequireAccess('D');  // Chart of Accounts
  const Format format = ParseFormat(args.GetOr("format", "text"));
  s.OpenCompany();
  UnlinkPrompts unlinkPrompts(s.GetPrompts(), unlink && args.Has("inactivate-used"));
  journal::TAccountLinker linker(s.Services());
  // The static_cast gives both branches of the conditional the common type Prompts&. The link
  // command passes the session prompts directly.
  TdmNewLinker dm(linker, unlink ? static_cast<Prompts&>(unlinkPrompts) : s.GetPrompts(),
                  s.GetProgress());
  dm.SetView(view);
  Select(s, args, dm);
  // TickObjects searches dm.List() after Select has set type, funds and cost centers. Its error
  // message reads the view set above.
  TickObjects(s, args, dm);
  const auto r = dm.LinkUnlink();
  // If the run did not happen, Refused is thrown and no result table is printed.
  if (!r.ran) throw Refused();
  Output out({"Account", "Result"});
  // Result rows are grouped by outcome: added, deleted, inactivated, then kept.
  for (const auto& a : r.addedAccounts) out.Add({a, "added"});
  for (const auto& a : r.deletedAccounts) out.Add({a, "deleted"});
  for (const auto& a : r.inactivatedAccounts) out.Add({a, "inactivated"});
  for (const auto& a : r.kept) out.Add({a, "kept: has postings"});
  out.Print(format);
  return 0;
}

int Link(Session& s, const std::vector<std::string>& argv) {
  return RunLinker(s, argv, TdmNewLinker::View::Available);
}

int Unlink(Session& s, const std::vector<std::string>& argv) {
  return RunLinker(s, argv, TdmNewLinker::View::Linked);
}

int CopyLinks(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("from-fund", "N", "the fund to copy from (required)")
      .Option("to-fund", "N", "the fund to copy to (required)")
      .Option("type", "balance-sheet|revenue-expense", "which object codes (required)")
      .Option("format", "text|csv|json", "output format");
  for (int cc = 1; cc <= 3; ++cc) {
    args.Option("from-cost-center-" + std::to_string(cc), "N",
                "cost center of level " + std::to_string(cc) + " to copy from");
    args.Option("to-cost-center-" + std::to_string(cc), "N",
                "cost center of level " + std::to_string(cc) + " to copy to");
  }
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli copy-links --from-fund N [--from-cost-center-1 N ...] --to-fund N "
        "[--to-cost-center-1 N ...] --type T\n%s",
        args.Help().c_str());
    return 0;
  }
  s.RequireAccess('D');  // Chart of Accounts
  const Format format = ParseFormat(args.GetOr("format", "text"));
  const AccountType type = ParseType(args.Get("type"));
  // Both funds are required up front. The side lambda below dereferences the fund options without
  // checking them again.
  if (!args.Get("from-fund") || !args.Get("to-fund"))
    throw UsageError("--from-fund and --to-fund are required");
  s.OpenCompany();
  auto& svc = s.Services();
  journal::TAccountLinker linker(svc);
  journal::TdmCopyLinks dm(linker, s.GetPrompts());
  dm.type = type;
  // Builds the target for the "from-" or "to-" prefix. The fund is resolved at kFundLevel, and
  // each given cost center N at segment level N+1 into costCenters[N-1]. Cost centers not given
  // keep LinkTarget's defaults.
  auto side = [&](const std::string& prefix) {
    journal::LinkTarget t;
    t.fund = chart::SegmentHandle(svc, accounts::kFundLevel,
                                  ParseIntArg(prefix + "fund", *args.Get(prefix + "fund")));
    for (int cc = 1; cc <= 3; ++cc) {
      const std::string opt = prefix + "cost-center-" + std::to_string(cc);
      if (auto v = args.Get(opt)) {
        chart::CheckLevelUsed(svc, cc + 1);
        t.costCenters[cc - 1] = chart::SegmentHandle(svc, cc + 1, ParseIntArg(opt, *v));
      }
    }
    return t;
  };
  dm.from = side("from-");
  dm.to = side("to-");
  // Copy returns an optional count. An empty result throws Refused; a count of zero is still
  // printed as "0".
  const auto added = dm.Copy();
  if (!added) throw Refused();
  Output out({"Accounts Added"});
  out.Add({std::to_string(*added)});
  out.Print(format);
  return 0;
}

}  // namespace

void RegisterLinkCommands(CommandTable& table) {
  // link, unlink and copy-links are top-level commands, hence the empty second word.
  table.Add({"link", "", "link object codes to funds and cost centers (makes accounts)", Link});
  table.Add({"unlink", "", "remove accounts, or make used ones inactive", Unlink});
  table.Add({"copy-links", "", "copy the links of one fund and cost center to another", CopyLinks});
}

}  // namespace mb::cli
