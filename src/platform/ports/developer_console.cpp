/*
 * Keeps a list of commands behind a mutex and runs text lines against it. A line is split into
 * words, the first word picks a command ignoring case, and the rest become its arguments.
 * Execution works on copies taken under the lock, so no command runs while the mutex is held.
 */
#include "platform/ports/developer_console.h"

#include <algorithm>
#include <exception>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/text/strings.h"

namespace qm::ports {

DeveloperConsole& DeveloperConsole::Current() {
  return Slot<DeveloperConsole>();
}

void DeveloperConsole::Register(ConsoleCommand command) {
  if (command.name.empty()) throw ArgumentError("command.name: a command needs a name");
  std::lock_guard lock(mutex_);
  for (auto& held : commands_) {
    if (text::EqualsIgnoreCase(held.name, command.name)) {
      // Replacing in place keeps the command's position in the "help" listing and leaves at most
      // one entry per name, which is why removal can stop at its first match.
      held = std::move(command);
      return;
    }
  }
  commands_.push_back(std::move(command));
}

bool DeveloperConsole::Unregister(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(commands_.begin(), commands_.end(), [&](const auto& held) {
    return text::EqualsIgnoreCase(held.name, name);
  });
  if (found == commands_.end()) return false;
  commands_.erase(found);
  return true;
}

std::vector<ConsoleCommand> DeveloperConsole::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void DeveloperConsole::SetEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool DeveloperConsole::Enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

std::vector<std::string> DeveloperConsole::SplitLine(std::string_view line) {
  std::vector<std::string> parts;
  std::string current;
  bool inQuotes = false;
  // Tells an empty quoted argument from no argument at all, which `current` being empty cannot do.
  bool hasPart = false;
  for (const char c : line) {
    if (c == '"') {
      // A quote only toggles the mode and is dropped, even inside a word: `say "a b" "" c"d e"`
      // gives say, a b, an empty part and cd e. An unclosed quote runs to the end of the line.
      inQuotes = !inQuotes;
      hasPart = true;
    } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (hasPart) parts.push_back(std::move(current));
      current.clear();
      hasPart = false;
    } else {
      current.push_back(c);
      hasPart = true;
    }
  }
  if (hasPart) parts.push_back(std::move(current));
  return parts;
}

DeveloperConsole::Outcome DeveloperConsole::Execute(std::string_view line) {
  auto parts = SplitLine(line);
  // Tested before the switch, so a blank line gives `Empty` without a warning even while the
  // console is disabled.
  if (parts.empty()) return Outcome::Empty;
  if (!Enabled()) {
    Log::Warning("[Console] the developer console is disabled");
    return Outcome::Disabled;
  }
  const std::string name = parts.front();
  parts.erase(parts.begin());
  // Matched ahead of the registry, so a registered command named "help" is listed but cannot be
  // run from a line.
  if (text::EqualsIgnoreCase(name, "help")) {
    for (const auto& command : Commands()) {
      std::string usage = command.name;
      for (const auto& argument : command.arguments)
        usage += " <" + argument + ">";
      Log::Info("[Console] " + command.category + ": " + usage + " - " + command.description);
    }
    return Outcome::Ran;
  }
  ConsoleCommand command;
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(commands_.begin(), commands_.end(), [&](const auto& held) {
      return text::EqualsIgnoreCase(held.name, name);
    });
    if (found == commands_.end()) {
      Log::Warning("[Console] unknown command " + name + " (try help)");
      return Outcome::Unknown;
    }
    // The copy lets the command run after the lock is released. The mutex is not recursive, so a
    // command that registers or removes commands would otherwise deadlock, and replacing its own
    // entry would destroy the function being run.
    command = *found;
  }
  // Missing trailing arguments count as empty ones.
  if (parts.size() > command.arguments.size()) {
    Log::Warning("[Console] " + command.name + " takes " +
                 std::to_string(command.arguments.size()) + " argument(s)");
    return Outcome::WrongArguments;
  }
  // Can only grow the list, since longer ones were refused above: with two declared arguments,
  // "load x" passes {"x", ""}. A command may therefore index every argument it declared.
  parts.resize(command.arguments.size());
  try {
    if (command.run) command.run(parts);
  } catch (...) {
    Log::Exception(std::current_exception(), "[Console] " + command.name);
    return Outcome::Failed;
  }
  return Outcome::Ran;
}

}  // namespace qm::ports
