// Every statement the journal code runs against qxJournal_V1 is planned on an index that
// fits: the statements are caught as SQLite prepares them while the engine saves, shows,
// re-saves and deletes transactions, and each is then planned with EXPLAIN QUERY PLAN on
// these books (the real schema, no statistics, as on books just made or upgraded).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "journal/journal_store.h"

namespace mb::test {
namespace {

using journal::JournalStore;

// Statements that read the whole journal on purpose, each with its reason. A statement is
// matched by a fragment of its text.
const std::map<std::string, std::string>& IntendedScans() {
  static const std::map<std::string, std::string> scans = {};
  return scans;
}

// The lines of a statement's plan that read every row of the journal (through the table or
// through an index), by the table's name or the alias the statement gives it.
std::vector<std::string> FullJournalScans(sqlite3* db, const std::string& sql) {
  std::set<std::string> names = {"qxJournal_V1"};
  static const std::regex alias(R"re("?qxJournal_V1"?\s+(?:AS\s+)?([A-Za-z_]\w*))re",
                                std::regex::icase);
  static const std::set<std::string> keywords = {"WHERE", "ORDER", "GROUP", "SET",     "LIMIT",
                                                 "JOIN",  "ON",    "LEFT",  "INNER",   "VALUES",
                                                 "UNION", "AND",   "OR",    "INDEXED", "NOT"};
  for (std::sregex_iterator it(sql.begin(), sql.end(), alias), end; it != end; ++it) {
    std::string word = (*it)[1];
    std::string upper = word;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!keywords.count(upper)) names.insert(word);
  }
  sqlite3_stmt* st = nullptr;
  const std::string explain = "EXPLAIN QUERY PLAN " + sql;
  if (sqlite3_prepare_v2(db, explain.c_str(), -1, &st, nullptr) != SQLITE_OK)
    return {"cannot plan: " + std::string(sqlite3_errmsg(db))};
  std::vector<std::string> out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    for (const auto& n : names)
      if (detail == "SCAN " + n || detail.rfind("SCAN " + n + " ", 0) == 0) out.push_back(detail);
  }
  sqlite3_finalize(st);
  return out;
}

int CollectStatement(unsigned, void* ctx, void* p, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
  if (sql && std::string(sql).find("qxJournal_V1") != std::string::npos)
    static_cast<std::set<std::string>*>(ctx)->insert(sql);
  return 0;
}

class JournalQueryPlans : public ::testing::Test, public EngineFixture {
 protected:
  // Fails for every caught statement planned as a full scan of the journal that is not an
  // intended one.
  void ExpectNoFullScans(const std::set<std::string>& statements) {
    for (const auto& sql : statements) {
      const auto scans = FullJournalScans(Books().Raw(), sql);
      if (scans.empty()) continue;
      bool intended = false;
      for (const auto& [fragment, reason] : IntendedScans())
        intended = intended || sql.find(fragment) != std::string::npos;
      if (!intended)
        ADD_FAILURE() << "Full scan of the journal: " << scans.front() << "\n  in " << sql;
    }
  }
};

TEST_F(JournalQueryPlans, TheCheckSeesAFullScan) {
  // The check itself must be able to fail: a search on a field without an index, and a
  // case-insensitive index asked for a binary comparison.
  EXPECT_FALSE(
      FullJournalScans(Books().Raw(), "SELECT 1 FROM \"qxJournal_V1\" WHERE \"Description\" = ?1")
          .empty());
  EXPECT_FALSE(
      FullJournalScans(Books().Raw(), "SELECT 1 FROM \"qxJournal_V1\" j WHERE j.\"Reference\" = ?1")
          .empty());
  EXPECT_TRUE(FullJournalScans(Books().Raw(),
                               "SELECT 1 FROM \"qxJournal_V1\" WHERE \"Reference\" = ?1 "
                               "COLLATE NOCASE")
                  .empty());
}

TEST_F(JournalQueryPlans, EveryJournalStatementUsesAnIndexThatFits) {
  std::set<std::string> statements;
  sqlite3_trace_v2(Books().Raw(), SQLITE_TRACE_STMT, CollectStatement, &statements);

  // A check across funds (fund balancing), shown, edited and saved again, then deleted;
  // a journal entry across funds; every read the journal store offers.
  const int64_t check = Save(Date::Ymd(2026, 1, 15), "1001", Account("01-100-1010"),
                             {{Account("01-100-6010"), "60.00", "Salaries"},
                              {Account("02-100-6100"), "40.00", "Supplies"}});
  ASSERT_GT(check, 0) << Prompts().LastText();
  engine_.LoadTransaction(check);
  lines_.Last();
  lines_.Edit();
  lines_.FieldByName("Amount").Set(Value(Money::FromUnits(55)));
  lines_.Post();
  SetHeader("Amount", Value(Money::FromUnits(115)));
  ASSERT_TRUE(engine_.SaveTransaction()) << Prompts().LastText();

  SetShape(Shape::JournalEntry);
  const int64_t entry =
      Save(Date::Ymd(2026, 2, 1), "", 0,
           {{Account("01-100-6010"), "25.00", ""}, {Account("02-100-6100"), "-25.00", ""}});
  ASSERT_GT(entry, 0) << Prompts().LastText();

  JournalStore& store = engine_.Store();
  for (int64_t h : {check, entry}) {
    const auto rows = store.ReadTransaction(h);
    ASSERT_FALSE(rows.empty());
    store.TransactionsByBackLink(h, journal::kFundBalanceClass);
    store.ReferenceByBackLink(h, journal::kFundBalanceClass);
    store.TransactionExists(h);
    store.TransactionDate(h);
    store.EntryDate(rows.front().Pkey_Journal);
    store.LinksOf(h);
    store.IsCleared(h);
    store.Memo(h);
  }
  engine_.GotoTransaction(check);
  engine_.NextTransaction();
  engine_.PriorTransaction();
  engine_.LoadTransaction(check);
  ASSERT_TRUE(engine_.DeleteTransaction()) << Prompts().LastText();
  sqlite3_trace_v2(Books().Raw(), 0, nullptr, nullptr);

  // The statements were caught: reads by handle, by back link, and the deletes.
  EXPECT_GE(statements.size(), 8u);
  bool byBackLink = false;
  for (const auto& s : statements)
    byBackLink = byBackLink || s.find("FKey_Trans\" =") != std::string::npos;
  EXPECT_TRUE(byBackLink);
  ExpectNoFullScans(statements);
}

}  // namespace
}  // namespace mb::test
