// TdmCashReceipts: the data module of the "Cash Receipts" screen (TfrmCashReceipts).
//
// A receipt debits an undeposited-funds account (one per fund; a deposit later moves it into
// the bank) and credits one account per line. Two kinds share the screen:
//   - a client payment (class jeARPAYMENT): the payer is a client; its open invoices are
//     listed (mdInvoices) and the amount received on each becomes a line crediting the
//     invoice's receivable account, linked back to the invoice (FKey_Trans);
//   - a cash receipt (class jeARCASHPAYMENT): any payer, or none; the lines credit any
//     account a receipt may take (never a receivables or payables control account).
// A cash gift written by the fund-raising program (jeCASHGIFT) is shown with its amount,
// reference, date, payer and undeposited-funds account read-only.
//
// Rules the module keeps:
//   1. Choosing a payer that is a client makes it the client too and lists its open
//      invoices (minus this receipt); an inactive client is refused. Clearing the client
//      clears the payer; either way the invoice lines go with the invoice list.
//   2. An amount received beyond an invoice's balance asks whether to take the balance
//      instead; No keeps the overpayment. Each change moves the invoice's line and Total
//      by the difference; a zero amount removes the line.
//   3. A saved client payment shows the balances before it, with its own amounts entered.
//   4. A payer name that is not known is added as an other name once the user agrees.
//   5. A changed address is written to the payer's name row only when the user says so at
//      save time, inside the receipt's own write; otherwise it stays on this receipt.
//   6. The ARPaymentInfo_V1 row (the memo) is written and deleted with the receipt; a
//      deposited receipt is neither saved again nor deleted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "journal/entry/dm_ancestor.h"
#include "names/custom_name.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace receipt_text {
inline constexpr std::string_view kAllocateClientPayment =
    "A client payment takes its lines from the client's invoices; point of entry "
    "allocations distribute cash receipts to accounts only.";
inline constexpr std::string_view kCaption = "Cash Receipts";
inline constexpr std::string_view kInactiveClient =
    "You have selected an inactive client. To activate this client go to client list.";
inline constexpr std::string_view kOverpayment =
    "This will result in an overpayment.  Do you want this amount changed to \r\n"
    "the exact amount owed>?";
inline constexpr std::string_view kDeleteLine = "Delete this payment line?";
inline constexpr std::string_view kReuseReference =
    "The reference number you have selected has already been used for this client.  Are you "
    "\r\nsure you want to reuse this reference number?";
inline constexpr std::string_view kDeposited =
    "This transaction has been deposited.  \r\n"
    "You must delete the deposit before you can modify this transaction.";
inline constexpr std::string_view kAddressChanged =
    "You have changed the address information.\r\n"
    "Do you want to change this information permanently?";
// A cash receipt's line may not post to a receivables or payables control account: those
// balances move only with their clients' invoices and vendors' bills.
inline constexpr std::string_view kControlAccountLine =
    "A cash receipt cannot credit a receivables or payables control account (line %d).";
inline constexpr std::string_view kLineWithoutAccount = "Line %d has no account.";
inline constexpr std::string_view kNoUndepositedAccount =
    "There is no undeposited funds account to receive into.";
}  // namespace receipt_text

class TdmCashReceipts : public journal::TdmAncestor {
 public:
  explicit TdmCashReceipts(company::CompanyServices& services);
  ~TdmCashReceipts() override;

  // The header (hBank, hClient, hPayor, Reference, Amount, DateOfTransaction, Memo,
  // Address, Total, TotalDue, handles), the lines (hCredit, Amount, Description, handles,
  // DisplayAccount) and the client's open invoices (DateDue, Reference, BalanceDue, Amount
  // received now, OldAmount, Description, hCredit, hSourceTransaction, ...).
  store::MemTable& mdControl() { return header_; }
  store::MemTable& mdDetail() { return lines_; }
  store::MemTable& mdInvoices() { return invoices_; }

  // --- Lookups -------------------------------------------------------------------------
  // Undeposited-funds accounts, line accounts (bank control, non-control, in-kind control
  // and net-asset accounts), payers (hName, Name, Number, Type label, NameType) of names
  // of types other, donor, vendor, client and employee, and clients (hName, Name, Number,
  // Inactive).
  store::MemTable& UndepositedAccounts() { return undeposited_; }
  store::MemTable& LineAccounts() { return lineAccounts_; }
  store::MemTable& Payers() { return payers_; }
  store::MemTable& Clients() { return clients_; }
  void LoadLookups();
  bool HasClients() { return clients_.Active() && !clients_.IsEmpty(); }
  // The handle of a listed account by its shown or stored number; 0 when it is not listed.
  int64_t FindUndeposited(const std::string& number);
  int64_t FindLineAccount(const std::string& number);
  // A payer by name (case ignored) or, for a client, by number; 0 when there is none.
  int64_t FindPayer(const std::string& nameOrNumber);

  // --- Showing --------------------------------------------------------------------------
  // Shows a stored receipt; 0 starts a new one.
  void OpenTransaction(int64_t hTransaction);

  // --- Entering -------------------------------------------------------------------------
  // Sets a header field as the user would (hBank, hClient, hPayor, Reference, Amount,
  // DateOfTransaction, Memo, Address).
  void SetHeaderValue(const std::string& field, const Value& v);
  // A payer typed by name: a known name is chosen; an unknown one is added as an other name
  // after the question (false when the user declined; the payer is then empty).
  bool SetPayerName(const std::string& name);
  // The amount received on an invoice of the list; false when the invoice is not listed.
  bool ApplyToInvoice(int64_t hInvoice, Money amount);
  // The amount received on the current invoice row.
  void SetInvoiceAmount(Money amount);
  // A cash-receipt line; false (with the message) when the account may not take one.
  bool AddLine(int64_t account, Money amount, const std::string& description = {});
  bool SetLineAccount(int64_t account);
  void SetLineAmount(Money amount);
  // Asks (cash receipts) or just marks (client payments), then deletes the current line.
  bool DeleteLine();
  // The client just saved in the client list (the hand-off): it becomes payer and client,
  // and its address fills the box.
  void TakeSavedClient(const names::SavedName& saved);

  // --- State ----------------------------------------------------------------------------
  bool IsClientPayment() const { return JournalClass() == journal::TJrnlEnum::jeARPAYMENT; }
  bool IsCashGift() const { return JournalClass() == journal::TJrnlEnum::jeCASHGIFT; }
  // No reference, no payer and no amount: leaving it neither checks nor saves.
  bool IsBlank();
  Money Total() const { return header_.FieldByName("Total").AsMoney(); }
  Money TotalDue() const { return header_.FieldByName("TotalDue").AsMoney(); }
  bool AddressChanged() const { return addressChanged_; }
  int64_t Payer() const { return header_.FieldByName("hPayor").AsInteger(); }
  int64_t Client() const { return header_.FieldByName("hClient").AsInteger(); }
  int64_t LastSaved() const { return lastSaved_; }
  const std::string& LastSavedReference() const { return lastSavedReference_; }

  // Fired when the kind of receipt changes (the window turns to the invoices or the lines).
  std::function<void()> OnModeChanged;
  // Fired with the handle after every successful save.
  std::function<void(int64_t)> OnReceiptSaved;

  // --- Commands -------------------------------------------------------------------------
  // Delete with the receipt's refusals first (closed period, cleared); true when deleted.
  bool DeleteReceipt();
  // Rows for printing the shown receipt: Account, Description, Debit, Credit.
  std::shared_ptr<store::MemTable> PrintRows();

  // Base overrides.
  bool CanSave(bool isExisting) override;
  // "Cost &Allocations": the header's amount spread over a point-of-entry set.
  void StartPointOfEntryAllocation() override;
  bool OffersPointOfEntryAllocation() const override;

 private:
  void DefineFields();
  void BindEngine();
  void PayerChanged(store::Field& f);
  void ClientChanged(store::Field& f);
  // Loads a client's invoices; false when refused (inactive).
  bool LoadClient(int64_t client);
  // Leaves client mode: its lines and invoice list go.
  void CloseClient();
  void ListInvoices(int64_t client);
  void CloseInvoices();
  void ClearLines();
  void InvoiceAmountChanged(store::Field& f);
  void SetClass(journal::TJrnlEnum c);
  void FillAddress(int64_t payer);
  void AfterLoad(int64_t h);
  void ReadyToCommit(bool& cancel, int64_t h);
  void Saved();
  void DeleteSideRows(int64_t h);
  void SetQuiet(store::Dataset& ds, const std::string& field, const Value& v);
  void SetGiftReadOnly(bool readOnly);
  bool IsLineAccount(int64_t account);
  bool IsClientName(int64_t name);
  bool Loading();

  store::MemTable header_{"mdControl"};
  store::MemTable lines_{"mdDetail"};
  store::MemTable invoices_{"mdInvoices"};
  store::MemTable undeposited_{"UndepositedAccounts"};
  store::MemTable lineAccounts_{"LineAccounts"};
  store::MemTable payers_{"Payers"};
  store::MemTable clients_{"Clients"};
  std::array<int64_t, 4> clientAccounts_{};
  Date nextDate_;
  std::string storedAddress_;
  bool addressChanged_ = false;
  bool writeAddress_ = false;
  bool loading_ = false;
  bool nameBusy_ = false;
  bool applying_ = false;
  int64_t pendingSaved_ = 0;
  int64_t lastSaved_ = 0;
  std::string lastSavedReference_;
};

}  // namespace mb::entry
