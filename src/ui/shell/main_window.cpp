#include "ui/shell/main_window.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace mb::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  setWindowTitle(QStringLiteral("Mirabook Accounting"));
  setCentralWidget(mdi_);
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
  statusBar()->showMessage(QStringLiteral("Ready"));
  resize(1024, 720);
}

}  // namespace mb::ui
