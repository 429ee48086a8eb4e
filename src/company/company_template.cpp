/*
 * Builds or repairs a company directory. The books file gets every table of the new-company
 * schema, and the directory gets its version file. Fixed starting rows for payment terms and 1099
 * boxes are written only into a table this call has just created. CreateCompanyFromTemplate makes
 * the directory, opens the books and hands both to EnsureCompanyFiles.
 */
#include "company/company_template.h"

#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/settings.h"
#include "store/database.h"
#include "store/schema.h"

namespace mb::company {

namespace {

// One payment-term row: its key, its name and the days until payment is due.
struct Term {
  int id;
  const char* type;
  int days;
};
constexpr Term kTerms[] = {{1, "Due", 0},     {2, "Net 10", 10}, {3, "Net 15", 15},
                           {4, "Net 30", 30}, {5, "Net 45", 45}, {6, "Net 60", 60}};

struct Box {
  const char* id;
  const char* desc;
};
constexpr Box k1099Boxes[] = {{"1", "Rents"},
                              {"2", "Royalties"},
                              {"3", "Other income"},
                              {"4", "Federal income tax withheld"},
                              {"5", "Fishing boat proceeds"},
                              {"6", "Medical and health care payments"},
                              {"7", "Nonemployee compensation"},
                              {"8", "Substitute payments in lieu of dividends"},
                              {"10", "Crop insurance proceeds"},
                              {"11", "State income tax withheld"}};

}  // namespace

void EnsureCompanyFiles(const std::filesystem::path& directory, store::Database& db) {
  // The missing tables are found with reads only, so the write scope is taken just when something
  // must be created.
  std::vector<const store::TableDef*> missing;
  for (const store::TableDef* t : schema::NewCompanyTables())
    if (!db.TableExists(t->name)) missing.push_back(t);
  if (!missing.empty()) {
    store::WriteScope w(db);
    for (const store::TableDef* t : missing) {
      // Another program may have made it since it was looked for.
      if (!db.CreateTableIfNeeded(*t)) continue;
      // Seeding follows only a table this call created, so starting rows are never added twice to
      // a table that already had them.
      if (EqualsNoCase(t->name, schema::kTerms)) {
        for (const auto& term : kTerms)
          db.Execute(
              "INSERT INTO \"qxVTerms_V1\" (\"Pkey_ID\", \"TermType\", \"DaysToNet\") "
              "VALUES (:id, :type, :days)",
              {{"id", Value(term.id)}, {"type", Value(term.type)}, {"days", Value(term.days)}});
      } else if (EqualsNoCase(t->name, schema::k1099)) {
        for (const auto& b : k1099Boxes)
          db.Execute("INSERT INTO \"qxV1099_v1\" (\"BoxDesc\", \"Pkey_ID\") VALUES (:desc, :id)",
                     {{"desc", Value(b.desc)}, {"id", Value(b.id)}});
      }
    }
    // The new tables and their starting rows are committed together.
    w.Commit();
  }
  // The version file exists from the start, so upgrade steps can record themselves; one
  // lost to a crash is made again.
  const auto vcf = directory / "qxavc.vcf";
  std::error_code ec;
  // A failed existence check counts as missing, so the file is written in that case too.
  if (!std::filesystem::exists(vcf, ec) && !WritePrivateFile(vcf, "[Versions]\n"))
    throw Error(Sprintf("Cannot write %s", vcf.string()));
}

void CreateCompanyFromTemplate(const std::filesystem::path& directory) {
  std::error_code ec;
  CreatePrivateDirectories(directory, ec);
  // Both the error code and a final directory check are tested; either failing throws before any
  // database is opened.
  if (ec || !std::filesystem::is_directory(directory))
    throw Error(Sprintf("Cannot create the company directory %s", directory.string()));
  store::Database db;
  db.Open(directory, store::kBooksFile);
  EnsureCompanyFiles(directory, db);
}

}  // namespace mb::company
