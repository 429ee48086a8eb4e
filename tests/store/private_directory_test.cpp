#include "store/private_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace mb::store {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

const std::string kUid = std::to_string(::geteuid());

// Each user has a folder of their own, private, and each program's subfolder goes with it.
TEST(PrivateDirectory, PerUserFolderWhoseSubfolderGoesWithTheProgram) {
  test::TempDir dir;
  fs::create_directories(dir / "tmp");
  fs::path sub;
  {
    PrivateDirectory p(dir / "tmp", std::nullopt);
    EXPECT_EQ(p.Root(), dir / "tmp" / ("qxaTmpSessionFolder-" + kUid));
    EXPECT_EQ(ModeOf(p.Root()), 0700u);
    EXPECT_EQ(ModeOf(p.Path()), 0700u);
    sub = p.Path();
  }
  EXPECT_FALSE(fs::exists(sub));
  // The user's runtime directory is preferred when it is theirs.
  fs::create_directories(dir / "run");
  ::chmod((dir / "run").c_str(), 0700);
  PrivateDirectory p(dir / "tmp", dir / "run");
  EXPECT_EQ(p.Root(), dir / "run" / "qxaTmpSessionFolder");
}

// A folder of that name that is not this user's private directory is never used: one
// opened to others is made private again, a link or another user's folder is passed by.
TEST(PrivateDirectory, AFolderNotPrivateToTheUserIsNeverUsed) {
  test::TempDir dir;
  const fs::path tmp = dir / "tmp";
  const fs::path name = tmp / ("qxaTmpSessionFolder-" + kUid);
  fs::create_directories(name);
  ::chmod(name.c_str(), 0777);
  {
    PrivateDirectory p(tmp, std::nullopt);
    EXPECT_EQ(p.Root(), name);
    EXPECT_EQ(ModeOf(name), 0700u);
  }
  fs::remove_all(name);
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", name);
  fs::path root;
  {
    PrivateDirectory p(tmp, std::nullopt);
    root = p.Root();
    EXPECT_NE(root, name);
    EXPECT_EQ(root.parent_path(), tmp);
    EXPECT_EQ(ModeOf(root), 0700u);
  }
  EXPECT_FALSE(fs::exists(root));  // a folder of its own goes whole
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  fs::remove(name);
  fs::create_directories(name);
  ASSERT_EQ(::chown(name.c_str(), 4242, 4242), 0);
  PrivateDirectory p(tmp, std::nullopt);
  EXPECT_NE(p.Root(), name);
}

}  // namespace
}  // namespace mb::store
