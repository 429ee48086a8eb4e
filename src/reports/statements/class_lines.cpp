/*
 * Turns one class of accounts into statement lines. Add either walks a set's arrangement for the
 * account type through AddArranged, printing object-code, account, roll-up and sub-total lines, or
 * falls back to one AddObjectCode block per object code text. Every amount comes from the sum
 * function the caller hands to the constructor, and AddLine applies the zero-line rule to each
 * line it makes. SumOfLinesAt then totals a page's lines at one indent, so a class total matches
 * the lines that were printed.
 */
#include "reports/statements/class_lines.h"

#include <algorithm>
#include <map>

#include "core/format.h"

namespace mb::reports::statements {

// Without numbers, only the text after the first blank is kept, so "4100 Grants" becomes "Grants";
// a text with no blank comes back whole.
std::string ClassLines::Caption(const model::TAbstractMirabookAccount& a) const {
  std::string text = a.ObjectCode().NumberNameText();
  if (o_.showNumbers) return text;
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? text : text.substr(blank + 1);
}

bool ClassLines::AddLine(StatementPage& page, LineStyle style, int indent,
                         const std::string& caption, int category, const AccountRefs& accounts,
                         bool always, int64_t objectCode) const {
  StatementLine l;
  l.style = style;
  l.indent = indent;
  l.caption = caption;
  l.category = category;
  l.objectCode = objectCode;
  l.amounts = sum_(accounts);
  // A missing amount counts as zero, so a line whose columns are all empty or zero is dropped when
  // zero lines are hidden; always overrides this.
  if (!always && !o_.showZero &&
      std::all_of(l.amounts.begin(), l.amounts.end(),
                  [](const std::optional<Money>& m) { return !m || m->IsZero(); }))
    return false;
  page.lines.push_back(std::move(l));
  return true;
}

void ClassLines::AddObjectCode(StatementPage& page, int indent, int category,
                               const AccountRefs& accounts) const {
  // The first account supplies the caption and the object code number, while the line's sum covers
  // every account handed in.
  if (accounts.empty()) return;
  const model::TAbstractMirabookAccount& first = *accounts.front();
  AddLine(page, LineStyle::Detail, indent, Caption(first), category, accounts, false,
          first.ObjectCode().Number());
  // Accounts are grouped by sub-account number text, so sub lines come out in that text's order,
  // and each group keeps the last account's name. An account with no sub account (handle 0 or
  // below, or no number) shows only in the object code's line. Each sub line meets the zero rule
  // on its own, and only added lines are flagged, which lets SumOfLinesAt skip them.
  std::map<std::string, AccountRefs> subs;  // by sub-account number
  std::map<std::string, std::string> names;
  for (const auto* a : accounts) {
    const auto& sub = a->SubAccount();
    if (sub.OwnHandle() <= 0 || sub.OwnNumberText().empty()) continue;
    subs[sub.OwnNumberText()].push_back(a);
    names[sub.OwnNumberText()] = sub.OwnName();
  }
  for (const auto& [number, members] : subs)
    if (AddLine(page, LineStyle::Detail, indent + 1,
                o_.showNumbers ? number + " " + names[number] : names[number], category, members,
                false))
      page.lines.back().subAccount = true;
}

void ClassLines::Gather(const ArrangedLine& line, const AccountRefs& accounts,
                        const std::set<std::string>& listed, AccountRefs& out) {
  // An object-code line takes its code's accounts except those an account line prints separately;
  // an account line takes the accounts with its number. Members are gathered recursively, so an
  // accumulator's total covers every nested line.
  for (const auto* a : accounts) {
    const std::string number = a->AccountNumberText();
    if ((line.kind == ArrangedLine::ObjectCode && a->ObjectCode().Handle() == line.objectCode &&
         !listed.count(number)) ||
        (line.kind == ArrangedLine::Account && number == line.account))
      out.push_back(a);
  }
  for (const ArrangedLine& m : line.members) Gather(m, accounts, listed, out);
}

void ClassLines::AddArranged(StatementPage& page, int indent, int category,
                             const ArrangedLine& line, const AccountRefs& accounts,
                             const std::set<std::string>& listed) const {
  switch (line.kind) {
    case ArrangedLine::ObjectCode: {
      AccountRefs accts;
      // Accounts that the set prints on lines of their own are left out here so they are not
      // counted twice.
      for (const auto* a : accounts)
        if (a->ObjectCode().Handle() == line.objectCode && !listed.count(a->AccountNumberText()))
          accts.push_back(a);
      AddObjectCode(page, indent, category, accts);
      break;
    }
    case ArrangedLine::Account: {
      AccountRefs accts;
      for (const auto* a : accounts)
        if (a->AccountNumberText() == line.account) accts.push_back(a);
      // No account with that number among those handed in means no line.
      if (accts.empty()) break;
      const model::TAbstractMirabookAccount& acct = *accts.front();
      AddLine(page, LineStyle::Detail, indent,
              o_.showNumbers ? line.account + " " + acct.AccountName() : acct.AccountName(),
              category, accts, false, acct.ObjectCode().Number());
      break;
    }
    case ArrangedLine::RollUp:
    case ArrangedLine::SubTotal: {
      // Members are laid out on a scratch page one indent deeper. A roll-up discards them and
      // prints only its summed line; a sub-total prints them under its caption.
      StatementPage inner;
      for (const ArrangedLine& m : line.members)
        AddArranged(inner, indent + 1, category, m, accounts, listed);
      AccountRefs accts;
      for (const ArrangedLine& m : line.members) Gather(m, accounts, listed, accts);
      if (line.kind == ArrangedLine::RollUp) {
        AddLine(page, LineStyle::Detail, indent, line.caption, category, accts, false);
        break;
      }
      // Nothing under it and a zero total: the accumulator does not print.
      if (!AddLine(page, LineStyle::Subtotal, indent, "Total " + line.caption, category, accts,
                   !inner.lines.empty()))
        break;
      // The total was added first to learn whether it passes the zero rule, and it always does
      // when members printed. It is then moved to sit after the caption and the members: caption
      // at indent, members at indent + 1, total at indent.
      StatementLine total = std::move(page.lines.back());
      page.lines.pop_back();
      page.lines.push_back({LineStyle::Caption, indent, line.caption, category, 0, {}, {}});
      for (auto& l : inner.lines) page.lines.push_back(std::move(l));
      page.lines.push_back(std::move(total));
      break;
    }
  }
}

void ClassLines::Add(StatementPage& page, int indent, int category, int type,
                     const AccountRefs& accounts, bool keepUnnamed) const {
  // With an arrangement, accounts of any other type go to others and print by object code after
  // the set's lines.
  const auto arranged = o_.arrangement.find(type);
  AccountRefs others;  // not arranged: by object code
  if (arranged != o_.arrangement.end()) {
    AccountRefs ofType;
    for (const auto* a : accounts) (a->TypeCode() == type ? ofType : others).push_back(a);
    // Holds every account number named anywhere in the arrangement, nested ones included, so
    // object-code lines at every level exclude them.
    std::set<std::string> listed;  // accounts the set prints on lines of their own
    std::function<void(const ArrangedLine&)> collect = [&](const ArrangedLine& l) {
      if (l.kind == ArrangedLine::Account) listed.insert(l.account);
      for (const ArrangedLine& m : l.members) collect(m);
    };
    for (const ArrangedLine& l : arranged->second) collect(l);
    for (const ArrangedLine& l : arranged->second)
      AddArranged(page, indent, category, l, ofType, listed);
    // Unnamed accounts of the type are those that no arranged line gathers; without keepUnnamed
    // they do not print at all.
    if (keepUnnamed) {
      AccountRefs named;
      for (const ArrangedLine& l : arranged->second) Gather(l, ofType, listed, named);
      const std::set<const model::TAbstractMirabookAccount*> covered(named.begin(), named.end());
      for (const auto* a : ofType)
        if (!covered.count(a)) others.push_back(a);
    }
  } else {
    others = accounts;
  }
  // One line per object code text, in its order (as the account model lists its lines):
  // the system object codes of a number differ by name.
  std::map<std::string, AccountRefs> byCode;
  // Keys are upper-cased number-name texts, so the map orders the blocks by that text regardless
  // of case, and accounts whose texts differ only in case share one block.
  for (const auto* a : others) byCode[ToUpper(a->ObjectCode().NumberNameText())].push_back(a);
  for (const auto& [code, accts] : byCode) AddObjectCode(page, indent, category, accts);
}

std::vector<Money> SumOfLinesAt(const StatementPage& page, size_t from, int indent,
                                size_t columns) {
  // Only lines at exactly this indent count, so members one indent deeper under a sub-total are
  // not added a second time beside its total. Captions, sub-account lines and missing amounts add
  // nothing. Example: details of 10 and 20 at indent 1 with a sub-account line of 5 give 30.
  std::vector<Money> sum(columns);
  for (size_t i = from; i < page.lines.size(); ++i) {
    const StatementLine& l = page.lines[i];
    if (l.indent != indent || l.subAccount ||
        (l.style != LineStyle::Detail && l.style != LineStyle::Subtotal))
      continue;
    for (size_t c = 0; c < columns && c < l.amounts.size(); ++c)
      if (l.amounts[c]) sum[c] += *l.amounts[c];
  }
  return sum;
}

}  // namespace mb::reports::statements
