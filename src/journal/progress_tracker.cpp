/*
 * Passes a run's caption and count to the registered pane. Start and End reset both totals even
 * without a pane, so Count and Expected stay right when nothing is shown.
 */
#include "journal/progress_tracker.h"

namespace mb::journal {

void ProgramProgress::Start(std::string_view caption, int total) {
  expected_ = total;
  count_ = 0;
  if (!pane_) return;
  pane_->ShowCaption(caption);
  pane_->SetBar(0);
  pane_->Repaint();
}

void ProgramProgress::Step(int count) {
  count_ += count;
  if (!pane_) return;
  // Multiplied in 64 bits, so count x 100 cannot overflow an int; 3 of 8 shows 37.
  const int percent = expected_ == 0 ? 100 : static_cast<int>(int64_t{count_} * 100 / expected_);
  pane_->SetBar(percent);
  pane_->Repaint();
}

void ProgramProgress::End() {
  expected_ = 0;
  count_ = 0;
  if (!pane_) return;
  pane_->SetBar(0);
  pane_->ShowCaption({});
  pane_->Repaint();
}

}  // namespace mb::journal
