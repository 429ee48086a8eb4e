// Where the program keeps its settings and data, and the per-user registry.
//
// The registry is the file "registry.ini" in the configuration directory; a value is found
// by its key path, section and name, kept as the INI section "<key path>\<section>".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini_file.h"

namespace mb {

// Configuration directory: $MIRABOOK_CONFIG_DIR, else $XDG_CONFIG_HOME/Mirabook, else
// ~/.config/Mirabook.
std::filesystem::path ConfigDirectory();
// The default data root: ~/Mirabook/qxadata.
std::filesystem::path DefaultDataRoot();
// The data root: the command-line value, else $MIRABOOK_DATA_ROOT, else the root recorded
// in "qxdata.ini" of the configuration directory, else the default.
std::filesystem::path ResolveDataRoot(const std::optional<std::filesystem::path>& commandLine,
                                      const std::filesystem::path& configDir);
// The user's temporary directory ($TMPDIR, else the system's).
std::filesystem::path TempDirectory();

// Modes of the directories and files the program creates (data root, company directories,
// databases, settings): private to the user, 0700 and 0600, since they hold password
// hashes and the books. Inside a directory with the set-group-ID bit (a folder an
// administrator shares with a group) they take that directory's group permissions as well.
// The umask still applies, so a stricter one is respected. An existing file keeps its mode.
//
// Creates the directory and its missing parents.
void CreatePrivateDirectories(const std::filesystem::path& dir, std::error_code& ec);
// Creates an empty file when it is missing; true when it exists afterwards.
bool CreatePrivateFile(const std::filesystem::path& file);
// Writes the file whole (replacing it); a new file gets the mode of `modeFrom` when that
// exists, else the private mode. False on failure.
bool WritePrivateFile(const std::filesystem::path& file, std::string_view content,
                      const std::filesystem::path& modeFrom = {});

// Registry key paths and sections the program uses.
namespace reg {
inline constexpr std::string_view kAccountingKey = "MirabookAccounting";
inline constexpr std::string_view kMirabookKey = "Mirabook";
inline constexpr std::string_view kPreferencesKey = "Software\\Corvane\\MirabookAccounting";
}  // namespace reg

class Registry {
 public:
  explicit Registry(const std::filesystem::path& configDir);

  std::string ReadString(std::string_view key, std::string_view section, std::string_view name,
                         std::string_view def = {});
  int64_t ReadInteger(std::string_view key, std::string_view section, std::string_view name,
                      int64_t def);
  bool ReadBool(std::string_view key, std::string_view section, std::string_view name, bool def);
  void WriteString(std::string_view key, std::string_view section, std::string_view name,
                   std::string_view value);
  void WriteInteger(std::string_view key, std::string_view section, std::string_view name,
                    int64_t value);
  void WriteBool(std::string_view key, std::string_view section, std::string_view name, bool value);
  // The names of the sections directly under a key ("Bank" for "<key>\Bank"), as stored.
  std::vector<std::string> SubSections(std::string_view key);

  const std::filesystem::path& Path() const { return ini_.Path(); }

 private:
  static std::string SectionName(std::string_view key, std::string_view section);
  IniFile ini_;
};

}  // namespace mb
