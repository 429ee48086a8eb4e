/*
 * Reads an INI file into a list of lines kept in file order, answers every lookup by scanning that
 * list, and writes all changes through Modify. Modify locks the file's directory, re-reads the
 * file, applies the change to the fresh lines, and then replaces the file by writing a temporary
 * file and renaming it over the original. Headers and entries are written back from their parsed
 * parts. Comments, blank lines and anything unparsed are written back from their raw text.
 */
#include "core/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/format.h"
#include "core/settings.h"

namespace mb {

namespace {

// Holds an advisory lock on the file's directory for a read-modify-write of the file (the
// file itself is replaced by a rename, so it cannot carry the lock).
class FileLock {
 public:
  // The directory is opened only to be locked; if it cannot be opened, the work goes ahead without
  // a lock.
  explicit FileLock(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // flock waits until any other holder of the lock releases it.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// A file that cannot be opened reads as empty text, so a missing file parses to no lines at all.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

IniFile::IniFile(std::filesystem::path path, WritePolicy policy)
    : path_(std::move(path)), policy_(policy) {
  // Parsing happens here, so reads work without a separate load call.
  Reload();
}

bool IniFile::FileExists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path_, ec);
}

void IniFile::Reload() {
  lines_.clear();
  Parse(ReadAll(path_));
}

void IniFile::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  std::string current;
  while (std::getline(in, raw)) {
    // Dropping a trailing CR lets CRLF files parse; the file is written back with LF endings only.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line;
    line.raw = raw;
    const std::string t = Trim(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      line.type = Line::Type::Section;
      line.section = Trim(t.substr(1, t.size() - 2));
      current = line.section;
    } else if (!t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string::npos &&
               !current.empty()) {
      // Only lines inside a section that are not comments and contain '=' reach here. A line
      // before any section header stays Other and is kept verbatim. The key ends at the first '=',
      // so "a=b=c" gives key "a" and value "b=c".
      const size_t eq = t.find('=');
      line.type = Line::Type::Entry;
      line.section = current;
      line.key = Trim(t.substr(0, eq));
      line.value = Trim(t.substr(eq + 1));
      // One pair of surrounding quotes is removed; since entries are written back as key=value,
      // the quotes are gone after the next write.
      if (line.value.size() >= 2 && line.value.front() == '"' && line.value.back() == '"')
        line.value = line.value.substr(1, line.value.size() - 2);
      // A line such as "=5" has no key and is kept as raw text.
      if (line.key.empty()) line.type = Line::Type::Other;
    }
    lines_.push_back(std::move(line));
  }
}

// Headers and entries are rebuilt from their trimmed parts, so spacing around '=' and inside
// brackets is normalised whenever the file is rewritten.
std::string IniFile::Serialise() const {
  std::string out;
  for (const auto& l : lines_) {
    switch (l.type) {
      case Line::Type::Section:
        out += "[" + l.section + "]";
        break;
      case Line::Type::Entry:
        out += l.key + "=" + l.value;
        break;
      case Line::Type::Other:
        out += l.raw;
        break;
    }
    out += '\n';
  }
  return out;
}

// Returns the first matching entry in file order; a later duplicate of the same key is never read.
const IniFile::Line* IniFile::Find(std::string_view section, std::string_view key) const {
  for (const auto& l : lines_)
    if (l.type == Line::Type::Entry && EqualsNoCase(l.section, section) && EqualsNoCase(l.key, key))
      return &l;
  return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const Line* l = Find(section, key);
  return l ? l->value : std::string(def);
}

int64_t IniFile::ReadInteger(std::string_view section, std::string_view key, int64_t def) const {
  const Line* l = Find(section, key);
  if (!l) return def;
  try {
    size_t used = 0;
    // Base 0 follows the C rules, so "0x1F" reads as 31 and "010" as 8. Text with trailing
    // characters such as "12abc" returns the default, and so do empty text and out-of-range
    // numbers, through the exception.
    const long long v = std::stoll(l->value, &used, 0);
    return used == l->value.size() ? v : def;
  } catch (const std::exception&) {
    return def;
  }
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const Line* l = Find(section, key);
  if (!l) return def;
  const std::string& v = l->value;
  // Only these spellings count; any other value, empty text included, returns the default.
  if (v == "1" || EqualsNoCase(v, "true") || EqualsNoCase(v, "yes")) return true;
  if (v == "0" || EqualsNoCase(v, "false") || EqualsNoCase(v, "no")) return false;
  return def;
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.type == Line::Type::Section) out.push_back(l.section);
  return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.type == Line::Type::Entry && EqualsNoCase(l.section, section)) out.push_back(l.key);
  return out;
}

template <typename Fn>
bool IniFile::Modify(Fn&& change) {
  // This early check avoids creating directories for a file that the policy will not create.
  if (policy_ == WritePolicy::OnlyIfFileExists && !FileExists()) return false;
  std::error_code ec;
  // The error code is not looked at; a directory that cannot be made shows up as the write failure
  // below.
  if (path_.has_parent_path()) CreatePrivateDirectories(path_.parent_path(), ec);
  FileLock lock(path_);
  // Re-reading under the lock applies the change to what another process may just have written,
  // not to this object's older copy.
  Reload();
  const bool existed = FileExists();
  // Checked again under the lock because the file may have been removed since the first check.
  if (policy_ == WritePolicy::OnlyIfFileExists && !existed) return false;
  // Both texts come from Serialise, so formatting differences between the file on disk and its
  // parsed form do not by themselves force a write.
  const std::string before = Serialise();
  change();
  std::string content = Serialise();
  // Saving what the file already holds leaves it alone: no rewrite, no new inode or time.
  if (existed && content == before) return true;
  // The temporary file sits beside the target, so the rename stays on one file system and replaces
  // the file in a single step.
  const std::filesystem::path tmp = path_.string() + ".tmp";
  // A new file is private to the user; a rewritten one keeps the mode it was given.
  if (!WritePrivateFile(tmp, content, path_))
    throw Error(Sprintf("Cannot write the settings file %s", path_.string()));
  std::filesystem::rename(tmp, path_, ec);
  if (ec)
    throw Error(Sprintf("Cannot write the settings file %s: %s", path_.string(), ec.message()));
  return true;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // These checks refuse input that would read back differently. An '=' in the key would split at
  // the wrong place, and brackets or line breaks would break the section header. A line break in
  // the value would start a new line.
  if (Trim(section).empty() || Trim(key).empty() || key.find('=') != std::string_view::npos ||
      section.find_first_of("[]\n\r") != std::string_view::npos ||
      value.find_first_of("\n\r") != std::string_view::npos)
    throw Error("Invalid settings key or value");
  return Modify([&] {
    // Replace the existing entry, else append to the section, else add the section.
    for (auto& l : lines_) {
      if (l.type == Line::Type::Entry && EqualsNoCase(l.section, section) &&
          EqualsNoCase(l.key, key)) {
        l.value = std::string(value);
        return;
      }
    }
    Line entry;
    entry.type = Line::Type::Entry;
    entry.section = std::string(section);
    entry.key = std::string(key);
    entry.value = std::string(value);
    // The new entry goes after the last header or entry of the first section with this name, so
    // trailing comments and blank lines stay below it. For the lines "[A]", "x=1", "", "[B]",
    // insertAt becomes 2, and the blank line stays before "[B]".
    size_t insertAt = lines_.size();
    bool found = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].type == Line::Type::Section) {
        if (found) break;
        if (EqualsNoCase(lines_[i].section, section)) found = true;
      }
      if (found && lines_[i].type != Line::Type::Other) insertAt = i + 1;
    }
    // An unknown section is appended with its entry at the end of the file.
    if (!found) {
      Line header;
      header.type = Line::Type::Section;
      header.section = std::string(section);
      lines_.push_back(header);
      lines_.push_back(entry);
    } else {
      lines_.insert(lines_.begin() + static_cast<long>(insertAt), entry);
    }
  });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // Stores "1" or "0", which ReadBool reads back as true or false.
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  // Removes every matching entry, duplicates included. When none match, an existing file is left
  // untouched, while a missing file under CreateFile is written out empty.
  return Modify([&] {
    std::erase_if(lines_, [&](const Line& l) {
      return l.type == Line::Type::Entry && EqualsNoCase(l.section, section) &&
             EqualsNoCase(l.key, key);
    });
  });
}

}  // namespace mb
