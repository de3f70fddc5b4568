#pragma once

// The session and the guest id in the per-game cache, so that a session survives a restart.
// Entry keys: "SdkStateCache#<game>" (indented JSON of `SdkStateCache`) and
// "GUEST_ID#<distribution>#<game>" (the guest account's id as text). Neither value is ever logged.
//
// The calling thread reads and writes the preferences store; the accounts module calls it on the
// main thread.

#include <optional>
#include <string>

#include "accounts/account_state.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Utils {

struct Cache {
  static constexpr const char* kSdkStateCacheTag = "SdkStateCache";

  // None when the entry is missing, empty or does not read (that is logged without its content).
  static std::optional<Sdk::SdkStateCache> GetSdkStateCache(const Core::Libs::SdkCache& cache);
  static void SaveSdkStateCache(Core::Libs::SdkCache& cache, const Sdk::SdkStateCache& sessionInfo);
  static void ClearSdkStateCache(Core::Libs::SdkCache& cache);

  static std::string GuestIdCacheKey(const std::string& distroId);
  // "" when missing.
  static std::string GetGuestId(const Core::Libs::SdkCache& cache, const std::string& distroId);
  static void SaveGuestId(Core::Libs::SdkCache& cache, const std::string& distroId,
                          const std::string& guestId);
  static void ClearGuestId(Core::Libs::SdkCache& cache, const std::string& distroId);
};

}  // namespace Quillmarsh::Services::Accounts::Utils
