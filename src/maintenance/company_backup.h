// Backing up a company into one archive file and restoring it.
//
// The archive (a tar file, see tar_archive.h) holds every file of the company's directory
// under "company/", each SQLite file as a consistent copy taken through SQLite's online
// backup while other programs may go on using the books, and last a MANIFEST: the
// company's row of the system database (its name, segment sizes, class ranges and dates,
// without which the books cannot be read) and every file with its size and SHA-256. The
// manifest ends with its own SHA-256.
//
// Restoring:
//  1. the archive is unpacked into a hidden staging directory of the data root, and every
//     file is checked against the manifest (present once, same size and hash, nothing
//     extra) and every SQLite file passes SQLite's integrity check;
//  2. the target subdirectory (the archived one unless another is named) must be new or
//     empty; books already there are replaced only when the user answers Yes;
//  3. under the system database's write lock the company's row is written (updated when a
//     company already uses the subdirectory, else added under the archived name, or the
//     name given) and the staging directory is moved into place. Any failure before the
//     commit leaves the data root exactly as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "maintenance/tar_archive.h"

namespace mb::maintenance {

inline constexpr std::string_view kManifestName = "MANIFEST";
inline constexpr std::string_view kFilesPrefix = "company/";

struct BackupResult {
  std::filesystem::path archive;
  std::vector<ArchivedFile> files;  // the company's files, as named in the archive
  uint64_t bytes = 0;
  std::string Summary() const;
};

// Backs up the open company of `services` into `archive` (replaced when it exists).
BackupResult BackupCompany(company::CompanyServices& services, const std::filesystem::path& archive,
                           Progress& progress);

struct Manifest {
  std::string companyName;
  std::string subDirectory;
  std::string created;
  // The company's row of the system database, field by field.
  struct Field {
    std::string name;
    char type = 'N';  // I integer, R real, T text, B blob (hex), N null
    std::string value;
  };
  std::vector<Field> row;
  std::vector<ArchivedFile> files;
};

// Reads and checks the manifest alone (what a restore would bring back). Throws
// ArchiveError when the archive or its manifest is damaged.
Manifest ReadManifest(const std::filesystem::path& archive);

struct RestoreOptions {
  std::string subDirectory;  // empty: the archived one
  std::string companyName;   // empty: the archived one
};

struct RestoreResult {
  bool restored = false;  // false: the user answered No, nothing changed
  std::string companyName;
  std::string subDirectory;
  std::vector<ArchivedFile> files;
  std::string Summary() const;
};

// Restores an archive into the data root of `services`. Refusals and damage throw Error
// (ArchiveError for the archive) and change nothing. When the open company is the one being
// replaced, it is closed first.
RestoreResult RestoreCompany(company::CompanyServices& services,
                             const std::filesystem::path& archive, const RestoreOptions& options,
                             Prompts& prompts, Progress& progress);

// True when a company other than the one kept in `subDirectory` has the name.
bool CompanyNameTaken(company::CompanyServices& services, const std::string& name,
                      const std::string& subDirectory);

// The question asked before books already in the target are replaced.
inline constexpr std::string_view kReplaceQuestion =
    "The folder %s is not empty. Replace what it holds with the backup of %s?";

}  // namespace mb::maintenance
