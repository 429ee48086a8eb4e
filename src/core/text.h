// Checks on text that comes from outside: typed into a window, given on the command line or
// read from an import file.
//
// Every stored text field holds valid UTF-8 without NUL or control characters (a memo may
// hold line breaks and tabs), and its width is counted in characters, never in bytes. The
// checks answer with the message shown to the user, naming the field, so the window, the
// command line and the importer refuse the same text with the same words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

// Number of characters (code points) in valid UTF-8 text.
size_t Utf8Length(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The first `count` characters of valid UTF-8 text.
std::string Utf8Left(std::string_view text, size_t count);

enum class TextKind {
  kLine,  // one line: no control characters at all
  kMemo,  // several lines: line breaks (CR, LF) and tabs allowed
};

// Refusal message for `text` as the value of `field`, or nothing when it may be stored.
// `width` 0 means no width limit. Messages:
//   "<field> is not valid text (UTF-8 expected)."
//   "<field> may not contain control characters."
//   "<field> can have at most <width> characters."
std::optional<std::string> CheckText(std::string_view field, std::string_view text,
                                     size_t width = 0, TextKind kind = TextKind::kLine);

}  // namespace mb
