// The data behind the "Company Information" screen: the open company's name, address and
// identifiers (editable), its account structure (shown), and the automatic decimal point
// preference.
//
// Opening fills an empty DateLastBooksClosed with Books Closed Date (saved with the next
// OK). OK reads every text as company/company_text.h says (phone and tax numbers stored
// without separators, nothing wider than its field), checks the name against the other
// companies, writes the row and both decimal-point settings, and reloads the company
// values. Cancel asks "Do you want to save your changes?" when something was changed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"

namespace mb::shell {

inline constexpr std::string_view kSaveChangesQuestion = "Do you want to save your changes?";

struct InfoField {
  std::string_view field;    // qxSysInfo field
  std::string_view caption;  // label on the screen
  int width;                 // characters the field holds
};

class CompanyInformation {
 public:
  explicit CompanyInformation(company::CompanyServices& services);

  // The "Company Information" tab, in screen order.
  static const std::vector<InfoField>& Fields();

  // Reads the open company. Throws when no company is open.
  void Load();
  std::string Get(std::string_view field) const;
  // Changes a field of the "Company Information" tab (unknown names throw).
  void Set(std::string_view field, std::string value);
  bool AutoDecimal() const { return autoDecimal_; }
  void SetAutoDecimal(bool on);
  bool Modified() const { return modified_; }

  // The "Account Information" tab: caption and shown value, in screen order.
  std::vector<std::pair<std::string, std::string>> AccountInformation() const;
  std::string FiscalStartMonthName() const;
  // DateLastBooksClosed as loaded (filled from Books Closed Date when it was empty).
  DateTime DateLastBooksClosed() const { return dateLastBooksClosed_; }
  // Whether the opening balances may be entered from here: qxCOAInfo_V1 exists.
  bool ChartTableExists() const;

  // OK: false (told through the prompts, nothing written) when a check fails.
  bool Save();
  // Cancel: true when the screen may close.
  bool Cancel();

 private:
  company::CompanyServices& services_;
  std::vector<std::pair<std::string, std::string>> values_;
  DateTime dateLastBooksClosed_;
  bool fillDateLastBooksClosed_ = false;
  bool autoDecimal_ = false;
  bool modified_ = false;
  int fiscalStartMonth_ = 1;
  Date booksClosed_;
  std::array<int64_t, 8> classStarts_{};
  int64_t netAssetClosing_ = 0, undepositedFunds_ = 0, dueToDueFrom_ = 0;
};

}  // namespace mb::shell
