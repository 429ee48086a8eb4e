// Tar layout: each file is a 512-byte header followed by its bytes padded to a multiple of
// 512; two zero blocks end the archive. Sizes are octal in the header, so a single file is
// limited to 8 GiB - 1, which is refused with a clear message rather than written wrong.
#include "maintenance/tar_archive.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "core/format.h"

namespace mb::maintenance {

namespace {

constexpr size_t kBlock = 512;
// Eleven octal 7s, the most that fits in the 12-byte size field beside its NUL.
constexpr uint64_t kMaxSize = 077777777777ULL;

// Incremental SHA-256 through libsodium; Hex finalises the state, so each object yields one
// digest.
class Sha256 {
 public:
  Sha256() {
    if (sodium_init() < 0) throw ArchiveError("The hashing library cannot start.");
    crypto_hash_sha256_init(&state_);
  }
  void Add(const char* data, size_t size) {
    crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(data), size);
  }
  std::string Hex() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state_, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    return out;
  }

 private:
  crypto_hash_sha256_state state_;
};

// Zero-pads to width - 1 digits, so width 8 with 0644 gives "0000644" and a NUL. A larger value
// would be cut short; Header keeps the size within kMaxSize for this reason.
void PutOctal(char* field, size_t width, uint64_t value) {
  // width - 1 digits and a terminating NUL.
  std::string digits =
      Sprintf("%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
  std::memcpy(field, digits.data(), width - 1);
  field[width - 1] = '\0';
}

// Accepts leading spaces, then octal digits, then only spaces or NULs. "0000644" parses to 420.
// Fails with no digit at all or when the value would overflow.
bool ParseOctal(const char* field, size_t width, uint64_t& value) {
  value = 0;
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool any = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    // Tested before multiplying, so value * 8 can never wrap.
    if (value > (UINT64_MAX >> 3)) return false;
    value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    any = true;
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return false;
  return any;
}

// Per ustar the eight checksum bytes count as spaces. The writer sums before filling them and the
// reader sums with them filled, and both get the same total.
uint64_t HeaderChecksum(const std::array<char, kBlock>& h) {
  uint64_t sum = 0;
  for (size_t i = 0; i < kBlock; ++i)
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
  return sum;
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
  Sha256 h;
  h.Add(data.data(), data.size());
  return h.Hex();
}

bool SafeArchiveName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name.front() == '/') return false;
  size_t start = 0;
  // Using <= also checks the part after the last slash, so "a/" is refused for its empty tail, and
  // "company/../x" for its ".." part.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  for (char c : name)
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

TarWriter::TarWriter(std::filesystem::path target) : target_(std::move(target)) {
  std::random_device rd;
  temp_ = target_;
  // A random suffix keeps two backups to the same target from sharing a temporary file.
  temp_ += Sprintf(".part%08x", rd());
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) throw ArchiveError(Sprintf("Cannot write the backup file %s", target_.string()));
}

TarWriter::~TarWriter() {
  // After Finish the temporary file has become the target, so nothing is removed.
  if (finished_) return;
  out_.close();
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

void TarWriter::Header(const std::string& name, uint64_t size) {
  // The same name rule as the reader, so the writer cannot make an archive that the reader
  // refuses.
  if (!SafeArchiveName(name)) throw ArchiveError(Sprintf("Cannot archive the file name %s", name));
  if (size > kMaxSize)
    throw ArchiveError(Sprintf("The file %s is too large for the backup format", name));
  std::array<char, kBlock> h{};
  // The name is copied without a NUL. The zeroed block ends shorter names, and a 100-byte name
  // fills the field exactly.
  std::memcpy(h.data(), name.data(), name.size());
  PutOctal(&h[100], 8, 0644);
  PutOctal(&h[108], 8, 0);
  PutOctal(&h[116], 8, 0);
  PutOctal(&h[124], 12, size);
  PutOctal(&h[136], 12, 0);
  // Typeflag '0' marks a regular file; the magic "ustar" with its NUL and version "00" follow.
  h[156] = '0';
  std::memcpy(&h[257], "ustar", 6);
  h[263] = '0';
  h[264] = '0';
  // Six octal digits, then NUL and space, as ustar lays out the checksum field.
  const std::string sum = Sprintf("%06llo", static_cast<unsigned long long>(HeaderChecksum(h)));
  std::memcpy(&h[148], sum.data(), 6);
  h[154] = '\0';
  h[155] = ' ';
  out_.write(h.data(), kBlock);
}

void TarWriter::Pad(uint64_t size) {
  static const char kZeros[kBlock] = {};
  // Pads up to the next 512 boundary: a size of 1000 gets 24 zero bytes and 1024 gets none.
  if (size % kBlock) out_.write(kZeros, static_cast<std::streamsize>(kBlock - size % kBlock));
}

ArchivedFile TarWriter::AddFile(const std::string& name, const std::filesystem::path& source) {
  std::ifstream in(source, std::ios::binary);
  if (!in) throw ArchiveError(Sprintf("Cannot read %s", source.string()));
  // The size is fixed in the header before reading. A file that shrinks meanwhile gives a short
  // read and throws, and bytes added later are not copied.
  const uint64_t size = std::filesystem::file_size(source);
  Header(name, size);
  Sha256 hash;
  std::vector<char> buffer(1 << 16);
  uint64_t left = size;
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    in.read(buffer.data(), static_cast<std::streamsize>(want));
    if (static_cast<size_t>(in.gcount()) != want)
      throw ArchiveError(Sprintf("%s changed while it was being backed up", source.string()));
    hash.Add(buffer.data(), want);
    out_.write(buffer.data(), static_cast<std::streamsize>(want));
    left -= want;
  }
  Pad(size);
  // Write errors stick to the stream, so one check after the whole entry catches any of them.
  if (!out_) throw ArchiveError(Sprintf("Cannot write the backup file %s", target_.string()));
  return {name, size, hash.Hex()};
}

ArchivedFile TarWriter::AddText(const std::string& name, std::string_view text) {
  Header(name, text.size());
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  Pad(text.size());
  if (!out_) throw ArchiveError(Sprintf("Cannot write the backup file %s", target_.string()));
  return {name, text.size(), Sha256Hex(text)};
}

void TarWriter::Finish() {
  static const char kZeros[2 * kBlock] = {};
  // Two zero blocks end the archive. Flushing before the check surfaces write errors that are
  // still buffered.
  out_.write(kZeros, sizeof kZeros);
  out_.flush();
  if (!out_) throw ArchiveError(Sprintf("Cannot write the backup file %s", target_.string()));
  out_.close();
  std::error_code ec;
  // The archive appears under the real name only here, replacing any old file.
  std::filesystem::rename(temp_, target_, ec);
  if (ec)
    throw ArchiveError(
        Sprintf("Cannot write the backup file %s: %s", target_.string(), ec.message()));
  // Set only after the rename succeeds, so any earlier throw leaves the destructor to delete the
  // temporary file.
  finished_ = true;
}

void ReadTar(const std::filesystem::path& archive,
             const std::function<EntrySink(const std::string& name, uint64_t size)>& open,
             const std::function<void(const ArchivedFile&)>& done) {
  std::ifstream in(archive, std::ios::binary);
  if (!in) throw ArchiveError(Sprintf("Cannot read the backup file %s", archive.string()));
  const auto bad = [&](const std::string& why) {
    return ArchiveError(Sprintf("%s is not a usable backup: %s", archive.string(), why));
  };
  std::vector<char> buffer(1 << 16);
  while (true) {
    std::array<char, kBlock> h{};
    in.read(h.data(), kBlock);
    if (in.gcount() != static_cast<std::streamsize>(kBlock)) throw bad("it ends too early");
    // The first all-zero block ends reading, and the second is not read.
    if (std::all_of(h.begin(), h.end(), [](char c) { return c == 0; })) return;
    uint64_t stored = 0, size = 0;
    // The checksum is verified before any other field is trusted.
    if (!ParseOctal(&h[148], 8, stored) || stored != HeaderChecksum(h))
      throw bad("a file header is damaged");
    if (std::memcmp(&h[257], "ustar", 5) != 0) throw bad("it is not in the expected format");
    // Only regular files pass: '0', or NUL as older writers set it.
    if (h[156] != '0' && h[156] != '\0') throw bad("it holds something other than files");
    // Byte 345 starts the ustar prefix field; any content there would extend the name beyond 100
    // bytes.
    if (h[345] != '\0') throw bad("it holds a file name that is too long");
    // A 100-byte name fills its field with no NUL, so strnlen bounds it.
    const std::string name(h.data(), strnlen(h.data(), 100));
    if (!SafeArchiveName(name)) throw bad(Sprintf("the file name %s is not allowed", name));
    if (!ParseOctal(&h[124], 12, size)) throw bad("a file size is damaged");
    // Called before the data, so the caller can refuse by throwing. An empty sink skips the bytes,
    // yet the hash still covers them.
    EntrySink sink = open(name, size);
    Sha256 hash;
    uint64_t left = size;
    while (left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
      in.read(buffer.data(), static_cast<std::streamsize>(want));
      if (static_cast<size_t>(in.gcount()) != want) throw bad("it ends too early");
      hash.Add(buffer.data(), want);
      if (sink) sink(buffer.data(), want);
      left -= want;
    }
    if (size % kBlock) {
      // Reads and discards the entry's padding, so the next read starts on a header.
      in.read(buffer.data(), static_cast<std::streamsize>(kBlock - size % kBlock));
      if (!in) throw bad("it ends too early");
    }
    done({name, size, hash.Hex()});
  }
}

}  // namespace mb::maintenance
