/*
 * Runs the general journal entry screen. Each line holds one signed amount and one account;
 * LineChanged splits them into an unsigned Amount and either hDebit or hCredit, which the engine
 * binds as its control (debit) and detail (credit) accounts. After each line post or delete,
 * RecalcTotals writes the totals and the amount the engine balances against into the header
 * without marking the entry modified. A new entry takes a per-month entry number from the books'
 * key counters; the number is given back when the entry is cancelled, left unsaved, re-dated to
 * another month or replaced by the user's own reference. The Reversing and Recurring flags live in
 * side tables, written at commit and deleted with the entry. loading_ silences the field handlers
 * while the module or the engine fills fields.
 */
#include "entry/dm_journal.h"

#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "company/to_do_manager.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "entry/entry_fields.h"
#include "store/key_counters.h"
#include "store/query.h"
#include "store/schema.h"

namespace mb::entry {

using journal::TJrnlEnum;
using store::FieldType;
namespace text = journal_text;

// Letter, two-digit month and last two digits of the year. Month 7 of a year ending in 09 gives
// "J0709".
std::string ReferenceKey(char letter, Date d) {
  return Sprintf("%c%02d%02d", letter, d.Month(), d.Year() % 100);
}

TdmJournal::TdmJournal(company::CompanyServices& services) : TdmAncestor(services) {
  DefineFields();
  BindEngine();
  header_.Open();
  lines_.Open();
}

TdmJournal::~TdmJournal() {
  // A number reserved for an entry never saved goes back; a failure here must not escape
  // a destructor, and the number is then only a gap.
  try {
    if (SrcJrnl().IsAdding()) GiveBackReserved();
  } catch (...) {
  }
}

void TdmJournal::DefineFields() {
  header_.AddField("hThisTransaction", FieldType::Integer);
  header_.AddField("DateOfTransaction", FieldType::Date);
  header_.AddField("Reference", FieldType::Text, 15);
  header_.AddField("Amount", FieldType::Money);
  header_.AddField("RunningBalance", FieldType::Money);
  header_.AddField("TotalDebits", FieldType::Money);
  header_.AddField("TotalCredits", FieldType::Money);
  header_.AddField("Memo", FieldType::Text, 200);
  header_.AddField("Reversing", FieldType::Boolean);
  header_.AddField("Recurring", FieldType::Boolean);

  lines_.AddField("hName", FieldType::Integer);
  lines_.AddField("hNameFull", FieldType::Integer);
  lines_.AddField("hAccount", FieldType::Integer);
  lines_.AddField("Memo", FieldType::Text, 50);
  lines_.AddField("AmountToDisplay", FieldType::Money);
  lines_.AddField("Amount", FieldType::Money);
  lines_.AddField("hDebit", FieldType::Integer);
  lines_.AddField("hCredit", FieldType::Integer);
  lines_.AddField("hThisEntry", FieldType::Integer);
  lines_.AddCalculatedField({"AccountName", FieldType::Text, 120});
  lines_.AddCalculatedField({"NameText", FieldType::Text, 100});

  AccountNames().Initialize(lines_, "AccountName", "hAccount");
  // NameText stays empty until the names are loaded or while the line has no name.
  lines_.OnCalcFields = [this](store::Dataset& d) {
    AccountNames().UpdateDisplay();
    const int64_t name = d.FieldByName("hName").AsInteger();
    d.FieldByName("NameText")
        .Set(name > 0 && names_.Active() ? names_.Lookup("hName", {Value(name)}, "Name")
                                         : Value(std::string()));
  };

  // Defaults are set on every new header. A load stops after them because the stored values
  // follow. A new entry a user starts is dated like the last saved entry when there is one, and
  // gets its reserved number.
  header_.OnNewRecord = [this](store::Dataset& d) {
    const bool loading = ModifiedTest().EngineLoading() || loading_;
    // An entry shown read-only leaves its fields locked, so a new entry must unlock them.
    if (!loading) SetFieldsReadOnly(false);  // a new entry after a read-only one
    const Date date = nextDate_.IsEmpty() ? DefaultDate() : nextDate_;
    d.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    for (const char* f : {"Amount", "RunningBalance", "TotalDebits", "TotalCredits"})
      d.FieldByName(f).Set(Value(Money()));
    d.FieldByName("Reversing").Set(Value(false));
    d.FieldByName("Recurring").Set(Value(false));
    if (loading) return;
    reversingMode_ = false;
    closedPeriod_ = false;
    ownReference_ = false;
    d.FieldByName("DateOfTransaction").Set(Value(date));
    ReserveReference(date);
  };
  lines_.OnNewRecord = [this](store::Dataset& d) {
    Hold defaults(loading_, true);  // a blank line is not a line entered
    // Every key starts at zero rather than empty, and RecalcTotals counts a line with no positive
    // hDebit as a credit. A blank line therefore adds nothing to either side.
    for (const char* f : {"hName", "hNameFull", "hAccount", "hDebit", "hCredit", "hThisEntry"})
      d.FieldByName(f).Set(Value(int64_t{0}));
    d.FieldByName("AmountToDisplay").Set(Value(Money()));
    d.FieldByName("Amount").Set(Value(Money()));
  };

  header_.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) { DateChanged(f); };
  header_.FieldByName("Reversing").OnChange = [this](store::Field& f) {
    // Only a change the user makes reaches the engine. AfterLoad sets the engine's flag itself.
    if (!loading_ && !ModifiedTest().EngineLoading()) SrcJrnl().ReversingEntry = f.AsBool();
  };
  header_.FieldByName("Recurring").OnValidate = [this](store::Field& f, const Value& proposed) {
    // Runs before the change with the proposed value. Clearing a set Recurring flag asks first,
    // and a No raises AbortError, which leaves the flag set.
    RecurringChanged(f, proposed);
  };
  for (const char* f : {"hAccount", "AmountToDisplay"})
    lines_.FieldByName(f).OnChange = [this](store::Field&) { LineChanged(); };
  // The two name fields mirror each other. The inequality checks stop each handler from setting
  // the other again without end.
  lines_.FieldByName("hName").OnChange = [this](store::Field& f) {
    store::Field& full = lines_.FieldByName("hNameFull");
    if (full.AsInteger() != f.AsInteger()) full.Set(Value(f.AsInteger()));
  };
  lines_.FieldByName("hNameFull").OnChange = [this](store::Field& f) {
    store::Field& name = lines_.FieldByName("hName");
    if (name.AsInteger() != f.AsInteger()) name.Set(Value(f.AsInteger()));
  };
  // Totals follow every post and delete. While loading they are skipped, and AfterLoad computes
  // them once at its end.
  lines_.AfterPost = [this](store::Dataset&) {
    if (!loading_) RecalcTotals();
  };
  lines_.AfterDelete = [this](store::Dataset&) {
    if (!loading_) RecalcTotals();
  };
}

void TdmJournal::BindEngine() {
  auto& e = SrcJrnl();
  e.DataSets.Control = &header_;
  e.DataSets.Detail = &lines_;
  // Every line carries its own account on one side: the debit side is the engine's
  // control account, the credit side its detail account; the name is the line's.
  e.ControlFields.AccountNumber = "hDebit";
  e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
  e.ControlFields.hName = "hName";
  e.ControlFields.Amount = "Amount";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Memo = "Memo";
  e.ControlFields.Reference = "Reference";
  e.DetailFields.AccountNumber = "hCredit";
  e.DetailFields.AccountNumberType = journal::TisDBCR::isCredit;
  e.DetailFields.Amount = "Amount";
  e.DetailFields.Description = "Memo";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
  e.SetAllowAddNew(true);
  e.SetUseJrnlClassToNavigate(true);
  SetJournalClass(TJrnlEnum::jeGENJRNL);

  e.BeforeLoadTransaction = [this](int64_t) {
    SetFieldsReadOnly(false);
    header_.FieldByName("Reference").readOnly = false;
  };
  e.AfterLoadTransaction = [this](int64_t h) { AfterLoad(h); };
  // The side-table flags are written with the commit, and the handle is held for Saved.
  e.OnReadyToCommit = [this](bool& cancel, int64_t h) { ReadyToCommit(cancel, h); };
  e.OnOutOfBalanceTest = [this](journal::TOutOfBalanceMsg& msg) { OutOfBalance(msg); };
  // A journal entry with a reversing copy is saved again with a new copy.
  e.OnSaveFail = [](bool& cont, int64_t, int64_t back, int64_t forward) {
    cont = back != 0 || forward != 0;
  };
  // Only linked failures are handled; any other failure type leaves deleteAnyway as the engine
  // passed it. A nonzero back with zero forward asks for the original to be deleted first, zero
  // back deletes, and both nonzero refuse.
  e.OnDeleteFail = [this](bool& deleteAnyway, int64_t, int64_t back, int64_t forward,
                          journal::TFailureType type) {
    if (type != journal::TFailureType::ftLinked) return;
    if (back != 0 && forward == 0) {
      ShowInfo(text::kDeleteOriginal);
      deleteAnyway = false;
    } else if (back == 0) {
      // The entry's own reversing copy goes with it.
      deleteAnyway = true;
    } else {
      ShowInfo(journal::entry_text::kLinked);
      deleteAnyway = false;
    }
  };
  e.AfterDeleteTransaction = [this](int64_t h) { DeleteSideRows(h); };
  // pendingSaved_ is the handle ReadyToCommit recorded.
  OnTransactionSaved = [this](int64_t) { Saved(pendingSaved_); };
}

// --- Lookups ---------------------------------------------------------------------------------

void TdmJournal::LoadLookups() {
  // The listing's columns are defined only while the table is closed and has none. Each call
  // refills it with bank, in-kind, non-control and net-asset accounts.
  if (!accounts_.Active() && accounts_.FieldCount() == 0)
    accounts::TqxAccountListing::DefineTarget(accounts_);
  accounts::TqxAccountListing listing(Services().ChartOfAccountsCache(), Books(),
                                      Services().Definitions());
  listing.IncludeBankControlAccounts = true;
  listing.IncludeInKindControlAccounts = true;
  listing.IncludeNonControlAccounts = true;
  listing.IncludeNetAsset = true;
  listing.TargetMemoryData = &accounts_;
  listing.Refresh();

  if (names_.FieldCount() == 0) {
    names_.AddField("hName", FieldType::Integer);
    names_.AddField("Name", FieldType::Text, 100);
    names_.AddField("PrefixedNumber", FieldType::Text, 13);
    names_.AddField("Type", FieldType::Text, 6);
  }
  names_.Close();
  names_.Open();
  // Type 1 rows become vendors numbered with a "V" prefix. The others, type 2, become clients with
  // an "R" prefix. The list is ordered by type, then by name.
  store::Query q(Books(),
                 "SELECT \"Pkey_Names\", \"Name\", \"Number\", \"Fkey_NameType\" FROM "
                 "\"qxName_V1\" WHERE \"Fkey_NameType\" IN (1, 2) ORDER BY \"Fkey_NameType\", "
                 "\"Name\"");
  q.Open();
  while (!q.Eof()) {
    const bool vendor = q.FieldByName("Fkey_NameType").AsInteger() == 1;
    names_.AppendRecord({Value(q.FieldByName("Pkey_Names").AsInteger()),
                         Value(q.FieldByName("Name").AsString()),
                         Value((vendor ? "V" : "R") + q.FieldByName("Number").AsString()),
                         Value(std::string(vendor ? "Vendor" : "Client"))});
    q.Next();
  }
  q.Close();
  names_.First();
}

// Accepts the shown number or its hyphen-stripped stored form. The cursor position is kept, and 0
// means no match.
int64_t TdmJournal::FindAccount(const std::string& number) {
  if (!accounts_.Active()) LoadLookups();
  const std::string stored = accounts::StripHyphens(number);
  store::BookmarkKeeper keep(accounts_);
  accounts_.First();
  while (!accounts_.Eof()) {
    if (accounts_.FieldByName("AccountNumberStr").AsString() == number ||
        accounts_.FieldByName("AccountNumber").AsString() == stored)
      return accounts_.FieldByName("hAccount").AsInteger();
    accounts_.Next();
  }
  return 0;
}

// --- Lines and totals ---------------------------------------------------------------------

void TdmJournal::LineChanged() {
  // Interactive is turned off for the scope so that the handlers below stay quiet while the
  // derived fields are set. An AmountToDisplay of -250 on account 4100 gives Amount 250, hDebit 0
  // and hCredit 4100, and a zero amount debits.
  if (!Interactive || loading_ || ModifiedTest().EngineLoading()) return;
  Hold quiet(Interactive, false);
  const Money shown = lines_.FieldByName("AmountToDisplay").AsMoney();
  const int64_t account = lines_.FieldByName("hAccount").AsInteger();
  lines_.FieldByName("Amount").Set(Value(shown.Abs()));
  // A positive amount (or none yet) debits the account, a negative one credits it.
  lines_.FieldByName("hDebit").Set(Value(shown.IsNegative() ? int64_t{0} : account));
  lines_.FieldByName("hCredit").Set(Value(shown.IsNegative() ? account : int64_t{0}));
  // Posting here fires AfterPost, which updates the totals.
  if (lines_.Editing()) lines_.Post();
}

void TdmJournal::AddLine(int64_t account, Money signedAmount, const std::string& description,
                         int64_t name) {
  // Any header edit is posted before the line is added.
  header_.CheckBrowseMode();
  lines_.Append();
  lines_.FieldByName("Memo").Set(Value(description));
  lines_.FieldByName("hName").Set(Value(name));
  lines_.FieldByName("hAccount").Set(Value(account));
  // The account's OnChange may already have posted the line through LineChanged, so the line is
  // put back in edit before the amount is set.
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("AmountToDisplay").Set(Value(signedAmount));
  lines_.CheckBrowseMode();
}

void TdmJournal::SetLineAmount(Money signedAmount) {
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("AmountToDisplay").Set(Value(signedAmount));
  lines_.CheckBrowseMode();
}

void TdmJournal::SetLineAccount(int64_t account) {
  if (!lines_.Editing()) lines_.Edit();
  lines_.FieldByName("hAccount").Set(Value(account));
  lines_.CheckBrowseMode();
}

// A line still being inserted is cancelled without asking. An empty grid gives false, and a stored
// line is deleted only after the user confirms.
bool TdmJournal::DeleteLine() {
  if (lines_.State() == store::DatasetState::Insert) {
    lines_.Cancel();
    return true;
  }
  if (lines_.IsEmpty()) return false;
  if (!ConfirmDeleteLine(lines_.FieldByName("hThisEntry").AsInteger())) return false;
  lines_.Delete();
  return true;
}

void TdmJournal::SetHeaderValue(const std::string& field, const Value& v) {
  if (!header_.Editing()) header_.Edit();
  header_.FieldByName(field).Set(v);
  header_.CheckBrowseMode();
}

// Tracking is turned off so that derived values do not mark the entry modified, and it is put back
// even when SetField throws.
void TdmJournal::SetQuiet(store::Dataset& ds, const std::string& field, const Value& v) {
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

// With debits 150 and credits 100, the balance is 50 and Amount is 300. With debits and credits
// both 100, the balance is 0 and Amount is 200.
void TdmJournal::RecalcTotals() {
  if (!lines_.Active() || !header_.Active() || header_.IsEmpty()) return;
  Money debits, credits;
  {
    // Controls are disabled and the bookmark kept so that the grid neither flickers nor moves
    // while the lines are walked.
    store::ControlsDisabler quiet(lines_);
    store::BookmarkKeeper keep(lines_);
    lines_.First();
    while (!lines_.Eof()) {
      const Money amount = lines_.FieldByName("Amount").AsMoney();
      if (lines_.FieldByName("hDebit").AsInteger() > 0) {
        debits += amount;
      } else {
        credits += amount;
      }
      lines_.Next();
    }
  }
  const Money balance = debits - credits;
  // The engine compares the header amount with the sum of the lines: an entry in balance
  // shows that sum, one out of balance twice its larger side, so that the engine's test
  // agrees with debits = credits and an entry accepted out of balance is marked so.
  const Money larger = debits > credits ? debits : credits;
  const Money amount = balance.RoundedToCents().IsZero() ? debits + credits : larger + larger;
  SetQuiet(header_, "TotalDebits", Value(debits));
  SetQuiet(header_, "TotalCredits", Value(credits));
  SetQuiet(header_, "RunningBalance", Value(balance));
  SetQuiet(header_, "Amount", Value(amount));
}

Money TdmJournal::TotalDebits() const { return header_.FieldByName("TotalDebits").AsMoney(); }
Money TdmJournal::TotalCredits() const { return header_.FieldByName("TotalCredits").AsMoney(); }
Money TdmJournal::RunningBalance() const { return header_.FieldByName("RunningBalance").AsMoney(); }
// A balance that rounds to zero cents counts as balanced.
bool TdmJournal::InBalance() const { return RunningBalance().RoundedToCents().IsZero(); }

// --- Header ---------------------------------------------------------------------------------

void TdmJournal::DateChanged(store::Field& f) {
  if (!Interactive || loading_ || ModifiedTest().EngineLoading()) return;
  ValidateTransactionDate(f);
  // The number is only reserved again for a new entry the user has not given its own reference.
  // Within the same month, ReserveReference keeps the number it holds.
  if (SrcJrnl().IsAdding() && !ownReference_) ReserveReference(f.AsDate());
}

void TdmJournal::RecurringChanged(store::Field& f, const Value& proposed) {
  if (!Interactive || loading_ || ModifiedTest().EngineLoading()) return;
  if (f.AsBool() && !proposed.AsBool() && !GetPrompts().YesNo(text::kUnmarkRecurring))
    throw AbortError();
}

// --- Automatic entry number ------------------------------------------------------------------

void TdmJournal::ReserveReference(Date d) {
  if (d.IsEmpty()) return;
  const std::string key = ReferenceKey('J', d);
  if (reservedNumber_ > 0 && key == reservedKey_) return;  // same month: the number stays
  GiveBackReserved();
  store::KeyCounters counters(Books());
  const int64_t n = counters.Take(key, 1, store::KeyCounters::Mode::AtLeast, 1);
  if (n == 0) throw Error("No entry number could be taken; the books are busy.");
  reservedKey_ = key;
  reservedNumber_ = n;
  reserved_ = Sprintf("%s-%03d", key, n);
  WriteReference(reserved_);
}

// The reference field may be read-only. The lock is lifted for this write and put back, even when
// the write throws. The header is posted only when this call started the edit, so an edit already
// open stays open.
void TdmJournal::WriteReference(const std::string& reference) {
  store::Field& f = header_.FieldByName("Reference");
  const bool readOnly = f.readOnly;
  f.readOnly = false;
  try {
    const bool started = !header_.Editing();
    if (started) header_.Edit();
    f.Set(Value(reference));
    if (started) header_.Post();
  } catch (...) {
    f.readOnly = readOnly;
    throw;
  }
  f.readOnly = readOnly;
}

void TdmJournal::SetReferenceEditable(bool editable) {
  referenceEditable_ = editable;
  SetFieldsReadOnly(ReadOnlyEntry());
}

void TdmJournal::SetFieldsReadOnly(bool entryReadOnly) {
  for (const char* f : {"DateOfTransaction", "Memo", "Reversing", "Recurring"})
    header_.FieldByName(f).readOnly = entryReadOnly;
  // The reference also stays locked while SetReferenceEditable has turned editing off.
  header_.FieldByName("Reference").readOnly = entryReadOnly || !referenceEditable_;
  for (const char* f : {"hAccount", "hName", "hNameFull", "Memo", "AmountToDisplay"})
    lines_.FieldByName(f).readOnly = entryReadOnly;
}

// The members are cleared before the number is given back. A throwing GiveBack therefore leaves no
// reservation behind, and a second call does nothing.
void TdmJournal::GiveBackReserved() {
  if (reservedNumber_ <= 0) return;
  const std::string key = reservedKey_;
  const int64_t n = reservedNumber_;
  reservedNumber_ = 0;
  reservedKey_.clear();
  reserved_.clear();
  // Only while it is still the latest of its key: a later number someone took stays theirs.
  store::KeyCounters(Books()).GiveBack(key, n);
}

// The user's reference replaces the reserved number. ownReference_ stops later date changes from
// reserving another.
void TdmJournal::SetReference(const std::string& reference) {
  GiveBackReserved();
  ownReference_ = true;
  WriteReference(reference);
}

void TdmJournal::AbandonUnmodified() {
  if (SrcJrnl().IsAdding()) GiveBackReserved();
}

// --- Loading ----------------------------------------------------------------------------------

void TdmJournal::AfterLoad(int64_t h) {
  // loading_ stays set for the whole load, so the field handlers and the per-post totals stay
  // silent.
  Hold loading(loading_, true);
  reversingMode_ = false;
  closedPeriod_ = false;
  if (h <= 0) {
    SetFieldsReadOnly(false);
    return;
  }
  // A stored reversing copy is shown in reversing mode. That mode refuses saving and deleting.
  reversingMode_ = JournalClass() == TJrnlEnum::jeREVERSING;
  // The screen writes general-journal entries only, whatever it shows.
  SetJournalClass(TJrnlEnum::jeGENJRNL);
  {
    store::ControlsDisabler quiet(lines_);
    lines_.First();
    while (!lines_.Eof()) {
      lines_.Edit();
      const Money amount = lines_.FieldByName("Amount").AsMoney();
      const int64_t debit = lines_.FieldByName("hDebit").AsInteger();
      // A credit row is shown as a negative amount on its credit account: Amount 80 with hCredit
      // 2000 shows as -80 on account 2000.
      if (debit < 1) {
        lines_.FieldByName("AmountToDisplay").Set(Value(-amount));
        lines_.FieldByName("hAccount").Set(Value(lines_.FieldByName("hCredit").AsInteger()));
      } else {
        lines_.FieldByName("AmountToDisplay").Set(Value(amount));
        lines_.FieldByName("hAccount").Set(Value(debit));
      }
      lines_.FieldByName("hNameFull").Set(Value(lines_.FieldByName("hName").AsInteger()));
      lines_.Post();
      lines_.Next();
    }
    lines_.First();
  }
  const store::Params p{{"h", Value(h)}};
  const bool reversing =
      Books()
          .ScalarValue("SELECT \"Reversing\" FROM \"qxGenJrnlInfo_V1\" WHERE \"hTransaction\" = :h",
                       p)
          .AsBool();
  const bool recurring =
      !Books()
           .ScalarValue("SELECT 1 FROM \"qxRecurring\" WHERE \"hTransaction\" = :h", p)
           .IsEmpty();
  SetField(header_, "Reversing", Value(reversing));
  SetField(header_, "Recurring", Value(recurring));
  // The engine only makes a reversing copy for an entry flagged Reversing, and never for a
  // reversing copy itself.
  SrcJrnl().ReversingEntry = reversing && !reversingMode_;
  const Date date = GetTransactionDate();
  // An entry dated on or before the books' closing date is marked closed, and CheckCanSave and
  // DeleteEntry refuse it.
  closedPeriod_ = !date.IsEmpty() && SrcJrnl().CheckDate(date) ==
                                         journal::TqxSrcJrnl::DateCheck::OnOrBeforeBooksClosed;
  RecalcTotals();
}

void TdmJournal::OpenTransaction(int64_t hTransaction, bool reversing) {
  if (hTransaction <= 0) {
    // A new entry, not the first stored one: the engine stands on "new" before the show
    // step, which then leaves it there.
    SrcJrnl().NewTransaction();
    ShowTransaction(0);
    StartNewTransaction();
    return;
  }
  ShowTransaction(hTransaction);
  // A stored entry opened for reversing is shown locked. A new entry ignores the reversing
  // request.
  if (reversing && ThisTransaction() > 0) {
    reversingMode_ = true;
    SetFieldsReadOnly(true);
  }
}

// --- Saving ------------------------------------------------------------------------------------

bool TdmJournal::ValidateAccounts() {
  return lines_.FieldByName("hDebit").AsInteger() > 0 ||
         lines_.FieldByName("hCredit").AsInteger() > 0;
}

bool TdmJournal::CheckCanSave() {
  if (reversingMode_) {
    ShowInfo(text::kReversingNoModify);
    return false;
  }
  if (closedPeriod_) {
    ShowInfo(journal::entry_text::kClosedPeriod);
    return false;
  }
  return true;
}

// Posts any pending line edit, then refuses the first line without an account, counting lines from
// 1. The totals are brought up to date because the engine's balance test compares the header
// amount with the lines.
bool TdmJournal::CanSave(bool /*isExisting*/) {
  if (!CheckCanSave()) return false;
  lines_.CheckBrowseMode();
  {
    store::BookmarkKeeper keep(lines_);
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
  RecalcTotals();
  SrcJrnl().ReversingEntry = header_.FieldByName("Reversing").AsBool();
  // These are reset so that a refused or failed save leaves nothing behind for Saved to report.
  acceptedOutOfBalance_ = false;
  pendingSaved_ = 0;
  return true;
}

// The user may accept an unbalanced entry. Saved then records this and adds a to-do item.
void TdmJournal::OutOfBalance(journal::TOutOfBalanceMsg& msg) {
  msg.InBalance = InBalance();
  if (msg.InBalance) return;
  if (GetPrompts().YesNo(text::kOutOfBalance)) {
    msg.InBalance = true;
    acceptedOutOfBalance_ = true;
  }
}

void TdmJournal::ReadyToCommit(bool& /*cancel*/, int64_t h) {
  const bool reversing = header_.FieldByName("Reversing").AsBool();
  const bool recurring = header_.FieldByName("Recurring").AsBool();
  store::Database& db = Books();
  const store::Params p{{"h", Value(h)}, {"r", Value(reversing)}};
  // Updates the entry's info row, and inserts one when no row was updated. Recurring is written
  // only on that insert, so an existing row's Recurring column is left as it is.
  if (db.Execute("UPDATE \"qxGenJrnlInfo_V1\" SET \"Reversing\" = :r WHERE \"hTransaction\" = :h",
                 p) == 0)
    db.Execute(
        "INSERT INTO \"qxGenJrnlInfo_V1\" (\"hTransaction\", \"Reversing\", \"Recurring\") "
        "VALUES (:h, :r, 0)",
        p);
  // Marking inserts a recurring row, dated with the entry, only when none exists yet. Unmarking
  // deletes it.
  if (recurring) {
    db.Execute(
        "INSERT INTO \"qxRecurring\" (\"hTransaction\", \"DateLastRun\") SELECT :h, :d WHERE NOT "
        "EXISTS (SELECT 1 FROM \"qxRecurring\" WHERE \"hTransaction\" = :h)",
        {{"h", Value(h)}, {"d", Value(GetTransactionDate())}});
  } else {
    db.Execute("DELETE FROM \"qxRecurring\" WHERE \"hTransaction\" = :h", {{"h", Value(h)}});
  }
  pendingSaved_ = h;
}

// The short form is used when the full text is longer, in UTF-8 characters, than the to-do
// description width.
std::string TdmJournal::ToDoText(const std::string& reference) {
  std::string full = Sprintf(text::kToDoItem, reference);
  if (Utf8Length(full) <= text::kToDoDescWidth) return full;
  return Sprintf(text::kToDoItemShort, reference);
}

void TdmJournal::Saved(int64_t h) {
  lastSaved_ = h;
  lastSavedReference_ = GetReference();
  lastOutOfBalance_ = acceptedOutOfBalance_;
  acceptedOutOfBalance_ = false;
  // The number is used now; the next new entry starts on this entry's date.
  reservedNumber_ = 0;
  reservedKey_.clear();
  reserved_.clear();
  nextDate_ = GetTransactionDate();
  if (lastOutOfBalance_) {
    const std::string item = ToDoText(lastSavedReference_);
    if (toDoAdder_) {
      toDoAdder_(item);
    } else {
      company::TdmToDoManager toDo(Services(), [](store::MemTable&) { return true; });
      toDo.NewItemWithDescription(item);
    }
  }
  if (OnEntrySaved) OnEntrySaved(h);
}

// --- Leaving, cancelling, deleting ---------------------------------------------------------------

void TdmJournal::PrepareToLeave() {
  // Applies only to a stored entry that is read-only. Marking it modified and cancelling discards
  // its changes instead of saving them on the way out.
  if (!ReadOnlyEntry() || ThisTransaction() <= 0) return;
  // Nothing of an entry that is never saved again is written on the way out: the move
  // goes on as after a cancel.
  ModifiedTest().SetModified(true);
  CancelChanges();
}

// A new entry that is cancelled gives its reserved number back.
bool TdmJournal::CancelEntry() {
  CancelChanges();
  if (SrcJrnl().IsAdding()) GiveBackReserved();
  return true;
}

// Reversing copies and entries in a closed period are refused with their own messages before the
// base deletion runs.
bool TdmJournal::DeleteEntry() {
  if (reversingMode_) {
    ShowInfo(text::kReversingNoDelete);
    return false;
  }
  if (closedPeriod_) {
    ShowInfo(text::kBooksClosedNoDelete);
    return false;
  }
  return DeleteCurrentTransaction();
}

// Both side tables are cleared in one write scope that commits once, so either both deletes hold
// or neither does.
void TdmJournal::DeleteSideRows(int64_t h) {
  store::WriteScope scope(Books());
  const store::Params p{{"h", Value(h)}};
  Books().Execute("DELETE FROM \"qxGenJrnlInfo_V1\" WHERE \"hTransaction\" = :h", p);
  Books().Execute("DELETE FROM \"qxRecurring\" WHERE \"hTransaction\" = :h", p);
  scope.Commit();
}

// --- Printing
// -------------------------------------------------------------------------------------

std::shared_ptr<store::MemTable> TdmJournal::PrintRows() {
  auto t = std::make_shared<store::MemTable>("JournalEntry");
  t->AddField("Account", FieldType::Text, 120);
  t->AddField("Description", FieldType::Text, 50);
  t->AddField("Debit", FieldType::Money);
  t->AddField("Credit", FieldType::Money);
  t->Open();
  lines_.CheckBrowseMode();
  store::BookmarkKeeper keep(lines_);
  lines_.First();
  while (!lines_.Eof()) {
    // The sign chooses the column: a negative shown amount prints as a positive credit, and
    // anything else as a debit.
    const Money shown = lines_.FieldByName("AmountToDisplay").AsMoney();
    t->AppendRecord({Value(lines_.FieldByName("AccountName").AsString()),
                     Value(lines_.FieldByName("Memo").AsString()),
                     shown.IsNegative() ? Value(Money()) : Value(shown),
                     shown.IsNegative() ? Value(-shown) : Value(Money())});
    lines_.Next();
  }
  return t;
}

}  // namespace mb::entry
