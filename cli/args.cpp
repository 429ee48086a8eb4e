/*
 * Parses the command line of one command. A command first declares its flags, valued options and
 * positional limits on Args, then calls Parse. Parse walks argv into values_ (option name to its
 * values, in order) and positionals_, then checks every text and the positional count, throwing
 * UsageError. The accessors read values_ afterwards, and Help renders the declarations. The free
 * functions parse and check option values for dates, whole numbers and text fields, with messages
 * that name the option.
 */
#include "cli/args.h"

#include <algorithm>
#include <charconv>

#include "cli/errors.h"
#include "core/format.h"
#include "core/text.h"

namespace mb::cli {

// Parse matches the first declaration with a given name, so a later declaration of the same name
// is never used.
Args& Args::Flag(const std::string& name, const std::string& help) {
  optionDefs_.push_back({name, OptionDef{"", help, false, false}});
  return *this;
}

Args& Args::Option(const std::string& name, const std::string& valueName, const std::string& help,
                   bool repeatable) {
  optionDefs_.push_back({name, OptionDef{valueName, help, true, repeatable}});
  return *this;
}

// Each call replaces the names and limits set by an earlier call.
Args& Args::Positional(const std::string& names, size_t minimum, size_t maximum) {
  positionalNames_ = names;
  minPositionals_ = minimum;
  maxPositionals_ = maximum;
  return *this;
}

void Args::Parse(const std::vector<std::string>& argv) {
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string a = argv[i];
    // --help or -h anywhere stops parsing at once: later arguments are not read, and no text or
    // count check runs.
    if (a == "--help" || a == "-h") {
      help_ = true;
      return;
    }
    // A bare "--" and any single-dash argument other than -h fall through and become positionals.
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      std::string value;
      bool inlineValue = false;
      // The split is at the first '=', so "--memo=a=b" gives option memo with value "a=b".
      if (auto eq = a.find('='); eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        inlineValue = true;
      }
      const std::string name = a.substr(2);
      auto it = std::find_if(optionDefs_.begin(), optionDefs_.end(),
                             [&](const auto& s) { return s.first == name; });
      if (it == optionDefs_.end()) throw UsageError("unknown option --" + name);
      const OptionDef& def = it->second;
      if (!def.takesValue) {
        if (inlineValue) throw UsageError("option --" + name + " takes no value");
        // Each occurrence of a flag stores an empty string, so a repeated flag is accepted and Has
        // reports it.
        values_[name].push_back("");
        continue;
      }
      if (!inlineValue) {
        if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
        // The next argument becomes the value even when it begins with "--".
        value = argv[++i];
      }
      // Presence in values_ marks an earlier occurrence, so a non-repeatable option given twice is
      // refused.
      if (!def.repeatable && values_.count(name))
        throw UsageError("option --" + name + " is given twice");
      values_[name].push_back(value);
      continue;
    }
    positionals_.push_back(a);
  }
  // Checks run only after every argument has been read, with width 0 (no length limit).
  for (const auto& [name, values] : values_)
    for (const auto& v : values)
      if (auto refusal = CheckText("--" + name, v, 0, TextKind::kMemo)) throw UsageError(*refusal);
  for (const auto& v : positionals_)
    if (auto refusal = CheckText(positionalNames_.empty() ? "An argument" : positionalNames_, v, 0,
                                 TextKind::kMemo))
      throw UsageError(*refusal);
  if (positionals_.size() < minPositionals_)
    throw UsageError("missing argument: " + positionalNames_);
  // The message quotes the last positional, not the first one over the limit.
  if (positionals_.size() > maxPositionals_)
    throw UsageError("unexpected argument '" + positionals_.back() + "'");
}

bool Args::Has(const std::string& name) const { return values_.count(name) > 0; }

// Returns the last value given. For a flag it is an empty string, not nullopt, because Parse
// stores "" for each occurrence.
std::optional<std::string> Args::Get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::string Args::GetOr(const std::string& name, const std::string& def) const {
  return Get(name).value_or(def);
}

std::vector<std::string> Args::All(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

// Padding uses Utf8Length, so the help column lines up by characters, not bytes. If "--output
// FILE" (13 characters) is the longest entry, "--help" gets 13 - 6 + 2 = 9 spaces.
std::string Args::Help() const {
  std::string out;
  if (!positionalNames_.empty()) out += "Arguments: " + positionalNames_ + "\n";
  if (!optionDefs_.empty()) out += "Options:\n";
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& [name, def] : optionDefs_)
    lines.emplace_back("--" + name + (def.takesValue ? " " + def.valueName : ""),
                       def.help + (def.repeatable ? " (repeatable)" : ""));
  // --help is always listed last, whether or not the command declared anything.
  lines.emplace_back("--help", "show this help");
  // One column for the descriptions, as wide as the longest option needs.
  size_t width = 0;
  for (const auto& l : lines) width = std::max(width, Utf8Length(l.first));
  for (const auto& [left, help] : lines)
    out += "  " + left + std::string(width - Utf8Length(left) + 2, ' ') + help + "\n";
  return out;
}

void CheckTextArg(const std::string& option, const std::string& field, const std::string& text,
                  size_t width) {
  // The field is named in parentheses only when it differs from the option and is not empty.
  const std::string name = field.empty() || field == option ? option : option + " (" + field + ")";
  if (auto refusal = CheckText(name, text, width, TextKind::kLine)) throw UsageError(*refusal);
}

Date ParseDateArg(const std::string& option, const std::string& text) {
  auto d = Date::Parse(text);
  if (!d)
    throw UsageError("--" + option + ": '" + text +
                     "' is not a date (use mm/dd/yyyy or YYYY-MM-DD)");
  return *d;
}

// Checks the text itself before from_chars runs. An empty string, a lone "-", "+5", " 5" and "12a"
// all fail digitsOnly and are reported as not a whole number. A "-" is always accepted here; with
// least 0, "-3" is then refused as out of range. Twenty digits pass the text check but overflow,
// and are reported as out of range too.
int64_t ParseIntArg(const std::string& option, const std::string& text, int64_t least,
                    int64_t most) {
  // An all-uppercase name such as a positional's YEAR is used as it is; any other name gets the
  // "--" prefix.
  const std::string name = option == ToUpper(option) ? option : "--" + option;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const bool negative = !text.empty() && text.front() == '-';
  const bool digitsOnly = text.size() > (negative ? 1u : 0u) &&
                          std::all_of(text.begin() + (negative ? 1 : 0), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, 10);
  if (!digitsOnly || (ec != std::errc() && ec != std::errc::result_out_of_range) || end != last)
    throw UsageError(name + ": '" + text + "' is not a whole number");
  if (ec == std::errc::result_out_of_range || value < least || value > most)
    throw UsageError(Sprintf("%s: '%s' is out of range (%d to %d)", name, text, least, most));
  return value;
}

int ParseSmallIntArg(const std::string& option, const std::string& text, int least, int most) {
  // The result lies between least and most, which are both ints, so the cast keeps the value.
  return static_cast<int>(ParseIntArg(option, text, least, most));
}

}  // namespace mb::cli
