// The security component: who is logged on and what they may use.
//
// Log-on state: user identifier (-1 when nobody is logged on), name, the two user texts,
// the time of the last access before this log-on, administrative rights and the labels
// the user may use (their own and their groups'). A successful log-on records itself in
// the store (last access now, access count + 1, a log-on row).
//
// Log-on refusals never say whether the name or the password was wrong. A disabled user is
// told so only after giving the right password.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "shell/security_admin.h"
#include "shell/security_store.h"

namespace mb::shell {

inline constexpr std::string_view kLogonRefused = "The user name or password is not correct.";
inline constexpr std::string_view kUserDisabled = "This user account is disabled.";
// Failed tries a log-on dialog allows before it gives up.
inline constexpr int kLogonTries = 3;

struct UserState {
  int64_t id = -1;
  std::string name{};
  std::string fullName{};
  std::string initials{};
  DateTime lastAccess{};  // the previous access, before this log-on
  bool administrator = false;
  std::string labels{};
};

enum class LogonResult { Ok, Refused, Disabled, NoSecurityFiles };

// What the dialog's OK button is told: log-on done, try again, or give up.
enum class LogonVerdict { Accepted, TryAgain, GiveUp };

// The windows of a log-on. The desktop program shows dialogs; tests and the command line
// answer from a script or the terminal.
class LogonPrompt {
 public:
  virtual ~LogonPrompt() = default;
  using Attempt = std::function<LogonVerdict(const std::string& name, const std::string& password)>;
  // The log-on dialog: each OK calls attempt; the dialog closes on Accepted or GiveUp and
  // stays open on TryAgain. Returns true only when an attempt was accepted; false when
  // cancelled or given up.
  virtual bool AskLogon(const Attempt& attempt, std::string_view lastUserName) = 0;
  // The first start: asks for the first administrator's name and password (typed twice
  // and compared by the dialog). Each OK calls create; same rules as AskLogon.
  virtual bool AskFirstAdministrator(const Attempt& create) = 0;
};

class Security {
 public:
  // systemDb opens (or returns) the data root's system database; it may throw.
  Security(std::function<store::Database&()> systemDb, Prompts& prompts, std::string program);

  // The store; throws SecurityFilesError when it cannot be used.
  SecurityStore& Store();
  // Whether any user exists; throws SecurityFilesError.
  bool AnyUser() { return Store().AnyUser(); }

  // Log-on without a dialog. On Ok the state is filled and the log-on recorded; otherwise
  // the state is left as it was. Tells the user nothing.
  LogonResult LogOn(std::string_view name, std::string_view password);

  // Log-on with the dialog: up to kLogonTries refused tries, each told to the user. When
  // no user exists yet, asks for the first administrator instead and logs them on. When
  // the store cannot be used: "Unable to Access Security Files" (error box) and false.
  bool LogOnWithDialog(LogonPrompt& prompt);

  // Creates the first administrator when no user exists and logs them on. Refusals (an
  // empty name or password) are told through the prompts.
  bool CreateFirstAdministrator(std::string_view name, std::string_view password);

  // Whether the current user may use the label (administrators may use every label).
  bool MayUse(char label) const;
  void LogOff();

  const UserState& Current() const { return state_; }
  bool LoggedOn() const { return state_.id >= 0; }
  // Re-reads the logged-on user's rights from the store (after the security set-up).
  void RefreshCurrent();

  // Keeps the name of the last user who logged on in the settings, so that the log-on
  // dialog of the next start offers it (the password is never kept).
  // Also reads the least length of a new password from the same settings.
  void RememberLastUserIn(Registry& registry);
  // The least length of a new password (the first administrator's too).
  int MinPasswordLength() const { return minPasswordLength_; }
  void SetMinPasswordLength(int n) { minPasswordLength_ = n; }
  const std::string& LastUserName() const { return lastUserName_; }

 private:
  void Fill(const UserRecord& u, DateTime previousAccess);

  std::function<store::Database&()> systemDb_;
  Prompts& prompts_;
  std::string program_;
  std::unique_ptr<SecurityStore> store_;
  UserState state_;
  std::string lastUserName_;
  Registry* registry_ = nullptr;
  int minPasswordLength_ = kDefaultMinPasswordLength;
};

}  // namespace mb::shell
