// RebuildIndexes: the separate program that rebuilds every index of an organization's books
// and verifies them. The desktop program starts it and quits; it runs at once, shows the
// result and offers to start the desktop program again. With --no-window, or without a
// display, it is a console program: the result on stdout, exit code 1 on a problem.
//
//   RebuildIndexes [--data-root DIR] [--company SUBDIR] [--no-window]
#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "maintenance/books_maintenance.h"
#include "maintenance_program.h"
#include "render/qt_string.h"
#include "ui/common/qt_prompts.h"
#include "ui/maintenance/maintenance_window.h"

namespace {

// In console mode every message goes to stderr with the program name in front, and every question
// gets the negative answer (false, No, no text), so the run never waits for input.
class ConsolePrompts final : public mb::Prompts {
 public:
  void Information(std::string_view t, std::string_view) override { Say(t); }
  void Warning(std::string_view t, std::string_view) override { Say(t); }
  void Error(std::string_view t, std::string_view) override { Say(t); }
  bool YesNo(std::string_view t, std::string_view) override {
    Say(t);
    return false;
  }
  mb::Answer YesNoCancel(std::string_view t, std::string_view) override {
    Say(t);
    return mb::Answer::No;
  }
  mb::Answer YesNoAll(std::string_view t, std::string_view) override {
    Say(t);
    return mb::Answer::No;
  }
  std::optional<std::string> InputText(std::string_view, std::string_view label, std::string_view,
                                       int) override {
    Say(label);
    return std::nullopt;
  }
  void MissingRequiredFields(const std::vector<std::string>&) override {}

 private:
  static void Say(std::string_view t) {
    // The %.*s format prints exactly size characters, because a string_view need not end in a
    // null.
    std::fprintf(stderr, "RebuildIndexes: %.*s\n", static_cast<int>(t.size()), t.data());
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace mb;
  int exitCode = 0;
  auto options = tools::ParseProgramOptions(argc, argv, "RebuildIndexes", exitCode);
  // When no options come back, ParseProgramOptions has already set exitCode, and that code is
  // returned as it is.
  if (!options) return exitCode;
  // A run falls back to the console when no display is available, even if a window was asked for.
  const bool window = options->window && tools::HaveDisplay();
  if (!window) {
    ConsolePrompts prompts;
    try {
      tools::MaintenanceProgram program(*options, prompts);
      std::string message;
      if (!program.OpenCompany(message)) {
        // An empty message still ends with exit code 1, only silently.
        if (!message.empty()) prompts.Error(message, {});
        return 1;
      }
      NullProgress progress;
      const auto r = maintenance::RebuildIndexes(program.Services(), progress);
      std::printf("%s\n", r.Summary().c_str());
      // The exit code is 0 only when the rebuild reports a clean result.
      return r.Clean() ? 0 : 1;
    } catch (const std::exception& e) {
      prompts.Error(e.what(), {});
      return 1;
    }
  }
  // The QApplication is created only on this path, so console runs need no display.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mirabook"));
  ui::QtPrompts prompts(QStringLiteral("Rebuild Indexes"));
  try {
    tools::MaintenanceProgram program(*options, prompts);
    std::string message;
    if (!program.OpenCompany(message)) {
      if (!message.empty()) prompts.Error(message);
      return 1;
    }
    company::CompanyServices& services = program.Services();
    ui::TfrmMaintenance w(QStringLiteral("Rebuild Indexes"), ToQt(services.CompanyName()),
                          program.MirabookProgram(), program.MirabookArguments());
    // The lambda keeps a reference to services, which stays valid because program lives in the
    // same scope as w.
    w.AddJob(
        QStringLiteral("&Rebuild Again"),
        [&services](Progress& p) -> std::optional<std::string> {
          return maintenance::RebuildIndexes(services, p).Summary();
        },
        QStringLiteral("The indexes were not rebuilt; the books are as they were."));
    w.show();
    // The first rebuild runs right after show and before the event loop starts; exec then waits
    // until the user closes the window. The exit code reflects only this first run, not later
    // Rebuild Again runs.
    const bool ok = w.RunJob(0);
    w.exec();
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    QMessageBox::warning(nullptr, QStringLiteral("Rebuild Indexes"), ToQt(e.what()));
    return 1;
  }
}
