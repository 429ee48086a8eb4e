// Reading a password: typed on the terminal without echo, or from a file for scripts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mb::cli {

// A secret typed on the terminal without echo; nullopt when stdin is not a terminal.
std::optional<std::string> ReadSecretFromTerminal(const std::string& prompt);
// The first line of a password file (without its line end). Throws Error when unreadable.
std::string ReadPasswordFile(const std::filesystem::path& file);

}  // namespace mb::cli
