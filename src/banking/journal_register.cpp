#include "banking/journal_register.h"

#include <algorithm>
#include <unordered_map>

#include "company/company_services.h"
#include "core/format.h"
#include "journal/jrnl_class.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::banking {

namespace msg = journal_register_messages;

namespace {

// Journal entries and reversing entries, one line per transaction: the debit total over
// the rows with a debit account, the credit total over those with a credit account. The
// class index carries the handle, date and reference.
constexpr std::string_view kEntriesSql =
    "SELECT j.\"Key_Transaction\", j.\"DateOfTransaction\", j.\"Reference\", "
    "Sum(CASE WHEN j.\"FKey_AccountNumber_Debit\" > 0 THEN j.\"Amount\" ELSE 0 END), "
    "Sum(CASE WHEN j.\"FKey_AccountNumber_Credit\" > 0 THEN j.\"Amount\" ELSE 0 END), "
    "j.\"Hkey_JournalClass\", Max(j.\"FKey_Trans\") "
    "FROM \"qxJournal_V1\" j WHERE j.\"Hkey_JournalClass\" BETWEEN 901000 AND 990000 "
    "GROUP BY j.\"Key_Transaction\", j.\"DateOfTransaction\", j.\"Reference\", "
    "j.\"Hkey_JournalClass\"";

// Fund-balancing entries: each row debits one fund's due to / due from and credits
// another's; the credit total leaves out rows whose two accounts are the same.
constexpr std::string_view kFundBalancingSql =
    "SELECT j.\"Key_Transaction\", j.\"DateOfTransaction\", j.\"Reference\", "
    "Sum(CASE WHEN j.\"FKey_AccountNumber_Debit\" > 0 THEN j.\"Amount\" ELSE 0 END), "
    "Sum(CASE WHEN j.\"FKey_AccountNumber_Credit\" > 0 AND j.\"FKey_AccountNumber_Credit\" <> "
    "j.\"FKey_AccountNumber_Debit\" THEN j.\"Amount\" ELSE 0 END), "
    "j.\"Hkey_JournalClass\", Max(j.\"FKey_Trans\"), Min(j.\"Description\") "
    "FROM \"qxJournal_V1\" j WHERE j.\"Hkey_JournalClass\" = 991000 "
    "GROUP BY j.\"Key_Transaction\", j.\"DateOfTransaction\", j.\"Reference\", "
    "j.\"Hkey_JournalClass\" ORDER BY j.\"Key_Transaction\"";

std::string TextColumn(store::Statement& s, int i) {
  const unsigned char* t = sqlite3_column_text(s.Raw(), i);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

Date DateColumn(store::Statement& s, int i) {
  auto d = Date::ParseIso(TextColumn(s, i));
  return d ? *d : Date();
}

JournalRegisterLine ReadLine(store::Statement& s) {
  JournalRegisterLine l;
  l.hTransaction = s.ColumnInt(0);
  l.dateOfTransaction = DateColumn(s, 1);
  l.reference = TextColumn(s, 2);
  l.debitAmount = Money::FromRaw(s.ColumnInt(3));
  l.creditAmount = Money::FromRaw(s.ColumnInt(4));
  l.hJournalClass = s.ColumnInt(5);
  l.hSourceTransaction = s.ColumnInt(6);
  return l;
}

void SortLines(std::vector<JournalRegisterLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const JournalRegisterLine& a, const JournalRegisterLine& b) {
                     if (a.dateOfTransaction != b.dateOfTransaction)
                       return a.dateOfTransaction < b.dateOfTransaction;
                     return a.reference < b.reference;
                   });
}

}  // namespace

TdmJournalRegister::TdmJournalRegister(company::CompanyServices& services) : services_(services) {}

void TdmJournalRegister::Load() {
  LoadEntries();
  LoadFundBalancing();
  Refilter();
}

void TdmJournalRegister::LoadEntries() {
  auto& lines = lines_[0];
  lines.clear();
  store::Database& db = services_.CompanyDb();
  {
    store::Statement s(db, kEntriesSql);
    while (s.Step()) lines.push_back(ReadLine(s));
  }
  if (db.TableExists(schema::kTransInfo) && !lines.empty()) {
    std::unordered_map<int64_t, JournalRegisterLine*> byHandle;
    byHandle.reserve(lines.size());
    for (auto& l : lines) byHandle.emplace(l.hTransaction, &l);
    store::Statement s(db,
                       "SELECT t.\"hThisTransaction\", t.\"Memo\" FROM \"qxJournalTransInfo_V1\" t "
                       "WHERE t.\"hThisTransaction\" IN (SELECT \"Key_Transaction\" FROM "
                       "\"qxJournal_V1\" WHERE \"Hkey_JournalClass\" BETWEEN 901000 AND 990000)");
    while (s.Step()) {
      const auto it = byHandle.find(s.ColumnInt(0));
      if (it != byHandle.end()) it->second->memo = TextColumn(s, 1);
    }
  }
  SortLines(lines);
}

void TdmJournalRegister::LoadFundBalancing() {
  auto& lines = lines_[1];
  lines.clear();
  store::Statement s(services_.CompanyDb(), kFundBalancingSql);
  while (s.Step()) {
    JournalRegisterLine l = ReadLine(s);
    l.memo = TextColumn(s, 7);
    lines.push_back(std::move(l));
  }
  SortLines(lines);
}

bool TdmJournalRegister::Passes(const JournalRegisterLine& l) const {
  if (filterText_.empty()) return true;
  const std::string want = ToLower(filterText_);
  for (const std::string& text : {l.dateOfTransaction.ToUs(), l.reference, l.debitAmount.Format(),
                                  l.creditAmount.Format(), l.memo})
    if (ToLower(text).find(want) != std::string::npos) return true;
  return false;
}

void TdmJournalRegister::Refilter() {
  for (int t = 0; t < 2; ++t) {
    shown_[t].clear();
    for (int i = 0; i < static_cast<int>(lines_[t].size()); ++i)
      if (Passes(lines_[t][i])) shown_[t].push_back(i);
  }
}

void TdmJournalRegister::SetTextFilter(std::string text) {
  filterText_ = std::move(text);
  Refilter();
}

int TdmJournalRegister::ShownCount(JournalRegisterTab tab) const {
  return static_cast<int>(shown_[static_cast<int>(tab)].size());
}

const JournalRegisterLine& TdmJournalRegister::Shown(JournalRegisterTab tab, int i) const {
  const int t = static_cast<int>(tab);
  return lines_[t][shown_[t].at(i)];
}

const std::vector<JournalRegisterLine>& TdmJournalRegister::AllLines(JournalRegisterTab tab) const {
  return lines_[static_cast<int>(tab)];
}

bool TdmJournalRegister::OpenLine(JournalRegisterTab tab, int shownIndex, TIntfForms& forms) {
  if (shownIndex < 0 || shownIndex >= ShownCount(tab)) return false;
  const JournalRegisterLine& l = Shown(tab, shownIndex);
  int64_t handle = l.hTransaction;
  int64_t cls = l.hJournalClass;
  if (tab == JournalRegisterTab::FundBalancing) {
    handle = l.hSourceTransaction;
    const Value stored = services_.CompanyDb().ScalarValue(
        "SELECT \"Hkey_JournalClass\" FROM \"qxJournal_V1\" WHERE \"Key_Transaction\" = :h "
        "LIMIT 1",
        {{"h", Value(handle)}});
    cls = stored.IsEmpty() ? 0 : stored.AsInteger();
  }
  // A reversing entry is shown read-only in the journal entry screen.
  if (cls == journal::kReversingClass)
    return forms.Dispatch(handle, journal::TJrnlEnum::jeGENJRNL, true);
  return forms.Dispatch(handle, journal::JrnlClassOfNumber(cls), false);
}

bool TdmJournalRegister::CheckPrintRange(Date from, Date to) {
  if (!from.IsEmpty() && !to.IsEmpty() && from > to) {
    services_.GetPrompts().Information(msg::kInvalidDateRange);
    return false;
  }
  return true;
}

std::shared_ptr<store::MemTable> TdmJournalRegister::PrintRows(JournalRegisterTab tab, Date from,
                                                               Date to) const {
  using store::FieldType;
  auto t = std::make_shared<store::MemTable>("JournalRegister");
  t->AddField("DateOfTransaction", FieldType::Date);
  t->AddField("Reference", FieldType::Text, 15);
  t->AddField("DebitAmount", FieldType::Money);
  t->AddField("CreditAmount", FieldType::Money);
  t->AddField("Memo", FieldType::Memo);
  t->AddField("hTransaction", FieldType::Integer);
  t->AddField("hSourceTransaction", FieldType::Integer);
  t->Open();
  const int ti = static_cast<int>(tab);
  for (int i : shown_[ti]) {
    const JournalRegisterLine& l = lines_[ti][i];
    if (!from.IsEmpty() && l.dateOfTransaction < from) continue;
    if (!to.IsEmpty() && l.dateOfTransaction > to) continue;
    t->AppendRecord({Value(l.dateOfTransaction), Value(l.reference), Value(l.debitAmount),
                     Value(l.creditAmount), Value(l.memo), Value(l.hTransaction),
                     Value(l.hSourceTransaction)});
  }
  return t;
}

std::string TdmJournalRegister::PrintCaption(Date from, Date to) {
  return Sprintf(msg::kPrintCaption, from.ToUs(), to.ToUs());
}

}  // namespace mb::banking
