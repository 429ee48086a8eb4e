// Opening balances: where a company's books start.
//
// TdmEnterOpeningBalances keeps the general-ledger side: one grid row per account of the
// chart with its `Beginning Balance` shown as a debit or a credit, the totals, saving the
// changed balances and the company's lock (`LockOpeningBalances`).
//
// TdmReconcileOpeningBalances keeps the receivables or the payables side: it compares the
// beginning balances of the control accounts with the opening balances of the clients or
// vendors in them and, when they agree, locks the names' opening balances by writing them
// into the journal as rows dated on the books-closed date against a pseudo account:
//
//   kind         rows                                                   journal class
//   receivables  debit the client's receivable account, credit 909999995  jeARBILL
//   payables     debit 909999996, credit the vendor's payable account     jeAPBILL
//
// Rules:
//  1. Typing a debit sets the balance to it and clears the credit; typing a credit sets the
//     balance to its negation and clears the debit. Totals are exact sums.
//  2. A save writes every changed `Beginning Balance` in one write scope; the lock saves,
//     then sets the company flag (the saved balances stand even if setting the flag fails,
//     and locking again finishes the job).
//  3. Locking the names writes every opening row of every name in one write scope: a
//     failure anywhere leaves the journal as it was. Existing opening rows of a name in the
//     account (dated on or before the books-closed date) are rewritten first, keeping their
//     handles; what remains goes into one new row.
//  4. Once any row against the kind's pseudo account exists, the names' opening balances
//     are locked (the name modules read the journal for it), with or without the lock-down
//     entry in the version file, which is written afterwards as well.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "core/money.h"
#include "store/mem_table.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::banking {

namespace opening_messages {
inline constexpr std::string_view kEnterCaption = "Enter Opening Balances";
inline constexpr std::string_view kHeading = "Opening Balances As Of: ";
inline constexpr std::string_view kWait = "Please wait while Mirabook updates data.";
inline constexpr std::string_view kNotInBalance =
    "Your starting balances are not in balance.  This will cause your trial \r\n"
    "balance to appear incorrect.  Recommend you balance your accounts \r\n"
    "before running any reports.";
inline constexpr std::string_view kConfirmLockGl =
    "Are you sure you want to lock these opening balances?";
inline constexpr std::string_view kAccountActivity =
    "This account has activity. You cannot delete this account.";
inline constexpr std::string_view kConfirmDelete =
    "Are you certain you want to delete this account?";
inline constexpr std::string_view kGlLocked = "The opening balances are locked.";
inline constexpr std::string_view kNoChart = "You must set up a chart of accounts first";

inline constexpr std::string_view kReceivablesCaption = "Reconcile Receivable Opening Balances";
inline constexpr std::string_view kPayablesCaption = "Reconcile Vendor Opening Balances";
inline constexpr std::string_view kClientBalances = "Client Balances";
inline constexpr std::string_view kVendorBalances = "Vendor Balances";
inline constexpr std::string_view kNoClients = "You have not created any Clients yet.";
inline constexpr std::string_view kNoVendors = "You have not created any Vendors yet.";
inline constexpr std::string_view kDrillDown = "Drill down on account number %s";
inline constexpr std::string_view kConfirmLockNames =
    "Are you certain you want to lock opening balances?";
inline constexpr std::string_view kConfirmQuit = "Are you sure you want to quit";
inline constexpr std::string_view kBlewLoop = "BlewLoop";
inline constexpr std::string_view kNotReconciled =
    "The opening balances do not agree with the control accounts.";
inline constexpr std::string_view kClientsLocked = "The client opening balances are locked.";
inline constexpr std::string_view kVendorsLocked = "The vendor opening balances are locked.";
inline constexpr std::string_view kReference = "OpenBal";
inline constexpr std::string_view kDescription = "Opening Balance";
}  // namespace opening_messages

// The general-ledger opening balances.
//
// Grid fields: KAccountNumber, AccountNumber (shown form), AccountName, BeginningBalance
// (debit-positive), DebitAmount, CreditAmount (empty when on the other side).
class TdmEnterOpeningBalances {
 public:
  explicit TdmEnterOpeningBalances(company::CompanyServices& services);

  // Fills the grid from the chart (every account, inactive ones too) and the totals.
  void Load();
  store::MemTable& Grid() { return grid_; }

  Date AsOf() const;
  // "Opening Balances As Of: mm/dd/yyyy".
  std::string Heading() const;
  // The company's LockOpeningBalances flag.
  bool Locked() const;

  Money TotalDebits() const { return totalDebits_; }
  Money TotalCredits() const { return totalCredits_; }
  Money RunningBalance() const { return totalDebits_ - totalCredits_; }
  // Told after the totals change.
  std::function<void()> onTotalsChanged;

  // Sets an account's balance as the grid does when a debit (or credit) is typed, and posts
  // the row. False (with a message) when the account is not in the grid or the balances
  // are locked.
  bool SetDebit(int64_t account, Money amount);
  bool SetCredit(int64_t account, Money amount);
  // A debit-positive balance: the debit or the credit column by its sign.
  bool SetBalance(int64_t account, Money balance);

  // The grid differs from the stored balances.
  bool Modified();
  // Writes the changed balances (warns first when they do not balance). False when locked
  // or nothing could be written.
  bool Save();
  // Asks, saves and sets the lock. False when refused or not confirmed.
  bool Lock();
  // Back to the stored balances.
  void Cancel() { Load(); }

  // The grid's row delete: deletes the account itself when it has no activity, after
  // asking. False when refused or not confirmed.
  bool DeleteAccount(int64_t account);

 private:
  void ComputeTotals();
  bool Refuse(std::string_view message);

  company::CompanyServices& services_;
  store::MemTable grid_{"mdOpeningBalances"};
  Money totalDebits_, totalCredits_;
  bool settingSide_ = false;
  bool filling_ = false;
};

enum class OpeningKind { Receivables, Payables };

// One kind's reconciliation of the names' opening balances.
//
// Summary (mdBalanceCompare): AccountNumber, hAccountNumber, GLBalance, CVBalance, OverUnder.
// Drill-down (mdDrillDown): Name, Number, AccountNumber, OpeningBalance, hAccountNumber,
// hName, sorted by Number.
class TdmReconcileOpeningBalances {
 public:
  TdmReconcileOpeningBalances(company::CompanyServices& services, OpeningKind kind);

  OpeningKind Kind() const { return kind_; }
  std::string_view Caption() const;
  std::string_view BalanceTitle() const;
  // 909999995 or 909999996.
  int64_t PseudoAccount() const;
  // Whether the screen may open: false with "You have not created any Clients/Vendors
  // yet." when the kind has no names.
  bool CheckBeforeOpening();

  void Load();
  store::MemTable& Summary() { return summary_; }
  store::MemTable& DrillDown() { return drillDown_; }
  // Filters the drill-down to one account (0: every account).
  void DrillDownOn(int64_t account);
  // "Drill down on account number %s" for the account.
  std::string DrillDownCaption(int64_t account);

  // Every summary row's difference is below one cent (or the lock was forced).
  bool CanLock();
  // The hidden "ForceLock": the lock button is enabled whatever the balances.
  void ForceLock() { forced_ = true; }
  bool Forced() const { return forced_; }
  // The names' opening balances are locked already (a journal row against the pseudo
  // account, or the lock-down entry).
  bool AlreadyLocked();

  // Asks, reads the balances again (refusing when they no longer agree), then writes every
  // name's opening rows (one write scope) and locks the pseudo account. False when refused,
  // not confirmed, or failed (nothing written then).
  bool Lock();
  // Told after a successful lock.
  std::function<void()> onLocked;
  // The date the rows record as posted and modified; today by default.
  std::function<Date()> clock = [] { return Date::Today(); };

  // Closing before locking asks "Are you sure you want to quit".
  bool CanClose();
  bool LockedHere() const { return lockedHere_; }

 private:
  void LoadNames();
  void WriteOpeningRows(int64_t name, int64_t account, Money balance, Date today);

  company::CompanyServices& services_;
  OpeningKind kind_;
  store::MemTable summary_{"mdBalanceCompare"};
  store::MemTable drillDown_{"mdDrillDown"};
  int64_t drillAccount_ = 0;
  bool forced_ = false;
  bool lockedHere_ = false;
  bool filling_ = false;
};

}  // namespace mb::banking
