#pragma once

// One engine-side SDK bundle in a build ("nuvraSdks"): a consent, ad or analytics wrapper is
// enabled only when its kind is listed. Equal when kind and version text are equal.
// Plain records without a lock: any thread, one writer at a time.

#include <memory>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "sdk_foundation/config/agent_types.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct NuvraSdkInfo {
  NuvraSdkType sdkType = NuvraSdkType::None;
  std::string version;

  // "com.quillmarsh.sdk.wrapper.<kind in lower case>".
  static std::string GetNuvraPackageName(NuvraSdkType type);
  std::string NuvraPackageName() const { return GetNuvraPackageName(sdkType); }
  // The package name, then "@" and the version unless that is blank.
  std::string NuvraPackageNameWithVersion() const;
  std::vector<std::string> GetAndroidDependencies() const { return {}; }
  NuvraSdkInfo Clone() const { return *this; }

  friend bool operator==(const NuvraSdkInfo&, const NuvraSdkInfo&) = default;

  static constexpr auto kFields =
      json::Fields(json::Optional("sdkType", &NuvraSdkInfo::sdkType).ByName(),
                   json::Optional("version", &NuvraSdkInfo::version))
          .Named("ZaraDuz.Config.NuvraSdkInfo");
};

}  // namespace ZaraDuz::Config
