// TdmRevenueJournal: the data module of the "Revenue Journal" screen (client billing).
//
// An invoice bills one client: the header's receivable control account is debited with the
// amount due and each line credits its revenue (or other) account. Beside the journal rows
// the invoice keeps one RevenueInfo row (memo, terms, due date), written inside the save.
//
// What the module adds to the entry base:
//   - the clients offered are those holding the chosen receivable account in one of their
//     four receivable slots; changing the account re-filters them and empties the client;
//   - an inactive client is refused; a chosen client brings its terms, its default account
//     (to the current line) and its address;
//   - the due date follows the date and the terms (date + days to net);
//   - the amount due goes whole into the current line; choosing a line's account fills the
//     undistributed remainder;
//   - reusing a reference for the same client asks first;
//   - an invoice with payments against it is never saved again with changes, nor deleted;
//   - an address edited on the invoice is written to the client's name row only when the
//     user says so; otherwise it stays on this invoice alone;
//   - the client just saved in the client list (the hand-off) becomes the invoice's client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/entry/dm_ancestor.h"
#include "names/custom_name.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace billing_text {
inline constexpr std::string_view kCaption = "Revenue Journal";
inline constexpr std::string_view kNoClients = "You must create a client before using this module.";
inline constexpr std::string_view kInactiveClient =
    "You have selected an inactive client. To activate this client go to client list.";
inline constexpr std::string_view kDeleteLine = "Delete this revenue line?";
inline constexpr std::string_view kReuseReference =
    "The reference number you have selected has already been used for this client.  Are you "
    "\r\nsure you want to reuse this reference number?";
inline constexpr std::string_view kPaymentsReceived =
    "You have received payments against this invoice.\r\nYou must first delete the payments "
    "before modifying the invoice.";
inline constexpr std::string_view kAddressChanged =
    "You have changed the address information.\r\nDo you want to change this information "
    "permanently?";
inline constexpr std::string_view kLineWithoutAccount = "Line %d has no account.";
}  // namespace billing_text

// One client as the billing screen needs it.
struct BillingClient {
  int64_t key = 0;
  std::string number;
  std::string name;
  std::string address;
  int64_t defaultAccount = 0;
  int64_t terms = 0;
  bool inactive = false;
  int64_t accounts[4] = {0, 0, 0, 0};  // Reg, Med, Cust, Edu
  bool Holds(int64_t account) const {
    for (int64_t a : accounts)
      if (a > 0 && a == account) return true;
    return false;
  }
};

// An invoice (or a client's opening balance, or an unapplied credit) with what was billed
// and received on it, as a client's open items are worked out.
struct InvoiceBalance {
  int64_t transaction = 0;  // the key: the invoice's transaction
  int64_t client = 0;
  int64_t account = 0;  // the receivable account billed
  std::string reference;
  Date date;
  Date dateDue;
  Money invoiced;
  Money received;
  Money Balance() const { return invoiced - received; }
  bool Open() const { return Balance().Abs().Raw() > 10; }  // above 0.001
};

// Every billed item of a client with its payments, settled ones too, as ReadOpenInvoices
// (entry/open_invoices.h) works them out; `cutOff` is a transaction left out (the receipt
// being edited). Rows crediting an undeposited-funds account (the deposits) take no part
// and fund-balancing rows carry no name; rows dated on or before the beginning-balances
// date count only when they are a client opening balance.
std::vector<InvoiceBalance> ClientInvoiceBalances(company::CompanyServices& services,
                                                  int64_t client, int64_t cutOff = 0);

class TdmRevenueJournal : public journal::TdmAncestor {
 public:
  explicit TdmRevenueJournal(company::CompanyServices& services);
  ~TdmRevenueJournal() override;

  store::MemTable& mdControl() { return header_; }
  store::MemTable& mdDistribution() { return lines_; }
  // The receivable control accounts (hAccount, AccountNumberName, AccountName, ...).
  store::MemTable& ReceivableAccounts() { return arAccounts_; }
  // The accounts a line may credit: bank control, non-control and in-kind control.
  store::MemTable& Accounts() { return accounts_; }
  // The clients holding the chosen receivable account: hClient, Number, Name, Inactive.
  store::MemTable& Clients() { return clients_; }
  // Every term: Pkey_ID, TermType, DaysToNet, ordered by TermType.
  store::MemTable& Terms() { return terms_; }

  // Reads the lists again (after the client list changed a client, for one).
  void LoadLookups();
  bool HasClients() const { return !allClients_.empty(); }
  const BillingClient* Client(int64_t key) const;
  // Every client's key, ordered by name.
  std::vector<int64_t> ClientKeys() const {
    std::vector<int64_t> keys;
    for (const BillingClient& c : allClients_) keys.push_back(c.key);
    return keys;
  }
  // Lookups by the shown or stored number (accounts), by number or name (clients, case
  // ignored), by label or id (terms); 0 when none.
  int64_t FindAccount(const std::string& text);
  int64_t FindReceivableAccount(const std::string& text);
  int64_t FindClient(const std::string& text) const;
  int64_t FindTerms(const std::string& text) const;

  // Opening the screen: false (with its message) when no client exists or too many months
  // are open; otherwise the invoice (0: a new one) is shown.
  bool Open(int64_t hTransaction);

  // --- Entering ------------------------------------------------------------------------
  // Sets a header field as the user would (the field's rules run).
  void SetHeaderValue(const std::string& field, const Value& v);
  void AddLine(int64_t account, Money amount, const std::string& description = {});
  void SetLineAccount(int64_t account);
  void SetLineAmount(Money amount);
  // Asks, then deletes the current line; true when it went.
  bool DeleteLine();
  // The client just saved in the client list becomes the invoice's client (with its
  // address); a client not holding the chosen receivable account brings its own first one.
  bool TakeHandOff(names::NameHandOff& handOff);

  // --- Commands ------------------------------------------------------------------------
  // Before OK: false (with the message) while the invoice lies in a closed period.
  bool CheckCanSave();
  // Delete with the closed-period and cleared refusals first; true when deleted.
  bool DeleteInvoice();
  // Shows a stored invoice or (0) a new one.
  void OpenTransaction(int64_t hTransaction);

  int64_t LastSaved() const { return lastSaved_; }
  Date LastSavedDueDate() const { return lastDueDate_; }
  // The stored invoice has payments made from it.
  bool HasPayments(int64_t hTransaction);
  // Rows for printing the shown invoice: Account, Description, Debit, Credit.
  std::shared_ptr<store::MemTable> PrintRows();

  // Base overrides.
  bool CanSave(bool isExisting) override;
  // "Cost &Allocations": the header's amount spread over a point-of-entry set.
  void StartPointOfEntryAllocation() override;
  bool OffersPointOfEntryAllocation() const override;

 private:
  void DefineFields();
  void BindEngine();
  void ReceivableAccountChanged(store::Field& f);
  void ClientChanged(store::Field& f);
  void AddressChanged(store::Field& f);
  void AmountDueChanged(store::Field& f);
  void UpdateDueDate();
  void FilterClients();
  void AfterLoad(int64_t h);
  void ReadyToCommit(int64_t h);
  void Saved();
  bool Loading();
  void SetQuiet(store::Dataset& ds, const std::string& field, const Value& v);

  store::MemTable header_{"mdControl"};
  store::MemTable lines_{"mdDistribution"};
  store::MemTable arAccounts_{"ReceivableAccounts"};
  store::MemTable accounts_{"Accounts"};
  store::MemTable clients_{"Clients"};
  store::MemTable terms_{"Terms"};
  std::vector<BillingClient> allClients_;
  int64_t filteredFor_ = -1;
  Date nextDate_;
  int64_t pendingSaved_ = 0;
  int64_t lastSaved_ = 0;
  Date lastDueDate_;
  bool quiet_ = false;  // the module itself is setting fields
  // The invoice itself was changed since it was shown (an address kept on this invoice
  // alone is no change of the invoice).
  bool edited_ = false;
  int headerObserver_ = 0;
  int linesObserver_ = 0;
};

}  // namespace mb::entry
