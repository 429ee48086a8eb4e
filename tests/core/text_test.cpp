/*
 * Tests the UTF-8 helpers: length and prefix counted in code points, strict validity checking, and
 * CheckText. CheckText returns an empty optional for acceptable text, or a message naming the
 * field when the text is malformed, holds control characters, or is over its character limit.
 */
#include <gtest/gtest.h>

#include "core/text.h"

namespace mb {
namespace {

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("\xC3\xA9t\xC3\xA9"), 3u);  // été
  EXPECT_EQ(Utf8Left("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
  // Asking for more characters than the text has returns the whole text.
  EXPECT_EQ(Utf8Left("ab", 5), "ab");
}

// Each rejected case covers one class of malformed input: a stray continuation byte, a truncated
// sequence, an overlong encoding, a surrogate, a code point past the Unicode range, and a byte
// that never appears in UTF-8.
TEST(Text, RejectsMalformedUtf8) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xE2\x82\xAC", true},       // euro sign
      {"\xF0\x9F\x98\x80", true},   // emoji
      {"\x80", false},              // lone continuation byte
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong '/'
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Text, CheckTextNamesTheField) {
  EXPECT_FALSE(CheckText("Reference", "1001", 16));
  // Sixteen 0x80 bytes are malformed, so the UTF-8 message is the one reported. The next case
  // builds the string with an explicit length of 5 so the embedded NUL is kept rather than ending
  // the literal.
  EXPECT_EQ(CheckText("Reference", std::string(16, '\x80'), 16).value_or(""),
            "Reference is not valid text (UTF-8 expected).");
  EXPECT_EQ(CheckText("Reference",
                      std::string("10\0"
                                  "01",
                                  5),
                      16)
                .value_or(""),
            "Reference may not contain control characters.");
  EXPECT_EQ(CheckText("Name", "Two\nLines").value_or(""),
            "Name may not contain control characters.");
  // The memo kind accepts newline and tab, while the plain check rejects a newline even with no
  // limit given.
  EXPECT_FALSE(CheckText("Memo", "Two\nLines\tand a tab", 0, TextKind::kMemo));
  EXPECT_FALSE(CheckText("Name", std::string(30, 'x'), 30));
  // 16 characters of two bytes each fit a 30-character field.
  std::string accents;
  for (int i = 0; i < 16; ++i) accents += "\xC3\xA9";
  // The limit counts characters, not bytes: 16 two-byte characters are 32 bytes and still fit a
  // 30-character field.
  EXPECT_FALSE(CheckText("Name", accents, 30));
  EXPECT_EQ(CheckText("Name", std::string(31, 'x'), 30).value_or(""),
            "Name can have at most 30 characters.");
}

}  // namespace
}  // namespace mb
