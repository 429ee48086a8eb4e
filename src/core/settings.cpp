/*
 * Finds the configuration, data and temporary locations from environment variables, the home
 * directory and a stored setting. Creates directories and files that are private to the owner,
 * adding group permissions when they sit inside a set-group-ID directory. Registry maps a key path
 * and section onto one section of registry.ini through IniFile. Every read reloads the file first,
 * so values written by another process are seen. Writes go straight to the IniFile.
 */
#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/format.h"

namespace mb {

namespace {

std::optional<std::filesystem::path> Env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and an empty one are both treated as absent, so an empty value falls through
  // to the next choice.
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::filesystem::path(v);
}

std::filesystem::path Home() {
  if (auto h = Env("HOME")) return *h;
  // Without HOME, home-relative paths are built under the current working directory.
  return std::filesystem::current_path();
}

// The group permissions a new entry of `dir` takes: those of a set-group-ID directory,
// none otherwise.
mode_t SharedGroupBits(const std::filesystem::path& dir, mode_t mask) {
  struct stat st {};
  // An empty parent means the current directory, as for a bare file name.
  const std::filesystem::path d = dir.empty() ? std::filesystem::path(".") : dir;
  if (::stat(d.c_str(), &st) != 0 || (st.st_mode & S_ISGID) == 0) return 0;
  // For example, a parent with mode 02770 and mask 0070 gives 0070, so a new directory asks for
  // 0770.
  return st.st_mode & mask;
}

}  // namespace

void CreatePrivateDirectories(const std::filesystem::path& dir, std::error_code& ec) {
  ec.clear();
  // An existing directory returns with ec clear. For a missing path the error from is_directory is
  // dropped on the next line.
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return;
  ec.clear();
  const std::filesystem::path parent = dir.parent_path();
  // Parents are created first, so each mkdir checks for set-group-ID on a parent that exists. The
  // parent != dir test stops the recursion at a root, whose parent_path is itself.
  if (!parent.empty() && parent != dir) {
    CreatePrivateDirectories(parent, ec);
    if (ec) return;
  }
  // EEXIST is accepted when the directory appeared after the is_directory check. The is_directory
  // test that follows turns an existing non-directory into not_a_directory.
  if (::mkdir(dir.c_str(), 0700 | SharedGroupBits(parent, 0070)) != 0 && errno != EEXIST)
    ec = std::error_code(errno, std::generic_category());
  else if (!std::filesystem::is_directory(dir, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
}

bool CreatePrivateFile(const std::filesystem::path& file) {
  // Without O_TRUNC or O_EXCL an existing file is opened as it is and keeps its content and mode.
  // The mode argument only applies on creation, reduced by the umask.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC,
                        0600 | SharedGroupBits(file.parent_path(), 0060));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool WritePrivateFile(const std::filesystem::path& file, std::string_view content,
                      const std::filesystem::path& modeFrom) {
  mode_t mode = 0600 | SharedGroupBits(file.parent_path(), 0060);
  struct stat st {};
  // The permission bits of modeFrom replace the private mode entirely, group bits included.
  if (!modeFrom.empty() && ::stat(modeFrom.c_str(), &st) == 0) mode = st.st_mode & 0777;
  ::unlink(file.c_str());  // a leftover keeps its own mode otherwise
  // O_EXCL makes the open fail if a file reappears after the unlink, rather than writing into it.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    // An interrupted write is retried and a short write continues with the rest. A write of zero
    // bytes or an error ends with false.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) content.remove_prefix(static_cast<size_t>(n));
  }
  // close runs even after a failed write, so the descriptor is always released; a failing close
  // also makes the result false.
  ok = ::close(fd) == 0 && ok;
  return ok;
}

std::filesystem::path ConfigDirectory() {
  if (auto d = Env("MIRABOOK_CONFIG_DIR")) return *d;
  if (auto x = Env("XDG_CONFIG_HOME")) return *x / "Mirabook";
  return Home() / ".config" / "Mirabook";
}

std::filesystem::path DefaultDataRoot() { return Home() / "Mirabook" / "qxadata"; }

std::filesystem::path ResolveDataRoot(const std::optional<std::filesystem::path>& commandLine,
                                      const std::filesystem::path& configDir) {
  if (commandLine && !commandLine->empty()) return *commandLine;
  if (auto e = Env("MIRABOOK_DATA_ROOT")) return *e;
  IniFile qxdata(configDir / "qxdata.ini");
  const std::string stored = qxdata.ReadString("DatabaseRoot", "qxadata");
  // A non-empty stored root is returned exactly as read, whether relative or absolute.
  if (!stored.empty()) return std::filesystem::path(stored);
  return DefaultDataRoot();
}

std::filesystem::path TempDirectory() {
  if (auto t = Env("TMPDIR")) return *t;
  std::error_code ec;
  auto p = std::filesystem::temp_directory_path(ec);
  // When the system directory cannot be found, /tmp is used.
  return ec ? std::filesystem::path("/tmp") : p;
}

Registry::Registry(const std::filesystem::path& configDir) : ini_(configDir / "registry.ini") {}

// Key "K" and section "Bank" give the INI section "K\Bank".
std::string Registry::SectionName(std::string_view key, std::string_view section) {
  return std::string(key) + "\\" + std::string(section);
}

std::string Registry::ReadString(std::string_view key, std::string_view section,
                                 std::string_view name, std::string_view def) {
  ini_.Reload();
  return ini_.ReadString(SectionName(key, section), name, def);
}

int64_t Registry::ReadInteger(std::string_view key, std::string_view section, std::string_view name,
                              int64_t def) {
  ini_.Reload();
  return ini_.ReadInteger(SectionName(key, section), name, def);
}

bool Registry::ReadBool(std::string_view key, std::string_view section, std::string_view name,
                        bool def) {
  ini_.Reload();
  return ini_.ReadBool(SectionName(key, section), name, def);
}

void Registry::WriteString(std::string_view key, std::string_view section, std::string_view name,
                           std::string_view value) {
  // Writes do not reload first.
  ini_.WriteString(SectionName(key, section), name, value);
}

void Registry::WriteInteger(std::string_view key, std::string_view section, std::string_view name,
                            int64_t value) {
  ini_.WriteInteger(SectionName(key, section), name, value);
}

void Registry::WriteBool(std::string_view key, std::string_view section, std::string_view name,
                         bool value) {
  ini_.WriteBool(SectionName(key, section), name, value);
}

std::vector<std::string> Registry::SubSections(std::string_view key) {
  ini_.Reload();
  const std::string prefix = std::string(key) + "\\";
  std::vector<std::string> out;
  for (const auto& section : ini_.Sections()) {
    // The prefix match ignores case, and the size test drops the section named by the bare key
    // itself.
    if (section.size() <= prefix.size() || !StartsWithNoCase(section, prefix)) continue;
    std::string rest = section.substr(prefix.size());
    // Only direct children are kept: "K\Bank" yields "Bank", while "K\Bank\Old" is skipped.
    if (rest.find('\\') == std::string::npos) out.push_back(std::move(rest));
  }
  return out;
}

}  // namespace mb
