// The diagnostic log: long runs and handlers note what they did. Writing to it never
// changes what the program does, and a failing log is silently dropped.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace mb {

class DiagnosticLog {
 public:
  virtual ~DiagnosticLog() = default;
  virtual void Write(std::string_view line) = 0;
};

class NullLog final : public DiagnosticLog {
 public:
  void Write(std::string_view) override {}
};

// Appends time-stamped lines to a file.
class FileLog final : public DiagnosticLog {
 public:
  explicit FileLog(const std::filesystem::path& file);
  ~FileLog() override;
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;
  void Write(std::string_view line) override;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
};

// Keeps lines in memory; for tests.
class MemoryLog final : public DiagnosticLog {
 public:
  void Write(std::string_view line) override { text_ += std::string(line) + "\n"; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace mb
