/*
 * Places each account type on the statements and routes dated messages into the model's accounts.
 * Static tables give every type number its statement class and break captions, and a factory
 * builds the matching leaf class from that number. A message enters an account through Accept.
 * RunTakes decides from the run's dates whether the message counts, and Take adds its signed
 * amount to every enabled registry line whose rule accepts the message's date. Income-statement
 * accounts override Accept: they sort messages by fiscal year and may pass them on to their fund's
 * result accounts, which the list finds or creates.
 */
#include "reports/model/model_accounts.h"

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/format.h"

namespace mb::reports::model {

namespace {

namespace sa = accounts::system_accounts;

// Each code here is used as a category, group or subcategory value in kClasses; code 0 captions as
// a single space, so a class without a group or subcategory prints a blank break.
constexpr std::pair<int, const char*> kBreakCaptions[] = {
    {0, " "},
    {1000, "Assets"},
    {1600, "Liabilities and Net Assets"},
    {1800, "Revenue"},
    {1900, "Expenses"},
    {2000, "Liabilities"},
    {3000, "Current Liabilities"},
    {3001, "Long Term Liabilities"},
    {3002, "Other Liabilities"},
    {4000, "Current Assets"},
    {4001, "Fixed Assets"},
    {4010, "Other Assets"},
    {5000, "Net Assets"},
};

// Due to / due from has no statement class of its own: it prints among the current
// liabilities (as its object code does) and, like them, is credit-normal.
constexpr AccountClassInfo kClasses[] = {
    {"TqxCurrentAssetAccount", 0, true, "Asset", 1000, 4000, 0},
    {"TqxFixedAssetAccount", 1, true, "Asset", 1000, 4001, 0},
    {"TqxOtherAssetAccount", 2, true, "Asset", 1000, 4010, 0},
    {"TqxCurrentLiabilityAccount", 3, false, "Liability", 1600, 2000, 3000},
    {"TqxLongLiabilityAccount", 4, false, "Liability", 1600, 2000, 3001},
    {"TqxOtherLiabilityAccount", 5, false, "Liability", 1600, 2000, 3002},
    {"TqxNetAssetAccount", 6, false, "Net Asset", 1600, 5000, 0},
    {"TqxRevenueAccount", 7, false, "Revenue", 1800, 0, 0},
    {"TqxExpenseAccount", 8, true, "Expense", 1900, 0, 0},
    {"TqxDueToDueFromAccount", 9, false, "Due To/Due From", 1600, 2000, 3000},
};

}  // namespace

// A linear search of the caption table; any code not in it gives "UNKNOWN".
std::string BreakCaption(int code) {
  for (const auto& [c, caption] : kBreakCaptions)
    if (c == code) return caption;
  return "UNKNOWN";
}

std::vector<std::string> BreakTranslatorEntries() {
  std::vector<std::string> out;
  // Each entry has the form "code=caption", in table order, for example "1000=Assets".
  for (const auto& [c, caption] : kBreakCaptions) out.push_back(Sprintf("%d=%s", c, caption));
  return out;
}

// The type number indexes kClasses directly, so it must be 0-9, the same range the factory
// accepts.
const AccountClassInfo& AccountClassOf(int type) { return kClasses[type]; }

// --- TAbstractMirabookAccount -----------------------------------------------------------

TAbstractMirabookAccount::TAbstractMirabookAccount(const AccountClassInfo& info, Data d,
                                                   IAccountListSystemAccounts& list)
    : info_(info), d_(d), systemKind_(sa::TypeOf(d_.handle)), list_(list) {}

Money TAbstractMirabookAccount::OpeningBalanceNormal() const {
  // The stored beginning balance is negated for credit-normal accounts, so an opening balance on
  // the normal side comes out positive.
  return IsDebitNormal() ? d_.beginningBalance : -d_.beginningBalance;
}

const TFinancialReportBreakMsg& TAbstractMirabookAccount::BreakMsg() const {
  // The message is built on first use and cached, so later calls return the same object for as
  // long as the account lives.
  if (!breakMsg_) {
    breakMsg_ = std::make_unique<TFinancialReportBreakMsg>(TFinancialReportBreakMsg{
        info_.category, info_.group, info_.subcategory, BreakCaption(info_.category),
        BreakCaption(info_.group), BreakCaption(info_.subcategory)});
  }
  return *breakMsg_;
}

bool TAbstractMirabookAccount::SignTest() const {
  const Money b = Balance();
  // This is true only when the balance lies on the normal side: positive for debit-normal,
  // negative for credit-normal. A zero balance is always false.
  return IsDebitNormal() ? b > Money() : b < Money();
}

bool TAbstractMirabookAccount::RunTakes(const TAccumulatorMessage& msg) const {
  if (!msg.params) return false;
  const TAbstractFinancialParams& p = *msg.params;
  const Date start = p.EffectiveStart();
  // A dated message counts only inside [EffectiveStart, endDate]; an empty start date falls back
  // to the day after the books-closed date.
  if (!msg.date.IsEmpty()) return start <= msg.date && msg.date <= p.endDate;
  if (!p.ClosingSwitchedOff()) return true;
  // An undated message counts with closing off only when the run starts no later than the fiscal
  // year holding the books' first day. With a July start and books closed on 30 June, a run
  // starting on 1 July takes it, but one starting on 1 September does not.
  return start <= p.company.FiscalYearStartOf(p.company.booksClosed.AddDays(1));
}

void TAbstractMirabookAccount::Take(TAccumulatorMessage& msg) {
  const Money value = msg.SignFor(IsDebitNormal());
  const auto& lines = list_.Registry().Lines();
  // One message can add to several lines at once, one for each enabled line whose rule accepts its
  // date.
  for (const auto& line : lines)
    if (line.enabled && line.rule.Accepts(msg.date)) accums_.AddToLine(line.number, value);
}

void TAbstractMirabookAccount::Accept(TAccumulatorMessage& msg) {
  if (RunTakes(msg)) Take(msg);
}

const TMirabookSegment& TAbstractMirabookAccount::SegmentOfLevel(int level) const {
  // Level 1 is the fund, levels 2-4 are centres 0-2 of the cost-centre group, level 5 is the
  // object code and level 6 is the subaccount.
  switch (level) {
    case 1:
      return Fund();
    case 2:
    case 3:
    case 4:
      return CostCenterGroup().Center(level - 2);
    case 5:
      return ObjectCode();
    case 6:
      return SubAccount();
    default:
      throw Error(
          Sprintf("[TMirabookSegment.MakeNew] Invalid level: %d must be in range 1..6", level));
  }
}

int64_t TAbstractMirabookAccount::GetHandleOfCOA_Type(int segmentType) const {
  if (segmentType < 0 || segmentType > 5)
    throw Error("Unknown segment type in TAbstractMirabookAccount.GetHandleOfCOA_Type");
  // Segment types are the levels shifted down by one: type 1 maps to level 2, the group's first
  // cost centre.
  return SegmentOfLevel(segmentType + 1).Handle();
}

std::string TAbstractMirabookAccount::AccountNumberText() const {
  // This gives fund-group-objectcode-sub. The group part is dropped when its text is empty, and
  // the sub part when its width is 0.
  std::string out = Fund().NumberText();
  const std::string group = CostCenterGroup().NumberText();
  if (!group.empty()) out += "-" + group;
  out += "-" + ObjectCode().NumberText();
  if (SubAccount().Width() > 0) out += "-" + SubAccount().NumberText();
  return out;
}

std::string TAbstractMirabookAccount::AccountName() const {
  std::string out = ObjectCode().Name();
  // The subaccount name is added only when the subaccount segment has a width and a positive
  // handle.
  if (SubAccount().Width() > 0 && SubAccount().Handle() > 0) out += " " + SubAccount().Name();
  return out;
}

Money TAbstractMirabookAccount::Balance() const {
  // The balance is the accumulator of the registry's current line; an account that has no
  // accumulator for that line reports zero.
  const TNewAccumulator* a = accums_.Find(list_.Registry().CurrentLine());
  return a ? a->Value() : Money();
}

Money TAbstractMirabookAccount::ValueByName(std::string_view name) const {
  return accums_.ValueByName(list_.Registry(), name);
}

Money TAbstractMirabookAccount::BalanceForDisplay() const {
  // Credit-normal balances are flipped so that a balance on the normal side prints positive.
  return IsDebitNormal() ? Balance() : -Balance();
}

Money TAbstractMirabookAccount::BalanceOwnSign() const {
  return OwnSign() ? Balance() : -Balance();
}

void TAbstractMirabookAccount::RememberSource(const TAbstractMirabookAccount* source,
                                              std::any callerData) {
  // Sources are kept in call order, each paired with the caller's data.
  sources_.emplace_back(source, std::move(callerData));
}

// --- TAbstractIncomeStatementAccount ----------------------------------------------------

void TAbstractIncomeStatementAccount::HandTo(int systemKind, TAccumulatorMessage& msg) {
  // The target handle is built from the fund's own handle and the system kind, so each fund closes
  // into its own result accounts.
  TAbstractMirabookAccount* target =
      List().FindOrCreateAccount(sa::HandleFor(Fund().OwnHandle(), systemKind));
  // The result accounts take the message as net-asset accounts do; never back into an
  // income account (a misplaced closing object code must not loop).
  if (target && target != this && target->RunTakes(msg)) target->Take(msg);
}

void TAbstractIncomeStatementAccount::Accept(TAccumulatorMessage& msg) {
  if (!msg.params) return;
  const TAbstractFinancialParams& p = *msg.params;
  // With closing switched off, an income account behaves like any other account and keeps messages
  // from every year.
  if (p.ClosingSwitchedOff()) {
    TAbstractMirabookAccount::Accept(msg);
    return;
  }
  const Date runYear = p.company.FiscalYearStartOf(p.endDate);
  const Date msgYear =
      p.company.FiscalYearStartOf(msg.date.IsEmpty() ? p.company.booksClosed.AddDays(1) : msg.date);
  if (msgYear == runYear) {
    if (!RunTakes(msg)) return;
    Take(msg);
    // Only types 0 and 10 copy. The amount stays here and is also added to the fund's current-year
    // result account, which applies its own RunTakes.
    if (p.CopiesCurrentYearResults()) HandTo(sa::kExcessCurrentYear, msg);
  } else if (msgYear < runYear) {
    // Earlier years' messages are not kept here; they go only to the closing account, which still
    // tests the run's dates.
    HandTo(sa::kNetAssetClosing, msg);
  }
  // A later fiscal year lies after the run's end: nobody takes it.
}

// --- leaf classes and the factory ---------------------------------------------------------

template <typename Base, int Type>
TAccountOfType<Base, Type>::TAccountOfType(TAbstractMirabookAccount::Data d,
                                           IAccountListSystemAccounts& list)
    : Base(kClasses[Type], d, list) {}

// The constructor template is defined in this file, so each type number is instantiated here,
// paired with its base and kClasses[Type].
template class TAccountOfType<TqxAssetAccount, 0>;
template class TAccountOfType<TqxAssetAccount, 1>;
template class TAccountOfType<TqxAssetAccount, 2>;
template class TAccountOfType<TqxLiabilityAccount, 3>;
template class TAccountOfType<TqxLiabilityAccount, 4>;
template class TAccountOfType<TqxLiabilityAccount, 5>;
template class TAccountOfType<TAbstractBalanceSheetAccount, 6>;
template class TAccountOfType<TAbstractIncomeStatementAccount, 7>;
template class TAccountOfType<TAbstractIncomeStatementAccount, 8>;
template class TAccountOfType<TAbstractBalanceSheetAccount, 9>;

std::unique_ptr<TAbstractMirabookAccount> TMirabookAccountFactory::CreateAccount(
    int accountType, int64_t objectCodeHandle, TAbstractMirabookAccount::Data d,
    IAccountListSystemAccounts& list) {
  // Each type number builds the leaf class whose kClasses row has that number; the error names
  // both the object code handle and the account handle.
  switch (accountType) {
    case 0:
      return std::make_unique<TqxCurrentAssetAccount>(d, list);
    case 1:
      return std::make_unique<TqxFixedAssetAccount>(d, list);
    case 2:
      return std::make_unique<TqxOtherAssetAccount>(d, list);
    case 3:
      return std::make_unique<TqxCurrentLiabilityAccount>(d, list);
    case 4:
      return std::make_unique<TqxLongLiabilityAccount>(d, list);
    case 5:
      return std::make_unique<TqxOtherLiabilityAccount>(d, list);
    case 6:
      return std::make_unique<TqxNetAssetAccount>(d, list);
    case 7:
      return std::make_unique<TqxRevenueAccount>(d, list);
    case 8:
      return std::make_unique<TqxExpenseAccount>(d, list);
    case 9:
      return std::make_unique<TqxDueToDueFromAccount>(d, list);
    default:
      throw Error(
          Sprintf("Unknown AccountType for ObjectCode %d for Handle %d in "
                  "TMirabookAccountFactory.CreateAccount",
                  objectCodeHandle, d.handle));
  }
}

}  // namespace mb::reports::model
