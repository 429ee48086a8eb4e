// The account linker: the company's segments as journal items and its current links
// (accounts), with the operations that create and remove accounts. The "Link Accounts" and
// "Copy Linked Segments" data modules, the chart-of-accounts builder and the command line
// work through it.
//
// One linker serves the program: it is told the handle of every company opened
// (SetCompany), prepares its segments when a linking tool opens (Prepare) and loads the
// current links before each list is built (LoadLinks).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounts/chart_writer.h"
#include "company/company_services.h"
#include "journal/linking/journal_items.h"

namespace mb::journal {

// Which object codes a linking run offers.
enum class AccountType { BalanceSheet, RevenueExpense };

// A fund and cost-centre combination accounts are linked for. A cost centre is a segment
// handle, 0 for the default cost centre, -1 for a level the company does not use.
struct LinkTarget {
  int64_t fund = 0;
  std::array<int64_t, 3> costCenters{0, 0, 0};
  bool operator==(const LinkTarget&) const = default;
};

// An object code, or one of its sub accounts, as offered for linking.
struct LinkItem {
  std::shared_ptr<TObjectCode> objectCode;
  std::shared_ptr<TSubAccount> subAccount;  // nullptr: the object code itself
  // The object code's "%s %s", or the sub account's "%s-%s %s %s".
  std::string Text() const;
};

struct LinkedAccount {
  int64_t handle = 0;
  std::string number;  // stored AccountNumber
  bool inactive = false;
};

class TAccountLinker {
 public:
  explicit TAccountLinker(company::CompanyServices& services);

  // The company-opened hook: notes the company; its data are read again on next use.
  void SetCompany(int64_t companyHandle);
  int64_t Company() const { return company_; }

  // Reads the open company's segments into items.
  void Prepare();
  // Reads the current accounts.
  void LoadLinks();

  // Segments hold a fund, a cost centre 1 and an object code, and a value of cost centres
  // 2 and 3 when those levels are used (read from the books).
  bool SegmentsDefined();

  const TCustomJournalItemList& Funds() const { return funds_; }
  // Cost-centre levels 1-3.
  const TCustomJournalItemList& CostCenters(int ccLevel) const {
    return costCenters_.at(ccLevel - 1);
  }
  bool CostCenterUsed(int ccLevel) const;
  bool UsesSubAccounts() const;
  // The object codes and sub accounts of a type, in object-code order.
  std::vector<LinkItem> ItemsOfType(AccountType type) const;
  AccountType TypeOf(const TObjectCode& oc) const;

  // Every combination of the chosen funds and cost centres; a level without a choice uses
  // the default cost centre (0).
  std::vector<LinkTarget> Targets(const std::vector<int64_t>& funds,
                                  const std::array<std::vector<int64_t>, 3>& costCenters) const;
  // The account of an item for a target, as an item.
  std::shared_ptr<TJournalAccount> MakeAccount(const LinkTarget& target,
                                               const LinkItem& item) const;
  // The linked account, or nullptr.
  const LinkedAccount* Linked(const LinkTarget& target, const LinkItem& item) const;

  // Adds the account with its fund's system accounts; returns its handle, or 0 when the
  // number was a duplicate (already told through the prompts).
  int64_t Add(const LinkTarget& target, const LinkItem& item, Prompts& prompts);
  // The can-delete rule: no such account, or not in use and no beginning balance.
  bool CanDelete(const LinkTarget& target, const LinkItem& item, Prompts& prompts);
  // Deletes the account (found by its stored number) when the can-delete rule allows it,
  // asked inside the same write scope so nothing can post to it in between; false when it
  // is in use (nothing changed).
  bool DeleteIfUnused(const LinkTarget& target, const LinkItem& item, Prompts& prompts);
  // Marks the linked account inactive, in a write scope of its own.
  void Inactivate(const LinkTarget& target, const LinkItem& item);
  // Account lists are stale after a run.
  void ChartChanged();

  company::CompanyServices& Services() { return services_; }

 private:
  using Key = std::array<int64_t, 6>;
  Key KeyOf(const LinkTarget& target, const LinkItem& item) const;

  company::CompanyServices& services_;
  int64_t company_ = 0;
  TCustomJournalItemList funds_{"Funds"};
  std::array<TCustomJournalItemList, 3> costCenters_{TCustomJournalItemList{"Cost Center 1"},
                                                     TCustomJournalItemList{"Cost Center 2"},
                                                     TCustomJournalItemList{"Cost Center 3"}};
  TCustomJournalItemList objectCodes_{"Object Codes"};
  std::map<Key, LinkedAccount> links_;
};

}  // namespace mb::journal
