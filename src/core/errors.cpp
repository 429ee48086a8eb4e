/*
 * Builds the wrapper text for an error caught in a named place and rethrows it as a plain Error,
 * so an AbortError passed in loses its type.
 */
#include "core/errors.h"

#include "core/format.h"

namespace mb {

std::string WrappedErrorText(std::string_view message, std::string_view where) {
  return Sprintf("Error %s raised in %s", std::string(message), std::string(where));
}

void RethrowWrapped(const std::exception& e, std::string_view where) {
  throw Error(WrappedErrorText(e.what(), where));
}

}  // namespace mb
