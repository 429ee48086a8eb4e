// Allocation sets (TPostCostsSet): named lists of allocation parameters kept as text files
// ("<set name>.cai") in the company directory.
//
// File layout, one item per line:
//   <StartHeaderInfo>
//   FundName=<fund>
//   SetName=<set name>
//   <EndHeaderInfo>
//   <StartParameterInfo>
//   OID_Parameter=1,"DAVOZ_CostCenter=<pool key>","Description=<name>","MethodName=<method>",
//     "AllocatedCostCenter=<text>","DefaultArea=<area>"            (one line per parameter)
//   <EndParameterInfo>
//   <StartMethodInfo>
//   OID_Parameter=1,"DAVOZ_CostCenter=<key>","CostCenterGroup=<text>",
//     "AccountDesignator=<text>",Value=30,Weight=-1              (one line per instruction)
//   <EndMethodInfo>
// A parameter or instruction line is a comma text of name=value pairs: a quoted pair has
// its inner quotes doubled, so a description may hold commas, quotes and "=". Value and
// Weight are written in the shortest form that reads back to the same number. A missing
// section reads as an empty one; a missing OID_Parameter reads 0.
//
// A cost-centre-group key is the group's number text ("100", or "100-20" with two levels).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allocations/allocation_methods.h"
#include "reports/model/accumulators.h"
#include "reports/sets/segment_sets.h"

namespace mb::allocations {

namespace model = reports::model;

inline constexpr const char* kDefaultSetName = "New Allocation Set";
inline constexpr const char* kSetFileExtension = ".cai";
inline constexpr const char* kNoRuleMessage =
    "You have not set an accumulator rule for one of your parameters";

// One parameter of a set (TAllocationParameter).
struct TAllocationParameter {
  int oid = 0;
  std::unique_ptr<TAbstractMethod> method;  // holds the description (the parameter's name)
  std::optional<model::TBaseAccumRule> rule;

  const std::string& Description() const { return method->description; }
  // Made on first use from four random numbers: "%.4x%.4x%.4x%.4x".
  const std::string& AccumulatorKey();

 private:
  std::string accumulatorKey_;
};

class TPostCostsSet {
 public:
  std::string setName = kDefaultSetName;
  std::string fundName;
  int64_t fundHandle = 0;
  std::vector<TAllocationParameter> parameters;

  // Reads a set file (header, parameters, instructions); the earlier parameters are
  // dropped. Throws mb::Error naming the file and line for a line it cannot read, and
  // "Cannot find OID_Parameter %d in TPostCostsSet.LoadMethodInfo" for an instruction of
  // no parameter.
  void LoadFromFile(const std::filesystem::path& file);
  // The file text (what SaveToFile writes).
  std::string FileText() const;
  // Writes the file whole (a temporary file renamed over it).
  void SaveToFile(const std::filesystem::path& file) const;
  // Reads only the set name of a file; nullopt when the file cannot be read.
  static std::optional<std::string> ReadSetName(const std::filesystem::path& file);

  std::vector<std::string> ParameterDescriptions() const;
  // Gives every method the run's fund.
  void SetFund(int64_t handle, const std::string& name);
  TAllocationParameter* FindParameter(int oid);

  // Cost-centre-group key texts and their handles.
  reports::sets::CostCenterGroupKeys& Keys() { return keys_; }
  const reports::sets::CostCenterGroupKeys& Keys() const { return keys_; }
  // The key text of a handle ("" when unknown).
  std::string KeyOf(int64_t handle) const { return keys_.KeyOf(handle); }
  int64_t HandleOf(std::string_view key) { return keys_.HandleOf(key); }

 private:
  reports::sets::CostCenterGroupKeys keys_;
};

// A set file of the company: its path and its set name.
struct SetFileEntry {
  std::string setName;
  std::filesystem::path file;
};
// Every "*.cai" file of the directory that names a set, sorted by set name.
std::vector<SetFileEntry> ListSetFiles(const std::filesystem::path& companyDirectory);
// companyDirectory / (setName + ".cai"); throws mb::Error for a name that is empty or
// holds a path separator, ":" or a control character.
std::filesystem::path SetFilePath(const std::filesystem::path& companyDirectory,
                                  const std::string& setName);

// The shortest decimal text that reads back to the same number ("30", "33.3333", "-1").
std::string ShortestNumberText(double v);
std::string ShortestMoneyText(Money m);

}  // namespace mb::allocations
