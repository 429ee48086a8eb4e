/*
 * Keeps who is logged on and runs the log-on flows against a security store that is opened on
 * first use from the system database. LogOnWithDialog chooses between the first-administrator
 * set-up and the normal dialog. Each dialog attempt calls LogOn, which verifies the hash, records
 * the log-on and fills the state through Fill. Fill also writes the last user name to the settings
 * once RememberLastUserIn has supplied them.
 */
#include "shell/security.h"

#include "core/format.h"
#include "shell/password_hash.h"
#include "shell/security_admin.h"

namespace mb::shell {

Security::Security(std::function<store::Database&()> systemDb, Prompts& prompts,
                   std::string program)
    : systemDb_(std::move(systemDb)), prompts_(prompts), program_(std::move(program)) {}

SecurityStore& Security::Store() {
  if (!store_) {
    store::Database* db = nullptr;
    try {
      db = &systemDb_();
    } catch (const Error&) {
      throw SecurityFilesError();
    }
    store_ = std::make_unique<SecurityStore>(*db);
  }
  return *store_;
}

void Security::Fill(const UserRecord& u, DateTime previousAccess) {
  state_.id = u.id;
  state_.name = u.name;
  state_.fullName = u.fullName;
  state_.initials = u.initials;
  state_.lastAccess = previousAccess;
  state_.administrator = u.administrator;
  // The rights come from the store's EffectiveLabels, which includes group labels, and not from
  // the record's own labels.
  state_.labels = Store().EffectiveLabels(u.id);
  lastUserName_ = u.name;
  if (registry_) registry_->WriteString(reg::kAccountingKey, "UserInfo", "LastUserName", u.name);
}

void Security::RememberLastUserIn(Registry& registry) {
  registry_ = &registry;
  lastUserName_ = registry.ReadString(reg::kAccountingKey, "UserInfo", "LastUserName", "");
  minPasswordLength_ = shell::MinPasswordLength(registry);
}

LogonResult Security::LogOn(std::string_view name, std::string_view password) {
  try {
    SecurityStore& store = Store();
    const auto user = store.FindUser(Trim(name));
    // Without a user a hash check still runs, so a refusal takes as long either way.
    static const std::string unknownUserHash = HashPassword("unknown user");
    const std::string hash = user ? store.PasswordHash(user->id) : unknownUserHash;
    const bool matches = VerifyPassword(hash, password);
    if (!user || !matches) return LogonResult::Refused;
    if (!user->enabled) return LogonResult::Disabled;
    // A hash made with weaker limits is replaced now, while the typed password is at hand.
    if (HashNeedsRehash(hash)) store.SetPasswordHash(user->id, HashPassword(password));
    // The previous access is read before RecordLogon, so the state reports the access before this
    // one and not the current time.
    const DateTime previous = user->lastAccess;
    store.RecordLogon(user->id, DateTime::Now(), program_);
    Fill(*user, previous);
    return LogonResult::Ok;
  } catch (const SecurityFilesError&) {
    return LogonResult::NoSecurityFiles;
  } catch (const store::StoreError&) {
    return LogonResult::NoSecurityFiles;
  }
}

bool Security::CreateFirstAdministrator(std::string_view name, std::string_view password) {
  NewUser first;
  first.name = std::string(name);
  first.password = std::string(password);
  first.administrator = true;
  SecurityAdmin checks(Store(), prompts_, -1, true, minPasswordLength_);
  const auto record = checks.CheckNewUser(first);
  WipeString(first.password);
  if (!record) return false;
  // The password is hashed from the caller's argument, since first.password was wiped above.
  // onlyIfNoUsers makes the store insert only when no user exists, and an empty result means one
  // did.
  const auto id = Store().InsertUser(*record, HashPassword(password), /*onlyIfNoUsers=*/true);
  if (!id) {
    // Another running copy created the first user meanwhile: log on normally.
    prompts_.Information("Users have been set up meanwhile; please log on.");
    return false;
  }
  return LogOn(record->name, password) == LogonResult::Ok;
}

bool Security::LogOnWithDialog(LogonPrompt& prompt) {
  bool firstStart = false;
  try {
    firstStart = !Store().AnyUser();
  } catch (const Error&) {
    prompts_.Error(kSecurityFilesMessage);
    return false;
  }
  if (firstStart) {
    bool created = false;
    const bool ok =
        prompt.AskFirstAdministrator([&](const std::string& name, const std::string& password) {
          try {
            created = CreateFirstAdministrator(name, password);
          } catch (const Error&) {
            prompts_.Error(kSecurityFilesMessage);
            return LogonVerdict::GiveUp;
          }
          return created ? LogonVerdict::Accepted : LogonVerdict::TryAgain;
        });
    if (ok && created) return true;
    // Cancelled, or someone else set up the users meanwhile: ask for a normal log-on
    // only in the latter case.
    try {
      if (!Store().AnyUser()) return false;
    } catch (const Error&) {
      return false;
    }
  }
  int refused = 0;
  bool accepted = false;
  prompt.AskLogon(
      [&](const std::string& name, const std::string& password) {
        switch (LogOn(name, password)) {
          case LogonResult::Ok:
            accepted = true;
            return LogonVerdict::Accepted;
          case LogonResult::NoSecurityFiles:
            prompts_.Error(kSecurityFilesMessage);
            return LogonVerdict::GiveUp;
          case LogonResult::Disabled:
            prompts_.Information(kUserDisabled);
            break;
          case LogonResult::Refused:
            prompts_.Information(kLogonRefused);
            break;
        }
        return ++refused >= kLogonTries ? LogonVerdict::GiveUp : LogonVerdict::TryAgain;
      },
      lastUserName_);
  return accepted;
}

bool Security::MayUse(char label) const {
  if (!LoggedOn()) return false;
  // Nobody logged on may use nothing. An administrator may use every label, and anyone else only
  // labels among the effective labels.
  return state_.administrator || state_.labels.find(label) != std::string::npos;
}

void Security::LogOff() { state_ = UserState{}; }

void Security::RefreshCurrent() {
  if (!LoggedOn()) return;
  const auto u = Store().UserById(state_.id);
  if (!u || !u->enabled) {
    LogOff();
    return;
  }
  // The previous access from the original log-on is carried over, because the store's last access
  // now belongs to this session.
  const DateTime previous = state_.lastAccess;
  Fill(*u, previous);
}

}  // namespace mb::shell
