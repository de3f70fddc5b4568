#pragma once

// What the engine-side wrappers read of the distribution's build configuration: whether a kind
// is listed in `nuvraSdks`, and an app parameter. A missing configuration reads as an empty one,
// so every wrapper is then disabled. Any thread.

#include <optional>
#include <string>

#include "sdk_foundation/config/agent_types.h"

namespace ZaraDuz::Wrapper {

bool NuvraSdkListed(Config::NuvraSdkType type);
std::optional<std::string> AppParam(const std::string& key);
// The kind's name for log lines ("UMP", "AndroidOAID").
std::string NuvraSdkName(Config::NuvraSdkType type);

}  // namespace ZaraDuz::Wrapper
