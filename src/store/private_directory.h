// The private working directory of a running program, with one subfolder per running
// program for its scratch files and diagnostic log.
//
// The folder belongs to one user: "qxaTmpSessionFolder" under the user's runtime directory
// ($XDG_RUNTIME_DIR) when there is one, else "qxaTmpSessionFolder-<uid>" under the
// temporary directory. It must be a real directory owned by the user and is kept at 0700;
// when another user holds that name in the shared temporary directory, a fresh folder of
// a unique name is made instead, so nobody can keep another user's program from starting.
// Each program removes its own subfolder when it ends; subfolders left by programs that
// are no longer running (killed) are removed when the next one starts.
#pragma once

#include <filesystem>
#include <optional>

namespace mb::store {

class PrivateDirectory {
 public:
  // Reads $XDG_RUNTIME_DIR. Throws mb::Error "Cannot set private directory." on failure.
  explicit PrivateDirectory(const std::filesystem::path& tempDir);
  // The runtime directory given explicitly (nullopt: none).
  PrivateDirectory(const std::filesystem::path& tempDir,
                   const std::optional<std::filesystem::path>& runtimeDir);
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // The user's folder.
  const std::filesystem::path& Root() const { return root_; }
  // This program's own subfolder.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path path_;
  bool ownRoot_ = false;  // a uniquely named folder, removed with the subfolder
};

}  // namespace mb::store
