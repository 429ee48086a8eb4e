// Runs mirabook-cli as a separate process on a temporary data root, capturing its output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mb::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CliRunner {
 public:
  CliRunner();
  // Runs on an existing data root and configuration directory (a fixture's books).
  CliRunner(std::filesystem::path dataRoot, std::filesystem::path configDir);
  // Runs the program with the arguments (the data root and configuration directory are
  // those of this runner) and waits for it.
  CliResult Run(const std::vector<std::string>& args, const std::string& stdinText = {}) const;
  const std::filesystem::path& DataRoot() const { return dataRoot_; }
  const std::filesystem::path& ConfigDir() const { return configDir_; }
  std::filesystem::path Scratch(const std::string& name) const { return temp_ / name; }
  static std::filesystem::path Program();

 private:
  TempDir temp_;
  std::filesystem::path dataRoot_, configDir_;
};

}  // namespace mb::test
