// TdmVendorInvoices: the data module of the "Vendor Invoices" screen, where a bill received
// from a vendor is entered.
//
// A bill credits its payables account (the header's control account) and debits the
// account of each line, every row carrying the vendor and the vendor's invoice number. What
// the module adds to the entry base:
//   - the payables account: choosing another one filters the vendors to those using it,
//     makes it the account the screen navigates by, and clears the vendor and address;
//   - the vendor: an inactive one is refused and cleared; choosing one takes its terms;
//     leaving the field puts its default account on the current line and its address on
//     the header;
//   - terms and due date: every change of the terms or the bill date sets the due date to
//     the date plus the terms' days to net (calendar days); the user may type over it;
//   - the BillInfo_V1 row (due date, terms, memo), written inside the save's write scope and
//     deleted in the same write scope as the bill's rows;
//   - the invoice-number question: a number already used for this vendor asks before saving;
//   - payments: a bill that a check pays (a journal row with FKey_Trans = the bill and an
//     amount other than 0) is neither saved again nor deleted; a voided check (its rows kept
//     with amount 0) no longer holds the bill;
//   - the address: an address typed over the vendor's is written to the vendor's name row
//     only when the user answers Yes to the question asked before saving, and then inside
//     the bill's write scope; on No it stays on this bill's header while the bill is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "journal/entry/dm_ancestor.h"
#include "journal/posting.h"
#include "names/custom_name.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace bill_text {
inline constexpr std::string_view kCaption = "Vendor Invoices";
inline constexpr std::string_view kNoVendors = "You must create a vendor before using this module.";
inline constexpr std::string_view kInactiveVendor =
    "You have selected an inactive vendor. To activate this vendor go to vendor list.";
inline constexpr std::string_view kReuseReference =
    "The bill number you have selected has already been used for this vendor.  Are you \r\n"
    "sure you want to reuse this bill reference number?";
inline constexpr std::string_view kPaymentsMade =
    "There are payments against this bill.  \r\n"
    "You must delete those payments before you can modify this transaction.";
inline constexpr std::string_view kAddressChanged =
    "You have changed the address information.\r\n"
    "Do you want to change this information permanently?";
inline constexpr std::string_view kDeleteLine = "Delete this line item?";
// A line without an account would be a row posting to nothing.
inline constexpr std::string_view kLineWithoutAccount = "Line %d has no account.";
}  // namespace bill_text

// The captions of the fields a bill may not leave empty, in the screen's order.
namespace bill_required {
inline constexpr std::string_view kAmountDue = "Amount Due";
inline constexpr std::string_view kReference = "Reference";
inline constexpr std::string_view kDate = "Date";
inline constexpr std::string_view kVendor = "Vendor";
inline constexpr std::string_view kApAccount = "AP Account";
}  // namespace bill_required

class TdmVendorInvoices : public journal::TdmAncestor {
 public:
  explicit TdmVendorInvoices(company::CompanyServices& services);
  ~TdmVendorInvoices() override;

  // Header: hThisTransaction, hAccountsPayable, hVendor, DateOfTransaction, Reference,
  // AmountDue, hTerms, DateBillDue, Memo, Address.
  store::MemTable& mdControl() { return header_; }
  // Lines: hAccount, Amount, Description, hThisEntry and the calculated DisplayAccount.
  store::MemTable& mdDetail() { return lines_; }

  // --- Lists (LoadLookups fills them) -------------------------------------------------------
  // The payables control accounts (hAccount, AccountNumberName, AccountName, ...).
  store::MemTable& PayablesAccounts() { return payables_; }
  // The accounts a line may take: bank control, non-control, in-kind control and net-asset
  // accounts, active only.
  store::MemTable& Accounts() { return accounts_; }
  // The vendors using the header's payables account: hVendor, Name, Number, hAccount,
  // Inactive, VendorTerms, DefaultAccount, Address.
  store::MemTable& Vendors() { return vendors_; }
  // Every payment term ordered by TermType: hTerms, TermType, DaysToNet.
  store::MemTable& Terms() { return terms_; }
  void LoadLookups();

  // --- Opening ------------------------------------------------------------------------------
  // The opening rule: false (with its message) when no vendor uses a payables account. When
  // none uses the current one but some use another, that one becomes the current one.
  bool CheckVendorsExist();
  // Shows a stored bill, or a new one for 0.
  void OpenBill(int64_t hTransaction);

  // --- Entering, as the user does it ------------------------------------------------------
  void SetPayablesAccount(int64_t hAccount);
  // Chooses the vendor and runs what leaving the field runs; false when it was refused.
  bool SetVendor(int64_t hVendor);
  // What leaving the vendor field does: the default account to the current line, the
  // vendor's address to the header.
  void VendorLeft();
  // Sets a header field as the user types it (date, reference, memo, terms, due date).
  void SetHeaderValue(const std::string& field, const Value& v);
  // Leaving "Amount:": the whole amount goes to the current line (a first line is added).
  void SetAmountDue(Money amount);
  // The address box's text as the user typed it.
  void SetAddress(const std::string& address);
  // Appends a line with its account (the remainder fills it when no amount is given).
  void AddLine(int64_t account, std::optional<Money> amount, const std::string& description = {});
  // Asks, then deletes the current line; true when it went.
  bool DeleteLine();

  // The keys of a vendor (any payables account), an account a line may take and a payables
  // account, by their number or name as typed; 0 when none matches.
  int64_t FindVendor(const std::string& text);
  int64_t FindAccount(const std::string& text);
  int64_t FindPayablesAccount(const std::string& text);
  // The vendor's payables account (0 when unknown).
  int64_t VendorPayablesAccount(int64_t hVendor);

  // --- Commands -------------------------------------------------------------------------
  // Delete with the screen's refusals (closed period, cleared, payments); true when deleted.
  bool DeleteBill();
  // Before New, Next, Previous and OK: a paid bill, or one in the closed period, shown
  // unchanged is left without saving.
  void PrepareToLeave();
  // A check with an amount pays the bill (voided checks keep their rows with amount 0).
  bool HasPayments(int64_t hTransaction);

  // --- The hand-off of the vendor list -----------------------------------------------------
  // The vendor window opened by "Add/Edit Vendor" offers the vendor it saved here.
  names::NameHandOff& HandOff() { return handOff_; }
  // When the vendor list closes: the vendor saved last becomes the bill's vendor (its
  // default account and address come with it); false when none was saved.
  bool TakeHandOff();

  // --- State ---------------------------------------------------------------------------
  int64_t LastSaved() const { return lastSaved_; }
  Date DueDate() const { return header_.FieldByName("DateBillDue").AsDate(); }
  // The address was typed over the vendor's on this bill.
  bool AddressEdited() const { return addressEdited_; }
  // The stored address of a name (empty when none).
  std::string NameAddress(int64_t hName);
  // Fired with the handle after every successful save.
  std::function<void(int64_t)> OnBillSaved;

  // Rows for printing the shown bill: Account, Description, Debit, Credit.
  std::shared_ptr<store::MemTable> PrintRows();

  // Base overrides.
  bool CanSave(bool isExisting) override;
  // "Cost &Allocations": the header's amount spread over a point-of-entry set.
  void StartPointOfEntryAllocation() override;
  bool OffersPointOfEntryAllocation() const override;

 private:
  void DefineFields();
  void BindEngine();
  void PayablesChanged(store::Field& f);
  void VendorChanged(store::Field& f);
  void RecomputeDueDate();
  void FilterVendors();
  void AfterLoad(int64_t h);
  void ReadyToCommit(int64_t h);
  void Saved();
  bool CheckRequired();
  void SetQuiet(store::Dataset& ds, const std::string& field, const Value& v);
  bool VendorRow(int64_t hVendor);
  void LoadVendors();

  store::MemTable header_{"Control"};
  store::MemTable lines_{"Detail"};
  store::MemTable payables_{"PayablesAccounts"};
  store::MemTable accounts_{"Accounts"};
  store::MemTable vendors_{"Vendors"};
  store::MemTable allVendors_{"AllVendors"};
  store::MemTable terms_{"Terms"};
  names::NameHandOff handOff_;
  bool loading_ = false;
  bool addressEdited_ = false;
  bool writeAddress_ = false;
  int64_t pendingSaved_ = 0;
  int64_t lastSaved_ = 0;
  Date nextDate_;
};

// Importing open bills (an organisation moving its payables in): comma-separated values with
// a header row naming the columns, in any order, case ignored:
//   vendor, invoice, date, account, amount      required
//   due-date, terms, ap-account, memo, description
// Each row is one line of a bill; rows of the same vendor and invoice are the lines of one
// bill and must agree on its date, due date, terms, payables account and memo. The vendor is
// given by number or name, accounts by their shown or stored number, terms by label or id
// (default: the vendor's), the payables account defaults to the vendor's. A due date given
// wins over the one the terms give. The whole file is checked first, every problem named
// with its line and column; only a file without problems is written, every bill in one
// write scope.
struct BillsImportResult {
  struct Saved {
    int64_t hTransaction = 0;
    std::string vendor, invoice;
    Date due;
  };
  std::vector<Saved> bills;
  std::vector<journal::PostProblem> problems;  // when not empty, nothing was stored
};

BillsImportResult ImportBills(TdmVendorInvoices& dm, std::string_view text);

}  // namespace mb::entry
