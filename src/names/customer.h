// The client module (TdmCustomer): a client is a name of type 2 with a qxReceivable_V1 row
// holding one receivable control account and opening balance per receivable type. It saves
// both rows with the checks of the client window, computes client balances in one chosen
// receivable account, deletes clients without activity and builds the current balances of
// every client in every receivable account.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "names/custom_name.h"

namespace mb::names {

struct ClientRecord {
  NameRecord name{.nameType = kClientName};
  std::array<int64_t, 4> accounts{};       // FKey_AccountNumber_<suffix>, by Slot(type)
  std::array<Money, 4> openingBalances{};  // OpeningBalance_<suffix>, by Slot(type)
  int64_t terms = 0;                       // CustomerTerms
  bool inactive = false;
  std::string billToAddress;
  bool taxable = false;  // IsCustomerTaxable
  int64_t resaleNumber = 0;
  Money creditLimit;
  std::string customerType;  // "Client Type"
  std::string notes;
  bool operator==(const ClientRecord&) const = default;
};

// One line of the client current balances: a client's balance in one receivable account.
struct ClientAccountBalance {
  int64_t client = 0;
  std::string clientName;
  std::string clientNumber;
  int64_t account = 0;
  std::string accountName;
  Money balance;
};
struct ReceivableAccountBalance {
  int64_t account = 0;
  std::string accountName;
  Money balance;
};
struct ClientCurrentBalances {
  std::vector<ReceivableAccountBalance> accounts;  // sorted by account name
  std::vector<ClientAccountBalance> clients;       // sorted by client, then account name
};

class TdmCustomer : public TdmCustomName {
 public:
  explicit TdmCustomer(company::CompanyServices& services);

  // Module start: clears the accounts of receivable types the chart no longer has.
  void Start();

  static ClientRecord NewClient() { return {}; }
  std::optional<ClientRecord> Load(int64_t key);
  // Sets the account of a type; a changed account resets that type's opening balance.
  static void SetReceivableAccount(ClientRecord& r, TReceivableType type, int64_t account);

  std::optional<FieldProblem> Check(const ClientRecord& r);
  // Checks and saves both rows in one write scope (see TdmVendor::Save).
  bool Save(ClientRecord& r);
  bool SetInactive(int64_t key, bool inactive);

  // Deletes the name row and the client rows unless the client has journal rows.
  bool DeleteCustomer(int64_t key);
  // The list's Delete: asks, then deletes or refuses with the activity message.
  bool Delete(int64_t key);

  // Adds the receivable-account test to the base's.
  bool CheckBeforeListing() override;

  // The client's balance in one account: its opening balances of every type whose account
  // it is, debits raising and credits lowering it.
  Money Balance(int64_t key, int64_t account);
  // The Inactive box may change only while the balance in the chosen account (with none
  // chosen: in every account of the client) is zero.
  bool CanChangeInactive(int64_t key);
  // The account of a type can no longer change once the client has activity in it.
  bool ReceivableAccountLocked(int64_t key, int64_t storedAccount) {
    return key != 0 && NameHasActivityInAccount(storedAccount, key);
  }

  bool OpeningBalancesLocked();
  using TdmCustomName::Unlock;

  // Every receivable control account of the chart (for "Show Balance For Account:").
  std::vector<accounts::ChartEntry> ReceivableAccounts();
  // The account whose balances the list shows; recomputes them.
  void SetBalanceAccount(int64_t account);
  int64_t BalanceAccount() const { return balanceAccount_; }

  // Mark, Number, Name, Telephone, Contact, Pkey_Names, Inactive, Balance.
  NameList& List() { return list_; }
  void Refresh();
  void ShowInactive(bool show);
  Money Total();
  // Moves the list to a client; GethCustomer gives the key of the current list row.
  bool FindCustomer(int64_t key);
  int64_t GethCustomer();

  // The "Client Current Balances" window's tables.
  ClientCurrentBalances CurrentBalances();

  NameHandOff* handOff = nullptr;

 private:
  NameList list_{"Clients"};
  bool listLoaded_ = false;
  int64_t balanceAccount_ = 0;
};

}  // namespace mb::names
