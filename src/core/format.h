// printf-style formatting of the program's message patterns ("%s", "%d", "%.2f"...).
//
// Messages are written as patterns with printf conversions; Sprintf fills them with
// std::string, string literals, integers and doubles. A mismatched conversion throws.
#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>

namespace mb {

template <typename... Args>
std::string Sprintf(std::string_view pattern, const Args&... args) {
  return fmt::sprintf(pattern, args...);
}

// Trims blanks (spaces, tabs, CR, LF) at both ends.
std::string Trim(std::string_view text);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// Compares without regard to ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace mb
