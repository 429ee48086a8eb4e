// TdmWriteChecks: the data module of the "Cash Disbursements" screen (TfrmWriteChecks) and,
// in its pay-bills mode, of the "Pay Bills" screen (TfrmPayBills).
//
// A check is a header row (bank, payee, date, number, amount, memo, address) and its lines:
// distribution lines debiting expense or other accounts, or, for a vendor, one line per bill
// paid, debiting the bill's payables account with FKey_Trans / Fkey_Journal naming the bill.
// The bank is credited on every row; a check "to be printed" credits the placeholder account
// 909999999 and has no number until it is printed.
//
// What the module adds to the entry base:
//   - check numbers: a new check offers the bank's next number (1 for a bank without one);
//     saving a check whose number is digits only sets the next number to it plus one; a
//     number with a letter and a check to be printed leave it alone;
//   - the payee and vendor fields move together; an inactive vendor is refused; a vendor
//     lists its open bills (TdmInvoicesDue) and gives the check its check memo;
//   - amounts to pay on the bills become the check's lines (PaymentChanged), capped at the
//     bill's balance;
//   - voiding: amounts 0, no link to the bills, class 801999, saved like any check;
//   - the address: a changed address is written to the payee's name row only when the user
//     answers Yes at saving; otherwise it stays with this check alone (qxCheckInfo_V1);
//   - pay-bills mode: one to-be-printed check per vendor built from the amounts marked in the
//     list, all saved in one write scope.
//
// Lines belong to the header whose payee they carry: the lines dataset is filtered to the
// current header's hPayee, so in pay-bills mode each header sees only its own lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/invoices_due.h"
#include "journal/entry/dm_ancestor.h"
#include "names/custom_name.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace check_text {
inline constexpr std::string_view kCaption = "Cash Disbursements";
inline constexpr std::string_view kPayBillsCaption = "Pay Bills";
inline constexpr std::string_view kVoidLabel = "VOID";
inline constexpr std::string_view kToBePrintedReference = "<To Be Printed>";
inline constexpr std::string_view kInactiveVendor =
    "You have selected an inactive vendor. To activate this vendor go to vendor list.";
inline constexpr std::string_view kChangeVendor =
    "This check has been used to pay some bills.  Changing the vendor will \r\n"
    "cause these bills to become unpaid.  Do you wish to proceed?";
inline constexpr std::string_view kDeleteLine = "Delete this cash disbursement line item?";
inline constexpr std::string_view kReuseNumber =
    "The check number you have selected has already been used.  Are you \r\n"
    "sure you want to reuse this check number?";
inline constexpr std::string_view kAddressChanged =
    "You have changed the address information.\r\n"
    "Do you want to change this information permanently?";
inline constexpr std::string_view kConfirmVoid = "Are you sure you want to void this check?";
inline constexpr std::string_view kPayTheseBills = "Pay these bills?";
inline constexpr std::string_view kAllocateBillCheck =
    "This check pays the vendor's bills and takes its lines from them; point of entry "
    "allocations distribute checks to accounts only.";
// The validation of the engine's OnValidate event (kept with the module, not run at saving).
inline constexpr std::string_view kNoBank = "Must have a bank account";
inline constexpr std::string_view kNoPayee = "Must have a payee";
inline constexpr std::string_view kNotInBalance = "Check is not in balance";
inline constexpr std::string_view kZeroAmount = "Amount is zero";
inline constexpr std::string_view kNoJournalClass =
    "Program error: Journal Class must be assigned prior to post";
inline constexpr std::string_view kInvalid = "Error.  Check is invalid";
// Captions of the required fields, as the form and the command line name them.
inline constexpr std::string_view kFieldBank = "Cash Account";
inline constexpr std::string_view kFieldDate = "Date";
inline constexpr std::string_view kFieldReference = "Ref No";
inline constexpr std::string_view kFieldPayee = "Payee";
inline constexpr std::string_view kFieldAmount = "Amount";
}  // namespace check_text

class TdmWriteChecks : public journal::TdmAncestor {
 public:
  enum class Mode { Checks, PayBills };

  explicit TdmWriteChecks(company::CompanyServices& services, Mode mode = Mode::Checks);
  ~TdmWriteChecks() override;

  Mode GetMode() const { return mode_; }

  // --- Datasets ----------------------------------------------------------------------------
  // Header: hBank, hVendor, hPayee, Reference, Amount, DateOfTransaction, Memo, Address,
  // hSourceEntry, hSourceTransaction, hThisEntry, hThisTransaction, and the calculated
  // PayeeName and VendorNumber.
  store::MemTable& mdHeader() { return header_; }
  // Lines: hDebit, Amount, Description, hPayee, hSourceTransaction, hSourceEntry,
  // hThisEntry, hThisTransaction and the calculated DisplayAccount.
  store::MemTable& mdLines() { return lines_; }
  // The open bills of the check's vendor, or of every vendor in pay-bills mode.
  TdmInvoicesDue& InvoicesDue() { return *invoicesDue_; }

  // --- Lookups (filled by LoadLookups) ---------------------------------------------------
  // Bank accounts (the bank control accounts): hAccount, AccountNumber, AccountName,
  // AccountNumberName.
  store::MemTable& BankAccounts() { return banks_; }
  // Distribution accounts (bank control, non-control, in-kind control, net assets): the same
  // fields.
  store::MemTable& DistributionAccounts() { return distribution_; }
  // Payees (names of types other, vendor, client and employee) by name: hName, Name,
  // Number, NameType, TypeLabel.
  store::MemTable& Payees() { return payees_; }
  // Vendors by number: hName, Number, Name, Inactive.
  store::MemTable& VendorNumbers() { return vendors_; }
  void LoadLookups();
  // The company has vendors ("Vendor No." is hidden otherwise).
  bool HasVendors();
  // Handles by shown or stored account number, name or vendor number; 0 when none.
  int64_t FindBank(std::string_view number);
  int64_t FindDistributionAccount(std::string_view number);
  int64_t FindPayee(std::string_view name);
  int64_t FindVendorByNumber(std::string_view number);
  // A vendor by number or name (case ignored); 0 when none.
  int64_t FindVendor(std::string_view numberOrName);
  // The stored check with this number on the bank (the newest when the number was reused);
  // 0 when none.
  int64_t FindCheck(int64_t hBank, const std::string& number);

  // --- Opening and navigation -----------------------------------------------------------
  // Runs the open-period check for today (false: the window closes), then shows the check
  // (0: a new one).
  bool Open(int64_t hTransaction = 0);
  void ShowTransaction(int64_t hTransaction) override;

  // --- Header fields, as the user sets them -------------------------------------------------
  void SetBank(int64_t hBank);
  // "To be printed": on sets the bank to 909999999 and clears the number, off restores them.
  // False when the check's date is in a closed period (the box is locked).
  bool SetToBePrinted(bool on);
  bool ToBePrinted() const;
  // The box cannot change: the check is dated on or before the books-closed date.
  bool ToBePrintedLocked() const;
  void SetDate(Date d);
  void SetReference(const std::string& reference);
  void SetAmount(Money amount);
  void SetMemo(const std::string& memo);
  // The address typed into the box; marks the address changed when it differs.
  void SetAddress(const std::string& address);
  bool AddressChanged() const { return addressChanged_; }
  // The payee or the vendor chosen (0 empties both); false when refused (inactive vendor) or
  // when the user declined the vendor-change question.
  bool SetPayee(int64_t hName);
  bool SetVendor(int64_t hVendor);
  // A payee typed that is not in the names: offered to the name-update module as an other
  // name. True when it was added and chosen; false on Cancel (nothing changes).
  bool AddTypedPayee(const std::string& name);

  // --- Lines --------------------------------------------------------------------------------
  // A distribution line: its account fills it with the undistributed remainder when no
  // amount is given.
  void AddLine(int64_t hAccount, std::optional<Money> amount = std::nullopt,
               const std::string& description = {});
  void SetLineAccount(int64_t hAccount);
  void SetLineAmount(Money amount);
  void SetLineDescription(const std::string& description);
  // Deletes the current line (asks on a check without vendor); true when it went.
  bool DeleteLine();
  Money LinesTotal();

  // --- Bills --------------------------------------------------------------------------------
  // The amount to pay on a listed bill of the check's vendor (capped at its balance); false
  // when the bill is not listed.
  bool PayBill(int64_t hBill, Money amount);
  bool PayInvoice(std::string_view invoiceNumber, std::optional<Money> amount);
  // The callback of the bill list: turns a change of an amount to pay into lines (and, in
  // pay-bills mode, into the vendor's check).
  void PaymentChanged(const TPaymentChange& change);
  // The page the form shows: the bills of a vendor check, else the distribution.
  bool ShowsBills() const;

  // --- Commands -----------------------------------------------------------------------------
  // The first empty required field's caption ("" when none).
  std::string MissingRequiredField();
  // OK: saves when needed; true when nothing is left unsaved.
  bool Save();
  bool CanSave(bool isExisting) override;
  // "Cost &Allocations": the header's amount spread over a point-of-entry set.
  void StartPointOfEntryAllocation() override;
  bool OffersPointOfEntryAllocation() const override;
  // "Void Check": refusals, question, then the check is voided (saved by the next save).
  bool VoidCheck();
  bool IsVoided() const;
  // Delete with the check's refusals; true when it was deleted.
  bool DeleteCheck();
  // The header panel is read-only: a cleared check shows only its distribution for editing.
  bool HeaderReadOnly() const { return headerReadOnly_; }
  // The shown check lies in a closed period: New, Next, Previous, Print and OK refuse.
  bool RefuseInClosedPeriod();

  // --- Pay bills ----------------------------------------------------------------------------
  // Every header row takes the date.
  void SetAllDates(Date d);
  // Builds the list of every vendor's bills; false (with "There are no bills to pay.") when
  // none is open.
  bool OpenPayBills();
  // OK of the pay-bills screen: asks "Pay these bills?"; on Yes dates every check and saves
  // them all in one write scope. True when saved.
  bool PayBills(Date payDate);
  // Number of checks the marked amounts make.
  int CheckCount();

  // --- Add/Edit Vendor ------------------------------------------------------------------------
  // Given to the vendor list opened from the screen; TakeHandOff makes the vendor saved there
  // the check's vendor and payee and loads its address.
  names::NameHandOff& VendorHandOff() { return handOff_; }
  bool TakeHandOff();

  // --- State for the window ---------------------------------------------------------------------
  // Fired after the vendor, the page, the void state or the to-be-printed state changed.
  std::function<void()> OnStateChanged;
  // Fired after every save with the saved check.
  std::function<void(int64_t)> OnCheckSaved;
  int64_t LastSaved() const { return lastSaved_; }
  const std::string& LastSavedReference() const { return lastSavedReference_; }
  // Handles of the checks the last PayBills wrote.
  const std::vector<int64_t>& PaidChecks() const { return paidChecks_; }

  // Rows for printing the shown check: AccountNumber, AccountName, Description, Debit, Credit.
  std::shared_ptr<store::MemTable> PrintRows();

 private:
  void DefineFields();
  void BindEngine();
  void NewHeader(store::Dataset& d);
  void FilterLines();
  void PayeeChanged(int64_t hName, bool fromVendorField);
  void ApplyJournalClass();
  void AfterLoad(int64_t hTransaction);
  void ReadyToCommit(bool& cancel, int64_t hTransaction);
  void Saved(int64_t hTransaction);
  void DeleteSideRows(int64_t hTransaction);
  void FireState();
  void ForgetHandles();
  bool LocateHeaderOf(int64_t hVendor);
  // Removes the lines (only those paying bills when billsOnly), queueing stored ones.
  void RemoveLines(bool billsOnly);
  bool LinesPayBills();
  void RecalcVendorAmount();
  int64_t FirstBank();
  std::string NextCheckNumber(int64_t hBank);
  int64_t NameType(int64_t hName);
  std::string NameAddress(int64_t hName);
  std::string VendorCheckMemo(int64_t hVendor);

  Mode mode_;
  store::MemTable header_{"mdCheckHeader"};
  store::MemTable lines_{"mdCheckLines"};
  store::MemTable banks_{"BankAccounts"};
  store::MemTable distribution_{"DistributionAccounts"};
  store::MemTable payees_{"Payees"};
  store::MemTable vendors_{"VendorNumbers"};
  std::unique_ptr<TdmInvoicesDue> invoicesDue_;
  names::NameHandOff handOff_;
  bool handling_ = false;  // one of payee / vendor is being handled
  bool loading_ = false;
  bool addressChanged_ = false;
  std::optional<bool> addressDecision_;  // the answer to the address question
  bool toBePrinted_ = false;
  int64_t rememberedBank_ = 0;
  std::string rememberedReference_;
  std::string offeredReference_;
  int64_t currentPayee_ = 0;
  int64_t filterPayee_ = -1;
  bool voided_ = false;
  bool headerReadOnly_ = false;
  Date nextDate_;
  int64_t pendingSaved_ = 0;
  int64_t lastSaved_ = 0;
  std::string lastSavedReference_;
  std::vector<int64_t> paidChecks_;
  std::vector<int64_t> savedInRun_;
};

}  // namespace mb::entry
