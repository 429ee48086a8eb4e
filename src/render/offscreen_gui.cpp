/*
 * Creates an offscreen QGuiApplication only when no application object exists yet. While it lives,
 * its message handler passes just critical and fatal messages to stderr. Destruction deletes the
 * application first and then puts the previous handler back.
 */
#include "render/offscreen_gui.h"

#include <QGuiApplication>

#include <cstdio>

namespace mb::render {

namespace {

void CriticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

OffscreenGui::OffscreenGui() {
  // An existing application is left untouched, so app_ stays null and the destructor then restores
  // no handler either.
  if (QCoreApplication::instance()) return;
  previousHandler_ = qInstallMessageHandler(CriticalOnly);
  // No display is needed to measure text and write PDFs.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable is set before the application is constructed, because Qt picks its
  // platform at that point.
  app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenGui::~OffscreenGui() {
  if (!app_) return;
  app_.reset();
  qInstallMessageHandler(previousHandler_);
}

}  // namespace mb::render
