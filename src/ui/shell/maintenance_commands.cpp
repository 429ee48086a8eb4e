// The launch of the separate maintenance programs. Each works on the whole organization
// while nothing else has it open, so the main window asks first, closes its child windows,
// starts the program from its own folder and then closes itself.
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "core/format.h"
#include "render/qt_string.h"
#include "ui/shell/command_registry.h"
#include "ui/shell/main_window.h"

namespace mb::ui {

namespace {

struct Utility {
  const char* program;   // file name in the program's folder
  const char* question;  // "%s": the program's title
  const char* failure;
  int attempts;
};

constexpr Utility kDataUtilities{"qxutility",
                                 "In order to launch Data Utilities, %s must be closed. Close now?",
                                 "Cannot open data utilities.", 2};
constexpr Utility kRebalanceFunds{
    "RebalanceFunds", "In order to launch Rebalance Funds Utility, %s must be closed. Close now?",
    "Cannot open data Rebalance Funds Utility.", 1};
constexpr Utility kRebuildIndexes{
    "RebuildIndexes", "In order to launch Rebuild Indexes Utility, %s must be closed. Close now?",
    "Cannot open data Rebuild Indexes Utility.", 1};

// The pause between starting the program and closing the main window.
constexpr int kCloseDelayMs = 300;

QString ProgramPath(const TfrmMirabookMain& w, const Utility& u) {
  return QDir(w.ProgramDirectory()).filePath(QString::fromLatin1(u.program));
}

void Launch(TfrmMirabookMain& w, const Utility& u) {
  company::CompanyServices& s = w.Services();
  if (!s.GetPrompts().YesNo(Sprintf(u.question, s.Context().applicationTitle))) return;
  if (!w.CloseAllChildWindows()) return;
  QStringList args{QStringLiteral("--data-root"), ToQt(s.SystemDirectory().string())};
  if (s.CompanyOpen()) args << QStringLiteral("--company") << ToQt(s.SubDirectory());
  bool started = false;
  for (int i = 0; i < u.attempts && !started; ++i)
    started = w.StartProgram(ProgramPath(w, u), args);
  if (!started) {
    s.GetPrompts().Error(u.failure);
    return;
  }
  QTimer::singleShot(kCloseDelayMs, &w, [&w] { w.ForceQuit(); });
}

}  // namespace

void RegisterMaintenanceCommands(CommandRegistry& r) {
  const std::string file(shell::kMenuFile), activities(shell::kMenuActivities);
  r.Add({.id = "Backup1",
         .menu = file,
         .caption = "&Data Utilities",
         .order = 40,
         .separatorBefore = true,
         .task = "Data Utilities"},
        [](TfrmMirabookMain& w) { Launch(w, kDataUtilities); });
  r.SetAvailability("Backup1", [](const TfrmMirabookMain& w) {
    return QFileInfo::exists(ProgramPath(w, kDataUtilities));
  });
  r.Add({.id = "RebalanceFunds1",
         .menu = activities,
         .caption = "&Rebalance Funds",
         .order = 80,
         .separatorBefore = true},
        [](TfrmMirabookMain& w) { Launch(w, kRebalanceFunds); });
  r.Add({.id = "RebuildIndexes1", .menu = activities, .caption = "Rebuild Indexes", .order = 81},
        [](TfrmMirabookMain& w) { Launch(w, kRebuildIndexes); });
}

}  // namespace mb::ui
