// TdmDeposits: the data module of the deposit screens ("Select Receipts To Deposit" and
// "Deposit").
//
// Receipts are posted to the undeposited-funds account of their fund. A deposit is one
// transaction whose lines each debit a bank account and credit a receipt's
// undeposited-funds account, linked back to the receipt (FKey_Trans). A receipt's amount in
// one undeposited-funds account is offered for deposit until a deposit row links back to
// the receipt and credits that account; the receipt's own fund-balancing rows are no such
// link. Deleting a deposit therefore offers its receipts again.
//
// The flow:
//   StartSelection   refuses without a bank account or with too many months open, then
//                    lists the undeposited receipts (mdUndeposited), none ticked
//   SetSelected / SelectAll / ClearAll, with SelectedTotal following every tick
//   AcceptSelection  starts a new deposit holding one line per ticked receipt, dated today
//                    on the bank account used last
//   SaveDeposit      the closed-period and cleared checks, then the base save
//   OpenDeposit      shows a stored deposit with each line's receipt reference and payer
//   DeleteDeposit    the closed-period and cleared checks, then the base deletion
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "journal/entry/dm_ancestor.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace deposit_text {
inline constexpr std::string_view kSelectCaption = "Select Receipts To Deposit";
inline constexpr std::string_view kCaption = "Deposits";
inline constexpr std::string_view kNoBankCaption = "Must create bank accounts.";
inline constexpr std::string_view kNoBank =
    "You must create at least one bank account before you can make a deposit.";
inline constexpr std::string_view kUnknownAccount = "<unknown account>";
inline constexpr std::string_view kNothingSelected = "Select the receipts to deposit.";
}  // namespace deposit_text

class TdmDeposits : public journal::TdmAncestor {
 public:
  explicit TdmDeposits(company::CompanyServices& services);
  ~TdmDeposits() override;

  store::MemTable& mdControl() { return header_; }
  store::MemTable& mdDistribution() { return lines_; }
  // The receipts not deposited yet: hThisTransaction, hDebitAccount, DateOfTransaction,
  // Reference, hName, ReceivedFrom, Amount (the ticks are kept beside it).
  store::MemTable& mdUndeposited() { return undeposited_; }
  // The active bank control accounts (hAccount, AccountNumberName, ...).
  store::MemTable& BankAccounts() { return banks_; }
  void LoadBankAccounts();
  bool HasBankAccounts();
  // The bank account by its shown or stored number; 0 when none.
  int64_t FindBankAccount(const std::string& text);

  // --- Choosing receipts -----------------------------------------------------------------
  bool StartSelection();
  void LoadUndeposited();
  int ReceiptCount() { return undeposited_.RecordCount(); }
  bool Selected(int row) const;
  void SetSelected(int row, bool selected);
  void SelectAll();
  void ClearAll();
  Money SelectedTotal() const;
  // "date<TAB>reference<TAB>name<TAB>amount" of a listed receipt.
  std::string ListLine(int row) const;
  // Ticks the receipts of a transaction handle, or else those with the reference; the
  // number ticked.
  int SelectReceipt(const std::string& handleOrReference);
  // Starts the new deposit of the ticked receipts; false (with a message) when none is
  // ticked.
  bool AcceptSelection();

  // --- The deposit -------------------------------------------------------------------------
  void OpenDeposit(int64_t hTransaction);
  void SetHeaderValue(const std::string& field, const Value& v);
  // "reference<TAB>received from<TAB>amount" of a line.
  std::string DepositLine(int row);
  bool SaveDeposit();
  bool DeleteDeposit();
  int64_t LastSaved() const { return lastSaved_; }
  // The bank account's listing text, or "<unknown account>".
  std::string BankAccountText();
  // Rows for printing the deposit ticket: Account, Description, Debit, Credit.
  std::shared_ptr<store::MemTable> PrintRows();

 private:
  void DefineFields();
  void BindEngine();
  void AfterLoad(int64_t h);

  store::MemTable header_{"mdControl"};
  store::MemTable lines_{"mdDistribution"};
  store::MemTable undeposited_{"mdUndeposited"};
  store::MemTable banks_{"BankAccounts"};
  std::vector<bool> selected_;
  int64_t lastBank_ = 0;
  int64_t pendingSaved_ = 0;
  int64_t lastSaved_ = 0;
};

}  // namespace mb::entry
