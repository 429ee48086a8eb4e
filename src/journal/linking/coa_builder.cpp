/*
 * Runs the chart-of-accounts builder's three tasks one at a time. Start refuses a second task,
 * checks that segments exist before Link or Copy, and reloads the linker's segments and links for
 * those two. Done clears the running flag and marks the chart cache stale. Caption reflects
 * running_ and task_.
 */
#include "journal/linking/coa_builder.h"

namespace mb::journal {

TdmCOABuilder::TdmCOABuilder(TAccountLinker& linker, Prompts& prompts)
    : linker_(linker), prompts_(prompts) {}

void TdmCOABuilder::Open() {
  linker_.SetCompany(linker_.Services().CompanyHandle());
  linker_.Prepare();
}

std::string TdmCOABuilder::TaskCaption(BuilderTask task) {
  switch (task) {
    case BuilderTask::Define:
      return "Chart of Accounts Builder Wizard - Define Segments";
    case BuilderTask::Link:
      return "Chart of Accounts Builder Wizard - Link Segments into Chart of Accounts";
    case BuilderTask::Copy:
      return "Chart of Accounts Builder Wizard - Copy Segments";
  }
  // Reached only for a value outside the enum.
  return kCaption;
}

std::string TdmCOABuilder::Caption() const { return running_ ? TaskCaption(task_) : kCaption; }

bool TdmCOABuilder::Start(BuilderTask task) {
  // A second Start while a task runs is refused without a prompt.
  if (running_) return false;
  if (task == BuilderTask::Link && !linker_.SegmentsDefined()) {
    prompts_.Information("You must complete Define Segments before you link the segments.");
    return false;
  }
  if (task == BuilderTask::Copy && !linker_.SegmentsDefined()) {
    prompts_.Information("You must complete Define Segments before you copy the segments.");
    return false;
  }
  // Define leaves the linker's segments and links as they are.
  if (task != BuilderTask::Define) {
    linker_.Prepare();
    linker_.LoadLinks();
  }
  task_ = task;
  running_ = true;
  return true;
}

void TdmCOABuilder::Done() {
  running_ = false;
  linker_.ChartChanged();
}

}  // namespace mb::journal
