/*
 * Loads, checks, saves, deletes and lists vendors. Each vendor is a name row plus a qxVendor_V1
 * row keyed by the name's key. Save runs Check inside a write scope, writes the name through
 * WriteName, then updates the vendor row or inserts it when none exists. If the list was loaded
 * before, Save reloads it. The list joins names to vendor rows and adds each vendor's balance: the
 * opening balance plus the activity in its AP account, taken from TdmNameActivity.
 */
#include "names/vendor.h"

#include "accounts/control_account_types.h"
#include "core/format.h"
#include "names/name_lookups.h"
#include "names/names_text.h"
#include "store/statement.h"

namespace mb::names {

TdmVendor::TdmVendor(company::CompanyServices& services) : TdmCustomName(services, kVendorName) {
  DefineList();
}

// A name without a vendor row gives nullopt, just as a missing name does. The column indexes below
// follow the SELECT order.
std::optional<VendorRecord> TdmVendor::Load(int64_t key) {
  auto name = LoadName(key);
  if (!name) return std::nullopt;
  VendorRecord r;
  r.name = std::move(*name);
  store::Statement s(Books(),
                     "SELECT \"FKey_AccountNumber_AP\", \"VendorTerms\", \"Print_1099\", "
                     "\"BoxNo_1099\", \"IndivCorp\", \"Fed_Tax_ID\", \"State_Tax_ID\", "
                     "\"Inactive\", \"OpeningBalance\", \"CheckMemo\", \"Memo\" "
                     "FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :k");
  s.Bind("k", Value(key));
  if (!s.Step()) return std::nullopt;
  r.apAccount = s.ColumnInt(0);
  r.terms = s.ColumnInt(1);
  r.print1099 = s.ColumnInt(2) != 0;
  r.box1099 = s.ColumnRaw(3).AsString();
  r.indivCorp = s.ColumnRaw(4).AsString();
  r.fedTaxId = s.ColumnRaw(5).AsString();
  r.stateTaxId = s.ColumnRaw(6).AsString();
  r.inactive = s.ColumnInt(7) != 0;
  r.openingBalance = Money::FromRaw(s.ColumnInt(8));
  r.checkMemo = s.ColumnRaw(9).AsString();
  r.memo = s.ColumnRaw(10).AsString();
  return r;
}

// Checks run in a fixed order and only the first failure is returned. Required fields come first,
// then text limits and tax id form, then lookups in the company data, and last the rules that
// compare with the stored vendor.
std::optional<FieldProblem> TdmVendor::Check(const VendorRecord& r) {
  if (Trim(r.name.name).empty()) return FieldProblem{"Name", text::kNameRequired};
  if (Trim(r.name.number).empty()) return FieldProblem{"Number", text::kVendorNumberRequired};
  if (r.apAccount == 0) return FieldProblem{"FKey_AccountNumber_AP", text::kApRequired};
  if (r.terms == 0) return FieldProblem{"VendorTerms", text::kVendorTermsRequired};
  if (r.indivCorp != "C" && r.indivCorp != "I")
    return FieldProblem{"IndivCorp", text::kInvalidIndivCorp};
  if (r.name.key < 0) return FieldProblem{"Fkey_Names", text::kInvalidLink};
  if (r.print1099 && r.fedTaxId.empty()) return FieldProblem{"Fed_Tax_ID", text::kTaxIdFor1099};

  if (auto p = CheckNameText(r.name)) return p;
  if (!r.fedTaxId.empty() && !IsNineDigits(r.fedTaxId))
    return FieldProblem{"Fed_Tax_ID", text::kTaxIdDigits};
  if (auto p = CheckField("State_Tax_ID", "State Tax ID", r.stateTaxId, 11)) return p;
  if (auto p = CheckField("CheckMemo", "Check Memo", r.checkMemo, 75)) return p;
  if (auto p = CheckField("Memo", "Memo", r.memo, 0, TextKind::kMemo)) return p;
  // The terms must be an existing term id. A given box must match a known box number or
  // description.
  if (!FindTerm(Books(), r.terms))
    return FieldProblem{"VendorTerms", Sprintf(text::kTermsUnknown, r.terms)};
  if (!r.box1099.empty() && !Find1099Box(Books(), r.box1099))
    return FieldProblem{"BoxNo_1099", Sprintf(text::kBoxUnknown, r.box1099)};
  const auto* ap = ChartAccount(r.apAccount);
  if (ap == nullptr || ap->controlsJournal != accounts::kPayablesRegister)
    return FieldProblem{"FKey_AccountNumber_AP", text::kApNotPayables};
  if (auto p = CheckDefaultAccount(r.name)) return p;

  // For an existing vendor, the stored row is the base for the rules about changes. A new vendor
  // (key 0) has no stored row.
  std::optional<VendorRecord> stored;
  if (r.name.key != 0) {
    stored = Load(r.name.key);
    if (!stored)
      return FieldProblem{"Fkey_Names", Sprintf(text::kVendorNotFound, std::to_string(r.name.key))};
  }
  // The duplicate-number test runs only for a new vendor or a changed number, and it leaves out
  // this vendor's own key.
  if ((!stored || stored->name.number != r.name.number) &&
      NumberInUse(kVendorName, r.name.number, r.name.key))
    return FieldProblem{"Number", text::kDuplicateVendor};
  if (stored) {
    // The AP account can change freely while none is stored; after that, only while
    // ApAccountLocked returns false.
    if (stored->apAccount != 0 && stored->apAccount != r.apAccount && ApAccountLocked(r.name.key))
      return FieldProblem{"FKey_AccountNumber_AP", text::kApAccountLocked};
    if (stored->inactive != r.inactive && !CanChangeInactive(r.name.key))
      return FieldProblem{"Inactive", Sprintf(text::kInactiveBalance, text::kVendorKind)};
  }
  // A new vendor's opening balance is compared against zero, so any nonzero opening balance is
  // refused while vendor opening balances are locked.
  const Money before = stored ? stored->openingBalance : Money();
  if (before != r.openingBalance && OpeningBalancesLocked())
    return FieldProblem{"OpeningBalance", Sprintf(text::kOpeningLocked, text::kVendorKind)};
  return std::nullopt;
}

// The name type is forced to vendor before checking, so the name row is written as a vendor
// whatever the caller set.
bool TdmVendor::Save(VendorRecord& r) {
  r.name.nameType = kVendorName;
  store::Database& db = Books();
  store::WriteScope w(db);
  // Refusing returns before Commit, so nothing from this call is written.
  if (auto p = Check(r)) return Refuse(std::move(*p));
  // Writing goes through a copy, so r changes only after Commit. WriteName may set the copy's key,
  // which is why the vendor parameters are built after it and read saved.name.key.
  VendorRecord saved = r;
  WriteName(saved.name);
  const store::Params p{{"k", Value(saved.name.key)},
                        {"ap", Value(r.apAccount)},
                        {"terms", Value(r.terms)},
                        {"p1099", Value(r.print1099)},
                        {"box", r.box1099.empty() ? Value() : Value(r.box1099)},
                        {"ic", Value(r.indivCorp)},
                        {"fed", r.fedTaxId.empty() ? Value() : Value(r.fedTaxId)},
                        {"state", r.stateTaxId.empty() ? Value() : Value(r.stateTaxId)},
                        {"inactive", Value(r.inactive)},
                        {"ob", Value(r.openingBalance)},
                        {"cm", r.checkMemo.empty() ? Value() : Value(r.checkMemo)},
                        {"memo", r.memo.empty() ? Value() : Value(r.memo)}};
  const int64_t changed = db.Execute(
      "UPDATE \"qxVendor_V1\" SET \"FKey_AccountNumber_AP\" = :ap, \"VendorTerms\" = :terms, "
      "\"Print_1099\" = :p1099, \"BoxNo_1099\" = :box, \"IndivCorp\" = :ic, "
      "\"Fed_Tax_ID\" = :fed, \"State_Tax_ID\" = :state, \"Inactive\" = :inactive, "
      "\"OpeningBalance\" = :ob, \"CheckMemo\" = :cm, \"Memo\" = :memo "
      "WHERE \"Fkey_Names\" = :k",
      p);
  // No updated row means the name has no vendor row yet, so the same parameters insert one.
  if (changed == 0)
    db.Execute(
        "INSERT INTO \"qxVendor_V1\" (\"Fkey_Names\", \"FKey_AccountNumber_AP\", "
        "\"VendorTerms\", \"Print_1099\", \"BoxNo_1099\", \"IndivCorp\", \"Fed_Tax_ID\", "
        "\"State_Tax_ID\", \"Inactive\", \"OpeningBalance\", \"CheckMemo\", \"Memo\") VALUES "
        "(:k, :ap, :terms, :p1099, :box, :ic, :fed, :state, :inactive, :ob, :cm, :memo)",
        p);
  w.Commit();
  r = std::move(saved);
  if (listLoaded_) Refresh();  // balances and totals follow every change
  OfferSaved(handOff, r.name);
  return true;
}

// Goes through Save, so every Check rule applies, including the rule that inactive changes only at
// a zero balance.
bool TdmVendor::SetInactive(int64_t key, bool inactive) {
  auto r = Load(key);
  if (!r) {
    services_.GetPrompts().Information(Sprintf(text::kVendorNotFound, std::to_string(key)));
    return false;
  }
  r->inactive = inactive;
  return Save(*r);
}

bool TdmVendor::DeleteVendor(int64_t key) { return DeleteNameAndRows(key, "qxVendor_V1"); }

bool TdmVendor::Delete(int64_t key) {
  return ConfirmAndDelete(
      key,
      {.notFound = Sprintf(text::kVendorNotFound, std::to_string(key)),
       .activityFirst = text::kVendorHasActivity,
       .confirm = text::kDeleteVendor,
       .refused = text::kVendorHasActivity},
      [this](int64_t k) { return DeleteVendor(k); }, list_);
}

// Each part has a default when its column is empty: a missing opening balance counts as zero and a
// missing AP account as account 0.
Money TdmVendor::Balance(int64_t key) {
  const Value ob = Books().ScalarValue(
      "SELECT \"OpeningBalance\" FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :k",
      {{"k", Value(key)}});
  const Value ap = Books().ScalarValue(
      "SELECT \"FKey_AccountNumber_AP\" FROM \"qxVendor_V1\" WHERE \"Fkey_Names\" = :k",
      {{"k", Value(key)}});
  TdmNameActivity activity(services_);
  return (ob.IsEmpty() ? Money() : Money::FromRaw(ob.AsInteger())) +
         activity.Balance(key, ap.IsEmpty() ? 0 : ap.AsInteger());
}

std::vector<accounts::ChartEntry> TdmVendor::PayablesAccounts() {
  std::vector<accounts::ChartEntry> out;
  for (auto& e : ChartAccounts())
    if (e.controlsJournal == accounts::kPayablesRegister) out.push_back(std::move(e));
  return out;
}

// Vendor opening rows post their debit to kVendorOpeningAccount, so the lock is read through that
// pseudo account's debit column.
bool TdmVendor::OpeningBalancesLocked() {
  return PseudoAccountLocked(kVendorOpeningAccount, "FKey_AccountNumber_Debit");
}

// In the rows built by Refresh, the key is at 5, the AP account at 6 and the opening balance at 7;
// the balance callback reads those positions.
void TdmVendor::DefineList() {
  list_.AddNameFields(true);
  list_.AddField("hAccount", store::FieldType::Integer);
  list_.AddField("OpeningBalance", store::FieldType::Money);
  list_.AddBalanceFieldsAndOpen();
}

void TdmVendor::Refresh() {
  listLoaded_ = true;
  list_.Reload([this] {
    std::vector<std::vector<Value>> rows;
    store::Statement s(Books(),
                       "SELECT n.\"Number\", n.\"Name\", n.\"Telephone\", n.\"Contact\", "
                       "n.\"Pkey_Names\", v.\"FKey_AccountNumber_AP\", v.\"OpeningBalance\", "
                       "v.\"Inactive\" FROM \"qxName_V1\" n JOIN \"qxVendor_V1\" v ON "
                       "n.\"Pkey_Names\" = v.\"Fkey_Names\" WHERE n.\"Fkey_NameType\" = 1 "
                       "ORDER BY n.\"Number\"");
    while (s.Step()) {
      // Inactive appears twice in each row: as "x" in the first column and as a flag after the
      // opening balance. Each row ends with a zero Money value.
      const bool inactive = s.ColumnInt(7) != 0;
      rows.push_back({Value(inactive ? "x" : ""), Value(s.ColumnRaw(0).AsString()),
                      Value(s.ColumnRaw(1).AsString()), Value(s.ColumnRaw(2).AsString()),
                      Value(s.ColumnRaw(3).AsString()), Value(s.ColumnInt(4)),
                      Value(s.ColumnInt(5)), Value(Money::FromRaw(s.ColumnInt(6))), Value(inactive),
                      Value(Money())});
    }
    // Reset ends this read before the balance queries for each row begin.
    s.Reset();
    TdmNameActivity activity(services_);
    list_.AppendWithBalances(rows, services_.Context().progress, "Calculating...",
                             [&activity](const std::vector<Value>& row) {
                               // A row's balance is its opening balance plus the activity of the
                               // key in its AP account, the same sum that Balance computes for one
                               // vendor.
                               return row[7].AsMoney() +
                                      activity.Balance(row[5].AsInteger(), row[6].AsInteger());
                             });
  });
}

void TdmVendor::ShowInactive(bool show) { list_.ShowInactive(show); }

Money TdmVendor::Total() { return list_.Total(); }

}  // namespace mb::names
