#pragma once

// The developer console: a registry of commands (category, name, description, argument names)
// that the app registers into, and a line interpreter that runs them. It is reachable only
// locally: the embedder feeds it lines from a local source (the desktop host reads its standard
// input) and nothing listens on the network, since a command may change what code the app loads.
// The console starts disabled; `SetEnabled(true)` (the app does so when its parameters ask for
// remote debugging) lets lines run.
//
// A runtime slot (`DeveloperConsole::Current()`). `Register` and `Commands` from any thread;
// `Execute` on the main thread, where commands run. Output lines go to the runtime's console.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ports {

struct ConsoleCommand {
  std::string category;
  std::string name;
  std::string description;
  // Names of the arguments, in order; a call gives at most these, and missing ones are empty.
  std::vector<std::string> arguments;
  std::function<void(const std::vector<std::string>& arguments)> run;
};

class DeveloperConsole {
 public:
  enum class Outcome { Ran, Disabled, Empty, Unknown, WrongArguments, Failed };

  static DeveloperConsole& Current();

  // Replaces a command of the same name (names match ignoring case).
  void Register(ConsoleCommand command);
  bool Unregister(std::string_view name);
  std::vector<ConsoleCommand> Commands() const;

  void SetEnabled(bool enabled);
  bool Enabled() const;

  // Runs one line: the command name, then its arguments separated by blanks; an argument in
  // double quotes may hold blanks, and "" is an empty argument. "help" lists the commands. A
  // command's exception is logged and answered as `Failed`.
  Outcome Execute(std::string_view line);

  // Splits a line as `Execute` does.
  static std::vector<std::string> SplitLine(std::string_view line);

 private:
  mutable std::mutex mutex_;
  std::vector<ConsoleCommand> commands_;
  bool enabled_ = false;
};

}  // namespace qm::ports
