#include "company/company_template.h"

#include <fstream>

#include "core/errors.h"
#include "core/format.h"
#include "store/database.h"
#include "store/schema.h"

namespace mb::company {

namespace {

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

void CreateCompanyFromTemplate(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec || !std::filesystem::is_directory(directory))
    throw Error(Sprintf("Cannot create the company directory %s", directory.string()));
  store::Database db;
  db.Open(directory, store::kBooksFile);
  store::WriteScope w(db);
  for (const store::TableDef* t : schema::NewCompanyTables()) db.CreateTableIfNeeded(*t);
  if (db.ScalarValue("SELECT COUNT(*) FROM \"qxVTerms_V1\"").AsInteger() == 0) {
    for (const auto& t : kTerms)
      db.Execute("INSERT INTO \"qxVTerms_V1\" (\"Pkey_ID\", \"TermType\", \"DaysToNet\") "
                 "VALUES (:id, :type, :days)",
                 {{"id", Value(t.id)}, {"type", Value(t.type)}, {"days", Value(t.days)}});
  }
  if (db.ScalarValue("SELECT COUNT(*) FROM \"qxV1099_v1\"").AsInteger() == 0) {
    for (const auto& b : k1099Boxes)
      db.Execute("INSERT INTO \"qxV1099_v1\" (\"BoxDesc\", \"Pkey_ID\") VALUES (:desc, :id)",
                 {{"desc", Value(b.desc)}, {"id", Value(b.id)}});
  }
  w.Commit();
  // The version file exists from the start, so upgrade steps can record themselves.
  const auto vcf = directory / "qxavc.vcf";
  if (!std::filesystem::exists(vcf)) {
    std::ofstream out(vcf);
    out << "[Versions]\n";
    if (!out) throw Error(Sprintf("Cannot write %s", vcf.string()));
  }
}

}  // namespace mb::company
