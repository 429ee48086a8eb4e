/*
 * Makes a uniquely named directory under the system temporary path and removes it recursively on
 * destruction, ignoring errors.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <string>

#include "core/errors.h"

namespace mb::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mirabook-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place.
  if (!::mkdtemp(pattern.data())) throw Error("Cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace mb::test
