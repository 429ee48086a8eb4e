// A log-on prompt that answers from a script: each queued (name, password) pair is one OK
// press; an empty queue cancels.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "shell/security.h"

namespace mb::test {

class FakeLogon : public shell::LogonPrompt {
 public:
  FakeLogon& Then(std::string name, std::string password) {
    tries_.emplace_back(std::move(name), std::move(password));
    return *this;
  }
  bool AskLogon(const Attempt& attempt, std::string_view lastUserName) override {
    ++logonDialogs;
    offeredName = lastUserName;
    return Run(attempt);
  }
  bool AskFirstAdministrator(const Attempt& create) override {
    ++firstAdminDialogs;
    return Run(create);
  }
  int logonDialogs = 0;
  int firstAdminDialogs = 0;
  std::string offeredName;  // the name the last dialog was opened with
  size_t Pending() const { return tries_.size(); }

 private:
  bool Run(const Attempt& attempt) {
    while (!tries_.empty()) {
      auto [name, password] = tries_.front();
      tries_.pop_front();
      switch (attempt(name, password)) {
        case shell::LogonVerdict::Accepted:
          return true;
        case shell::LogonVerdict::GiveUp:
          return false;
        case shell::LogonVerdict::TryAgain:
          break;
      }
    }
    return false;
  }
  std::deque<std::pair<std::string, std::string>> tries_;
};

}  // namespace mb::test
