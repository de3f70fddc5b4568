#pragma once

// What the launcher asks of the distribution: its channel and tags, and its app parameters. Every
// answer comes from the build configuration of the distribution configuration. Any thread (the
// configuration is loaded once, on first use).

#include <string>
#include <string_view>

#include "platform/text/enum_names.h"

namespace Builtin::Common {

enum class ChannelTag { HideMainlandCompliance = 1, ShowMainlandCompliance = 2 };
QM_ENUM_NAMES(ChannelTag, HideMainlandCompliance, ShowMainlandCompliance)

class BuiltinSdkManager {
 public:
  static bool IsiOS();
  static bool IsGooglePlay();
  static bool IsChinaMainland();
  static bool ShowMainlandCompliance() { return IsChinaMainland(); }
  static bool HasTag(ChannelTag tag);
  // Whether the app parameters hold `key`; when they do, `value` receives its text.
  static bool TryGetParams(std::string_view key, std::string& value);
};

}  // namespace Builtin::Common
