// Error types. Programming errors and store failures are exceptions; refusals the user can
// cause go through Prompts and return false instead.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace mb {

// Any failure of the program that carries a message for the user or the error window.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A silent abort: unwinds an operation that has already told the user why (or needs no
// message), like a handler that refuses a post after asking a question.
class AbortError : public Error {
 public:
  AbortError() : Error("Operation aborted") {}
};

// The text "Error %s raised in %s" that wraps an error caught in a named place.
std::string WrappedErrorText(std::string_view message, std::string_view where);

// Rethrows the current exception as an Error with the wrapper text. Use inside a catch.
[[noreturn]] void RethrowWrapped(const std::exception& e, std::string_view where);

}  // namespace mb
