// The progress of a long command, drawn as a bar on the terminal.
#pragma once

#include <string>
#include <string_view>

#include "core/progress.h"

namespace mb::cli {

// A text progress bar on a terminal; silent when stderr is not one.
class TerminalProgress : public Progress {
 public:
  void Start(std::string_view caption, int total) override;
  void Step(int count = 1) override;
  void End() override;

 private:
  void Draw();
  std::string caption_;
  int total_ = 0, done_ = 0, drawnPercent_ = -1;
  bool tty_ = false;
};

}  // namespace mb::cli
