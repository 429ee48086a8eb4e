/*
 * Drives a status-bar progress bar and message label during long runs and shows a wait cursor
 * while any run is open. Start and End nest through depth_: only the outermost pair sets and
 * restores the override cursor, and the destructor ends any runs still open so the cursor never
 * stays busy. Widgets are held by QPointer, so a deleted bar or label becomes null and is skipped.
 */
#include "ui/common/status_progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "ui/common/qt_prompts.h"

namespace mb::ui {

StatusProgress::StatusProgress(QProgressBar* bar, QLabel* message) : bar_(bar), message_(message) {}

StatusProgress::~StatusProgress() {
  while (depth_ > 0) End();
}

void StatusProgress::Start(std::string_view caption, int total) {
  // Only the first Start of a nest pushes the cursor, matching the single restore in End; a nested
  // Start still replaces the range and caption.
  if (depth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  // -1 matches no real percent, so the first Step always repaints.
  lastPercent_ = -1;
  if (bar_) {
    // A range of 0..0 makes Qt draw a busy indicator; Step then has maximum 0, so the value stays
    // 0 and percent stays 0.
    bar_->setRange(0, total > 0 ? total : 0);  // 0..0: a busy bar
    bar_->setValue(0);
  }
  if (message_) message_->setText(ToQt(caption));
  Repaint();
}

void StatusProgress::Step(int count) {
  if (!bar_) return;
  // The value is clamped at the maximum, so extra steps never overrun the bar.
  bar_->setValue(std::min(bar_->maximum(), bar_->value() + count));
  // Repaints happen only when the whole percent changes: with total 1000, at most 101 repaints
  // instead of 1000.
  const int percent = bar_->maximum() > 0 ? bar_->value() * 100 / bar_->maximum() : 0;
  if (percent != lastPercent_) {
    lastPercent_ = percent;
    Repaint();
  }
}

void StatusProgress::End() {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  if (bar_) {
    bar_->setRange(0, 100);
    bar_->setValue(0);
  }
  if (message_) message_->clear();
  QApplication::restoreOverrideCursor();
}

void StatusProgress::Repaint() {
  // repaint() paints at once, without the event loop, which a long run on the same thread keeps
  // busy.
  if (bar_) bar_->repaint();
  if (message_) message_->repaint();
}

}  // namespace mb::ui
