/*
 * Runs the check-writing screen in one of two modes. In Checks mode it edits one check: the bank
 * is credited and each line is debited. In PayBills mode it builds one check per vendor from the
 * payments chosen in the invoices-due list, then saves them all in one run. The header and lines
 * tables are bound to the journal engine, whose callbacks (AfterLoad, ReadyToCommit, Saved,
 * DeleteSideRows) keep the qxCheckInfo_V1 side row, the remembered bank and reference, and the
 * bills list in step. Payment changes arrive through PaymentChanged, and field handlers are
 * silenced by the loading_ and handling_ flags while the code itself writes fields.
 */
#include "entry/dm_write_checks.h"

#include <algorithm>

#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "entry/entry_fields.h"
#include "journal/jrnl_class.h"
#include "names/name_types.h"
#include "names/update_name_info.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::entry {

using journal::TJrnlEnum;
using store::FieldType;
namespace text = check_text;

namespace {

// Stands in as the bank of a check still to be printed. That check keeps an empty reference, and
// LoadLookups removes this account from both account lists so it is never offered as a bank.
constexpr int64_t kToBePrinted = accounts::system_accounts::kToBePrinted;

// The number of a check made of digits only, else nullopt.
std::optional<int64_t> CheckNumberValue(const std::string& reference) {
  // Limiting the number to 18 digits keeps n inside int64_t, whose largest value has 19 digits.
  // For example, "00123" gives 123, while "12A" or "" gives nullopt.
  if (reference.empty() || reference.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (char c : reference) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

TdmWriteChecks::TdmWriteChecks(company::CompanyServices& services, Mode mode)
    : TdmAncestor(services), mode_(mode) {
  // The invoices-due module is built and wired before the lookups load, so any payment it reports
  // already reaches PaymentChanged.
  invoicesDue_ = std::make_unique<TdmInvoicesDue>(services);
  invoicesDue_->OnPaymentChange = [this](const TPaymentChange& c) { PaymentChanged(c); };
  DefineFields();
  BindEngine();
  // The lookups must load before the bank is chosen below, because Checks mode reads the first row
  // of banks_. With no bank listed, it falls back to the to-be-printed placeholder.
  LoadLookups();
  if (mode_ == Mode::PayBills) {
    toBePrinted_ = true;
    SetControlAccount(kToBePrinted);
    SetJournalClass(TJrnlEnum::jeAPCHECK);
  } else {
    banks_.First();
    SetControlAccount(banks_.IsEmpty() ? kToBePrinted : banks_.FieldByName("hAccount").AsInteger());
    SetJournalClass(TJrnlEnum::jeCDCHECK);
  }
  // nextDate_ is set before the tables open, because NewHeader reads it as the date of each new
  // check.
  nextDate_ = DefaultDate();
  header_.Open();
  lines_.Open();
}

TdmWriteChecks::~TdmWriteChecks() = default;

void TdmWriteChecks::DefineFields() {
  header_.AddField("hBank", FieldType::Integer);
  header_.AddField("hVendor", FieldType::Integer);
  header_.AddField("hPayee", FieldType::Integer);
  header_.AddField("Reference", FieldType::Text, 15);
  header_.AddField("Amount", FieldType::Money);
  header_.AddField("DateOfTransaction", FieldType::Date);
  header_.AddField("Memo", FieldType::Text, 200);
  header_.AddField("Address", FieldType::Text);
  header_.AddField("hSourceEntry", FieldType::Integer);
  header_.AddField("hSourceTransaction", FieldType::Integer);
  header_.AddField("hThisEntry", FieldType::Integer);
  header_.AddField("hThisTransaction", FieldType::Integer);
  // PayeeName and VendorNumber are looked up in payees_ and vendors_ on each recalculation. They
  // are empty while the name is 0 or the list is not open.
  header_.AddCalculatedField({"PayeeName", FieldType::Text, 100});
  header_.AddCalculatedField({"VendorNumber", FieldType::Text, 12});
  header_.FieldByName("hBank").displayLabel = std::string(text::kFieldBank);
  header_.FieldByName("hVendor").displayLabel = "Vendor No.";
  header_.FieldByName("DateOfTransaction").displayLabel = "Date";
  header_.FieldByName("Reference").displayLabel = "Ref No.";
  header_.FieldByName("hPayee").displayLabel = "Pay to the Order of";

  lines_.AddField("hDebit", FieldType::Integer);
  lines_.AddField("Amount", FieldType::Money);
  lines_.AddField("Description", FieldType::Text, 50);
  lines_.AddField("hPayee", FieldType::Integer);
  lines_.AddField("hSourceTransaction", FieldType::Integer);
  lines_.AddField("hSourceEntry", FieldType::Integer);
  lines_.AddField("hThisEntry", FieldType::Integer);
  lines_.AddField("hThisTransaction", FieldType::Integer);
  lines_.AddCalculatedField({"DisplayAccount", FieldType::Text, 160});
  lines_.FieldByName("hDebit").displayLabel = "Account Number";
  lines_.FieldByName("Description").displayLabel = "Memo";

  // DisplayAccount shows the account named by hDebit, and the lines' OnCalcFields keeps that text
  // current as rows change.
  AccountNames().Initialize(lines_, "DisplayAccount", "hDebit");
  lines_.OnCalcFields = [this](store::Dataset&) { AccountNames().UpdateDisplay(); };
  header_.OnCalcFields = [this](store::Dataset& d) {
    const int64_t payee = d.FieldByName("hPayee").AsInteger();
    const int64_t vendor = d.FieldByName("hVendor").AsInteger();
    d.FieldByName("PayeeName")
        .Set(payee > 0 && payees_.Active() ? payees_.Lookup("hName", {Value(payee)}, "Name")
                                           : Value(std::string()));
    d.FieldByName("VendorNumber")
        .Set(vendor > 0 && vendors_.Active() ? vendors_.Lookup("hName", {Value(vendor)}, "Number")
                                             : Value(std::string()));
  };

  header_.OnNewRecord = [this](store::Dataset& d) { NewHeader(d); };
  lines_.OnNewRecord = [this](store::Dataset& d) {
    // The line's hPayee copies the header's payee. In PayBills mode this lets the line filter
    // place the line under its vendor's check.
    Hold defaults(loading_, true);  // a blank line is not a line entered
    for (const char* f :
         {"hDebit", "hSourceTransaction", "hSourceEntry", "hThisEntry", "hThisTransaction"})
      d.FieldByName(f).Set(Value(int64_t{0}));
    d.FieldByName("Amount").Set(Value(Money()));
    d.FieldByName("hPayee").Set(
        Value(header_.Active() ? header_.FieldByName("hPayee").AsInteger() : int64_t{0}));
  };

  header_.FieldByName("hBank").OnChange = [this](store::Field& f) {
    if (loading_ || ModifiedTest().EngineLoading()) return;
    const int64_t bank = f.AsInteger();
    // A cleared bank field (0 or less) sends the control account to the to-be-printed placeholder
    // rather than to no account.
    SetControlAccount(bank > 0 ? bank : kToBePrinted);
    // A new check offers the number of the bank it is written on.
    if (mode_ == Mode::Checks && ThisTransaction() == 0 && bank > 0 && bank != kToBePrinted &&
        header_.FieldByName("Reference").AsString() == offeredReference_) {
      offeredReference_ = NextCheckNumber(bank);
      header_.FieldByName("Reference").Set(Value(offeredReference_));
    }
  };
  header_.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) {
    // The date is validated only when the user enters it, not while a stored check loads or the
    // code sets the date itself.
    if (Interactive && !loading_ && !ModifiedTest().EngineLoading()) ValidateTransactionDate(f);
  };
  // Both the payee field and the vendor field lead to PayeeChanged; the flag tells it which field
  // the user changed, so it can mirror the value into the other one.
  header_.FieldByName("hPayee").OnChange = [this](store::Field& f) {
    PayeeChanged(f.AsInteger(), false);
  };
  header_.FieldByName("hVendor").OnChange = [this](store::Field& f) {
    PayeeChanged(f.AsInteger(), true);
  };
  lines_.FieldByName("hDebit").OnChange = [this](store::Field& f) {
    // A line that pays a bill (hSourceTransaction set) keeps its amount. In PayBills mode amounts
    // come only from the bills list, so the remainder fill is skipped there.
    if (!Interactive || loading_ || ModifiedTest().EngineLoading() || mode_ == Mode::PayBills ||
        f.AsInteger() <= 0)
      return;
    if (lines_.FieldByName("Amount").AsMoney().IsZero() &&
        lines_.FieldByName("hSourceTransaction").AsInteger() == 0)
      FillRemainder(lines_.FieldByName("Amount"), HeaderAmount());
  };
}

void TdmWriteChecks::BindEngine() {
  auto& e = SrcJrnl();
  e.DataSets.Control = &header_;
  e.DataSets.Detail = &lines_;
  // The bank is the control account and is credited, while each line's hDebit is debited. The
  // engine's name field is hPayee, so hVendor is never stored and AfterLoad rebuilds it.
  e.ControlFields.AccountNumber = "hBank";
  e.ControlFields.AccountNumberType = journal::TisDBCR::isCredit;
  e.ControlFields.hName = "hPayee";
  e.ControlFields.Amount = "Amount";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Memo = "Memo";
  e.ControlFields.Reference = "Reference";
  e.DetailFields.AccountNumber = "hDebit";
  e.DetailFields.Amount = "Amount";
  e.DetailFields.Description = "Description";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
  e.LinkingFields.hSourceEntry = "hSourceEntry";
  e.LinkingFields.hSourceTransaction = "hSourceTransaction";
  e.SetAllowAddNew(true);

  e.AfterLoadTransaction = [this](int64_t h) { AfterLoad(h); };
  e.OnReadyToCommit = [this](bool& cancel, int64_t h) { ReadyToCommit(cancel, h); };
  // A check pays bills (it was made from them) and may itself be the source of others:
  // either way it is saved again, voided or re-dated like any check.
  e.OnSaveFail = [](bool& cont, int64_t, int64_t, int64_t) { cont = true; };
  e.AfterDeleteTransaction = [this](int64_t h) { DeleteSideRows(h); };
  // ReadyToCommit runs before this callback and records the handle in pendingSaved_, which Saved
  // then receives instead of the callback's own argument.
  OnTransactionSaved = [this](int64_t) { Saved(pendingSaved_); };

  if (mode_ == Mode::PayBills) {
    // Each vendor's check sees only its own lines.
    lines_.SetFilter(
        [this](store::Dataset& d) { return d.FieldByName("hPayee").AsInteger() == filterPayee_; });
    // The filter reads filterPayee_, so each scroll to another vendor's check must reapply it
    // through FilterLines.
    header_.AfterScroll = [this](store::Dataset&) { FilterLines(); };
  }
}

void TdmWriteChecks::NewHeader(store::Dataset& d) {
  // These keys and the amount are zeroed for every new header, including the rows the engine
  // appends while loading. The defaults below apply only to checks the user starts.
  for (const char* f : {"hVendor", "hPayee", "hSourceEntry", "hSourceTransaction", "hThisEntry",
                        "hThisTransaction"})
    d.FieldByName(f).Set(Value(int64_t{0}));
  d.FieldByName("Amount").Set(Value(Money()));
  if (loading_ || ModifiedTest().EngineLoading()) return;
  // Holding loading_ keeps the hBank handler from running. This method sets the control account's
  // reference itself and would otherwise offer a number twice.
  Hold quiet(loading_, true);
  const Date date = nextDate_.IsEmpty() ? DefaultDate() : nextDate_;
  d.FieldByName("DateOfTransaction").Set(Value(date));
  // New PayBills headers always take the placeholder bank and return early, leaving the per-check
  // flags of Checks mode untouched.
  if (mode_ == Mode::PayBills) {
    d.FieldByName("hBank").Set(Value(kToBePrinted));
    d.FieldByName("Reference").Set(Value(std::string()));
    return;
  }
  // Every per-check flag is reset here, so nothing from the previous check (void, cleared, address
  // answer, bills list) carries over to the new one.
  voided_ = false;
  headerReadOnly_ = false;
  addressChanged_ = false;
  addressDecision_.reset();
  currentPayee_ = 0;
  SrcJrnl().AllowZeroAmount = false;
  SetJournalClass(TJrnlEnum::jeCDCHECK);
  invoicesDue_->Close();
  const int64_t bank = CurrentControlAccount() > 0 && CurrentControlAccount() != kToBePrinted
                           ? CurrentControlAccount()
                           : FirstBank();
  // The to-be-printed choice carries over to the next new check: the bank it would use is
  // remembered, and the header shows the placeholder with no reference.
  if (toBePrinted_) {
    rememberedBank_ = bank;
    rememberedReference_.clear();
    d.FieldByName("hBank").Set(Value(kToBePrinted));
    d.FieldByName("Reference").Set(Value(std::string()));
    offeredReference_.clear();
  } else {
    d.FieldByName("hBank").Set(Value(bank));
    offeredReference_ = NextCheckNumber(bank);
    d.FieldByName("Reference").Set(Value(offeredReference_));
  }
  d.FieldByName("Address").Set(Value(std::string()));
  d.FieldByName("Memo").Set(Value(std::string()));
}

int64_t TdmWriteChecks::FirstBank() {
  // Returns 0 when the bank list is closed or empty. The bookmark keeper returns the list to the
  // row the screen had.
  if (!banks_.Active() || banks_.IsEmpty()) return 0;
  store::BookmarkKeeper keep(banks_);
  banks_.First();
  return banks_.FieldByName("hAccount").AsInteger();
}

std::string TdmWriteChecks::NextCheckNumber(int64_t hBank) {
  // The placeholder and non-positive handles get no number. Otherwise the engine's reference value
  // is read under the bank handle's text, the same key ReadyToCommit stores under; a value of 0 or
  // less gives "1".
  if (hBank <= 0 || hBank == kToBePrinted) return {};
  const int64_t next = SrcJrnl().GetRefValue(std::to_string(hBank));
  return std::to_string(next > 0 ? next : 1);
}

// --- Lookups --------------------------------------------------------------------------------

void TdmWriteChecks::LoadLookups() {
  auto fill = [this](store::MemTable& target, bool distribution) {
    // The target's fields are defined only on the first fill. A later call refreshes only the
    // rows.
    if (target.FieldCount() == 0) accounts::TqxAccountListing::DefineTarget(target);
    accounts::TqxAccountListing listing(Services().ChartOfAccountsCache(), Books(),
                                        Services().Definitions());
    listing.IncludeBankControlAccounts = true;
    // The bank list holds bank control accounts only; the distribution list adds non-control,
    // in-kind control and net-asset accounts.
    listing.IncludeNonControlAccounts = distribution;
    listing.IncludeInKindControlAccounts = distribution;
    listing.IncludeNetAsset = distribution;
    listing.TargetMemoryData = &target;
    listing.Refresh();
    // The placeholder of checks to be printed is never a bank to choose.
    target.First();
    // Next is called only when nothing was deleted, because Delete already moves onto the
    // following row.
    while (!target.Eof()) {
      if (target.FieldByName("hAccount").AsInteger() == kToBePrinted) {
        target.Delete();
      } else {
        target.Next();
      }
    }
    target.First();
  };
  fill(banks_, false);
  fill(distribution_, true);

  // The fields of both payees_ and vendors_ are defined on the first call only. Closing and
  // reopening then empties them, so a later call (after AddTypedPayee or TakeHandOff) reloads
  // names saved since.
  if (payees_.FieldCount() == 0) {
    payees_.AddField("hName", FieldType::Integer);
    payees_.AddField("Name", FieldType::Text, 100);
    payees_.AddField("Number", FieldType::Text, 12);
    payees_.AddField("NameType", FieldType::Integer);
    payees_.AddField("TypeLabel", FieldType::Text, 10);
    vendors_.AddField("hName", FieldType::Integer);
    vendors_.AddField("Number", FieldType::Text, 12);
    vendors_.AddField("Name", FieldType::Text, 100);
    vendors_.AddField("Inactive", FieldType::Boolean);
  }
  payees_.Close();
  payees_.Open();
  {
    // Payees are the names of the listed types, ordered by name, each carrying a shown label for
    // its type.
    store::Query q(Books(),
                   "SELECT \"Pkey_Names\", \"Name\", \"Number\", \"Fkey_NameType\" FROM "
                   "\"qxName_V1\" WHERE \"Fkey_NameType\" IN (0, 1, 4, 10) ORDER BY \"Name\"");
    q.Open();
    while (!q.Eof()) {
      const int64_t type = q.FieldByName("Fkey_NameType").AsInteger();
      payees_.AppendRecord({Value(q.FieldByName("Pkey_Names").AsInteger()),
                            Value(q.FieldByName("Name").AsString()),
                            Value(q.FieldByName("Number").AsString()), Value(type),
                            Value(names::NameTypeLabel(type))});
      q.Next();
    }
  }
  payees_.First();
  vendors_.Close();
  vendors_.Open();
  {
    // Vendors are joined to their vendor row for the Inactive flag and ordered by number. Inactive
    // vendors are listed too, and PayeeChanged refuses them when they are chosen.
    store::Query q(Books(),
                   "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", v.\"Inactive\" FROM "
                   "\"qxName_V1\" n JOIN \"qxVendor_V1\" v ON v.\"Fkey_Names\" = n.\"Pkey_Names\" "
                   "WHERE n.\"Fkey_NameType\" = 1 ORDER BY n.\"Number\"");
    q.Open();
    while (!q.Eof()) {
      vendors_.AppendRecord({Value(q.FieldByName("Pkey_Names").AsInteger()),
                             Value(q.FieldByName("Number").AsString()),
                             Value(q.FieldByName("Name").AsString()),
                             Value(q.FieldByName("Inactive").AsBool())});
      q.Next();
    }
  }
  vendors_.First();
}

bool TdmWriteChecks::HasVendors() {
  // The list is loaded on demand when it is not open yet.
  if (!vendors_.Active()) LoadLookups();
  return vendors_.RecordCount() > 0;
}

namespace {

int64_t FindListedAccount(store::MemTable& list, std::string_view number) {
  // The first row whose shown number equals the text as typed, or whose stored number equals it
  // with hyphens stripped, wins. For example, "10-100" matches a shown "10-100" or a stored
  // "10100". The result is 0 when no row matches.
  const std::string stored = accounts::StripHyphens(std::string(number));
  store::BookmarkKeeper keep(list);
  list.First();
  while (!list.Eof()) {
    if (list.FieldByName("AccountNumberStr").AsString() == number ||
        list.FieldByName("AccountNumber").AsString() == stored)
      return list.FieldByName("hAccount").AsInteger();
    list.Next();
  }
  return 0;
}

}  // namespace

int64_t TdmWriteChecks::FindBank(std::string_view number) {
  return FindListedAccount(banks_, number);
}

int64_t TdmWriteChecks::FindDistributionAccount(std::string_view number) {
  return FindListedAccount(distribution_, number);
}

int64_t TdmWriteChecks::FindPayee(std::string_view name) {
  // The match ignores case; with duplicate names, the first in name order wins.
  store::BookmarkKeeper keep(payees_);
  payees_.First();
  while (!payees_.Eof()) {
    if (EqualsNoCase(payees_.FieldByName("Name").AsString(), name))
      return payees_.FieldByName("hName").AsInteger();
    payees_.Next();
  }
  return 0;
}

int64_t TdmWriteChecks::FindVendorByNumber(std::string_view number) {
  store::BookmarkKeeper keep(vendors_);
  vendors_.First();
  while (!vendors_.Eof()) {
    if (EqualsNoCase(vendors_.FieldByName("Number").AsString(), number))
      return vendors_.FieldByName("hName").AsInteger();
    vendors_.Next();
  }
  return 0;
}

int64_t TdmWriteChecks::FindVendor(std::string_view numberOrName) {
  // The number is tried first, so a vendor whose number equals another vendor's name is the one
  // found.
  if (const int64_t byNumber = FindVendorByNumber(numberOrName)) return byNumber;
  store::BookmarkKeeper keep(vendors_);
  vendors_.First();
  while (!vendors_.Eof()) {
    if (EqualsNoCase(vendors_.FieldByName("Name").AsString(), numberOrName))
      return vendors_.FieldByName("hName").AsInteger();
    vendors_.Next();
  }
  return 0;
}

int64_t TdmWriteChecks::FindCheck(int64_t hBank, const std::string& number) {
  // Among the cash, payables and voided checks that credit this bank with exactly this reference,
  // the highest transaction key is returned.
  return Books()
      .ScalarValue(
          "SELECT MAX(\"Key_Transaction\") FROM \"qxJournal_V1\" WHERE "
          "\"FKey_AccountNumber_Credit\" = :bank AND \"Reference\" = :number AND "
          "\"Hkey_JournalClass\" IN (:cd, :ap, :void)",
          {{"bank", Value(hBank)},
           {"number", Value(number)},
           {"cd", Value(journal::JrnlClassNumber(TJrnlEnum::jeCDCHECK))},
           {"ap", Value(journal::JrnlClassNumber(TJrnlEnum::jeAPCHECK))},
           {"void", Value(journal::JrnlClassNumber(TJrnlEnum::jeVOIDCHECK))}})
      .AsInteger();
}

// --- Opening and loading ------------------------------------------------------------------------

bool TdmWriteChecks::Open(int64_t hTransaction) {
  // Opening is refused when today falls in the closed period. PayBills has its own opening path. A
  // new check is started in the engine before the empty screen is shown.
  if (!CheckOpenPeriod(Today())) return false;
  if (mode_ == Mode::PayBills) return OpenPayBills();
  if (hTransaction > 0) {
    ShowTransaction(hTransaction);
  } else {
    SrcJrnl().NewTransaction();
    TdmAncestor::ShowTransaction(0);
    StartNewTransaction();
  }
  FireState();
  return true;
}

void TdmWriteChecks::ShowTransaction(int64_t hTransaction) {
  // FireState follows the base show so the screen refreshes the state that AfterLoad just set.
  TdmAncestor::ShowTransaction(hTransaction);
  FireState();
}

void TdmWriteChecks::AfterLoad(int64_t h) {
  // Both flags are held so the SetField calls below do not fire PayeeChanged or the bank handler
  // as if the user had typed.
  Hold loading(loading_, true);
  Hold handling(handling_, true);
  addressChanged_ = false;
  addressDecision_.reset();
  voided_ = false;
  headerReadOnly_ = false;
  // A new transaction (h of 0 or less) only closes the bills list; the header defaults come from
  // NewHeader.
  if (h <= 0) {
    invoicesDue_->Close();
    return;
  }
  const int64_t payee = header_.FieldByName("hPayee").AsInteger();
  currentPayee_ = payee;
  // The vendor field is not stored by the engine, so it is rebuilt from the payee's name type: the
  // vendor when the payee is a vendor, otherwise 0.
  const bool vendor = NameType(payee) == names::kVendorName;
  SetField(header_, "hVendor", Value(vendor ? payee : int64_t{0}));
  const int64_t bank = header_.FieldByName("hBank").AsInteger();
  toBePrinted_ = bank == kToBePrinted;
  if (toBePrinted_) {
    rememberedBank_ = FirstBank();
    rememberedReference_.clear();
  }
  voided_ = JournalClass() == TJrnlEnum::jeVOIDCHECK;
  const std::string changed =
      Books()
          .ScalarValue(
              "SELECT \"AddressChange\" FROM \"qxCheckInfo_V1\" WHERE \"hTransaction\" = :h",
              {{"h", Value(h)}})
          .AsString();
  // A stored address override in the side row wins; when the side row holds none, the payee's own
  // stored address is shown.
  SetField(header_, "Address", Value(changed.empty() ? NameAddress(payee) : changed));
  {
    store::ControlsDisabler quiet(lines_);
    lines_.First();
    while (!lines_.Eof()) {
      // Each line is given the header's payee, so the PayBills filter and the printing see the
      // lines as belonging to this check.
      if (lines_.FieldByName("hPayee").AsInteger() != payee)
        SetField(lines_, "hPayee", Value(payee));
      lines_.Next();
    }
    lines_.First();
  }
  invoicesDue_->Close();
  // For a payables check, the bills are rebuilt as they stood before this check, and each bill
  // line presets the amount the check pays on that bill.
  if (JournalClass() == TJrnlEnum::jeAPCHECK && vendor) {
    // The bills as they stood before this check, each showing what the check pays on it.
    invoicesDue_->Build(payee, h);
    store::BookmarkKeeper keep(lines_);
    lines_.First();
    while (!lines_.Eof()) {
      const int64_t bill = lines_.FieldByName("hSourceTransaction").AsInteger();
      if (bill > 0) invoicesDue_->PresetAmount(bill, lines_.FieldByName("Amount").AsMoney());
      lines_.Next();
    }
    if (invoicesDue_->IsOpen()) invoicesDue_->Bills().First();
  }
  // Zero amounts are accepted for a voided check, and for a stored zero check with a payee, so
  // either can be saved again.
  SrcJrnl().AllowZeroAmount = voided_ || (HeaderAmount().IsZero() && payee > 0);
  headerReadOnly_ = SrcJrnl().Store().IsCleared(h);
}

// --- Header fields ------------------------------------------------------------------------------

void TdmWriteChecks::SetBank(int64_t hBank) {
  // While the check is to be printed, the bank is only remembered, and SetToBePrinted(false)
  // restores it.
  if (ToBePrinted()) {
    rememberedBank_ = hBank;
    return;
  }
  SetField(header_, "hBank", Value(hBank));
}

bool TdmWriteChecks::ToBePrinted() const {
  // With no header row, the mode flag answers; otherwise the bank field decides, since the
  // placeholder bank means the check is to be printed.
  if (!header_.Active() || const_cast<store::MemTable&>(header_).RecordCount() == 0)
    return toBePrinted_;
  return header_.FieldByName("hBank").AsInteger() == kToBePrinted;
}

bool TdmWriteChecks::ToBePrintedLocked() const {
  // The to-be-printed choice is locked when the check's date falls on or before the books-closed
  // date; an empty date never locks it.
  const Date d = GetTransactionDate();
  return !d.IsEmpty() && const_cast<TdmWriteChecks*>(this)->SrcJrnl().CheckDate(d) ==
                             journal::TqxSrcJrnl::DateCheck::OnOrBeforeBooksClosed;
}

bool TdmWriteChecks::SetToBePrinted(bool on) {
  // PayBills checks always use the placeholder, so the request is echoed back without changes.
  if (mode_ == Mode::PayBills) return on;
  if (ToBePrintedLocked()) return false;
  if (on == ToBePrinted()) {
    toBePrinted_ = on;
    return true;
  }
  // The bank and reference are swapped out and later restored. For example, bank 12 with "1045"
  // becomes placeholder with "" when switched on, and 12 with "1045" again when switched off. With
  // nothing remembered, the first bank is used with its next number.
  if (on) {
    rememberedBank_ = header_.FieldByName("hBank").AsInteger();
    rememberedReference_ = header_.FieldByName("Reference").AsString();
    SetField(header_, "hBank", Value(kToBePrinted));
    SetField(header_, "Reference", Value(std::string()));
  } else {
    const int64_t bank = rememberedBank_ > 0 ? rememberedBank_ : FirstBank();
    const std::string reference =
        rememberedReference_.empty() ? NextCheckNumber(bank) : rememberedReference_;
    SetField(header_, "hBank", Value(bank));
    SetField(header_, "Reference", Value(reference));
  }
  toBePrinted_ = on;
  FireState();
  return true;
}

void TdmWriteChecks::SetDate(Date d) { SetField(header_, "DateOfTransaction", Value(d)); }

void TdmWriteChecks::SetReference(const std::string& reference) {
  if (ToBePrinted()) return;  // "<To Be Printed>" cannot be edited
  SetField(header_, "Reference", Value(reference));
}

void TdmWriteChecks::SetAmount(Money amount) { SetField(header_, "Amount", Value(amount)); }

void TdmWriteChecks::SetMemo(const std::string& memo) { SetField(header_, "Memo", Value(memo)); }

void TdmWriteChecks::SetAddress(const std::string& address) {
  // An unchanged text neither marks the address as edited nor resets an earlier answer, so no
  // needless question is asked before saving.
  if (header_.FieldByName("Address").AsString() == address) return;
  SetField(header_, "Address", Value(address));
  addressChanged_ = true;
  addressDecision_.reset();
}

bool TdmWriteChecks::SetPayee(int64_t hName) {
  SetField(header_, "hPayee", Value(hName));
  // The result shows whether the choice stuck, because PayeeChanged may refuse an inactive vendor
  // or put the previous payee back.
  return header_.FieldByName("hPayee").AsInteger() == hName;
}

bool TdmWriteChecks::SetVendor(int64_t hVendor) {
  SetField(header_, "hVendor", Value(hVendor));
  return header_.FieldByName("hVendor").AsInteger() == hVendor;
}

int64_t TdmWriteChecks::NameType(int64_t hName) {
  // Returns -1 for a non-positive handle or an unknown name, so such a name never compares equal
  // to a vendor type.
  if (hName <= 0) return -1;
  const Value v =
      Books().ScalarValue("SELECT \"Fkey_NameType\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                          {{"h", Value(hName)}});
  return v.IsEmpty() ? -1 : v.AsInteger();
}

std::string TdmWriteChecks::NameAddress(int64_t hName) {
  if (hName <= 0) return {};
  return Books()
      .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :h",
                   {{"h", Value(hName)}})
      .AsString();
}

std::string TdmWriteChecks::VendorCheckMemo(int64_t hVendor) {
  return Books()
      .ScalarValue("SELECT \"CheckMemo\" FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :h",
                   {{"h", Value(hVendor)}})
      .AsString();
}

bool TdmWriteChecks::LinesPayBills() {
  store::BookmarkKeeper keep(lines_);
  lines_.First();
  while (!lines_.Eof()) {
    if (lines_.FieldByName("hSourceTransaction").AsInteger() > 0) return true;
    lines_.Next();
  }
  return false;
}

// The loop does not advance after a Delete. Each deleted entry is marked so the engine removes its
// stored row on the next save. With billsOnly set, distribution lines stay.
void TdmWriteChecks::RemoveLines(bool billsOnly) {
  store::ControlsDisabler quiet(lines_);
  lines_.CheckBrowseMode();
  lines_.First();
  while (!lines_.Eof()) {
    if (billsOnly && lines_.FieldByName("hSourceTransaction").AsInteger() == 0) {
      lines_.Next();
      continue;
    }
    MarkEntryDeleted(lines_.FieldByName("hThisEntry").AsInteger());
    lines_.Delete();
  }
  lines_.First();
}

void TdmWriteChecks::PayeeChanged(int64_t hName, bool fromVendorField) {
  // The guard stops re-entry, since the SetField calls below fire the same handlers. Loading and
  // PayBills mode set payees without these rules.
  if (handling_ || loading_ || ModifiedTest().EngineLoading() || mode_ == Mode::PayBills) return;
  Hold handling(handling_, true);
  const int64_t before = currentPayee_;
  // putBack restores the payee the check had before, and restores the vendor only when that payee
  // is a vendor.
  auto putBack = [&] {
    SetField(header_, "hPayee", Value(before));
    SetField(header_, "hVendor", Value(NameType(before) == names::kVendorName ? before : 0));
  };
  // Clearing either field clears the other one, the address and the bills list, and the journal
  // class drops back to a cash check.
  if (hName == 0) {
    SetField(header_, fromVendorField ? "hPayee" : "hVendor", Value(int64_t{0}));
    SetField(header_, "Address", Value(std::string()));
    addressChanged_ = false;
    invoicesDue_->Close();
    currentPayee_ = 0;
    ApplyJournalClass();
    FireState();
    return;
  }
  const int64_t type = NameType(hName);
  const bool saved = ThisTransaction() > 0;
  if (type == names::kVendorName) {
    const bool inactive =
        Books()
            .ScalarValue("SELECT \"Inactive\" FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :h",
                         {{"h", Value(hName)}})
            .AsBool();
    if (inactive) {
      ShowInfo(text::kInactiveVendor);
      SetField(header_, "hPayee", Value(int64_t{0}));
      SetField(header_, "hVendor", Value(int64_t{0}));
      SetField(header_, "Address", Value(std::string()));
      invoicesDue_->Close();
      currentPayee_ = 0;
      ApplyJournalClass();
      FireState();
      return;
    }
    // The lines of a stored check go (its bills become unpaid); the user is asked unless
    // the check is still to be printed.
    if (saved && !ToBePrinted() && !GetPrompts().YesNo(text::kChangeVendor)) {
      putBack();
      return;
    }
    SetField(header_, "hPayee", Value(hName));
    SetField(header_, "hVendor", Value(hName));
    // A new check keeps its distribution; payments of another vendor's bills never stay.
    RemoveLines(!saved);
  } else {
    // A non-vendor payee may keep distribution lines, but lines paying bills are removed, after
    // asking when the check is stored and not to be printed.
    if (LinesPayBills()) {
      if (saved && !ToBePrinted() && !GetPrompts().YesNo(text::kChangeVendor)) {
        putBack();
        return;
      }
      RemoveLines(true);
    }
    SetField(header_, "hVendor", Value(int64_t{0}));
    // A non-vendor name typed into the vendor field is still taken as the payee.
    if (fromVendorField) SetField(header_, "hPayee", Value(hName));
  }
  // A new payee replaces any typed address with the payee's stored one and clears the pending
  // address question.
  currentPayee_ = hName;
  SetField(header_, "Address", Value(NameAddress(hName)));
  addressChanged_ = false;
  addressDecision_.reset();
  {
    store::ControlsDisabler quiet(lines_);
    store::BookmarkKeeper keep(lines_);
    lines_.First();
    while (!lines_.Eof()) {
      SetField(lines_, "hPayee", Value(hName));
      lines_.Next();
    }
  }
  // For a vendor, its open bills are listed, an empty memo takes the vendor's check memo, and the
  // amount is recomputed from the lines.
  if (type == names::kVendorName) {
    invoicesDue_->Build(hName, 0);
    if (header_.FieldByName("Memo").AsString().empty())
      SetField(header_, "Memo", Value(VendorCheckMemo(hName)));
    RecalcVendorAmount();
  } else {
    invoicesDue_->Close();
  }
  ApplyJournalClass();
  FireState();
}

void TdmWriteChecks::ApplyJournalClass() {
  // A void wins over everything else. Any vendor, or PayBills mode, makes a payables check; all
  // other checks are cash checks.
  if (voided_) {
    SetJournalClass(TJrnlEnum::jeVOIDCHECK);
  } else if (mode_ == Mode::PayBills || header_.FieldByName("hVendor").AsInteger() > 0) {
    SetJournalClass(TJrnlEnum::jeAPCHECK);
  } else {
    SetJournalClass(TJrnlEnum::jeCDCHECK);
  }
}

bool TdmWriteChecks::ShowsBills() const {
  return mode_ == Mode::Checks && header_.Active() &&
         header_.FieldByName("hVendor").AsInteger() > 0;
}

bool TdmWriteChecks::AddTypedPayee(const std::string& name) {
  // A name typed without a match becomes a new name of the "other" type. The lists are reloaded so
  // the payee lookup finds it before it is chosen.
  names::TdmUpdateNameInfo update(Services());
  names::NameInfo info;
  info.name = name;
  info.nameType = names::kOtherName;
  if (!update.AddUpdateNames_Dispatch(info)) return false;
  LoadLookups();
  return SetPayee(info.key);
}

bool TdmWriteChecks::TakeHandOff() {
  // Nothing is taken when no name was saved or its key is not positive. The lists are reloaded so
  // the new name is found, and a vendor goes through the vendor field so its bills come with it.
  auto saved = handOff_.Take();
  if (!saved || saved->key <= 0) return false;
  LoadLookups();
  if (saved->nameType == names::kVendorName) return SetVendor(saved->key);
  return SetPayee(saved->key);
}

// --- Lines --------------------------------------------------------------------------------------

void TdmWriteChecks::AddLine(int64_t hAccount, std::optional<Money> amount,
                             const std::string& description) {
  // Pending header edits are posted first. A zero account takes the payee's default account.
  header_.CheckBrowseMode();
  if (hAccount == 0) {
    const int64_t payee = header_.FieldByName("hPayee").AsInteger();
    if (payee > 0)
      hAccount = Books()
                     .ScalarValue(
                         "SELECT \"DefaultAccount\" FROM \"qxName_V1\" WHERE "
                         "\"Pkey_Names\" = :h",
                         {{"h", Value(payee)}})
                     .AsInteger();
  }
  lines_.Append();
  lines_.FieldByName("Description").Set(Value(description));
  if (amount) lines_.FieldByName("Amount").Set(Value(*amount));
  // The account is set after the amount so the hDebit handler sees the final amount and, when none
  // was given, fills in the rest of the header amount (interactive use only).
  lines_.FieldByName("hDebit").Set(Value(hAccount));
  lines_.CheckBrowseMode();
}

void TdmWriteChecks::SetLineAccount(int64_t hAccount) {
  SetField(lines_, "hDebit", Value(hAccount));
}

void TdmWriteChecks::SetLineAmount(Money amount) { SetField(lines_, "Amount", Value(amount)); }

void TdmWriteChecks::SetLineDescription(const std::string& description) {
  SetField(lines_, "Description", Value(description));
}

bool TdmWriteChecks::DeleteLine() {
  // A line still being inserted is cancelled, with no question asked.
  if (lines_.State() == store::DatasetState::Insert) {
    lines_.Cancel();
    return true;
  }
  lines_.CheckBrowseMode();
  if (lines_.IsEmpty()) return false;
  const int64_t entry = lines_.FieldByName("hThisEntry").AsInteger();
  const int64_t bill = lines_.FieldByName("hSourceTransaction").AsInteger();
  // A vendor check's line is removed without asking and marked for deletion; any other check asks
  // through ConfirmDeleteLine first.
  if (header_.FieldByName("hVendor").AsInteger() > 0) {
    MarkEntryDeleted(entry);
  } else if (!ConfirmDeleteLine(entry, text::kDeleteLine)) {
    return false;
  }
  lines_.Delete();
  // Removing a bill line clears that bill's payment in the list and recomputes the vendor check's
  // amount.
  if (bill > 0) {
    invoicesDue_->PresetAmount(bill, Money());
    RecalcVendorAmount();
  }
  return true;
}

Money TdmWriteChecks::LinesTotal() {
  Money total;
  if (!lines_.Active()) return total;
  // Pending line edits are posted before summing. The sum covers the lines the dataset shows, so
  // in PayBills mode only the current vendor's lines count.
  lines_.CheckBrowseMode();
  store::BookmarkKeeper keep(lines_);
  lines_.First();
  while (!lines_.Eof()) {
    total += lines_.FieldByName("Amount").AsMoney();
    lines_.Next();
  }
  return total;
}

void TdmWriteChecks::RecalcVendorAmount() {
  // A vendor's check pays what its bill lines say.
  if (mode_ != Mode::Checks || header_.FieldByName("hVendor").AsInteger() == 0 || voided_) return;
  // A vendor check with no bill lines keeps a typed non-zero amount. Otherwise the amount follows
  // the lines: bill lines of 30 and 20 set it to 50.
  if (!LinesPayBills() && !HeaderAmount().IsZero()) return;
  const Money total = LinesTotal();
  if (total != HeaderAmount()) SetField(header_, "Amount", Value(total));
}

// --- Bills --------------------------------------------------------------------------------------

bool TdmWriteChecks::PayBill(int64_t hBill, Money amount) {
  // Returns false when the bill is not in the list. Setting the amount reports the payment back
  // through PaymentChanged.
  if (!invoicesDue_->LocateBill(hBill)) return false;
  invoicesDue_->SetAmount(amount);
  return true;
}

bool TdmWriteChecks::PayInvoice(std::string_view invoiceNumber, std::optional<Money> amount) {
  // In PayBills mode the vendor is 0, so the invoice is searched among every vendor's bills.
  // Without an amount, the bill's whole balance due is paid.
  const int64_t vendor = mode_ == Mode::Checks ? header_.FieldByName("hVendor").AsInteger() : 0;
  if (!invoicesDue_->LocateInvoice(vendor, invoiceNumber)) return false;
  store::MemTable& bills = invoicesDue_->Bills();
  invoicesDue_->SetAmount(amount ? *amount : bills.FieldByName("BalanceDue").AsMoney());
  return true;
}

bool TdmWriteChecks::LocateHeaderOf(int64_t hVendor) {
  header_.CheckBrowseMode();
  return header_.Locate("hPayee", {Value(hVendor)});
}

void TdmWriteChecks::FilterLines() {
  if (mode_ != Mode::PayBills || !lines_.Active()) return;
  // With no header row the filter key is -1, so no line shows. The refilter is skipped when the
  // vendor has not changed.
  const int64_t payee = header_.Active() && header_.RecordCount() > 0
                            ? header_.FieldByName("hPayee").AsInteger()
                            : -1;
  if (payee == filterPayee_ && lines_.Filtered()) return;
  filterPayee_ = payee;
  lines_.SetFiltered(true);
  lines_.Refilter();
}

void TdmWriteChecks::PaymentChanged(const TPaymentChange& change) {
  if (loading_ || voided_) return;
  Hold handling(handling_, true);
  // The change is applied as a difference: paying 40 adds 40 to the line and header, and lowering
  // it to 25 then subtracts 15.
  const Money delta = change.newAmount - change.oldAmount;
  store::MemTable& bills = invoicesDue_->Bills();
  const std::string invoice =
      bills.Active() ? bills.FieldByName("InvoiceNumber").AsString() : std::string();
  if (mode_ == Mode::PayBills) {
    // A vendor's check is created on its first non-zero payment, with the vendor's check memo. A
    // payment of zero never creates one.
    if (!LocateHeaderOf(change.hVendor)) {
      if (change.newAmount.IsZero()) return;
      header_.Append();
      header_.FieldByName("hPayee").Set(Value(change.hVendor));
      header_.FieldByName("hVendor").Set(Value(change.hVendor));
      header_.FieldByName("Memo").Set(Value(VendorCheckMemo(change.hVendor)));
      header_.Post();
    }
    // The lines are filtered to this vendor before the bill line is located, so only this check's
    // lines are searched.
    FilterLines();
    SetField(header_, "Amount", Value(header_.FieldByName("Amount").AsMoney() + delta));
    SetField(header_, "hSourceTransaction", Value(change.hSourceTransaction));
    SetField(header_, "hSourceEntry", Value(change.hSourceEntry));
  } else {
    SetField(header_, "hSourceTransaction", Value(change.hSourceTransaction));
    SetField(header_, "hSourceEntry", Value(change.hSourceEntry));
  }
  lines_.CheckBrowseMode();
  const bool found = lines_.Locate("hSourceTransaction", {Value(change.hSourceTransaction)});
  if (!change.newAmount.IsZero()) {
    if (!found) {
      lines_.Append();
      lines_.FieldByName("hPayee").Set(Value(change.hVendor));
      // A new bill line is described by the invoice number, cut to the field's 50 characters.
      lines_.FieldByName("Description")
          .Set(Value(Utf8Left(Sprintf(std::string(invoices_due_text::kDescription), invoice), 50)));
    } else {
      lines_.Edit();
    }
    lines_.FieldByName("Amount").Set(Value(lines_.FieldByName("Amount").AsMoney() + delta));
    lines_.FieldByName("hDebit").Set(Value(change.hDebit));
    lines_.FieldByName("hSourceEntry").Set(Value(change.hSourceEntry));
    lines_.FieldByName("hSourceTransaction").Set(Value(change.hSourceTransaction));
    lines_.Post();
  } else if (found) {
    MarkEntryDeleted(lines_.FieldByName("hThisEntry").AsInteger());
    lines_.Delete();
  }
  if (mode_ == Mode::PayBills) {
    // In PayBills mode, a vendor's check whose lines are all gone is dropped when its amount's raw
    // magnitude is under 50.
    if (lines_.IsEmpty() && header_.FieldByName("Amount").AsMoney().Abs().Raw() < 50) {
      header_.Delete();
      FilterLines();
    }
  } else {
    RecalcVendorAmount();
  }
}

// --- Saving -------------------------------------------------------------------------------------

std::string TdmWriteChecks::MissingRequiredField() {
  // Returns the caption of the first missing field in the screen's order, or an empty string when
  // nothing is missing. A to-be-printed check needs no bank or reference, and a voided check may
  // have no amount.
  header_.CheckBrowseMode();
  const bool toBePrinted = ToBePrinted();
  const int64_t bank = header_.FieldByName("hBank").AsInteger();
  if (!toBePrinted && bank <= 0) return std::string(text::kFieldBank);
  if (GetTransactionDate().IsEmpty()) return std::string(text::kFieldDate);
  if (!toBePrinted && Trim(GetReference()).empty()) return std::string(text::kFieldReference);
  if (header_.FieldByName("hPayee").AsInteger() <= 0) return std::string(text::kFieldPayee);
  if (!voided_ && HeaderAmount().IsZero()) return std::string(text::kFieldAmount);
  return {};
}

bool TdmWriteChecks::CanSave(bool /*isExisting*/) {
  // PayBills checks skip both questions. In Checks mode a reference already used for this bank is
  // saved again only on Yes.
  header_.CheckBrowseMode();
  if (mode_ == Mode::PayBills) return true;
  const std::string reference = GetReference();
  if (!ToBePrinted() && !reference.empty() &&
      ReferenceUsedForAccount(header_.FieldByName("hBank").AsInteger(), ThisTransaction(),
                              reference) &&
      !GetPrompts().YesNo(text::kReuseNumber))
    return false;
  // Asked before the books are locked for the save; the answer is carried out inside it.
  if (addressChanged_ && header_.FieldByName("hPayee").AsInteger() > 0 && !addressDecision_)
    addressDecision_ = GetPrompts().YesNo(text::kAddressChanged);
  return true;
}

bool TdmWriteChecks::Save() {
  if (RefuseInClosedPeriod()) return false;
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  return SaveIfNeeded();
}

void TdmWriteChecks::ReadyToCommit(bool& cancel, int64_t h) {
  store::Database& db = Books();
  const store::Params p{{"h", Value(h)}};
  // The side row is inserted only when missing, so re-saving keeps the address override stored
  // earlier.
  db.Execute(
      "INSERT INTO \"qxCheckInfo_V1\" (\"hTransaction\", \"AddressChange\", \"Cleared\") SELECT "
      ":h, NULL, 0 WHERE NOT EXISTS (SELECT 1 FROM \"qxCheckInfo_V1\" WHERE \"hTransaction\" = :h)",
      p);
  const int64_t payee = header_.FieldByName("hPayee").AsInteger();
  if (mode_ == Mode::Checks && addressChanged_ && addressDecision_ && payee > 0) {
    const std::string address = header_.FieldByName("Address").AsString();
    // On Yes the payee's name row takes the address and the check's override is cleared. A failed
    // name update cancels the whole save.
    if (*addressDecision_) {
      // The payee's own row takes the address; this check needs no copy of its own.
      store::Query q(db,
                     "SELECT \"Name\", \"Fkey_NameType\" FROM \"qxName_V1\" WHERE "
                     "\"Pkey_Names\" = :h");
      q.SetParam("h", Value(payee));
      q.Open();
      names::NameInfo info;
      info.key = payee;
      info.name = q.FieldByName("Name").AsString();
      info.nameType = q.FieldByName("Fkey_NameType").AsInteger();
      info.address = address;
      q.Close();
      names::TdmUpdateNameInfo update(Services());
      if (!update.AddUpdateNames_Dispatch(info)) {
        cancel = true;
        return;
      }
      db.Execute(
          "UPDATE \"qxCheckInfo_V1\" SET \"AddressChange\" = NULL WHERE \"hTransaction\" = :h", p);
    } else {
      // On No the override is stored on this check's side row, and AfterLoad shows it in place of
      // the payee's address.
      db.Execute("UPDATE \"qxCheckInfo_V1\" SET \"AddressChange\" = :a WHERE \"hTransaction\" = :h",
                 {{"h", Value(h)}, {"a", Value(address)}});
    }
  }
  if (mode_ == Mode::Checks && !ToBePrinted()) {
    // Only a digits-only positive reference is stored as the bank's reference value: "1045" is
    // stored, while "EFT" or "0" leaves it unchanged.
    if (const auto number = CheckNumberValue(GetReference()); number && *number > 0)
      SrcJrnl().StoreNextRefValue(std::to_string(header_.FieldByName("hBank").AsInteger()),
                                  *number);
  }
  // The saved date becomes the next new check's date, and the handle is recorded for Saved and for
  // the PayBills run.
  nextDate_ = GetTransactionDate();
  pendingSaved_ = h;
  savedInRun_.push_back(h);
}

void TdmWriteChecks::Saved(int64_t h) {
  // Clearing the address state after a save means the next save does not ask again.
  lastSaved_ = h;
  lastSavedReference_ = GetReference();
  addressChanged_ = false;
  addressDecision_.reset();
  if (OnCheckSaved) OnCheckSaved(h);
}

void TdmWriteChecks::DeleteSideRows(int64_t h) {
  // The side row is removed in its own write scope after the engine's delete.
  store::WriteScope scope(Books());
  Books().Execute("DELETE FROM \"qxCheckInfo_V1\" WHERE \"hTransaction\" = :h", {{"h", Value(h)}});
  scope.Commit();
}

// --- Commands -----------------------------------------------------------------------------------

bool TdmWriteChecks::IsVoided() const { return voided_; }

bool TdmWriteChecks::VoidCheck() {
  const int64_t h = ThisTransaction();
  // A new or already voided check, one in the closed period, or a cleared one is not voided, and
  // neither is one the user declines.
  if (h <= 0 || voided_) return false;
  if (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h)) return false;
  if (!GetPrompts().YesNo(text::kConfirmVoid)) return false;
  Hold handling(handling_, true);
  // The lines stay but with zero amounts and no bill link, so the bills become unpaid. Zero
  // amounts are then allowed, and the modified mark makes the next save write the void.
  invoicesDue_->ClearAmounts();
  SetField(header_, "Amount", Value(Money()));
  {
    store::ControlsDisabler quiet(lines_);
    lines_.CheckBrowseMode();
    lines_.First();
    while (!lines_.Eof()) {
      lines_.Edit();
      lines_.FieldByName("Amount").Set(Value(Money()));
      lines_.FieldByName("hSourceTransaction").Set(Value(int64_t{0}));
      lines_.FieldByName("hSourceEntry").Set(Value(int64_t{0}));
      lines_.Post();
      lines_.Next();
    }
    lines_.First();
  }
  SrcJrnl().AllowZeroAmount = true;
  voided_ = true;
  ApplyJournalClass();
  ModifiedTest().SetModified(true);
  FireState();
  return true;
}

bool TdmWriteChecks::DeleteCheck() {
  const int64_t h = ThisTransaction();
  if (h > 0 && (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h))) return false;
  // With nothing stored, the edits are dropped and false is returned, because nothing was deleted.
  if (h <= 0) {
    // Nothing stored: the check being written is dropped.
    CancelChanges();
    return false;
  }
  if (!DeleteCurrentTransaction()) return false;
  // After a deletion the journal class returns to a cash check for the next one.
  SetJournalClass(TJrnlEnum::jeCDCHECK);
  FireState();
  return true;
}

bool TdmWriteChecks::RefuseInClosedPeriod() {
  const int64_t h = ThisTransaction();
  return h > 0 && IsTransactionInClosedPeriod(h);
}

void TdmWriteChecks::FireState() {
  if (OnStateChanged) OnStateChanged();
}

// --- Pay bills ----------------------------------------------------------------------------------

void TdmWriteChecks::SetAllDates(Date d) {
  // nextDate_ is set as well, so checks created after this point take the same date.
  nextDate_ = d;
  header_.CheckBrowseMode();
  store::BookmarkKeeper keep(header_);
  header_.First();
  while (!header_.Eof()) {
    SetField(header_, "DateOfTransaction", Value(d));
    header_.Next();
  }
}

bool TdmWriteChecks::OpenPayBills() {
  // Both tables are emptied for a new run. The result is false, with a message, when no bill is
  // open.
  SrcJrnl().NewTransaction();
  header_.Close();
  lines_.Close();
  header_.Open();
  lines_.Open();
  FilterLines();
  ResetModified();
  if (!invoicesDue_->Build(0, 0)) {
    ShowInfo(invoices_due_text::kNoBills);
    return false;
  }
  return true;
}

void TdmWriteChecks::ForgetHandles() {
  // Nothing of a failed run was stored: every check and line is new again. (The engine puts
  // back what it can see; the lines of the other vendors' checks are filtered out of its
  // sight.)
  store::ControlsDisabler quietLines(lines_);
  store::ControlsDisabler quietHeader(header_);
  lines_.SetFiltered(false);
  lines_.First();
  while (!lines_.Eof()) {
    SetField(lines_, "hThisEntry", Value(int64_t{0}));
    SetField(lines_, "hThisTransaction", Value(int64_t{0}));
    lines_.Next();
  }
  header_.First();
  while (!header_.Eof()) {
    SetField(header_, "hThisTransaction", Value(int64_t{0}));
    header_.Next();
  }
  header_.First();
  // Resetting filterPayee_ to -1 forces FilterLines to refilter, and the engine is switched back
  // to adding so the next attempt inserts every check again.
  filterPayee_ = -1;
  FilterLines();
  savedInRun_.clear();
  SrcJrnl().SetIsAdding(true);
}

int TdmWriteChecks::CheckCount() {
  header_.CheckBrowseMode();
  return header_.Active() ? header_.RecordCount() : 0;
}

bool TdmWriteChecks::PayBills(Date payDate) {
  // Nothing is paid without a Yes or without at least one check. Every check is given the chosen
  // date before the single save.
  if (!GetPrompts().YesNo(text::kPayTheseBills)) return false;
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  paidChecks_.clear();
  if (CheckCount() == 0) return false;
  SetAllDates(payDate);
  savedInRun_.clear();
  // The engine writes every vendor's check inside one write scope: a failure leaves none.
  header_.First();
  bool saved = false;
  // On a thrown error or a refused save, every handle is forgotten so a retry writes all checks as
  // new; the error is then thrown on.
  try {
    saved = SaveTransaction();
  } catch (...) {
    ForgetHandles();
    throw;
  }
  if (!saved) {
    ForgetHandles();
    return false;
  }
  // The handles collected by ReadyToCommit become the paid checks, and the last one is reported as
  // saved.
  paidChecks_ = savedInRun_;
  lastSaved_ = paidChecks_.empty() ? 0 : paidChecks_.back();
  if (Shell()) Shell()->RefreshRegisters();
  return true;
}

// --- Printing -----------------------------------------------------------------------------------

std::shared_ptr<store::MemTable> TdmWriteChecks::PrintRows() {
  auto t = std::make_shared<store::MemTable>("Check");
  t->AddField("Account", FieldType::Text, 160);
  t->AddField("Description", FieldType::Text, 50);
  t->AddField("Debit", FieldType::Money);
  t->AddField("Credit", FieldType::Money);
  t->Open();
  lines_.CheckBrowseMode();
  store::BookmarkKeeper keep(lines_);
  lines_.First();
  Money total;
  // Each line gives a debit row; one credit row for the bank then balances them. Lines of 30 and
  // 20 give a credit of 50.
  while (!lines_.Eof()) {
    const Money amount = lines_.FieldByName("Amount").AsMoney();
    total += amount;
    t->AppendRecord({Value(lines_.FieldByName("DisplayAccount").AsString()),
                     Value(lines_.FieldByName("Description").AsString()), Value(amount),
                     Value(Money())});
    lines_.Next();
  }
  const int64_t bank = header_.FieldByName("hBank").AsInteger();
  std::string bankText = std::string(text::kToBePrintedReference);
  // A real bank shows its listed number and name, or its handle as text when it is not listed; the
  // placeholder shows the to-be-printed text.
  if (bank != kToBePrinted) {
    const Value shown = banks_.Lookup("hAccount", {Value(bank)}, "AccountNumberName");
    bankText = shown.IsEmpty() ? std::to_string(bank) : shown.AsString();
  }
  t->AppendRecord({Value(bankText), Value(header_.FieldByName("Memo").AsString()), Value(Money()),
                   Value(total)});
  return t;
}

// --- Point-of-entry allocation ----------------------------------------------------------------

bool TdmWriteChecks::OffersPointOfEntryAllocation() const { return mode_ == Mode::Checks; }

void TdmWriteChecks::StartPointOfEntryAllocation() {
  if (mode_ != Mode::Checks || !header_.Active()) return;
  // A check that pays bills is not allocated; the user gets a message instead. Otherwise the
  // header amount is spread over the lines' accounts.
  if (ShowsBills()) {
    ShowInfo(text::kAllocateBillCheck);
    return;
  }
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  OpenPointOfEntryAllocation(lines_.FieldByName("hThisEntry"), lines_.FieldByName("hDebit"), lines_,
                             lines_.FieldByName("Amount"), HeaderAmount());
}

}  // namespace mb::entry
