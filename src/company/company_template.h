// The empty-company template: a new company directory with every table of the books, the
// payment terms and 1099 boxes a new company starts with, and its version file.
#pragma once

#include <filesystem>
#include <string>

namespace mb::company {

// Creates the directory (and its parents) and fills it. Throws mb::Error on failure.
void CreateCompanyFromTemplate(const std::filesystem::path& directory);

}  // namespace mb::company
