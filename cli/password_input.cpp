/*
 * Gets a password either from the terminal with echo switched off or from the first line of a
 * file. In both cases a trailing carriage return is dropped.
 */
#include "cli/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "core/errors.h"
#include "core/format.h"

namespace mb::cli {

// The prompt goes to stderr, so stdout stays the command's output. Echo is restored before the
// read's outcome is checked, so a failed read still restores it. A newline is printed because the
// user's Enter was not echoed.
std::optional<std::string> ReadSecretFromTerminal(const std::string& prompt) {
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios old{};
  const bool haveTerm = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (haveTerm) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (haveTerm) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::fprintf(stderr, "\n");
  if (!read) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Only the first line counts. An empty or unreadable file throws instead of giving an empty
// password.
std::string ReadPasswordFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line))
    throw Error(Sprintf("Cannot read the password file %s.", file.string()));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace mb::cli
