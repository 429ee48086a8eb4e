// A writer process for the crash and concurrency tests: posts multi-fund transactions one
// save (one commit) at a time through the posting engine, re-saving some of them and
// writing reversing entries, until it has posted --count transactions or is killed.
//
//   journal_test_writer --data-root D --config C --company SUB --count N --seed S
//                       [--import FILE] [--stop-at after-rows|before-fund-balancing|
//                        before-commit --stop-after K]
//
// Prints each saved transaction's handle and number of lines on stdout ("H N") once its
// save has committed. With --stop-at the writer stops itself (SIGSTOP) the K-th time a save
// reaches that point inside its write scope, after printing "stopped", for the test to kill
// it there. With --import it imports the journal file instead and prints the import's
// summary. Exits 0 when every save went through without a message, 3 when any message was
// shown (printed on stderr), 1 on an error.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/format.h"
#include "core/scripted_prompts.h"
#include "core/settings.h"
#include "journal/journal_import.h"
#include "journal/posting.h"
#include "store/statement.h"

namespace {

using namespace mb;

std::string Arg(int argc, char** argv, const std::string& name, const std::string& def = {}) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return def;
}

// The hook that stops this process at the stop-after-th arrival at the chosen point.
std::function<void(journal::WritePoint)> StopHook(int argc, char** argv) {
  const std::string at = Arg(argc, argv, "--stop-at");
  if (at.empty()) return {};
  journal::WritePoint point = journal::WritePoint::BeforeCommit;
  if (at == "after-rows") point = journal::WritePoint::AfterRows;
  if (at == "before-fund-balancing") point = journal::WritePoint::BeforeFundBalancing;
  const int after = std::stoi(Arg(argc, argv, "--stop-after", "1"));
  auto reached = std::make_shared<int>(0);
  return [point, after, reached](journal::WritePoint p) {
    if (p != point || ++*reached != after) return;
    std::printf("stopped\n");
    std::fflush(stdout);
    ::raise(SIGSTOP);
  };
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::filesystem::path dataRoot = Arg(argc, argv, "--data-root");
    const std::filesystem::path configDir = Arg(argc, argv, "--config");
    const std::string company = Arg(argc, argv, "--company");
    const int count = std::stoi(Arg(argc, argv, "--count", "100"));
    std::mt19937 rng(static_cast<unsigned>(std::stoul(Arg(argc, argv, "--seed", "1"))));

    Registry registry(configDir);
    ScriptedPrompts prompts;
    prompts.SetDefaultAnswer(Answer::No);
    NullProgress progress;
    NullLog log;
    company::ProgramContext ctx{configDir, dataRoot, registry, prompts, progress, log};
    company::CompanyServices services(std::move(ctx));
    if (!services.OpenCompanyBySubdirectory(company)) {
      std::fprintf(stderr, "cannot open %s\n", company.c_str());
      return 1;
    }
    if (const std::string file = Arg(argc, argv, "--import"); !file.empty()) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      journal::ImportOptions options;
      options.writePointHook = StopHook(argc, argv);
      const auto r = journal::ImportJournal(services, text.str(), progress, options);
      for (const auto& p : r.problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
      std::printf("imported %zu\n", r.transactions);
      return r.problems.empty() ? 0 : 1;
    }
    std::vector<std::string> banks, expenses, liabilities;
    {
      store::Statement s(
          services.CompanyDb(),
          "SELECT \"AccountNumber\" FROM \"qxCOAInfo_V1\" WHERE \"KAccountNumber\" >= "
          "910000000 ORDER BY 1");
      while (s.Step()) {
        const std::string n = s.ColumnRaw(0).AsString();
        const std::string code = n.substr(n.size() - 4);
        if (code == "1010") banks.push_back(n);
        if (code == "6100" || code == "6010") expenses.push_back(n);
        if (code == "2010") liabilities.push_back(n);
      }
    }
    if (banks.empty() || expenses.empty() || liabilities.empty()) {
      std::fprintf(stderr, "the chart lacks banks, expenses or payables\n");
      return 1;
    }
    auto pick = [&](const std::vector<std::string>& v) {
      return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    };
    auto amount = [&] {
      return Money::FromCents(std::uniform_int_distribution<int64_t>(100, 500000)(rng));
    };

    journal::JournalPoster poster(services);
    auto& engine = poster.Engine();
    engine.SetWritePointHook(StopHook(argc, argv));
    for (int i = 0; i < count; ++i) {
      journal::PostRequest r;
      r.date =
          Date::Ymd(2026, 1, 1).AddDays(std::uniform_int_distribution<int>(0, 180)(rng)).ToIso();
      r.reference = Sprintf("W%d", i);
      r.memo = "writer";
      const bool entry = i % 5 == 4;
      if (entry) {
        r.journalClass = "jeGENJRNL";
        r.reversing = true;
        const Money a = amount(), b = amount();
        r.lines = {{pick(expenses), a.ToString(), "debit", 0},
                   {pick(expenses), b.ToString(), "debit", 0},
                   {pick(liabilities), (-(a + b)).ToString(), "credit", 0}};
      } else {
        r.journalClass = "jeCDCHECK";
        r.control = pick(banks);
        r.side = "credit";
        const int lines = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int k = 0; k < lines; ++k)
          r.lines.push_back({pick(expenses), amount().ToString(), "", 0});
      }
      journal::PreparedPosting p;
      const auto problems = poster.Prepare(r, p);
      if (!problems.empty()) {
        std::fprintf(stderr, "%s\n", problems.front().Text().c_str());
        return 1;
      }
      const int64_t h = poster.Post(p);
      if (h == 0) {
        std::fprintf(stderr, "refused: %s\n", prompts.LastText().c_str());
        return 1;
      }
      // Saved: a re-save stopped later leaves it as it is.
      std::printf("%lld %zu\n", static_cast<long long>(h), p.lines.size());
      std::fflush(stdout);
      if (!entry && i % 7 == 3) {
        // Change the stored check: its rows are rewritten and its fund balancing replaced.
        engine.LoadTransaction(h);
        auto& lines = poster.Lines();
        lines.Last();
        lines.Edit();
        const Money more = lines.FieldByName("Amount").AsMoney() + Money::FromUnits(1);
        lines.FieldByName("Amount").Set(Value(more));
        lines.Post();
        auto& header = poster.Header();
        header.First();
        header.Edit();
        header.FieldByName("Amount").Set(
            Value(header.FieldByName("Amount").AsMoney() + Money::FromUnits(1)));
        header.Post();
        if (!engine.SaveTransaction()) {
          std::fprintf(stderr, "re-save refused: %s\n", prompts.LastText().c_str());
          return 1;
        }
      }
    }
    if (!prompts.Entries().empty()) {
      for (const auto& e : prompts.Entries()) std::fprintf(stderr, "%s\n", e.text.c_str());
      return 3;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
