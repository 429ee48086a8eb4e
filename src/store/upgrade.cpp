#include "store/upgrade.h"

#include "core/date.h"
#include "core/format.h"
#include "store/schema.h"
#include "store/table.h"

namespace mb::store {

namespace {

void Record(UpgradeContext& ctx, std::string_view step) {
  schema::CreateTableIfNeeded(&ctx.company, schema::kUpgradeLog);
  ctx.company.Execute(
      "INSERT OR REPLACE INTO \"qxUpgradeLog\" (\"Step\", \"Version\", \"Applied\") "
      "VALUES (:step, :version, :applied)",
      {{"step", Value(std::string(step))},
       {"version", Value(ctx.programVersion)},
       {"applied", Value(DateTime::Now())}});
}

// Widens a text field in place when it is narrower than the books now need.
void Widen(UpgradeContext& ctx, std::string_view table, std::string_view field, int width,
           std::string_view step) {
  if (!ctx.company.TableExists(table)) return;
  const TableDef current = ctx.company.Describe(table);
  const FieldDef* f = current.FindField(field);
  if (!f || f->type != FieldType::Text || EffectiveWidth(*f) >= width) return;
  TableDef wider = current;
  for (auto& fd : wider.fields)
    if (EqualsNoCase(fd.name, field)) fd.size = width;
  // The exclusive hold is one transaction: the rebuilt table and its record land together.
  Table t(ctx.company, table);
  t.OpenExclusive();
  t.Restructure(wider);
  Record(ctx, step);
  t.Close();
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
  auto next = [](std::string_view& s) {
    long v = 0;
    size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    s.remove_prefix(i);
    if (!s.empty() && s.front() == '.') s.remove_prefix(1);
    return v;
  };
  while (!a.empty() || !b.empty()) {
    const long x = next(a), y = next(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool UpgradeApplied(Database& company, std::string_view step) {
  if (!company.TableExists(schema::kUpgradeLog)) return false;
  return !company
              .ScalarValue("SELECT 1 FROM \"qxUpgradeLog\" WHERE \"Step\" = :step",
                           {{"step", Value(std::string(step))}})
              .IsEmpty();
}

void RunSchemaUpgrades(UpgradeContext& ctx) {
  // Restructuring closes the tables it rebuilds; nothing is open this early.
  Widen(ctx, schema::kJournal, "Description", 50, "Widen qxJournal_V1.Description");
  Widen(ctx, schema::kName, "Name", 100, "Widen qxName_V1.Name");
  Widen(ctx, schema::kCoa, "Account Name", 125, "Widen qxCOAInfo_V1.Account Name");

  if (ctx.company.TableExists(schema::kName) &&
      !ctx.company.FieldExists(schema::kName, "DefaultAccount")) {
    Table t(ctx.company, schema::kName);
    t.OpenExclusive();
    Record(ctx, "Add qxName_V1.DefaultAccount");
    // Adding the field closes the table, which ends the exclusive hold and commits.
    ctx.company.AddField(schema::kName, FieldDef{"DefaultAccount", FieldType::Integer});
    t.Close();
  }

  if (ctx.company.TableExists(schema::kCoa) &&
      !ctx.company.IndexExists(schema::kCoa, "AccountNumberIdx")) {
    try {
      WriteScope w(ctx.company);
      ctx.company.AddIndex(schema::kCoa,
                           IndexDef{"AccountNumberIdx", {"AccountNumber"}, false, true, true});
      Record(ctx, "Add qxCOAInfo_V1.AccountNumberIdx");
      w.Commit();
    } catch (const Error& e) {
      throw Error(Sprintf("Error raised in ConditionalIndexAdd on Index %s for Table %s\r\n%s",
                          "AccountNumberIdx", std::string(schema::kCoa), e.what()));
    }
  }
  // Books made when the journal's class index held the class alone get the wider one.
  if (ctx.company.TableExists(schema::kJournal)) {
    const TableDef& want = *schema::FindTable(schema::kJournal);
    const IndexDef* wide = want.FindIndex(schema::kJournalClassIdx);
    const TableDef stored = ctx.company.Describe(schema::kJournal);
    const IndexDef* have = stored.FindIndex(schema::kJournalClassIdx);
    if (wide && (!have || have->fields.size() < wide->fields.size())) {
      WriteScope w(ctx.company);
      if (have)
        ctx.company.Execute("DROP INDEX \"" + std::string(schema::kJournal) + "$" +
                            std::string(schema::kJournalClassIdx) + "\"");
      ctx.company.ForgetDefinitions();
      ctx.company.AddIndex(schema::kJournal, *wide);
      Record(ctx, "Widen qxJournal_V1 class index");
      w.Commit();
    }
  }
}

void RunBooksCloseUpgrade(UpgradeContext& ctx) {
  const std::string recorded = ctx.versionFile.ReadString("Versions", "BooksClose");
  if (CompareVersions(recorded, "1.0.1.314") >= 0) return;
  if (ctx.system.TableExists(schema::kSysInfo) &&
      !ctx.system.FieldExists(schema::kSysInfo, "DateLastBooksClosed")) {
    ctx.system.Execute("ALTER TABLE qxSysInfo\nADD DateLastBooksClosed TIMESTAMP");
    ctx.system.ForgetDefinitions();
    Record(ctx, "Add qxSysInfo.DateLastBooksClosed");
    ctx.prompts.Information("Your files have been upgraded successfully.");
  }
  ctx.versionFile.WriteString("Versions", "BooksClose", ctx.programVersion);
}

}  // namespace mb::store
