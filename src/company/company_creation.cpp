#include "company/company_creation.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

#include "company/company_template.h"
#include "company/setup_rules.h"
#include "core/format.h"
#include "core/settings.h"
#include "core/text.h"
#include "store/schema.h"

namespace mb::company {

namespace {

const char* const kLevelNames[6] = {"fund",          "cost center 1", "cost center 2",
                                    "cost center 3", "object code",   "sub account"};

// A company directory being built is named with this prefix until it is complete; the
// prefix can never be a subdirectory name (letters and digits only).
constexpr std::string_view kBuildPrefix = ".building-";

// The data root's entry of that name, compared without regard to case (any kind of entry:
// a file of that name blocks the directory just as well).
bool FindEntry(const std::filesystem::path& root, const std::string& name) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root, ec))
    if (EqualsNoCase(e.path().filename().string(), name)) return true;
  return false;
}

// Directories left by a creation that was killed before its commit. Called under the
// system database's write lock, so none of them belongs to a creation still running.
void RemoveUnfinishedBuilds(const std::filesystem::path& root) {
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (const auto& e : std::filesystem::directory_iterator(root, ec))
    if (e.path().filename().string().rfind(kBuildPrefix, 0) == 0) stale.push_back(e.path());
  for (const auto& path : stale) std::filesystem::remove_all(path, ec);
}

}  // namespace

std::optional<NewCompany> CreateCompany(CompanyServices& services, const NewCompanyOptions& o,
                                        Date today) {
  Prompts& prompts = services.GetPrompts();
  auto refuse = [&](const std::string& message) -> std::optional<NewCompany> {
    prompts.Information(message);
    return std::nullopt;
  };

  const std::string name = Trim(o.name);
  if (name.empty()) return refuse("You must enter the organization's name.");
  // Every value is checked before anything is written: a refusal leaves nothing behind.
  if (auto m = CheckText("Company Name", name)) return refuse(*m);
  if (Utf8Length(name) > 45)
    return refuse("The organization's name can have at most 45 characters.");
  if (o.subDirectory)
    if (auto m = CheckText("Subdirectory", *o.subDirectory)) return refuse(*m);
  for (int level = 1; level <= 3; ++level)
    if (o.costCenterNames[level - 1])
      if (auto m = CheckText(Sprintf("Cost Center %d Name", level), *o.costCenterNames[level - 1]))
        return refuse(*m);
  // Looks up the organizations already there; a data root without a system database has
  // none, and a refused creation must not leave one behind.
  std::error_code ec;
  const bool anyBooks =
      std::filesystem::exists(services.SystemDirectory() / store::kSystemFile, ec);
  const auto taken = [&](const char* sql, const store::Params& params) {
    return anyBooks && !services.SystemDb().ScalarValue(sql, params).IsEmpty();
  };
  if (taken("SELECT 1 FROM \"qxSysInfo\" WHERE \"Company Name\" = :name", {{"name", Value(name)}}))
    return refuse("This company name has already been used!");

  std::string sub;
  if (o.subDirectory) {
    sub = ToUpper(Trim(*o.subDirectory));
    bool ok = !sub.empty() && sub.size() <= 8;
    for (char c : sub) ok = ok && std::isalnum(static_cast<unsigned char>(c));
    if (!ok) return refuse("The subdirectory name must be 1 to 8 letters or digits.");
    if (ProposeSubdirectory(sub, services.SystemDirectory()) != sub ||
        taken("SELECT 1 FROM \"qxSysInfo\" WHERE upper(\"SubDirectory\") = :sub",
              {{"sub", Value(sub)}}))
      return refuse(Sprintf("The subdirectory %s is already in use in the data folder.", sub));
  } else {
    sub = ProposeSubdirectory(name, services.SystemDirectory());
    if (sub.empty()) return refuse("The organization's name must contain a letter or a digit.");
  }

  std::array<int, 6> sizes{};
  for (int i = 0; i < 6; ++i) {
    sizes[i] = o.sizes[i].value_or(kDefaultSizes[i]);
    if (sizes[i] < kLeastSizes[i] || sizes[i] > kMaxSegmentSize)
      return refuse(Sprintf("The %s size must be between %d and %d.", kLevelNames[i],
                            kLeastSizes[i], kMaxSegmentSize));
  }
  if (sizes[3] > 0 && sizes[2] == 0)
    return refuse("Cost center 3 can only be used when cost center 2 is used.");

  std::array<std::string, 3> ccNames;
  for (int level = 1; level <= 3; ++level) {
    if (sizes[level] == 0) {
      if (o.costCenterNames[level - 1] && !o.costCenterNames[level - 1]->empty())
        return refuse(Sprintf("Cost center %d has a name but no size.", level));
      continue;
    }
    const auto list = CostCenterNameList(level, ccNames);
    const std::string wanted = Trim(o.costCenterNames[level - 1].value_or(""));
    if (wanted.empty()) {
      ccNames[level - 1] = list.front();
      continue;
    }
    bool found = false;
    for (const auto& n : list) {
      if (EqualsNoCase(n, wanted)) {
        ccNames[level - 1] = n;
        found = true;
      }
    }
    if (!found) {
      std::string allowed;
      for (const auto& n : list) allowed += (allowed.empty() ? "" : ", ") + n;
      return refuse(
          Sprintf("'%s' cannot name cost center %d; choose one of: %s.", wanted, level, allowed));
    }
  }

  const int month = o.fiscalStartMonth.value_or(1);
  if (month < 1 || month > 12) return refuse("The first month of the fiscal year must be 1 to 12.");
  Date booksClosed = DefaultBooksClosed(today);
  if (o.fiscalStartMonth && !o.booksClosed)
    booksClosed = BooksClosedForFiscalMonth(month, booksClosed, today);
  if (o.booksClosed) {
    if (o.booksClosed->IsEmpty()) return refuse("You must enter the books closed date.");
    if (*o.booksClosed > today) prompts.Information(kFutureDateHint);
    booksClosed = BooksClosedAsEntered(*o.booksClosed);
  }

  const int n = sizes[4];
  std::array<int64_t, 8> starts{};
  for (int i = 0; i < 8; ++i) starts[i] = ScaledClassStart(kDefaultClassStarts[i], n);
  if (o.classStarts) {
    starts = *o.classStarts;
    for (int i = 0; i < 8; ++i) {
      if (!ShowsDigits(starts[i], n))
        return refuse(
            Sprintf("The %s range must start with a %d-digit number.", ClassLabels()[i], n));
      const std::string m = CheckClassStart(i, starts[i], starts);
      if (!m.empty()) return refuse(m);
    }
  }

  SystemCodes codes{ScaledSystemCode(kDefaultNetAssetClosing, n),
                    ScaledSystemCode(kDefaultUndepositedFunds, n),
                    ScaledSystemCode(kDefaultDueToDueFrom, n)};
  codes = BringIntoClasses(codes, starts, n);
  const std::optional<int64_t> given[3] = {o.netAssetClosing, o.undepositedFunds, o.dueToDueFrom};
  int64_t* slots[3] = {&codes.netAssetClosing, &codes.undepositedFunds, &codes.dueToDueFrom};
  for (int which = 0; which < 3; ++which) {
    if (!given[which]) continue;
    const std::string m = CheckSystemCode(which, *given[which], starts, n);
    if (!m.empty()) return refuse(m);
    *slots[which] = *given[which];
  }

  // Everything checked: write the row.
  store::Params p{{"name", Value(name)},
                  {"sub", Value(sub)},
                  {"month", Value(month)},
                  {"closed", Value(booksClosed)},
                  {"nac", Value(codes.netAssetClosing)},
                  {"und", Value(codes.undepositedFunds)},
                  {"due", Value(codes.dueToDueFrom)},
                  {"cc1", Value(ccNames[0])},
                  {"cc2", Value(ccNames[1])},
                  {"cc3", Value(ccNames[2])}};
  const char* sizeParams[6] = {"s0", "s1", "s2", "s3", "s4", "s5"};
  for (int i = 0; i < 6; ++i) p.emplace_back(sizeParams[i], Value(sizes[i]));
  const char* startParams[8] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
  for (int i = 0; i < 8; ++i) p.emplace_back(startParams[i], Value(starts[i]));
  // The company is made whole or not at all. Under the system database's write lock (so no
  // other program creates one meanwhile) its directory is built under a temporary name,
  // the row is committed, and the directory is moved into place. A kill before the commit
  // leaves only the temporary directory, removed by the next creation; a kill after it
  // leaves a row whose missing directory is made from the template when it is opened.
  const std::filesystem::path root = services.SystemDirectory();
  CreatePrivateDirectories(root, ec);
  if (ec) return refuse(Sprintf("Cannot create the data folder %s", root.string()));
  store::Database& sys = services.SystemDb();
  store::WriteScope w(sys);
  // Looked for again under the lock: another program may have created one meanwhile.
  const auto takenNow = [&](const char* sql, const store::Params& params) {
    return !sys.ScalarValue(sql, params).IsEmpty();
  };
  if (takenNow("SELECT 1 FROM \"qxSysInfo\" WHERE \"Company Name\" = :name",
               {{"name", Value(name)}}))
    return refuse("This company name has already been used!");
  if (FindEntry(root, sub) ||
      takenNow("SELECT 1 FROM \"qxSysInfo\" WHERE upper(\"SubDirectory\") = :sub",
               {{"sub", Value(ToUpper(sub))}}))
    return refuse(Sprintf("The subdirectory %s is already in use in the data folder.", sub));
  RemoveUnfinishedBuilds(root);
  const std::filesystem::path building = root / (std::string(kBuildPrefix) + sub);
  const std::filesystem::path target = root / sub;
  int64_t handle = 0;
  try {
    CreateCompanyFromTemplate(building);
    sys.Execute(
        "INSERT INTO \"qxSysInfo\" (\"Company Name\", \"SubDirectory\", "
        "\"Fiscal Year Start Month\", \"Books Closed Date\", \"CurrentAssets\", \"FixedAssets\", "
        "\"OtherAssets\", "
        "\"CurrentLiabilities\", \"LongLiabilities\", \"NetAsset\", \"Income\", \"Expense\", "
        "\"NetAssetClsAccnt\", \"UndepositedFunds\", \"DueToDueFrom\", \"Fund Size\", "
        "\"Cost Center 1 Name\", \"Cost Center 1 Size\", \"Cost Center 2 Name\", "
        "\"Cost Center 2 Size\", \"Cost Center 3 Name\", \"Cost Center 3 Size\", "
        "\"Object Code Size\", \"Sub Account Size\", \"RecoveryFlag\", \"LockChanges\", "
        "\"LockOpeningBalances\") VALUES (:name, :sub, :month, :closed, :c0, :c1, :c2, :c3, "
        ":c4, :c5, :c6, :c7, :nac, :und, :due, :s0, :cc1, :s1, :cc2, :s2, :cc3, :s3, :s4, :s5, "
        "0, 0, 0)",
        p);
    handle = sys.ScalarValue("SELECT last_insert_rowid()").AsInteger();
    w.Commit();
  } catch (...) {
    std::filesystem::remove_all(building, ec);
    throw;
  }
  std::filesystem::rename(building, target, ec);
  if (ec) {
    // Only a program that opened the new company in between can have made the directory
    // (from the same template); anything else is a failure to report.
    std::error_code ignored;
    std::filesystem::remove_all(building, ignored);
    if (!std::filesystem::exists(target / store::kBooksFile, ignored))
      throw Error(
          Sprintf("Cannot move the new company into %s: %s", target.string(), ec.message()));
  }
  prompts.Information("Mirabook Accounting company successfully created.");
  if (!services.OpenCompanyBySubdirectory(sub)) return std::nullopt;
  return NewCompany{handle, sub};
}

}  // namespace mb::company
