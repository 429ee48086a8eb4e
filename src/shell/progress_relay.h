// A progress that forwards to another one chosen later: the program hands this to the
// company services at start, and the main window points it at the status bar once it
// exists.
#pragma once

#include "core/progress.h"

namespace mb::shell {

class ProgressRelay final : public Progress {
 public:
  // nullptr: nothing is shown.
  void SetTarget(Progress* target) { target_ = target; }
  void Start(std::string_view caption, int total) override {
    if (target_) target_->Start(caption, total);
  }
  void Step(int count) override {
    if (target_) target_->Step(count);
  }
  void End() override {
    if (target_) target_->End();
  }

 private:
  Progress* target_ = nullptr;
};

}  // namespace mb::shell
