// The program's progress reporting: nothing is shown until the main window registers its
// status pane and progress bar; from then on a run's caption goes to the pane and its count
// to the bar as a percentage.
#pragma once

#include <string>
#include <string_view>

#include "core/progress.h"

namespace mb::journal {

// What the main window offers to show progress in.
class ProgressPane {
 public:
  virtual ~ProgressPane() = default;
  virtual void ShowCaption(std::string_view caption) = 0;
  virtual void SetBar(int percent) = 0;
  // Lets the window repaint while the run goes on.
  virtual void Repaint() = 0;
};

class ProgramProgress final : public Progress {
 public:
  // nullptr goes back to showing nothing.
  void Register(ProgressPane* pane) { pane_ = pane; }
  bool Registered() const { return pane_ != nullptr; }

  // Shows the caption, remembers the expected count, sets the bar to 0.
  void Start(std::string_view caption, int total) override;
  // Counts; the bar shows count x 100 / expected, or 100 when nothing was expected.
  void Step(int count = 1) override;
  // Clears bar and caption.
  void End() override;

  int Count() const { return count_; }
  int Expected() const { return expected_; }

 private:
  ProgressPane* pane_ = nullptr;
  int expected_ = 0;
  int count_ = 0;
};

}  // namespace mb::journal
