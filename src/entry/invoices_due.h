// TdmInvoicesDue: the open bills of one vendor or of all vendors, computed from the journal,
// with an amount to pay per bill.
//
// There is no table of payments: a bill is the set of rows of a vendor's transaction that
// credit the vendor's payables account, and a payment is a row whose FKey_Trans names the
// bill. Build reads the vendor rows of the journal once, ordered by FKey_Trans and then
// Key_Transaction, and accumulates them per key in memory:
//   1. a row crediting the name's payables account adds its amount to the bill of its own
//      transaction;
//   2. another row with a credit account is a payment: it takes its amount off the bill its
//      FKey_Trans names;
//   3. a row without a credit account takes its amount off a "bill" of its own transaction
//      (such a bill shows a negative balance).
// Every key whose balance is not zero becomes a row of Bills(), sorted by due date. The due
// date comes from the bill's BillInfo_V1 row, else the beginning-balances date (opening
// balances have no bill row).
//
// Editing the amount to pay of a row (typing it, SetAmount, or the pay-in-full mark) caps it
// at the balance and hands a TPaymentChange to OnPaymentChange (the check module turns it
// into check lines) and then to OnChanged (the pay-bills window refreshes its totals).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/money.h"
#include "store/mem_table.h"

namespace mb::entry {

namespace invoices_due_text {
inline constexpr std::string_view kLoading = "Loading";
inline constexpr std::string_view kWorking = "Working...";
inline constexpr std::string_view kNoBills = "There are no bills to pay.";
inline constexpr std::string_view kDescription = "Inv Pmt Ref: %s";
inline constexpr std::string_view kReportTitle = "Vendor Invoices To Be Paid";
// The pay-in-full mark as the grid's check-mark font draws it.
inline constexpr std::string_view kCheckMark = "a";
}  // namespace invoices_due_text

// One change of an amount to pay: what the check module needs to adjust its lines.
struct TPaymentChange {
  Money oldAmount;
  Money newAmount;
  int64_t hSourceTransaction = 0;  // the bill
  int64_t hSourceEntry = 0;
  int64_t hVendor = 0;
  int64_t hDebit = 0;  // the bill's payables account
};

// One key's accumulation while the list is built.
struct TPaymentRecord {
  int64_t key = 0;  // the bill's transaction
  int64_t hDebit = 0;
  Money invoiceAmount;
  Money balance;
  std::string reference;
  int64_t hName = 0;
  int64_t hAccount = 0;
};

// The records in order of creation, with the lookup that the journal's order makes cheap:
// a key larger than every key seen is new; otherwise the last record found and the one after
// it are tried before a search.
class TPaymentRecordList {
 public:
  // The record of the key, created from the first row when new (`created` tells).
  TPaymentRecord& FindOrAdd(int64_t key, bool& created);
  const std::vector<TPaymentRecord>& Records() const { return records_; }
  void Clear();

 private:
  std::vector<TPaymentRecord> records_;
  std::vector<int64_t> sortedKeys_;  // kept only once keys arrive out of order
  int64_t largestKey_ = 0;
  size_t last_ = 0;
};

struct InvoiceTotals {
  Money balance;  // sum of BalanceDue
  Money toPay;    // sum of Amount
};

class TdmInvoicesDue {
 public:
  explicit TdmInvoicesDue(company::CompanyServices& services);
  TdmInvoicesDue(const TdmInvoicesDue&) = delete;
  TdmInvoicesDue& operator=(const TdmInvoicesDue&) = delete;

  // The list: hSourceTransaction, InvoiceNumber, AmountOfInvoice, BalanceDue, DateDue,
  // hVendor, VendorName, Number, hDebit, Amount (editable), OldAmount, PayAll,
  // hThisTransaction, hThisEntry, hSourceEntry, and the calculated Description and
  // CheckMark. Only Amount and PayAll may be edited; rows are never added or deleted by the
  // user.
  store::MemTable& Bills() { return bills_; }

  // Fills the list for one vendor (0: every vendor), leaving out the rows of the cut-off
  // transaction (0: none). True when the list is not empty; an empty list is closed.
  bool Build(int64_t hVendor, int64_t hCutOff);
  void Close();
  bool IsOpen() { return bills_.Active(); }

  // Shows only bills due on or before the date (an empty date shows all), and only one
  // vendor's (0: all). Amounts already marked stay.
  void SetDueByFilter(Date dueBy);
  void SetVendorFilter(int64_t hVendor);
  Date DueByFilter() const { return dueBy_; }
  int64_t VendorFilter() const { return vendorFilter_; }

  // Empties every amount to pay without reporting changes (a voided check pays nothing).
  void ClearAmounts();
  // Pay in full on the current row, or on every shown row (Select All / Clear All).
  void TogglePayAll();
  void SetPayAll(bool on);
  // The amount to pay of the current row, capped at its balance.
  void SetAmount(Money amount);
  // Puts an amount to pay on a row without reporting it (a loaded check's own payments).
  void PresetAmount(int64_t hBill, Money amount);
  // Moves to the row of a bill; false when it is not listed.
  bool LocateBill(int64_t hBill);
  // Moves to the row of a vendor's invoice number (case ignored); false when none.
  bool LocateInvoice(int64_t hVendor, std::string_view invoiceNumber);

  InvoiceTotals Totals();
  // Sorts on a field of the list; a repeated field reverses.
  void Sort(const std::string& field, bool descending);

  // The rows the report "Vendor Invoices To Be Paid" prints: DateDue, InvoiceNumber,
  // AmountOfInvoice, BalanceDue, VendorName, Number, Amount (the shown rows, in their order).
  std::shared_ptr<store::MemTable> PrintRows();

  // Fired for every change of an amount to pay, first to the check module, then to the
  // window.
  std::function<void(const TPaymentChange&)> OnPaymentChange;
  std::function<void(const TPaymentChange&)> OnChanged;

  // The number of journal rows the last Build read.
  int64_t RowsRead() const { return rowsRead_; }

 private:
  void DefineFields();
  void AmountChanged(store::Field& f);
  void Report(const TPaymentChange& change);
  void ApplyFilter();
  void LockColumns(bool locked);

  company::CompanyServices& services_;
  store::MemTable bills_{"InvoicesDue"};
  TPaymentRecordList records_;
  Date dueBy_;
  int64_t vendorFilter_ = 0;
  int64_t rowsRead_ = 0;
  bool quiet_ = false;  // amounts set without reporting
};

}  // namespace mb::entry
