#include "banking/journal_register.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "company/company_services.h"
#include "core/format.h"
#include "journal/jrnl_class.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/statement.h"

namespace mb::banking {

namespace msg = journal_register_messages;

namespace {

// The rows of a class range in the class index's order (class, transaction, date,
// reference), so that the rows of one transaction come together and its line is summed as
// they are read; the index carries the handle, date and reference, the row the amount, the
// accounts and the back link.
constexpr std::string_view kEntriesSql =
    "SELECT j.\"Hkey_JournalClass\", j.\"Key_Transaction\", j.\"DateOfTransaction\", "
    "j.\"Reference\", j.\"FKey_AccountNumber_Debit\", j.\"FKey_AccountNumber_Credit\", "
    "j.\"Amount\", j.\"FKey_Trans\" "
    "FROM \"qxJournal_V1\" j WHERE j.\"Hkey_JournalClass\" BETWEEN 901000 AND 990000 "
    "ORDER BY j.\"Hkey_JournalClass\", j.\"Key_Transaction\", j.\"DateOfTransaction\", "
    "j.\"Reference\"";

// Fund-balancing entries: each row debits one fund's due to / due from and credits
// another's; the credit total leaves out rows whose two accounts are the same. The line's
// memo is the least of its rows' descriptions.
constexpr std::string_view kFundBalancingSql =
    "SELECT j.\"Hkey_JournalClass\", j.\"Key_Transaction\", j.\"DateOfTransaction\", "
    "j.\"Reference\", j.\"FKey_AccountNumber_Debit\", j.\"FKey_AccountNumber_Credit\", "
    "j.\"Amount\", j.\"FKey_Trans\", j.\"Description\" "
    "FROM \"qxJournal_V1\" j WHERE j.\"Hkey_JournalClass\" = 991000 "
    "ORDER BY j.\"Hkey_JournalClass\", j.\"Key_Transaction\", j.\"DateOfTransaction\", "
    "j.\"Reference\"";

std::string_view TextView(store::Statement& s, int i) {
  const unsigned char* t = sqlite3_column_text(s.Raw(), i);
  if (!t) return {};
  return {reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s.Raw(), i))};
}

// One line per (class, transaction, date, reference) group of rows, as a GROUP BY on those
// four would give: the debit total over the rows with a debit account, the credit total
// over those with a credit account (for fund balancing, a credit account other than the
// debit one), the greatest back link and, with a description column, the least
// description. The statement delivers the rows of a group one after another.
void ReadGroupedLines(store::Statement& s, bool fundBalancing,
                      std::vector<JournalRegisterLine>& lines) {
  JournalRegisterLine* cur = nullptr;
  std::string_view curDate;  // the current line's date as stored
  std::string curDateText;
  bool haveDescription = false;
  while (s.Step()) {
    const int64_t cls = s.ColumnInt(0);
    const int64_t handle = s.ColumnInt(1);
    const std::string_view date = TextView(s, 2);
    const std::string_view ref = TextView(s, 3);
    if (!cur || cur->hJournalClass != cls || cur->hTransaction != handle || curDate != date ||
        cur->reference != ref) {
      JournalRegisterLine& l = lines.emplace_back();
      l.hJournalClass = cls;
      l.hTransaction = handle;
      curDateText.assign(date);
      curDate = curDateText;
      auto d = Date::ParseIso(date);
      l.dateOfTransaction = d ? *d : Date();
      l.reference.assign(ref);
      l.hSourceTransaction = s.ColumnInt(7);
      cur = &l;
      haveDescription = false;
    }
    const int64_t debit = s.ColumnInt(4), credit = s.ColumnInt(5);
    const int64_t amount = s.ColumnInt(6);
    if (debit > 0) cur->debitAmount = Money::FromRaw(cur->debitAmount.Raw() + amount);
    if (credit > 0 && (!fundBalancing || credit != debit))
      cur->creditAmount = Money::FromRaw(cur->creditAmount.Raw() + amount);
    cur->hSourceTransaction = std::max(cur->hSourceTransaction, s.ColumnInt(7));
    if (fundBalancing && sqlite3_column_type(s.Raw(), 8) != SQLITE_NULL) {
      const std::string_view text = TextView(s, 8);
      if (!haveDescription || text < std::string_view(cur->memo)) cur->memo.assign(text);
      haveDescription = true;
    }
  }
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
    ReadGroupedLines(s, false, lines);
  }
  if (db.TableExists(schema::kTransInfo) && !lines.empty()) {
    // The lines come in class and handle order; a handle in two classes has a line in each.
    std::vector<std::pair<int64_t, size_t>> byHandle;
    byHandle.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) byHandle.emplace_back(lines[i].hTransaction, i);
    std::sort(byHandle.begin(), byHandle.end());
    store::Statement s(db,
                       "SELECT t.\"hThisTransaction\", t.\"Memo\" FROM \"qxJournalTransInfo_V1\" t "
                       "WHERE t.\"hThisTransaction\" IN (SELECT \"Key_Transaction\" FROM "
                       "\"qxJournal_V1\" WHERE \"Hkey_JournalClass\" BETWEEN 901000 AND 990000)");
    while (s.Step()) {
      const int64_t handle = s.ColumnInt(0);
      auto it =
          std::lower_bound(byHandle.begin(), byHandle.end(), std::pair<int64_t, size_t>(handle, 0));
      if (it == byHandle.end() || it->first != handle) continue;
      const std::string_view memo = TextView(s, 1);
      for (; it != byHandle.end() && it->first == handle; ++it) lines[it->second].memo.assign(memo);
    }
  }
  SortLines(lines);
}

void TdmJournalRegister::LoadFundBalancing() {
  auto& lines = lines_[1];
  lines.clear();
  store::Statement s(services_.CompanyDb(), kFundBalancingSql);
  ReadGroupedLines(s, true, lines);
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
