// The security store: users, groups, access labels and the record of log-ons, kept in the
// system database of the data root beside qxSysInfo.
//
// Tables (created when missing):
//   qxUsers        one row per user: name (unique without regard to case), Argon2id hash
//                  of the password, two free texts, enabled and administrator flags, the
//                  labels granted to the user, last access and access count
//   qxUserGroups   one row per group: name and its labels
//   qxGroupMembers which user belongs to which group
//   qxLogons       one row per successful log-on: when, which user, which program
// Passwords never reach this store; only their hashes do. Every change runs in one write
// transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/errors.h"
#include "store/database.h"

namespace mb::shell {

inline constexpr std::string_view kUsersTable = "qxUsers";
inline constexpr std::string_view kGroupsTable = "qxUserGroups";
inline constexpr std::string_view kMembersTable = "qxGroupMembers";
inline constexpr std::string_view kLogonsTable = "qxLogons";

inline constexpr int kUserNameWidth = 30;
inline constexpr int kUserFieldWidth = 60;
inline constexpr int kGroupNameWidth = 30;

// The store cannot be opened or read: "Unable to Access Security Files".
class SecurityFilesError : public Error {
 public:
  SecurityFilesError();
};
inline constexpr std::string_view kSecurityFilesMessage = "Unable to Access Security Files";

struct UserRecord {
  int64_t id = -1;
  std::string name{};
  std::string fullName{};  // first user-defined text
  std::string initials{};  // second user-defined text
  bool enabled = true;
  bool administrator = false;
  std::string labels{};  // granted to the user directly
  DateTime lastAccess{};
  int64_t accessCount = 0;
};

struct GroupRecord {
  int64_t id = -1;
  std::string name{};
  std::string labels{};
  std::vector<int64_t> members{};  // user ids
};

struct LogonRecord {
  int64_t userId = 0;
  DateTime when{};
  std::string program{};
};

class SecurityStore {
 public:
  // Makes sure the tables exist. Throws SecurityFilesError when the database cannot be
  // opened or changed.
  explicit SecurityStore(store::Database& systemDb);

  bool AnyUser();
  std::vector<UserRecord> Users();
  std::optional<UserRecord> FindUser(std::string_view name);
  std::optional<UserRecord> UserById(int64_t id);
  std::string PasswordHash(int64_t id);
  int EnabledAdministrators();

  // Adds a user with a password hash; returns the new id. With onlyIfNoUsers the insert
  // happens only when no user exists yet (checked inside the transaction) and nullopt is
  // returned otherwise. A duplicate name throws store::StoreError.
  std::optional<int64_t> InsertUser(const UserRecord& u, std::string_view passwordHash,
                                    bool onlyIfNoUsers = false);
  // Writes name, texts, flags and labels (not the password or the access statistics).
  void UpdateUser(const UserRecord& u);
  void SetPasswordHash(int64_t id, std::string_view hash);
  // Removes the user and their group memberships (their log-on records stay).
  void DeleteUser(int64_t id);

  std::vector<GroupRecord> Groups();
  std::optional<GroupRecord> FindGroup(std::string_view name);
  int64_t InsertGroup(const GroupRecord& g);
  // Writes name, labels and the member list.
  void UpdateGroup(const GroupRecord& g);
  void DeleteGroup(int64_t id);
  std::vector<int64_t> GroupsOfUser(int64_t userId);
  void SetGroupsOfUser(int64_t userId, const std::vector<int64_t>& groupIds);

  // The labels the user may use: their own and those of their groups.
  std::string EffectiveLabels(int64_t userId);

  // A successful log-on: a qxLogons row, last access = when, access count + 1.
  void RecordLogon(int64_t userId, DateTime when, std::string_view program);
  std::vector<LogonRecord> Logons(int64_t userId);

  store::Database& Db() { return db_; }

 private:
  std::vector<UserRecord> ReadUsers(std::string_view where, const store::Params& params);
  store::Database& db_;
};

}  // namespace mb::shell
