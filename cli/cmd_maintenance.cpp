// backup | restore | verify | compact | rebuild-indexes: the upkeep of a company's books
// through the same modules as the Data Utilities and Rebuild Indexes programs.
#include "cli/cli.h"
#include "cli/commands.h"
#include "core/format.h"
#include "maintenance/books_maintenance.h"
#include "maintenance/company_backup.h"

namespace mb::cli {

namespace {

// Rewrites every "-o" token into "--output" so the Args parser, which declares only the long
// option, also accepts the short spelling. Every other token passes through unchanged, so {"-o",
// "x.bak"} becomes {"--output", "x.bak"}.
std::vector<std::string> ExpandOutput(const std::vector<std::string>& argv) {
  std::vector<std::string> expanded;
  // Each input token yields exactly one output token, so the final size is known in advance.
  expanded.reserve(argv.size());
  for (const std::string& a : argv) expanded.push_back(a == "-o" ? "--output" : a);
  return expanded;
}

// Checks the required output and the Data Utilities right, opens the company, and leaves the copy
// and its manifest to BackupCompany. Its Summary is the only output.
int Backup(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Option("output", "FILE", "the backup file to write (-o FILE; required)");
  args.Parse(ExpandOutput(argv));
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] backup -o FILE\n"
        "Writes the company's whole folder into one backup file: a consistent copy of its\n"
        "books taken while other programs may use them, its other files, and a manifest of\n"
        "every file with its size and SHA-256. An existing FILE is replaced.\n%s",
        args.Help().c_str());
    return 0;
  }
  const auto output = args.Get("output");
  // Both a missing option and an empty value such as -o "" end here as a usage error, before any
  // right is checked or the company is opened.
  if (!output || output->empty()) throw UsageError("backup needs -o FILE");
  // The right is checked before OpenCompany, so a user without it is stopped before the company's
  // books are opened.
  s.RequireAccess('A');  // Data Utilities
  s.OpenCompany();
  const auto r = maintenance::BackupCompany(s.Services(), *output, s.GetProgress());
  // The exit code is always 0 here: any failure of the backup has to leave BackupCompany as an
  // exception.
  std::printf("%s\n", r.Summary().c_str());
  return 0;
}

// Unlike the other commands, it never calls OpenCompany: the target folder comes from the backup
// or from --subdir. The --list path returns before any right is checked.
int Restore(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Positional("FILE", 1, 1)
      .Option("subdir", "SUBDIR", "the folder to restore into (default: the backed-up one)")
      .Option("name", "NAME", "the company's name (default: the backed-up one)")
      .Flag("list", "only check the backup and list what it holds");
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli restore FILE [--subdir SUBDIR] [--name NAME] [--yes] [--list]\n"
        "Restores a backup into a new or empty folder of the data root and registers the\n"
        "company. Every file is checked against the backup's manifest first; a damaged\n"
        "backup changes nothing. Books already in the folder are replaced only after a\n"
        "question (--yes answers Yes).\n%s",
        args.Help().c_str());
    return 0;
  }
  // FILE is declared with a minimum and a maximum of one, so the positionals hold exactly that one
  // file name here.
  const std::string file = args.Positionals().front();
  // --list only reads the manifest and prints it. Nothing is restored, and no Data Utilities right
  // is required.
  if (args.Has("list")) {
    const auto m = maintenance::ReadManifest(file);
    std::printf("%s (%s), backed up %s\n", m.companyName.c_str(), m.subDirectory.c_str(),
                m.created.c_str());
    Output out({"File", "Size", "SHA-256"});
    for (const auto& f : m.files)
      out.Add({f.name.substr(maintenance::kFilesPrefix.size()), std::to_string(f.size), f.sha256});
    out.Print(Format::Text);
    return 0;
  }
  const std::string name = args.GetOr("name", "");
  // An empty --name skips the check and is passed on as empty, which means the backed-up company
  // name.
  if (!name.empty()) CheckTextArg("--name", "Company Name", name, 45);
  s.RequireAccess('A');  // Data Utilities
  // Empty subDirectory and companyName fields ask RestoreCompany for the values stored in the
  // backup. The prompts let it ask before replacing books already in the folder.
  const auto r = maintenance::RestoreCompany(
      s.Services(), file, {.subDirectory = args.GetOr("subdir", ""), .companyName = name},
      s.GetPrompts(), s.GetProgress());
  std::printf("%s\n", r.Summary().c_str());
  // Exit 1 when nothing was restored, for example when the replace question is answered No.
  return r.restored ? 0 : 1;
}

// It calls RequireAccess on no right before opening the company, unlike backup, compact and
// rebuild-indexes.
int Verify(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] verify\n"
        "Runs SQLite's integrity check on the company's books and then the books check of\n"
        "'check'. Exits 1 when anything is wrong.\n%s",
        args.Help().c_str());
    return 0;
  }
  s.OpenCompany();
  const auto r = maintenance::VerifyBooks(s.Services(), s.GetProgress());
  std::printf("%s\n", r.Summary().c_str());
  // Any problem found by either check makes Clean() false and the exit code 1.
  return r.Clean() ? 0 : 1;
}

int Compact(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] compact\n"
        "Rewrites the company's books file without its free space.\n%s",
        args.Help().c_str());
    return 0;
  }
  s.RequireAccess('A');  // Data Utilities
  s.OpenCompany();
  const auto r = maintenance::CompactBooks(s.Services(), s.GetProgress());
  std::printf("%s\n", r.Summary().c_str());
  return 0;
}

// Needs the Rebuild Indexes right rather than Data Utilities. Like verify, it exits 1 when the
// final check of the indexes is not clean.
int RebuildIndexes(Session& s, const std::vector<std::string>& argv) {
  Args args;
  args.Parse(argv);
  if (args.HelpAsked()) {
    std::printf(
        "Usage: mirabook-cli [--company SUBDIR] rebuild-indexes\n"
        "Re-creates any missing index of the books, rebuilds every index and verifies them.\n"
        "Exits 1 when the verification finds a problem.\n%s",
        args.Help().c_str());
    return 0;
  }
  s.RequireAccess(']');  // Rebuild Indexes
  s.OpenCompany();
  const auto r = maintenance::RebuildIndexes(s.Services(), s.GetProgress());
  std::printf("%s\n", r.Summary().c_str());
  return r.Clean() ? 0 : 1;
}

}  // namespace

// Each entry has an empty subcommand, so each one is invoked directly as a top-level command
// (mirabook-cli backup, and so on).
void RegisterMaintenanceCommands(CommandTable& table) {
  table.Add({"backup", "", "write the company into one backup file", Backup});
  table.Add({"restore", "", "restore a backup file into a new or empty folder", Restore});
  table.Add({"verify", "", "integrity check of the store and the books check", Verify});
  table.Add({"compact", "", "rewrite the books file without its free space", Compact});
  table.Add({"rebuild-indexes", "", "rebuild and verify every index of the books", RebuildIndexes});
}

}  // namespace mb::cli
