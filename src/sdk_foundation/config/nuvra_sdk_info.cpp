/*
 * Derives package coordinates from the enumerator's name, so renaming a kind changes its package,
 * and appends a non-blank version untrimmed.
 */
#include "sdk_foundation/config/nuvra_sdk_info.h"

#include "platform/text/strings.h"

namespace ZaraDuz::Config {

std::string NuvraSdkInfo::GetNuvraPackageName(NuvraSdkType type) {
  return "com.quillmarsh.sdk.wrapper." + qm::text::ToLower(qm::EnumName(type));
}

std::string NuvraSdkInfo::NuvraPackageNameWithVersion() const {
  if (qm::text::IsBlank(version)) return NuvraPackageName();
  return NuvraPackageName() + "@" + version;
}

}  // namespace ZaraDuz::Config
