// The private working directory of a running program: "qxaTmpSessionFolder" under the
// user's temporary directory, with one subfolder per running program for its scratch
// files and diagnostic log. Subfolders left by programs that are no longer running are
// removed when the next one starts.
#pragma once

#include <filesystem>

namespace mb::store {

class PrivateDirectory {
 public:
  // Creates the folder; throws mb::Error "Cannot set private directory." on failure.
  explicit PrivateDirectory(const std::filesystem::path& tempDir);
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // The shared folder ("qxaTmpSessionFolder").
  const std::filesystem::path& Root() const { return root_; }
  // This program's own subfolder.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path path_;
};

}  // namespace mb::store
