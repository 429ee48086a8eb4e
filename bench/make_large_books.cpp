// Makes large books for measuring reports: ten funds with accounts in every fund, filled
// with 5-line checks over three funds (each with its fund balancing) through the posting
// engine until the journal holds the asked number of rows.
//
//   build/bench/make_large_books [--data-root DIR] [--rows 1000000]
//
// The organization is "Bench Books" in subdirectory BENCH of DIR/qxadata (default
// DIR = /tmp/mirabook-large-books); open it with
//   MIRABOOK_CONFIG_DIR=DIR/config mirabook-cli --data-root DIR/qxadata ...
#include <cstdio>
#include <string>

#include "bench/bench_books.h"
#include "journal/journal_import.h"

int main(int argc, char** argv) {
  using namespace mb;
  std::filesystem::path root = std::filesystem::temp_directory_path() / "mirabook-large-books";
  int64_t rows = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--data-root") {
      root = argv[i + 1];
    } else if (a == "--rows") {
      rows = std::stoll(argv[i + 1]);
    } else {
      std::fprintf(stderr, "Usage: make_large_books [--data-root DIR] [--rows N]\n");
      return 2;
    }
  }
  try {
    bench::BenchBooks books(root);
    NullProgress quiet;
    int64_t written = 0, next = 0;
    constexpr int64_t kChunk = 10000;
    while (written < rows) {
      // 7 rows a check: five lines and two fund-balancing rows.
      const int64_t count = std::min<int64_t>(kChunk, (rows - written + 6) / 7);
      const auto r = journal::ImportJournal(books.Services(),
                                            bench::BenchBooks::JournalCsv(next, count), quiet);
      if (!r.problems.empty()) throw Error(r.problems.front().Text());
      written += r.rows;
      next += count;
      std::fprintf(stderr, "\r%lld journal rows", static_cast<long long>(written));
    }
    std::fprintf(stderr, "\n");
    std::printf("%lld transactions, %lld journal rows in %s\n", static_cast<long long>(next),
                static_cast<long long>(written), (root / "qxadata" / "BENCH").c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_large_books: %s\n", e.what());
    return 1;
  }
}
