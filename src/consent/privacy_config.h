#pragma once

// The consent package's authored configuration, the text resource "PrivacyConfig": the consent
// distribution id, the consent gateway and the game id. Nothing in the app reads it; it is kept
// for game modules that do. Any thread.

#include <optional>
#include <string>

#include "platform/json/fields.h"

namespace Quillmarsh::Privacy {

struct PrivacyConfig {
  static constexpr const char* kResourcePath = "PrivacyConfig";

  std::string PrivacyDistroId;
  std::string PrivacyGateWay;
  std::string GameId;
  bool operator==(const PrivacyConfig&) const = default;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("PrivacyDistroId", &PrivacyConfig::PrivacyDistroId),
                       qm::json::Optional("PrivacyGateWay", &PrivacyConfig::PrivacyGateWay),
                       qm::json::Optional("GameId", &PrivacyConfig::GameId))
          .Named("Quillmarsh.Privacy.PrivacyConfig");

  // The resource read as JSON; none when there is none or it does not read (logged).
  static std::optional<PrivacyConfig> GetConfig();
};

// A second reader of the distribution file, for the privacy switch alone: "distroConfig.bytes",
// or "abo.bytes" when that is missing or empty, deciphered with the configuration key. Any
// failure reads as the switch being off. Nothing in the app calls it; the configuration is read
// through `SdkConfigManager`. Any thread; the read blocks.
class GameConfigParse {
 public:
  static bool GetPrivacySwitch();
  static std::string GetDistroId() { return {}; }
  static std::string GetPrivacyGateWay() { return {}; }
};

}  // namespace Quillmarsh::Privacy
