/*
 * Drives the cash-receipt entry screen through three in-memory datasets: a header (bank, payer,
 * client, amount, date, memo, address), credit lines, and the open invoices of the chosen client.
 * BindEngine maps these fields to the journal engine, which loads and saves them and calls back
 * into AfterLoad, ReadyToCommit and the other handlers. A receipt is either a plain cash receipt
 * (jeARCASHPAYMENT) with freely chosen lines on listed accounts, or a client payment (jeARPAYMENT)
 * whose lines follow the amounts typed against invoices. Choosing a payer or client switches
 * between the two modes through PayerChanged, ClientChanged, LoadClient and CloseClient. The flags
 * loading_, applying_ and nameBusy_ keep the field change handlers from reacting to changes the
 * code makes itself.
 */
#include "entry/dm_cash_receipts.h"

#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "core/errors.h"
#include "core/format.h"
#include "entry/entry_fields.h"
#include "entry/open_invoices.h"
#include "names/name_types.h"
#include "names/update_name_info.h"
#include "store/query.h"

namespace mb::entry {

using journal::TJrnlEnum;
using store::FieldType;
namespace text = receipt_text;

namespace {

// An Integer-kind zero, used to clear the handle fields so they read 0 rather than empty.
const Value kZero = Value(int64_t{0});

}  // namespace

// Fields must exist before BindEngine names them to the engine and before the datasets are opened.
TdmCashReceipts::TdmCashReceipts(company::CompanyServices& services) : TdmAncestor(services) {
  DefineFields();
  BindEngine();
  header_.Open();
  lines_.Open();
  invoices_.Open();
  RegisterDataset(invoices_);
}

TdmCashReceipts::~TdmCashReceipts() = default;

// True both while AfterLoad rebuilds the screen and while the engine fills the datasets, so change
// handlers do not prompt, switch modes or mark the receipt modified for values read from the
// books.
bool TdmCashReceipts::Loading() { return loading_ || ModifiedTest().EngineLoading(); }

void TdmCashReceipts::DefineFields() {
  header_.AddField("hBank", FieldType::Integer);
  header_.AddField("hClient", FieldType::Integer);
  header_.AddField("hPayor", FieldType::Integer);
  header_.AddField("Reference", FieldType::Text, 15);
  header_.AddField("Amount", FieldType::Money);
  header_.AddField("DateOfTransaction", FieldType::Date);
  header_.AddField("Memo", FieldType::Memo);
  header_.AddField("Address", FieldType::Memo);
  header_.AddField("Total", FieldType::Money);
  header_.AddField("TotalDue", FieldType::Money);
  // Link handles the engine fills through LinkingFields; every header, line and invoice row
  // carries the same four.
  for (const char* f : {"hSourceEntry", "hSourceTransaction", "hThisEntry", "hThisTransaction"})
    header_.AddField(f, FieldType::Integer);

  lines_.AddField("hCredit", FieldType::Integer);
  lines_.AddField("Amount", FieldType::Money);
  lines_.AddField("Description", FieldType::Text, 50);
  for (const char* f : {"hThisEntry", "hThisTransaction", "hSourceEntry", "hSourceTransaction"})
    lines_.AddField(f, FieldType::Integer);
  // Calculated from hCredit by AccountNames in the OnCalcFields handler below; it is never stored.
  lines_.AddCalculatedField({"DisplayAccount", FieldType::Text, 120});

  invoices_.AddField("DateDue", FieldType::Date);
  invoices_.AddField("Reference", FieldType::Text, 15);
  invoices_.AddField("BalanceDue", FieldType::Money);
  invoices_.AddField("Amount", FieldType::Money);
  invoices_.AddField("OldAmount", FieldType::Money);
  invoices_.AddField("Description", FieldType::Memo);
  for (const char* f : {"hClient", "hSourceTransaction", "hSourceEntry", "hThisEntry",
                        "hThisTransaction", "hCredit"})
    invoices_.AddField(f, FieldType::Integer);
  // Invoice rows may only be added or removed by ListInvoices, AfterLoad and the other code that
  // holds applying_, or while loading; a user insert or delete aborts, so the user can only change
  // amounts on listed invoices.
  invoices_.BeforeInsert = [this](store::Dataset&) {
    if (!applying_ && !Loading()) throw AbortError();
  };
  invoices_.BeforeDelete = [this](store::Dataset&) {
    if (!applying_ && !Loading()) throw AbortError();
  };
  // Every change to an invoice's Amount is carried over to the payment lines by
  // InvoiceAmountChanged.
  invoices_.FieldByName("Amount").OnChange = [this](store::Field& f) { InvoiceAmountChanged(f); };

  AccountNames().Initialize(lines_, "DisplayAccount", "hCredit");
  lines_.OnCalcFields = [this](store::Dataset&) { AccountNames().UpdateDisplay(); };

  // The handle and money fields are zeroed even while loading so none stays empty. The client
  // state, class, bank and date are reset only for a receipt the user starts, and the date repeats
  // the last saved receipt's date when there is one.
  header_.OnNewRecord = [this](store::Dataset& d) {
    SetGiftReadOnly(false);
    for (const char* f : {"hBank", "hClient", "hPayor", "hSourceEntry", "hSourceTransaction",
                          "hThisEntry", "hThisTransaction"})
      d.FieldByName(f).Set(kZero);
    for (const char* f : {"Amount", "Total", "TotalDue"}) d.FieldByName(f).Set(Value(Money()));
    if (Loading()) return;
    CloseInvoices();
    clientAccounts_ = {};
    storedAddress_.clear();
    addressChanged_ = false;
    writeAddress_ = false;
    SetJournalClass(TJrnlEnum::jeARCASHPAYMENT);
    d.FieldByName("hBank").Set(Value(CurrentControlAccount()));
    d.FieldByName("DateOfTransaction").Set(Value(nextDate_.IsEmpty() ? DefaultDate() : nextDate_));
    if (OnModeChanged) OnModeChanged();
  };
  lines_.OnNewRecord = [this](store::Dataset& d) {
    Hold defaults(applying_, true);  // a blank line is not an account chosen
    for (const char* f :
         {"hCredit", "hThisEntry", "hThisTransaction", "hSourceEntry", "hSourceTransaction"})
      d.FieldByName(f).Set(kZero);
    d.FieldByName("Amount").Set(Value(Money()));
  };

  // Values of 0 or below are ignored, so clearing the bank box keeps the current control account.
  header_.FieldByName("hBank").OnChange = [this](store::Field& f) {
    if (!Loading() && f.AsInteger() > 0) SetControlAccount(f.AsInteger());
  };
  header_.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) {
    if (Interactive && !Loading()) ValidateTransactionDate(f);
  };
  header_.FieldByName("hPayor").OnChange = [this](store::Field& f) { PayerChanged(f); };
  header_.FieldByName("hClient").OnChange = [this](store::Field& f) { ClientChanged(f); };
  // Marks an edit only when a payer is set and the text differs from what FillAddress last read.
  // FillAddress holds nameBusy_, so its own write never counts as an edit.
  header_.FieldByName("Address").OnChange = [this](store::Field& f) {
    if (Loading() || nameBusy_) return;
    addressChanged_ = Payer() > 0 && f.AsString() != storedAddress_;
  };
  // Only cash-receipt lines get a remainder. On a client payment the line amounts must match the
  // invoice amounts, and code holding applying_ sets accounts without triggering this.
  lines_.FieldByName("hCredit").OnChange = [this](store::Field&) {
    if (Interactive && !Loading() && !applying_ && !IsClientPayment())
      FillRemainder(lines_.FieldByName("Amount"), HeaderAmount());
  };
}

// Tells the journal engine which dataset and field hold each part of the transaction: the header's
// bank is debited and each line's account credited. The names must match those added in
// DefineFields.
void TdmCashReceipts::BindEngine() {
  auto& e = SrcJrnl();
  e.DataSets.Control = &header_;
  e.DataSets.Detail = &lines_;
  e.ControlFields.AccountNumber = "hBank";
  e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
  e.ControlFields.hName = "hPayor";
  e.ControlFields.Amount = "Amount";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Memo = "Memo";
  e.ControlFields.Reference = "Reference";
  // Receipts carry no user of their own.
  e.ControlFields.UserId = 0;
  e.DetailFields.AccountNumber = "hCredit";
  e.DetailFields.AccountNumberType = journal::TisDBCR::isCredit;
  e.DetailFields.Amount = "Amount";
  e.DetailFields.Description = "Description";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
  e.LinkingFields.hSourceEntry = "hSourceEntry";
  e.LinkingFields.hSourceTransaction = "hSourceTransaction";
  e.SetAllowAddNew(true);
  SetJournalClass(TJrnlEnum::jeARCASHPAYMENT);

  // Clears a previous gift's locking before each load; AfterLoad locks the fields again if this
  // one is a gift.
  e.BeforeLoadTransaction = [this](int64_t) { SetGiftReadOnly(false); };
  e.AfterLoadTransaction = [this](int64_t h) { AfterLoad(h); };
  e.OnReadyToCommit = [this](bool& cancel, int64_t h) { ReadyToCommit(cancel, h); };
  // A client payment links back to its invoices and may be saved again; a receipt a deposit
  // links forward to may not.
  e.OnSaveFail = [this](bool& cont, int64_t, int64_t, int64_t forward) {
    if (forward != 0) {
      ShowInfo(text::kDeposited);
      cont = false;
    } else {
      cont = true;
    }
  };
  // The engine deletes the journal rows itself; only the memo row kept in ARPaymentInfo_V1 is left
  // to remove.
  e.AfterDeleteTransaction = [this](int64_t h) { DeleteSideRows(h); };
  OnTransactionSaved = [this](int64_t) { Saved(); };
}

// --- Lookups ---------------------------------------------------------------------------------

void TdmCashReceipts::LoadLookups() {
  // Fills four lookup lists: undeposited-funds accounts, accounts allowed on lines, payers, and
  // clients. Each call reloads them all, so callers run it again after names change. The two
  // account tables get their fields only once.
  for (store::MemTable* t : {&undeposited_, &lineAccounts_})
    if (t->FieldCount() == 0) accounts::TqxAccountListing::DefineTarget(*t);
  {
    accounts::TqxAccountListing listing(Services().ChartOfAccountsCache(), Books(),
                                        Services().Definitions());
    listing.IncludeUndeposited = true;
    listing.TargetMemoryData = &undeposited_;
    listing.Refresh();
  }
  {
    accounts::TqxAccountListing listing(Services().ChartOfAccountsCache(), Books(),
                                        Services().Definitions());
    listing.IncludeBankControlAccounts = true;
    listing.IncludeNonControlAccounts = true;
    listing.IncludeInKindControlAccounts = true;
    listing.IncludeNetAsset = true;
    listing.TargetMemoryData = &lineAccounts_;
    listing.Refresh();
  }

  // The receivable table may be absent; then no payer is a client and clients_ stays empty.
  const bool haveClients = Books().TableExists("qxReceivable_V1");
  // clients_ gets its fields in the same step, guarded by payers_ alone.
  if (payers_.FieldCount() == 0) {
    payers_.AddField("hName", FieldType::Integer);
    payers_.AddField("Name", FieldType::Text, 100);
    payers_.AddField("Number", FieldType::Text, 12);
    payers_.AddField("Type", FieldType::Text, 10);
    payers_.AddField("NameType", FieldType::Integer);
    payers_.AddField("IsClient", FieldType::Boolean);
    clients_.AddField("hName", FieldType::Integer);
    clients_.AddField("Name", FieldType::Text, 100);
    clients_.AddField("Number", FieldType::Text, 12);
    clients_.AddField("Inactive", FieldType::Boolean);
  }
  // Closing and reopening drops the rows of an earlier call before reloading.
  payers_.Close();
  payers_.Open();
  {
    // Sorted by name and then key, so FindPayer's first match among equal names is always the one
    // with the lowest key.
    store::Query q(Books(),
                   std::string("SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Number\", "
                               "n.\"Fkey_NameType\", ") +
                       (haveClients ? "EXISTS (SELECT 1 FROM \"qxReceivable_V1\" r WHERE "
                                      "r.\"Fkey_Names\" = n.\"Pkey_Names\")"
                                    : "0") +
                       " AS \"IsClient\" FROM \"qxName_V1\" n WHERE n.\"Fkey_NameType\" IN (0, "
                       "10, 1, 2, 4) ORDER BY n.\"Name\", n.\"Pkey_Names\"");
    q.Open();
    while (!q.Eof()) {
      const int64_t type = q.FieldByName("Fkey_NameType").AsInteger();
      // Values go in payers_ field order: handle, name, number, type label, type, client flag.
      payers_.AppendRecord({q.FieldByName("Pkey_Names").Get(), q.FieldByName("Name").Get(),
                            q.FieldByName("Number").Get(), Value(names::NameTypeLabel(type)),
                            Value(type), Value(q.FieldByName("IsClient").AsInteger() != 0)});
      q.Next();
    }
  }
  payers_.First();
  clients_.Close();
  clients_.Open();
  if (haveClients) {
    store::Query q(Books(),
                   "SELECT n.\"Pkey_Names\", n.\"Name\", n.\"Number\", r.\"Inactive\" FROM "
                   "\"qxReceivable_V1\" r JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = "
                   "r.\"Fkey_Names\" ORDER BY n.\"Name\", n.\"Pkey_Names\"");
    q.Open();
    while (!q.Eof()) {
      clients_.AppendRecord({q.FieldByName("Pkey_Names").Get(), q.FieldByName("Name").Get(),
                             q.FieldByName("Number").Get(),
                             Value(q.FieldByName("Inactive").AsBool())});
      q.Next();
    }
  }
  clients_.First();

  // The first undeposited-funds account is where receipts go until the user picks another.
  if (CurrentControlAccount() == 0 && !undeposited_.IsEmpty()) {
    undeposited_.First();
    SetControlAccount(undeposited_.FieldByName("hAccount").AsInteger());
  }
}

namespace {

// Matches a typed number either as displayed or with hyphens removed against the stored form. For
// example, "1000-10" matches AccountNumberStr "1000-10" or AccountNumber "100010". Returns 0 when
// nothing matches, which every caller reads as no account.
int64_t FindListed(store::MemTable& list, const std::string& number) {
  const std::string stored = accounts::StripHyphens(number);
  store::BookmarkKeeper keep(list);
  for (list.First(); !list.Eof(); list.Next())
    if (list.FieldByName("AccountNumberStr").AsString() == number ||
        list.FieldByName("AccountNumber").AsString() == stored)
      return list.FieldByName("hAccount").AsInteger();
  return 0;
}

}  // namespace

// The lists are loaded on first use.
int64_t TdmCashReceipts::FindUndeposited(const std::string& number) {
  if (!undeposited_.Active()) LoadLookups();
  return FindListed(undeposited_, number);
}

int64_t TdmCashReceipts::FindLineAccount(const std::string& number) {
  if (!lineAccounts_.Active()) LoadLookups();
  return FindListed(lineAccounts_, number);
}

// Matching ignores case and surrounding spaces: " smith " finds "Smith". Names are tried across
// all payers first, then numbers, but numbers only among clients. Blank input finds nothing.
int64_t TdmCashReceipts::FindPayer(const std::string& nameOrNumber) {
  if (!payers_.Active()) LoadLookups();
  const std::string wanted = ToLower(Trim(nameOrNumber));
  if (wanted.empty()) return 0;
  store::BookmarkKeeper keep(payers_);
  for (payers_.First(); !payers_.Eof(); payers_.Next())
    if (ToLower(payers_.FieldByName("Name").AsString()) == wanted)
      return payers_.FieldByName("hName").AsInteger();
  for (payers_.First(); !payers_.Eof(); payers_.Next())
    if (payers_.FieldByName("IsClient").AsBool() &&
        ToLower(payers_.FieldByName("Number").AsString()) == wanted)
      return payers_.FieldByName("hName").AsInteger();
  return 0;
}

// A name is a client when it has a row in the receivable table, which may itself not exist.
bool TdmCashReceipts::IsClientName(int64_t name) {
  return Books().TableExists("qxReceivable_V1") &&
         !Books()
              .ScalarValue("SELECT 1 FROM \"qxReceivable_V1\" WHERE \"Fkey_Names\" = :n",
                           {{"n", Value(name)}})
              .IsEmpty();
}

// On a client payment, only the client's receivable accounts may take a line; otherwise any
// account in lineAccounts_ may. Handles of 0 or below never qualify.
bool TdmCashReceipts::IsLineAccount(int64_t account) {
  if (account <= 0) return false;
  if (IsClientPayment())
    return std::find(clientAccounts_.begin(), clientAccounts_.end(), account) !=
           clientAccounts_.end();
  if (!lineAccounts_.Active()) LoadLookups();
  return !lineAccounts_.Lookup("hAccount", {Value(account)}, "hAccount").IsEmpty();
}

// --- Showing ----------------------------------------------------------------------------------

void TdmCashReceipts::OpenTransaction(int64_t hTransaction) {
  // A handle of 0 or below starts a new receipt instead of showing a stored one.
  if (!undeposited_.Active()) LoadLookups();
  if (hTransaction <= 0) {
    SrcJrnl().NewTransaction();
    ShowTransaction(0);
    StartNewTransaction();
    return;
  }
  ShowTransaction(hTransaction);
}

// Rebuilds the state the engine does not load: gift locking, or for a client payment the client,
// its accounts and its invoices with this receipt's amounts; then the memo and the address.
// loading_ is held throughout so field handlers stay quiet.
void TdmCashReceipts::AfterLoad(int64_t h) {
  Hold loading(loading_, true);
  CloseInvoices();
  clientAccounts_ = {};
  if (h <= 0) return;
  const int64_t payer = Payer();
  if (IsCashGift()) {
    SetGiftReadOnly(true);
  } else if (payer > 0 && IsClientName(payer) && IsClientPayment()) {
    // Set quietly so the restored client does not mark the receipt modified or run ClientChanged's
    // reload.
    SetQuiet(header_, "hClient", Value(payer));
    clientAccounts_ = ClientReceivableAccounts(Books(), payer);
    ListInvoices(payer);
    // Each line's amount goes into its invoice, so the balances shown are those before this
    // receipt.
    Hold applying(applying_, true);
    store::ControlsDisabler quietLines(lines_);
    store::BookmarkKeeper keep(lines_);
    for (lines_.First(); !lines_.Eof(); lines_.Next()) {
      const int64_t invoice = lines_.FieldByName("hSourceTransaction").AsInteger();
      const Value amount = lines_.FieldByName("Amount").AsMoney();
      // Lines not tied to an invoice have no row to fill.
      if (invoice <= 0) continue;
      if (!invoices_.Locate("hSourceTransaction", {Value(invoice)})) {
        // An invoice no longer listed (settled before the beginning balances) still shows
        // what this receipt put on it.
        invoices_.Append();
        invoices_.FieldByName("hSourceTransaction").Set(Value(invoice));
        invoices_.FieldByName("hClient").Set(Value(payer));
        invoices_.FieldByName("hCredit").Set(Value(lines_.FieldByName("hCredit").AsInteger()));
        invoices_.FieldByName("BalanceDue").Set(Value(Money()));
      } else {
        invoices_.Edit();
      }
      // Amount and OldAmount start equal, so a later edit adds only the difference to the line:
      // changing 40 to 60 adds 20.
      invoices_.FieldByName("Amount").Set(amount);
      invoices_.FieldByName("OldAmount").Set(amount);
      invoices_.Post();
    }
    invoices_.First();
    // Total is set equal to the stored amount so that InvoiceAmountChanged keeps letting the
    // amount follow the invoice amounts.
    SetQuiet(header_, "Total", Value(HeaderAmount()));
  }
  const Value memo = Books().ScalarValue(
      "SELECT \"Memo\" FROM \"ARPaymentInfo_V1\" WHERE \"hThisTransaction\" = :h",
      {{"h", Value(h)}});
  if (!memo.IsEmpty()) SetQuiet(header_, "Memo", memo);
  FillAddress(payer);
  if (OnModeChanged) OnModeChanged();
}

// Locks or unlocks the header fields a gift may not change; lines and memo stay editable.
void TdmCashReceipts::SetGiftReadOnly(bool readOnly) {
  for (const char* f : {"Amount", "Reference", "DateOfTransaction", "hPayor", "hClient", "hBank"})
    header_.FieldByName(f).readOnly = readOnly;
}

// --- Header -------------------------------------------------------------------------------------

void TdmCashReceipts::SetHeaderValue(const std::string& field, const Value& v) {
  // Each call is a complete edit: Set runs the field's change handler, then CheckBrowseMode posts
  // the header.
  if (!header_.Editing()) header_.Edit();
  header_.FieldByName(field).Set(v);
  header_.CheckBrowseMode();
}

// Tracking is switched off so the change does not mark the receipt modified. It is restored to its
// earlier state whether SetField returns or throws.
void TdmCashReceipts::SetQuiet(store::Dataset& ds, const std::string& field, const Value& v) {
  const bool tracking = ModifiedTest().Tracking();
  ModifiedTest().SetTracking(false);
  try {
    SetField(ds, field, v);
  } catch (...) {
    ModifiedTest().SetTracking(tracking);
    throw;
  }
  ModifiedTest().SetTracking(tracking);
}

// A gift's class never changes with the payer or client.
void TdmCashReceipts::SetClass(TJrnlEnum c) {
  if (IsCashGift()) return;
  SetJournalClass(c);
}

// Reads the payer's stored address (empty when there is no payer) and makes it the baseline that
// edits are compared with. The field is written only when it differs, and quietly while loading.
void TdmCashReceipts::FillAddress(int64_t payer) {
  Hold busy(nameBusy_, true);
  std::string address;
  if (payer > 0)
    address = Books()
                  .ScalarValue("SELECT \"Address\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :n",
                               {{"n", Value(payer)}})
                  .AsString();
  storedAddress_ = address;
  addressChanged_ = false;
  if (header_.FieldByName("Address").AsString() != address) {
    if (Loading()) {
      SetQuiet(header_, "Address", Value(address));
    } else {
      SetField(header_, "Address", Value(address));
    }
  }
}

// nameBusy_ stops the loop through ClientChanged when hClient is set here. A non-client payer ends
// client mode only if a client was set or the receipt is a client payment, so plain cash-receipt
// lines survive a change among non-clients.
void TdmCashReceipts::PayerChanged(store::Field& f) {
  if (Loading() || nameBusy_) return;
  Hold busy(nameBusy_, true);
  store::Dataset& header = f.Owner();
  const int64_t payer = f.AsInteger();
  if (payer > 0 && IsClientName(payer)) {
    header.FieldByName("hClient").Set(Value(payer));
    LoadClient(payer);
  } else if (header.FieldByName("hClient").AsInteger() != 0 || IsClientPayment()) {
    header.FieldByName("hClient").Set(kZero);
    CloseClient();
  }
  // Reads Payer() again because LoadClient clears the payer for an inactive client.
  FillAddress(Payer());
}

// Mirrors PayerChanged: a client becomes the payer, and no client clears the payer.
void TdmCashReceipts::ClientChanged(store::Field& f) {
  if (Loading() || nameBusy_) return;
  Hold busy(nameBusy_, true);
  store::Dataset& header = f.Owner();
  const int64_t client = f.AsInteger();
  if (client > 0) {
    header.FieldByName("hPayor").Set(Value(client));
    LoadClient(client);
  } else {
    header.FieldByName("hPayor").Set(kZero);
    CloseClient();
  }
  FillAddress(Payer());
}

// An inactive client is refused: both handles are cleared and false is returned. The callers hold
// nameBusy_, so clearing them here does not re-enter the handlers.
bool TdmCashReceipts::LoadClient(int64_t client) {
  const bool inactive =
      Books()
          .ScalarValue("SELECT \"Inactive\" FROM \"qxReceivable_V1\" WHERE \"Fkey_Names\" = :n",
                       {{"n", Value(client)}})
          .AsBool();
  if (inactive) {
    ShowInfo(text::kInactiveClient);
    header_.FieldByName("hClient").Set(kZero);
    header_.FieldByName("hPayor").Set(kZero);
    CloseClient();
    return false;
  }
  // A new client takes the lines of the one before (or a cash receipt's lines) with it.
  ClearLines();
  SetClass(TJrnlEnum::jeARPAYMENT);
  clientAccounts_ = ClientReceivableAccounts(Books(), client);
  ListInvoices(client);
  // The lines were just cleared, so nothing has been received yet.
  header_.FieldByName("Total").Set(Value(Money()));
  if (OnModeChanged) OnModeChanged();
  return true;
}

// Only a client payment's lines are tied to invoices and must go; a cash receipt keeps its lines.
void TdmCashReceipts::CloseClient() {
  if (IsClientPayment()) ClearLines();
  CloseInvoices();
  clientAccounts_ = {};
  SetClass(TJrnlEnum::jeARCASHPAYMENT);
  SetField(header_, "Total", Value(Money()));
  SetField(header_, "TotalDue", Value(Money()));
  if (OnModeChanged) OnModeChanged();
}

// applying_ keeps the line handlers from filling remainders while the distribution is cleared.
void TdmCashReceipts::ClearLines() {
  if (!lines_.Active()) return;
  Hold applying(applying_, true);
  ClearDistribution(lines_.FieldByName("hThisEntry"));
}

// The invoice row guards set in DefineFields allow removal only while applying_ or loading.
void TdmCashReceipts::CloseInvoices() {
  Hold applying(applying_, true);
  if (invoices_.Active()) invoices_.EmptyTable();
}

void TdmCashReceipts::ListInvoices(int64_t client) {
  Hold applying(applying_, true);
  store::ControlsDisabler quiet(invoices_);
  invoices_.EmptyTable();
  OpenInvoiceQuery query;
  query.client = client;
  query.cutOff = ThisTransaction();
  query.beginningBalances = Services().BooksClosedDate();
  Money due;
  // A credit has no receivable account of its own: what is received on it goes to the
  // client's first one.
  int64_t fallback = 0;
  // The first positive account in list order is used; if there is none, the fallback stays 0.
  for (int64_t a : clientAccounts_)
    if (fallback == 0 && a > 0) fallback = a;
  for (const OpenInvoice& inv : ReadOpenInvoices(Books(), query)) {
    invoices_.Append();
    invoices_.FieldByName("DateDue").Set(Value(inv.dateDue));
    invoices_.FieldByName("Reference").Set(Value(inv.reference));
    invoices_.FieldByName("BalanceDue").Set(Value(inv.balance));
    invoices_.FieldByName("Amount").Set(Value(Money()));
    invoices_.FieldByName("OldAmount").Set(Value(Money()));
    invoices_.FieldByName("Description").Set(Value(inv.description));
    invoices_.FieldByName("hClient").Set(Value(client));
    invoices_.FieldByName("hSourceTransaction").Set(Value(inv.hTransaction));
    for (const char* f : {"hSourceEntry", "hThisEntry", "hThisTransaction"})
      invoices_.FieldByName(f).Set(kZero);
    invoices_.FieldByName("hCredit").Set(Value(inv.hAccount > 0 ? inv.hAccount : fallback));
    invoices_.Post();
    due += inv.balance;
  }
  invoices_.First();
  if (Loading()) {
    SetQuiet(header_, "TotalDue", Value(due));
  } else {
    SetField(header_, "TotalDue", Value(due));
  }
}

// --- Amounts received on invoices
// -----------------------------------------------------------------

void TdmCashReceipts::InvoiceAmountChanged(store::Field& f) {
  // Passes an invoice's amount change on to its payment line, Total and, if it still follows
  // Total, the receipt amount. For example, with Total and Amount at 100 and an invoice raised
  // from 0 to 30, the delta is 30: the line gets 30, Total 130 and Amount 130. Had the user typed
  // 120, Amount would stay 120.
  if (Loading() || applying_) return;
  Hold applying(applying_, true);
  store::Dataset& inv = f.Owner();
  Money amount = f.AsMoney();
  const Money balance = inv.FieldByName("BalanceDue").AsMoney();
  // Compared by magnitude, so credits with negative balances are checked as well. On yes, the
  // amount is capped at the balance; the Set re-enters but returns because applying_ is held.
  if (amount.Abs() > balance.Abs() && GetPrompts().YesNo(text::kOverpayment)) {
    amount = balance;
    f.Set(Value(amount));
  }
  const Money old = inv.FieldByName("OldAmount").AsMoney();
  const Money delta = amount - old;
  const int64_t invoice = inv.FieldByName("hSourceTransaction").AsInteger();
  const int64_t account = inv.FieldByName("hCredit").AsInteger();
  // Any pending line edit is posted before Locate moves to the invoice's line.
  lines_.CheckBrowseMode();
  const bool found = lines_.Locate("hSourceTransaction", {Value(invoice)});
  if (!amount.IsZero()) {
    if (found) {
      lines_.Edit();
    } else {
      lines_.Append();
    }
    // A new line starts at zero from lines_.OnNewRecord, so it ends up holding just the delta.
    lines_.FieldByName("Amount").Set(Value(lines_.FieldByName("Amount").AsMoney() + delta));
    lines_.FieldByName("hCredit").Set(Value(account));
    lines_.FieldByName("hSourceEntry").Set(Value(inv.FieldByName("hSourceEntry").AsInteger()));
    lines_.FieldByName("hSourceTransaction").Set(Value(invoice));
    lines_.Post();
  } else if (found) {
    // Marked before Delete, while the row being removed is still current.
    MarkEntryDeleted(lines_.FieldByName("hThisEntry").AsInteger());
    lines_.Delete();
  }
  const Money totalBefore = Total();
  const Money total = totalBefore + delta;
  SetField(header_, "Total", Value(total));
  // The receipt's amount follows the amounts received while the user has not typed another.
  if (HeaderAmount() == totalBefore) SetField(header_, "Amount", Value(total));
  // Updated last, so it becomes the baseline for the next change to this invoice.
  inv.FieldByName("OldAmount").Set(Value(amount));
}

// Sets the current invoice's amount; the Amount handler does the rest. Nothing happens when no
// invoices are listed.
void TdmCashReceipts::SetInvoiceAmount(Money amount) {
  if (invoices_.IsEmpty()) return;
  if (!invoices_.Editing()) invoices_.Edit();
  invoices_.FieldByName("Amount").Set(Value(amount));
  invoices_.CheckBrowseMode();
}

// Returns false when the invoice is not in the current list.
bool TdmCashReceipts::ApplyToInvoice(int64_t hInvoice, Money amount) {
  invoices_.CheckBrowseMode();
  if (!invoices_.Locate("hSourceTransaction", {Value(hInvoice)})) return false;
  SetInvoiceAmount(amount);
  return true;
}

// --- Cash-receipt lines --------------------------------------------------------------------------

bool TdmCashReceipts::AddLine(int64_t account, Money amount, const std::string& description) {
  // The error names the line the account would have been on, one past the current count.
  header_.CheckBrowseMode();
  if (!IsLineAccount(account)) {
    ShowInfo(Sprintf(text::kControlAccountLine, lines_.RecordCount() + 1));
    return false;
  }
  lines_.Append();
  lines_.FieldByName("Description").Set(Value(description));
  lines_.FieldByName("hCredit").Set(Value(account));
  if (!lines_.Editing()) lines_.Edit();
  // Set after the account, so any remainder filled in by the hCredit handler is replaced by the
  // given amount.
  lines_.FieldByName("Amount").Set(Value(amount));
  lines_.CheckBrowseMode();
  return true;
}

bool TdmCashReceipts::SetLineAccount(int64_t account) {
  if (!IsLineAccount(account)) {
    ShowInfo(Sprintf(text::kControlAccountLine, std::max(lines_.RecNo(), 1)));
    return false;
  }
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("hCredit").Set(Value(account));
  lines_.CheckBrowseMode();
  return true;
}

void TdmCashReceipts::SetLineAmount(Money amount) {
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("Amount").Set(Value(amount));
  lines_.CheckBrowseMode();
}

// A line not yet posted is simply cancelled. A cash-receipt line is deleted after the user
// confirms. A payment line also zeroes what was received on its invoice and lowers Total; the
// receipt amount is left as typed.
bool TdmCashReceipts::DeleteLine() {
  if (lines_.State() == store::DatasetState::Insert) {
    lines_.Cancel();
    return true;
  }
  if (lines_.IsEmpty()) return false;
  if (!IsClientPayment()) {
    if (!ConfirmDeleteLine(lines_.FieldByName("hThisEntry").AsInteger(), text::kDeleteLine))
      return false;
    lines_.Delete();
    return true;
  }
  // A payment line goes with what was received on its invoice.
  const int64_t invoice = lines_.FieldByName("hSourceTransaction").AsInteger();
  const Money amount = lines_.FieldByName("Amount").AsMoney();
  MarkEntryDeleted(lines_.FieldByName("hThisEntry").AsInteger());
  {
    // applying_ keeps InvoiceAmountChanged from adjusting the line and Total a second time.
    Hold applying(applying_, true);
    lines_.Delete();
    if (invoice > 0 && invoices_.Locate("hSourceTransaction", {Value(invoice)})) {
      invoices_.Edit();
      invoices_.FieldByName("Amount").Set(Value(Money()));
      invoices_.FieldByName("OldAmount").Set(Value(Money()));
      invoices_.Post();
    }
  }
  // With Total at 130, deleting a 30.00 line leaves 100.
  SetField(header_, "Total", Value(Total() - amount));
  return true;
}

void TdmCashReceipts::TakeSavedClient(const names::SavedName& saved) {
  // Reloads the lookups so the saved name is among the payers; a key of 0 or below sets nothing.
  LoadLookups();
  if (saved.key <= 0) return;
  SetHeaderValue("hPayor", Value(saved.key));
}

// Blank text clears the payer; a known name or client number is set directly. Otherwise a new name
// of the other-name type is added with the current address. The result is false when the add is
// refused, or when the payer does not take the found name, as with an inactive client.
bool TdmCashReceipts::SetPayerName(const std::string& name) {
  const std::string typed = Trim(name);
  if (typed.empty()) {
    SetHeaderValue("hPayor", kZero);
    return true;
  }
  if (const int64_t known = FindPayer(typed)) {
    SetHeaderValue("hPayor", Value(known));
    return Payer() == known;
  }
  names::NameInfo info;
  info.name = typed;
  info.address = header_.FieldByName("Address").AsString();
  info.nameType = names::kOtherName;
  if (!names::TdmUpdateNameInfo(Services()).AddUpdateNames_Dispatch(info)) {
    SetHeaderValue("hPayor", kZero);
    return false;
  }
  LoadLookups();
  // Copied before hPayor is set, because the payer handler reloads the Address field from the
  // stored name.
  const std::string address = info.address;
  SetHeaderValue("hPayor", Value(info.key));
  // The new name holds the box's address already.
  if (!address.empty()) {
    Hold busy(nameBusy_, true);
    SetHeaderValue("Address", Value(address));
    storedAddress_ = address;
    addressChanged_ = false;
  }
  return true;
}

// --- State
// ----------------------------------------------------------------------------------------

bool TdmCashReceipts::IsBlank() {
  // Lines are not looked at: a receipt with no reference, payer or amount counts as blank.
  if (header_.IsEmpty()) return true;
  return Trim(header_.FieldByName("Reference").AsString()).empty() && Payer() == 0 &&
         HeaderAmount().IsZero();
}

// --- Saving
// ---------------------------------------------------------------------------------------

bool TdmCashReceipts::CanSave(bool /*isExisting*/) {
  // Posts all pending edits, then refuses the save on the first line with no account or with an
  // account not allowed (gift lines skip the second check). It asks about a reused reference and
  // whether to store a changed address. pendingSaved_ is reset so a failed commit leaves no handle
  // from before.
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  invoices_.CheckBrowseMode();
  {
    store::BookmarkKeeper keep(lines_);
    int line = 0;
    for (lines_.First(); !lines_.Eof(); lines_.Next()) {
      ++line;
      const int64_t account = lines_.FieldByName("hCredit").AsInteger();
      if (account <= 0) {
        ShowInfo(Sprintf(text::kLineWithoutAccount, line));
        return false;
      }
      if (!IsCashGift() && !IsLineAccount(account)) {
        ShowInfo(Sprintf(text::kControlAccountLine, line));
        return false;
      }
    }
  }
  const int64_t payer = Payer();
  const std::string reference = GetReference();
  if (payer > 0 && !reference.empty() &&
      ReferenceUsedForName(payer, ThisTransaction(), reference) &&
      !GetPrompts().YesNo(text::kReuseReference))
    return false;
  // Asked before the write starts, so nobody waits on the books while the user decides.
  writeAddress_ = addressChanged_ && payer > 0 && GetPrompts().YesNo(text::kAddressChanged);
  pendingSaved_ = 0;
  return true;
}

// Runs inside the engine's commit. The memo is updated, and inserted only when no row was updated.
// When the user chose to store the address, the name is rewritten with its current name and type
// and the new address. A missing name throws, and a refused write sets cancel; either way
// pendingSaved_ is not set.
void TdmCashReceipts::ReadyToCommit(bool& cancel, int64_t h) {
  store::Database& db = Books();
  const store::Params p{{"h", Value(h)}, {"m", Value(header_.FieldByName("Memo").AsString())}};
  if (db.Execute("UPDATE \"ARPaymentInfo_V1\" SET \"Memo\" = :m WHERE \"hThisTransaction\" = :h",
                 p) == 0)
    db.Execute("INSERT INTO \"ARPaymentInfo_V1\" (\"hThisTransaction\", \"Memo\") VALUES (:h, :m)",
               p);
  if (writeAddress_) {
    const int64_t payer = Payer();
    store::Query q(db,
                   "SELECT \"Name\", \"Fkey_NameType\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" "
                   "= :n");
    q.SetParam("n", Value(payer));
    q.Open();
    if (q.Eof()) throw Error(Sprintf("Cannot find name %d", payer));
    names::NameInfo info;
    info.key = payer;
    info.name = q.FieldByName("Name").AsString();
    info.nameType = q.FieldByName("Fkey_NameType").AsInteger();
    info.address = header_.FieldByName("Address").AsString();
    q.Close();
    // A refused address (told to the user) stops the whole save.
    if (!names::TdmUpdateNameInfo(Services()).AddUpdateNames_Dispatch(info)) {
      cancel = true;
      return;
    }
  }
  pendingSaved_ = h;
}

// The next new receipt takes this receipt's date. storedAddress_ moves to the typed address only
// when it was written to the name.
void TdmCashReceipts::Saved() {
  lastSaved_ = pendingSaved_;
  lastSavedReference_ = GetReference();
  nextDate_ = GetTransactionDate();
  if (writeAddress_) {
    storedAddress_ = header_.FieldByName("Address").AsString();
    addressChanged_ = false;
  }
  writeAddress_ = false;
  if (OnReceiptSaved) OnReceiptSaved(lastSaved_);
}

// --- Deleting
// -------------------------------------------------------------------------------------

bool TdmCashReceipts::DeleteReceipt() {
  // Gifts cannot be deleted here, and neither can receipts in a closed period or cleared ones. A
  // receipt never saved goes straight to the engine.
  const int64_t h = ThisTransaction();
  if (h > 0) {
    if (IsCashGift()) {
      ShowInfo(journal::entry_text::kFundRaising);
      return false;
    }
    if (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h)) return false;
  }
  return DeleteCurrentTransaction();
}

void TdmCashReceipts::DeleteSideRows(int64_t h) {
  // Commit is reached only if the delete succeeds.
  store::WriteScope scope(Books());
  Books().Execute("DELETE FROM \"ARPaymentInfo_V1\" WHERE \"hThisTransaction\" = :h",
                  {{"h", Value(h)}});
  scope.Commit();
}

// --- Printing
// -------------------------------------------------------------------------------------

std::shared_ptr<store::MemTable> TdmCashReceipts::PrintRows() {
  // Builds a printable journal: first the bank account debited with the receipt amount and the
  // memo, then each line as a credit with its calculated account text.
  auto t = std::make_shared<store::MemTable>("CashReceipt");
  t->AddField("Account", FieldType::Text, 120);
  t->AddField("Description", FieldType::Text, 50);
  t->AddField("Debit", FieldType::Money);
  t->AddField("Credit", FieldType::Money);
  t->Open();
  lines_.CheckBrowseMode();
  const int64_t bank = header_.FieldByName("hBank").AsInteger();
  t->AppendRecord({Value(AccountNames().DisplayText(bank)),
                   Value(header_.FieldByName("Memo").AsString()), Value(HeaderAmount()),
                   Value(Money())});
  store::BookmarkKeeper keep(lines_);
  for (lines_.First(); !lines_.Eof(); lines_.Next())
    t->AppendRecord({Value(lines_.FieldByName("DisplayAccount").AsString()),
                     Value(lines_.FieldByName("Description").AsString()), Value(Money()),
                     Value(lines_.FieldByName("Amount").AsMoney())});
  return t;
}

// --- Point-of-entry allocation ----------------------------------------------------------------

bool TdmCashReceipts::OffersPointOfEntryAllocation() const { return true; }

// Allocation applies only to cash-receipt lines; client payment lines are fixed by their invoices.
// Pending edits are posted first so the header amount passed on is current.
void TdmCashReceipts::StartPointOfEntryAllocation() {
  if (!header_.Active()) return;
  if (IsClientPayment()) {
    ShowInfo(receipt_text::kAllocateClientPayment);
    return;
  }
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  OpenPointOfEntryAllocation(lines_.FieldByName("hThisEntry"), lines_.FieldByName("hCredit"),
                             lines_, lines_.FieldByName("Amount"), HeaderAmount());
}

}  // namespace mb::entry
