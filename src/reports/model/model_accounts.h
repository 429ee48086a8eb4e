// The accounts of the account model and the messages poured into them.
//
// One account object per chart row, of a class chosen by its object code's account type:
//
//   TAbstractMirabookAccount
//     TAbstractBalanceSheetAccount
//       TqxAssetAccount: TqxCurrentAssetAccount (0), TqxFixedAssetAccount (1),
//                        TqxOtherAssetAccount (2)                           debit-normal
//       TqxLiabilityAccount: TqxCurrentLiabilityAccount (3), TqxLongLiabilityAccount (4),
//                            TqxOtherLiabilityAccount (5)                   credit-normal
//       TqxNetAssetAccount (6)                                              credit-normal
//       TqxDueToDueFromAccount (9)                                          credit-normal
//     TAbstractIncomeStatementAccount
//       TqxRevenueAccount (7)                                               credit-normal
//       TqxExpenseAccount (8)                                               debit-normal
//
// Accepting a message (Accept):
//  1. A message without run parameters is ignored.
//  2. A dated message is taken when start <= date <= end (start: the run's start date, or
//     the day after the books-closed date). An undated one (an opening balance) is taken,
//     except that a run with closing switched off takes it only when start is not later
//     than the first day of the fiscal year after the books-closed date.
//  3. Revenue and expense close first: a message of an earlier fiscal year than the run's
//     end date goes to the fund's prior-years result account (907999995 - fund) instead;
//     one of the run's fiscal year is taken and, when the run copies current-year results,
//     also handed to the current-year result account (904999996 - fund).
//  4. A taken message is signed for the account's normal side (+amount when its side is
//     the account's normal side) and added to every enabled accumulator line whose rule
//     accepts its date.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "reports/model/accumulators.h"
#include "reports/model/financial_params.h"
#include "reports/model/model_segments.h"

namespace mb::reports::model {

// One amount poured into an account.
struct TAccumulatorMessage {
  bool debit = false;
  Money amount;
  Date date;  // empty for opening balances
  const TAbstractFinancialParams* params = nullptr;
  Money signedValue = Money::FromRaw(-Money::kScale);

  // Signs the amount for an account whose normal side is debit (or credit) and keeps it.
  Money SignFor(bool debitNormal) {
    signedValue = debit == debitNormal ? amount : -amount;
    return signedValue;
  }
};

// Break codes of the statements and their captions.
// 0 " ", 1000 "Assets", 1600 "Liabilities and Net Assets", 1800 "Revenue", 1900 "Expenses",
// 2000 "Liabilities", 3000-3002 the liability groups, 4000-4010 the asset groups, 5000 "Net
// Assets"; any other code reads "UNKNOWN".
std::string BreakCaption(int code);
// The translator's entries, "%d=%s" each.
std::vector<std::string> BreakTranslatorEntries();

struct TFinancialReportBreakMsg {
  int category = 0;
  int group = 0;
  int subcategory = 0;
  std::string categoryCaption;
  std::string groupCaption;
  std::string subcategoryCaption;
};

class TAbstractMirabookAccount;

// What an account needs from its list: the run's registry and the fund's system accounts.
class IAccountListSystemAccounts {
 public:
  virtual ~IAccountListSystemAccounts() = default;
  virtual TAbstractMirabookAccount* FindOrCreateAccount(int64_t handle) = 0;
  virtual const TNewAccumulatorController& Registry() const = 0;
};

// The segments of one account.
struct AccountSegments {
  const TMirabookSegment* fund = nullptr;
  const TqxCostCenterGroup* group = nullptr;
  const TMirabookSegment* objectCode = nullptr;
  const TMirabookSegment* subAccount = nullptr;  // a placeholder when the account has none
};

// The constant facts of an account class.
struct AccountClassInfo {
  const char* className;
  int typeCode;
  bool debitNormal;
  const char* typeName;
  int category, group, subcategory;
};

class TAbstractMirabookAccount {
 public:
  struct Data {
    int64_t handle = 0;
    AccountSegments segments;
    bool active = true;
    Money beginningBalance;  // debit-positive
  };
  virtual ~TAbstractMirabookAccount() = default;

  // The virtual operations, in slot order.
  virtual Money OpeningBalanceNormal() const;
  virtual bool OwnSign() const = 0;
  virtual const TFinancialReportBreakMsg& BreakMsg() const;
  virtual int TypeCode() const { return info_.typeCode; }
  virtual std::string TypeName() const { return info_.typeName; }
  virtual bool IsDebitNormal() const { return info_.debitNormal; }
  virtual bool SignTest() const;
  virtual void Accept(TAccumulatorMessage& msg);

  const char* ClassName() const { return info_.className; }
  int64_t Handle() const { return d_.handle; }
  bool Active() const { return d_.active; }
  Money BeginningBalance() const { return d_.beginningBalance; }
  // 1 prior-years result, 2 due to / due from, 3 undeposited funds, 4 excess, 5 current-
  // year result; 0 for every other account.
  int SystemKind() const { return systemKind_; }

  const TMirabookSegment& Fund() const { return *d_.segments.fund; }
  const TqxCostCenterGroup& CostCenterGroup() const { return *d_.segments.group; }
  const TMirabookSegment& ObjectCode() const { return *d_.segments.objectCode; }
  const TMirabookSegment& SubAccount() const { return *d_.segments.subAccount; }
  // Levels 1-6.
  const TMirabookSegment& SegmentOfLevel(int level) const;
  // The handle at a segment type: 0 fund, 1-3 cost centres, 4 object code, 5 sub account;
  // throws "Unknown segment type in TAbstractMirabookAccount.GetHandleOfCOA_Type".
  int64_t GetHandleOfCOA_Type(int segmentType) const;

  // "01-100-1010" (and "-" sub account when the level is used).
  std::string AccountNumberText() const;
  // The object code's name, and a blank and the sub account's name when that level is used.
  std::string AccountName() const;

  // The current accumulator's value (what was allocated out counts once); 0 when the
  // account has no such accumulator.
  Money Balance() const;
  Money ValueByName(std::string_view name) const;
  // Debit-positive: the balance of a debit-normal account, negated otherwise.
  Money BalanceForDisplay() const;
  // The balance, negated unless the own-sign flag is set.
  Money BalanceOwnSign() const;

  TNewAccumulators& Accumulators() { return accums_; }
  // Forgets the last run: every accumulator and every remembered allocation source.
  void ClearRun() {
    accums_ = TNewAccumulators();
    sources_.clear();
  }
  const TNewAccumulators& Accumulators() const { return accums_; }

  // Allocations remember where a target's amounts came from.
  void RememberSource(const TAbstractMirabookAccount* source, std::any callerData);
  const std::vector<std::pair<const TAbstractMirabookAccount*, std::any>>& Sources() const {
    return sources_;
  }

 protected:
  TAbstractMirabookAccount(const AccountClassInfo& info, Data d, IAccountListSystemAccounts& list);
  // Rules 1 and 2 of Accept.
  bool RunTakes(const TAccumulatorMessage& msg) const;
  // Rule 4 of Accept.
  void Take(TAccumulatorMessage& msg);
  IAccountListSystemAccounts& List() const { return list_; }

 private:
  friend class TAbstractIncomeStatementAccount;
  const AccountClassInfo& info_;
  Data d_;
  int systemKind_ = 0;
  IAccountListSystemAccounts& list_;
  TNewAccumulators accums_;
  mutable std::unique_ptr<TFinancialReportBreakMsg> breakMsg_;
  std::vector<std::pair<const TAbstractMirabookAccount*, std::any>> sources_;
};

class TAbstractBalanceSheetAccount : public TAbstractMirabookAccount {
 public:
  bool OwnSign() const override { return IsDebitNormal(); }

 protected:
  using TAbstractMirabookAccount::TAbstractMirabookAccount;
};

class TAbstractIncomeStatementAccount : public TAbstractMirabookAccount {
 public:
  bool OwnSign() const override { return !IsDebitNormal(); }
  // Closes earlier fiscal years into the fund's result accounts (rule 3).
  void Accept(TAccumulatorMessage& msg) override;

 protected:
  using TAbstractMirabookAccount::TAbstractMirabookAccount;

 private:
  void HandTo(int systemKind, TAccumulatorMessage& msg);
};

class TqxAssetAccount : public TAbstractBalanceSheetAccount {
 protected:
  using TAbstractBalanceSheetAccount::TAbstractBalanceSheetAccount;
};
class TqxLiabilityAccount : public TAbstractBalanceSheetAccount {
 protected:
  using TAbstractBalanceSheetAccount::TAbstractBalanceSheetAccount;
};

// The leaf classes: each binds its class facts.
template <typename Base, int Type>
class TAccountOfType : public Base {
 public:
  TAccountOfType(TAbstractMirabookAccount::Data d, IAccountListSystemAccounts& list);
};

using TqxCurrentAssetAccount = TAccountOfType<TqxAssetAccount, 0>;
using TqxFixedAssetAccount = TAccountOfType<TqxAssetAccount, 1>;
using TqxOtherAssetAccount = TAccountOfType<TqxAssetAccount, 2>;
using TqxCurrentLiabilityAccount = TAccountOfType<TqxLiabilityAccount, 3>;
using TqxLongLiabilityAccount = TAccountOfType<TqxLiabilityAccount, 4>;
using TqxOtherLiabilityAccount = TAccountOfType<TqxLiabilityAccount, 5>;
using TqxNetAssetAccount = TAccountOfType<TAbstractBalanceSheetAccount, 6>;
using TqxRevenueAccount = TAccountOfType<TAbstractIncomeStatementAccount, 7>;
using TqxExpenseAccount = TAccountOfType<TAbstractIncomeStatementAccount, 8>;
using TqxDueToDueFromAccount = TAccountOfType<TAbstractBalanceSheetAccount, 9>;

// The class facts of account types 0-9.
const AccountClassInfo& AccountClassOf(int type);

class TMirabookAccountFactory {
 public:
  // The account of the object code's account type; throws "Unknown AccountType for
  // ObjectCode %d for Handle %d in TMirabookAccountFactory.CreateAccount" for a type
  // outside 0-9.
  static std::unique_ptr<TAbstractMirabookAccount> CreateAccount(int accountType,
                                                                 int64_t objectCodeHandle,
                                                                 TAbstractMirabookAccount::Data d,
                                                                 IAccountListSystemAccounts& list);
};

}  // namespace mb::reports::model
