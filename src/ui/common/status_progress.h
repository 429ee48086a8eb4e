// Progress of long runs in the main window's status bar: a bar and a message, with a busy
// cursor while a run lasts.
#pragma once

#include <QPointer>

#include "core/progress.h"

class QLabel;
class QProgressBar;

namespace mb::ui {

class StatusProgress final : public Progress {
 public:
  StatusProgress(QProgressBar* bar, QLabel* message);
  ~StatusProgress() override;
  void Start(std::string_view caption, int total) override;
  void Step(int count = 1) override;
  void End() override;
  bool Running() const { return depth_ > 0; }

 private:
  void Repaint();
  QPointer<QProgressBar> bar_;
  QPointer<QLabel> message_;
  int depth_ = 0;
  int lastPercent_ = -1;
};

}  // namespace mb::ui
