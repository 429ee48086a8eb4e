/*
 * Loads the open company's qxSysInfo row into an editable list of text fields, plus
 * account-structure values that are only shown, and writes the edited texts back. Load must come
 * first: values_ is empty until then, and Get and Set throw on any name they cannot find. Set and
 * SetAutoDecimal raise modified_ only when a value really changes; Load and a successful Save
 * clear it, and Cancel uses it to decide whether to ask. Save runs every check before its single
 * UPDATE, then writes the decimal setting to two registry places and the company name to
 * qxdata.ini.
 */
#include "shell/company_information.h"

#include "accounts/company_row.h"
#include "company/company_text.h"
#include "company/setup_rules.h"
#include "core/format.h"
#include "store/query.h"

namespace mb::shell {

CompanyInformation::CompanyInformation(company::CompanyServices& services) : services_(services) {}

const std::vector<InfoField>& CompanyInformation::Fields() {
  // Built once on first call. Its order is the screen order and also the column order of the
  // UPDATE, and Save pairs stored[i] with Fields()[i].
  static const std::vector<InfoField> fields = {
      {"Company Name", "Organization Name", 45},
      {"Address", "Address", 35},
      {"City", "City", 35},
      {"State", "State", 2},
      {"Zip", "Zip", 10},
      {"Country", "Country", 35},
      {"Phone Number", "Phone Number", 10},
      {"Fax Number", "Fax Number", 10},
      {"Email", "Email", 45},
      {"Web Address", "Web Address", 45},
      {"Contact Name", "Contact Name", 45},
      {"Contact Position", "Contact Position", 45},
      {"Federal ID Number", "Federal ID Number", 9},
      {"State ID Number", "State ID Number", 20},
  };
  return fields;
}

void CompanyInformation::Load() {
  if (!services_.CompanyOpen()) throw Error("No company is open");
  store::Query q(services_.SystemDb(), "SELECT * FROM \"qxSysInfo\" WHERE \"Pkey_Company\" = :h");
  q.SetParam("h", Value(services_.CompanyHandle()));
  q.Open();
  // Throws before values_ is cleared, so a failed reload leaves the earlier values in place.
  if (q.Eof())
    throw Error(Sprintf("Cannot find hCompany %d in TdmCompanySetup.UpdateSystemInfo",
                        services_.CompanyHandle()));
  values_.clear();
  for (const auto& f : Fields())
    values_.emplace_back(std::string(f.field), q.FieldByName(f.field).AsString());
  for (int i = 0; i < 8; ++i)
    classStarts_[i] = q.FieldByName(accounts::kClassStartFields[i]).AsInteger();
  netAssetClosing_ = q.FieldByName("NetAssetClsAccnt").AsInteger();
  undepositedFunds_ = q.FieldByName("UndepositedFunds").AsInteger();
  dueToDueFrom_ = q.FieldByName("DueToDueFrom").AsInteger();
  fiscalStartMonth_ = static_cast<int>(q.FieldByName("Fiscal Year Start Month").AsInteger());
  booksClosed_ = q.FieldByName("Books Closed Date").AsDate();
  dateLastBooksClosed_ = q.FieldByName("DateLastBooksClosed").AsDateTime();
  // The date is filled only when DateLastBooksClosed is empty and Books Closed Date is not. The
  // flag makes the next Save write the filled value, and that Save clears it.
  fillDateLastBooksClosed_ = dateLastBooksClosed_.IsEmpty() && !booksClosed_.IsEmpty();
  if (fillDateLastBooksClosed_) dateLastBooksClosed_ = DateTime::FromDate(booksClosed_);
  autoDecimal_ =
      services_.Context().registry.ReadBool(reg::kMirabookKey, "MirabookDetails", "Decimal", false);
  modified_ = false;
}

std::string CompanyInformation::Get(std::string_view field) const {
  // Matching ignores case, and the first match wins.
  for (const auto& [name, value] : values_)
    if (EqualsNoCase(name, field)) return value;
  throw Error(Sprintf("Field '%s' not found", std::string(field)));
}

void CompanyInformation::Set(std::string_view field, std::string value) {
  for (auto& [name, v] : values_) {
    if (EqualsNoCase(name, field)) {
      // Comparison is exact, so setting the same text leaves modified_ unchanged, but a change of
      // letter case counts.
      if (v != value) modified_ = true;
      v = std::move(value);
      return;
    }
  }
  throw Error(Sprintf("Field '%s' not found", std::string(field)));
}

void CompanyInformation::SetAutoDecimal(bool on) {
  if (on != autoDecimal_) modified_ = true;
  autoDecimal_ = on;
}

std::string CompanyInformation::FiscalStartMonthName() const {
  // A month outside 1..12 shows as empty text.
  return fiscalStartMonth_ >= 1 && fiscalStartMonth_ <= 12 ? Date::MonthName(fiscalStartMonth_)
                                                           : std::string();
}

std::vector<std::pair<std::string, std::string>> CompanyInformation::AccountInformation() const {
  std::vector<std::pair<std::string, std::string>> out;
  const auto& labels = company::ClassLabels();
  for (int i = 0; i < 8; ++i)
    out.emplace_back(labels[i], classStarts_[i] ? services_.ObjectCodeText(classStarts_[i]) : "");
  out.emplace_back("Net Asset Closing Account", services_.ObjectCodeText(netAssetClosing_));
  out.emplace_back("Undeposited Funds", services_.ObjectCodeText(undepositedFunds_));
  out.emplace_back("Due To/Due From Other Funds", services_.ObjectCodeText(dueToDueFrom_));
  out.emplace_back("Account Number Mask", services_.AccountMask());
  out.emplace_back("Fiscal Year Start Month", FiscalStartMonthName());
  out.emplace_back("Books Closed Date", booksClosed_.ToUs());
  return out;
}

bool CompanyInformation::ChartTableExists() const {
  return services_.CompanyOpen() && services_.CompanyDb().TableExists("qxCOAInfo_V1");
}

bool CompanyInformation::Save() {
  Prompts& prompts = services_.GetPrompts();
  // Trims in place, so even a refused Save leaves trimmed texts in values_.
  for (auto& [name, value] : values_) value = Trim(value);
  const std::string companyName = Get("Company Name");
  if (companyName.empty()) {
    prompts.Information("You must enter the organization's name.");
    return false;
  }
  // Phone and tax numbers lose their separators; what still does not fit is refused, by
  // its caption, before anything is written.
  std::vector<std::string> stored;
  for (const auto& f : Fields()) {
    std::string value;
    // Stops at the first refusal and shows its text; nothing has been written or Set yet.
    if (auto refusal = company::ReadCompanyText(f.field, f.caption, Get(f.field), value)) {
      prompts.Information(*refusal);
      return false;
    }
    stored.push_back(std::move(value));
  }
  // Converted values are stored only after every field passed, and Set raises modified_ for each
  // one that changed.
  for (size_t i = 0; i < stored.size(); ++i) Set(Fields()[i].field, stored[i]);
  for (const auto& c : services_.ListCompanies()) {
    // Compares the name without regard to case against every other company, skipping this company
    // by its handle.
    if (c.handle != services_.CompanyHandle() && EqualsNoCase(c.name, companyName)) {
      prompts.Information("This company name has already been used!");
      return false;
    }
  }
  std::string sql = "UPDATE \"qxSysInfo\" SET ";
  store::Params params;
  int n = 0;
  for (const auto& f : Fields()) {
    // Parameters are named p0, p1, and so on. n is already incremented when the comma test runs,
    // so only the first column gets no leading ", ", giving "\"Organization Name\" = :p0".
    const std::string p = "p" + std::to_string(n++);
    sql += (n > 1 ? ", \"" : "\"") + std::string(f.field) + "\" = :" + p;
    const std::string v = Get(f.field);
    // An empty text is written as an empty Value rather than "".
    params.emplace_back(p, v.empty() ? Value() : Value(v));
  }
  if (fillDateLastBooksClosed_) {
    sql += ", \"DateLastBooksClosed\" = :closed";
    params.emplace_back("closed", Value(dateLastBooksClosed_));
  }
  sql += " WHERE \"Pkey_Company\" = :h";
  params.emplace_back("h", Value(services_.CompanyHandle()));
  {
    store::Database& sys = services_.SystemDb();
    // Commit is reached only when Execute returns.
    store::WriteScope w(sys);
    sys.Execute(sql, params);
    w.Commit();
  }
  Registry& registry = services_.Context().registry;
  registry.WriteBool(reg::kMirabookKey, "MirabookDetails", "Decimal", autoDecimal_);
  // The same flag goes to both registry keys.
  registry.WriteBool(reg::kPreferencesKey, "UserPreferences", "DecimalPreference", autoDecimal_);
  IniFile(services_.Context().configDir / "qxdata.ini")
      .WriteString("DatabaseCurrentCompanyName", "QXACompanyName", companyName);
  services_.ReloadCompanyValues();
  fillDateLastBooksClosed_ = false;
  modified_ = false;
  return true;
}

bool CompanyInformation::Cancel() {
  // Closes without asking when nothing changed, and closes without saving on No. On Yes the result
  // of Save decides, so a failed check keeps the screen open.
  if (!modified_) return true;
  if (!services_.GetPrompts().YesNo(kSaveChangesQuestion)) return true;
  return Save();
}

}  // namespace mb::shell
