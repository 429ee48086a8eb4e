/*
 * Records every prompt as an Entry before answering it, so tests can inspect what was shown
 * through Entries, Texts, LastText and Saw. Questions take their answers from a first-in-first-out
 * queue filled by Answer. InputText takes its answers from a separate queue of optional texts.
 * When the answer queue is empty, a default answer is used if one was set; otherwise the question
 * throws. An empty text queue always throws.
 */
#include "core/scripted_prompts.h"

#include "core/errors.h"

namespace mb {

ScriptedPrompts& ScriptedPrompts::Answer(mb::Answer a) {
  answers_.push_back(a);
  return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerText(std::optional<std::string> text) {
  texts_.push_back(std::move(text));
  return *this;
}

std::vector<std::string> ScriptedPrompts::Texts() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.text);
  return out;
}

std::string ScriptedPrompts::LastText() const {
  return entries_.empty() ? std::string() : entries_.back().text;
}

bool ScriptedPrompts::Saw(std::string_view text) const {
  for (const auto& e : entries_)
    if (e.text == text) return true;
  return false;
}

// Queued answers come first, so the default only covers questions past the end of the script. The
// default is never consumed and answers every later question.
mb::Answer ScriptedPrompts::Next(std::string_view text) {
  if (!answers_.empty()) {
    mb::Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  if (defaultAnswer_) return *defaultAnswer_;
  throw mb::Error("Unexpected question: " + std::string(text));
}

void ScriptedPrompts::Information(std::string_view text, std::string_view caption) {
  entries_.push_back({Kind::Information, std::string(text), std::string(caption)});
}
void ScriptedPrompts::Warning(std::string_view text, std::string_view caption) {
  entries_.push_back({Kind::Warning, std::string(text), std::string(caption)});
}
void ScriptedPrompts::Error(std::string_view text, std::string_view caption) {
  entries_.push_back({Kind::Error, std::string(text), std::string(caption)});
}
bool ScriptedPrompts::YesNo(std::string_view text, std::string_view caption) {
  // The entry is pushed before Next, so a question that throws is still listed in Entries.
  entries_.push_back({Kind::YesNo, std::string(text), std::string(caption)});
  mb::Answer a = Next(text);
  // Yes and YesToAll both give true; No, NoToAll and Cancel all give false.
  return a == mb::Answer::Yes || a == mb::Answer::YesToAll;
}
mb::Answer ScriptedPrompts::YesNoCancel(std::string_view text, std::string_view caption) {
  entries_.push_back({Kind::YesNoCancel, std::string(text), std::string(caption)});
  return Next(text);
}
mb::Answer ScriptedPrompts::YesNoAll(std::string_view text, std::string_view caption) {
  entries_.push_back({Kind::YesNoAll, std::string(text), std::string(caption)});
  return Next(text);
}
std::optional<std::string> ScriptedPrompts::InputText(std::string_view caption,
                                                      std::string_view label,
                                                      std::string_view initial, int maxLength) {
  // The label becomes the entry's text and the caption its caption. The entry is recorded even
  // when the request then throws.
  entries_.push_back({Kind::InputText, std::string(label), std::string(caption)});
  if (texts_.empty()) throw mb::Error("Unexpected input request: " + std::string(label));
  // A queued nullopt is returned as it is, which callers read as Cancel.
  auto t = texts_.front();
  texts_.pop_front();
  return t;
}
void ScriptedPrompts::MissingRequiredFields(const std::vector<std::string>& captions) {
  // Captions are joined with '\n' and no trailing newline: {"Name", "Date"} gives "Name\nDate",
  // and no captions give "".
  std::string joined;
  for (const auto& c : captions) {
    if (!joined.empty()) joined += '\n';
    joined += c;
  }
  // The fixed heading is the entry's text, so Saw and Texts match the heading, not the field
  // names.
  entries_.push_back({Kind::MissingRequiredFields, "The following fields are required", joined});
}

}  // namespace mb
