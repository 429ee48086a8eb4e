#include "store/private_directory.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/errors.h"

namespace mb::store {

namespace {

bool ProcessRunning(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

PrivateDirectory::PrivateDirectory(const std::filesystem::path& tempDir)
    : root_(tempDir / "qxaTmpSessionFolder") {
  std::error_code ec;
  std::filesystem::create_directories(root_, ec);
  if (ec || !std::filesystem::is_directory(root_, ec)) throw Error("Cannot set private directory.");
  // Others' scratch files are none of their business.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  for (const auto& entry : std::filesystem::directory_iterator(root_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("session-", 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
    if (pid != static_cast<long>(::getpid()) && !ProcessRunning(pid)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  path_ = root_ / ("session-" + std::to_string(::getpid()));
  std::filesystem::create_directories(path_, ec);
  if (ec || !std::filesystem::is_directory(path_, ec)) throw Error("Cannot set private directory.");
}

PrivateDirectory::~PrivateDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace mb::store
