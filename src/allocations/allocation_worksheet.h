// The allocation worksheet's data module: one allocation set being edited - its parameters
// (one row each) and the benefitting cost-centre groups of each parameter (grid rows) -
// with the rules and messages of the worksheet window. The window only shows what this
// holds and forwards clicks.
//
// States: new (no file yet) --Save--> loaded (file known); any edit marks the set changed
// until it is saved. A set keeps the file it was first saved to or opened from, even when
// its name changes later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "allocations/allocation_set.h"
#include "core/prompts.h"

namespace mb::company {
class CompanyServices;
}

namespace mb::allocations {

inline constexpr const char* kWorksheetCaption = "Cost Allocation Worksheet";
inline constexpr const char* kNewSetName = "<New Allocation Set>";
inline constexpr const char* kNewParameterName = "New Parameter";

// A parameter row (mdParameterData).
struct ParameterRow {
  int oid = 0;
  std::string description;
  std::string methodName;
  std::string allocatedCostCenter;  // the pool cost-centre group's key
  std::string defaultArea;
  std::string accountDesignator;
};

// A benefitting group of a parameter (mdMethodGrid).
struct GridRow {
  int oidParameter = 0;
  std::string costCenterGroup;  // the group's key
  Money value;
  Money weight;
};

// How the grid shows a method's rows.
struct GridLayout {
  bool valueShown = false;
  bool weightShown = false;
  std::string valueCaption;  // "Amount" or "Percentage"
  std::string valueFormat;   // ",0.00" or "0.00%"
  bool designatorShown = false;
};
// Throws mb::Error "Unknown Method %s".
GridLayout LayoutOf(const std::string& methodName);

// A cost-centre group offered by the worksheet: its key and its caption.
struct GroupChoice {
  std::string key;
  std::string caption;  // "200 Programs"
};
// The chart's cost-centre groups, sorted by number.
std::vector<GroupChoice> CostCenterGroupChoices(company::CompanyServices& services);

class AllocationWorksheet {
 public:
  AllocationWorksheet(std::filesystem::path companyDirectory, Prompts& prompts);

  // "Cost Allocation Worksheet - <set name>" once the set has a file, else the caption.
  std::string Caption() const;
  const std::string& SetName() const { return setName_; }
  void SetSetName(const std::string& name);
  const std::optional<std::filesystem::path>& FileName() const { return file_; }
  bool Changed() const { return changed_; }

  // Asks "Save changes?" when something changed; false when the user's save was refused
  // (the caller then stays).
  bool AskSaveChanges();
  void New();
  // Loads a set file; selects its first parameter. Throws mb::Error for a broken file.
  void Open(const std::filesystem::path& file);
  // The checks, then the file; false (with the message shown) when refused.
  bool Save();
  // Asks "Delete this Allocation Set?" for a set that has a file; on yes deletes it and
  // starts a new set. A new set is cleared without asking. False when not deleted.
  bool Delete();

  const std::vector<ParameterRow>& Parameters() const { return parameters_; }
  int Selected() const { return selected_; }
  void Select(int index);
  const ParameterRow* Current() const;
  void AddParameter();
  // Asks "Delete this parameter"; false when kept.
  bool DeleteParameter();
  void MoveUp();
  void MoveDown();
  void SetDescription(const std::string& text);
  // Re-lays the grid; a method without a designator clears it. Throws "Unknown Method %s".
  void SetMethod(const std::string& name);
  void SetPool(const std::string& groupKey);
  void SetArea(const std::string& area);
  void SetDesignator(const std::string& designator);

  // The grid rows of the selected parameter (indexes into all rows).
  std::vector<int> CurrentRows() const;
  const GridRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
  // A new row for the selected parameter; returns its index.
  int AddRow(const std::string& groupKey, Money value = {}, Money weight = {});
  void SetRowGroup(int index, const std::string& key);
  // Negative values and weights are refused (false).
  bool SetRowValue(int index, Money value);
  bool SetRowWeight(int index, Money weight);
  void DeleteRow(int index);
  // TotalOfValues of a parameter: the sum of its rows' values.
  Money TotalOfValues(int oid) const;

  // The set as the file holds it (and back).
  TPostCostsSet ToSet() const;
  void FromSet(const TPostCostsSet& set);

 private:
  ParameterRow* CurrentRow();
  void Touch() { changed_ = true; }
  std::filesystem::path dir_;
  Prompts& prompts_;
  std::string setName_ = kNewSetName;
  std::string fundName_;
  std::optional<std::filesystem::path> file_;
  bool changed_ = false;
  std::vector<ParameterRow> parameters_;
  std::vector<GridRow> rows_;
  int selected_ = -1;
};

}  // namespace mb::allocations
