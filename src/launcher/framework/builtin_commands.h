#pragma once

// The launcher's developer commands, category "BuiltinCommand": show, set and clean the overrides
// of `Constants`, force offline play, or point host play at a developer's file server. Their
// output goes to the console at information level, without a tag. `Register` adds them to the
// developer console (the root container does so when "remoteDebug" is "true"). Main thread only.

#include <string_view>

namespace qm::ports {
class DeveloperConsole;
}

namespace Builtin::Common {

class BuiltinCommands {
 public:
  static constexpr std::string_view kCategory = "BuiltinCommand";

  // "showct": "const <name> <value>" for every field, in declaration order.
  static void ShowConst();
  // "const <key> <value>": "key <key> not exists", or the value before and after the change.
  static void SetConstants(std::string_view key, std::string_view value);
  // "cleanconst".
  static void CleanConstants();
  // "setoffline": script and resource modes 1.
  static void SetForceOffline();
  // "seturl <url>": an empty url goes back to mode 2; otherwise host play from `url` (mode 3).
  static void SetLocalHotfixUrl(std::string_view url);

  static void Register(qm::ports::DeveloperConsole& console);
};

}  // namespace Builtin::Common
