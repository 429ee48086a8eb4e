// Rows a command prints, in the format the user asked for.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace mb::cli {

enum class Format { Text, Csv, Json };
Format ParseFormat(const std::string& text);

// Rows printed as aligned text, CSV or JSON.
class Output {
 public:
  explicit Output(std::vector<std::string> columns) : columns_(std::move(columns)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void Print(Format format, std::FILE* out = stdout) const;

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace mb::cli
