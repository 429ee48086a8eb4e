// The chart-of-accounts builder's data module: the tasks "Define", "Link" and "Copy",
// their preconditions and the captions the builder shows while a tool is open.
#pragma once

#include <string>

#include "core/prompts.h"
#include "journal/linking/account_linker.h"

namespace mb::journal {

enum class BuilderTask { Define, Link, Copy };

class TdmCOABuilder {
 public:
  static constexpr const char* kCaption = "Chart of Accounts Builder Wizard";

  TdmCOABuilder(TAccountLinker& linker, Prompts& prompts);

  // On opening: notes the open company and prepares the linker.
  void Open();
  // Starts a task: checks its precondition (told through the prompts), loads the links
  // for "Link" and "Copy" and disables the tasks until Done().
  bool Start(BuilderTask task);
  // The tool reports that it is done: the tasks are enabled again.
  void Done();
  bool TasksEnabled() const { return !running_; }
  // The builder's caption, with the running tool's.
  std::string Caption() const;
  static std::string TaskCaption(BuilderTask task);

 private:
  TAccountLinker& linker_;
  Prompts& prompts_;
  bool running_ = false;
  BuilderTask task_ = BuilderTask::Define;
};

}  // namespace mb::journal
