// A company with its chart, two users and a main window for the window tests.
//   alice: administrator ("alice-pw");  bob: only label '?' ("bob-pass").
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "shell/fake_logon.h"
#include "shell/security.h"
#include "shell/security_admin.h"
#include "support/books_fixture.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::test {

// Rejects any modal dialog that opens while it watches, and counts them: a test that
// expects none fails instead of hanging.
class ModalWatch {
 public:
  ModalWatch() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++seen;
        titles.push_back(modal->windowTitle());
        if (auto* d = qobject_cast<QDialog*>(modal))
          d->reject();
        else
          modal->close();
      }
    });
    timer_.start();
  }
  int seen = 0;
  QStringList titles;

 private:
  QTimer timer_;
};

class WindowFixture : public BooksFixture {
 public:
  WindowFixture()
      : security([this]() -> store::Database& { return Services().SystemDb(); }, Prompts(),
                 "test") {
    shell::SecurityAdmin admin(security.Store(), Prompts(), -1, true, /*minPasswordLength=*/1);
    aliceId = *admin.AddUser({.name = "alice", .password = "alice-pw", .administrator = true});
    bobId = *admin.AddUser({.name = "bob", .password = "bob-pass", .labels = "?"});
  }
  ~WindowFixture() { window.reset(); }

  // Makes the window with the program's commands (and `extra`), logs on as user and shows
  // it; fails the test when something is refused.
  ui::TfrmMirabookMain& Start(const std::string& user, const std::string& password,
                              const std::function<void(ui::CommandRegistry&)>& extra = {}) {
    ui::RegisterProgramCommands(commands);
    if (extra) extra(commands);
    window = std::make_unique<ui::TfrmMirabookMain>(Services(), security, commands, logon);
    logon.Then(user, password);
    EXPECT_TRUE(window->LogOnAtStart());
    EXPECT_TRUE(window->FirstShowing());
    QApplication::processEvents();
    return *window;
  }

  static std::filesystem::path ScreenshotDir() {
    auto dir = std::filesystem::path(MIRABOOK_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
  }

  // Saves the window as the user sees it: its caption (which no frame draws offscreen) in
  // a title strip above what the window paints.
  static bool SaveScreenshot(QWidget& w, const std::string& name) {
    const QPixmap body = w.grab();
    QPixmap shot(body.width(), body.height() + 28);
    shot.fill(QColor(0x3c, 0x3c, 0x3c));
    QPainter p(&shot);
    p.setPen(Qt::white);
    p.drawText(QRect(10, 0, body.width() - 20, 28), Qt::AlignVCenter | Qt::AlignLeft,
               w.windowTitle());
    p.drawPixmap(0, 28, body);
    p.end();
    return shot.save(QString::fromStdString((ScreenshotDir() / name).string()));
  }

  shell::Security security;
  ui::CommandRegistry commands;
  FakeLogon logon;
  std::unique_ptr<ui::TfrmMirabookMain> window;
  int64_t aliceId = 0, bobId = 0;
};

}  // namespace mb::test
