#include "launcher/hotfix/device_path.h"

#include "platform/files/device_files.h"

namespace Builtin::Common::Util {

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string joined(a);
  if (joined.back() != '/') joined += '/';
  joined += b;
  return joined;
}

std::filesystem::path HostPath(std::string_view devicePath) {
  return qm::files::DeviceFiles::Current().ToHost(devicePath);
}

}  // namespace Builtin::Common::Util
