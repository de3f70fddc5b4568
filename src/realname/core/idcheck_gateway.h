#pragma once

// The choice of identity-check gateway when a policy of a region is installed. The tier of the
// current base URL (production ".com", internal ".corp", test ".tech", judged on the end of the
// whole URL text) picks the region's gateway of that tier from the settings, taken without a
// trailing "/" so that the next switch reads its tier again; any other URL stays. A non-empty
// `url` wins over the choice. Main thread.

#include <optional>
#include <string>

#include "realname/core/idcheck_client.h"

namespace Quillmarsh::RealName::Utils {

enum class IdcheckRegion { China, Vietnam };

struct IdcheckGateway {
  // The base URL that `current` becomes.
  static std::string Choose(const std::string& current, IdcheckRegion region,
                            const std::optional<std::string>& url);
  // Rewrites the client's base URL.
  static void Switch(Idcheck::V1::IdcheckClient& client, IdcheckRegion region,
                     const std::optional<std::string>& url);
};

}  // namespace Quillmarsh::RealName::Utils
