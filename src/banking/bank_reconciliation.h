// Bank reconciliation: matching a bank statement against the journal of one bank account.
//
// The user picks a bank account and a statement date, ticks the deposits and checks the
// statement shows, and finishes when the difference is zero. Clearing is kept per
// transaction and per side in qxJournalTransInfo_V1: the debit pair for the transaction's
// rows that debit the account (deposits), the credit pair for its rows that credit it
// (checks). Items outstanding before the books started live in InTransitHistory and are
// reconciled the same way.
//
// Rules:
//  1. A side is cleared while its cleared date is set. Cleared dates are stored as the
//     statement date plus 120 months; every reader takes the 120 months off again.
//  2. A tick without a date (IsCleared flag, IsInClearing for an outstanding item) is work
//     in progress: Leave stores the ticks, Done stores them and dates every ticked item.
//     Nothing is written while ticking; each save is one write scope.
//  3. The working lists hold the uncleared transactions of each side dated up to the
//     statement date; a transaction dated on or before the books-closed date is left out
//     unless it is a check (class 811000). The open outstanding items of the side follow.
//  4. Finishing on a statement date before the last reconciliation is refused; the same
//     date again is allowed.
//  5. Undo clears only the dates of the last reconciliation; ticks stay.
//
// The window (TfrmReconcileBankAccount), "reconcile ..." of mirabook-cli and the statement
// import all drive this module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/money.h"

namespace mb::company {
class CompanyServices;
}
namespace mb::store {
class Database;
}

namespace mb::banking {

namespace reconcile_messages {
inline constexpr std::string_view kCaption = "Reconcile Bank Account";
inline constexpr std::string_view kMustBeAfter = "Must be a date after ";
inline constexpr std::string_view kArchived = "Your reconciliation has been archived to file";
inline constexpr std::string_view kOpenArchive = "Open Reconciliation Archive";
inline constexpr std::string_view kInvalidArchive = "Invalid Archive";
inline constexpr std::string_view kExitSaved =
    "Are you sure you want to exit at this time? Your work will be saved.";
inline constexpr std::string_view kSaveQuestion = "Do you want to save your reconciliation?";
inline constexpr std::string_view kNothingToUndo = "There are no reconciliations to revert.";
inline constexpr std::string_view kUndoQuestion =
    "Are you certain you wish to undo\nthe reconciliation dated %s for Account %s?";
inline constexpr std::string_view kUndone = "Your last reconcilation has been reverted.";
inline constexpr std::string_view kNoBankAccount = "Choose a bank account to reconcile.";
inline constexpr std::string_view kNoStatementDate = "Statement Date: enter the statement date.";
inline constexpr std::string_view kInTransitCaption = "Outstanding Items";
}  // namespace reconcile_messages

// Cleared dates are stored this many months after the statement date.
inline constexpr int kClearedOffsetMonths = 120;
// The version below which the start-up step brings the clearing fields up to date.
inline constexpr std::string_view kClearingFieldsVersion = "1.0.1.321";
// The upgrade-log step of the clearing fields.
inline constexpr std::string_view kClearingFieldsStep = "Reconciliation clearing fields";

// Handles of outstanding items, as the working lists mix them with journal transactions.
inline constexpr int64_t kInTransitFirstHandle = 949800001;
inline constexpr int64_t kInTransitLastHandle = 949999999;
inline bool IsInTransitHandle(int64_t h) {
  return h >= kInTransitFirstHandle && h <= kInTransitLastHandle;
}

// The two sides of a bank account's working lists.
enum class ReconSide { Deposits, Checks };
// Stored hInTransitType of an outstanding item.
inline constexpr int kInTransitDeposit = 1;
inline constexpr int kInTransitCheck = 2;

// One line of a working list: a journal transaction or an outstanding item.
struct ReconItem {
  int64_t handle = 0;  // Key_Transaction, or hInTransit for an outstanding item
  bool inTransit = false;
  Date date;
  std::string reference;
  int64_t journalClass = 0;  // 0 for an outstanding item
  std::string payee;
  std::string memo;
  Money amount;
  bool ticked = false;
  bool storedTick = false;  // the tick as stored (for writing only what changed)
};

// What the window shows, each figure as currency.
struct ReconFigures {
  Money startingBalance;
  Money depositsMarked, checksMarked;
  Money depositsOpen, creditsOpen;  // totals of the working lists
  Money registerEnding;             // starting + deposits open - credits open
  Money outstandingChecks;          // checks not ticked
  Money depositsInTransit;          // deposits not ticked
  Money statementBalance;
  Money adjustedRegister;  // statement - outstanding checks + deposits in transit
  Money difference;        // adjusted register - register ending
};

// A bank account that can be reconciled.
struct ReconAccount {
  int64_t handle = 0;
  std::string accountNumber;  // shown form
  std::string listText;       // "number name"
  Money beginningBalance;
};

// Brings qxJournalTransInfo_V1 to the clearing fields of the debit and credit sides: adds
// them to an older table, drops the older single DateCleared and IsCleared. Recorded in the
// books' upgrade log; does nothing when the table is missing or up to date.
void UpgradeClearingFields(store::Database& books, std::string_view programVersion);
// The start-up work of the main window: records the program version under "MainForm" in the
// company's version file and, when a version was stored before and is below 1.0.1.321
// (compared part by part as numbers), brings the clearing fields up to date.
void RunReconciliationStartup(company::CompanyServices& services);

// The archive file names of a reconciliation, without extension: "QXBR_" + mmddyy + "[" +
// account text + "]". Characters that could leave the company directory or are not allowed
// in file names (path separators, ':', '*', '?', '"', '<', '>', '|', control characters)
// become '_', so the name is always one file inside the directory.
std::string ArchiveStem(Date statementDate, std::string_view accountText);

class TdmReconcileBankAccount {
 public:
  // Brings the clearing fields up to date. Throws when no company is open.
  explicit TdmReconcileBankAccount(company::CompanyServices& services);

  // The bank accounts (chart accounts of the bank register), by number.
  const std::vector<ReconAccount>& Accounts();
  const ReconAccount* FindAccount(int64_t handle);
  // An account by its shown number, its digits or its list text; nullptr when none.
  const ReconAccount* FindAccount(std::string_view text);

  // Chooses the account and the statement date and loads the working lists. Ticks made
  // meanwhile are kept for the items still listed.
  void Load(int64_t account, Date statementDate);
  void SetStatementDate(Date statementDate);
  void SetStatementBalance(Money balance) { statementBalance_ = balance; }
  int64_t Account() const { return account_; }
  const ReconAccount* CurrentAccount();
  Date StatementDate() const { return statementDate_; }
  Money StatementBalance() const { return statementBalance_; }

  const std::vector<ReconItem>& Items(ReconSide side) const {
    return side == ReconSide::Deposits ? deposits_ : checks_;
  }
  // The item of either list with the handle; nullptr when not listed.
  const ReconItem* Find(int64_t handle) const;
  // Ticks or unticks an item; false when it is not listed. A transaction that both debits
  // and credits the account is listed on each side: without a side both are ticked.
  bool Tick(int64_t handle, bool ticked = true, std::optional<ReconSide> side = std::nullopt);
  bool Tick(ReconSide side, size_t index, bool ticked);
  // Ticks or unticks every item of a side.
  void MarkAll(ReconSide side, bool ticked);
  // True when a tick differs from what is stored.
  bool Modified() const;

  ReconFigures Figures() const;
  Money StartingBalance() const { return startingBalance_; }

  // The date of the account's last reconciliation (empty when none).
  Date LastReconciled();

  // Stores the ticks for the next time (flags without dates), in one write.
  void Leave();
  // Finishes on the statement date: refuses a date before the last reconciliation ("Must be
  // a date after mm/dd/yyyy"; false, nothing written). Otherwise stores the ticks, dates
  // every ticked item with the statement date and runs `archive` before committing, all in
  // one write: when `archive` throws, nothing is kept. The lists are reloaded afterwards.
  bool Finish(const std::function<void()>& archive = {});
  // Undoes the account's last reconciliation after asking; false when there is none or the
  // user says No.
  bool UndoLast();

 private:
  void LoadLists();
  std::vector<ReconItem> LoadSide(ReconSide side);
  void LoadStartingBalance();
  void SaveTicks(bool finishing);

  company::CompanyServices& services_;
  store::Database& books_;
  std::vector<ReconAccount> accounts_;
  bool accountsLoaded_ = false;
  int64_t account_ = 0;
  Date statementDate_;
  Money statementBalance_;
  Money startingBalance_;
  std::vector<ReconItem> deposits_, checks_;
};

// An outstanding item of InTransitHistory.
struct InTransitItem {
  int64_t handle = 0;
  int type = kInTransitDeposit;
  int64_t account = 0;
  std::string reference;
  std::string payee;
  Date date;
  Money amount;
  bool inClearing = false;
  Date dateCleared;  // the statement date (offset taken off); empty while open
};

// The outstanding items (deposits in transit, outstanding checks) of the bank accounts:
// items the bank had not cleared when the books started. Creates InTransitHistory when
// missing. Every change is one write; bad input is refused naming the field.
class TdmInTransit {
 public:
  explicit TdmInTransit(company::CompanyServices& services);

  // The open items of an account of one type, by date and reference.
  std::vector<InTransitItem> OpenItems(int64_t account, int type);
  std::optional<InTransitItem> Item(int64_t handle);
  // Adds an item; returns its handle, or nullopt when refused (told through the prompts).
  std::optional<int64_t> Add(const InTransitItem& item);
  // Changes the date, reference, payee and amount of an open item.
  bool Edit(const InTransitItem& item);
  // Deletes an item; one already cleared in a reconciliation is refused.
  bool Delete(int64_t handle);

 private:
  bool Check(const InTransitItem& item);
  company::CompanyServices& services_;
  store::Database& books_;
};

}  // namespace mb::banking
