// The empty-company template: a new company directory with every table of the books, the
// payment terms and 1099 boxes a new company starts with, and its version file.
#pragma once

#include <filesystem>
#include <string>

#include "store/database.h"

namespace mb::company {

// Creates the directory (and its parents, private to the user) and fills it. Throws
// mb::Error on failure.
void CreateCompanyFromTemplate(const std::filesystem::path& directory);

// Gives a company directory whatever part of the template it lacks: missing tables (a
// table made here gets its starting rows) and the version file. Books that have it all are
// only read, so this never waits for another program's writer. `books` is open on the
// directory's books file.
void EnsureCompanyFiles(const std::filesystem::path& directory, store::Database& books);

}  // namespace mb::company
