/*
 * Keeps a client invoice (journal class jeARBILL) in two memory tables: a header that debits a
 * receivables control account, and lines that each credit one account. The constructor defines the
 * fields and binds them to the journal engine before opening the tables, and observers set edited_
 * on any user change. LoadLookups fills the account listings, the terms and a cached client list,
 * and FilterClients narrows that list to clients holding the current receivable account. Header
 * change handlers keep the client, terms, due date, address and single-line amount in step, and
 * quiet_ stops them reacting to their own writes. A save runs CanSave, then ReadyToCommit (which
 * writes the RevenueInfo row), then Saved.
 */
#include "entry/dm_client_billing.h"

#include <algorithm>
#include <map>

#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "entry/entry_fields.h"
#include "entry/open_invoices.h"
#include "names/name_lookups.h"
#include "names/update_name_info.h"
#include "store/query.h"

namespace mb::entry {

using journal::TJrnlEnum;
using store::FieldType;
namespace text = billing_text;

// --- Client balances ---------------------------------------------------------------------------

std::vector<InvoiceBalance> ClientInvoiceBalances(company::CompanyServices& services,
                                                  int64_t client, int64_t cutOff) {
  // Returns one entry per invoice that ReadOpenInvoices gives for the client, and an empty list
  // for a client handle of zero or below.
  std::vector<InvoiceBalance> out;
  if (client <= 0) return out;
  OpenInvoiceQuery query;
  query.client = client;
  query.cutOff = cutOff;
  query.beginningBalances = services.BooksClosedDate();
  // Paid-off invoices are not filtered out, so an entry can carry a zero balance.
  query.openOnly = false;
  for (const OpenInvoice& inv : ReadOpenInvoices(services.CompanyDb(), query)) {
    InvoiceBalance b;
    b.transaction = inv.hTransaction;
    b.client = client;
    b.account = inv.hAccount;
    b.reference = inv.reference;
    b.date = inv.date;
    b.dateDue = inv.dateDue;
    // The invoiced amount is rebuilt from the balance still owed plus the amount received, e.g. a
    // balance of 40 with 60 received gives 100 invoiced.
    b.invoiced = inv.balance + inv.received;
    b.received = inv.received;
    out.push_back(std::move(b));
  }
  return out;
}

// --- Creation ----------------------------------------------------------------------------------

TdmRevenueJournal::TdmRevenueJournal(company::CompanyServices& services) : TdmAncestor(services) {
  // Fields must exist before BindEngine maps the engine to them by name, and before the tables
  // open.
  DefineFields();
  BindEngine();
  header_.Open();
  lines_.Open();
  // The Address index is captured so the header observer can skip it: editing only the address
  // never marks the invoice edited.
  const int address = header_.FieldByName("Address").Index();
  // Each observer sets edited_ on a field change (other than the ignored index) or a deleted row,
  // but not while Loading() is true, so writes made under quiet_ leave edited_ untouched.
  auto watch = [this](store::Dataset& ds, int ignored) {
    return ds.AddObserver([this, ignored](const store::DataChangeEvent& e) {
      if (e.change == store::DataChange::FieldChanged && e.field != ignored && !Loading())
        edited_ = true;
      if (e.change == store::DataChange::RowDeleted && !Loading()) edited_ = true;
    });
  };
  // The handles are kept so the destructor can detach the observers, which capture this.
  headerObserver_ = watch(header_, address);
  // -1 matches no field index, so every line field counts as an edit.
  linesObserver_ = watch(lines_, -1);
}

TdmRevenueJournal::~TdmRevenueJournal() {
  // Detaching here keeps the tables from calling back into a destroyed module.
  header_.RemoveObserver(headerObserver_);
  lines_.RemoveObserver(linesObserver_);
}

// True while a quiet_ hold is active or the engine is loading a transaction; every change handler
// returns early then.
bool TdmRevenueJournal::Loading() { return quiet_ || ModifiedTest().EngineLoading(); }

void TdmRevenueJournal::DefineFields() {
  header_.AddField("hThisTransaction", FieldType::Integer);
  header_.AddField("hAccountsReceivable", FieldType::Integer);
  header_.AddField("hClient", FieldType::Integer);
  header_.AddField("DateOfTransaction", FieldType::Date);
  header_.AddField("Reference", FieldType::Text, 15);
  header_.AddField("AmountDue", FieldType::Money);
  header_.AddField("hTerms", FieldType::Integer);
  header_.AddField("DateBillDue", FieldType::Date);
  header_.AddField("Memo", FieldType::Text, 200);
  header_.AddField("Address", FieldType::Memo);
  header_.FieldByName("AmountDue").displayLabel = "Amount Due";
  header_.FieldByName("DateBillDue").displayLabel = "Bill Due";
  header_.FieldByName("Reference").displayLabel = "Ref. No.";

  lines_.AddField("hThisEntry", FieldType::Integer);
  lines_.AddField("hAccount", FieldType::Integer);
  lines_.AddField("Amount", FieldType::Money);
  lines_.AddField("Description", FieldType::Text, 50);
  // AccountName is calculated, not stored; AccountNames fills it from hAccount whenever the lines
  // recalculate.
  lines_.AddCalculatedField({"AccountName", FieldType::Text, 120});
  lines_.FieldByName("Description").displayLabel = "Memo";
  AccountNames().Initialize(lines_, "AccountName", "hAccount");
  lines_.OnCalcFields = [this](store::Dataset&) { AccountNames().UpdateDisplay(); };

  // The zeros are written under quiet_ so the hClient and hTerms handlers do not fire; when the
  // engine is loading it supplies the remaining values itself, so the defaults stop there.
  header_.OnNewRecord = [this](store::Dataset& d) {
    Hold defaults(quiet_, true);
    d.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    d.FieldByName("AmountDue").Set(Value(Money()));
    for (const char* f : {"hClient", "hTerms"}) d.FieldByName(f).Set(Value(int64_t{0}));
    if (ModifiedTest().EngineLoading()) return;
    edited_ = false;
    // A new invoice takes the date of the last saved one (nextDate_, set in Saved), or DefaultDate
    // before any save, and its due date starts on that same date.
    const Date date = nextDate_.IsEmpty() ? DefaultDate() : nextDate_;
    d.FieldByName("hAccountsReceivable").Set(Value(CurrentControlAccount()));
    d.FieldByName("DateOfTransaction").Set(Value(date));
    d.FieldByName("DateBillDue").Set(Value(date));
  };
  // A fresh line is zeroed under quiet_ so the hAccount handler does not fill in an amount for a
  // blank line.
  lines_.OnNewRecord = [this](store::Dataset& d) {
    Hold defaults(quiet_, true);  // a blank line is not an account chosen
    d.FieldByName("hThisEntry").Set(Value(int64_t{0}));
    d.FieldByName("hAccount").Set(Value(int64_t{0}));
    d.FieldByName("Amount").Set(Value(Money()));
  };

  // The OnChange handlers fire on every Set, so each one checks Loading() itself or delegates to a
  // method that does.
  header_.FieldByName("hAccountsReceivable").OnChange = [this](store::Field& f) {
    ReceivableAccountChanged(f);
  };
  header_.FieldByName("hClient").OnChange = [this](store::Field& f) { ClientChanged(f); };
  header_.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) {
    if (Loading()) return;
    // The date is validated only in interactive use, but the due date is recomputed either way.
    if (Interactive) ValidateTransactionDate(f);
    UpdateDueDate();
  };
  header_.FieldByName("hTerms").OnChange = [this](store::Field&) {
    if (!Loading()) UpdateDueDate();
  };
  header_.FieldByName("AmountDue").OnChange = [this](store::Field& f) { AmountDueChanged(f); };
  header_.FieldByName("Address").OnChange = [this](store::Field& f) { AddressChanged(f); };
  // Choosing a line account interactively passes the line's Amount field and the header amount to
  // FillRemainder under quiet_, so the amount it writes neither re-enters handlers nor sets
  // edited_.
  lines_.FieldByName("hAccount").OnChange = [this](store::Field&) {
    if (Loading() || !Interactive) return;
    Hold quiet(quiet_, true);
    FillRemainder(lines_.FieldByName("Amount"), HeaderAmount());
  };
}

// The header's receivable account is the debit side and each line's hAccount the credit side; the
// engine reads and writes the tables through these field names.
void TdmRevenueJournal::BindEngine() {
  auto& e = SrcJrnl();
  e.DataSets.Control = &header_;
  e.DataSets.Detail = &lines_;
  e.ControlFields.AccountNumber = "hAccountsReceivable";
  e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
  e.ControlFields.hName = "hClient";
  e.ControlFields.Amount = "AmountDue";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Memo = "Memo";
  e.ControlFields.Reference = "Reference";
  e.DetailFields.AccountNumber = "hAccount";
  e.DetailFields.AccountNumberType = journal::TisDBCR::isCredit;
  e.DetailFields.Amount = "Amount";
  e.DetailFields.Description = "Description";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
  e.SetAllowAddNew(true);
  SetJournalClass(TJrnlEnum::jeARBILL);

  e.AfterLoadTransaction = [this](int64_t h) { AfterLoad(h); };
  // The cancel flag is ignored here, so ReadyToCommit cannot stop a commit.
  e.OnReadyToCommit = [this](bool&, int64_t h) { ReadyToCommit(h); };
  // Payments made from the invoice stop a save that changes it; other links do not.
  e.OnSaveFail = [this](bool& cont, int64_t, int64_t, int64_t forward) {
    cont = forward == 0;
    if (!cont) ShowInfo(text::kPaymentsReceived);
  };
  // The side row in RevenueInfo is removed in its own write scope, which only takes effect if
  // Commit is reached.
  e.AfterDeleteTransaction = [this](int64_t h) {
    store::WriteScope scope(Books());
    Books().Execute("DELETE FROM \"RevenueInfo\" WHERE \"hThisTransaction\" = :h",
                    {{"h", Value(h)}});
    scope.Commit();
  };
  OnTransactionSaved = [this](int64_t) { Saved(); };
}

// --- Lookups -------------------------------------------------------------------------------------

void TdmRevenueJournal::LoadLookups() {
  // With receivables true the listing holds only receivable control accounts; with false it holds
  // bank control, non-control and in-kind control accounts, never receivables.
  auto listing = [this](store::MemTable& target, bool receivables) {
    // Target fields are defined only on the first call; later calls only refresh the rows.
    if (target.FieldCount() == 0) accounts::TqxAccountListing::DefineTarget(target);
    accounts::TqxAccountListing l(Services().ChartOfAccountsCache(), Books(),
                                  Services().Definitions());
    l.IncludeReceivableControlAccounts = receivables;
    l.IncludeBankControlAccounts = !receivables;
    l.IncludeNonControlAccounts = !receivables;
    l.IncludeInKindControlAccounts = !receivables;
    l.TargetMemoryData = &target;
    l.Refresh();
  };
  listing(arAccounts_, true);
  listing(accounts_, false);

  // Terms fields are defined once, but the rows are reloaded from the books on every call.
  if (terms_.FieldCount() == 0) {
    terms_.AddField("Pkey_ID", FieldType::Integer);
    terms_.AddField("TermType", FieldType::Text, 20);
    terms_.AddField("DaysToNet", FieldType::Integer);
  }
  terms_.Close();
  terms_.Open();
  for (const auto& t : names::ListTerms(Books()))
    terms_.AppendRecord({Value(t.id), Value(t.termType), Value(t.daysToNet)});
  terms_.First();

  // The cache is rebuilt from scratch, so pointers returned by Client() do not survive a later
  // LoadLookups; it stays empty when the qxReceivable_V1 table does not exist.
  allClients_.clear();
  if (Books().TableExists("qxReceivable_V1")) {
    store::Query q(Books(),
                   "SELECT n.\"Pkey_Names\", n.\"Number\", n.\"Name\", n.\"Address\", "
                   "n.\"DefaultAccount\", r.\"CustomerTerms\", r.\"Inactive\", "
                   "r.\"FKey_AccountNumber_Reg\", r.\"FKey_AccountNumber_Med\", "
                   "r.\"FKey_AccountNumber_Cust\", r.\"FKey_AccountNumber_Edu\" FROM "
                   "\"qxReceivable_V1\" r JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = "
                   "r.\"Fkey_Names\" ORDER BY n.\"Name\", n.\"Pkey_Names\"");
    q.Open();
    while (!q.Eof()) {
      BillingClient c;
      c.key = q.FieldAt(0).AsInteger();
      c.number = q.FieldAt(1).AsString();
      c.name = q.FieldAt(2).AsString();
      c.address = q.FieldAt(3).AsString();
      c.defaultAccount = q.FieldAt(4).AsInteger();
      c.terms = q.FieldAt(5).AsInteger();
      c.inactive = q.FieldAt(6).AsBool();
      // Columns 7 to 10 are the client's four account keys, in the order Reg, Med, Cust, Edu of
      // the SELECT.
      for (int i = 0; i < 4; ++i) c.accounts[i] = q.FieldAt(7 + i).AsInteger();
      allClients_.push_back(std::move(c));
      q.Next();
    }
  }
  if (clients_.FieldCount() == 0) {
    clients_.AddField("hClient", FieldType::Integer);
    clients_.AddField("Number", FieldType::Text, 12);
    clients_.AddField("Name", FieldType::Text, 100);
    clients_.AddField("Inactive", FieldType::Boolean);
  }
  // -1 matches no account, so the FilterClients call below always rebuilds the list.
  filteredFor_ = -1;
  FilterClients();
}

void TdmRevenueJournal::FilterClients() {
  // The receivable account is taken from the shown header row, or from the current control account
  // when there is no row yet.
  const int64_t account = header_.Active() && !header_.IsEmpty()
                              ? header_.FieldByName("hAccountsReceivable").AsInteger()
                              : CurrentControlAccount();
  // The rebuild is skipped when the list is already open for this account.
  if (account == filteredFor_ && clients_.Active()) return;
  filteredFor_ = account;
  clients_.Close();
  clients_.Open();
  // Only clients for which Holds(account) is true are listed.
  for (const BillingClient& c : allClients_)
    if (c.Holds(account))
      clients_.AppendRecord({Value(c.key), Value(c.number), Value(c.name), Value(c.inactive)});
  clients_.First();
}

// Linear search of the cache; nullptr for an unknown key, including zero.
const BillingClient* TdmRevenueJournal::Client(int64_t key) const {
  for (const BillingClient& c : allClients_)
    if (c.key == key) return &c;
  return nullptr;
}

namespace {

// An entry matches when its shown number equals the text exactly, or its stored number equals the
// text after StripHyphens; the bookmark keeper restores the list's position, and 0 means no match.
int64_t FindInListing(store::MemTable& list, const std::string& text) {
  const std::string stored = accounts::StripHyphens(text);
  store::BookmarkKeeper keep(list);
  list.First();
  while (!list.Eof()) {
    if (list.FieldByName("AccountNumberStr").AsString() == text ||
        list.FieldByName("AccountNumber").AsString() == stored)
      return list.FieldByName("hAccount").AsInteger();
    list.Next();
  }
  return 0;
}

}  // namespace

int64_t TdmRevenueJournal::FindAccount(const std::string& text) {
  // The listings load on first use, so a lookup works before Open.
  if (!accounts_.Active()) LoadLookups();
  return FindInListing(accounts_, text);
}

int64_t TdmRevenueJournal::FindReceivableAccount(const std::string& text) {
  if (!arAccounts_.Active()) LoadLookups();
  return FindInListing(arAccounts_, text);
}

// Client numbers are tried before names, both ignoring case, so a number equal to another client's
// name wins; empty numbers never match.
int64_t TdmRevenueJournal::FindClient(const std::string& text) const {
  for (const BillingClient& c : allClients_)
    if (!c.number.empty() && EqualsNoCase(c.number, text)) return c.key;
  for (const BillingClient& c : allClients_)
    if (EqualsNoCase(c.name, text)) return c.key;
  return 0;
}

int64_t TdmRevenueJournal::FindTerms(const std::string& text) const {
  // const_cast is needed only because Books() is not const.
  const auto t = names::FindTermByText(const_cast<TdmRevenueJournal*>(this)->Books(), text);
  return t ? t->id : 0;
}

// --- Opening -------------------------------------------------------------------------------------

bool TdmRevenueJournal::Open(int64_t hTransaction) {
  // Open refuses when no clients exist or when CheckOpenPeriod rejects today, and starts on the
  // first receivable account listed.
  LoadLookups();
  if (!HasClients()) {
    ShowInfo(text::kNoClients);
    return false;
  }
  if (!CheckOpenPeriod(Today())) return false;
  arAccounts_.First();
  if (!arAccounts_.IsEmpty()) SetControlAccount(arAccounts_.FieldByName("hAccount").AsInteger());
  OpenTransaction(hTransaction);
  return true;
}

void TdmRevenueJournal::OpenTransaction(int64_t hTransaction) {
  // A handle of zero or below starts a new invoice instead of loading one.
  if (hTransaction <= 0) {
    SrcJrnl().NewTransaction();
    ShowTransaction(0);
    StartNewTransaction();
  } else {
    ShowTransaction(hTransaction);
  }
  // Filtering after showing makes the client list follow the shown invoice's receivable account.
  FilterClients();
}

// --- Header rules --------------------------------------------------------------------------------

void TdmRevenueJournal::SetQuiet(store::Dataset& ds, const std::string& field, const Value& v) {
  // Tracking is switched off and quiet_ held so loaded values count neither as modified nor as
  // edited; tracking is restored even when SetField throws.
  const bool tracking = ModifiedTest().Tracking();
  ModifiedTest().SetTracking(false);
  Hold quiet(quiet_, true);
  try {
    SetField(ds, field, v);
  } catch (...) {
    ModifiedTest().SetTracking(tracking);
    throw;
  }
  ModifiedTest().SetTracking(tracking);
}

void TdmRevenueJournal::ReceivableAccountChanged(store::Field& f) {
  // A client chosen for the old account may not hold the new one, so the client and address are
  // cleared under quiet_, which keeps ClientChanged from running.
  if (Loading()) return;
  SetControlAccount(f.AsInteger());
  FilterClients();
  Hold quiet(quiet_, true);
  header_.FieldByName("hClient").Set(Value(int64_t{0}));
  header_.FieldByName("Address").Set(Value(std::string()));
}

// A chosen client is refused when unknown, inactive or not holding the invoice's receivable
// account, and the field is reset to 0 under quiet_ so the reset does not re-enter this handler;
// only the inactive case shows a message.
void TdmRevenueJournal::ClientChanged(store::Field& f) {
  if (Loading()) return;
  const int64_t key = f.AsInteger();
  if (key <= 0) return;
  const BillingClient* c = Client(key);
  Hold quiet(quiet_, true);
  if (c == nullptr || c->inactive ||
      !c->Holds(header_.FieldByName("hAccountsReceivable").AsInteger())) {
    if (c != nullptr && c->inactive) ShowInfo(text::kInactiveClient);
    f.Set(Value(int64_t{0}));
    return;
  }
  // An accepted client brings its terms (and so the due date), its address and, if the current
  // line has no account yet, its default account.
  header_.FieldByName("hTerms").Set(Value(c->terms));
  UpdateDueDate();
  header_.FieldByName("Address").Set(Value(c->address));
  if (c->defaultAccount > 0 && lines_.Active() && !lines_.IsEmpty() &&
      lines_.FieldByName("hAccount").AsInteger() == 0) {
    SetField(lines_, "hAccount", Value(c->defaultAccount));
  }
}

void TdmRevenueJournal::AddressChanged(store::Field& f) {
  if (Loading()) return;
  const BillingClient* c = Client(header_.FieldByName("hClient").AsInteger());
  // Nothing is asked when no client is chosen or the text still equals the cached address.
  if (c == nullptr || f.AsString() == c->address) return;
  // The client's row changes only when the user says so; otherwise the address stays on
  // this invoice.
  if (!GetPrompts().YesNo(text::kAddressChanged)) return;
  names::NameInfo info{c->key, c->number, c->name, f.AsString(), names::kClientName};
  // When the update succeeds, the cached copy is changed too, so later comparisons and AfterLoad
  // use the new address.
  if (!names::TdmUpdateNameInfo(Services()).AddUpdateNames_Dispatch(info)) return;
  for (BillingClient& stored : allClients_)
    if (stored.key == c->key) stored.address = info.address;
}

// Only interactive use reacts: the current line takes the header amount and the client's default
// account, and a line is appended when there is none. For example, typing 250 on an invoice with
// no lines creates one line of 250; a zero amount with no lines does nothing.
void TdmRevenueJournal::AmountDueChanged(store::Field& f) {
  if (Loading() || !Interactive || !lines_.Active()) return;
  Hold quiet(quiet_, true);
  const Money amount = f.AsMoney();
  if (lines_.IsEmpty() && amount.IsZero()) return;
  if (lines_.IsEmpty()) {
    lines_.Append();
  } else if (!lines_.Editing()) {
    lines_.Edit();
  }
  lines_.FieldByName("Amount").Set(Value(amount));
  const BillingClient* c = Client(header_.FieldByName("hClient").AsInteger());
  if (c != nullptr && c->defaultAccount > 0)
    lines_.FieldByName("hAccount").Set(Value(c->defaultAccount));
  lines_.Post();
}

// The due date is the transaction date plus DaysToNet of the chosen terms, e.g. terms with 30 days
// put it 30 days later; no terms or unknown terms keep the same date, and an empty date clears it.
void TdmRevenueJournal::UpdateDueDate() {
  const Date date = header_.FieldByName("DateOfTransaction").AsDate();
  int64_t days = 0;
  if (const int64_t terms = header_.FieldByName("hTerms").AsInteger(); terms > 0) {
    const Value v = terms_.Lookup("Pkey_ID", {Value(terms)}, "DaysToNet");
    days = v.IsEmpty() ? 0 : v.AsInteger();
  }
  Hold quiet(quiet_, true);
  SetField(header_, "DateBillDue", date.IsEmpty() ? Value() : Value(date.AddDays(days)));
}

// The value is set as a user edit, so its OnChange handler runs before the row is posted.
void TdmRevenueJournal::SetHeaderValue(const std::string& field, const Value& v) {
  if (!header_.Editing()) header_.Edit();
  header_.FieldByName(field).Set(v);
  header_.CheckBrowseMode();
}

// --- Lines ---------------------------------------------------------------------------------------

void TdmRevenueJournal::AddLine(int64_t account, Money amount, const std::string& description) {
  // The header is posted first. The amount is written again after the account because setting
  // hAccount runs the FillRemainder handler, which may overwrite it; the second write keeps the
  // caller's amount.
  header_.CheckBrowseMode();
  lines_.Append();
  lines_.FieldByName("Description").Set(Value(description));
  lines_.FieldByName("Amount").Set(Value(amount));
  lines_.FieldByName("hAccount").Set(Value(account));
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("Amount").Set(Value(amount));
  lines_.CheckBrowseMode();
}

void TdmRevenueJournal::SetLineAccount(int64_t account) {
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("hAccount").Set(Value(account));
  lines_.CheckBrowseMode();
}

void TdmRevenueJournal::SetLineAmount(Money amount) {
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("Amount").Set(Value(amount));
  lines_.CheckBrowseMode();
}

bool TdmRevenueJournal::DeleteLine() {
  // An unposted new line is simply cancelled, without asking.
  if (lines_.State() == store::DatasetState::Insert) {
    lines_.Cancel();
    return true;
  }
  if (lines_.IsEmpty()) return false;
  // A posted line is deleted only after ConfirmDeleteLine agrees.
  if (!ConfirmDeleteLine(lines_.FieldByName("hThisEntry").AsInteger(), text::kDeleteLine))
    return false;
  lines_.Delete();
  return true;
}

bool TdmRevenueJournal::TakeHandOff(names::NameHandOff& handOff) {
  const auto saved = handOff.Take();
  // Lookups are reloaded so a client just saved in the client list is in the cache before it is
  // looked up.
  LoadLookups();
  if (!saved || saved->nameType != names::kClientName) return false;
  const BillingClient* c = Client(saved->key);
  if (c == nullptr) return false;
  if (!header_.Active() || header_.IsEmpty()) return false;
  const int64_t account = header_.FieldByName("hAccountsReceivable").AsInteger();
  // When the client does not hold the current receivable account, the header switches to the first
  // nonzero account of the client's four.
  if (!c->Holds(account)) {
    for (int64_t a : c->accounts)
      if (a > 0) {
        SetHeaderValue("hAccountsReceivable", Value(a));
        break;
      }
  }
  SetHeaderValue("hClient", Value(c->key));
  // False when ClientChanged refused the client and reset hClient to 0, e.g. for an inactive
  // client.
  return header_.FieldByName("hClient").AsInteger() == c->key;
}

// --- Loading and saving
// ----------------------------------------------------------------------------

void TdmRevenueJournal::AfterLoad(int64_t h) {
  // edited_ is cleared so loading never counts as an edit; a new invoice (handle of zero or below)
  // has no RevenueInfo row to read.
  edited_ = false;
  if (h <= 0) return;
  store::Query q(Books(),
                 "SELECT \"DateDue\", \"hTerms\", \"Memo\" FROM \"RevenueInfo\" WHERE "
                 "\"hThisTransaction\" = :h");
  q.SetParam("h", Value(h));
  q.Open();
  if (!q.IsEmpty()) {
    SetQuiet(header_, "DateBillDue", q.FieldAt(0).Get());
    SetQuiet(header_, "hTerms", Value(q.FieldAt(1).AsInteger()));
    // The stored memo is used only when the loaded header has none.
    if (header_.FieldByName("Memo").AsString().empty() && !q.FieldAt(2).AsString().empty())
      SetQuiet(header_, "Memo", Value(q.FieldAt(2).AsString()));
  }
  q.Close();
  const int64_t account = header_.FieldByName("hAccountsReceivable").AsInteger();
  // The current control account follows the loaded invoice so later defaults and filtering use its
  // account.
  if (account > 0 && account != CurrentControlAccount()) SetControlAccount(account);
  FilterClients();
  if (const BillingClient* c = Client(header_.FieldByName("hClient").AsInteger()))
    SetQuiet(header_, "Address", Value(c->address));
}

bool TdmRevenueJournal::CheckCanSave() {
  const int64_t h = ThisTransaction();
  if (h > 0 && IsTransactionInClosedPeriod(h)) return false;
  return true;
}

bool TdmRevenueJournal::HasPayments(int64_t h) {
  // A nonzero forward link from the invoice counts as a payment received against it.
  return h > 0 && SrcJrnl().Store().LinksOf(h).forward != 0;
}

bool TdmRevenueJournal::CanSave(bool isExisting) {
  const int64_t h = ThisTransaction();
  // Edits are posted first so the checks below see current values.
  lines_.CheckBrowseMode();
  header_.CheckBrowseMode();
  // An existing invoice that was edited and already has payments cannot be saved.
  if (isExisting && edited_ && HasPayments(h)) {
    ShowInfo(text::kPaymentsReceived);
    return false;
  }
  {
    store::BookmarkKeeper keep(lines_);
    int line = 0;
    lines_.First();
    // Every line must have an account; the message numbers lines from 1 in table order.
    while (!lines_.Eof()) {
      ++line;
      if (lines_.FieldByName("hAccount").AsInteger() <= 0) {
        ShowInfo(Sprintf(text::kLineWithoutAccount, line));
        return false;
      }
      lines_.Next();
    }
  }
  const int64_t client = header_.FieldByName("hClient").AsInteger();
  const std::string reference = GetReference();
  // The reuse question is asked only for a modified invoice with a client and a non-empty
  // reference.
  if (Modified() && client > 0 && !reference.empty() &&
      ReferenceUsedForName(client, h, reference) && !GetPrompts().YesNo(text::kReuseReference))
    return false;
  // Cleared so that Saved records a handle only when ReadyToCommit ran for this save.
  pendingSaved_ = 0;
  return true;
}

void TdmRevenueJournal::ReadyToCommit(int64_t h) {
  const Value due = header_.FieldByName("DateBillDue").Get();
  const store::Params p{{"h", Value(h)},
                        {"memo", Value(header_.FieldByName("Memo").AsString())},
                        {"terms", Value(header_.FieldByName("hTerms").AsInteger())},
                        {"due", due}};
  // Update first; when no RevenueInfo row matched (0 rows), one is inserted, so each invoice keeps
  // at most one row.
  if (Books().Execute("UPDATE \"RevenueInfo\" SET \"Memo\" = :memo, \"hTerms\" = :terms, "
                      "\"DateDue\" = :due WHERE \"hThisTransaction\" = :h",
                      p) == 0)
    Books().Execute(
        "INSERT INTO \"RevenueInfo\" (\"hThisTransaction\", \"Memo\", \"hTerms\", \"DateDue\") "
        "VALUES (:h, :memo, :terms, :due)",
        p);
  pendingSaved_ = h;
}

// Records the saved handle and due date, and keeps the transaction date as the default for the
// next new invoice.
void TdmRevenueJournal::Saved() {
  edited_ = false;
  lastSaved_ = pendingSaved_;
  lastDueDate_ = header_.FieldByName("DateBillDue").AsDate();
  nextDate_ = GetTransactionDate();
}

bool TdmRevenueJournal::DeleteInvoice() {
  const int64_t h = ThisTransaction();
  // Invoices in a closed period or already cleared are refused; an unsaved invoice goes straight
  // to DeleteCurrentTransaction.
  if (h > 0 && (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h))) return false;
  return DeleteCurrentTransaction();
}

// One debit row for the receivable account with the header memo and amount, then one credit row
// per line; a header of 300 with lines of 200 and 100 prints a debit of 300 and credits of 200 and
// 100.
std::shared_ptr<store::MemTable> TdmRevenueJournal::PrintRows() {
  auto t = std::make_shared<store::MemTable>("Invoice");
  t->AddField("Account", FieldType::Text, 120);
  t->AddField("Description", FieldType::Text, 50);
  t->AddField("Debit", FieldType::Money);
  t->AddField("Credit", FieldType::Money);
  t->Open();
  lines_.CheckBrowseMode();
  // The receivable account's name is blank when the receivables listing is not open.
  const Value ar =
      arAccounts_.Active()
          ? arAccounts_.Lookup("hAccount",
                               {Value(header_.FieldByName("hAccountsReceivable").AsInteger())},
                               "AccountNumberName")
          : Value();
  t->AppendRecord({Value(ar.AsString()), Value(header_.FieldByName("Memo").AsString()),
                   Value(HeaderAmount()), Value(Money())});
  store::BookmarkKeeper keep(lines_);
  lines_.First();
  while (!lines_.Eof()) {
    t->AppendRecord({Value(lines_.FieldByName("AccountName").AsString()),
                     Value(lines_.FieldByName("Description").AsString()), Value(Money()),
                     Value(lines_.FieldByName("Amount").AsMoney())});
    lines_.Next();
  }
  return t;
}

// --- Point-of-entry allocation ----------------------------------------------------------------

bool TdmRevenueJournal::OffersPointOfEntryAllocation() const { return true; }

// Does nothing without an open header; both tables are posted so the allocation spreads the
// current header amount over the current lines.
void TdmRevenueJournal::StartPointOfEntryAllocation() {
  if (!header_.Active()) return;
  header_.CheckBrowseMode();
  lines_.CheckBrowseMode();
  OpenPointOfEntryAllocation(lines_.FieldByName("hThisEntry"), lines_.FieldByName("hAccount"),
                             lines_, lines_.FieldByName("Amount"), HeaderAmount());
}

}  // namespace mb::entry
