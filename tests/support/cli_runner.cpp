/*
 * Runs the command-line program as a child process and returns its exit code and captured output.
 * Run writes the given input to a scratch file and forks. The child redirects input, output and
 * error to scratch files, then replaces itself with the program. The parent waits, then reads the
 * two output files back.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/errors.h"

namespace mb::test {

namespace {

// A file that cannot be read gives an empty string.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// temp_ is declared before both paths, so the directory exists when they are formed inside it.
CliRunner::CliRunner() : dataRoot_(temp_ / "qxadata"), configDir_(temp_ / "config") {}

CliRunner::CliRunner(std::filesystem::path dataRoot, std::filesystem::path configDir)
    : dataRoot_(std::move(dataRoot)), configDir_(std::move(configDir)) {}

std::filesystem::path CliRunner::Program() {
  return std::filesystem::path(MIRABOOK_BINARY_DIR) / "cli" / "mirabook-cli";
}

CliResult CliRunner::Run(const std::vector<std::string>& args, const std::string& stdinText) const {
  const auto outPath = temp_ / "stdout.txt", errPath = temp_ / "stderr.txt", inPath = temp_ / "stdin.txt";
  { std::ofstream(inPath, std::ios::binary) << stdinText; }
  // --data-root always comes first, ahead of the caller's arguments.
  std::vector<std::string> full{Program().string(), "--data-root", dataRoot_.string()};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw Error("fork failed");
  if (pid == 0) {
    // The child points the program at this runner's configuration directory and drops any
    // inherited data root, so only the explicit --data-root applies; a failed execv exits with
    // 127.
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("MIRABOOK_CONFIG_DIR", configDir_.c_str(), 1);
    ::unsetenv("MIRABOOK_DATA_ROOT");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  CliResult r;
  // A death by signal is reported the shell's way: signal 9 gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

}  // namespace mb::test
