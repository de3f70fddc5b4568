#pragma once

// What the launcher shares with the game module for the life of the process: the SDK handle and
// the fetched hot-fix description, and how a code module is to be loaded. A runtime slot, so the
// module, which links the same library, sees the launcher's values. Main thread only.

#include <memory>
#include <string>

#include "platform/text/enum_names.h"

namespace Builtin::Interface {
class ISdk;
}

namespace Builtin::Common {
struct HotfixData;
}

namespace Builtin::Runtime {

enum class HotfixMode {
  OfflinePlayMode = 1,
  OnlinePlayMode = 2,
  HostPlayMode = 3,
  EditorSimulateMode = 4,
  WebPlayMode = 5,
  NoHotfixMode = 6,
};
QM_ENUM_NAMES(HotfixMode, OfflinePlayMode, OnlinePlayMode, HostPlayMode, EditorSimulateMode,
              WebPlayMode, NoHotfixMode)

class Global {
 public:
  static constexpr const char* kTypeName = "Builtin.Runtime.Global";

  // The current runtime's values.
  static Global& Current();

  // Set by the SDK start.
  std::shared_ptr<Interface::ISdk> sdk;
  // The description fetched by the configuration state; none until then, or when the remote
  // configuration has none.
  std::shared_ptr<Common::HotfixData> hotfixData;
  std::string testConfig = "\n{\n}\n";
  bool hotfixTest = false;
};

}  // namespace Builtin::Runtime
