// RebalanceFunds: the separate maintenance program that rebuilds the fund balancing of every
// transaction of an organization. The desktop program starts it and quits; it can also be
// run by hand:
//
//   RebalanceFunds [--data-root DIR] [--company SUBDIR] [--no-window]
//
// Without --company it takes the only organization, else the one opened last. The whole run
// is one store transaction: it lands completely or not at all.
//
// On a desktop it shows a window with the progress and the result, from which the desktop
// program can be started again. With --no-window, or without a display, it is a console
// program: progress and messages on stderr, the result on stdout.
#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/format.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "journal/rebalance.h"
#include "rebalance_window.h"
#include "render/qt_string.h"

namespace {

using namespace mb;

// Every message goes to one sink (stderr, or a box before a window run); the program asks
// nothing, so every question is answered No.
class OneWayPrompts final : public Prompts {
 public:
  using Sink = void (*)(std::string_view);
  explicit OneWayPrompts(Sink say) : say_(say) {}
  void Information(std::string_view t, std::string_view) override { say_(t); }
  void Warning(std::string_view t, std::string_view) override { say_(t); }
  void Error(std::string_view t, std::string_view) override { say_(t); }
  bool YesNo(std::string_view t, std::string_view) override {
    say_(t);
    return false;
  }
  Answer YesNoCancel(std::string_view t, std::string_view) override {
    say_(t);
    return Answer::No;
  }
  Answer YesNoAll(std::string_view t, std::string_view) override {
    say_(t);
    return Answer::No;
  }
  std::optional<std::string> InputText(std::string_view, std::string_view label, std::string_view,
                                       int) override {
    say_(label);
    return std::nullopt;
  }
  void MissingRequiredFields(const std::vector<std::string>&) override {}

 private:
  Sink say_;
};

void SayOnStderr(std::string_view t) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(t.size()), t.data());
}

class BarProgress final : public Progress {
 public:
  void Start(std::string_view caption, int total) override {
    caption_ = std::string(caption);
    total_ = total;
    done_ = 0;
    shown_ = -1;
  }
  void Step(int count) override {
    done_ += count;
    const int percent = total_ > 0 ? static_cast<int>(100LL * done_ / total_) : 100;
    if (percent / 10 != shown_ / 10) {
      shown_ = percent;
      std::fprintf(stderr, "%s %d%%\n", caption_.c_str(), percent);
    }
  }
  void End() override {}

 private:
  std::string caption_;
  int total_ = 0, done_ = 0, shown_ = -1;
};

// A window can be shown: an X or Wayland display, and no platform that shows nothing (the
// test runs and scripts set QT_QPA_PLATFORM=offscreen).
bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && (std::string(platform).rfind("offscreen", 0) == 0 ||
                   std::string(platform).rfind("minimal", 0) == 0))
    return false;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

// Messages before a window run (no organization, a company that does not open) in a box.
void SayInBox(std::string_view t) {
  QMessageBox::warning(nullptr, QStringLiteral("Rebalance Funds"), ToQt(t));
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> dataRoot;
  std::optional<std::string> company;
  bool window = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-window") {
      window = false;
    } else if ((a == "--data-root" || a == "--company") && i + 1 < argc) {
      if (a == "--data-root") {
        dataRoot = argv[++i];
      } else {
        company = argv[++i];
      }
    } else if (a == "--help" || a == "-h") {
      std::printf("Usage: RebalanceFunds [--data-root DIR] [--company SUBDIR] [--no-window]\n");
      return 0;
    } else {
      std::fprintf(stderr, "RebalanceFunds: unknown argument '%s'\n", a.c_str());
      return 2;
    }
  }
  window = window && HaveDisplay();
  std::optional<QApplication> app;
  if (window) {
    app.emplace(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirabook"));
  }
  const auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "RebalanceFunds: %s\n", message.c_str());
    if (window) SayInBox(message);
    return 1;
  };
  try {
    const auto configDir = ConfigDirectory();
    Registry registry(configDir);
    OneWayPrompts consolePrompts(SayOnStderr);
    OneWayPrompts boxPrompts(SayInBox);
    Prompts& prompts = window ? static_cast<Prompts&>(boxPrompts) : consolePrompts;
    BarProgress progress;
    NullLog log;
    const std::filesystem::path root = ResolveDataRoot(dataRoot, configDir);
    company::ProgramContext ctx{configDir, root, registry, prompts, progress, log};
    company::CompanyServices services(std::move(ctx));
    const auto companies = services.ListCompanies();
    std::string sub;
    if (company) {
      for (const auto& c : companies)
        if (EqualsNoCase(c.subDirectory, *company)) sub = c.subDirectory;
    } else if (companies.size() == 1) {
      sub = companies.front().subDirectory;
    } else {
      const int64_t last = registry.ReadInteger(reg::kAccountingKey, "UserInfo", "LastCompany", 1);
      for (const auto& c : companies)
        if (c.handle == last) sub = c.subDirectory;
    }
    if (sub.empty()) return fail("choose the organization with --company SUBDIR");
    if (!services.OpenCompanyBySubdirectory(sub)) return 1;
    journal::TqxSrcJrnl engine(services);
    engine.OpenJournal();
    if (!window) {
      const auto r = journal::RebalanceFunds(engine, progress);
      for (const auto& m : r.messages) prompts.Warning(m, {});
      std::printf("%s\n", tools::RebalanceSummary(r).c_str());
      return 0;
    }
    // The desktop program lies in this program's folder.
    const QString mirabook =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mirabook"));
    QStringList arguments;
    if (dataRoot) arguments << QStringLiteral("--data-root") << ToQt(root.string());
    tools::TfrmRebalance w(
        ToQt(services.CompanyName()),
        [&engine](Progress& p) { return journal::RebalanceFunds(engine, p); }, mirabook, arguments);
    w.show();
    const bool ok = w.Run();
    std::printf("%s\n", FromQt(w.ResultText()).c_str());
    w.exec();
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
