// The program's main window: the frame in which every screen opens as a child window.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace mb::ui {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QMdiArea* Workspace() const { return mdi_; }

 private:
  QMdiArea* mdi_;
};

}  // namespace mb::ui
