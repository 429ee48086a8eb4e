// The commands of mirabook-cli: each group registers its commands here (see commands.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mb::cli {

class Session;

struct Command {
  std::string group;    // "company"
  std::string name;     // "create" ("" for a command without a sub-command)
  std::string summary;  // one line for the command list
  std::function<int(Session&, const std::vector<std::string>&)> run;
};

class CommandTable {
 public:
  void Add(Command c) { commands_.push_back(std::move(c)); }
  const Command* Find(const std::string& group, const std::string& name) const;
  bool HasGroup(const std::string& group) const;
  const std::vector<Command>& All() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

}  // namespace mb::cli
