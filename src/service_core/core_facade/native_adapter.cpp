/*
 * Forwards identifier and network queries to the device utilities and the engine's device port,
 * adding only a fallback for a placeholder UUID.
 */
#include "service_core/core_facade/native_adapter.h"

#include "platform/engine/device_port.h"
#include "sdk_foundation/util/native_util.h"

namespace Quillmarsh::Services::Core {

using ZaraDuz::Util::NativeUtil;

std::string NativeAdapter::DeviceId() const {
  auto id = NativeUtil::GetUUID();
  // The comparison is by content: only an exact match with the placeholder leads to the second
  // lookup.
  return id == DEFAULTUUID ? NativeUtil::GetDeviceUniqueIdentifier() : id;
}

bool NativeAdapter::IsNetworkReachability() const {
  return qm::engine::DevicePort::Current().Reachability() !=
         qm::engine::NetworkReachability::NotReachable;
}

std::string NativeAdapter::GetUniqueId() {
  return NativeUtil::GetUniqueId();
}

std::string NativeAdapter::GetAndroidID() {
  return NativeUtil::GetAndroidID();
}

std::string NativeAdapter::GetIOS_UUID() {
  return NativeUtil::GetIOS_UUID();
}

}  // namespace Quillmarsh::Services::Core
