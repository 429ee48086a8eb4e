/*
 * Exercises the settings layer on real files in a per-test temporary directory. IniFile reads and
 * rewrites a sectioned text file, looking up names without regard to case and keeping lines it
 * does not understand. Registry stores keyed sections in one file under a directory. The data root
 * is resolved from a flag, the environment or a stored value, and ScriptedPrompts replays queued
 * answers while recording every message. The data-root test changes process environment variables
 * and unsets them before it returns, so later tests see a clean environment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "core/errors.h"
#include "core/ini_file.h"
#include "core/scripted_prompts.h"
#include "core/settings.h"
#include "support/temp_dir.h"

namespace mb {
namespace {

// Reads the whole file as text. A file that cannot be opened yields an empty string rather than an
// error.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(IniFile, ReadsWritesAndKeepsUnknownLines) {
  test::TempDir dir;
  const auto path = dir / "qxdata.ini";
  {
    std::ofstream out(path);
    // The seeded file has CRLF line ends, a value with trailing whitespace, mixed-case names and a
    // line with no '='. The reads below show that section and key lookup ignores case, values are
    // trimmed, and a non-numeric value makes ReadInteger return its default.
    out << "; kept comment\r\n[DatabaseRoot]\r\nqxadata = /data/root \r\nnot an entry\r\n";
  }
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("databaseroot", "QXADATA"), "/data/root");
  EXPECT_EQ(ini.ReadString("Missing", "Key"), "");
  EXPECT_EQ(ini.ReadInteger("DatabaseRoot", "qxadata", 7), 7);  // not a number
  ASSERT_TRUE(ini.WriteString("DatabaseCurrentCompany", "QXACompany", "/data/root/ACME/"));
  ASSERT_TRUE(ini.WriteString("DatabaseRoot", "qxadata", "/other"));
  IniFile again(path);
  EXPECT_EQ(again.ReadString("DatabaseRoot", "qxadata"), "/other");
  EXPECT_EQ(again.ReadString("DatabaseCurrentCompany", "QXACompany"), "/data/root/ACME/");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("; kept comment"), std::string::npos);
  EXPECT_NE(text.find("not an entry"), std::string::npos);
  // A value containing a newline would break the one-entry-per-line format, so WriteString throws
  // instead of writing it.
  EXPECT_THROW(ini.WriteString("Bad", "Key", "two\nlines"), Error);
}

// Under OnlyIfFileExists a write returns false and creates nothing while the file is absent. Once
// an empty file exists, the same write succeeds.
TEST(IniFile, VersionFileRuleWritesOnlyWhenTheFileExists) {
  test::TempDir dir;
  const auto path = dir / "qxavc.vcf";
  IniFile vcf(path, IniFile::WritePolicy::OnlyIfFileExists);
  EXPECT_FALSE(vcf.WriteString("Versions", "Upgrade", "1.0.2"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(vcf.ReadString("Versions", "Upgrade"), "");
  { std::ofstream touch(path); }
  EXPECT_TRUE(vcf.WriteString("Versions", "Upgrade", "1.0.2"));
  EXPECT_EQ(IniFile(path).ReadString("Versions", "Upgrade"), "1.0.2");
}

TEST(IniFile, SavingUnchangedContentLeavesTheFileAlone) {
  test::TempDir dir;
  const auto path = dir / "registry.ini";
  IniFile ini(path);
  ASSERT_TRUE(ini.WriteString("UserInfo", "LastCompany", "3"));
  // The modification time is moved an hour back and the inode recorded. unchanged() therefore
  // catches both an in-place rewrite (new time) and a replace-by-rename (new inode).
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(path, old);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  auto unchanged = [&] {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
           std::filesystem::last_write_time(path) == old;
  };
  // The same value (in another letter case of the key), an integer written as the same text,
  // and deleting a key that is not there change nothing on disk.
  EXPECT_TRUE(ini.WriteString("userinfo", "lastcompany", "3"));
  EXPECT_TRUE(ini.WriteInteger("UserInfo", "LastCompany", 3));
  EXPECT_TRUE(ini.DeleteKey("UserInfo", "Missing"));
  EXPECT_TRUE(unchanged());
  // No leftover .tmp file may remain after writes that changed nothing.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  // A changed value replaces the file.
  EXPECT_TRUE(ini.WriteInteger("UserInfo", "LastCompany", 4));
  // A real change must touch the file, and a fresh IniFile must read the new value.
  EXPECT_FALSE(unchanged());
  EXPECT_EQ(IniFile(path).ReadInteger("UserInfo", "LastCompany", 0), 4);
}

TEST(IniFile, TwoWritersKeepEachOthersValues) {
  test::TempDir dir;
  // a and b are opened on the same path before either writes. b's write must re-read the file, or
  // it would drop a's key "One".
  IniFile a(dir / "r.ini"), b(dir / "r.ini");
  a.WriteString("S", "One", "1");
  b.WriteString("S", "Two", "2");  // b re-reads before writing
  IniFile c(dir / "r.ini");
  EXPECT_EQ(c.ReadString("S", "One"), "1");
  EXPECT_EQ(c.ReadString("S", "Two"), "2");
}

// A missing value returns the caller's default. The check on registry.ini shows each section is
// stored as the key name and section name joined by a backslash.
TEST(Registry, KeysSectionsAndDefaults) {
  test::TempDir dir;
  Registry reg(dir.Path());
  EXPECT_EQ(reg.ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1), 1);
  reg.WriteInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 3);
  reg.WriteBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", true);
  Registry other(dir.Path());
  EXPECT_EQ(other.ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1), 3);
  EXPECT_TRUE(other.ReadBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", false));
  EXPECT_FALSE(other.ReadBool(reg::kAccountingKey, "DebugOptions", "SuperAdmin", false));
  EXPECT_NE(ReadFile(dir / "registry.ini").find("[MirabookAccounting\\UserInfo]"),
            std::string::npos);
}

// Precedence runs from the explicit flag, to MIRABOOK_DATA_ROOT, to qxdata.ini in the given
// directory, and finally DefaultDataRoot(). The variable is unset first so an inherited value
// cannot hide the default case.
TEST(Settings, DataRootComesFromFlagThenEnvironmentThenStoredValue) {
  test::TempDir dir;
  ::unsetenv("MIRABOOK_DATA_ROOT");
  EXPECT_EQ(ResolveDataRoot(std::nullopt, dir.Path()), DefaultDataRoot());
  IniFile(dir / "qxdata.ini").WriteString("DatabaseRoot", "qxadata", "/stored/root");
  EXPECT_EQ(ResolveDataRoot(std::nullopt, dir.Path()), "/stored/root");
  ::setenv("MIRABOOK_DATA_ROOT", "/env/root", 1);
  EXPECT_EQ(ResolveDataRoot(std::nullopt, dir.Path()), "/env/root");
  EXPECT_EQ(ResolveDataRoot(std::filesystem::path("/flag"), dir.Path()), "/flag");
  ::unsetenv("MIRABOOK_DATA_ROOT");
  ::setenv("MIRABOOK_CONFIG_DIR", "/cfg", 1);
  EXPECT_EQ(ConfigDirectory(), "/cfg");
  ::unsetenv("MIRABOOK_CONFIG_DIR");
}

// Answers are queued in order and each question takes the next one. Information takes no answer
// but is still recorded. Texts() keeps the prompt text of each call: for InputText that is its
// second argument, and for MissingRequiredFields a fixed heading, with the field names joined by
// newlines in the entry's caption.
TEST(ScriptedPrompts, RecordsTextsAndAnswersInOrder) {
  ScriptedPrompts p;
  p.AnswerYes().Answer(Answer::NoToAll).AnswerText("ACME");
  p.Information("Saved.");
  EXPECT_TRUE(p.YesNo("Do you want to save your changes?"));
  EXPECT_EQ(p.YesNoAll("Unlink 0110010?"), Answer::NoToAll);
  EXPECT_EQ(p.InputText("Select Subdirectory", "Name"), "ACME");
  p.MissingRequiredFields({"Date", "Bank Account"});
  EXPECT_EQ(p.Texts(), (std::vector<std::string>{"Saved.", "Do you want to save your changes?",
                                                 "Unlink 0110010?", "Name",
                                                 "The following fields are required"}));
  EXPECT_EQ(p.Entries().back().caption, "Date\nBank Account");
  // A question asked with the queue empty throws Error instead of inventing an answer.
  EXPECT_THROW(p.YesNo("Unexpected?"), Error);  // nothing queued
}

}  // namespace
}  // namespace mb
