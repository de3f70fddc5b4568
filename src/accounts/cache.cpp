#include "accounts/cache.h"

#include <exception>

#include "platform/base/console.h"
#include "platform/json/binder.h"
#include "service_core/core/data_helper.h"

namespace Quillmarsh::Services::Accounts::Utils {

std::optional<Sdk::SdkStateCache> Cache::GetSdkStateCache(const Core::Libs::SdkCache& cache) {
  try {
    return cache.GetObject<Sdk::SdkStateCache>(kSdkStateCacheTag);
  } catch (const std::exception&) {
    // The entry holds the session token: say that it failed, never what it held.
    qm::Log::Warning("the cached session does not read and is ignored");
    return std::nullopt;
  }
}

void Cache::SaveSdkStateCache(Core::Libs::SdkCache& cache, const Sdk::SdkStateCache& sessionInfo) {
  cache.SaveObject(kSdkStateCacheTag, sessionInfo);
}

void Cache::ClearSdkStateCache(Core::Libs::SdkCache& cache) {
  cache.Delete(kSdkStateCacheTag);
}

std::string Cache::GuestIdCacheKey(const std::string& distroId) {
  return "GUEST_ID#" + distroId;
}

std::string Cache::GetGuestId(const Core::Libs::SdkCache& cache, const std::string& distroId) {
  return cache.GetString(GuestIdCacheKey(distroId), "");
}

void Cache::SaveGuestId(Core::Libs::SdkCache& cache, const std::string& distroId,
                        const std::string& guestId) {
  cache.SetString(GuestIdCacheKey(distroId), guestId);
  // The guest's only key to its account: kept even if the app is killed next.
  Core::Libs::DataHelper::Instance().Save();
}

void Cache::ClearGuestId(Core::Libs::SdkCache& cache, const std::string& distroId) {
  cache.Delete(GuestIdCacheKey(distroId));
}

}  // namespace Quillmarsh::Services::Accounts::Utils
