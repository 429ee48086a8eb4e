/*
 * Terminal prompts in which every message and question goes to stderr as one line and the last
 * message is kept for LastMessage. Warnings and errors carry the program's error prefix. Questions
 * answer Yes under --yes, No without a terminal, and otherwise read a y/N line. Text input is read
 * only from a terminal.
 */
#include "cli/cli_prompts.h"

#include <unistd.h>

#include <iostream>

#include "core/format.h"

namespace mb::cli {

namespace {

std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    out += (c == '\n') ? ' ' : c;
  }
  return Trim(out);
}

}  // namespace

void CliPrompts::Say(std::string_view text) {
  last_ = OneLine(text);
  std::fprintf(stderr, "%s\n", last_.c_str());
}

void CliPrompts::Information(std::string_view text, std::string_view) { Say(text); }
// Warnings and errors carry the program's prefix, like the errors main() prints.
void CliPrompts::Warning(std::string_view text, std::string_view) {
  // The prefix is added before Say, so LastMessage includes it.
  Say(std::string(kErrorPrefix) + std::string(text));
}
void CliPrompts::Error(std::string_view text, std::string_view) {
  Say(std::string(kErrorPrefix) + std::string(text));
}

bool CliPrompts::YesNo(std::string_view text, std::string_view caption) {
  return YesNoCancel(text, caption) == Answer::Yes;
}

// Only "y" or "yes" in any case is Yes; --yes answers without reading, and no terminal, end of
// input or any other reply is No.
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
  // Cancel and All never come back; every reply is Yes or No.
  return YesNoCancel(text, caption) == Answer::Yes ? Answer::Yes : Answer::No;
}

std::optional<std::string> CliPrompts::InputText(std::string_view caption, std::string_view label,
                                                 std::string_view initial, int) {
  if (!::isatty(STDIN_FILENO)) {
    // Without a terminal the user is told to give the value as an option, and nothing is returned.
    Say(OneLine(label) + " (no terminal to type " + OneLine(caption) +
        " on: give it as an option)");
    return std::nullopt;
  }
  std::fprintf(stderr, "%s\n%s: ", OneLine(label).c_str(), OneLine(caption).c_str());
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  line = Trim(line);
  // A blank reply counts as no reply.
  if (line.empty()) return std::nullopt;
  return line;
}

void CliPrompts::MissingRequiredFields(const std::vector<std::string>& captions) {
  std::string all;
  for (const auto& c : captions) all += (all.empty() ? "" : ", ") + c;
  Say("The following fields are required: " + all);
}

}  // namespace mb::cli
