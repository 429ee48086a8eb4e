// A graphical application object on the offscreen platform, for programs without windows
// (the command line, benchmarks) that lay out and write reports. Does nothing when the
// program already has an application object. While it lives, Qt's own notices (about the
// missing display session and the like) are kept off the terminal; only its critical
// messages are shown.
#pragma once

#include <memory>

#include <QtGlobal>

class QGuiApplication;

namespace mb::render {

class OffscreenGui {
 public:
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  int argc_ = 1;
  char name_[16] = "mirabook";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
  void (*previousHandler_)(QtMsgType, const QMessageLogContext&, const QString&) = nullptr;
};

}  // namespace mb::render
