// The vendor module (TdmVendor): a vendor is a name of type 1 with a qxVendor_V1 row. It
// saves both rows together with the checks of the vendor window, computes vendor balances
// for the list, deletes vendors without activity and knows whether the vendor opening
// balances are locked.
#pragma once

#include <optional>
#include <string>

#include "names/custom_name.h"

namespace mb::names {

struct VendorRecord {
  NameRecord name{.nameType = kVendorName};
  int64_t apAccount = 0;  // FKey_AccountNumber_AP
  int64_t terms = 0;      // VendorTerms, Pkey_ID of qxVTerms_V1
  bool print1099 = false;
  std::string box1099;  // BoxNo_1099
  std::string indivCorp = "C";
  std::string fedTaxId;  // nine digits, or empty
  std::string stateTaxId;
  bool inactive = false;
  Money openingBalance;
  std::string checkMemo;
  std::string memo;
  bool operator==(const VendorRecord&) const = default;
};

class TdmVendor : public TdmCustomName {
 public:
  explicit TdmVendor(company::CompanyServices& services);

  // A new vendor: active, no 1099, a corporation without a tax id.
  static VendorRecord NewVendor() { return {}; }
  std::optional<VendorRecord> Load(int64_t key);

  // The first problem of a vendor about to be saved, checked in the window's order.
  std::optional<FieldProblem> Check(const VendorRecord& r);
  // Checks and saves the name and vendor rows in one write scope; a new vendor receives its
  // key. On a refusal shows the message (LastProblem() tells the field) and returns false.
  // A saved vendor is offered to the hand-off when one is set.
  bool Save(VendorRecord& r);
  // Makes a vendor active or inactive (the balance must be zero).
  bool SetInactive(int64_t key, bool inactive);

  // Deletes the name row and the vendor rows unless the vendor has journal rows.
  bool DeleteVendor(int64_t key);
  // The list's Delete: refuses with its message when the vendor has activity, asks, deletes.
  bool Delete(int64_t key);

  // The payables control accounts of the chart (the choices of the AP account).
  std::vector<accounts::ChartEntry> PayablesAccounts();

  // Opening balance plus the vendor's balance in its payables account.
  Money Balance(int64_t key);
  // The Inactive box may change only while the balance is zero.
  bool CanChangeInactive(int64_t key) { return Balance(key).IsZero(); }
  // The payables account of a vendor with journal rows can no longer change.
  bool ApAccountLocked(int64_t key) { return key != 0 && NameHasJournalRows(key); }

  // Locked by the lock file or by any opening row against the vendor pseudo account,
  // unless unlocked for this module.
  bool OpeningBalancesLocked();
  // The hidden "Unlock" command.
  using TdmCustomName::Unlock;

  // The list window's list: Mark ("x" when inactive), Number, Name, Telephone, Contact,
  // Pkey_Names, hAccount, OpeningBalance, Inactive, Balance ("Current Balance").
  NameList& List() { return list_; }
  // Reloads the list and its balances; the current vendor stays current.
  void Refresh();
  void ShowInactive(bool show);
  bool ShowingInactive() const { return list_.ShowingInactive(); }
  // Sum of the listed balances.
  Money Total();

  NameHandOff* handOff = nullptr;

 private:
  void DefineList();
  NameList list_{"Vendors"};
  bool listLoaded_ = false;
};

}  // namespace mb::names
