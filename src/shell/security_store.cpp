/*
 * Keeps users, groups, memberships and log-ons in four tables of the system database, creating any
 * that are missing when the store is built. Each write method opens its own WriteScope, so a
 * thrown error rolls the whole change back and only a reached Commit keeps it. Membership rows are
 * rewritten wholesale: UpdateGroup replaces a group's rows, SetGroupsOfUser a user's, and
 * DeleteUser and DeleteGroup remove them before the owning row. EffectiveLabels merges a user's
 * own labels with those of every group they belong to.
 */
#include "shell/security_store.h"

#include "core/format.h"
#include "shell/access_table.h"
#include "store/query.h"

namespace mb::shell {

namespace {

using store::FieldDef;
using store::FieldType;
using store::IndexDef;
using store::TableDef;

// The definitions handed to CreateTableIfNeeded, built on first call and shared after. Index flags
// follow the order Describe uses (primary, unique, case-insensitive): the empty-named primary over
// the AutoInc id becomes the rowid key, and the name indexes are unique without regard to case, so
// two names differing only in case collide.
const std::vector<TableDef>& SecurityTables() {
  static const std::vector<TableDef> tables = {
      {std::string(kUsersTable),
       {{"UserId", FieldType::AutoInc},
        {"UserName", FieldType::Text, kUserNameWidth, true},
        {"PasswordHash", FieldType::Text, 128, true},
        {"FullName", FieldType::Text, kUserFieldWidth},
        {"Initials", FieldType::Text, kUserFieldWidth},
        {"Enabled", FieldType::Boolean},
        {"Administrator", FieldType::Boolean},
        {"AccessLabels", FieldType::Text, 64},
        {"LastAccess", FieldType::DateTime},
        {"AccessCount", FieldType::Integer}},
       {{"", {"UserId"}, true, true, false}, {"UserNameIdx", {"UserName"}, false, true, true}}},
      {std::string(kGroupsTable),
       {{"GroupId", FieldType::AutoInc},
        {"GroupName", FieldType::Text, kGroupNameWidth, true},
        {"AccessLabels", FieldType::Text, 64}},
       {{"", {"GroupId"}, true, true, false}, {"GroupNameIdx", {"GroupName"}, false, true, true}}},
      {std::string(kMembersTable),
       {{"GroupId", FieldType::Integer, 0, true}, {"UserId", FieldType::Integer, 0, true}},
       {{"MemberIdx", {"GroupId", "UserId"}, false, true, false},
        {"UserIdx", {"UserId"}, false, false, false}}},
      {std::string(kLogonsTable),
       {{"LogonId", FieldType::AutoInc},
        {"UserId", FieldType::Integer},
        {"LogonDate", FieldType::DateTime},
        {"Program", FieldType::Text, 20}},
       {{"", {"LogonId"}, true, true, false}, {"LogonUserIdx", {"UserId"}, false, false, false}}},
  };
  return tables;
}

// Callers read this inside the same WriteScope right after their INSERT, before any other insert
// on the handle can move it.
int64_t LastInsertId(store::Database& db) {
  return db.ScalarValue("SELECT last_insert_rowid()").AsInteger();
}

}  // namespace

SecurityFilesError::SecurityFilesError() : Error(std::string(kSecurityFilesMessage)) {}

// Existence is checked first without a write lock, so a store already set up opens without waiting
// for another writer; only when a table is missing does one transaction create them,
// CreateTableIfNeeded skipping those that exist.
SecurityStore::SecurityStore(store::Database& systemDb) : db_(systemDb) {
  try {
    // A closed handle is reported as the store's own error rather than letting the first query
    // fail.
    if (!db_.IsOpen()) throw SecurityFilesError();
    bool missing = false;
    // The || short-circuits, so TableExists is no longer called once one table is found missing.
    for (const auto& t : SecurityTables()) missing = missing || !db_.TableExists(t.name);
    if (missing) {
      store::WriteScope w(db_);
      for (const auto& t : SecurityTables()) db_.CreateTableIfNeeded(t);
      w.Commit();
    }
  } catch (const SecurityFilesError&) {
    // Caught first because it is itself an Error; the next clause turns every other Error, such as
    // a busy lock or a failed CREATE, into this one, so callers see a single type.
    throw;
  } catch (const Error&) {
    throw SecurityFilesError();
  }
}

bool SecurityStore::AnyUser() {
  // ScalarValue returns an empty Value when no row comes back, so IsEmpty means the table has no
  // rows.
  return !db_.ScalarValue("SELECT 1 FROM \"qxUsers\" LIMIT 1").IsEmpty();
}

// where is pasted into the SQL text as is, so callers pass only fixed clauses and put every
// varying value in params. The password hash is never selected, so a UserRecord does not carry it.
std::vector<UserRecord> SecurityStore::ReadUsers(std::string_view where,
                                                 const store::Params& params) {
  store::Query q(db_,
                 "SELECT \"UserId\", \"UserName\", \"FullName\", \"Initials\", \"Enabled\", "
                 "\"Administrator\", \"AccessLabels\", \"LastAccess\", \"AccessCount\" FROM "
                 "\"qxUsers\" " +
                     std::string(where) + " ORDER BY \"UserName\" COLLATE NOCASE");
  for (const auto& [name, v] : params) q.SetParam(name, v);
  q.Open();
  std::vector<UserRecord> out;
  for (; !q.Eof(); q.Next()) {
    UserRecord u;
    u.id = q.FieldByName("UserId").AsInteger();
    u.name = q.FieldByName("UserName").AsString();
    u.fullName = q.FieldByName("FullName").AsString();
    u.initials = q.FieldByName("Initials").AsString();
    u.enabled = q.FieldByName("Enabled").AsBool();
    u.administrator = q.FieldByName("Administrator").AsBool();
    u.labels = q.FieldByName("AccessLabels").AsString();
    u.lastAccess = q.FieldByName("LastAccess").AsDateTime();
    u.accessCount = q.FieldByName("AccessCount").AsInteger();
    out.push_back(std::move(u));
  }
  return out;
}

std::vector<UserRecord> SecurityStore::Users() { return ReadUsers("", {}); }

std::optional<UserRecord> SecurityStore::FindUser(std::string_view name) {
  // COLLATE NOCASE matches the unique index, so "anna" finds "ANNA"; that index allows only one
  // such row, so front() is the only match.
  auto found = ReadUsers("WHERE \"UserName\" = :name COLLATE NOCASE", {{"name", Value(name)}});
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<UserRecord> SecurityStore::UserById(int64_t id) {
  auto found = ReadUsers("WHERE \"UserId\" = :id", {{"id", Value(id)}});
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::string SecurityStore::PasswordHash(int64_t id) {
  return db_
      .ScalarValue("SELECT \"PasswordHash\" FROM \"qxUsers\" WHERE \"UserId\" = :id",
                   {{"id", Value(id)}})
      .AsString();
}

// Counts only rows where both flags are 1: a disabled administrator or an enabled
// non-administrator is not counted.
int SecurityStore::EnabledAdministrators() {
  return static_cast<int>(
      db_.ScalarValue(
             "SELECT COUNT(*) FROM \"qxUsers\" WHERE \"Administrator\" = 1 AND \"Enabled\" = 1")
          .AsInteger());
}

std::optional<int64_t> SecurityStore::InsertUser(const UserRecord& u, std::string_view passwordHash,
                                                 bool onlyIfNoUsers) {
  store::WriteScope w(db_);
  // Checked after BEGIN IMMEDIATE has taken the write lock, so two programs adding the first user
  // cannot both see an empty table; returning here lets the WriteScope roll back.
  if (onlyIfNoUsers && AnyUser()) return std::nullopt;
  // Flags are bound as 0 or 1, which the "= 1" tests in EnabledAdministrators compare against;
  // AccessCount starts at 0 and LastAccess stays null until RecordLogon.
  db_.Execute(
      "INSERT INTO \"qxUsers\" (\"UserName\", \"PasswordHash\", \"FullName\", \"Initials\", "
      "\"Enabled\", \"Administrator\", \"AccessLabels\", \"AccessCount\") VALUES (:name, :hash, "
      ":full, :init, :enabled, :admin, :labels, 0)",
      {{"name", Value(u.name)},
       {"hash", Value(passwordHash)},
       {"full", Value(u.fullName)},
       {"init", Value(u.initials)},
       {"enabled", Value(int64_t{u.enabled})},
       {"admin", Value(int64_t{u.administrator})},
       {"labels", Value(u.labels)}});
  // Read before Commit, while this insert is still the handle's latest.
  const int64_t id = LastInsertId(db_);
  w.Commit();
  return id;
}

// PasswordHash, LastAccess and AccessCount are not in the SET list, so a record read earlier
// cannot overwrite a newer hash or log-on count. An id with no row changes nothing and raises no
// error.
void SecurityStore::UpdateUser(const UserRecord& u) {
  store::WriteScope w(db_);
  db_.Execute(
      "UPDATE \"qxUsers\" SET \"UserName\" = :name, \"FullName\" = :full, \"Initials\" = :init, "
      "\"Enabled\" = :enabled, \"Administrator\" = :admin, \"AccessLabels\" = :labels WHERE "
      "\"UserId\" = :id",
      {{"name", Value(u.name)},
       {"full", Value(u.fullName)},
       {"init", Value(u.initials)},
       {"enabled", Value(int64_t{u.enabled})},
       {"admin", Value(int64_t{u.administrator})},
       {"labels", Value(u.labels)},
       {"id", Value(u.id)}});
  w.Commit();
}

void SecurityStore::SetPasswordHash(int64_t id, std::string_view hash) {
  store::WriteScope w(db_);
  db_.Execute("UPDATE \"qxUsers\" SET \"PasswordHash\" = :hash WHERE \"UserId\" = :id",
              {{"hash", Value(hash)}, {"id", Value(id)}});
  w.Commit();
}

void SecurityStore::DeleteUser(int64_t id) {
  store::WriteScope w(db_);
  // Memberships go first, in the same transaction, so no qxGroupMembers row is left naming a
  // removed user; qxLogons rows are not touched.
  db_.Execute("DELETE FROM \"qxGroupMembers\" WHERE \"UserId\" = :id", {{"id", Value(id)}});
  db_.Execute("DELETE FROM \"qxUsers\" WHERE \"UserId\" = :id", {{"id", Value(id)}});
  w.Commit();
}

// All groups are read and that query closed before one member query runs per group, so only one
// statement steps at a time; a group without members gets an empty list.
std::vector<GroupRecord> SecurityStore::Groups() {
  std::vector<GroupRecord> out;
  {
    store::Query q(db_,
                   "SELECT \"GroupId\", \"GroupName\", \"AccessLabels\" FROM \"qxUserGroups\" "
                   "ORDER BY \"GroupName\" COLLATE NOCASE");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      GroupRecord g;
      g.id = q.FieldByName("GroupId").AsInteger();
      g.name = q.FieldByName("GroupName").AsString();
      g.labels = q.FieldByName("AccessLabels").AsString();
      out.push_back(std::move(g));
    }
  }
  for (auto& g : out) {
    store::Query m(db_,
                   "SELECT \"UserId\" FROM \"qxGroupMembers\" WHERE \"GroupId\" = :g ORDER BY "
                   "\"UserId\"");
    m.SetParam("g", Value(g.id));
    m.Open();
    for (; !m.Eof(); m.Next()) g.members.push_back(m.FieldByName("UserId").AsInteger());
  }
  return out;
}

std::optional<GroupRecord> SecurityStore::FindGroup(std::string_view name) {
  // Reads every group with its members and compares in memory, without regard to case, as
  // GroupNameIdx does.
  for (auto& g : Groups())
    if (EqualsNoCase(g.name, name)) return g;
  return std::nullopt;
}

// Group row and member rows are written in one transaction; a duplicate group name, or a user
// listed twice in members, throws from a unique index and nothing is kept.
int64_t SecurityStore::InsertGroup(const GroupRecord& g) {
  store::WriteScope w(db_);
  db_.Execute("INSERT INTO \"qxUserGroups\" (\"GroupName\", \"AccessLabels\") VALUES (:n, :l)",
              {{"n", Value(g.name)}, {"l", Value(g.labels)}});
  const int64_t id = LastInsertId(db_);
  for (int64_t user : g.members)
    db_.Execute("INSERT INTO \"qxGroupMembers\" (\"GroupId\", \"UserId\") VALUES (:g, :u)",
                {{"g", Value(id)}, {"u", Value(user)}});
  w.Commit();
  return id;
}

// Members are replaced, not merged: all rows of the group are deleted and g.members inserted
// again, so a user missing from g.members leaves the group.
void SecurityStore::UpdateGroup(const GroupRecord& g) {
  store::WriteScope w(db_);
  db_.Execute(
      "UPDATE \"qxUserGroups\" SET \"GroupName\" = :n, \"AccessLabels\" = :l WHERE \"GroupId\" "
      "= :g",
      {{"n", Value(g.name)}, {"l", Value(g.labels)}, {"g", Value(g.id)}});
  db_.Execute("DELETE FROM \"qxGroupMembers\" WHERE \"GroupId\" = :g", {{"g", Value(g.id)}});
  for (int64_t user : g.members)
    db_.Execute("INSERT INTO \"qxGroupMembers\" (\"GroupId\", \"UserId\") VALUES (:g, :u)",
                {{"g", Value(g.id)}, {"u", Value(user)}});
  w.Commit();
}

void SecurityStore::DeleteGroup(int64_t id) {
  store::WriteScope w(db_);
  db_.Execute("DELETE FROM \"qxGroupMembers\" WHERE \"GroupId\" = :g", {{"g", Value(id)}});
  db_.Execute("DELETE FROM \"qxUserGroups\" WHERE \"GroupId\" = :g", {{"g", Value(id)}});
  w.Commit();
}

std::vector<int64_t> SecurityStore::GroupsOfUser(int64_t userId) {
  std::vector<int64_t> out;
  store::Query q(db_,
                 "SELECT \"GroupId\" FROM \"qxGroupMembers\" WHERE \"UserId\" = :u ORDER BY "
                 "\"GroupId\"");
  q.SetParam("u", Value(userId));
  q.Open();
  for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("GroupId").AsInteger());
  return out;
}

// Replaces every membership of the user; a group id repeated in groupIds hits the unique
// MemberIdx, throws, and the WriteScope undoes the delete too.
void SecurityStore::SetGroupsOfUser(int64_t userId, const std::vector<int64_t>& groupIds) {
  store::WriteScope w(db_);
  db_.Execute("DELETE FROM \"qxGroupMembers\" WHERE \"UserId\" = :u", {{"u", Value(userId)}});
  for (int64_t g : groupIds)
    db_.Execute("INSERT INTO \"qxGroupMembers\" (\"GroupId\", \"UserId\") VALUES (:g, :u)",
                {{"g", Value(g)}, {"u", Value(userId)}});
  w.Commit();
}

// Concatenates the user's own labels and each of their groups' labels into one string, then passes
// it through UnionLabels with an empty second set, so the result takes the form UnionLabels
// produces rather than a raw concatenation.
std::string SecurityStore::EffectiveLabels(int64_t userId) {
  std::string labels =
      db_.ScalarValue("SELECT \"AccessLabels\" FROM \"qxUsers\" WHERE \"UserId\" = :u",
                      {{"u", Value(userId)}})
          .AsString();
  store::Query q(db_,
                 "SELECT g.\"AccessLabels\" AS \"Labels\" FROM \"qxUserGroups\" g JOIN "
                 "\"qxGroupMembers\" m ON m.\"GroupId\" = g.\"GroupId\" WHERE m.\"UserId\" = :u");
  q.SetParam("u", Value(userId));
  q.Open();
  for (; !q.Eof(); q.Next()) labels += q.FieldByName("Labels").AsString();
  return UnionLabels(labels, "");
}

// Both writes share one transaction: the user's counters and the qxLogons row change together or
// not at all.
void SecurityStore::RecordLogon(int64_t userId, DateTime when, std::string_view program) {
  store::WriteScope w(db_);
  // COALESCE counts a null AccessCount as 0, so such a row reaches 1 on this log-on.
  db_.Execute(
      "UPDATE \"qxUsers\" SET \"LastAccess\" = :when, \"AccessCount\" = COALESCE(\"AccessCount\", "
      "0) + 1 WHERE \"UserId\" = :u",
      {{"when", Value(when)}, {"u", Value(userId)}});
  db_.Execute(
      "INSERT INTO \"qxLogons\" (\"UserId\", \"LogonDate\", \"Program\") VALUES (:u, :when, :p)",
      {{"u", Value(userId)}, {"when", Value(when)}, {"p", Value(program)}});
  w.Commit();
}

// Ordered by LogonId, the autoincrement key, so log-ons come back in the order they were recorded.
std::vector<LogonRecord> SecurityStore::Logons(int64_t userId) {
  std::vector<LogonRecord> out;
  store::Query q(db_,
                 "SELECT \"UserId\", \"LogonDate\", \"Program\" FROM \"qxLogons\" WHERE "
                 "\"UserId\" = :u ORDER BY \"LogonId\"");
  q.SetParam("u", Value(userId));
  q.Open();
  for (; !q.Eof(); q.Next())
    out.push_back({q.FieldByName("UserId").AsInteger(), q.FieldByName("LogonDate").AsDateTime(),
                   q.FieldByName("Program").AsString()});
  return out;
}

}  // namespace mb::shell
