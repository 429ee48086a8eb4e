/*
 * Builds the deposit screen's tables, ties them to the journal engine so that the header's bank
 * account is debited and each line credits a receipt's undeposited-funds account, lists the
 * receipts still undeposited, and turns the ticked ones into the lines of a new deposit. The tick
 * list selected_ is paired with the rows of mdUndeposited by index and is rebuilt, all unticked,
 * by every LoadUndeposited call, so the selection calls only mean something after StartSelection
 * or LoadUndeposited. lastBank_ carries the bank of the last saved deposit into the next new one.
 * pendingSaved_ takes the handle at commit and is copied to lastSaved_ once the save has finished.
 */
#include "entry/dm_deposits.h"

#include "accounts/account_listing.h"
#include "accounts/account_numbers.h"
#include "core/errors.h"
#include "core/format.h"
#include "store/query.h"

namespace mb::entry {

using journal::TJrnlEnum;
using store::FieldType;
namespace text = deposit_text;

namespace {

// Columns of mdUndeposited.
enum UndepositedColumn {
  kTransaction,
  kDebitAccount,
  kDate,
  kReference,
  kName,
  kReceivedFrom,
  kAmount
};

// The inclusive BETWEEN bounds of LoadUndeposited. Any debit account in the 100000 numbers up to
// and including the base counts as an undeposited-funds account.
constexpr int64_t kUndepositedLow = accounts::system_accounts::kUndepositedFundsBase - 100000;
constexpr int64_t kUndepositedHigh = accounts::system_accounts::kUndepositedFundsBase;

}  // namespace

// The fields must exist before the engine is bound to them and before the tables open. Both tables
// open empty.
TdmDeposits::TdmDeposits(company::CompanyServices& services) : TdmAncestor(services) {
  DefineFields();
  BindEngine();
  header_.Open();
  lines_.Open();
}

TdmDeposits::~TdmDeposits() = default;

void TdmDeposits::DefineFields() {
  header_.AddField("hThisTransaction", FieldType::Integer);
  header_.AddField("hBankAccount", FieldType::Integer);
  header_.AddField("DateOfTransaction", FieldType::Date);
  header_.AddField("Amount", FieldType::Money);
  header_.AddField("Reference", FieldType::Text, 15);
  header_.FieldByName("hBankAccount").displayLabel = "Bank Account";
  header_.FieldByName("DateOfTransaction").displayLabel = "Date";

  lines_.AddField("hThisEntry", FieldType::Integer);
  lines_.AddField("hName", FieldType::Integer);
  lines_.AddField("Amount", FieldType::Money);
  lines_.AddField("hSourceTransaction", FieldType::Integer);
  lines_.AddField("hUndepositedAccount", FieldType::Integer);
  lines_.AddField("SourceReference", FieldType::Text, 15);
  lines_.AddField("ReceivedFrom", FieldType::Text, 100);

  undeposited_.AddField("hThisTransaction", FieldType::Integer);
  undeposited_.AddField("hDebitAccount", FieldType::Integer);
  undeposited_.AddField("DateOfTransaction", FieldType::Date);
  undeposited_.AddField("Reference", FieldType::Text, 15);
  undeposited_.AddField("hName", FieldType::Integer);
  undeposited_.AddField("ReceivedFrom", FieldType::Text, 100);
  undeposited_.AddField("Amount", FieldType::Money);

  // The key and the amount are zeroed on every new record. While the engine loads a stored
  // deposit, its own values follow, so the defaults stop there. On the first new deposit the bank
  // is the first listed bank account, or it stays 0 when none exists.
  header_.OnNewRecord = [this](store::Dataset& d) {
    d.FieldByName("hThisTransaction").Set(Value(int64_t{0}));
    d.FieldByName("Amount").Set(Value(Money()));
    if (ModifiedTest().EngineLoading()) return;
    if (lastBank_ == 0) {
      LoadBankAccounts();
      banks_.First();
      if (!banks_.IsEmpty()) lastBank_ = banks_.FieldByName("hAccount").AsInteger();
    }
    d.FieldByName("hBankAccount").Set(Value(lastBank_));
    d.FieldByName("DateOfTransaction").Set(Value(Today()));
  };
  // The date is checked only when the user changes it, not while the engine fills a stored
  // deposit.
  header_.FieldByName("DateOfTransaction").OnChange = [this](store::Field& f) {
    if (Interactive && !ModifiedTest().EngineLoading()) ValidateTransactionDate(f);
  };
  // Only a positive account becomes the engine's control account. Clearing the field, or a load,
  // leaves the control account as it was.
  header_.FieldByName("hBankAccount").OnChange = [this](store::Field& f) {
    if (!ModifiedTest().EngineLoading() && f.AsInteger() > 0) SetControlAccount(f.AsInteger());
  };
}

void TdmDeposits::BindEngine() {
  auto& e = SrcJrnl();
  e.DataSets.Control = &header_;
  e.DataSets.Detail = &lines_;
  e.ControlFields.AccountNumber = "hBankAccount";
  e.ControlFields.AccountNumberType = journal::TisDBCR::isDebit;
  e.ControlFields.hName = "hName";  // the line's payer
  e.ControlFields.Amount = "Amount";
  e.ControlFields.DateOfTransaction = "DateOfTransaction";
  e.ControlFields.Reference = "Reference";
  e.DetailFields.AccountNumber = "hUndepositedAccount";
  e.DetailFields.AccountNumberType = journal::TisDBCR::isCredit;
  e.DetailFields.Amount = "Amount";
  e.LinkingFields.hThisEntry = "hThisEntry";
  e.LinkingFields.hThisTransaction = "hThisTransaction";
  e.LinkingFields.hSourceTransaction = "hSourceTransaction";
  e.SetAllowAddNew(true);
  SetJournalClass(TJrnlEnum::jeDEPOSITEDFUNDS);
  // Every deposit is linked to its receipts: a save always goes on.
  e.OnSaveFail = [](bool& cont, int64_t, int64_t, int64_t) { cont = true; };
  e.AfterLoadTransaction = [this](int64_t h) { AfterLoad(h); };
  // The handle known at commit is held until OnTransactionSaved publishes it. That handler also
  // remembers the bank, so the next new deposit starts on it.
  e.OnReadyToCommit = [this](bool&, int64_t h) { pendingSaved_ = h; };
  OnTransactionSaved = [this](int64_t) {
    lastSaved_ = pendingSaved_;
    lastBank_ = header_.FieldByName("hBankAccount").AsInteger();
  };
}

// --- Bank accounts -------------------------------------------------------------------------------

void TdmDeposits::LoadBankAccounts() {
  // The listing's target columns are defined once. Each call then refills the rows through
  // Refresh, so a bank account created meanwhile appears.
  if (banks_.FieldCount() == 0) accounts::TqxAccountListing::DefineTarget(banks_);
  accounts::TqxAccountListing l(Services().ChartOfAccountsCache(), Books(),
                                Services().Definitions());
  l.IncludeBankControlAccounts = true;
  l.TargetMemoryData = &banks_;
  l.Refresh();
  banks_.First();
}

bool TdmDeposits::HasBankAccounts() {
  if (!banks_.Active()) LoadBankAccounts();
  return !banks_.IsEmpty();
}

// Matches either the shown number or the hyphen-stripped stored form, so "1000-10" finds an
// account whose AccountNumberStr is "1000-10" or whose AccountNumber is "100010". The bookmark
// keeper puts the cursor back on every return.
int64_t TdmDeposits::FindBankAccount(const std::string& text) {
  if (!banks_.Active()) LoadBankAccounts();
  const std::string stored = accounts::StripHyphens(text);
  store::BookmarkKeeper keep(banks_);
  banks_.First();
  while (!banks_.Eof()) {
    if (banks_.FieldByName("AccountNumberStr").AsString() == text ||
        banks_.FieldByName("AccountNumber").AsString() == stored)
      return banks_.FieldByName("hAccount").AsInteger();
    banks_.Next();
  }
  return 0;
}

std::string TdmDeposits::BankAccountText() {
  if (!banks_.Active()) LoadBankAccounts();
  const Value v = banks_.Lookup(
      "hAccount", {Value(header_.FieldByName("hBankAccount").AsInteger())}, "AccountNumberName");
  // An empty lookup, from a header bank of 0 or one no longer listed, gives the fixed
  // unknown-account text.
  return v.IsEmpty() ? std::string(text::kUnknownAccount) : v.AsString();
}

// --- Choosing receipts
// ------------------------------------------------------------------------------

bool TdmDeposits::StartSelection() {
  // The banks are always read again here, so a bank account created since the screen opened
  // counts.
  LoadBankAccounts();
  if (banks_.IsEmpty()) {
    GetPrompts().Information(text::kNoBank, text::kNoBankCaption);
    return false;
  }
  if (!CheckOpenPeriod(Today())) return false;
  LoadUndeposited();
  return true;
}

// Close followed by Open empties the list, so the refill below never doubles rows.
void TdmDeposits::LoadUndeposited() {
  undeposited_.Close();
  undeposited_.Open();
  // A receipt's amount in one undeposited-funds account is deposited once a row of another
  // transaction links back to the receipt and credits that account; fund-balancing rows
  // are never such a link.
  store::Query q(
      Books(),
      "SELECT j.\"Key_Transaction\", j.\"FKey_AccountNumber_Debit\", j.\"DateOfTransaction\", "
      "j.\"Reference\", j.\"Fkey_Name\", n.\"Name\", SUM(j.\"Amount\") FROM \"qxJournal_V1\" j "
      "LEFT JOIN \"qxName_V1\" n ON n.\"Pkey_Names\" = j.\"Fkey_Name\" WHERE "
      "j.\"FKey_AccountNumber_Debit\" BETWEEN :lo AND :hi AND j.\"Hkey_JournalClass\" <> :fb "
      "AND NOT EXISTS (SELECT 1 FROM \"qxJournal_V1\" d WHERE d.\"FKey_Trans\" = "
      "j.\"Key_Transaction\" AND d.\"Key_Transaction\" <> j.\"Key_Transaction\" AND "
      "d.\"Hkey_JournalClass\" <> :fb AND d.\"FKey_AccountNumber_Credit\" = "
      "j.\"FKey_AccountNumber_Debit\") GROUP BY j.\"Key_Transaction\", "
      "j.\"FKey_AccountNumber_Debit\", j.\"DateOfTransaction\", j.\"Reference\", "
      "j.\"Fkey_Name\", n.\"Name\" ORDER BY j.\"DateOfTransaction\", j.\"Key_Transaction\", "
      "j.\"FKey_AccountNumber_Debit\"");
  // Grouping by transaction and debit account gives a receipt split over two undeposited-funds
  // accounts two rows, each with its own summed amount; each row is deposited separately.
  q.SetParam("lo", Value(kUndepositedLow));
  q.SetParam("hi", Value(kUndepositedHigh));
  q.SetParam("fb", Value(journal::JrnlClassNumber(TJrnlEnum::jeFUNDBALANCE)));
  q.Open();
  while (!q.Eof()) {
    undeposited_.AppendRecord({Value(q.FieldAt(0).AsInteger()), Value(q.FieldAt(1).AsInteger()),
                               q.FieldAt(2).Get(), Value(q.FieldAt(3).AsString()),
                               Value(q.FieldAt(4).AsInteger()), Value(q.FieldAt(5).AsString()),
                               Value(Money::FromRaw(q.FieldAt(6).AsInteger()))});
    q.Next();
  }
  q.Close();
  undeposited_.First();
  // One tick per listed row, all false. A stale selection from the previous list can never point
  // at the wrong receipt.
  selected_.assign(static_cast<size_t>(undeposited_.RecordCount()), false);
}

// A row outside the list reads as unticked rather than failing.
bool TdmDeposits::Selected(int row) const {
  return row >= 0 && static_cast<size_t>(row) < selected_.size() && selected_[row];
}

void TdmDeposits::SetSelected(int row, bool selected) {
  if (row >= 0 && static_cast<size_t>(row) < selected_.size()) selected_[row] = selected;
}

void TdmDeposits::SelectAll() { selected_.assign(selected_.size(), true); }
void TdmDeposits::ClearAll() { selected_.assign(selected_.size(), false); }

Money TdmDeposits::SelectedTotal() const {
  Money total;
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]) total += undeposited_.ValueAt(static_cast<int>(i), kAmount).AsMoney();
  return total;
}

std::string TdmDeposits::ListLine(int row) const {
  return undeposited_.ValueAt(row, kDate).AsDate().ToUs() + "\t" +
         undeposited_.ValueAt(row, kReference).AsString() + "\t" +
         undeposited_.ValueAt(row, kReceivedFrom).AsString() + "\t" +
         undeposited_.ValueAt(row, kAmount).AsMoney().Format(Money::Style::Currency);
}

// Ticks by handle first and by reference only when no handle matched. So "1042" ticks the rows of
// transaction 1042 if any are listed, and otherwise those whose reference is "1042". Ticking only
// adds, and the count is of rows ticked, which can exceed one for a receipt split over accounts.
int TdmDeposits::SelectReceipt(const std::string& handleOrReference) {
  int ticked = 0;
  int64_t handle = 0;
  // Text is read as a handle only when it is all digits and at most 15 long. That keeps std::stoll
  // within int64_t range.
  const bool numeric = !handleOrReference.empty() &&
                       handleOrReference.find_first_not_of("0123456789") == std::string::npos &&
                       handleOrReference.size() < 16;
  if (numeric) handle = std::stoll(handleOrReference);
  for (size_t i = 0; i < selected_.size(); ++i)
    if (handle > 0 &&
        undeposited_.ValueAt(static_cast<int>(i), kTransaction).AsInteger() == handle) {
      selected_[i] = true;
      ++ticked;
    }
  if (ticked > 0) return ticked;
  for (size_t i = 0; i < selected_.size(); ++i)
    if (undeposited_.ValueAt(static_cast<int>(i), kReference).AsString() == handleOrReference) {
      selected_[i] = true;
      ++ticked;
    }
  return ticked;
}

// Refuses with a message when nothing is ticked. Otherwise OpenDeposit(0) first starts the new
// deposit, so the header's date and bank defaults are in place before any line is appended.
bool TdmDeposits::AcceptSelection() {
  bool any = false;
  for (bool s : selected_) any = any || s;
  if (!any) {
    ShowInfo(text::kNothingSelected);
    return false;
  }
  OpenDeposit(0);
  Money total;
  for (size_t i = 0; i < selected_.size(); ++i) {
    if (!selected_[i]) continue;
    const int row = static_cast<int>(i);
    const Money amount = undeposited_.ValueAt(row, kAmount).AsMoney();
    lines_.Append();
    // Each line keeps the receipt's handle and its undeposited-funds account. The engine credits
    // that account and links the row back to the receipt, which takes the receipt off the
    // undeposited list.
    lines_.FieldByName("hName").Set(Value(undeposited_.ValueAt(row, kName).AsInteger()));
    lines_.FieldByName("Amount").Set(Value(amount));
    lines_.FieldByName("hSourceTransaction")
        .Set(Value(undeposited_.ValueAt(row, kTransaction).AsInteger()));
    lines_.FieldByName("hUndepositedAccount")
        .Set(Value(undeposited_.ValueAt(row, kDebitAccount).AsInteger()));
    lines_.FieldByName("SourceReference")
        .Set(Value(undeposited_.ValueAt(row, kReference).AsString()));
    lines_.FieldByName("ReceivedFrom")
        .Set(Value(undeposited_.ValueAt(row, kReceivedFrom).AsString()));
    lines_.Post();
    total += amount;
  }
  lines_.First();
  // The header amount is set through SetHeaderValue so that the field's rules run, and it equals
  // the sum of the lines.
  SetHeaderValue("Amount", Value(total));
  return true;
}

// --- The deposit
// ----------------------------------------------------------------------------------

void TdmDeposits::OpenDeposit(int64_t hTransaction) {
  // The banks are loaded so that BankAccountText and FindBankAccount work on a deposit opened
  // directly.
  if (!banks_.Active()) LoadBankAccounts();
  if (hTransaction <= 0) {
    // The engine is put on "new" before the show step, and StartNewTransaction then begins the
    // entry.
    SrcJrnl().NewTransaction();
    ShowTransaction(0);
    StartNewTransaction();
    return;
  }
  ShowTransaction(hTransaction);
}

// Stored lines carry only the receipt's handle and the name key. Reference and payer are read from
// the books for display. Tracking is turned off so that filling these fields does not mark the
// deposit modified, and it is put back as it was.
void TdmDeposits::AfterLoad(int64_t h) {
  if (h <= 0) return;
  const bool tracking = ModifiedTest().Tracking();
  ModifiedTest().SetTracking(false);
  store::ControlsDisabler quiet(lines_);
  lines_.First();
  while (!lines_.Eof()) {
    const int64_t receipt = lines_.FieldByName("hSourceTransaction").AsInteger();
    // A receipt may have several rows. The reference is taken from its lowest-keyed row.
    const Value reference = Books().ScalarValue(
        "SELECT \"Reference\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h ORDER BY "
        "\"Pkey_Journal\" LIMIT 1",
        {{"h", Value(receipt)}});
    const Value name =
        Books().ScalarValue("SELECT \"Name\" FROM \"qxName_V1\" WHERE \"Pkey_Names\" = :n",
                            {{"n", Value(lines_.FieldByName("hName").AsInteger())}});
    lines_.Edit();
    lines_.FieldByName("SourceReference").Set(Value(reference.AsString()));
    lines_.FieldByName("ReceivedFrom").Set(Value(name.AsString()));
    lines_.Post();
    lines_.Next();
  }
  lines_.First();
  ModifiedTest().SetTracking(tracking);
}

// Edits only when the header is not already in edit, then posts through CheckBrowseMode so that
// the change is kept.
void TdmDeposits::SetHeaderValue(const std::string& field, const Value& v) {
  if (!header_.Editing()) header_.Edit();
  header_.FieldByName(field).Set(v);
  header_.CheckBrowseMode();
}

std::string TdmDeposits::DepositLine(int row) {
  // Indexes 5, 6 and 2 are SourceReference, ReceivedFrom and Amount in the field order of
  // DefineFields.
  return lines_.ValueAt(row, 5).AsString() + "\t" + lines_.ValueAt(row, 6).AsString() + "\t" +
         lines_.ValueAt(row, 2).AsMoney().Format(Money::Style::Currency);
}

// A stored deposit in a closed period, or one already cleared, is refused without saving.
// pendingSaved_ is reset so that a handle from an earlier commit cannot reach lastSaved_.
bool TdmDeposits::SaveDeposit() {
  const int64_t h = ThisTransaction();
  if (h > 0 && (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h))) return false;
  pendingSaved_ = 0;
  return SaveIfNeeded();
}

// Takes the same two refusals as the save. A deleted deposit's receipts show again in the next
// LoadUndeposited.
bool TdmDeposits::DeleteDeposit() {
  const int64_t h = ThisTransaction();
  if (h > 0 && (IsTransactionInClosedPeriod(h) || IsTransactionCleared(h))) return false;
  return DeleteCurrentTransaction();
}

std::shared_ptr<store::MemTable> TdmDeposits::PrintRows() {
  auto t = std::make_shared<store::MemTable>("DepositTicket");
  t->AddField("Account", FieldType::Text, 120);
  t->AddField("Description", FieldType::Text, 120);
  t->AddField("Debit", FieldType::Money);
  t->AddField("Credit", FieldType::Money);
  t->Open();
  // Posts any pending line edit so the ticket shows it. The bookmark keeper returns the cursor
  // afterwards.
  lines_.CheckBrowseMode();
  store::BookmarkKeeper keep(lines_);
  lines_.First();
  while (!lines_.Eof()) {
    // The Account column holds the receipt reference. Every line prints as a debit with a zero
    // credit.
    t->AppendRecord({Value(lines_.FieldByName("SourceReference").AsString()),
                     Value(lines_.FieldByName("ReceivedFrom").AsString()),
                     Value(lines_.FieldByName("Amount").AsMoney()), Value(Money())});
    lines_.Next();
  }
  return t;
}

}  // namespace mb::entry
