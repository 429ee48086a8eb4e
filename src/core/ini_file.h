// INI-format settings files ("qxdata.ini", the version file "qxavc.vcf", registry.ini).
//
// Sections and keys match without regard to case; values are trimmed. Lines the parser
// does not understand are kept as they are when the file is written back. Every write
// re-reads the file under a lock and replaces it atomically, so two running copies that
// write different keys do not lose each other's values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

class IniFile {
 public:
  enum class WritePolicy {
    CreateFile,        // a write creates the file (and its directory) when missing
    OnlyIfFileExists,  // a write to a missing file does nothing (the version file's rule)
  };

  explicit IniFile(std::filesystem::path path, WritePolicy policy = WritePolicy::CreateFile);

  const std::filesystem::path& Path() const { return path_; }
  bool FileExists() const;
  // Re-reads the file; a missing or unreadable file reads as empty.
  void Reload();

  // A missing key reads as the default (empty text unless given).
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def = {}) const;
  int64_t ReadInteger(std::string_view section, std::string_view key, int64_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // Returns false when nothing was written (the policy forbids creating the file).
  // Throws mb::Error when the file cannot be written.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int64_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  bool DeleteKey(std::string_view section, std::string_view key);

 private:
  struct Line {
    std::string raw;      // the line as read (used for comments and unknown lines)
    std::string section;  // for section headers
    std::string key, value;
    enum class Type { Other, Section, Entry } type = Type::Other;
  };
  void Parse(const std::string& text);
  std::string Serialise() const;
  const Line* Find(std::string_view section, std::string_view key) const;
  template <typename Fn>
  bool Modify(Fn&& change);

  std::filesystem::path path_;
  WritePolicy policy_;
  std::vector<Line> lines_;
};

}  // namespace mb
