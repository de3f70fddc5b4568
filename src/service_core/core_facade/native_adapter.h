#pragma once

// Device identifiers and reachability as the service core reads them. Stateless; the values come
// from the device utilities, which cache them. Called on the main thread (the Java bridge is
// reached from the calling thread).

#include <string>

namespace Quillmarsh::Services::Core {

class NativeAdapter {
 public:
  static constexpr const char* DEFAULTUUID = "default_device_id";

  // The device's UUID, or the derived device id when that is the placeholder.
  std::string DeviceId() const;
  // True unless the engine reports that the internet cannot be reached.
  bool IsNetworkReachability() const;

  static std::string GetUniqueId();
  static std::string GetAndroidID();
  static std::string GetIOS_UUID();
};

}  // namespace Quillmarsh::Services::Core
