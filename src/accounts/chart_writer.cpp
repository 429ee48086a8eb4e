/*
 * Inserts accounts into qxCOAInfo_V1 and keeps each fund's three system accounts present.
 * AddAccount takes a handle from the key counters inside a write scope and inserts the row. When
 * the insert breaks a constraint, it gives the handle back after the scope closes. In either case
 * it then calls EnsureSystemAccounts for the account's fund, which builds each missing system
 * account from its fixed handle, SystemAccountNumber and the segment definitions. FindAccount and
 * CanDeleteAccount read the chart, journal and budget tables to locate an account and to decide
 * whether removing it would drop posted amounts.
 */
#include "accounts/chart_writer.h"

#include "core/format.h"
#include "store/key_counters.h"
#include "store/schema.h"

namespace mb::accounts {

namespace {

// These are in segment level order. Index i matches AccountSegments::handles[i] and the :s<i>
// parameters of both queries.
const char* const kSegmentColumns[6] = {"Fund",        "Cost Center 1", "Cost Center 2",
                                        "Cost Center 3", "Object Code", "Sub Account"};

}  // namespace

ChartWriter::ChartWriter(store::Database& company, const StaticAccountDefinitions& defs,
                         Prompts& prompts)
    : db_(company), defs_(defs), prompts_(prompts) {}

int64_t ChartWriter::AddAccount(const NewAccount& a) {
  store::KeyCounters counters(db_);
  int64_t handle = 0;
  bool added = false;
  {
    store::WriteScope w(db_);
    handle = counters.Take(store::counters::kAccount, store::counters::kAccountStart);
    // A zero handle means the counter could not be taken; throwing leaves the scope without
    // Commit.
    if (handle == 0) throw Error("No account handle could be taken; the books are busy.");
    store::Params p{{"h", Value(handle)},
                    {"number", Value(a.number)},
                    {"name", Value(a.name)},
                    {"short", Value(a.shortName)}};
    // Parameters :s0 to :s5 carry the six segment handles, including -1 for unused levels.
    for (int i = 0; i < 6; ++i) p.emplace_back("s" + std::to_string(i), Value(a.segments.handles[i]));
    try {
      db_.Execute(
          "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\", \"Fund\", "
          "\"Cost Center 1\", \"Cost Center 2\", \"Cost Center 3\", \"Object Code\", "
          "\"Sub Account\", \"Account Name\", \"Short Name\") VALUES (:h, :number, :s0, :s1, :s2, "
          ":s3, :s4, :s5, :name, :short)",
          p);
      w.Commit();
      added = true;
    } catch (const store::StoreError& e) {
      // Only a constraint failure counts as a duplicate number. Any other store error propagates
      // without Commit.
      if (!e.IsConstraint()) throw;
    }
  }
  if (!added) {
    prompts_.Information(Sprintf("Duplicate Account Number: %s %d", a.number, handle));
    // The unused handle goes back to the counter so it can be taken again; this happens outside
    // the write scope.
    counters.GiveBack(store::counters::kAccount, handle);
    handle = 0;
  }
  // Runs even after a duplicate, so the fund's system accounts exist whenever AddAccount returns.
  EnsureSystemAccounts(a.segments.Fund());
  return handle;
}

std::string ChartWriter::SystemAccountNumber(int64_t fund, int type) {
  const auto& levels = defs_.SegmentDefs();
  const Value number = db_.ScalarValue(
      "SELECT \"SegmentNumber\" FROM \"Segments\" WHERE \"PKey_Segment\" = :f", {{"f", Value(fund)}});
  // The fund's number is formatted and cut to the fund width. For example, with cost-centre widths
  // 2, 0 and 0, a sub-account width of 2 and system object code 3999, the result is the fund text,
  // then "00", then "3999", then "00". The object code is written as plain digits without padding.
  std::string text = levels[0].Format(number.AsInteger());
  if (static_cast<int>(text.size()) > levels[0].size) text.resize(levels[0].size);
  const int ccDigits = levels[1].size + levels[2].size + levels[3].size;
  text += std::string(ccDigits, '0');
  text += std::to_string(defs_.SystemObjectCodeOfType(type));
  text += std::string(levels[5].size, '0');
  return text;
}

void ChartWriter::EnsureSystemAccounts(int64_t fund) {
  // A fund handle of 0 or below means the account has no fund, so no system accounts are made.
  if (fund <= 0) return;
  const auto& levels = defs_.SegmentDefs();
  const Value fundName = db_.ScalarValue(
      "SELECT \"Name\" FROM \"Segments\" WHERE \"PKey_Segment\" = :f", {{"f", Value(fund)}});
  for (int type : {system_accounts::kNetAssetClosing, system_accounts::kDueToDueFrom,
                   system_accounts::kUndepositedFunds}) {
    // Each system account has a handle fixed by fund and type, so the existence check below finds
    // one written by an earlier call.
    const int64_t handle = system_accounts::HandleFor(fund, type);
    if (!db_.ScalarValue("SELECT 1 FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :h",
                         {{"h", Value(handle)}})
             .IsEmpty())
      continue;
    try {
      // The Object Code column receives the handle itself. Cost Center 1 is always 0; cost centres
      // 2 and 3 and the sub account are 0 when their level is used and -1 when it is not.
      db_.Execute(
          "INSERT INTO \"qxCOAInfo_V1\" (\"KAccountNumber\", \"AccountNumber\", \"Fund\", "
          "\"Cost Center 1\", \"Cost Center 2\", \"Cost Center 3\", \"Object Code\", "
          "\"Sub Account\", \"Account Name\") VALUES (:h, :number, :fund, 0, :cc2, :cc3, :h, "
          ":sub, :name)",
          {{"h", Value(handle)},
           {"number", Value(SystemAccountNumber(fund, type))},
           {"fund", Value(fund)},
           {"cc2", Value(levels[2].used ? 0 : -1)},
           {"cc3", Value(levels[3].used ? 0 : -1)},
           {"sub", Value(levels[5].used ? 0 : -1)},
           {"name", Value(Sprintf(system_accounts::RowNamePattern(type), fundName.AsString()))}});
    } catch (const Error&) {
      // A failed insert is reported and the loop goes on to the next type.
      prompts_.Information("Cannot add this account");
    }
  }
}

int64_t ChartWriter::FindAccount(const AccountSegments& a) {
  // The "1 = 1" lets every segment condition be appended with the same " AND ". All six handles
  // must match, including -1 for unused levels.
  std::string sql = "SELECT \"KAccountNumber\" FROM \"qxCOAInfo_V1\" WHERE 1 = 1";
  store::Params p;
  for (int i = 0; i < 6; ++i) {
    sql += std::string(" AND \"") + kSegmentColumns[i] + "\" = :s" + std::to_string(i);
    p.emplace_back("s" + std::to_string(i), Value(a.handles[i]));
  }
  return db_.ScalarValue(sql, p).AsInteger();
}

bool ChartWriter::CanDeleteAccount(const AccountSegments& a) {
  const int64_t handle = FindAccount(a);
  // A handle of 0 is treated as no such account, which may always be removed.
  if (handle == 0) return true;
  if (!db_.ScalarValue("SELECT 1 FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" = :h AND "
                       "\"Beginning Balance\" IS NOT NULL AND \"Beginning Balance\" <> 0",
                       {{"h", Value(handle)}})
           .IsEmpty())
    return false;
  // The journal and budget checks run only when their tables exist, so books without them depend
  // only on the beginning balance.
  if (db_.TableExists(schema::kJournal) &&
      !db_.ScalarValue("SELECT 1 FROM \"qxJournal_V1\" WHERE \"FKey_AccountNumber_Debit\" = :h "
                       "UNION ALL SELECT 1 FROM \"qxJournal_V1\" WHERE "
                       "\"FKey_AccountNumber_Credit\" = :h LIMIT 1",
                       {{"h", Value(handle)}})
           .IsEmpty())
    return false;
  if (db_.TableExists(schema::kBudgets) &&
      !db_.ScalarValue("SELECT 1 FROM \"qxBudgets_V1\" WHERE \"hAccountNumber\" = :h AND "
                       "\"Total\" IS NOT NULL AND \"Total\" <> 0 LIMIT 1",
                       {{"h", Value(handle)}})
           .IsEmpty())
    return false;
  return true;
}

}  // namespace mb::accounts
