// A plain tar archive (POSIX ustar) of regular files, written and read as a stream, with the
// SHA-256 of every file computed on the way. The backup of a company is one such file.
//
// The writer builds the archive under a temporary name next to the target and moves it into
// place only when Finish() succeeds, so a failed backup never leaves a partial archive behind
// under the real name. The reader accepts only what the writer makes: regular files with
// relative names free of "..", each once; anything else is refused with ArchiveError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace mb::maintenance {

class ArchiveError : public Error {
 public:
  using Error::Error;
};

// Lower-case hex SHA-256 of a text.
std::string Sha256Hex(std::string_view data);

struct ArchivedFile {
  std::string name;
  uint64_t size = 0;
  std::string sha256;  // lower-case hex
};

class TarWriter {
 public:
  explicit TarWriter(std::filesystem::path target);
  // Without Finish() the temporary file is removed.
  ~TarWriter();
  TarWriter(const TarWriter&) = delete;
  TarWriter& operator=(const TarWriter&) = delete;

  ArchivedFile AddFile(const std::string& name, const std::filesystem::path& source);
  ArchivedFile AddText(const std::string& name, std::string_view text);
  void Finish();

 private:
  void Header(const std::string& name, uint64_t size);
  void Pad(uint64_t size);

  std::filesystem::path target_, temp_;
  std::ofstream out_;
  bool finished_ = false;
};

// Reads every entry of an archive. `open` is called with each entry's name and size and
// returns where its bytes go (an empty function skips them); `done` is told the entry with
// its SHA-256. Throws ArchiveError on anything malformed or truncated.
using EntrySink = std::function<void(const char* data, size_t size)>;
void ReadTar(const std::filesystem::path& archive,
             const std::function<EntrySink(const std::string& name, uint64_t size)>& open,
             const std::function<void(const ArchivedFile&)>& done);

// A name the reader accepts: relative, '/'-separated, no empty, "." or ".." part, no
// backslash or control character, at most 100 bytes.
bool SafeArchiveName(std::string_view name);

}  // namespace mb::maintenance
