/*
 * Works on UTF-8 by its byte patterns: it counts characters by skipping continuation bytes,
 * validates by fully decoding each sequence, and cuts text at character starts. CheckText checks
 * encoding, then control characters, then width, and reports only the first failure as a message
 * naming the field.
 */
#include "core/text.h"

#include "core/format.h"

namespace mb {

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const char32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    // Overlong forms decode below their length's minimum: C0 80 gives 0, which is under 0x80 and
    // so refused.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string Utf8Left(std::string_view text, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut falls at the lead byte of character count+1, so no multi-byte character is split;
      // a count of 0 gives "".
      if (chars == count) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

std::optional<std::string> CheckText(std::string_view field, std::string_view text, size_t width,
                                     TextKind kind) {
  if (!IsValidUtf8(text))
    return Sprintf("%s is not valid text (UTF-8 expected).", std::string(field));
  for (unsigned char c : text) {
    // This range covers NUL and DEL as well as the C0 controls.
    const bool control = c < 0x20 || c == 0x7F;
    if (!control) continue;
    if (kind == TextKind::kMemo && (c == '\n' || c == '\r' || c == '\t')) continue;
    return Sprintf("%s may not contain control characters.", std::string(field));
  }
  // Width counts characters: five "é" are 10 bytes but pass a width of 5.
  if (width > 0 && Utf8Length(text) > width)
    return Sprintf("%s can have at most %d characters.", std::string(field),
                   static_cast<int>(width));
  return std::nullopt;
}

}  // namespace mb
