// Prompts for tests and unattended runs: answers come from a queue, every text is recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/prompts.h"

namespace mb {

class ScriptedPrompts : public Prompts {
 public:
  enum class Kind { Information, Warning, Error, YesNo, YesNoCancel, YesNoAll, InputText,
                    MissingRequiredFields };
  struct Entry {
    Kind kind;
    std::string text;     // the message, or the label of an input
    std::string caption;  // caption; for MissingRequiredFields the captions joined by '\n'
  };

  // Queue answers for questions, in the order they will be asked.
  ScriptedPrompts& Answer(mb::Answer a);
  ScriptedPrompts& AnswerYes() { return Answer(mb::Answer::Yes); }
  ScriptedPrompts& AnswerNo() { return Answer(mb::Answer::No); }
  // Queue a text for InputText; nullopt answers Cancel.
  ScriptedPrompts& AnswerText(std::optional<std::string> text);
  // Answer used when the queue is empty; without one an unexpected question throws.
  void SetDefaultAnswer(mb::Answer a) { defaultAnswer_ = a; }

  const std::vector<Entry>& Entries() const { return entries_; }
  // Just the texts, in order.
  std::vector<std::string> Texts() const;
  // The last text shown, or "" when none.
  std::string LastText() const;
  bool Saw(std::string_view text) const;
  void Clear() { entries_.clear(); }
  size_t PendingAnswers() const { return answers_.size() + texts_.size(); }

  void Information(std::string_view text, std::string_view caption = {}) override;
  void Warning(std::string_view text, std::string_view caption = {}) override;
  void Error(std::string_view text, std::string_view caption = {}) override;
  bool YesNo(std::string_view text, std::string_view caption = {}) override;
  mb::Answer YesNoCancel(std::string_view text, std::string_view caption = {}) override;
  mb::Answer YesNoAll(std::string_view text, std::string_view caption = {}) override;
  std::optional<std::string> InputText(std::string_view caption, std::string_view label,
                                       std::string_view initial = {}, int maxLength = 0) override;
  void MissingRequiredFields(const std::vector<std::string>& captions) override;

 private:
  mb::Answer Next(std::string_view text);
  std::vector<Entry> entries_;
  std::deque<mb::Answer> answers_;
  std::deque<std::optional<std::string>> texts_;
  std::optional<mb::Answer> defaultAnswer_;
};

}  // namespace mb
