#include "store/private_directory.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/errors.h"

namespace mb::store {

namespace {

constexpr char kFolderName[] = "qxaTmpSessionFolder";
constexpr char kCannotSet[] = "Cannot set private directory.";

bool ProcessRunning(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A real directory (not a link) owned by this user; made private when it is not yet.
bool OwnedPrivateDirectory(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

// The folder at `dir`, made when missing; false when it is not (or cannot be) this user's.
bool UseFolder(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return OwnedPrivateDirectory(dir);
}

}  // namespace

PrivateDirectory::PrivateDirectory(const std::filesystem::path& tempDir)
    : PrivateDirectory(tempDir, [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return runtime && *runtime ? std::optional<std::filesystem::path>(runtime) : std::nullopt;
      }()) {}

PrivateDirectory::PrivateDirectory(const std::filesystem::path& tempDir,
                                   const std::optional<std::filesystem::path>& runtimeDir) {
  const std::string uid = std::to_string(::geteuid());
  std::error_code made;
  std::filesystem::create_directories(tempDir, made);
  // The runtime directory is the user's alone by definition; it is used only when it is.
  if (runtimeDir && OwnedPrivateDirectory(*runtimeDir) && UseFolder(*runtimeDir / kFolderName)) {
    root_ = *runtimeDir / kFolderName;
  } else if (UseFolder(tempDir / (std::string(kFolderName) + "-" + uid))) {
    root_ = tempDir / (std::string(kFolderName) + "-" + uid);
  } else {
    // Someone else holds the name: a folder nobody can have made beforehand.
    std::string pattern = (tempDir / (std::string(kFolderName) + "-" + uid + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Error(kCannotSet);
    root_ = pattern;
    ownRoot_ = true;
  }
  std::error_code ec;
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
  if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) throw Error(kCannotSet);
  if (!OwnedPrivateDirectory(path_)) throw Error(kCannotSet);
}

PrivateDirectory::~PrivateDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(ownRoot_ ? root_ : path_, ec);
}

}  // namespace mb::store
