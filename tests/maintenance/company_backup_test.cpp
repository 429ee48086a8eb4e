/*
 * Backs up a company to a tar archive holding its files and a manifest. The manifest names the
 * company and gives each file's SHA-256 hash and size, then ends with a sha256 line over its own
 * body. Forged archives are built with TarWriter and a re-signed manifest. Every refused restore
 * must leave the data root's file listing exactly as it was and the open company untouched.
 * Archive entry names are checked on their own, and index rebuilding is covered at the end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "maintenance/books_maintenance.h"
#include "maintenance/company_backup.h"
#include "support/books_fixture.h"

namespace mb::test {
namespace {

namespace fs = std::filesystem;
using maintenance::ArchiveError;

class CompanyBackupTest : public BooksFixture, public ::testing::Test {
 protected:
  fs::path Backup() {
    const fs::path archive = scratch / "books.tar";
    maintenance::BackupCompany(Services(), archive, progress);
    return archive;
  }
  std::string ManifestOf(const fs::path& archive) {
    std::string text;
    maintenance::ReadTar(
        archive,
        [&](const std::string& name, uint64_t) -> maintenance::EntrySink {
          // Every other entry gets an empty sink, so only the manifest's bytes are appended to
          // text.
          if (name != maintenance::kManifestName) return {};
          return [&](const char* d, size_t n) { text.append(d, n); };
        },
        [](const maintenance::ArchivedFile&) {});
    return text;
  }
  // An archive holding the given entries, in order.
  fs::path Forge(const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path archive = scratch / "forged.tar";
    maintenance::TarWriter w(archive);
    for (const auto& [name, text] : entries) w.AddText(name, text);
    w.Finish();
    return archive;
  }
  // A manifest listing `files` with a correct hash of its own.
  static std::string SignedManifest(const std::string& body) {
    // The hash covers the body alone and its line comes after it. Any change to the body therefore
    // needs a new signature, as the unknown-field test does.
    return body + "sha256\t" + maintenance::Sha256Hex(body) + "\n";
  }
  std::vector<std::string> RootListing() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(DataRoot())) {
      const std::string rel = fs::relative(e.path(), DataRoot()).string();
      // SQLite's -wal and -shm side files are left out of the comparison.
      if (!rel.ends_with("-wal") && !rel.ends_with("-shm")) out.push_back(rel);
    }
    // Sorting makes listings taken before and after a restore compare by content, not by directory
    // iteration order.
    std::sort(out.begin(), out.end());
    return out;
  }

  // tempScratch is declared before scratch, so it already exists when scratch is initialized from
  // its path.
  TempDir tempScratch;
  fs::path scratch = tempScratch.Path();
  NullProgress progress;
};

TEST_F(CompanyBackupTest, TheManifestNamesTheCompanyAndEveryFileWithItsHash) {
  const fs::path archive = Backup();
  const maintenance::Manifest m = maintenance::ReadManifest(archive);
  EXPECT_EQ(m.companyName, "Test Org");
  EXPECT_EQ(m.subDirectory, Services().SubDirectory());
  std::vector<std::string> names;
  for (const auto& f : m.files) {
    names.push_back(f.name);
    // 64 hex digits is the length of a SHA-256 digest.
    EXPECT_EQ(f.sha256.size(), 64u);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "company/books.sqlite"), names.end());
  for (const auto& n : names) EXPECT_FALSE(n.ends_with("-wal") || n.ends_with("-shm")) << n;
  // The copy of the books is a database of its own, readable without the company's log.
  EXPECT_NE(ManifestOf(archive).find("field\tFund Size\tI\t2"), std::string::npos);
}

TEST_F(CompanyBackupTest, ABackupIsNotKeptInsideTheCompanyFolder) {
  // A target inside the company folder throws, and the next check shows that no archive is left
  // there.
  EXPECT_THROW(
      maintenance::BackupCompany(Services(), Services().CompanyDirectory() / "b.tar", progress),
      Error);
  EXPECT_FALSE(fs::exists(Services().CompanyDirectory() / "b.tar"));
}

TEST_F(CompanyBackupTest, ForgedArchivesAreRefusedBeforeAnythingIsWritten) {
  const std::string sub = Services().SubDirectory();
  const std::string head =
      "Mirabook company backup\t1\ncompany\tEvil\nsubdirectory\tEVIL\ncreated\tnow\n"
      "field\tFund Size\tI\t2\n";
  const std::string books = "not really books";
  // Every forged manifest lists company/x with the true hash and size of its stored text, so each
  // case fails only for the reason it names.
  const std::string fileLine =
      "file\t" + maintenance::Sha256Hex(books) + "\t" + std::to_string(books.size()) + "\t";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* message;
  };
  const Case cases[] = {
      {"a file outside the company folder",
       {{"company/x", books},
        {"MANIFEST", SignedManifest(head + fileLine + "company/x\n")},
        {"evil.txt", "x"}},
       "it holds evil.txt"},
      {"a file the manifest does not list",
       {{"company/x", books},
        {"company/y", books},
        {"MANIFEST", SignedManifest(head + fileLine + "company/x\n")}},
       "the file company/y is not in its manifest"},
      {"a listed file missing",
       {{"MANIFEST", SignedManifest(head + fileLine + "company/x\n")}},
       "the file company/x is missing"},
      {"a file twice",
       {{"company/x", books},
        {"company/x", books},
        {"MANIFEST", SignedManifest(head + fileLine + "company/x\n")}},
       "it holds company/x twice"},
      {"no manifest", {{"company/x", books}}, "it has no manifest"},
      {"a manifest with an unknown line",
       {{"company/x", books},
        {"MANIFEST", SignedManifest(head + fileLine + "company/x\nrun\trm -rf /\n")}},
       "its manifest holds a line it cannot read"},
  };
  // The listing is taken before each attempt and compared after it, whatever the refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = Forge(c.entries);
    const auto before = RootListing();
    try {
      // Reaching the next line means the forged archive restored, which fails the case.
      maintenance::RestoreCompany(Services(), archive, {}, Prompts(), progress);
      ADD_FAILURE() << "restored";
    } catch (const ArchiveError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(RootListing(), before);
  }
  // After all six refusals the company is still open, under the same subdirectory.
  EXPECT_TRUE(Services().CompanyOpen());
  EXPECT_EQ(Services().SubDirectory(), sub);
}

TEST_F(CompanyBackupTest, NamesThatLeaveTheFolderAreNeverWritten) {
  // Parent steps, absolute paths, "." segments, backslashes, doubled slashes and the empty name
  // must all be refused.
  for (const char* name :
       {"../x", "company/../../x", "/etc/x", "company/./x", "company\\..\\x", "company//x", ""})
    EXPECT_FALSE(maintenance::SafeArchiveName(name)) << name;
  EXPECT_TRUE(maintenance::SafeArchiveName("company/sets/a.set"));
  maintenance::TarWriter w(scratch / "x.tar");
  // TarWriter checks names too, so a bad name cannot even be written into an archive.
  EXPECT_THROW(w.AddText("../x", "x"), ArchiveError);
}

TEST_F(CompanyBackupTest, UnknownFieldsOfTheCompanyRowAreIgnored) {
  // A backup whose company row names a field the system database does not have (from an
  // older or newer program, or forged) restores without it: names never come from the file.
  const fs::path archive = Backup();
  std::string manifest = ManifestOf(archive);
  // The last "sha256\t" begins the signature line. Cutting there keeps the genuine body, and the
  // crafted field line is added to it before re-signing.
  const size_t hash = manifest.rfind("sha256\t");
  manifest = SignedManifest(manifest.substr(0, hash) +
                            "field\tx\" = 1; DROP TABLE \"qxSysInfo\"; --\tI\t1\n");
  std::vector<std::pair<std::string, std::string>> entries;
  maintenance::ReadTar(
      archive,
      [&](const std::string& name, uint64_t) -> maintenance::EntrySink {
        // Every entry is copied with its contents, in archive order, so only the manifest differs
        // in the forged copy.
        entries.emplace_back(name, "");
        return [&](const char* d, size_t n) { entries.back().second.append(d, n); };
      },
      [](const maintenance::ArchivedFile&) {});
  for (auto& [name, text] : entries)
    if (name == maintenance::kManifestName) text = manifest;
  const fs::path forged = Forge(entries);
  // The copy is restored under a new subdirectory and company name, alongside the fixture's own
  // company.
  const auto r = maintenance::RestoreCompany(
      Services(), forged, {.subDirectory = "COPY", .companyName = "Copy Org"}, Prompts(), progress);
  ASSERT_TRUE(r.restored);
  // The crafted field's text did not run as SQL against the system database: qxSysInfo still
  // exists.
  EXPECT_TRUE(Services().SystemDb().TableExists("qxSysInfo"));
  ASSERT_TRUE(Services().OpenCompanyBySubdirectory("COPY"));
  EXPECT_EQ(Services().CompanyName(), "Copy Org");
  EXPECT_TRUE(maintenance::VerifyBooks(Services(), progress).Clean());
}

TEST_F(CompanyBackupTest, RebuildIndexesRecreatesAMissingIndex) {
  Books().Execute("DROP INDEX \"Segments$SegmentIdx\"");
  Books().ForgetDefinitions();
  const auto r = maintenance::RebuildIndexes(Services(), progress);
  EXPECT_TRUE(r.Clean());
  EXPECT_EQ(r.recreated, std::vector<std::string>{"Segments.SegmentIdx"});
  EXPECT_TRUE(Books().IndexExists("Segments", "SegmentIdx"));
  // A second rebuild finds nothing missing and recreates nothing.
  EXPECT_TRUE(maintenance::RebuildIndexes(Services(), progress).recreated.empty());
}

}  // namespace
}  // namespace mb::test
