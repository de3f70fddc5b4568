#pragma once

// A game configuration read from an engine text resource, for games that ship their
// configuration as a plain JSON resource instead of the distribution files. Main thread (it reads
// the engine's resources).

#include <memory>
#include <string>

#include "sdk_foundation/config/game_config.h"

namespace Quillmarsh::Services::Core {

class ConfigManager {
 public:
  // Stands in the log line for the configuration's text, which holds channel secrets.
  static constexpr const char* kRedacted = "<redacted>";

  // The configuration at resource path `src`, or null when it cannot be read (logged).
  static std::shared_ptr<ZaraDuz::Config::GameConfig> From(const std::string& src);
};

}  // namespace Quillmarsh::Services::Core
