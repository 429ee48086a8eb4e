// Progress of a long run: a caption and a count of steps. The desktop program shows it in
// the status bar, the command line as a text bar; by default nothing is shown.
#pragma once

#include <string_view>

namespace mb {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Start(std::string_view caption, int total) = 0;
  virtual void Step(int count = 1) = 0;
  virtual void End() = 0;
};

class NullProgress final : public Progress {
 public:
  void Start(std::string_view, int) override {}
  void Step(int) override {}
  void End() override {}
};

// Starts on construction and ends on destruction, so an exception never leaves a bar up.
class ProgressScope {
 public:
  ProgressScope(Progress& p, std::string_view caption, int total) : p_(p) { p_.Start(caption, total); }
  ~ProgressScope() { p_.End(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  void Step(int count = 1) { p_.Step(count); }

 private:
  Progress& p_;
};

}  // namespace mb
