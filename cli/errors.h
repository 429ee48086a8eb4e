// The two ways a command of mirabook-cli stops early, told apart by their exit codes.
#pragma once

#include <string>

#include "core/errors.h"

namespace mb::cli {

// A wrong command line: printed with the command's usage, exit code 2.
class UsageError : public Error {
 public:
  explicit UsageError(const std::string& m) : Error(m) {}
};

// A refusal already told to the user through the prompts: exit code 1.
class Refused : public Error {
 public:
  Refused() : Error("refused") {}
};

}  // namespace mb::cli
