// Comma texts: a list of items on one line, separated by commas. An item that is empty or
// holds a comma, a double quote, a blank or a control character is written in double
// quotes with its quotes doubled; reading accepts both forms. Report sets keep their
// groupings in this form, each item itself a comma text of name=value pairs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb::reports::sets {

std::string JoinCommaText(const std::vector<std::string>& items);
// Throws mb::Error "Unterminated quote in comma text" for a quote that never closes.
std::vector<std::string> SplitCommaText(std::string_view text);

// The value of the first "name=value" item whose name matches (case ignored).
std::optional<std::string> PairValue(const std::vector<std::string>& items, std::string_view name);

}  // namespace mb::reports::sets
