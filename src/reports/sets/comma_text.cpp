/*
 * Reads and writes comma texts. JoinCommaText quotes only the items that need it, SplitCommaText
 * reverses that, and PairValue looks up name=value items in a split list.
 */
#include "reports/sets/comma_text.h"

#include "core/errors.h"
#include "core/format.h"

namespace mb::reports::sets {

namespace {

// Blanks force quotes because SplitCommaText trims unquoted items. So {"a b", "c"} joins to "a
// b",c and keeps its inner blank.
bool NeedsQuotes(std::string_view item) {
  if (item.empty()) return true;
  for (char c : item)
    if (c == ',' || c == '"' || c == ' ' || static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

}  // namespace

std::string JoinCommaText(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    const std::string& item = items[i];
    if (!NeedsQuotes(item)) {
      out += item;
      continue;
    }
    out += '"';
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Blanks before each item are skipped and unquoted items are trimmed. A quoted item reads "" as
// one quote and keeps whatever follows its closing quote up to the comma. A trailing comma adds a
// final empty item, and an all-blank text gives no items. For example, ` a , "b""c"x ,` gives a,
// b"cx followed by a blank, and "".
std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i >= n) return items;
  while (true) {
    std::string item;
    if (i < n && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        item += text[i++];
      }
      if (!closed) throw Error("Unterminated quote in comma text");
      // Anything up to the next comma belongs to the item too.
      while (i < n && text[i] != ',') item += text[i++];
    } else {
      while (i < n && text[i] != ',') item += text[i++];
      item = Trim(item);
    }
    items.push_back(std::move(item));
    if (i >= n) break;
    ++i;  // the comma
    skipBlanks();
    if (i >= n) {
      items.emplace_back();
      break;
    }
  }
  return items;
}

// Items without '=' are skipped. The name is trimmed before comparing but the value is returned
// untrimmed, and the first match wins.
std::optional<std::string> PairValue(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    if (EqualsNoCase(Trim(std::string_view(item).substr(0, eq)), name)) return item.substr(eq + 1);
  }
  return std::nullopt;
}

}  // namespace mb::reports::sets
