// Prompts: every message box and question the program puts to the user.
//
// Rules never show a window themselves; they ask through this interface. The desktop
// program hands in the Qt implementation, tests a ScriptedPrompts with queued answers.
// Texts are passed exactly as the program words them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

enum class Answer { Yes, No, Cancel, YesToAll, NoToAll };

class Prompts {
 public:
  virtual ~Prompts() = default;

  virtual void Information(std::string_view text, std::string_view caption = {}) = 0;
  virtual void Warning(std::string_view text, std::string_view caption = {}) = 0;
  virtual void Error(std::string_view text, std::string_view caption = {}) = 0;
  // A confirmation with Yes and No.
  virtual bool YesNo(std::string_view text, std::string_view caption = {}) = 0;
  // Yes, No and Cancel.
  virtual Answer YesNoCancel(std::string_view text, std::string_view caption = {}) = 0;
  // Yes, No, No to All and Yes to All, for questions asked once per item of a list.
  virtual Answer YesNoAll(std::string_view text, std::string_view caption = {}) = 0;
  // A line of text; nullopt when cancelled.
  virtual std::optional<std::string> InputText(std::string_view caption, std::string_view label,
                                               std::string_view initial = {},
                                               int maxLength = 0) = 0;
  // The "Missing Required Fields" dialog listing the captions of empty required fields.
  virtual void MissingRequiredFields(const std::vector<std::string>& captions) = 0;
};

}  // namespace mb
