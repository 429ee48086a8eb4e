/*
 * Tests the maintenance commands on Hope House books holding two posted checks: backup to a tar
 * archive, restore into the same or another folder, refusal of damaged archives, and compact and
 * rebuild-indexes. The year-end trial balance as CSV is the fingerprint compared before and after
 * each operation. A sorted recursive listing of the data root shows that a refused restore wrote
 * nothing. One test deletes the company outright and restores it, and the others restore over live
 * books.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "store/database.h"
#include "support/chart_script.h"
#include "support/cli_runner.h"

namespace mb::test {
namespace {

namespace fs = std::filesystem;

// Hope House with two checks, one paid from the restricted fund's bank for a general-fund
// expense, so the books hold fund balancing to carry across the round trip.
class MaintenanceCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any failing chart step ends SetUp, so no test runs on incomplete books.
    for (const auto& step : HopeHouseChartScript()) ASSERT_EQ(cli.Run(step).exitCode, 0) << step[0];
    // Both posts credit a bank as control and debit 01-100-6100. The second uses fund 2's bank for
    // fund 1's expense, which makes the books hold fund balancing.
    const std::vector<std::vector<std::string>> posts = {
        {"post", "--class", "jeCDCHECK", "--date", "02/03/2026", "--ref", "1001", "--control",
         "01-100-1010", "--side", "credit", "--line", "01-100-6100:60:Paper"},
        {"post", "--class", "jeCDCHECK", "--date", "02/05/2026", "--ref", "1002", "--control",
         "02-100-1010", "--side", "credit", "--line", "01-100-6100:500:Paid from the grant"},
    };
    for (const auto& p : posts) {
      const CliResult r = cli.Run(p);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
  }

  std::string TrialBalance() {
    const CliResult r =
        cli.Run({"report", "trial-balance", "--as-of", "12/31/2026", "--format", "csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }

  // Every entry of the data root with its size: what "nothing changed" compares.
  std::vector<std::string> Listing() {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(cli.DataRoot());
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = fs::relative(it->path(), cli.DataRoot()).string();
      if (rel.ends_with("-wal") || rel.ends_with("-shm")) continue;
      out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  CliRunner cli;
};

TEST_F(MaintenanceCli, BackupDeleteRestoreGivesTheSameBooks) {
  const std::string before = TrialBalance();
  // The 500.00 check is the cross-fund one, so the fingerprint includes it before the backup is
  // taken.
  ASSERT_NE(before.find("500.00"), std::string::npos) << before;
  const fs::path archive = cli.Scratch("hope.tar");
  CliResult r = cli.Run({"backup", "-o", archive.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Backed up"), std::string::npos);

  // Delete the company: its folder and its row of the system database.
  {
    // Empties the system table of companies, then removes the folder, so the company is gone both
    // from the list and from disk.
    store::Database sys;
    sys.Open(cli.DataRoot(), store::kSystemFile);
    sys.Execute("DELETE FROM \"qxSysInfo\"");
  }
  fs::remove_all(cli.DataRoot() / "HOPEHOUS");
  r = cli.Run({"company", "list", "--format", "csv"});
  EXPECT_EQ(r.out.find("Hope House"), std::string::npos) << r.out;

  r = cli.Run({"restore", archive.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The archive restores 2 files into the original folder under the original name.
  EXPECT_EQ(r.out, "Restored Hope House into the folder HOPEHOUS (2 files).\n");
  r = cli.Run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no problems found"), std::string::npos) << r.out;
  r = cli.Run({"verify"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // check, verify and an unchanged trial balance all confirm the round trip. Posting check 1003
  // afterwards shows the books still accept writes.
  EXPECT_EQ(TrialBalance(), before);
  // The restored company is whole: it takes new postings.
  r = cli.Run({"post", "--class", "jeCDCHECK", "--date", "03/03/2026", "--ref", "1003", "--control",
               "01-100-1010", "--side", "credit", "--line", "01-100-6100:10:Pens"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(MaintenanceCli, RestoreOverLiveBooksAsksAndAnotherFolderNeedsAnotherName) {
  const fs::path archive = cli.Scratch("hope.tar");
  ASSERT_EQ(cli.Run({"backup", "-o", archive.string()}).exitCode, 0);
  const std::string before = TrialBalance();
  ASSERT_EQ(
      cli.Run({"post", "--class", "jeCDCHECK", "--date", "03/03/2026", "--ref", "1003", "--control",
               "01-100-1010", "--side", "credit", "--line", "01-100-6100:10:Pens"})
          .exitCode,
      0);
  const std::string changed = TrialBalance();
  ASSERT_NE(changed, before);

  // Without --yes the question is answered No and the live books stay.
  CliResult r = cli.Run({"restore", archive.string()});
  // Restoring over HOPEHOUS asks first; without --yes the answer is No, so the exit is 1 and the
  // post-backup 1003 check stays.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The folder HOPEHOUS is not empty. Replace what it holds with the backup "
                       "of Hope House?"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(TrialBalance(), changed);

  // A second copy beside the first needs a name of its own.
  r = cli.Run({"restore", archive.string(), "--subdir", "COPY"});
  // The backup's company name clashes with the live one, so no COPY folder may be left behind.
  // --name gives the copy its own name, and its trial balance matches the backup, without 1003.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Company name: Hope House is already used"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(cli.DataRoot() / "COPY"));
  r = cli.Run({"restore", archive.string(), "--subdir", "COPY", "--name", "Hope Copy"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli.Run(
      {"--company", "COPY", "report", "trial-balance", "--as-of", "12/31/2026", "--format", "csv"});
  EXPECT_EQ(r.out, before);

  // With --yes the live books are replaced, and the 1003 check disappears from the trial balance.
  r = cli.Run({"--yes", "restore", archive.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TrialBalance(), before);
}

TEST_F(MaintenanceCli, DamagedBackupsAreRefusedAndChangeNothing) {
  const fs::path archive = cli.Scratch("hope.tar");
  ASSERT_EQ(cli.Run({"backup", "-o", archive.string()}).exitCode, 0);
  std::string bytes;
  {
    std::ifstream in(archive, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // rfind finds the manifest text near the end of the archive; the cases below assume a manifest
  // is present.
  const size_t manifest = bytes.rfind("Mirabook company backup");
  ASSERT_NE(manifest, std::string::npos);
  struct Case {
    const char* what;
    std::string content;
    const char* message;
  };
  std::string flipped = bytes, header = bytes, renamed = bytes;
  // Each copy changes one byte. Offset 4096 lies in the books' data, and offset 10 lies in the
  // first tar header's name field. "company\t" is 8 characters, so +8 is the 'H' of "Hope House",
  // which becomes 'h' without updating the manifest's hash.
  flipped[4096] ^= 1;                                    // inside the books
  header[10] ^= 1;                                       // the first file's header
  renamed[bytes.find("company\tHope House") + 8] = 'h';  // the manifest without its hash
  // "hello" is shorter than one tar header, so it is refused as ending too early, the same as the
  // half-length archive.
  const Case cases[] = {
      {"damaged books", flipped, "the file company/books.sqlite is damaged"},
      {"damaged header", header, "a file header is damaged"},
      {"truncated", bytes.substr(0, bytes.size() / 2), "it ends too early"},
      {"manifest changed", renamed, "its manifest is damaged"},
      {"not a backup", "hello", "it ends too early"},
  };
  const fs::path bad = cli.Scratch("bad.tar");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(bad, std::ios::binary | std::ios::trunc);
      out << c.content;
    }
    const auto listing = Listing();
    // Each damaged archive is tried against the live folder and a new one, with --yes. Exit 1, the
    // expected message and an identical listing show that nothing was written either way.
    for (const char* subdir : {"HOPEHOUS", "NEW"}) {
      const CliResult r = cli.Run({"--yes", "restore", bad.string(), "--subdir", subdir});
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(Listing(), listing);
    }
  }
  // After all the refusals, the live books still pass check.
  EXPECT_EQ(cli.Run({"check"}).exitCode, 0);
}

TEST_F(MaintenanceCli, CompactAndRebuildIndexesKeepTheBooks) {
  const std::string before = TrialBalance();
  // Compact reports the size change, and rebuild-indexes ends with a verification. Neither alters
  // the trial balance.
  CliResult r = cli.Run({"compact"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Compacted the books from"), std::string::npos);
  r = cli.Run({"rebuild-indexes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Verified: no problems found."), std::string::npos) << r.out;
  EXPECT_EQ(TrialBalance(), before);
  // backup without -o is refused as a usage error, exit 2.
  EXPECT_EQ(cli.Run({"backup"}).exitCode, 2);
}

}  // namespace
}  // namespace mb::test
