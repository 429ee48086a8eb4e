// Changes to users, groups and rights: the rules behind the "Security" set-up dialog and
// the command line's user commands.
//
// Only an unrestricted user (administrative rights, or debug mode) may change the security
// settings; any user may change their own password. Every refusal is told through the
// prompts, returns false and writes nothing. At least one enabled administrator always
// remains, so nobody can lock the books away from everyone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/prompts.h"
#include "core/settings.h"
#include "shell/security_store.h"

namespace mb::shell {

inline constexpr std::string_view kAdminOnly =
    "Only a user with administrative rights can change the security settings.";
inline constexpr std::string_view kLastAdministrator =
    "At least one enabled user must keep administrative rights.";

// The least number of characters of a new password. The settings may raise or lower it
// (MirabookAccounting\Security, MinPasswordLength); it is never below 1.
inline constexpr int kDefaultMinPasswordLength = 8;
int MinPasswordLength(Registry& settings);
// The refusal of a new password, or nothing when it may be used: "You must enter a
// password." or "A password must have at least %d characters." (counted in characters).
std::optional<std::string> CheckNewPassword(std::string_view password, int minimumLength);

struct NewUser {
  std::string name{};
  std::string password{};
  std::string fullName{};
  std::string initials{};
  bool administrator = false;
  bool enabled = true;
  std::string labels{};
};

class SecurityAdmin {
 public:
  // actorId: the logged-on user (-1 in debug mode without a user); unrestricted: whether
  // the actor may change everything; minPasswordLength: for every password set here.
  SecurityAdmin(SecurityStore& store, Prompts& prompts, int64_t actorId, bool unrestricted,
                int minPasswordLength = kDefaultMinPasswordLength);

  std::optional<int64_t> AddUser(const NewUser& user);
  // The checks of AddUser without the rights check or the write: the record to store, or
  // nullopt after telling the user what is wrong.
  std::optional<UserRecord> CheckNewUser(const NewUser& user);
  // Administrators for anyone; every user for themselves.
  bool ChangePassword(int64_t userId, std::string_view newPassword);
  // Name, texts, flags and labels as given.
  bool UpdateUser(const UserRecord& changed);
  bool DeleteUser(int64_t userId);
  // Adds or removes labels (and, with administrator set, administrative rights).
  bool Grant(int64_t userId, std::string_view labels, bool administrator);
  bool Revoke(int64_t userId, std::string_view labels, bool administrator);
  bool SetGroupsOfUser(int64_t userId, const std::vector<int64_t>& groupIds);

  std::optional<int64_t> AddGroup(const GroupRecord& group);
  bool UpdateGroup(const GroupRecord& group);
  bool DeleteGroup(int64_t groupId);

  // The user named, or a message "There is no user named %s." and nullopt.
  std::optional<UserRecord> UserNamed(std::string_view name);
  // Checks a label text; refuses an unknown character. Returns the normalised labels.
  std::optional<std::string> CheckLabels(std::string_view labels);

 private:
  bool RequireAdmin();
  bool CheckUserName(const std::string& name, int64_t exceptId);
  bool CheckTexts(const std::string& fullName, const std::string& initials);
  bool KeepsAnAdministrator(int64_t userId, bool administrator, bool enabled);
  bool Refuse(std::string_view text);

  SecurityStore& store_;
  Prompts& prompts_;
  int64_t actorId_;
  bool unrestricted_;
  int minPasswordLength_;
};

}  // namespace mb::shell
