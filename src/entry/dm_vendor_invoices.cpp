/*
 * Runs the entry screen's data for vendor bills and imports open bills from CSV text. A header
 * dataset holds one bill (payables account, vendor, date, reference, amount due, terms, due date,
 * memo, address) and a lines dataset holds its detail rows. Both are bound to a journal engine
 * that posts the payables account as the credit side. In-memory tables of payables accounts,
 * postable accounts, terms and vendors back the lookups, and the vendor picker is filtered to the
 * header's payables account. Field change handlers chain the edits: payables account clears the
 * vendor, vendor sets terms, and terms or date recompute the due date. On commit a BillInfo_V1 row
 * stores due date, memo and terms, and ImportBills checks every CSV row before saving all bills in
 * one write scope.
 */
#include "entry/dm_vendor_invoices.h"

#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "entry/entry_fields.h"
#include "journal/journal_import.h"
#include "journal/jrnl_class.h"
#include "names/name_lookups.h"
#include "names/name_types.h"
#include "names/update_name_info.h"
#include "store/query.h"

#include <array>
#include <map>

namespace mb::entry {

using journal::TJrnlEnum;
using store::FieldType;
namespace text = bill_text;

namespace {

// An empty date becomes a null Value, so the BillInfo_V1 column is written as null instead of an
// empty date.
Value DateOrNull(Date d) { return d.IsEmpty() ? Value() : Value(d); }

// An account of a list by its shown number, its stored number or its name (case ignored).
int64_t FindInListing(store::MemTable& list, const std::string& text) {
  // The text is matched three ways: as the shown number, as the stored number (the text after
  // StripHyphens), and as the name ignoring case. The first matching row wins.
  const std::string stored = accounts::StripHyphens(text);
  store::BookmarkKeeper keep(list);
  list.First();
  while (!list.Eof()) {
    if (list.FieldByName("AccountNumberStr").AsString() == text ||
        list.FieldByName("AccountNumber").AsString() == stored ||
        EqualsNoCase(list.FieldByName("AccountName").AsString(), text))
      return list.FieldByName("hAccount").AsInteger();
    list.Next();
  }
  // 0 means no row matched; callers treat 0 as "not found".
  return 0;
}

}  // namespace

// Fields are defined before the engine is bound and the datasets opened. Lookups are loaded before
// the first payables account is read, because LoadLookups is what fills payables_.
TdmVendorInvoices::TdmVendorInvoices(company::CompanyServices& services) : TdmAncestor(services) {
  DefineFields();
  BindEngine();
  header_.Open();
  lines_.Open();
  LoadLookups();
  // The first payables account of the list is where the screen starts.
  payables_.First();
  // With no payables account in the list, the control account is left as it was.
  if (!payables_.Eof()) SetControlAccount(payables_.FieldByName("hAccount").AsInteger());
}

TdmVendorInvoices::~TdmVendorInvoices() = default;

// Besides the fields, this wires the handlers that keep vendor, terms, due date and lines in step.
// Every handler returns early while loading_ is held or the engine is loading, so values set by
// code or by a load don't cascade.
void TdmVendorInvoices::DefineFields() {
  header_.AddField("hThisTransaction", FieldType::Integer);
  header_.AddField("hAccountsPayable", FieldType::Integer);
  header_.AddField("hVendor", FieldType::Integer);
  header_.AddField("DateOfTransaction", FieldType::Date);
  // The length 15 matches the limit ImportBills checks on the invoice column, which is written to
  // this field.
  header_.AddField("Reference", FieldType::Text, 15);
  header_.AddField("AmountDue", FieldType::Money);
  header_.AddField("hTerms", FieldType::Integer);
  header_.AddField("DateBillDue", FieldType::Date);
  header_.AddField("Memo", FieldType::Memo);
  header_.AddField("Address", FieldType::Memo);

  lines_.AddField("hAccount", FieldType::Integer);
  lines_.AddField("Amount", FieldType::Money);
  // The length 50 matches the limit ImportBills checks on the description column.
  lines_.AddField("Description", FieldType::Text, 50);
  lines_.AddField("hThisEntry", FieldType::Integer);
  // DisplayAccount is calculated from hAccount on each calc pass by AccountNames, so it is never
  // stored.
  lines_.AddCalculatedField({"DisplayAccount", FieldType::Text, 200});
  AccountNames().Initialize(lines_, "DisplayAccount", "hAccount");
  lines_.OnCalcFields = [this](store::Dataset&) { AccountNames().UpdateDisplay(); };

  // loading_ is held so the defaults set below don't run the field handlers. During an engine load
  // only the zeroed fields are set; the rest come from the loaded transaction.
  header_.OnNewRecord = [this](store::Dataset& d) {
    Hold quiet(loading_, true);
    d.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    d.FieldByName("AmountDue").Set(Value(Money()));
    d.FieldByName("hTerms").Set(Value(int64_t{0}));
    if (ModifiedTest().EngineLoading()) return;
    d.FieldByName("hAccountsPayable").Set(Value(CurrentControlAccount()));
    d.FieldByName("hVendor").Set(Value(int64_t{0}));
    // nextDate_ is set by Saved to the last saved bill's date, so consecutive new bills keep that
    // date; before any save, DefaultDate is used.
    d.FieldByName("DateOfTransaction").Set(Value(nextDate_.IsEmpty() ? DefaultDate() : nextDate_));
    addressEdited_ = false;
    writeAddress_ = false;
    // The vendor picker is refiltered for the payables account just set.
    FilterVendors();
  };
  lines_.OnNewRecord = [this](store::Dataset& d) {
    Hold quiet(loading_, true);
    d.FieldByName("hAccount").Set(Value(int64_t{0}));
    d.FieldByName("hThisEntry").Set(Value(int64_t{0}));
    d.FieldByName("Amount").Set(Value(Money()));
  };

  header_.FieldByName("hAccountsPayable").OnChange = [this](store::Field& f) {
    PayablesChanged(f);
  };
  header_.FieldByName("hVendor").OnChange = [this](store::Field& f) { VendorChanged(f); };
  // The date is validated and the due date recomputed only when Interactive is true; otherwise a
  // date set by code leaves the due date as it is.
  header_.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) {
    if (loading_ || !Interactive || ModifiedTest().EngineLoading()) return;
    ValidateTransactionDate(f);
    RecomputeDueDate();
  };
  header_.FieldByName("hTerms").OnChange = [this](store::Field&) {
    if (loading_ || ModifiedTest().EngineLoading()) return;
    RecomputeDueDate();
  };
  // addressEdited_ marks a user edit; CanSave uses it to decide whether to offer writing the
  // address back to the vendor.
  header_.FieldByName("Address").OnChange = [this](store::Field&) {
    if (loading_ || ModifiedTest().EngineLoading()) return;
    addressEdited_ = true;
  };
  // Choosing a line's account fills its Amount through FillRemainder against the header amount,
  // only on interactive, non-loading changes.
  lines_.FieldByName("hAccount").OnChange = [this](store::Field&) {
    if (!Interactive || loading_ || ModifiedTest().EngineLoading()) return;
    FillRemainder(lines_.FieldByName("Amount"), HeaderAmount());
  };
}

// Tells the engine which dataset and field plays each journal role; the names must match the
// fields added in DefineFields.
void TdmVendorInvoices::BindEngine() {
  auto& e = SrcJrnl();
  e.DataSets.Control = &header_;
  e.DataSets.Detail = &lines_;
  e.ControlFields.AccountNumber = "hAccountsPayable";
  // The payables account is the credit side, so the lines are the debits.
  e.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
  e.ControlFields.hName = "hVendor";
  e.ControlFields.Amount = "AmountDue";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Memo = "Memo";
  e.ControlFields.Reference = "Reference";
  e.DetailFields.AccountNumber = "hAccount";
  e.DetailFields.Amount = "Amount";
  e.DetailFields.Description = "Description";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
  e.SetAllowAddNew(true);
  SetJournalClass(TJrnlEnum::jeAPBILL);

  e.AfterLoadTransaction = [this](int64_t h) { AfterLoad(h); };
  // ReadyToCommit writes the BillInfo_V1 row inside the engine's commit and may throw. cancel is
  // always cleared here, so an error, not cancel, stops the save.
  e.OnReadyToCommit = [this](bool& cancel, int64_t h) {
    ReadyToCommit(h);
    cancel = false;
  };
  // A bill made from another transaction is saved; one a check pays is not (a voided check
  // keeps its rows with amount 0 and pays nothing).
  e.OnSaveFail = [this](bool& cont, int64_t h, int64_t /*back*/, int64_t forward) {
    // Saving continues when the bill has no forward link or nothing pays it; a bill linked to a
    // nonzero payment is refused with a message.
    cont = forward == 0 || !HasPayments(h);
    if (!cont) ShowInfo(text::kPaymentsMade);
  };
  e.OnDeleteFail = [this](bool& deleteAnyway, int64_t h, int64_t /*back*/, int64_t forward,
                          journal::TFailureType type) {
    // Only linked-transaction failures are decided here; other failure types leave deleteAnyway as
    // the engine passed it.
    if (type != journal::TFailureType::ftLinked) return;
    deleteAnyway = forward == 0 || !HasPayments(h);
    if (!deleteAnyway) ShowInfo(journal::entry_text::kLinked);
  };
  e.AfterDeleteTransaction = [this](int64_t h) {
    // Nested in the write scope of DeleteBill: the row goes with the bill or not at all.
    store::WriteScope scope(Books());
    Books().Execute("DELETE FROM \"BillInfo_V1\" WHERE \"hThisTransaction\" = :h",
                    {{"h", Value(h)}});
    scope.Commit();
  };
  // Saved runs after the engine reports the transaction saved; it reads pendingSaved_, which only
  // ReadyToCommit sets.
  OnTransactionSaved = [this](int64_t) { Saved(); };
}

// --- Lists ------------------------------------------------------------------------------------

void TdmVendorInvoices::LoadLookups() {
  // Fills one account table through the listing. DefineTarget runs only while the table has no
  // fields, so reloading reuses the structure.
  auto listing = [this](store::MemTable& target, bool payables) {
    if (target.FieldCount() == 0) accounts::TqxAccountListing::DefineTarget(target);
    accounts::TqxAccountListing l(Services().ChartOfAccountsCache(), Books(),
                                  Services().Definitions());
    if (payables) {
      // The payables table holds payables control accounts only; the other table holds the bank,
      // non-control, in-kind and net-asset accounts that bill lines post to.
      l.IncludePayableControlAccounts = true;
    } else {
      l.IncludeBankControlAccounts = true;
      l.IncludeNonControlAccounts = true;
      l.IncludeInKindControlAccounts = true;
      l.IncludeNetAsset = true;
    }
    l.TargetMemoryData = &target;
    l.Refresh();
    target.First();
  };
  listing(payables_, true);
  listing(accounts_, false);

  if (terms_.FieldCount() == 0) {
    terms_.AddField("hTerms", FieldType::Integer);
    terms_.AddField("TermType", FieldType::Text, 40);
    terms_.AddField("DaysToNet", FieldType::Integer);
  }
  // The table is closed and reopened before the rows are appended, as LoadVendors does with its
  // tables.
  terms_.Close();
  terms_.Open();
  for (const auto& t : names::ListTerms(Books()))
    terms_.AppendRecord({Value(t.id), Value(t.termType), Value(t.daysToNet)});
  terms_.First();
  LoadVendors();
}

// Both tables receive the same rows. allVendors_ stays unfiltered for lookups by key, while
// vendors_ is filtered to the current payables account for the picker.
void TdmVendorInvoices::LoadVendors() {
  for (store::MemTable* t : {&allVendors_, &vendors_}) {
    if (t->FieldCount() == 0) {
      t->AddField("hVendor", FieldType::Integer);
      t->AddField("Name", FieldType::Text, 100);
      t->AddField("Number", FieldType::Text, 12);
      t->AddField("hAccount", FieldType::Integer);
      t->AddField("Inactive", FieldType::Boolean);
      t->AddField("VendorTerms", FieldType::Integer);
      t->AddField("DefaultAccount", FieldType::Integer);
      t->AddField("Address", FieldType::Memo);
    }
    // Filtering is switched off during the reload and switched back on by FilterVendors at the
    // end.
    t->SetFiltered(false);
    t->Close();
    t->Open();
  }
  store::Query q(Books(),
                 "SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Number\", v.\"FKey_AccountNumber_AP\", "
                 "v.\"Inactive\", v.\"VendorTerms\", n.\"DefaultAccount\", n.\"Address\" FROM "
                 "\"qxName_V1\" n JOIN \"qxVendor_V1\" v ON v.\"Fkey_Names\" = n.\"Pkey_Names\" "
                 "WHERE n.\"Fkey_NameType\" = :type ORDER BY n.\"Name\"");
  // Only names of the vendor name type are read, ordered by name.
  q.SetParam("type", Value(int64_t{names::kVendorName}));
  q.Open();
  while (!q.Eof()) {
    const std::vector<Value> row{Value(q.FieldByName("Pkey_Names").AsInteger()),
                                 Value(q.FieldByName("Name").AsString()),
                                 Value(q.FieldByName("Number").AsString()),
                                 Value(q.FieldByName("FKey_AccountNumber_AP").AsInteger()),
                                 Value(q.FieldByName("Inactive").AsBool()),
                                 Value(q.FieldByName("VendorTerms").AsInteger()),
                                 Value(q.FieldByName("DefaultAccount").AsInteger()),
                                 Value(q.FieldByName("Address").AsString())};
    allVendors_.AppendRecord(row);
    vendors_.AppendRecord(row);
    q.Next();
  }
  q.Close();
  allVendors_.First();
  // The filter takes the header's payables account when a header row exists, else
  // CurrentControlAccount. For example, a vendor whose hAccount is 12 shows only while that
  // account is 12.
  vendors_.SetFilter([this](store::Dataset& d) {
    const int64_t ap = header_.Active() && !header_.IsEmpty()
                           ? header_.FieldByName("hAccountsPayable").AsInteger()
                           : CurrentControlAccount();
    return d.FieldByName("hAccount").AsInteger() == ap;
  });
  FilterVendors();
}

void TdmVendorInvoices::FilterVendors() {
  // The call is a no-op until vendors_ has been opened by LoadVendors.
  if (!vendors_.Active()) return;
  vendors_.SetFiltered(true);
  vendors_.Refilter();
  vendors_.First();
}

// On true the allVendors_ cursor rests on the vendor's row, and callers read that row right after.
// Keys of 0 or below never match.
bool TdmVendorInvoices::VendorRow(int64_t hVendor) {
  return hVendor > 0 && allVendors_.Locate("hVendor", {Value(hVendor)});
}

int64_t TdmVendorInvoices::VendorPayablesAccount(int64_t hVendor) {
  return VendorRow(hVendor) ? allVendors_.FieldByName("hAccount").AsInteger() : 0;
}

// The match is the whole trimmed text, case ignored, and every Number is tried before any Name. A
// vendor numbered "100" therefore wins over another vendor named "100". The allVendors_ cursor is
// left moved.
int64_t TdmVendorInvoices::FindVendor(const std::string& text) {
  const std::string wanted = Trim(text);
  if (wanted.empty()) return 0;
  // A number first, then a name: numbers are what scripts and imports carry.
  for (const char* field : {"Number", "Name"}) {
    allVendors_.First();
    while (!allVendors_.Eof()) {
      if (EqualsNoCase(allVendors_.FieldByName(field).AsString(), wanted))
        return allVendors_.FieldByName("hVendor").AsInteger();
      allVendors_.Next();
    }
  }
  return 0;
}

int64_t TdmVendorInvoices::FindAccount(const std::string& text) {
  return FindInListing(accounts_, Trim(text));
}

int64_t TdmVendorInvoices::FindPayablesAccount(const std::string& text) {
  return FindInListing(payables_, Trim(text));
}

std::string TdmVendorInvoices::NameAddress(int64_t hName) {
  return Books()
      .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                   {{"h", Value(hName)}})
      .AsString();
}

// --- Opening ----------------------------------------------------------------------------------

bool TdmVendorInvoices::CheckVendorsExist() {
  // Returns true at once when a vendor uses the current control account. Otherwise it remembers
  // the first vendor whose account is in payables_ and switches to it; for example, current
  // account 5 with vendors only on 7 moves the screen to 7.
  const int64_t current = CurrentControlAccount();
  int64_t other = 0;
  allVendors_.First();
  while (!allVendors_.Eof()) {
    const int64_t ap = allVendors_.FieldByName("hAccount").AsInteger();
    // current > 0 keeps vendors with no payables account (0) from matching an unset control
    // account.
    if (ap == current && current > 0) return true;
    if (other == 0 && ap > 0 && payables_.Locate("hAccount", {Value(ap)})) other = ap;
    allVendors_.Next();
  }
  if (other == 0) {
    ShowInfo(text::kNoVendors);
    return false;
  }
  // Vendors exist, only on another payables account: the screen starts there.
  SetControlAccount(other);
  FilterVendors();
  return true;
}

// A key of 0 or below starts a new bill, and the engine's NewTransaction comes before
// ShowTransaction(0) and StartNewTransaction.
void TdmVendorInvoices::OpenBill(int64_t hTransaction) {
  if (hTransaction <= 0) {
    SrcJrnl().NewTransaction();
    ShowTransaction(0);
    StartNewTransaction();
    return;
  }
  ShowTransaction(hTransaction);
}

// --- Header -------------------------------------------------------------------------------------

void TdmVendorInvoices::SetQuiet(store::Dataset& ds, const std::string& field, const Value& v) {
  // Tracking is switched off and loading_ held, so the set neither marks the bill modified nor
  // runs the handlers. Tracking is restored on the exception path too.
  const bool tracking = ModifiedTest().Tracking();
  ModifiedTest().SetTracking(false);
  Hold quiet(loading_, true);
  try {
    SetField(ds, field, v);
  } catch (...) {
    ModifiedTest().SetTracking(tracking);
    throw;
  }
  ModifiedTest().SetTracking(tracking);
}

void TdmVendorInvoices::SetHeaderValue(const std::string& field, const Value& v) {
  // Edit, Set, then CheckBrowseMode, so the field's OnChange handler runs and the row is posted
  // before the next call; the import relies on this order.
  if (!header_.Editing()) header_.Edit();
  header_.FieldByName(field).Set(v);
  header_.CheckBrowseMode();
}

void TdmVendorInvoices::SetPayablesAccount(int64_t hAccount) {
  SetHeaderValue("hAccountsPayable", Value(hAccount));
}

void TdmVendorInvoices::PayablesChanged(store::Field& f) {
  if (loading_ || ModifiedTest().EngineLoading()) return;
  const int64_t account = f.AsInteger();
  // The control account changes only for a positive account; the picker is refiltered either way.
  if (account > 0) SetControlAccount(account);
  FilterVendors();
  // Vendor and address are cleared quietly, because the old vendor may belong to another payables
  // account and VendorChanged must not run for the 0.
  Hold quiet(loading_, true);
  header_.FieldByName("hVendor").Set(Value(int64_t{0}));
  header_.FieldByName("Address").Set(Value(std::string()));
  addressEdited_ = false;
}

void TdmVendorInvoices::VendorChanged(store::Field& f) {
  if (loading_ || ModifiedTest().EngineLoading()) return;
  const int64_t vendor = f.AsInteger();
  // VendorRow also puts the allVendors_ cursor on the vendor, which the reads below rely on.
  if (vendor <= 0 || !VendorRow(vendor)) return;
  if (allVendors_.FieldByName("Inactive").AsBool()) {
    // An inactive vendor is refused by setting the field back to 0; SetVendor notices this by
    // reading the value back.
    ShowInfo(text::kInactiveVendor);
    Hold quiet(loading_, true);
    f.Set(Value(int64_t{0}));
    return;
  }
  // Setting hTerms runs its handler, which recomputes the due date from the vendor's terms.
  header_.FieldByName("hTerms").Set(Value(allVendors_.FieldByName("VendorTerms").AsInteger()));
}

bool TdmVendorInvoices::SetVendor(int64_t hVendor) {
  SetHeaderValue("hVendor", Value(hVendor));
  // The read-back differs when VendorChanged refused the vendor, so false means "refused" and
  // VendorLeft is skipped.
  if (header_.FieldByName("hVendor").AsInteger() != hVendor) return false;
  VendorLeft();
  return true;
}

// Copies the vendor's default account into the current line (or a new one when there are none) and
// its stored address into the header.
void TdmVendorInvoices::VendorLeft() {
  const int64_t vendor = header_.FieldByName("hVendor").AsInteger();
  if (!VendorRow(vendor)) return;
  const int64_t account = allVendors_.FieldByName("DefaultAccount").AsInteger();
  const std::string address = allVendors_.FieldByName("Address").AsString();
  if (account > 0) {
    lines_.CheckBrowseMode();
    if (lines_.IsEmpty()) {
      lines_.Append();
    } else {
      lines_.Edit();
    }
    // Setting the account runs the line handler, so on interactive use the line also gets the
    // remaining amount.
    lines_.FieldByName("hAccount").Set(Value(account));
    lines_.CheckBrowseMode();
  }
  {
    Hold quiet(loading_, true);
    // The address is set quietly so the Address handler does not mark it as a user edit.
    SetField(header_, "Address", Value(address));
  }
  addressEdited_ = false;
}

void TdmVendorInvoices::RecomputeDueDate() {
  const Date date = header_.FieldByName("DateOfTransaction").AsDate();
  const int64_t terms = header_.FieldByName("hTerms").AsInteger();
  // Nothing changes without a date, with terms of 0 or below, or with terms missing from terms_.
  // Otherwise a transaction date D with DaysToNet 30 gives a due date of D plus 30 days.
  if (date.IsEmpty() || terms <= 0) return;
  const Value days = terms_.Lookup("hTerms", {Value(terms)}, "DaysToNet");
  if (days.IsEmpty()) return;
  SetField(header_, "DateBillDue", Value(date.AddDays(static_cast<int>(days.AsInteger()))));
}

void TdmVendorInvoices::SetAddress(const std::string& address) {
  SetHeaderValue("Address", Value(address));
}

// --- Lines ------------------------------------------------------------------------------------

void TdmVendorInvoices::SetAmountDue(Money amount) {
  SetHeaderValue("AmountDue", Value(amount));
  lines_.CheckBrowseMode();
  if (lines_.IsEmpty()) {
    lines_.Append();
  } else {
    lines_.Edit();
  }
  lines_.FieldByName("Amount").Set(Value(HeaderAmount()));
  lines_.CheckBrowseMode();
}

void TdmVendorInvoices::AddLine(int64_t account, std::optional<Money> amount,
                                const std::string& description) {
  // Pending header and line edits are posted first, so Append starts a fresh row.
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  lines_.Append();
  lines_.FieldByName("Description").Set(Value(description));
  // The account first: it fills the line with the remainder, which a given amount (a
  // credit line's negative one too) then replaces.
  lines_.FieldByName("hAccount").Set(Value(account));
  if (amount) {
    if (!lines_.Editing()) lines_.Edit();
    lines_.FieldByName("Amount").Set(Value(*amount));
  }
  lines_.CheckBrowseMode();
}

bool TdmVendorInvoices::DeleteLine() {
  // An unposted new line is just cancelled without asking; an empty list returns false.
  if (lines_.State() == store::DatasetState::Insert) {
    lines_.Cancel();
    return true;
  }
  if (lines_.IsEmpty()) return false;
  if (!ConfirmDeleteLine(lines_.FieldByName("hThisEntry").AsInteger(), text::kDeleteLine))
    return false;
  lines_.Delete();
  return true;
}

// --- Loading ----------------------------------------------------------------------------------

void TdmVendorInvoices::AfterLoad(int64_t h) {
  // loading_ is held for the whole load, so loaded values are neither treated as edits nor passed
  // through the handlers.
  Hold loading(loading_, true);
  addressEdited_ = false;
  writeAddress_ = false;
  // For a new transaction only the address flags are reset.
  if (h <= 0) return;
  SetJournalClass(TJrnlEnum::jeAPBILL);
  FilterVendors();
  store::Query q(Books(),
                 "SELECT \"DateDue\", \"Memo\", \"hTerms\" FROM \"BillInfo_V1\" WHERE "
                 "\"hThisTransaction\" = :h");
  q.SetParam("h", Value(h));
  q.Open();
  const bool found = !q.Eof();
  // Without a BillInfo_V1 row the due date is null and terms 0, and the memo is left as the engine
  // loaded it.
  const Date due = found ? q.FieldByName("DateDue").AsDate() : Date();
  const int64_t terms = found ? q.FieldByName("hTerms").AsInteger() : 0;
  const std::string memo = found ? q.FieldByName("Memo").AsString() : std::string();
  q.Close();
  SetQuiet(header_, "DateBillDue", DateOrNull(due));
  SetQuiet(header_, "hTerms", Value(terms));
  if (found) SetQuiet(header_, "Memo", Value(memo));
  // The address is read from the vendor's name record; it is not stored with the bill.
  SetQuiet(header_, "Address", Value(NameAddress(header_.FieldByName("hVendor").AsInteger())));
}

// --- Saving -----------------------------------------------------------------------------------

bool TdmVendorInvoices::HasPayments(int64_t hTransaction) {
  // New bills (0 or below) have no payments. Otherwise a payment is any journal row of another
  // transaction pointing at this one, outside the fund-balance and reversing classes, with a
  // nonzero amount, so a voided check's zero rows don't count.
  if (hTransaction <= 0) return false;
  return !Books()
              .ScalarValue(
                  "SELECT 1 FROM \"qxJournal_V1\" WHERE \"FKey_Trans\" = :h AND "
                  "\"Key_Transaction\" <> :h AND \"Hkey_JournalClass\" NOT IN (:fb, :rev) AND "
                  "\"Amount\" <> 0 LIMIT 1",
                  {{"h", Value(hTransaction)},
                   {"fb", Value(journal::kFundBalanceClass)},
                   {"rev", Value(journal::kReversingClass)}})
              .IsEmpty();
}

bool TdmVendorInvoices::CheckRequired() {
  // Every missing item is collected first, so a single prompt lists them all.
  std::vector<std::string> missing;
  if (HeaderAmount().IsZero()) missing.emplace_back(bill_required::kAmountDue);
  if (Trim(GetReference()).empty()) missing.emplace_back(bill_required::kReference);
  if (GetTransactionDate().IsEmpty()) missing.emplace_back(bill_required::kDate);
  if (header_.FieldByName("hVendor").AsInteger() <= 0) missing.emplace_back(bill_required::kVendor);
  if (header_.FieldByName("hAccountsPayable").AsInteger() <= 0)
    missing.emplace_back(bill_required::kApAccount);
  if (missing.empty()) return true;
  GetPrompts().MissingRequiredFields(missing);
  return false;
}

// The order is payments, closed period, required fields, each line's account, reference reuse and
// then the address question. The first failure returns false.
bool TdmVendorInvoices::CanSave(bool /*isExisting*/) {
  // Both are reset so a refused save leaves no stale value for ReadyToCommit or Saved.
  pendingSaved_ = 0;
  writeAddress_ = false;
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  const int64_t h = ThisTransaction();
  if (HasPayments(h)) {
    ShowInfo(text::kPaymentsMade);
    return false;
  }
  if (h > 0 && IsTransactionInClosedPeriod(h)) return false;
  if (!CheckRequired()) return false;
  {
    store::BookmarkKeeper keep(lines_);
    // Line numbers are counted from 1 for the message, so the second line without an account is
    // reported as 2.
    int line = 0;
    lines_.First();
    while (!lines_.Eof()) {
      ++line;
      if (lines_.FieldByName("hAccount").AsInteger() <= 0) {
        ShowInfo(Sprintf(text::kLineWithoutAccount, line));
        return false;
      }
      lines_.Next();
    }
  }
  const int64_t vendor = header_.FieldByName("hVendor").AsInteger();
  if (ReferenceUsedForName(vendor, h, GetReference()) && !GetPrompts().YesNo(text::kReuseReference))
    return false;
  // The question is asked here, before the books are locked for writing; the address is
  // written with the bill.
  const std::string address = header_.FieldByName("Address").AsString();
  // The question is asked only when the user edited the address and it differs from the stored
  // one. An address that fails CheckAddress stops the save.
  if (addressEdited_ && address != NameAddress(vendor)) {
    if (auto problem = names::CheckAddress("Address", "Address", address)) {
      ShowInfo(problem->message);
      return false;
    }
    writeAddress_ = GetPrompts().YesNo(text::kAddressChanged);
  }
  return true;
}

void TdmVendorInvoices::ReadyToCommit(int64_t h) {
  store::Database& db = Books();
  const store::Params p{{"h", Value(h)},
                        {"memo", Value(header_.FieldByName("Memo").AsString())},
                        {"terms", Value(header_.FieldByName("hTerms").AsInteger())},
                        {"due", DateOrNull(DueDate())}};
  // The update comes first; when it touches no row (first save of the bill) the row is inserted
  // with the same parameters.
  if (db.Execute("UPDATE \"BillInfo_V1\" SET \"Memo\" = :memo, \"hTerms\" = :terms, "
                 "\"DateDue\" = :due WHERE \"hThisTransaction\" = :h",
                 p) == 0)
    db.Execute(
        "INSERT INTO \"BillInfo_V1\" (\"hThisTransaction\", \"Memo\", \"hTerms\", \"DateDue\") "
        "VALUES (:h, :memo, :terms, :due)",
        p);
  if (writeAddress_) {
    const int64_t vendor = header_.FieldByName("hVendor").AsInteger();
    names::NameInfo info;
    info.key = vendor;
    info.nameType = names::kVendorName;
    info.address = header_.FieldByName("Address").AsString();
    info.name = db.ScalarValue("SELECT \"Name\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                               {{"h", Value(vendor)}})
                    .AsString();
    // A failed name update is raised as an Error.
    if (!names::TdmUpdateNameInfo(Services()).AddUpdateNames_Dispatch(info))
      throw Error("The vendor's address could not be written.");
  }
  // pendingSaved_ is set last, so it stays 0 unless every write above succeeded.
  pendingSaved_ = h;
}

void TdmVendorInvoices::Saved() {
  // lastSaved_ is 0 when ReadyToCommit did not run after the last CanSave; the import reads this
  // as "not saved".
  lastSaved_ = pendingSaved_;
  nextDate_ = GetTransactionDate();
  if (writeAddress_) {
    addressEdited_ = false;
    // The lists hold the address the next vendor choice copies.
    const int64_t vendor = header_.FieldByName("hVendor").AsInteger();
    const std::string address = header_.FieldByName("Address").AsString();
    // Both vendor tables get the new address, so the next VendorLeft copies it.
    for (store::MemTable* t : {&allVendors_, &vendors_}) {
      store::BookmarkKeeper keep(*t);
      if (t->Locate("hVendor", {Value(vendor)})) SetField(*t, "Address", Value(address));
    }
  }
  writeAddress_ = false;
  if (OnBillSaved) OnBillSaved(lastSaved_);
}

// --- Leaving and deleting ----------------------------------------------------------------------

void TdmVendorInvoices::PrepareToLeave() {
  const int64_t h = ThisTransaction();
  // Only a stored bill without unsaved edits is examined.
  if (h <= 0 || Modified()) return;
  const auto stored = SrcJrnl().StoredDate(h);
  // A bill without a stored date is treated as outside the closed period.
  const bool closed = stored && SrcJrnl().CheckDate(*stored) ==
                                    journal::TqxSrcJrnl::DateCheck::OnOrBeforeBooksClosed;
  if (!closed && !HasPayments(h)) return;
  // Nothing of a paid bill, or of one in the closed period, is written on the way out: the
  // move goes on as after a cancel.
  ModifiedTest().SetModified(true);
  CancelChanges();
}

bool TdmVendorInvoices::DeleteBill() {
  const int64_t h = ThisTransaction();
  // A new bill goes through the generic delete; a closed-period or cleared bill is left alone.
  if (h <= 0) return DeleteCurrentTransaction();
  if (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h)) return false;
  if (HasPayments(h)) {
    ShowInfo(journal::entry_text::kLinked);
    return false;
  }
  {
    Hold quiet(Interactive, false);
    if (!GetPrompts().YesNo(journal::entry_text::kConfirmDelete)) return false;
  }
  // The bill's rows and its BillInfo_V1 row go in one write scope (the engine's own scope
  // nests in it).
  bool deleted = false;
  {
    store::WriteScope scope(Books());
    deleted = SrcJrnl().DeleteTransaction();
    // The scope is committed only when the engine reports the deletion; otherwise it ends without
    // a commit.
    if (deleted) scope.Commit();
  }
  if (!deleted) return false;
  SrcJrnl().ClearQueuedDeletions();
  // When the engine is adding, a new bill is started; modified state is reset and the shell's
  // registers refreshed.
  if (SrcJrnl().IsAdding()) StartNewTransaction();
  ResetModified();
  if (Shell()) Shell()->RefreshRegisters();
  return true;
}

// --- The vendor list's hand-off ------------------------------------------------------------------

bool TdmVendorInvoices::TakeHandOff() {
  // Vendors are reloaded so one just added by the vendor list can be found. A missing hand-off, a
  // key of 0 or below, or an unknown vendor returns false.
  const auto saved = handOff_.Take();
  LoadVendors();
  if (!saved || saved->key <= 0 || !VendorRow(saved->key)) return false;
  const int64_t ap = allVendors_.FieldByName("hAccount").AsInteger();
  // The payables account is switched before the vendor is set, because PayablesChanged clears the
  // vendor; doing it after would undo the choice.
  if (ap > 0 && ap != header_.FieldByName("hAccountsPayable").AsInteger()) SetPayablesAccount(ap);
  return SetVendor(saved->key);
}

// --- Printing ------------------------------------------------------------------------------------

std::shared_ptr<store::MemTable> TdmVendorInvoices::PrintRows() {
  auto t = std::make_shared<store::MemTable>("Bill");
  t->AddField("Account", FieldType::Text, 200);
  t->AddField("Description", FieldType::Text, 50);
  t->AddField("Debit", FieldType::Money);
  t->AddField("Credit", FieldType::Money);
  t->Open();
  lines_.CheckBrowseMode();
  {
    store::BookmarkKeeper keep(lines_);
    lines_.First();
    while (!lines_.Eof()) {
      t->AppendRecord({Value(lines_.FieldByName("DisplayAccount").AsString()),
                       Value(lines_.FieldByName("Description").AsString()),
                       Value(lines_.FieldByName("Amount").AsMoney()), Value(Money())});
      lines_.Next();
    }
  }
  const int64_t ap = header_.FieldByName("hAccountsPayable").AsInteger();
  const Value apName = payables_.Lookup("hAccount", {Value(ap)}, "AccountNumberName");
  const Value vendorName =
      allVendors_.Lookup("hVendor", {Value(header_.FieldByName("hVendor").AsInteger())}, "Name");
  t->AppendRecord({Value(apName.AsString()), Value(vendorName.AsString()), Value(Money()),
                   Value(HeaderAmount())});
  return t;
}

// --- Importing open bills
// -------------------------------------------------------------------------

namespace {

// The enum values index kColumnNames and the column index array, so the two lists must stay in the
// same order.
enum Column : size_t {
  kVendor,
  kInvoice,
  kDate,
  kAccount,
  kAmount,
  kDueDate,
  kTerms,
  kApAccount,
  kMemo,
  kDescription,
  kColumnCount
};
// Header cells are compared with these names after being trimmed and lowercased.
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "vendor",   "invoice", "date",       "account", "amount",
    "due-date", "terms",   "ap-account", "memo",    "description"};

struct ImportLine {
  int64_t account = 0;
  Money amount;
  std::string description;
};

// total is the sum of the line amounts; it becomes the header's AmountDue.
struct ImportBill {
  int line = 0;
  int64_t vendor = 0;
  std::string vendorText, invoice, memo;
  Date date;
  Date due;
  int64_t terms = 0;
  int64_t ap = 0;
  std::vector<ImportLine> lines;
  Money total;
};

// Switches the engine's batch mode on for a scope.
class Batch {
 public:
  // The destructor switches batch mode off on every exit from the import, including early returns
  // and exceptions.
  explicit Batch(journal::TqxSrcJrnl& e) : e_(e) { e_.SetBatch(true); }
  ~Batch() { e_.SetBatch(false); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  journal::TqxSrcJrnl& e_;
};

}  // namespace

// The import runs in two phases: every row is checked and its problems collected, and nothing is
// written unless the list stays empty. The bills are then saved in one write scope that is
// committed only after all have saved.
BillsImportResult ImportBills(TdmVendorInvoices& dm, std::string_view csv) {
  BillsImportResult result;
  auto& problems = result.problems;
  std::vector<journal::CsvRow> rows = journal::ParseCsv(csv, problems);
  // Any CSV parse problem stops the import before the header is read.
  if (!problems.empty()) return result;
  if (rows.empty()) {
    problems.push_back({0, "The file holds no header row."});
    return result;
  }
  const journal::CsvRow& header = rows.front();
  // -1 marks an absent column. A header named twice is reported, and its last position is the one
  // kept.
  std::array<int, kColumnCount> index;
  index.fill(-1);
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string name = ToLower(Trim(header.fields[i]));
    bool known = false;
    for (size_t c = 0; c < kColumnCount; ++c) {
      if (name != kColumnNames[c]) continue;
      known = true;
      if (index[c] >= 0)
        problems.push_back({header.line, Sprintf("The column '%s' is named twice.", name)});
      index[c] = static_cast<int>(i);
    }
    if (!known)
      problems.push_back(
          {header.line, Sprintf("'%s' is not a column of a bills file.", Trim(header.fields[i]))});
  }
  // Only these five columns are required; an absent optional column reads as empty text through
  // get.
  for (Column c : {kVendor, kInvoice, kDate, kAccount, kAmount})
    if (index[c] < 0)
      problems.push_back(
          {header.line, Sprintf("The column '%s' is missing.", std::string(kColumnNames[c]))});
  if (!problems.empty()) return result;
  if (rows.size() == 1) {
    problems.push_back({0, "The file holds no bills."});
    return result;
  }

  journal::TqxSrcJrnl& engine = dm.SrcJrnl();
  std::vector<ImportBill> bills;
  std::map<std::pair<int64_t, std::string>, size_t> billOf;  // (vendor, invoice) -> bill
  for (size_t k = 1; k < rows.size(); ++k) {
    const journal::CsvRow& r = rows[k];
    // A row with the wrong field count is reported and skipped without further checks.
    if (r.fields.size() != header.fields.size()) {
      problems.push_back({r.line, Sprintf("The row has %d fields; the header has %d.",
                                          r.fields.size(), header.fields.size())});
      continue;
    }
    bool ok = true;
    // fail records the problem and marks the row bad, but checking goes on, so every problem of a
    // row is reported.
    auto fail = [&](Column c, const std::string& message) {
      problems.push_back({r.line, std::string(kColumnNames[c]) + ": " + message});
      ok = false;
    };
    auto get = [&](Column c) -> std::string {
      return index[c] < 0 ? std::string() : Trim(r.fields[static_cast<size_t>(index[c])]);
    };
    auto date = [&](Column c, bool required) -> Date {
      const std::string t = get(c);
      if (t.empty()) {
        if (required) fail(c, "a date is required.");
        return Date();
      }
      const auto d = Date::Parse(t);
      if (!d) fail(c, Sprintf("'%s' is not a date (mm/dd/yyyy or YYYY-MM-DD).", t));
      return d.value_or(Date());
    };

    ImportBill b;
    b.line = r.line;
    b.vendorText = get(kVendor);
    b.vendor = dm.FindVendor(b.vendorText);
    int64_t vendorAp = 0, vendorTerms = 0;
    if (b.vendor == 0) {
      fail(kVendor, Sprintf("'%s' is not a vendor.", b.vendorText));
    } else {
      vendorAp = dm.VendorPayablesAccount(b.vendor);
      // Inactive and VendorTerms are read from the books for the vendor found.
      const Value inactive = dm.Books().ScalarValue(
          "SELECT \"Inactive\" FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :h",
          {{"h", Value(b.vendor)}});
      if (inactive.AsBool()) fail(kVendor, Sprintf("'%s' is an inactive vendor.", b.vendorText));
      vendorTerms = dm.Books()
                        .ScalarValue(
                            "SELECT \"VendorTerms\" FROM \"qxVendor_V1\" WHERE "
                            "\"Fkey_Names\" = :h",
                            {{"h", Value(b.vendor)}})
                        .AsInteger();
    }
    b.invoice = get(kInvoice);
    if (b.invoice.empty()) {
      fail(kInvoice, "an invoice number is required.");
    } else if (auto p = CheckText("invoice", b.invoice, 15)) {
      problems.push_back({r.line, *p});
      ok = false;
    }
    b.date = date(kDate, true);
    if (!b.date.IsEmpty()) {
      switch (engine.CheckDate(b.date)) {
        case journal::TqxSrcJrnl::DateCheck::OnOrBeforeBooksClosed:
          fail(kDate, Sprintf("%s is not after the books-closed date %s.", b.date.ToUs(),
                              engine.BooksClosedDate().ToUs()));
          break;
        case journal::TqxSrcJrnl::DateCheck::TooFarAhead:
          fail(kDate,
               Sprintf("%s is more than %d months after the books-closed date %s.", b.date.ToUs(),
                       journal::kOpenPeriodMonths, engine.BooksClosedDate().ToUs()));
          break;
        case journal::TqxSrcJrnl::DateCheck::InWindow:
          break;
      }
    }
    b.due = date(kDueDate, false);
    // A terms column overrides the vendor's terms; an empty one takes the vendor's.
    if (const std::string t = get(kTerms); !t.empty()) {
      const auto term = names::FindTermByText(dm.Books(), t);
      if (!term) {
        fail(kTerms, Sprintf("'%s' is not a payment term.", t));
      } else {
        b.terms = term->id;
      }
    } else {
      b.terms = vendorTerms;
    }
    if (const std::string t = get(kApAccount); !t.empty()) {
      b.ap = dm.FindPayablesAccount(t);
      if (b.ap == 0) fail(kApAccount, Sprintf("'%s' is not a payables account.", t));
    } else {
      b.ap = vendorAp;
      if (b.vendor != 0 && b.ap == 0)
        fail(kApAccount, Sprintf("vendor '%s' has no payables account; name one.", b.vendorText));
    }
    // A named payables account must equal the vendor's own. For example, a vendor on account 7
    // with 9 in the file is rejected, so the column can only confirm the vendor's account.
    if (b.ap != 0 && b.vendor != 0 && vendorAp != b.ap)
      fail(kApAccount, Sprintf("vendor '%s' uses another payables account.", b.vendorText));
    b.memo = get(kMemo);
    if (auto p = CheckText("memo", b.memo, 0, TextKind::kMemo)) {
      problems.push_back({r.line, *p});
      ok = false;
    }
    ImportLine line;
    const std::string accountText = get(kAccount);
    line.account = dm.FindAccount(accountText);
    if (line.account == 0)
      fail(kAccount, Sprintf("'%s' is not an account a bill may post to.", accountText));
    const std::string amountText = get(kAmount);
    const auto amount = Money::Parse(amountText);
    // Unparsable text, 0 and negative amounts are rejected.
    if (!amount || *amount <= Money()) {
      fail(kAmount, Sprintf("'%s' is not an amount above 0.", amountText));
    } else {
      line.amount = *amount;
    }
    line.description = get(kDescription);
    if (auto p = CheckText("description", line.description, 50)) {
      problems.push_back({r.line, *p});
      ok = false;
    }
    if (!ok) continue;

    // Rows join one bill by vendor and lowercased invoice. "INV1" and "inv1" meet here, but the
    // exact invoice check below then reports them as differing.
    const auto key = std::make_pair(b.vendor, ToLower(b.invoice));
    if (auto found = billOf.find(key); found != billOf.end()) {
      ImportBill& first = bills[found->second];
      // A later row must repeat the first row's header values; any difference is reported against
      // the first row's line.
      auto differs = [&](Column c, bool same) {
        if (!same) fail(c, Sprintf("differs from line %d of the same bill.", first.line));
      };
      differs(kDate, first.date == b.date);
      differs(kDueDate, first.due == b.due);
      differs(kTerms, first.terms == b.terms);
      differs(kApAccount, first.ap == b.ap);
      differs(kMemo, first.memo == b.memo);
      differs(kInvoice, first.invoice == b.invoice);
      if (!ok) continue;
      first.lines.push_back(line);
      first.total += line.amount;
      continue;
    }
    // Only a bill's first row is checked against invoices already stored for the vendor; 0 means
    // no transaction is excluded.
    if (dm.ReferenceUsedForName(b.vendor, 0, b.invoice)) {
      fail(kInvoice, Sprintf("'%s' is already used for vendor '%s'.", b.invoice, b.vendorText));
      continue;
    }
    b.lines.push_back(line);
    b.total = line.amount;
    billOf[key] = bills.size();
    bills.push_back(std::move(b));
  }
  // With any problem nothing has been written, and the problems are returned.
  if (!problems.empty()) return result;

  // Every bill, or none.
  store::WriteScope scope(dm.Books());
  Batch batch(engine);
  for (const ImportBill& b : bills) {
    // Each bill is a new transaction. The payables account goes before the vendor because
    // PayablesChanged clears the vendor. The vendor goes before terms because VendorChanged sets
    // the vendor's terms, which the file's terms then replace.
    dm.OpenBill(0);
    dm.SetPayablesAccount(b.ap);
    dm.SetHeaderValue("DateOfTransaction", Value(b.date));
    dm.SetHeaderValue("Reference", Value(b.invoice));
    if (!b.memo.empty()) dm.SetHeaderValue("Memo", Value(b.memo));
    // A refused vendor ends the import before the commit, so no bill of the file is stored.
    if (!dm.SetVendor(b.vendor)) {
      problems.push_back({b.line, "vendor: the vendor was refused."});
      result.bills.clear();
      return result;
    }
    dm.SetHeaderValue("hTerms", Value(b.terms));
    dm.SetHeaderValue("AmountDue", Value(b.total));
    // The vendor's default account may have started a line: the file's lines replace it.
    dm.mdDetail().CheckBrowseMode();
    while (!dm.mdDetail().IsEmpty()) {
      dm.mdDetail().First();
      dm.mdDetail().Delete();
    }
    for (const ImportLine& l : b.lines) dm.AddLine(l.account, l.amount, l.description);
    // The file's due date is set last so it replaces the one computed from the terms.
    if (!b.due.IsEmpty()) dm.SetHeaderValue("DateBillDue", Value(b.due));
    // LastSaved of 0 means the commit step never ran, which is treated as a failed save.
    if (!dm.SaveIfNeeded() || dm.LastSaved() == 0) {
      problems.push_back({b.line, "the bill was not saved; nothing of the file was stored."});
      result.bills.clear();
      return result;
    }
    // Each entry records the saved key, the vendor and invoice text, and the due date as saved.
    result.bills.push_back({dm.LastSaved(), b.vendorText, b.invoice, dm.DueDate()});
  }
  scope.Commit();
  return result;
}

// --- Point-of-entry allocation ----------------------------------------------------------------

bool TdmVendorInvoices::OffersPointOfEntryAllocation() const { return true; }

void TdmVendorInvoices::StartPointOfEntryAllocation() {
  // The call is a no-op before the header is open. Pending edits are posted so the allocation sees
  // the current lines and the header amount.
  if (!header_.Active()) return;
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  OpenPointOfEntryAllocation(lines_.FieldByName("hThisEntry"), lines_.FieldByName("hAccount"),
                             lines_, lines_.FieldByName("Amount"), HeaderAmount());
}

}  // namespace mb::entry
