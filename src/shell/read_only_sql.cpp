/*
 * Checks debug SQL text with a single character scan instead of a parser. The scan collects the
 * first bare word in upper case, skips quoted text and comments, and notes where a ';' ends the
 * statement.
 */
#include "shell/read_only_sql.h"

#include <cctype>

#include "core/format.h"

namespace mb::shell {

std::string CheckSelectOnly(std::string_view sql, std::string* statement) {
  // Walk the text once, skipping quoted names, strings and comments, to find the first
  // word and any ';' that would start another statement.
  std::string firstWord;
  bool inWord = false, wordDone = false;
  size_t end = sql.size();
  bool sawSemicolon = false;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // After a ';' only whitespace and '--' comments may follow; anything else, a block comment
    // included, counts as a second statement.
    if (sawSemicolon) {
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
        while (i < sql.size() && sql[i] != '\n') ++i;
        continue;
      }
      return "Enter one statement at a time.";
    }
    // A quoted name or string is skipped to its closing character and ends a first word already
    // begun, so "SELECT'x'" still gives the word SELECT.
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < sql.size() && sql[i] != close; ++i) {
      }
      if (i >= sql.size()) return "A quoted text or name is not closed.";
      wordDone = wordDone || inWord || !firstWord.empty();
      inWord = false;
      continue;
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
      wordDone = wordDone || !firstWord.empty();
      inWord = false;
      continue;
    }
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t close = sql.find("*/", i + 2);
      if (close == std::string_view::npos) return "A comment is not closed.";
      i = close + 1;
      wordDone = wordDone || !firstWord.empty();
      inWord = false;
      continue;
    }
    if (c == ';') {
      sawSemicolon = true;
      end = i;
      continue;
    }
    // Letters join the first word until something else follows it; a non-space character before
    // any letter, such as '(' or a digit, refuses the text at once.
    if (!wordDone && std::isalpha(static_cast<unsigned char>(c))) {
      firstWord += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      inWord = true;
    } else if (inWord || !firstWord.empty()) {
      wordDone = true;
      inWord = false;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      return "Only SELECT statements can be run here.";
    }
  }
  if (firstWord.empty()) return "Enter a SELECT statement.";
  if (firstWord != "SELECT" && firstWord != "WITH")
    return "Only SELECT statements can be run here.";
  // end is the position of the first ';', or the text's length when there is none, so the trailing
  // ';' is left out of the statement.
  if (statement) *statement = Trim(sql.substr(0, end));
  return {};
}

}  // namespace mb::shell
