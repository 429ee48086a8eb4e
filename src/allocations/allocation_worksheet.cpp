/*
 * Backs the allocation worksheet window: it keeps one allocation set as flat parameter rows plus
 * grid rows tied to them by parameter oid, and turns that into a TPostCostsSet for reading and
 * writing files (FromSet and ToSet). Open and Save pass through TPostCostsSet's file methods.
 * Every edit goes through a setter that calls Touch, so Changed tells AskSaveChanges whether to
 * prompt. Selection is an index into parameters_ (-1 for none), and the row edits, parameter edits
 * and CurrentRows all act on the selected parameter.
 */
#include "allocations/allocation_worksheet.h"

#include <algorithm>

#include "allocations/allocation_run.h"
#include "company/company_services.h"
#include "core/errors.h"
#include "core/format.h"
#include "reports/model/account_list.h"

namespace mb::allocations {

namespace fs = std::filesystem;

// Direct cost and direct revenue take the all-false default layout, so they show no value, weight
// or designator column.
GridLayout LayoutOf(const std::string& m) {
  if (m == kDirectCost || m == kDirectRevenue) return {};
  if (m == kTotalBySpecificAccount) return {false, false, "", "", true};
  if (m == kFixedNumericValue) return {true, false, "Amount", ",0.00", false};
  if (m == kFixedPercentage) return {true, false, "Percentage", "0.00%", false};
  if (m == kWeightedAverage) return {true, true, "Amount", ",0.00", false};
  throw Error(Sprintf("Unknown Method %s", m));
}

// Each group's key comes from KeyOfGroup. Groups with an empty key are skipped, and a key already
// offered keeps its first caption.
std::vector<GroupChoice> CostCenterGroupChoices(company::CompanyServices& services) {
  reports::model::TNewAccumulatorController registry;
  reports::model::TMirabookAccountList list(services, registry);
  list.LoadSegments();
  list.LoadAccounts();
  std::vector<GroupChoice> out;
  for (const auto& g : list.Segments().Groups()) {
    const std::string key = KeyOfGroup(*g);
    if (key.empty()) continue;
    if (std::none_of(out.begin(), out.end(), [&](const GroupChoice& c) { return c.key == key; }))
      out.push_back({key, g->NumberNameText()});
  }
  // Sorts by key text, not by number: "100-20" comes after "100", and "1000" comes before "200".
  std::sort(out.begin(), out.end(),
            [](const GroupChoice& a, const GroupChoice& b) { return a.key < b.key; });
  return out;
}

AllocationWorksheet::AllocationWorksheet(fs::path companyDirectory, Prompts& prompts)
    : dir_(std::move(companyDirectory)), prompts_(prompts) {}

std::string AllocationWorksheet::Caption() const {
  // The set name joins the caption only once a file is known, so a named set that has never been
  // saved still shows the bare caption.
  if (!file_) return kWorksheetCaption;
  return Sprintf("%s - %s", kWorksheetCaption, setName_);
}

void AllocationWorksheet::SetSetName(const std::string& name) {
  if (name == setName_) return;
  setName_ = name;
  Touch();
}

bool AllocationWorksheet::AskSaveChanges() {
  if (!changed_) return true;
  // Answering no keeps the edits unsaved and still lets the caller go on. Only a refused or failed
  // Save returns false.
  if (!prompts_.YesNo("Save changes?")) return true;
  return Save();
}

void AllocationWorksheet::New() {
  parameters_.clear();
  rows_.clear();
  selected_ = -1;
  setName_ = kNewSetName;
  fundName_.clear();
  file_.reset();
  changed_ = false;
}

// FromSet calls New, which resets file_ and changed_, so both must be set after it.
void AllocationWorksheet::Open(const fs::path& file) {
  TPostCostsSet set;
  set.LoadFromFile(file);
  FromSet(set);
  file_ = file;
  changed_ = false;
}

bool AllocationWorksheet::Save() {
  // The placeholder name marks a set that was never named. Saving it would write a file named
  // after the placeholder.
  if (setName_ == kNewSetName) {
    prompts_.Information("You must assign a set name before saving");
    return false;
  }
  if (parameters_.empty()) {
    prompts_.Information("There is no information to save");
    return false;
  }
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const ParameterRow& p = parameters_[i];
    // Each parameter is written as one line of the set file, so a line break in a description
    // would break the file layout.
    if (p.description.find_first_of("\r\n") != std::string::npos) {
      Select(static_cast<int>(i));
      prompts_.Information("A parameter name must be one line of text");
      return false;
    }
    if (p.methodName != kFixedPercentage) continue;
    const Money total = TotalOfValues(p.oid);
    // Only the summed values are checked. For example, 50 + 40 gives 90 and is refused, while
    // 33.33 + 33.33 + 33.34 gives 100 and passes.
    const int64_t whole = total.MulDiv(1, Money::kScale).Raw();  // nearest whole number
    if (TMethodFactory::Validate(p.methodName, total) || whole != 100) {
      Select(static_cast<int>(i));
      prompts_.Information("This parameter is a fixed percentage and must total 100%.");
      return false;
    }
  }
  fs::path file;
  try {
    // An opened or saved set keeps its file, so renaming it later still writes to the old path.
    // SetFilePath throws for a bad name, and the catch shows that error as a message.
    file = file_ ? *file_ : SetFilePath(dir_, setName_);
    ToSet().SaveToFile(file);
  } catch (const Error& e) {
    prompts_.Error(e.what());
    return false;
  }
  // file_ and changed_ change only after the write succeeds, so a failed save leaves the set
  // marked changed.
  file_ = file;
  changed_ = false;
  return true;
}

bool AllocationWorksheet::Delete() {
  if (file_) {
    if (!prompts_.YesNo("Delete this Allocation Set?")) return false;
    std::error_code ec;
    // The error_code overload does not throw. A file that is already gone sets no error, and the
    // worksheet is still cleared.
    fs::remove(*file_, ec);
    if (ec) {
      prompts_.Error("Cannot delete " + file_->string() + ": " + ec.message());
      return false;
    }
  }
  New();
  return true;
}

void AllocationWorksheet::Select(int index) {
  // With an empty list the selection is -1. Otherwise the index is clamped, so Select(0) picks the
  // first parameter and a too-large index picks the last.
  selected_ =
      parameters_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(parameters_.size()) - 1);
}

const ParameterRow* AllocationWorksheet::Current() const {
  return selected_ < 0 ? nullptr : &parameters_[static_cast<size_t>(selected_)];
}

ParameterRow* AllocationWorksheet::CurrentRow() {
  return selected_ < 0 ? nullptr : &parameters_[static_cast<size_t>(selected_)];
}

void AllocationWorksheet::AddParameter() {
  int oid = 0;
  // The new oid is one more than the highest in use. With oids 1 and 4 the next is 5, and with
  // none it is 1, so oids in use stay unique even after deletions.
  for (const auto& p : parameters_) oid = std::max(oid, p.oid);
  ParameterRow p;
  p.oid = oid + 1;
  p.description = kNewParameterName;
  p.methodName = TMethodFactory::DefaultMethodName();
  // The default area is the first entry of AreaTexts.
  p.defaultArea = AreaTexts()[0];
  parameters_.push_back(p);
  selected_ = static_cast<int>(parameters_.size()) - 1;
  Touch();
}

bool AllocationWorksheet::DeleteParameter() {
  const ParameterRow* p = Current();
  if (!p || !prompts_.YesNo("Delete this parameter")) return false;
  const int oid = p->oid;
  // Grid rows go first, while the oid is still known; otherwise rows of the deleted parameter
  // would stay behind with no owner.
  std::erase_if(rows_, [oid](const GridRow& r) { return r.oidParameter == oid; });
  parameters_.erase(parameters_.begin() + selected_);
  // Re-clamps the selection. Deleting the last of three rows at index 2 selects index 1, and
  // deleting the only parameter leaves -1.
  Select(selected_);
  Touch();
  return true;
}

void AllocationWorksheet::MoveUp() {
  if (selected_ <= 0) return;
  // Only the list order changes. Oids stay the same, so each parameter keeps its grid rows.
  std::swap(parameters_[static_cast<size_t>(selected_)],
            parameters_[static_cast<size_t>(selected_) - 1]);
  --selected_;
  Touch();
}

void AllocationWorksheet::MoveDown() {
  if (selected_ < 0 || selected_ + 1 >= static_cast<int>(parameters_.size())) return;
  std::swap(parameters_[static_cast<size_t>(selected_)],
            parameters_[static_cast<size_t>(selected_) + 1]);
  ++selected_;
  Touch();
}

void AllocationWorksheet::SetDescription(const std::string& text) {
  if (ParameterRow* p = CurrentRow(); p && p->description != text) {
    p->description = text;
    Touch();
  }
}

void AllocationWorksheet::SetMethod(const std::string& name) {
  // LayoutOf runs first, so an unknown method name throws before the row is changed.
  const GridLayout layout = LayoutOf(name);
  if (ParameterRow* p = CurrentRow(); p && p->methodName != name) {
    p->methodName = name;
    if (!layout.designatorShown) p->accountDesignator.clear();
    Touch();
  }
}

void AllocationWorksheet::SetPool(const std::string& key) {
  if (ParameterRow* p = CurrentRow(); p && p->allocatedCostCenter != key) {
    p->allocatedCostCenter = key;
    Touch();
  }
}

void AllocationWorksheet::SetArea(const std::string& area) {
  // The area text goes through AreaFromText before the row is touched, so if the conversion
  // throws, nothing changes.
  AreaFromText(area);
  if (ParameterRow* p = CurrentRow(); p && p->defaultArea != area) {
    p->defaultArea = area;
    Touch();
  }
}

void AllocationWorksheet::SetDesignator(const std::string& designator) {
  if (ParameterRow* p = CurrentRow(); p && p->accountDesignator != designator) {
    p->accountDesignator = designator;
    Touch();
  }
}

std::vector<int> AllocationWorksheet::CurrentRows() const {
  std::vector<int> out;
  const ParameterRow* p = Current();
  if (!p) return out;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].oidParameter == p->oid) out.push_back(static_cast<int>(i));
  return out;
}

int AllocationWorksheet::AddRow(const std::string& groupKey, Money value, Money weight) {
  const ParameterRow* p = Current();
  if (!p) throw Error("Add a parameter before its benefiting cost centers");
  // Negative amounts are stored as zero here, while SetRowValue and SetRowWeight refuse them
  // instead.
  rows_.push_back({p->oid, groupKey, value.IsNegative() ? Money() : value,
                   weight.IsNegative() ? Money() : weight});
  Touch();
  return static_cast<int>(rows_.size()) - 1;
}

void AllocationWorksheet::SetRowGroup(int index, const std::string& key) {
  // at() throws for an index outside the rows.
  rows_.at(static_cast<size_t>(index)).costCenterGroup = key;
  Touch();
}

bool AllocationWorksheet::SetRowValue(int index, Money value) {
  if (value.IsNegative()) return false;
  rows_.at(static_cast<size_t>(index)).value = value;
  Touch();
  return true;
}

bool AllocationWorksheet::SetRowWeight(int index, Money weight) {
  if (weight.IsNegative()) return false;
  rows_.at(static_cast<size_t>(index)).weight = weight;
  Touch();
  return true;
}

void AllocationWorksheet::DeleteRow(int index) {
  rows_.erase(rows_.begin() + index);
  Touch();
}

Money AllocationWorksheet::TotalOfValues(int oid) const {
  Money total;
  for (const auto& r : rows_)
    if (r.oidParameter == oid) total += r.value;
  return total;
}

// Builds a fresh set from the rows. Pool and benefitting groups become handles through the new
// set's own key table, and the key texts are kept alongside.
TPostCostsSet AllocationWorksheet::ToSet() const {
  TPostCostsSet set;
  set.setName = setName_;
  set.fundName = fundName_;
  for (const ParameterRow& row : parameters_) {
    TAllocationParameter p;
    p.oid = row.oid;
    p.method = TMethodFactory::Make(row.methodName);
    p.method->description = row.description;
    p.method->poolGroup = set.HandleOf(row.allocatedCostCenter);
    p.method->allocatedCostCenter = row.allocatedCostCenter;
    p.method->area = AreaFromText(row.defaultArea);
    for (const GridRow& g : rows_) {
      if (g.oidParameter != row.oid) continue;
      TAbstractAllocationInstruction i;
      i.benefittingGroup = set.HandleOf(g.costCenterGroup);
      i.costCenterGroup = g.costCenterGroup;
      // The designator belongs to the parameter row but is written into every instruction of that
      // parameter.
      i.accountDesignator = row.accountDesignator;
      i.value = g.value;
      i.weight = g.weight.ToDouble();
      p.method->instructions.push_back(std::move(i));
    }
    set.parameters.push_back(std::move(p));
  }
  return set;
}

void AllocationWorksheet::FromSet(const TPostCostsSet& set) {
  New();
  setName_ = set.setName;
  fundName_ = set.fundName;
  for (const auto& p : set.parameters) {
    const TAbstractMethod& m = *p.method;
    // The row is built with an empty designator; it is filled from the first instruction that has
    // one.
    ParameterRow row{p.oid, m.description, m.Name(), set.KeyOf(m.poolGroup), AreaText(m.area), ""};
    for (const auto& i : m.instructions) {
      if (row.accountDesignator.empty()) row.accountDesignator = i.accountDesignator;
      rows_.push_back({p.oid, set.KeyOf(i.benefittingGroup), i.value,
                       i.weight > 0 ? Money::RoundedFromDouble(i.weight) : Money()});
    }
    parameters_.push_back(std::move(row));
  }
  // Selects the first parameter, or none when the set has no parameters.
  Select(0);
}

}  // namespace mb::allocations
