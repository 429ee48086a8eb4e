/*
 * Implements the command-line frame that every command uses. Args records option definitions
 * through chained calls, then Parse fills values and positionals from argv, and commands read them
 * back with Has, Get and All. Output collects rows and prints them as aligned text, CSV or JSON,
 * while CliPrompts and TerminalProgress send messages, questions and a progress bar to stderr.
 * Session builds the company services from the global options, opens a company when a command
 * asks, and creates the security object only on first use for LogOn, RequireAccess and
 * RequireAdministrator. Options must be defined before Parse, and OpenCompany or LogOn must run
 * before company data is touched.
 */
#include "cli/cli.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/format.h"
#include "shell/access_table.h"
#include "shell/command_map.h"
#include "shell/password_hash.h"
#include "shell/security.h"
#include "store/database.h"

namespace mb::cli {

namespace {

// Collapses text to one line for stderr: carriage returns are dropped, each newline becomes a
// space and the result is trimmed, so "a\r\nb\n" becomes "a b".
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    out += (c == '\n') ? ' ' : c;
  }
  return Trim(out);
}

// Quotes a field only when it holds a comma, a quote, CR or LF. Inside the quotes each quote is
// doubled, so say "x" becomes "say ""x""" wrapped in quotes, and plain fields pass unchanged.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Counts UTF-8 characters rather than bytes by skipping continuation bytes (10xxxxxx), so "é" is
// two bytes but counts 1; this keeps text columns aligned for accented names.
size_t DisplayWidth(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Args

Args& Args::Flag(const std::string& name, const std::string& help) {
  // A flag keeps no value name and takes no value; definitions stay in the order they were added,
  // which is the order Help prints.
  optionDefs_.push_back({name, OptionDef{"", help, false, false}});
  return *this;
}

Args& Args::Option(const std::string& name, const std::string& valueName, const std::string& help,
                   bool repeatable) {
  optionDefs_.push_back({name, OptionDef{valueName, help, true, repeatable}});
  return *this;
}

// Only one positional description is kept, so a second call replaces the names and both limits of
// the first.
Args& Args::Positional(const std::string& names, size_t minimum, size_t maximum) {
  positionalNames_ = names;
  minPositionals_ = minimum;
  maxPositionals_ = maximum;
  return *this;
}

// Scans argv once: "--help" or "-h" anywhere stops at once and skips the positional count checks.
// "--name=value" and "--name value" both fill values_, and anything else, including a bare "--" or
// a short "-x", is kept as a positional.
void Args::Parse(const std::vector<std::string>& argv) {
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      help_ = true;
      return;
    }
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      std::string value;
      bool inlineValue = false;
      // Splits at the first '=', so "--memo=a=b" gives the value "a=b".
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
        // A flag records an empty string so Has sees it; Get on a flag therefore returns "" rather
        // than nothing.
        values_[name].push_back("");
        continue;
      }
      if (!inlineValue) {
        // The next word is taken as the value even if it starts with "--", so "--year --format"
        // gives year the value "--format".
        if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
        value = argv[++i];
      }
      // The repeat check runs before the value is added; repeatable options collect every value in
      // the order given.
      if (!def.repeatable && values_.count(name))
        throw UsageError("option --" + name + " is given twice");
      values_[name].push_back(value);
      continue;
    }
    positionals_.push_back(a);
  }
  // Counts are checked only after the whole scan, and the extra-argument message names the last
  // positional, not the first one over the limit.
  if (positionals_.size() < minPositionals_)
    throw UsageError("missing argument: " + positionalNames_);
  if (positionals_.size() > maxPositionals_)
    throw UsageError("unexpected argument '" + positionals_.back() + "'");
}

bool Args::Has(const std::string& name) const { return values_.count(name) > 0; }

// Returns the last value given, so a repeatable "--x a --x b" gives "b" here while All gives both.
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

std::string Args::Help() const {
  std::string out;
  if (!positionalNames_.empty()) out += "Arguments: " + positionalNames_ + "\n";
  if (!optionDefs_.empty()) out += "Options:\n";
  for (const auto& [name, def] : optionDefs_) {
    std::string left = "  --" + name + (def.takesValue ? " " + def.valueName : "");
    // Pads the option column to 34 characters so the help texts line up; a longer entry gets just
    // the single space that follows.
    if (left.size() < 34) left += std::string(34 - left.size(), ' ');
    out += left + " " + def.help + (def.repeatable ? " (repeatable)" : "") + "\n";
  }
  out += "  --help                             show this help\n";
  return out;
}

// Only the exact lowercase words are accepted; "CSV" is a usage error.
Format ParseFormat(const std::string& text) {
  if (text == "text") return Format::Text;
  if (text == "csv") return Format::Csv;
  if (text == "json") return Format::Json;
  throw UsageError("--format must be text, csv or json");
}

// ---------------------------------------------------------------------------------------
// Output

void Output::Print(Format format, std::FILE* out) const {
  switch (format) {
    case Format::Csv: {
      // CSV prints the header, then each row; every field goes through CsvField and rows may carry
      // a different number of cells than the header.
      for (size_t i = 0; i < columns_.size(); ++i)
        std::fprintf(out, "%s%s", i ? "," : "", CsvField(columns_[i]).c_str());
      std::fprintf(out, "\n");
      for (const auto& r : rows_) {
        for (size_t i = 0; i < r.size(); ++i)
          std::fprintf(out, "%s%s", i ? "," : "", CsvField(r[i]).c_str());
        std::fprintf(out, "\n");
      }
      break;
    }
    case Format::Json: {
      std::fprintf(out, "[");
      // JSON is an array with one object per row keyed by column name; cells beyond the column
      // count, or columns beyond the row, are left out.
      for (size_t k = 0; k < rows_.size(); ++k) {
        std::fprintf(out, "%s\n  {", k ? "," : "");
        for (size_t i = 0; i < columns_.size() && i < rows_[k].size(); ++i)
          std::fprintf(out, "%s%s: %s", i ? ", " : "", JsonString(columns_[i]).c_str(),
                       JsonString(rows_[k][i]).c_str());
        std::fprintf(out, "}");
      }
      // With rows the closing bracket gets its own line; an empty table prints "[]".
      std::fprintf(out, "%s]\n", rows_.empty() ? "" : "\n");
      break;
    }
    case Format::Text: {
      // Each text column is as wide as its widest header or cell in display characters; cells
      // beyond the header count are ignored.
      std::vector<size_t> width(columns_.size());
      for (size_t i = 0; i < columns_.size(); ++i) width[i] = DisplayWidth(columns_[i]);
      for (const auto& r : rows_)
        for (size_t i = 0; i < r.size() && i < width.size(); ++i)
          width[i] = std::max(width[i], DisplayWidth(r[i]));
      auto line = [&](const std::vector<std::string>& cells) {
        std::string s;
        for (size_t i = 0; i < cells.size() && i < width.size(); ++i) {
          s += cells[i];
          // Every cell but the last is padded to its column width plus two spaces, so width 5 and
          // cell "abc" add 4 spaces; the last cell gets no trailing spaces.
          if (i + 1 < cells.size()) s += std::string(width[i] - DisplayWidth(cells[i]) + 2, ' ');
        }
        std::fprintf(out, "%s\n", s.c_str());
      };
      line(columns_);
      for (const auto& r : rows_) line(r);
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// CliPrompts

void CliPrompts::Say(std::string_view text) {
  // Keeps the one-line form as the last message before printing it.
  last_ = OneLine(text);
  std::fprintf(stderr, "%s\n", last_.c_str());
}

void CliPrompts::Information(std::string_view text, std::string_view) { Say(text); }
void CliPrompts::Warning(std::string_view text, std::string_view) { Say(text); }
void CliPrompts::Error(std::string_view text, std::string_view) { Say(text); }

bool CliPrompts::YesNo(std::string_view text, std::string_view caption) {
  return YesNoCancel(text, caption) == Answer::Yes;
}

// Answers in this order: --yes gives Yes, no terminal on stdin gives No with a hint, otherwise one
// line is read. Only "y" or "yes" in any case means Yes; end of input, an empty line or anything
// else means No, and Cancel is never returned.
Answer CliPrompts::YesNoCancel(std::string_view text, std::string_view) {
  const std::string q = OneLine(text);
  if (assumeYes_) {
    std::fprintf(stderr, "%s Yes\n", q.c_str());
    return Answer::Yes;
  }
  if (!::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "%s No (use --yes to answer Yes)\n", q.c_str());
    return Answer::No;
  }
  std::fprintf(stderr, "%s [y/N] ", q.c_str());
  std::string line;
  if (!std::getline(std::cin, line)) return Answer::No;
  line = ToLower(Trim(line));
  return (line == "y" || line == "yes") ? Answer::Yes : Answer::No;
}

Answer CliPrompts::YesNoAll(std::string_view text, std::string_view caption) {
  // Any answer other than Yes becomes No.
  return YesNoCancel(text, caption) == Answer::Yes ? Answer::Yes : Answer::No;
}

std::optional<std::string> CliPrompts::InputText(std::string_view caption, std::string_view label,
                                                 std::string_view initial, int) {
  // Without a terminal only the label is shown and nothing is returned; an empty or blank reply
  // also returns nothing, so callers cannot tell it from no reply.
  if (!::isatty(STDIN_FILENO)) {
    Say(label);
    return std::nullopt;
  }
  // The label goes on its own line and the caption serves as the prompt.
  std::fprintf(stderr, "%s\n%s: ", OneLine(label).c_str(), OneLine(caption).c_str());
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  line = Trim(line);
  if (line.empty()) return std::nullopt;
  return line;
}

void CliPrompts::MissingRequiredFields(const std::vector<std::string>& captions) {
  std::string all;
  for (const auto& c : captions) all += (all.empty() ? "" : ", ") + c;
  Say("The following fields are required: " + all);
}

// ---------------------------------------------------------------------------------------
// TerminalProgress

void TerminalProgress::Start(std::string_view caption, int total) {
  // Start resets the counts and checks whether stderr is a terminal; without one, or with a total
  // of 0 or less, nothing is drawn.
  caption_ = std::string(caption);
  total_ = total;
  done_ = 0;
  drawnPercent_ = -1;
  tty_ = ::isatty(STDERR_FILENO);
  Draw();
}

void TerminalProgress::Step(int count) {
  done_ += count;
  Draw();
}

void TerminalProgress::End() {
  // Ends the bar's line only if something was drawn, so later messages start on a fresh line.
  if (tty_ && drawnPercent_ >= 0) std::fprintf(stderr, "\n");
  drawnPercent_ = -1;
  tty_ = false;
}

void TerminalProgress::Draw() {
  if (!tty_ || total_ <= 0) return;
  // Clamps done to total and multiplies in 64 bits so large counts do not overflow; 7 of 20 gives
  // 35.
  const int percent = static_cast<int>(100LL * std::min(done_, total_) / total_);
  // Redraws only when the percentage changes, so a bar draws at most 101 times however many steps
  // are taken.
  if (percent == drawnPercent_) return;
  drawnPercent_ = percent;
  // A 30-character bar: 35 percent fills 35*30/100 = 10 characters.
  const int filled = percent * 30 / 100;
  // The leading \r returns to the start of the line, so each drawing overwrites the previous one.
  std::fprintf(stderr, "\r%s [%s%s] %3d%%", caption_.c_str(), std::string(filled, '#').c_str(),
               std::string(30 - filled, ' ').c_str(), percent);
  std::fflush(stderr);
}

// ---------------------------------------------------------------------------------------
// Session

Session::Session(GlobalOptions options)
    : options_(std::move(options)),
      configDir_(ConfigDirectory()),
      registry_(configDir_),
      prompts_(options_.assumeYes) {
  // The company services are built from the session's configuration directory, the data root
  // resolved from the data-root option and that directory, and the session's registry, prompts,
  // progress and log.
  company::ProgramContext ctx{configDir_, ResolveDataRoot(options_.dataRoot, configDir_),
                              registry_,  prompts_,
                              progress_,  log_};
  services_ = std::make_unique<company::CompanyServices>(std::move(ctx));
}

Session::~Session() {
  // Logs off only if security was ever created.
  if (security_) security_->LogOff();
}

void Session::OpenCompany() {
  auto& s = *services_;
  const auto companies = s.ListCompanies();
  if (companies.empty())
    throw Error("There is no organization yet; create one with 'mirabook-cli company create'.");
  std::string sub;
  // --company is matched against subdirectories ignoring case. Without it, a single company is
  // taken, and with several the one whose handle equals the registry's LastCompany value (default
  // 1) is taken. No match in any branch is an Error, and a failed open refuses the command.
  if (options_.company) {
    for (const auto& c : companies)
      if (EqualsNoCase(c.subDirectory, *options_.company)) sub = c.subDirectory;
    if (sub.empty())
      throw Error("No organization has the subdirectory '" + *options_.company + "'.");
  } else if (companies.size() == 1) {
    sub = companies.front().subDirectory;
  } else {
    const int64_t last =
        s.Context().registry.ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1);
    for (const auto& c : companies)
      if (c.handle == last) sub = c.subDirectory;
    if (sub.empty()) throw Error("Several organizations exist; choose one with --company SUBDIR.");
  }
  if (!s.OpenCompanyBySubdirectory(sub)) throw Refused();
}

shell::Security& Session::GetSecurity() {
  // Crypto is set up just before the security object is first made; the system database is passed
  // as a callback, so it is reached only when security asks for it.
  if (!security_) {
    shell::InitCrypto();
    security_ = std::make_unique<shell::Security>(
        [this]() -> store::Database& { return services_->SystemDb(); }, prompts_, "mirabook-cli");
  }
  return *security_;
}

// False until GetSecurity has run at least once.
bool Session::LoggedOn() const { return security_ && security_->LoggedOn(); }

void Session::LogOn() {
  shell::Security& security = GetSecurity();
  if (security.LoggedOn()) return;
  // A data root without a system database has no users; looking must not make one (a
  // refused first command leaves a fresh data root empty).
  std::error_code ec;
  if (!std::filesystem::exists(services_->Context().dataRoot / store::kSystemFile, ec)) return;
  bool anyUser = false;
  try {
    // A failure while checking for users is shown as the security-files message and refuses the
    // command.
    anyUser = security.AnyUser();
  } catch (const Error&) {
    prompts_.Error(shell::kSecurityFilesMessage);
    throw Refused();
  }
  // With no users defined, no log-on happens, and RequireAccess and RequireAdministrator then let
  // the command through.
  if (!anyUser) return;
  // The name comes from --user or, failing that, is typed on a terminal. The password comes from
  // --password-file, else is typed with echo off, else the command is refused.
  std::string name = options_.user.value_or("");
  if (name.empty() && ::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "User name: ");
    std::getline(std::cin, name);
    name = Trim(name);
  }
  if (name.empty()) {
    prompts_.Error("This data root has users: log on with --user NAME.");
    throw Refused();
  }
  std::string password;
  if (options_.passwordFile) {
    password = ReadPasswordFile(*options_.passwordFile);
  } else if (auto typed = ReadSecretFromTerminal("Password for " + name + ": ")) {
    password = std::move(*typed);
  } else {
    prompts_.Error("A password is needed: give --password-file FILE or run on a terminal.");
    throw Refused();
  }
  const shell::LogonResult result = security.LogOn(name, password);
  // The password is wiped right after the attempt, before the result is handled, on every path.
  shell::WipeString(password);
  switch (result) {
    case shell::LogonResult::Ok:
      return;
    case shell::LogonResult::Refused:
      prompts_.Error(shell::kLogonRefused);
      break;
    case shell::LogonResult::Disabled:
      prompts_.Error(shell::kUserDisabled);
      break;
    case shell::LogonResult::NoSecurityFiles:
      prompts_.Error(shell::kSecurityFilesMessage);
      break;
  }
  throw Refused();
}

// Passes when no one is logged on (a data root without users) or the user holds the right.
// Otherwise the error names the user, the right's letter and its caption (empty if the letter has
// no entry), then refuses.
void Session::RequireAccess(char label) {
  LogOn();
  if (!LoggedOn() || security_->MayUse(label)) return;
  const shell::AccessEntry* entry = shell::FindAccessEntry(label);
  prompts_.Error(Sprintf("User %s does not have the right '%c' (%s) that this command needs.",
                         security_->Current().name, label,
                         entry ? shell::PlainCaption(entry->caption) : std::string()));
  throw Refused();
}

void Session::RequireAdministrator() {
  LogOn();
  // As with RequireAccess, a data root without users passes; otherwise only an administrator does.
  if (!LoggedOn() || security_->Current().administrator) return;
  prompts_.Error("Only a user with administrative rights can do this.");
  throw Refused();
}

// Turns echo off while reading and restores the old settings whether or not the read succeeds.
// Without a terminal on stdin it returns nothing and shows no prompt.
std::optional<std::string> ReadSecretFromTerminal(const std::string& prompt) {
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios old{};
  // If the terminal settings cannot be read, the line is read with echo left on.
  const bool haveTerm = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (haveTerm) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (haveTerm) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  // Echo was off, so the typed Enter did not move the cursor; this newline does.
  std::fprintf(stderr, "\n");
  if (!read) return std::nullopt;
  // Drops a trailing CR so input ending in CRLF gives the same password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Only the first line of the file is used, without a trailing CR. An empty or unreadable file is
// an Error, while a file whose first line is empty gives an empty password.
std::string ReadPasswordFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line))
    throw Error(Sprintf("Cannot read the password file %s.", file.string()));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Linear search in which the first command registered with that group and name wins.
const Command* CommandTable::Find(const std::string& group, const std::string& name) const {
  for (const auto& c : commands_)
    if (c.group == group && c.name == name) return &c;
  return nullptr;
}

bool CommandTable::HasGroup(const std::string& group) const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [&](const Command& c) { return c.group == group; });
}

Date ParseDateArg(const std::string& option, const std::string& text) {
  auto d = Date::Parse(text);
  if (!d)
    throw UsageError("--" + option + ": '" + text +
                     "' is not a date (use mm/dd/yyyy or YYYY-MM-DD)");
  return *d;
}

// The whole text must be a base-10 number. Leading whitespace is accepted, but "12x", "12 ", ""
// and values beyond long long are refused as usage errors, and the message adds "--" before the
// option name.
int64_t ParseIntArg(const std::string& option, const std::string& text) {
  try {
    size_t used = 0;
    const long long v = std::stoll(text, &used, 10);
    if (used == text.size()) return v;
  } catch (const std::exception&) {
  }
  throw UsageError("--" + option + ": '" + text + "' is not a whole number");
}

}  // namespace mb::cli
