// The options and arguments of one command of mirabook-cli, and the parsers of option
// values (dates, whole numbers) that every command shares.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"

namespace mb::cli {

// Options of one command. Declare what the command takes, then Parse.
class Args {
 public:
  // A flag without a value.
  Args& Flag(const std::string& name, const std::string& help);
  // An option with a value; repeatable ones collect every value.
  Args& Option(const std::string& name, const std::string& valueName, const std::string& help,
               bool repeatable = false);
  // Positional arguments (names for the help text) with their least and greatest count.
  static constexpr size_t kUnlimited = static_cast<size_t>(-1);
  Args& Positional(const std::string& names, size_t minimum, size_t maximum);

  // Every value must be valid UTF-8 without control characters other than line breaks and
  // tabs (CheckTextArg holds a field of one line to its width).
  void Parse(const std::vector<std::string>& argv);

  bool Has(const std::string& name) const;
  std::optional<std::string> Get(const std::string& name) const;
  std::string GetOr(const std::string& name, const std::string& def) const;
  std::vector<std::string> All(const std::string& name) const;
  const std::vector<std::string>& Positionals() const { return positionals_; }
  bool HelpAsked() const { return help_; }
  std::string Help() const;

 private:
  struct OptionDef {
    std::string valueName, help;
    bool takesValue = false, repeatable = false;
  };
  std::vector<std::pair<std::string, OptionDef>> optionDefs_;
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positionals_;
  std::string positionalNames_;
  size_t minPositionals_ = 0;
  size_t maxPositionals_ = 0;
  bool help_ = false;
};

// Refuses (UsageError) text for a field of the books that is not one line of valid UTF-8
// or is longer than the field's width in characters (0: no width); the message names the
// option and the field, e.g. "--name (Company Name) can have at most 45 characters.".
void CheckTextArg(const std::string& option, const std::string& field, const std::string& text,
                  size_t width);

// Parses a date given as mm/dd/yyyy or YYYY-MM-DD; throws UsageError naming the option.
Date ParseDateArg(const std::string& option, const std::string& text);

// The largest whole number an option takes unless it says otherwise: every number, handle
// and code of the books fits (and so does an int).
inline constexpr int64_t kMaxWholeNumber = 2147483647;
// Parses a whole number of decimal digits (a leading "-" only when least < 0) between least
// and most; throws UsageError naming the option. Every whole number of the command line goes
// through here, so nothing is cut or wrapped on its way into the books.
int64_t ParseIntArg(const std::string& option, const std::string& text, int64_t least = 0,
                    int64_t most = kMaxWholeNumber);
// The same for a value kept in an int; the rules of the value (a size from 2 to 6, a month)
// are the data module's, which say so in their own words.
int ParseSmallIntArg(const std::string& option, const std::string& text, int least = 0,
                     int most = static_cast<int>(kMaxWholeNumber));

}  // namespace mb::cli
