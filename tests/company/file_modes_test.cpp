// Modes of what the program creates: the books, the password hashes and the settings are
// the user's alone, unless the data root is a folder shared with a group.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/company_fixture.h"

namespace mb::company {
namespace {

unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(FileModes, DataRootCompanyAndSettingsArePrivate) {
  Umask mask(022);
  test::CompanyFixture f;
  f.Create("Hope House");
  const auto company = f.Services().CompanyDirectory();
  f.Books().Execute("INSERT INTO \"qxVTerms_V1\" (\"Pkey_ID\") VALUES (99)");  // a WAL write
  struct Case {
    std::filesystem::path path;
    unsigned mode;
  } cases[] = {
      {f.DataRoot(), 0700},
      {f.DataRoot() / "system.sqlite", 0600},
      {company, 0700},
      {company / "books.sqlite", 0600},
      {company / "books.sqlite-wal", 0600},
      {company / "books.sqlite-shm", 0600},
      {company / "qxavc.vcf", 0600},
      {f.ConfigDir(), 0700},
      {f.ConfigDir() / "registry.ini", 0600},
      {f.ConfigDir() / "qxdata.ini", 0600},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeOf(c.path), c.mode) << c.path;
  // A settings file the user opened up on purpose keeps its mode when rewritten.
  ::chmod((f.ConfigDir() / "registry.ini").c_str(), 0640);
  f.GetRegistry().WriteString("Test", "Section", "Name", "value");
  EXPECT_EQ(ModeOf(f.ConfigDir() / "registry.ini"), 0640u);
}

// Inside a set-group-ID data root (shared with a group) new companies take the folder's
// group permissions, cut by the umask, and never anything for other users.
TEST(FileModes, ASharedDataRootGivesItsGroupAccessWithinTheUmask) {
  Umask mask(027);
  test::CompanyFixture f;
  std::filesystem::create_directories(f.DataRoot());
  ASSERT_EQ(::chmod(f.DataRoot().c_str(), 02775), 0);
  f.Create("Hope House");
  const auto company = f.Services().CompanyDirectory();
  EXPECT_EQ(ModeOf(company) & 0777, 0750u);
  EXPECT_EQ(ModeOf(company / "books.sqlite"), 0640u);
  EXPECT_EQ(ModeOf(f.DataRoot() / "system.sqlite"), 0640u);
}

}  // namespace
}  // namespace mb::company
