// mirabook: the desktop program.
//
// Start-up:
//   1. a copy already running for this user is brought to the front and this one ends;
//   2. the user's private working directory, "qxaTmpSessionFolder" under the runtime
//      directory or the temporary directory ("Cannot set private directory." ends the
//      program); its subfolder of this program goes when the program ends;
//   3. the splash window while the main window is created;
//   4. the error window becomes the handler of every error no screen catches;
//   5. log-on (or debug mode), then the first showing opens the company;
//   6. the event loop.
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QSplashScreen>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/settings.h"
#include "shell/error_report.h"
#include "shell/password_hash.h"
#include "shell/progress_relay.h"
#include "shell/security.h"
#include "single_instance.h"
#include "store/private_directory.h"
#include "ui/common/qt_prompts.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/error_message_window.h"
#include "ui/shell/logon_dialog.h"
#include "ui/shell/main_window.h"

namespace {

using namespace mb;

constexpr char kTitle[] = "Mirabook Accounting";

// True when Qt can show a window: a display is set or a platform was chosen explicitly.
bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

// Every error that escapes an event handler reaches the error window.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  std::function<void(const std::string& message, const std::string& sender)> onError;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const AbortError&) {
      return false;
    } catch (const std::exception& e) {
      Report(e.what(), receiver);
    } catch (...) {
      Report("Unknown error", receiver);
    }
    return false;
  }

  void Report(const std::string& message, const QObject* sender) {
    if (onError && !reporting_) {
      reporting_ = true;
      onError(message, ui::TfrmErrorMessage::SenderOf(sender));
      reporting_ = false;
    } else {
      std::fprintf(stderr, "mirabook: %s\n", message.c_str());
    }
  }

 private:
  bool reporting_ = false;
};

QPixmap SplashPixmap() {
  QPixmap pixmap(460, 240);
  pixmap.fill(QColor(0x1f, 0x4e, 0x79));
  QPainter p(&pixmap);
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPointSize(22);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 60, 460, 50), Qt::AlignCenter, QString::fromLatin1(kTitle));
  QFont small = p.font();
  small.setPointSize(10);
  small.setBold(false);
  p.setFont(small);
  p.drawText(QRect(0, 115, 460, 30), Qt::AlignCenter,
             QStringLiteral("Fund accounting for non-profit organisations"));
  p.drawText(QRect(0, 190, 450, 30), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("Version %1").arg(QStringLiteral(MIRABOOK_VERSION)));
  return pixmap;
}

std::optional<std::filesystem::path> DataRootOption(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--data-root") return std::filesystem::path(argv[i + 1]);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "mirabook: no display found; run it under a desktop, or try "
                 "'xvfb-run scripts/run', or use 'mirabook-cli'.\n");
    return 1;
  }
  Application app(argc, argv);
  ui::NameApplication();
  QApplication::setApplicationVersion(QStringLiteral(MIRABOOK_VERSION));

  // 1. One running copy.
  const std::filesystem::path configDir = ConfigDirectory();
  app::SingleInstance instance(configDir);
  if (instance.HandOver()) {
    std::fprintf(stderr, "mirabook is already running; its window was brought to the front.\n");
    return 0;
  }

  // 2. The private working directory.
  std::unique_ptr<store::PrivateDirectory> privateDir;
  try {
    privateDir = std::make_unique<store::PrivateDirectory>(TempDirectory());
  } catch (const Error& e) {
    QMessageBox::critical(nullptr, QString::fromLatin1(kTitle), ToQt(e.what()));
    return 1;
  }
  FileLog log(privateDir->Path() / "diagnostic.log");
  log.Write("Started " + std::string(MIRABOOK_VERSION));
  if (!instance.Problem().empty()) log.Write("Single-copy guard not used: " + instance.Problem());

  // 3. Splash while the main window is made.
  QSplashScreen splash(SplashPixmap());
  splash.show();
  QApplication::processEvents();

  shell::InitCrypto();
  Registry registry(configDir);
  ui::QtPrompts prompts(QString::fromLatin1(kTitle));
  shell::ProgressRelay progress;
  company::ProgramContext ctx{configDir, ResolveDataRoot(DataRootOption(argc, argv), configDir),
                              registry,  prompts,
                              progress,  log};
  ctx.applicationTitle = kTitle;
  company::CompanyServices services(std::move(ctx));
  shell::Security security([&services]() -> store::Database& { return services.SystemDb(); },
                           prompts, "mirabook");
  security.RememberLastUserIn(registry);
  ui::QtLogonPrompt logon(prompts);
  ui::CommandRegistry commands;
  ui::RegisterProgramCommands(commands);
  ui::TfrmMirabookMain window(services, security, commands, logon);
  progress.SetTarget(&window.StatusProgress());

  // 4. The error window.
  ui::TfrmErrorMessage errors(
      kTitle, MIRABOOK_VERSION,
      registry.ReadString(reg::kAccountingKey, "Support", "EMail", shell::kDefaultSupportAddress),
      prompts, {}, &window);
  app.onError = [&](const std::string& message, const std::string& sender) {
    log.Write("Error: " + message);
    errors.Report(message, sender);
  };
  QObject::connect(&instance, &app::SingleInstance::activationRequested, &window,
                   [&window] { window.BringToFront(); });
  splash.close();

  // 5. Log-on and the first showing.
  try {
    if (!window.LogOnAtStart()) return 0;
    if (!window.FirstShowing() || window.QuitRequested()) return 0;
  } catch (const std::exception& e) {
    app.Report(e.what(), &window);
    return 1;
  }
  const int code = QApplication::exec();
  progress.SetTarget(nullptr);
  return code;
}
