/*
 * Checks each change to users and groups before it reaches the security store, telling every
 * refusal through the prompts and returning false or an empty optional. Most methods first call
 * RequireAdmin, then run the shared checks for names, texts, labels and passwords, and then write
 * to the store. CheckNewUser holds the user checks without the admin gate, which Security uses for
 * the first administrator. KeepsAnAdministrator guards updates, deletions and revocations that
 * could leave no enabled administrator.
 */
#include "shell/security_admin.h"

#include <algorithm>

#include "core/format.h"
#include "core/text.h"
#include "shell/access_table.h"
#include "shell/password_hash.h"

namespace mb::shell {

int MinPasswordLength(Registry& settings) {
  const int64_t n = settings.ReadInteger(reg::kAccountingKey, "Security", "MinPasswordLength",
                                         kDefaultMinPasswordLength);
  // A setting outside 1 to 1024 is clamped, so 0 gives 1 and 5000 gives 1024.
  return static_cast<int>(std::clamp<int64_t>(n, 1, 1024));
}

std::optional<std::string> CheckNewPassword(std::string_view password, int minimumLength) {
  if (password.empty()) return std::string("You must enter a password.");
  // Length is counted with Utf8Length, and a minimum below 1 is raised to 1 for the comparison.
  if (Utf8Length(password) < static_cast<size_t>(std::max(minimumLength, 1)))
    return Sprintf("A password must have at least %d characters.", minimumLength);
  return std::nullopt;
}

SecurityAdmin::SecurityAdmin(SecurityStore& store, Prompts& prompts, int64_t actorId,
                             bool unrestricted, int minPasswordLength)
    : store_(store),
      prompts_(prompts),
      actorId_(actorId),
      unrestricted_(unrestricted),
      minPasswordLength_(minPasswordLength) {}

bool SecurityAdmin::Refuse(std::string_view text) {
  prompts_.Information(text);
  return false;
}

// Unrestricted callers pass. Others are shown kAdminOnly and get false, because Refuse always
// returns false.
bool SecurityAdmin::RequireAdmin() { return unrestricted_ || Refuse(kAdminOnly); }

std::optional<std::string> SecurityAdmin::CheckLabels(std::string_view labels) {
  char bad = 0;
  // When NormaliseLabels rejects the text, bad receives the offending character; otherwise the
  // normalised form is what gets stored.
  auto normal = NormaliseLabels(labels, &bad);
  if (!normal) {
    Refuse(Sprintf("'%c' is not an access label. The labels are %s.", bad, AllAccessLabels()));
    return std::nullopt;
  }
  return normal;
}

bool SecurityAdmin::CheckUserName(const std::string& name, int64_t exceptId) {
  if (name.empty()) return Refuse("You must enter a user name.");
  if (Utf8Length(name) > static_cast<size_t>(kUserNameWidth))
    return Refuse(Sprintf("A user name can have at most %d characters.", kUserNameWidth));
  // Bytes are checked one by one. UTF-8 lead and continuation bytes are all 0x80 or above, so only
  // ASCII control characters and DEL are refused.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return Refuse("A user name cannot contain control characters.");
  const auto other = store_.FindUser(name);
  // exceptId lets an update keep its own name, because a match on the same id is not a duplicate;
  // new users pass -1.
  if (other && other->id != exceptId)
    return Refuse(Sprintf("A user named %s already exists.", other->name));
  return true;
}

bool SecurityAdmin::CheckTexts(const std::string& fullName, const std::string& initials) {
  if (Utf8Length(fullName) > static_cast<size_t>(kUserFieldWidth) ||
      Utf8Length(initials) > static_cast<size_t>(kUserFieldWidth))
    return Refuse(Sprintf("The full name and initials can have at most %d characters each.",
                          kUserFieldWidth));
  return true;
}

bool SecurityAdmin::KeepsAnAdministrator(int64_t userId, bool administrator, bool enabled) {
  const auto before = store_.UserById(userId);
  // Only an enabled administrator counts. The change is refused when it takes one out of the count
  // while the store holds at most one. For example, disabling the only enabled administrator gives
  // wasCounted true, isCounted false and a count of 1, so it is refused.
  const bool wasCounted = before && before->administrator && before->enabled;
  const bool isCounted = administrator && enabled;
  if (wasCounted && !isCounted && store_.EnabledAdministrators() <= 1)
    return Refuse(kLastAdministrator);
  return true;
}

std::optional<UserRecord> SecurityAdmin::UserNamed(std::string_view name) {
  auto u = store_.FindUser(Trim(name));
  if (!u) Refuse(Sprintf("There is no user named %s.", Trim(name)));
  return u;
}

std::optional<UserRecord> SecurityAdmin::CheckNewUser(const NewUser& user) {
  // The name is trimmed before the checks and stored trimmed. The password is checked but not put
  // in the record; the caller hashes it separately.
  const std::string name = Trim(user.name);
  if (!CheckUserName(name, -1)) return std::nullopt;
  if (const auto refusal = CheckNewPassword(user.password, minPasswordLength_)) {
    Refuse(*refusal);
    return std::nullopt;
  }
  if (!CheckTexts(user.fullName, user.initials)) return std::nullopt;
  const auto labels = CheckLabels(user.labels);
  if (!labels) return std::nullopt;
  UserRecord u;
  u.name = name;
  u.fullName = user.fullName;
  u.initials = user.initials;
  u.administrator = user.administrator;
  u.enabled = user.enabled;
  u.labels = *labels;
  return u;
}

std::optional<int64_t> SecurityAdmin::AddUser(const NewUser& user) {
  if (!RequireAdmin()) return std::nullopt;
  const auto u = CheckNewUser(user);
  if (!u) return std::nullopt;
  return store_.InsertUser(*u, HashPassword(user.password));
}

bool SecurityAdmin::ChangePassword(int64_t userId, std::string_view newPassword) {
  // Users may change their own password without administrative rights; changing another user's
  // password needs them.
  if (userId != actorId_ && !RequireAdmin()) return false;
  if (!store_.UserById(userId)) return Refuse("The user no longer exists.");
  if (const auto refusal = CheckNewPassword(newPassword, minPasswordLength_))
    return Refuse(*refusal);
  store_.SetPasswordHash(userId, HashPassword(newPassword));
  return true;
}

bool SecurityAdmin::UpdateUser(const UserRecord& changed) {
  if (!RequireAdmin()) return false;
  if (!store_.UserById(changed.id)) return Refuse("The user no longer exists.");
  // The record is copied so that the trimmed name and normalised labels can be stored without
  // changing the caller's record.
  UserRecord u = changed;
  u.name = Trim(u.name);
  if (!CheckUserName(u.name, u.id) || !CheckTexts(u.fullName, u.initials)) return false;
  const auto labels = CheckLabels(u.labels);
  if (!labels) return false;
  u.labels = *labels;
  // The administrator check runs last, once the record is otherwise valid, and compares the stored
  // state with the requested one.
  if (!KeepsAnAdministrator(u.id, u.administrator, u.enabled)) return false;
  store_.UpdateUser(u);
  return true;
}

bool SecurityAdmin::DeleteUser(int64_t userId) {
  if (!RequireAdmin()) return false;
  if (!store_.UserById(userId)) return Refuse("The user no longer exists.");
  // Deleting is checked as losing administrative rights and being disabled, so removing the last
  // enabled administrator is refused.
  if (userId == actorId_) return Refuse("You cannot delete the user you are logged on as.");
  if (!KeepsAnAdministrator(userId, false, false)) return false;
  store_.DeleteUser(userId);
  return true;
}

bool SecurityAdmin::Grant(int64_t userId, std::string_view labels, bool administrator) {
  if (!RequireAdmin()) return false;
  auto u = store_.UserById(userId);
  if (!u) return Refuse("The user no longer exists.");
  const auto add = CheckLabels(labels);
  if (!add) return false;
  // Granting merges the new labels into the user's own labels; group labels are not touched.
  u->labels = UnionLabels(u->labels, *add);
  if (administrator) u->administrator = true;
  store_.UpdateUser(*u);
  return true;
}

bool SecurityAdmin::Revoke(int64_t userId, std::string_view labels, bool administrator) {
  if (!RequireAdmin()) return false;
  auto u = store_.UserById(userId);
  if (!u) return Refuse("The user no longer exists.");
  const auto remove = CheckLabels(labels);
  if (!remove) return false;
  u->labels = RemoveLabels(u->labels, *remove);
  if (administrator) {
    // Only taking away administrative rights can remove an administrator, so the check runs only
    // in that case, with the user's current enabled state.
    if (!KeepsAnAdministrator(userId, false, u->enabled)) return false;
    u->administrator = false;
  }
  store_.UpdateUser(*u);
  return true;
}

bool SecurityAdmin::SetGroupsOfUser(int64_t userId, const std::vector<int64_t>& groupIds) {
  if (!RequireAdmin()) return false;
  if (!store_.UserById(userId)) return Refuse("The user no longer exists.");
  store_.SetGroupsOfUser(userId, groupIds);
  return true;
}

std::optional<int64_t> SecurityAdmin::AddGroup(const GroupRecord& group) {
  if (!RequireAdmin()) return std::nullopt;
  GroupRecord g = group;
  g.name = Trim(g.name);
  if (g.name.empty()) {
    Refuse("You must enter a group name.");
    return std::nullopt;
  }
  if (Utf8Length(g.name) > static_cast<size_t>(kGroupNameWidth)) {
    Refuse(Sprintf("A group name can have at most %d characters.", kGroupNameWidth));
    return std::nullopt;
  }
  if (store_.FindGroup(g.name)) {
    Refuse(Sprintf("A group named %s already exists.", g.name));
    return std::nullopt;
  }
  const auto labels = CheckLabels(g.labels);
  if (!labels) return std::nullopt;
  g.labels = *labels;
  return store_.InsertGroup(g);
}

bool SecurityAdmin::UpdateGroup(const GroupRecord& group) {
  if (!RequireAdmin()) return false;
  GroupRecord g = group;
  g.name = Trim(g.name);
  if (g.name.empty()) return Refuse("You must enter a group name.");
  if (Utf8Length(g.name) > static_cast<size_t>(kGroupNameWidth))
    return Refuse(Sprintf("A group name can have at most %d characters.", kGroupNameWidth));
  const auto other = store_.FindGroup(g.name);
  if (other && other->id != g.id)
    return Refuse(Sprintf("A group named %s already exists.", g.name));
  const auto labels = CheckLabels(g.labels);
  if (!labels) return false;
  g.labels = *labels;
  // Member ids are sorted and duplicates removed before storing, so a user listed twice is stored
  // once.
  std::sort(g.members.begin(), g.members.end());
  g.members.erase(std::unique(g.members.begin(), g.members.end()), g.members.end());
  store_.UpdateGroup(g);
  return true;
}

bool SecurityAdmin::DeleteGroup(int64_t groupId) {
  if (!RequireAdmin()) return false;
  // Deleting a group needs only administrative rights; no check on its members or on
  // administrators is made here.
  store_.DeleteGroup(groupId);
  return true;
}

}  // namespace mb::shell
