// RebalanceFunds: the separate maintenance program that rebuilds the fund balancing of every
// transaction of an organization. The desktop program starts it and quits; it can also be
// run by hand:
//
//   RebalanceFunds [--data-root DIR] [--company SUBDIR]
//
// Without --company it takes the only organization, else the one opened last. The whole run
// is one store transaction: it lands completely or not at all.
#include <cstdio>
#include <optional>
#include <string>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/format.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "journal/rebalance.h"

namespace {

using namespace mb;

// Messages go to stderr; the program asks nothing.
class StderrPrompts final : public Prompts {
 public:
  void Information(std::string_view t, std::string_view) override { Say(t); }
  void Warning(std::string_view t, std::string_view) override { Say(t); }
  void Error(std::string_view t, std::string_view) override { Say(t); }
  bool YesNo(std::string_view t, std::string_view) override {
    Say(t);
    return false;
  }
  Answer YesNoCancel(std::string_view t, std::string_view) override {
    Say(t);
    return Answer::No;
  }
  Answer YesNoAll(std::string_view t, std::string_view) override {
    Say(t);
    return Answer::No;
  }
  std::optional<std::string> InputText(std::string_view, std::string_view label, std::string_view,
                                       int) override {
    Say(label);
    return std::nullopt;
  }
  void MissingRequiredFields(const std::vector<std::string>&) override {}

 private:
  static void Say(std::string_view t) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(t.size()), t.data());
  }
};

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

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> dataRoot;
  std::optional<std::string> company;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--data-root" || a == "--company") && i + 1 < argc) {
      if (a == "--data-root") {
        dataRoot = argv[++i];
      } else {
        company = argv[++i];
      }
    } else if (a == "--help" || a == "-h") {
      std::printf("Usage: RebalanceFunds [--data-root DIR] [--company SUBDIR]\n");
      return 0;
    } else {
      std::fprintf(stderr, "RebalanceFunds: unknown argument '%s'\n", a.c_str());
      return 2;
    }
  }
  try {
    const auto configDir = ConfigDirectory();
    Registry registry(configDir);
    StderrPrompts prompts;
    BarProgress progress;
    NullLog log;
    company::ProgramContext ctx{
        configDir, ResolveDataRoot(dataRoot, configDir), registry, prompts, progress, log};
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
    if (sub.empty()) {
      std::fprintf(stderr, "RebalanceFunds: choose the organization with --company SUBDIR\n");
      return 1;
    }
    if (!services.OpenCompanyBySubdirectory(sub)) return 1;
    journal::TqxSrcJrnl engine(services);
    engine.OpenJournal();
    const auto r = journal::RebalanceFunds(engine, progress);
    for (const auto& m : r.messages) prompts.Warning(m, {});
    std::printf(
        "Rebalanced funds of %lld transactions: %lld rebuilt, %lld without fund balancing any "
        "more, %lld orphaned fund-balancing transactions removed.\n",
        static_cast<long long>(r.transactions), static_cast<long long>(r.rebuilt),
        static_cast<long long>(r.removed), static_cast<long long>(r.orphansRemoved));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "RebalanceFunds: %s\n", e.what());
    return 1;
  }
}
