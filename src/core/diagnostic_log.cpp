/*
 * Implements FileLog: the file is opened for appending once at construction, and each written line
 * gets a time stamp under a mutex.
 */
#include "core/diagnostic_log.h"

#include "core/date.h"

namespace mb {

FileLog::FileLog(const std::filesystem::path& file) : path_(file) {
  file_ = std::fopen(file.c_str(), "a");
}

FileLog::~FileLog() {
  if (file_) std::fclose(file_);
}

void FileLog::Write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  const std::string stamp = DateTime::Now().ToIso();
  std::fprintf(file_, "%s %.*s\n", stamp.c_str(), static_cast<int>(line.size()), line.data());
  // Flushing hands each line to the system at once, so a later crash loses no buffered lines.
  std::fflush(file_);
}

}  // namespace mb
