// The rule of the debug SQL window: it runs one SELECT statement and nothing else (the
// window also runs it on a read-only connection).
#pragma once

#include <string>
#include <string_view>

namespace mb::shell {

// Returns "" when the text is a single SELECT statement (a WITH clause before the SELECT
// is allowed; one trailing ';' is dropped into `statement`), else the reason it is
// refused.
std::string CheckSelectOnly(std::string_view sql, std::string* statement = nullptr);

}  // namespace mb::shell
