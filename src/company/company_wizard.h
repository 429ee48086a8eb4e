// The company setup wizard's data module (TdmCompanyWizard): every page, rule, cascade and
// message of setting up an organisation, with the company's qxSysInfo row edited in place
// and saved as the user moves from page to page. The wizard window only shows what this
// module answers; tests drive it page by page.
//
// Pages: 0 "Welcome", 1 "Set Up Company Information", 2 "Accounting Information",
// 3 "Define Account Numbers", 4 "Account # Parameters", 5 "Reserved Accounts", 6 the last
// page. Next() first asks whether the current page may be left (CanLeavePage), then shows
// the next page (ShowPage runs the page's on-show rules).
//
// This module only reports the close (the wizardEnded notification and the return value of
// Finish/Cancel/CloseRequested); the program then opens the company with its new settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/date.h"
#include "core/value.h"

namespace mb::company {

// Address, city, state, zip, country, phone number, fax number, contact name, contact
// position, e-mail, web address.
struct SetupInformationPacket {
  std::array<std::string, 11> texts;
};

// The wizard's four notifications; none need be handled.
struct WizardNotifications {
  std::function<void(int64_t handle, const std::string& name, bool isNew,
                     const std::string& subDirectory)>
      companyChosen;
  std::function<void(const SetupInformationPacket&)> companyInformationEntered;
  std::function<void(const std::string& federalId, const std::string& stateId)>
      taxIdentifiersEntered;
  std::function<void(int64_t handle, const std::string& name, bool cancelled, bool isNew,
                     const std::string& subDirectory)>
      wizardEnded;
};

enum WizardPage : int {
  kWelcomePage = 0,
  kCompanyInformationPage = 1,
  kAccountingInformationPage = 2,
  kDefineAccountNumbersPage = 3,
  kAccountParametersPage = 4,
  kReservedAccountsPage = 5,
  kFinishPage = 6,
};
inline constexpr int kWizardPageCount = 7;

namespace wizard_messages {
inline constexpr const char* kWelcome =
    "Welcome to the Chart of Accounts Set Up Wizard. You must use this wizard to setup the "
    "account number format for all of your organizations. Begin by entering your "
    "organization's name.";
inline constexpr const char* kSubdirectoryNote =
    "Enter an eight character subdirectory name to hold your datafiles.";
inline constexpr const char* kCreateNew = "Create New Organization";
inline constexpr const char* kWorkWithExisting = "Work With An Existing Organization";
inline constexpr const char* kNameUsed = "This company name has already been used!";
inline constexpr const char* kRangesMissing =
    "You must define all account ranges before proceeding";
inline constexpr const char* kFinishText = "Click Finish to Complete the Setup Wizard Process. ";
inline constexpr const char* kShutdownText =
    "When the wizard closes, Mirabook opens the company with these settings.";
inline constexpr const char* kQuitQuestion =
    "You have not completely set up your accounts.\rYour work will be saved to this point, "
    "however, you must complete\rthis wizard before you can use %s Software.\r\rAre you sure "
    "you want to quit now?";
}  // namespace wizard_messages

// The three system object codes, in the order the rules of setup_rules.h use them.
enum SystemCode : int {
  kNetAssetClosingCode = 0,
  kUndepositedFundsCode = 1,
  kDueToDueFromCode = 2
};

class TdmCompanyWizard {
 public:
  enum class Mode { NewCompany, ExistingCompany };

  explicit TdmCompanyWizard(CompanyServices& services, Date today = Date::Today());
  // A current row left without a subdirectory is deleted.
  ~TdmCompanyWizard();
  TdmCompanyWizard(const TdmCompanyWizard&) = delete;
  TdmCompanyWizard& operator=(const TdmCompanyWizard&) = delete;

  WizardNotifications notifications;

  // Window texts.
  std::string Caption() const;  // "%s Setup Wizard - %s"
  static const std::array<std::string, kWizardPageCount>& PageCaptions();
  std::string StatusText() const;  // the company directory

  // Navigation.
  int CurrentPage() const { return page_; }
  // Shows the first page; called once when the wizard opens.
  void Start();
  bool CanLeavePage();
  bool Next();
  bool Previous();
  bool PreviousEnabled() const { return page_ > kWelcomePage; }
  bool NextEnabled() const;
  bool FinishEnabled() const { return finishEnabled_; }

  // Page 0.
  std::vector<std::string> ChoiceOptions();
  Mode GetMode() const { return mode_; }
  void SetMode(Mode mode);
  const std::string& CompanyNameText() const { return nameText_; }
  const std::string& SubdirectoryText() const { return subText_; }
  // New company: the name proposes a subdirectory.
  void SetCompanyName(const std::string& name);
  // New company: what is typed passes through the subdirectory rule.
  void SetSubdirectoryText(const std::string& text);
  bool SubdirectoryReadOnly() const { return mode_ == Mode::ExistingCompany; }
  std::vector<CompanyListEntry> Companies();
  // Existing company: makes its row current.
  void ChooseCompany(int64_t handle);

  // The row.
  int64_t CompanyHandle() const { return handle_; }
  bool HasRow() const { return handle_ > 0; }
  // A text field of the company row ("Address", "Federal ID Number", ...).
  std::string Text(const std::string& field) const;
  // Reads the text as company_text.h says (phone and tax numbers without separators);
  // refuses (told unless `tell` is false) what the field cannot hold.
  bool SetText(const std::string& field, const std::string& typed, bool tell = true);
  static int FieldWidth(const std::string& field);

  // Page 3.
  bool SizeLocked(int level);
  bool CostCenterNameLocked(int ccLevel) { return SizeLocked(ccLevel + 1); }
  // The size box of a level (1-6): a run of zeros; a stored size below its least value is
  // raised to it when shown.
  std::string SizeText(int level);
  int Size(int level) const;
  bool SetSizeText(int level, const std::string& text);
  std::vector<std::string> CostCenterNameList(int ccLevel) const;
  std::string CostCenterName(int ccLevel) const;
  bool SetCostCenterName(int ccLevel, const std::string& name);
  bool CostCenterNameVisible(int ccLevel) const;

  // Page 4.
  int FiscalMonth() const;
  bool SetFiscalMonth(int month);
  Date BooksClosedDate() const;
  // The date as typed; the rules run when the box is left.
  void SetBooksClosedDate(Date d);
  // Leaving the box: false (focus stays) when empty; a future date is hinted at; the date
  // moves to the last day of its month.
  bool LeaveBooksClosedDate();
  // The fiscal month and books-closed date are read-only once the books have activity.
  bool FiscalSettingsLocked();
  bool StartsLocked() { return SizeLocked(5); }
  int ObjectCodeSize() const { return Size(5); }
  std::array<int64_t, 8> ClassStarts() const;
  std::array<int64_t, 8> ClassEnds() const;
  // A start or end under the object-code mask; "" when empty.
  std::string ClassStartText(int classIndex) const;
  std::string ClassEndText(int classIndex) const;
  // Refused (told, old value kept) when not above the preceding start.
  bool SetClassStart(int classIndex, std::optional<int64_t> value);

  // Page 5.
  int64_t SystemCodeValue(SystemCode which) const;
  std::string SystemCodeText(SystemCode which) const;
  bool SystemCodesLocked();
  // Refused (told, old value kept) outside its class.
  bool SetSystemCode(SystemCode which, std::optional<int64_t> value);

  // Closing. Each returns true when the wizard closes (and the program is to end).
  bool Finish();
  bool Cancel();
  bool CloseRequested();
  bool Finished() const { return finished_; }

  // Posts the row and flushes the store ("Error %s raised in %s" on failure).
  void SaveWork();

 private:
  void ShowPage(int page);
  void LoadRow(int64_t handle);
  void TakeUpCompany(const std::string& name, const std::string& sub);
  void ApplyClassDefaults();
  void PostRow();
  void EnsureCostCenterNames();
  void BringSystemCodesIntoClasses();
  bool Close(bool cancelled);
  bool Refuse(const std::string& message);
  Value Get(const std::string& field) const;
  void Put(const std::string& field, Value v);
  int64_t Int(const std::string& field) const;
  bool BooksHaveActivity();
  std::string Format(int64_t value) const;

  CompanyServices& services_;
  Date today_;
  int page_ = kWelcomePage;
  bool finishEnabled_ = false;
  bool finished_ = false;
  bool closed_ = false;
  Mode mode_ = Mode::NewCompany;
  bool managerActive_ = false;
  std::string nameText_;
  std::string subText_;
  std::string takenUpName_;
  int64_t handle_ = 0;
  std::map<std::string, Value> row_;
  int rememberedObjectCodeSize_ = -1;
  std::optional<bool> activity_;
};

}  // namespace mb::company
