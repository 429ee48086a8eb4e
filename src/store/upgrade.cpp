#include "store/upgrade.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Runs one step when it is needed. The test runs first without any lock, so opening books
// that are up to date never waits for a writer; when the step is needed it runs again under
// the lock, since another program may have applied the step meanwhile. The change and its
// record commit together, or neither is kept.
template <typename Scope, typename Needed, typename Apply>
void RunStep(UpgradeContext& ctx, std::string_view step, Needed needed, Apply apply) {
  if (!needed()) return;
  Scope scope(ctx.company);
  ctx.company.ForgetDefinitions();
  if (!needed()) return;
  apply();
  Record(ctx, step);
  scope.Commit();
}

// Widens a text field in place when it is narrower than the books now need.
void Widen(UpgradeContext& ctx, std::string_view table, std::string_view field, int width,
           std::string_view step) {
  const auto narrow = [&] {
    if (!ctx.company.TableExists(table)) return false;
    const FieldDef* f = ctx.company.Describe(table).FindField(field);
    return f && f->type == FieldType::Text && EffectiveWidth(*f) < width;
  };
  RunStep<ExclusiveScope>(ctx, step, narrow, [&] {
    TableDef wider = ctx.company.Describe(table);
    for (auto& fd : wider.fields)
      if (EqualsNoCase(fd.name, field)) fd.size = width;
    Table t(ctx.company, table);
    t.OpenExclusive();
    t.Restructure(wider);
    t.Close();
  });
}

// Replaces a journal index stored with fewer fields than the books now define (or missing)
// by the current definition. The index name stays; only its trailing fields change.
void WidenJournalIndex(UpgradeContext& ctx, std::string_view name, std::string_view step) {
  const IndexDef* wide = schema::FindTable(schema::kJournal)->FindIndex(name);
  const auto stored = [&]() -> std::optional<IndexDef> {
    const TableDef def = ctx.company.Describe(schema::kJournal);
    const IndexDef* have = def.FindIndex(name);
    return have ? std::optional<IndexDef>(*have) : std::nullopt;
  };
  RunStep<WriteScope>(
      ctx, step,
      [&] {
        if (!wide || !ctx.company.TableExists(schema::kJournal)) return false;
        const auto have = stored();
        return !have || have->fields.size() < wide->fields.size();
      },
      [&] {
        if (stored())
          ctx.company.Execute("DROP INDEX \"" + std::string(schema::kJournal) + "$" +
                              std::string(name) + "\"");
        ctx.company.ForgetDefinitions();
        ctx.company.AddIndex(schema::kJournal, *wide);
      });
}

// Brings the journal's built indexes to the books' set: an index the books no longer build
// is dropped, one missing or stored with other fields is made anew.
void JournalIndexSet(UpgradeContext& ctx) {
  const TableDef& want = *schema::FindTable(schema::kJournal);
  const auto sameFields = [](const IndexDef& a, const IndexDef& b) {
    if (a.fields.size() != b.fields.size() || a.caseInsensitive != b.caseInsensitive) return false;
    for (size_t i = 0; i < a.fields.size(); ++i)
      if (!EqualsNoCase(a.fields[i], b.fields[i])) return false;
    return true;
  };
  // What to drop and what to build, by index name.
  const auto plan = [&] {
    std::pair<std::vector<std::string>, std::vector<const IndexDef*>> out;
    if (!ctx.company.TableExists(schema::kJournal)) return out;
    const TableDef have = ctx.company.Describe(schema::kJournal);
    for (const auto& idx : have.indexes) {
      if (idx.primary) continue;
      const IndexDef* w = want.FindIndex(idx.name);
      if (!w || w->orderOnly || !sameFields(idx, *w)) out.first.push_back(idx.name);
    }
    for (const auto& w : want.indexes) {
      if (w.primary || w.orderOnly) continue;
      const IndexDef* h = have.FindIndex(w.name);
      if (!h || !sameFields(*h, w)) out.second.push_back(&w);
    }
    return out;
  };
  RunStep<WriteScope>(
      ctx, "Journal index set",
      [&] {
        const auto p = plan();
        return !p.first.empty() || !p.second.empty();
      },
      [&] {
        const auto [drop, build] = plan();
        for (const auto& name : drop)
          ctx.company.Execute("DROP INDEX \"" + std::string(schema::kJournal) + "$" + name + "\"");
        ctx.company.ForgetDefinitions();
        for (const IndexDef* idx : build) ctx.company.AddIndex(schema::kJournal, *idx);
      });
}

// The account that stands for checks still to be printed: its rows post nothing.
constexpr int64_t kToBePrinted = 909999999;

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

  RunStep<ExclusiveScope>(
      ctx, "Add qxName_V1.DefaultAccount",
      [&] {
        return ctx.company.TableExists(schema::kName) &&
               !ctx.company.FieldExists(schema::kName, "DefaultAccount");
      },
      [&] {
        ctx.company.AddField(schema::kName, FieldDef{"DefaultAccount", FieldType::Integer});
      });

  try {
    RunStep<WriteScope>(
        ctx, "Add qxCOAInfo_V1.AccountNumberIdx",
        [&] {
          return ctx.company.TableExists(schema::kCoa) &&
                 !ctx.company.IndexExists(schema::kCoa, "AccountNumberIdx");
        },
        [&] {
          ctx.company.AddIndex(schema::kCoa,
                               IndexDef{"AccountNumberIdx", {"AccountNumber"}, false, true, true});
        });
  } catch (const Error& e) {
    throw Error(Sprintf("Error raised in ConditionalIndexAdd on Index %s for Table %s\r\n%s",
                        "AccountNumberIdx", std::string(schema::kCoa), e.what()));
  }

  // Books made when the journal's class index held the class alone get the wider one; books
  // made when its back-link index held the back link alone get the one that also finds the
  // class and lists the handles.
  WidenJournalIndex(ctx, schema::kJournalClassIdx, "Widen qxJournal_V1 class index");
  WidenJournalIndex(ctx, schema::kJournalBackLinkIdx, "Widen qxJournal_V1 back-link index");
  // The journal keeps only the indexes its statements search by.
  JournalIndexSet(ctx);
  // Books made before the engine kept period balances get them from their journal.
  RunStep<WriteScope>(
      ctx, "Add JournalPeriodBalance",
      [&] {
        return ctx.company.TableExists(schema::kJournal) &&
               !ctx.company.TableExists(schema::kPeriodBalance);
      },
      [&] { schema::RefillPeriodBalances(ctx.company, kToBePrinted); });
}

void RunBooksCloseUpgrade(UpgradeContext& ctx) {
  const std::string recorded = ctx.versionFile.ReadString("Versions", "BooksClose");
  if (CompareVersions(recorded, "1.0.1.314") >= 0) return;
  if (ctx.system.TableExists(schema::kSysInfo) &&
      !ctx.system.FieldExists(schema::kSysInfo, "DateLastBooksClosed")) {
    {
      // Checked again under the lock: another program may have added it meanwhile.
      WriteScope w(ctx.system);
      ctx.system.ForgetDefinitions();
      if (!ctx.system.FieldExists(schema::kSysInfo, "DateLastBooksClosed"))
        ctx.system.Execute("ALTER TABLE qxSysInfo\nADD DateLastBooksClosed TIMESTAMP");
      w.Commit();
    }
    ctx.system.ForgetDefinitions();
    // The company's log is another file; its record follows the change it records.
    WriteScope w(ctx.company);
    Record(ctx, "Add qxSysInfo.DateLastBooksClosed");
    w.Commit();
    ctx.prompts.Information("Your files have been upgraded successfully.");
  }
  ctx.versionFile.WriteString("Versions", "BooksClose", ctx.programVersion);
}

}  // namespace mb::store
