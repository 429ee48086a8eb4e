// The program's messages and questions on a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/prompts.h"

namespace mb::cli {

// What every error line of mirabook-cli starts with.
inline constexpr std::string_view kErrorPrefix = "mirabook-cli: ";

// Prompts on a terminal: messages go to stderr; questions are answered by --yes, else
// asked on the terminal, else answered No; text input is read from the terminal.
class CliPrompts : public Prompts {
 public:
  explicit CliPrompts(bool assumeYes) : assumeYes_(assumeYes) {}
  void Information(std::string_view text, std::string_view caption = {}) override;
  void Warning(std::string_view text, std::string_view caption = {}) override;
  void Error(std::string_view text, std::string_view caption = {}) override;
  bool YesNo(std::string_view text, std::string_view caption = {}) override;
  Answer YesNoCancel(std::string_view text, std::string_view caption = {}) override;
  Answer YesNoAll(std::string_view text, std::string_view caption = {}) override;
  std::optional<std::string> InputText(std::string_view caption, std::string_view label,
                                       std::string_view initial = {}, int maxLength = 0) override;
  void MissingRequiredFields(const std::vector<std::string>& captions) override;
  // The last message shown (with the prefix of a warning or an error).
  const std::string& LastMessage() const { return last_; }

 private:
  void Say(std::string_view text);
  bool assumeYes_;
  std::string last_;
};

}  // namespace mb::cli
