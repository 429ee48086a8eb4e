/*
 * Allocation sets are read from and written to their line-based file format. The file has three
 * marked sections: a header with the fund and set names, one comma-text line per parameter, and
 * one line per instruction that points to its parameter by OID_Parameter. Loading builds the
 * parameters first and then attaches instructions to them. FileText writes the same sections back,
 * and SaveToFile writes them atomically. Free helpers list a company directory's set files by set
 * name and turn a set name into a file path.
 */
#include "allocations/allocation_set.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/errors.h"
#include "core/format.h"
#include "reports/report_export.h"
#include "reports/sets/comma_text.h"

namespace mb::allocations {

namespace fs = std::filesystem;
using reports::sets::PairValue;
using reports::sets::SplitCommaText;

namespace {

constexpr const char* kStartHeader = "<StartHeaderInfo>";
constexpr const char* kEndHeader = "<EndHeaderInfo>";
constexpr const char* kStartParameters = "<StartParameterInfo>";
constexpr const char* kEndParameters = "<EndParameterInfo>";
constexpr const char* kStartMethods = "<StartMethodInfo>";
constexpr const char* kEndMethods = "<EndMethodInfo>";
constexpr const char* kFundName = "FundName";
constexpr const char* kSetName = "SetName";
constexpr const char* kOid = "OID_Parameter";
constexpr const char* kCostCenter = "DAVOZ_CostCenter";
constexpr const char* kDescription = "Description";
constexpr const char* kMethodName = "MethodName";
constexpr const char* kAllocatedCostCenter = "AllocatedCostCenter";
constexpr const char* kDefaultArea = "DefaultArea";
constexpr const char* kCostCenterGroup = "CostCenterGroup";
constexpr const char* kAccountDesignator = "AccountDesignator";
constexpr const char* kValue = "Value";
constexpr const char* kWeight = "Weight";

// A pair written in quotes, its inner quotes doubled.
std::string Quoted(const char* key, const std::string& value) {
  // Inner quotes are doubled: key Description with value a"b gives "Description=a""b".
  std::string out = "\"";
  out += key;
  out += '=';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

struct NumberedLine {
  int number;
  std::string text;
};

// The lines strictly between two markers (none when the section is missing).
std::vector<NumberedLine> Section(const std::vector<std::string>& lines, const char* start,
                                  const char* end) {
  std::vector<NumberedLine> out;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    if (!inside) {
      // Markers are compared after trimming, so indented markers still count.
      inside = t == start;
      continue;
    }
    if (t == end) return out;
    // Numbers are 1-based for error messages, and blank lines are skipped; a section whose end
    // marker is missing runs to the end of the file.
    if (!t.empty()) out.push_back({static_cast<int>(i) + 1, lines[i]});
  }
  return inside ? out : std::vector<NumberedLine>{};
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("Cannot read the allocation set file " + file.string());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The CR of a CRLF line is dropped, so Windows files give the same lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string HeaderValue(const std::vector<NumberedLine>& header, const char* key) {
  for (const auto& l : header) {
    const size_t eq = l.text.find('=');
    // The key is matched without regard to case; the value is returned untrimmed, from just after
    // the first '='.
    if (eq != std::string::npos && EqualsNoCase(Trim(l.text.substr(0, eq)), key))
      return l.text.substr(eq + 1);
  }
  return {};
}

std::vector<std::string> Items(const fs::path& file, const NumberedLine& l) {
  try {
    return SplitCommaText(l.text);
  } catch (const Error& e) {
    // Parsing errors are rethrown with the file name and the 1-based line number.
    throw Error(Sprintf("%s line %d: %s", file.filename().string(), l.number, e.what()));
  }
}

int OidOf(const fs::path& file, const NumberedLine& l, const std::vector<std::string>& items) {
  const auto v = PairValue(items, kOid);
  // A missing or blank OID counts as 0.
  if (!v || Trim(*v).empty()) return 0;
  const std::string t = Trim(*v);
  int oid = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), oid);
  // from_chars must consume the whole trimmed text, so "12x" is refused even though it starts with
  // a number.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw Error(
        Sprintf("%s line %d: %s is not a number", file.filename().string(), l.number, kOid));
  return oid;
}

double NumberOf(const fs::path& file, const NumberedLine& l, const std::vector<std::string>& items,
                const char* key, double missing) {
  const auto v = PairValue(items, key);
  if (!v || Trim(*v).empty()) return missing;
  const std::string t = Trim(*v);
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  // The text must be fully consumed and finite, so "1e999" (infinite) and "3 4" both throw.
  if (end != t.c_str() + t.size() || !std::isfinite(d))
    throw Error(Sprintf("%s line %d: %s is not a number", file.filename().string(), l.number, key));
  return d;
}

}  // namespace

const std::string& TAllocationParameter::AccumulatorKey() {
  // The key is made on first use and then kept for the parameter's life. It is four random numbers
  // in hex, each padded to at least four digits. The generator is seeded once per thread.
  if (accumulatorKey_.empty()) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> below(0, 2147483646);
    accumulatorKey_ = Sprintf("%.4x%.4x%.4x%.4x", below(generator), below(generator),
                              below(generator), below(generator));
  }
  return accumulatorKey_;
}

std::string ShortestNumberText(double v) {
  char buf[64];
  // to_chars without a format gives the shortest text that reads back exactly, for example -1 for
  // an unset weight and 0.5 rather than 0.500000.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string ShortestMoneyText(Money m) {
  std::string t = m.ToString();
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

void TPostCostsSet::LoadFromFile(const fs::path& file) {
  const std::vector<std::string> lines = ReadLines(file);
  // Parameters are built into a local list and assigned only at the end, so a throw leaves
  // parameters, fundName and setName as they were.
  std::vector<TAllocationParameter> loaded;
  const auto header = Section(lines, kStartHeader, kEndHeader);
  const std::string fund = HeaderValue(header, kFundName);
  std::string name = HeaderValue(header, kSetName);

  for (const auto& l : Section(lines, kStartParameters, kEndParameters)) {
    const auto items = Items(file, l);
    TAllocationParameter p;
    p.oid = OidOf(file, l, items);
    p.method = TMethodFactory::Make(PairValue(items, kMethodName).value_or(""));
    p.method->description = PairValue(items, kDescription).value_or("");
    p.method->poolGroup = keys_.HandleOf(PairValue(items, kCostCenter).value_or(""));
    p.method->allocatedCostCenter = PairValue(items, kAllocatedCostCenter).value_or("");
    // An empty or unknown DefaultArea text throws.
    p.method->area = AreaFromText(PairValue(items, kDefaultArea).value_or(""));
    loaded.push_back(std::move(p));
  }
  for (const auto& l : Section(lines, kStartMethods, kEndMethods)) {
    const auto items = Items(file, l);
    const int oid = OidOf(file, l, items);
    // Instructions attach to the first parameter with a matching OID, so parameters sharing an OID
    // give all instructions to the earlier one.
    auto it = std::find_if(loaded.begin(), loaded.end(),
                           [oid](const TAllocationParameter& p) { return p.oid == oid; });
    if (it == loaded.end())
      throw Error(Sprintf("Cannot find OID_Parameter %d in TPostCostsSet.LoadMethodInfo", oid));
    TAbstractAllocationInstruction i;
    i.benefittingGroup = keys_.HandleOf(PairValue(items, kCostCenter).value_or(""));
    i.costCenterGroup = PairValue(items, kCostCenterGroup).value_or("");
    i.accountDesignator = PairValue(items, kAccountDesignator).value_or("");
    // The value is first taken through double and rounded, which covers forms such as exponents; a
    // text that Money parses exactly then replaces it.
    i.value = Money::RoundedFromDouble(NumberOf(file, l, items, kValue, 0));
    // An exact decimal keeps all its digits.
    if (auto v = PairValue(items, kValue))
      if (auto exact = Money::Parse(Trim(*v))) i.value = *exact;
    // A missing weight stays -1, meaning no weight.
    i.weight = NumberOf(file, l, items, kWeight, -1);
    it->method->instructions.push_back(std::move(i));
  }
  parameters = std::move(loaded);
  fundName = fund;
  // A header without a SetName falls back to kDefaultSetName.
  setName = name.empty() ? kDefaultSetName : name;
}

std::string TPostCostsSet::FileText() const {
  std::ostringstream o;
  o << kStartHeader << "\n"
    << kFundName << '=' << fundName << "\n"
    << kSetName << '=' << setName << "\n"
    << kEndHeader << "\n"
    << kStartParameters << "\n";
  for (const auto& p : parameters) {
    const TAbstractMethod& m = *p.method;
    // Parameter text fields are quoted so commas and quotes inside them survive SplitCommaText.
    // Keys are written as text, not as handles, because handles belong to this set's key table.
    o << kOid << '=' << p.oid << ',' << Quoted(kCostCenter, keys_.KeyOf(m.poolGroup)) << ','
      << Quoted(kDescription, m.description) << ',' << Quoted(kMethodName, m.Name()) << ','
      << Quoted(kAllocatedCostCenter, m.allocatedCostCenter) << ','
      << Quoted(kDefaultArea, AreaText(m.area)) << "\n";
  }
  o << kEndParameters << "\n" << kStartMethods << "\n";
  for (const auto& p : parameters)
    for (const auto& i : p.method->instructions)
      o << kOid << '=' << p.oid << ',' << Quoted(kCostCenter, keys_.KeyOf(i.benefittingGroup))
        << ',' << Quoted(kCostCenterGroup, i.costCenterGroup) << ','
        << Quoted(kAccountDesignator, i.accountDesignator) << ',' << kValue << '='
        << ShortestMoneyText(i.value) << ',' << kWeight << '=' << ShortestNumberText(i.weight)
        << "\n";
  o << kEndMethods << "\n";
  return o.str();
}

void TPostCostsSet::SaveToFile(const fs::path& file) const {
  for (const auto& p : parameters)
    if (p.Description().find_first_of("\n") != std::string::npos)
      throw Error("A parameter name must be one line of text");
  if (setName.find_first_of("\n") != std::string::npos)
    throw Error("The set name must be one line of text");
  const std::string text = FileText();
  // The text is built in full before the file is opened, so a throw while building it leaves the
  // old file in place.
  reports::WriteFileAtomically(file, [&](std::ostream& out) { out << text; });
}

std::optional<std::string> TPostCostsSet::ReadSetName(const fs::path& file) {
  // Any read or parse error, or an empty name, makes the file not count as a set.
  try {
    const auto lines = ReadLines(file);
    const std::string name = HeaderValue(Section(lines, kStartHeader, kEndHeader), kSetName);
    if (name.empty()) return std::nullopt;
    return name;
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::vector<std::string> TPostCostsSet::ParameterDescriptions() const {
  std::vector<std::string> out;
  for (const auto& p : parameters) out.push_back(p.Description());
  return out;
}

void TPostCostsSet::SetFund(int64_t handle, const std::string& name) {
  fundHandle = handle;
  fundName = name;
  for (auto& p : parameters) p.method->fund = handle;
}

TAllocationParameter* TPostCostsSet::FindParameter(int oid) {
  // The pointer points into parameters and is invalidated when that vector is reassigned or grows.
  for (auto& p : parameters)
    if (p.oid == oid) return &p;
  return nullptr;
}

std::vector<SetFileEntry> ListSetFiles(const fs::path& companyDirectory) {
  std::vector<SetFileEntry> out;
  std::error_code ec;
  // The error_code overloads make an unreadable directory or entry give fewer entries instead of
  // throwing.
  for (const auto& e : fs::directory_iterator(companyDirectory, ec)) {
    if (!e.is_regular_file(ec)) continue;
    if (!EqualsNoCase(e.path().extension().string(), kSetFileExtension)) continue;
    if (auto name = TPostCostsSet::ReadSetName(e.path())) out.push_back({*name, e.path()});
  }
  // Names are sorted without regard to case, and the path breaks ties between files that share a
  // set name.
  std::sort(out.begin(), out.end(), [](const SetFileEntry& a, const SetFileEntry& b) {
    const std::string ua = ToUpper(a.setName), ub = ToUpper(b.setName);
    return ua != ub ? ua < ub : a.file < b.file;
  });
  return out;
}

fs::path SetFilePath(const fs::path& companyDirectory, const std::string& setName) {
  // The name becomes a file name inside the company directory and nowhere else.
  const bool bad =
      setName.empty() || setName == "." || setName == ".." ||
      std::any_of(setName.begin(), setName.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
      });
  if (bad) throw Error("A set name cannot be empty or hold / \\ : or control characters");
  return companyDirectory / (setName + kSetFileExtension);
}

}  // namespace mb::allocations
