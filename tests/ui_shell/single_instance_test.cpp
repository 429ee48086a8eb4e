// The real program started twice: the second start hands over to the first and ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace mb::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts mirabook offscreen with its own settings, data and temporary directories; its
// stderr goes to `errFile`.
pid_t StartProgram(const TempDir& dir, const fs::path& errFile) {
  const std::string program = (fs::path(MIRABOOK_BINARY_DIR) / "app" / "mirabook").string();
  const std::string dataRoot = (dir / "data").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MIRABOOK_CONFIG_DIR", (dir / "config").c_str(), 1);
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("MIRABOOK_DATA_ROOT");
    ::execl(program.c_str(), program.c_str(), "--data-root", dataRoot.c_str(), nullptr);
    ::_exit(127);
  }
  return pid;
}

// The per-user private folder under the temporary directory.
fs::path SessionFolder(const TempDir& dir) {
  return dir / "tmp" / ("qxaTmpSessionFolder-" + std::to_string(::geteuid()));
}

// Waits (polling another process, never a window) until done() or the deadline.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndEnds) {
  TempDir dir;
  fs::create_directories(dir / "tmp");
  // The first copy waits at its first-administrator dialog, listening for later starts.
  const pid_t first = StartProgram(dir, dir / "first.err");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "config" / "mirabook.socket"); }))
      << Slurp(dir / "first.err");

  const pid_t second = StartProgram(dir, dir / "second.err");
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return ::waitpid(second, &status, WNOHANG) == second; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Slurp(dir / "second.err")
                .find("mirabook is already running; its window was brought to the front."),
            std::string::npos)
      << Slurp(dir / "second.err");

  // The first copy was asked to come forward and is still running.
  const fs::path log = SessionFolder(dir) / ("session-" + std::to_string(first)) / "diagnostic.log";
  EXPECT_TRUE(WaitFor([&] {
    return Slurp(log).find("Brought to the front by a second start") != std::string::npos;
  })) << Slurp(log);
  EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);
  // The second copy left no session of its own behind.
  EXPECT_FALSE(fs::exists(SessionFolder(dir) / ("session-" + std::to_string(second))));
  ::kill(first, SIGTERM);
  ::waitpid(first, &status, 0);

  // A copy that ended without cleaning up (killed) does not keep the next start away.
  const pid_t third = StartProgram(dir, dir / "third.err");
  const fs::path thirdLog =
      SessionFolder(dir) / ("session-" + std::to_string(third)) / "diagnostic.log";
  EXPECT_TRUE(WaitFor([&] { return Slurp(thirdLog).find("Started") != std::string::npos; }))
      << Slurp(dir / "third.err");
  EXPECT_EQ(::waitpid(third, &status, WNOHANG), 0);
  ::kill(third, SIGTERM);
  ::waitpid(third, &status, 0);
}

}  // namespace
}  // namespace mb::test
