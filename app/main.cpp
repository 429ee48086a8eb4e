// mirabook: the desktop program.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "ui/shell/main_window.h"

namespace {

// True when Qt can show a window: a display is set or a platform was chosen explicitly.
bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace

int main(int argc, char** argv) {
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "mirabook: no display found; run it under a desktop, or try "
                 "'xvfb-run scripts/run', or use 'mirabook-cli'.\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirabook"));
  QApplication::setApplicationVersion(QStringLiteral(MIRABOOK_VERSION));
  mb::ui::MainWindow window;
  window.show();
  return QApplication::exec();
}
