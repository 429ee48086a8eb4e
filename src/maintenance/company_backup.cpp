/*
 * Backs up one company into a tar archive and restores it. A backup writes each file of the
 * company folder except the store's transient files under kFilesPrefix, archiving SQLite files
 * through a copy made by SqliteFile, and closes with a manifest. The manifest holds the company's
 * system-database row, each file's size and hash, and a hash over itself. A restore reads the
 * archive once into a staging folder and checks it against the manifest and SQLite's integrity
 * check. It then writes the system row in a write scope, swaps the staging folder into place and
 * commits, putting the old folder back if a step fails.
 */
#include "maintenance/company_backup.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "core/date.h"
#include "core/format.h"
#include "maintenance/sqlite_file.h"
#include "store/database.h"

namespace mb::maintenance {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "Mirabook company backup\t1";
// 4 << 20 is 4,194,304 bytes; a larger manifest entry is rejected before any of it is read into
// memory.
constexpr size_t kMaxManifest = 4 << 20;
// Compared with the name's length in bytes.
constexpr size_t kCompanyNameWidth = 45;

// The manifest is lines of tab-separated fields, so tabs, line breaks and the backslash itself are
// escaped, e.g. a tab becomes backslash-t.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone trailing backslash is kept as it is, and an unknown escape keeps only its second
    // character, so backslash-x reads as x.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

// Empty fields are kept, e.g. "a\t\tb" gives {"a", "", "b"}, and an empty line gives one empty
// field, so parts[0] always exists.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

// Two lowercase hex digits per byte, high nibble first: byte 0xAB gives "ab".
std::string Hex(const unsigned char* p, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

// Sixteen hex digits from two draws, used to name scratch folders that do not collide with
// existing ones.
std::string RandomTag() {
  std::random_device rd;
  return Sprintf("%08x%08x", rd(), rd());
}

// A scratch directory removed with everything in it when it goes out of scope, unless kept.
class ScratchDir {
 public:
  // Creates the folder and any missing parents, throwing if it cannot.
  explicit ScratchDir(fs::path path) : path_(std::move(path)) {
    std::error_code ec;
    fs::create_directories(path_, ec);
    if (ec) throw Error(Sprintf("Cannot create the folder %s: %s", path_.string(), ec.message()));
  }
  // Errors while removing are ignored so the destructor never throws.
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& Path() const { return path_; }
  // Clearing the path makes the destructor leave the folder alone; used once it has been renamed
  // into place.
  void Release() { path_.clear(); }

 private:
  fs::path path_;
};

// Files the running store keeps beside a database; they belong to no backup.
bool TransientFile(const std::string& name) {
  // Matched on the end of the file name, so "books.sqlite-wal" is skipped.
  for (std::string_view suffix : {"-wal", "-shm", "-journal"})
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  return false;
}

bool ValidSubdirectoryName(const std::string& s) {
  if (s.empty() || s.size() > 8) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Compares whole path components after resolving dot segments, so with dir /data/co the file
// /data/co/b.tar is inside and /data/co2/b.tar is not.
bool Inside(const fs::path& file, const fs::path& dir) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(file, ec);
  const fs::path d = fs::weakly_canonical(dir, ec);
  auto [a, b] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
  return a == d.end();
}

// Reads every column of the company's qxSysInfo row, tagging each value with its storage type: I,
// R, T or B, with NULL keeping the initial N.
std::vector<Manifest::Field> ReadCompanyRow(store::Database& sys, int64_t handle) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(sys.Raw(), "SELECT * FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = ?", -1,
                         &s, nullptr) != SQLITE_OK)
    throw Error(Sprintf("Cannot read the company's settings: %s", sqlite3_errmsg(sys.Raw())));
  sqlite3_bind_int64(s, 1, handle);
  std::vector<Manifest::Field> row;
  if (sqlite3_step(s) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      Manifest::Field f{sqlite3_column_name(s, i), 'N', {}};
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
          f.type = 'I';
          f.value = std::to_string(sqlite3_column_int64(s, i));
          break;
        case SQLITE_FLOAT:
          f.type = 'R';
          // Seventeen significant digits bring a double back unchanged when it is read again.
          f.value = Sprintf("%.17g", sqlite3_column_double(s, i));
          break;
        case SQLITE_TEXT:
          f.type = 'T';
          f.value = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          break;
        case SQLITE_BLOB:
          f.type = 'B';
          f.value = Hex(static_cast<const unsigned char*>(sqlite3_column_blob(s, i)),
                        static_cast<size_t>(sqlite3_column_bytes(s, i)));
          break;
        default:
          break;
      }
      row.push_back(std::move(f));
    }
  }
  sqlite3_finalize(s);
  // A handle with no row in the system database stops the backup before any file is written.
  if (row.empty()) throw Error("The open company has no row in the system database.");
  return row;
}

Value FieldValue(const Manifest::Field& f) {
  switch (f.type) {
    case 'I':
      return Value(static_cast<int64_t>(std::stoll(f.value)));
    case 'R':
      return Value(std::stod(f.value));
    case 'T':
      return Value(f.value);
    case 'B': {
      Blob b;
      // Reads hex digits in pairs; an odd last digit is dropped.
      for (size_t i = 0; i + 1 < f.value.size(); i += 2)
        b.bytes.push_back(static_cast<unsigned char>(std::stoi(f.value.substr(i, 2), nullptr, 16)));
      return Value(std::move(b));
    }
    default:
      return Value();
  }
}

// Layout: the kMagic line, company, subdirectory and creation time, one field line per column, one
// file line per archived file, then the sha256 line.
std::string ManifestText(const std::string& name, const std::string& sub,
                         const std::vector<Manifest::Field>& row,
                         const std::vector<ArchivedFile>& files) {
  std::string text(kMagic);
  text += "\ncompany\t" + Escape(name) + "\nsubdirectory\t" + Escape(sub) + "\ncreated\t" +
          DateTime::Now().ToIso() + "\n";
  for (const auto& f : row)
    text += "field\t" + Escape(f.name) + "\t" + f.type + "\t" + Escape(f.value) + "\n";
  for (const auto& f : files)
    text += "file\t" + f.sha256 + "\t" + std::to_string(f.size) + "\t" + f.name + "\n";
  // The hash covers every byte before this line, its last newline included, which is exactly what
  // ParseManifest recomputes.
  text += "sha256\t" + Sha256Hex(text) + "\n";
  return text;
}

Manifest ParseManifest(const std::string& text, const fs::path& archive) {
  const auto bad = [&](const std::string& why) {
    return ArchiveError(Sprintf("%s is not a usable backup: %s", archive.string(), why));
  };
  // The last sha256 line is the checksum, and it must start a line of its own.
  const size_t last = text.rfind("sha256\t");
  if (last == std::string::npos || (last > 0 && text[last - 1] != '\n'))
    throw bad("its manifest is incomplete");
  // Seven characters skip "sha256\t"; trailing CR and LF are dropped before comparing.
  std::string stated = text.substr(last + 7);
  while (!stated.empty() && (stated.back() == '\n' || stated.back() == '\r')) stated.pop_back();
  if (stated != Sha256Hex(std::string_view(text).substr(0, last)))
    throw bad("its manifest is damaged");
  std::istringstream in(text.substr(0, last));
  std::string line;
  // The first line must equal kMagic exactly.
  if (!std::getline(in, line) || line != kMagic) throw bad("it is not a Mirabook company backup");
  Manifest m;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    const auto p = SplitTabs(line);
    // Each keyword needs its exact number of fields; any other line rejects the whole manifest.
    if (p[0] == "company" && p.size() == 2) {
      m.companyName = Unescape(p[1]);
    } else if (p[0] == "subdirectory" && p.size() == 2) {
      m.subDirectory = Unescape(p[1]);
    } else if (p[0] == "created" && p.size() == 2) {
      m.created = p[1];
    } else if (p[0] == "field" && p.size() == 4 && p[2].size() == 1 &&
               std::string_view("IRTBN").find(p[2][0]) != std::string_view::npos) {
      m.row.push_back({Unescape(p[1]), p[2][0], Unescape(p[3])});
    } else if (p[0] == "file" && p.size() == 4) {
      // Fields are taken as name, size and hash, the reverse of their order on the line.
      ArchivedFile f{p[3], 0, p[1]};
      try {
        f.size = std::stoull(p[2]);
      } catch (const std::exception&) {
        throw bad("its manifest lists a file without a size");
      }
      // A listed file must be a safe name under kFilesPrefix, and no name may be listed twice.
      if (!SafeArchiveName(f.name) || f.name.rfind(kFilesPrefix, 0) != 0 ||
          !names.insert(f.name).second)
        throw bad(Sprintf("its manifest lists the file %s", f.name));
      m.files.push_back(std::move(f));
    } else {
      throw bad("its manifest holds a line it cannot read");
    }
  }
  // A manifest without a company line or without field lines is rejected.
  if (m.companyName.empty() || m.row.empty()) throw bad("its manifest names no company");
  return m;
}

// The archive's entries against its manifest: each listed file present with its size and
// hash, nothing else besides the manifest.
void CheckAgainstManifest(const Manifest& m, const std::vector<ArchivedFile>& seen,
                          const fs::path& archive) {
  const auto bad = [&](const std::string& why) {
    return ArchiveError(Sprintf("%s is not a usable backup: %s", archive.string(), why));
  };
  std::map<std::string, const ArchivedFile*> byName;
  // Indexed by name so each listed file is checked once.
  for (const auto& f : seen) byName[f.name] = &f;
  for (const auto& f : m.files) {
    auto it = byName.find(f.name);
    if (it == byName.end()) throw bad(Sprintf("the file %s is missing", f.name));
    if (it->second->size != f.size || it->second->sha256 != f.sha256)
      throw bad(Sprintf("the file %s is damaged", f.name));
    // Matched entries are removed, so only unlisted ones remain at the end.
    byName.erase(it);
  }
  byName.erase(std::string(kManifestName));
  // The first unlisted name in sorted order is reported.
  if (!byName.empty())
    throw bad(Sprintf("the file %s is not in its manifest", byName.begin()->first));
}

// Reads every entry once: the manifest into memory, company files into `staging` (when
// given), each name at most once.
Manifest ReadArchive(const fs::path& archive, const fs::path* staging, Progress& progress,
                     std::vector<ArchivedFile>& seen) {
  if (!fs::is_regular_file(archive))
    throw ArchiveError(Sprintf("The backup file %s does not exist", archive.string()));
  std::string manifest;
  bool haveManifest = false;
  std::set<std::string> names;
  // One output stream is shared by the two callbacks: the entry callback opens it and the done
  // callback closes and checks it.
  std::unique_ptr<std::ofstream> out;
  ReadTar(
      archive,
      [&](const std::string& name, uint64_t size) -> EntrySink {
        // A repeated name is rejected before any of its data is taken.
        if (!names.insert(name).second)
          throw ArchiveError(
              Sprintf("%s is not a usable backup: it holds %s twice", archive.string(), name));
        if (name == kManifestName) {
          if (size > kMaxManifest)
            throw ArchiveError(
                Sprintf("%s is not a usable backup: its manifest is too large", archive.string()));
          haveManifest = true;
          return [&](const char* d, size_t n) { manifest.append(d, n); };
        }
        if (name.rfind(kFilesPrefix, 0) != 0)
          throw ArchiveError(
              Sprintf("%s is not a usable backup: it holds %s", archive.string(), name));
        // Without staging, no file is written anywhere.
        if (!staging) return {};
        // The entry name minus kFilesPrefix is the file's path inside staging.
        const fs::path target = *staging / name.substr(kFilesPrefix.size());
        std::error_code ec;
        // Errors here are ignored; the open below fails and throws instead.
        fs::create_directories(target.parent_path(), ec);
        out = std::make_unique<std::ofstream>(target, std::ios::binary | std::ios::trunc);
        if (!*out) throw Error(Sprintf("Cannot write %s", target.string()));
        return [&out](const char* d, size_t n) { out->write(d, static_cast<std::streamsize>(n)); };
      },
      [&](const ArchivedFile& f) {
        if (out) {
          out->close();
          // Closing is checked so a failed write surfaces for the file it belongs to.
          if (!*out) throw Error(Sprintf("Cannot write the restored file %s", f.name));
          out.reset();
        }
        seen.push_back(f);
        progress.Step();
      });
  if (!haveManifest)
    throw ArchiveError(Sprintf("%s is not a usable backup: it has no manifest", archive.string()));
  // The manifest is parsed only after every entry has been read, then compared with the entries
  // seen.
  Manifest m = ParseManifest(manifest, archive);
  CheckAgainstManifest(m, seen, archive);
  return m;
}

}  // namespace

std::string BackupResult::Summary() const {
  return Sprintf("Backed up %d files (%llu bytes) into %s.", static_cast<int>(files.size()),
                 static_cast<unsigned long long>(bytes), archive.string());
}

std::string RestoreResult::Summary() const {
  // A default result, as returned when replacing is declined, restored nothing.
  if (!restored) return "Nothing was restored.";
  return Sprintf("Restored %s into the folder %s (%d files).", companyName, subDirectory,
                 static_cast<int>(files.size()));
}

BackupResult BackupCompany(company::CompanyServices& services, const fs::path& archive,
                           Progress& progress) {
  if (!services.CompanyOpen()) throw Error("No company is open");
  const fs::path dir = services.CompanyDirectory();
  if (archive.empty()) throw Error("Name the backup file.");
  // An archive inside the company folder would be picked up by the folder walk below.
  if (Inside(archive, dir))
    throw Error("The backup file cannot be kept inside the company's own folder.");
  // Read before any file is written, so a missing row fails early.
  const auto row = ReadCompanyRow(services.SystemDb(), services.CompanyHandle());

  std::vector<std::pair<std::string, fs::path>> files;  // archive name, source
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    if (TransientFile(name)) continue;
    // generic_string uses forward slashes, so archive names do not depend on the platform.
    const std::string rel = fs::relative(it->path(), dir).generic_string();
    files.emplace_back(std::string(kFilesPrefix) + rel, it->path());
  }
  // Sorted by archive name, so the archive order is stable.
  std::sort(files.begin(), files.end());

  fs::path parent = archive.parent_path();
  // With no folder part, the scratch folder is made in the current directory.
  if (parent.empty()) parent = ".";
  ScratchDir scratch(parent / (".mirabook-backup-" + RandomTag()));
  ProgressScope scope(progress, "Backing up " + services.CompanyName(),
                      static_cast<int>(files.size()) + 1);
  TarWriter writer(archive);
  BackupResult result;
  result.archive = archive;
  for (const auto& [name, source] : files) {
    // SQLite files are archived through a copy in the scratch folder; the copy is removed each
    // time, so one name serves every file.
    if (IsSqliteFile(source)) {
      const fs::path copy = scratch.Path() / "copy.sqlite";
      SqliteFile(source, SqliteFile::Mode::ReadWrite).CopyTo(copy);
      result.files.push_back(writer.AddFile(name, copy));
      fs::remove(copy);
    } else {
      result.files.push_back(writer.AddFile(name, source));
    }
    // Only company files are counted; the manifest is not.
    result.bytes += result.files.back().size;
    scope.Step();
  }
  // Written last so it can list every file with the size and hash AddFile returned.
  writer.AddText(std::string(kManifestName),
                 ManifestText(services.CompanyName(), services.SubDirectory(), row, result.files));
  writer.Finish();
  scope.Step();
  return result;
}

// True when a company in another subdirectory uses the name; subdirectories compare
// case-insensitively with NULL as empty, so "acme" matches a stored "ACME" and does not count as
// taken.
bool CompanyNameTaken(company::CompanyServices& services, const std::string& name,
                      const std::string& subDirectory) {
  return !services.SystemDb()
              .ScalarValue(
                  "SELECT 1 FROM \"qxSysInfo\" WHERE \"Company Name\" = :name AND "
                  "upper(coalesce(\"SubDirectory\", '')) <> :sub",
                  {{"name", Value(name)}, {"sub", Value(ToUpper(subDirectory))}})
              .IsEmpty();
}

Manifest ReadManifest(const fs::path& archive) {
  NullProgress none;
  std::vector<ArchivedFile> seen;
  // A full read without staging: every entry is still checked against the manifest, but nothing is
  // written.
  return ReadArchive(archive, nullptr, none, seen);
}

RestoreResult RestoreCompany(company::CompanyServices& services, const fs::path& archive,
                             const RestoreOptions& options, Prompts& prompts, Progress& progress) {
  const fs::path root = services.SystemDirectory();
  store::Database& sys = services.SystemDb();

  // 1. Unpack and check, touching nothing outside the staging directory.
  ScratchDir staging(root / (".restore-" + RandomTag()));
  std::vector<ArchivedFile> seen;
  Manifest m;
  {
    // A total of 0, as the number of entries is not known before reading.
    ProgressScope scope(progress, "Reading the backup", 0);
    m = ReadArchive(archive, &staging.Path(), progress, seen);
  }
  // Each restored SQLite file is opened read-only and checked, and the first problem is reported.
  for (const auto& f : m.files) {
    const fs::path file = staging.Path() / f.name.substr(kFilesPrefix.size());
    if (!IsSqliteFile(file)) continue;
    const auto problems = CheckIntegrity(SqliteFile(file, SqliteFile::Mode::ReadOnly).Raw());
    if (!problems.empty())
      throw ArchiveError(Sprintf("%s is not a usable backup: %s fails the integrity check: %s",
                                 archive.string(), f.name, problems.front()));
  }

  // 2. The target.
  const std::string sub = options.subDirectory.empty() ? m.subDirectory : options.subDirectory;
  if (!ValidSubdirectoryName(sub))
    throw Error(Sprintf("Subdirectory: %s is not 1 to 8 letters or digits.", sub));
  const std::string name = options.companyName.empty() ? m.companyName : options.companyName;
  if (name.size() > kCompanyNameWidth)
    throw Error(Sprintf("Company name: %s is longer than %d characters.", name,
                        static_cast<int>(kCompanyNameWidth)));
  fs::path target = root / sub;
  std::error_code ec;
  // An existing folder matching case-insensitively becomes the target, so "ACME" reuses "Acme" and
  // keeps that spelling; if the listing fails, root/sub stays.
  for (const auto& e : fs::directory_iterator(root, ec))
    if (e.is_directory() && EqualsNoCase(e.path().filename().string(), sub)) target = e.path();
  const std::string targetSub = target.filename().string();
  // An empty folder is replaced without asking.
  const bool occupied = fs::exists(target, ec) && !fs::is_empty(target, ec);
  if (fs::exists(target, ec) && !fs::is_directory(target, ec))
    throw Error(Sprintf("%s is a file, not a folder.", target.string()));
  // Declining returns a result with restored false, and the staging folder is removed on return.
  if (occupied && !prompts.YesNo(Sprintf(kReplaceQuestion, targetSub, m.companyName))) return {};

  // 3. The row and the files, together.
  RestoreResult result;
  result.companyName = name;
  result.subDirectory = targetSub;
  result.files = m.files;
  // The open company is closed if its folder is the target, before anything is moved.
  if (services.CompanyOpen() && fs::equivalent(services.CompanyDirectory(), target, ec))
    services.CloseCompany();
  store::WriteScope w(sys);
  const Value self = sys.ScalarValue(
      "SELECT \"Pkey_Company\" FROM \"qxSysInfo\" WHERE upper(\"SubDirectory\") = :sub",
      {{"sub", Value(ToUpper(targetSub))}});
  // 0 means no row has this subdirectory, so a row is inserted rather than updated.
  const int64_t selfHandle = self.IsEmpty() ? 0 : self.AsInteger();
  // The name must be unique among other companies; the row being replaced is left out.
  if (!sys.ScalarValue("SELECT 1 FROM \"qxSysInfo\" WHERE \"Company Name\" = :name AND "
                       "\"Pkey_Company\" <> :self",
                       {{"name", Value(name)}, {"self", Value(selfHandle)}})
           .IsEmpty())
    throw Error(
        Sprintf("Company name: %s is already used; give the restored company another name.", name));
  // Only fields the system database knows are written; their names come from the schema as
  // stored, never from the archive.
  const store::TableDef def = sys.Describe("qxSysInfo");
  store::Params params;
  std::string columns, values, sets;
  int n = 0;
  // The primary key is never written; SubDirectory and Company Name come from the target, any
  // other column from the manifest field of the same name regardless of case, the last one
  // winning, and columns without one are left out.
  for (const auto& field : def.fields) {
    if (EqualsNoCase(field.name, "Pkey_Company")) continue;
    Value v;
    bool have = false;
    if (EqualsNoCase(field.name, "SubDirectory")) {
      v = Value(targetSub);
      have = true;
    } else if (EqualsNoCase(field.name, "Company Name")) {
      v = Value(name);
      have = true;
    } else {
      for (const auto& f : m.row)
        if (EqualsNoCase(f.name, field.name)) {
          v = FieldValue(f);
          have = true;
        }
    }
    if (!have) continue;
    // Parameters are numbered in order, so three columns give ":p0, :p1, :p2" for an insert and "A
    // = :p0, ..." for an update.
    const std::string param = "p" + std::to_string(n++);
    const std::string quoted = store::QuoteIdent(field.name);
    columns += (columns.empty() ? "" : ", ") + quoted;
    values += (values.empty() ? ":" : ", :") + param;
    sets += (sets.empty() ? "" : ", ") + quoted + " = :" + param;
    params.emplace_back(param, std::move(v));
  }
  // Updating keeps the existing row's primary key.
  if (selfHandle) {
    params.emplace_back("self", Value(selfHandle));
    sys.Execute("UPDATE \"qxSysInfo\" SET " + sets + " WHERE \"Pkey_Company\" = :self", params);
  } else {
    sys.Execute("INSERT INTO \"qxSysInfo\" (" + columns + ") VALUES (" + values + ")", params);
  }
  const fs::path replaced = root / (".replaced-" + RandomTag());
  const bool hadTarget = fs::exists(target, ec);
  if (hadTarget) {
    // The old folder is moved aside, not deleted, so it can be put back if a later step fails.
    fs::rename(target, replaced, ec);
    if (ec)
      throw Error(Sprintf("Cannot move the books in %s aside: %s", target.string(), ec.message()));
  }
  fs::rename(staging.Path(), target, ec);
  if (ec) {
    std::error_code ignored;
    // If the new books cannot be moved in, the old folder goes back.
    if (hadTarget) fs::rename(replaced, target, ignored);
    throw Error(
        Sprintf("Cannot move the restored books into %s: %s", target.string(), ec.message()));
  }
  // The staging path no longer exists after the rename, so the destructor must not remove the new
  // target.
  staging.Release();
  try {
    // If the commit fails, the restored folder is removed and the old one put back before
    // rethrowing.
    w.Commit();
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(target, ignored);
    if (hadTarget) fs::rename(replaced, target, ignored);
    throw;
  }
  // The old books are deleted only after the commit.
  if (hadTarget) fs::remove_all(replaced, ec);
  result.restored = true;
  return result;
}

}  // namespace mb::maintenance
