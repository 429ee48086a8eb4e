// mirabook-cli: the command-line program.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: mirabook-cli [--data-root DIR] [--company SUBDIR] [--user NAME] COMMAND ...\n"
               "       mirabook-cli --version\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    Usage(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("mirabook-cli %s\n", MIRABOOK_VERSION);
    return 0;
  }
  std::fprintf(stderr, "mirabook-cli: unknown command '%s'\n", first.c_str());
  return 2;
}
