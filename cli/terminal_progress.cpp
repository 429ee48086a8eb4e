/*
 * Draws a 30-character bar with a percentage on stderr, redrawn in place with a carriage return.
 * It draws only when the whole percent changes, and nothing at all when stderr is not a terminal
 * or the total is not positive.
 */
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace mb::cli {

void TerminalProgress::Start(std::string_view caption, int total) {
  caption_ = std::string(caption);
  total_ = total;
  done_ = 0;
  drawnPercent_ = -1;
  tty_ = ::isatty(STDERR_FILENO);
  Draw();
}

void TerminalProgress::Step(int count) {
  done_ += count;
  Draw();
}

void TerminalProgress::End() {
  // The line is ended only when a bar was drawn, so End leaves non-terminal output untouched.
  if (tty_ && drawnPercent_ >= 0) std::fprintf(stderr, "\n");
  drawnPercent_ = -1;
  tty_ = false;
}

void TerminalProgress::Draw() {
  if (!tty_ || total_ <= 0) return;
  // `done_` is capped at `total_`, and 100LL keeps the product from overflowing an int. For
  // example, 7 of 20 gives 35 %, which fills 10 of the 30 cells.
  const int percent = static_cast<int>(100LL * std::min(done_, total_) / total_);
  if (percent == drawnPercent_) return;
  drawnPercent_ = percent;
  const int filled = percent * 30 / 100;
  std::fprintf(stderr, "\r%s [%s%s] %3d%%", caption_.c_str(), std::string(filled, '#').c_str(),
               std::string(30 - filled, ' ').c_str(), percent);
  std::fflush(stderr);
}

}  // namespace mb::cli
