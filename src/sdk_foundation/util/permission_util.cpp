#include "sdk_foundation/util/permission_util.h"

#include "platform/java/java_bridge.h"
#include "platform/text/strings.h"

namespace ZaraDuz::Util {

bool PermissionUtil::CheckPermissions(const std::vector<std::string>& permissions) {
  if (permissions.empty()) return true;
  auto& bridge = qm::java::JavaBridge::Current();
  return bridge.CallStatic<bool>(bridge.FindClass(kJavaClass), "checkPermissions",
                                 qm::text::Join(permissions, ";"));
}

}  // namespace ZaraDuz::Util
