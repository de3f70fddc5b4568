/*
 * Maps between the paths a phone reports and host paths below one folder. The app's own paths are
 * built from the package name, which comes from `package_` or else from the settings and is
 * checked either way. `ToHost` tries the streaming-assets path first, then takes the input as an
 * absolute path below the device folder. `mutex_` guards `package_` and `streamingFolder_`; the
 * device folder never changes, so it is read without the lock.
 */
#include "platform/files/device_files.h"

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/files/file_error.h"
#include "platform/files/safe_path.h"
#include "platform/settings/settings.h"

namespace qm::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileScheme = "file://";

bool ValidPackage(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  // With the dot tests above, this keeps the name a single folder name that cannot climb: "a..b",
  // ".a" and "a." are refused.
  return name.find("..") == std::string_view::npos;
}

void CheckPackage(const std::string& name) {
  if (!ValidPackage(name)) throw ArgumentError("package name \"" + name + "\" is not valid");
}

// The remainder of `path` after `prefix` when `path` is `prefix` or lies below it.
bool StripFolderPrefix(std::string_view path, std::string_view prefix, std::string_view* rest) {
  if (!path.starts_with(prefix)) return false;
  std::string_view tail = path.substr(prefix.size());
  // The prefix must end at a whole component: with "/data/app", the path "/data/apple" leaves "le"
  // and is refused, while "/data/app//x" gives "x".
  if (!tail.empty() && tail.front() != '/') return false;
  while (tail.starts_with('/'))
    tail.remove_prefix(1);
  *rest = tail;
  return true;
}

}  // namespace

DeviceFiles::DeviceFiles(Runtime& runtime) : deviceFolder_(runtime.DeviceFolder()) {}

DeviceFiles& DeviceFiles::Current() {
  return Runtime::Current().Get<DeviceFiles>();
}

void DeviceFiles::SetPackageName(std::string name) {
  CheckPackage(name);
  std::lock_guard lock(mutex_);
  package_ = std::move(name);
}

std::string DeviceFiles::PackageName() const {
  {
    std::lock_guard lock(mutex_);
    if (package_) return *package_;
  }
  std::string name = Settings::Current().packageId;
  CheckPackage(name);
  return name;
}

void DeviceFiles::SetStreamingAssetsFolder(fs::path hostFolder) {
  std::lock_guard lock(mutex_);
  streamingFolder_ = std::move(hostFolder);
}

fs::path DeviceFiles::StreamingAssetsFolder() const {
  {
    std::lock_guard lock(mutex_);
    if (!streamingFolder_.empty()) return streamingFolder_;
  }
  // The lock must be released by now: `PackageName` takes the same mutex, which is not recursive.
  return deviceFolder_ / "data/app" / PackageName() / "assets";
}

std::string DeviceFiles::DataPath() const {
  return "/data/data/" + PackageName();
}

std::string DeviceFiles::FilesPath() const {
  return DataPath() + "/files";
}

std::string DeviceFiles::PersistentDataPath() const {
  return "/storage/emulated/0/Android/data/" + PackageName() + "/files";
}

std::string DeviceFiles::StreamingAssetsPath() const {
  return "jar:file:///data/app/" + PackageName() + "/base.apk!/assets";
}

bool DeviceFiles::IsStreamingAssetsPath(std::string_view path) const {
  std::string_view rest;
  return StripFolderPrefix(path, StreamingAssetsPath(), &rest);
}

bool DeviceFiles::WritesBelowPersistentData(const fs::path& host) const {
  return WritesInside(ToHost(PersistentDataPath()), host);
}

bool DeviceFiles::LandsInStreamingAssets(const fs::path& host) const {
  return LandsIn(StreamingAssetsFolder(), host);
}

fs::path DeviceFiles::ToHost(std::string_view devicePath) const {
  std::string_view rest;
  const std::string streaming = StreamingAssetsPath();
  if (StripFolderPrefix(devicePath, streaming, &rest)) {
    return ResolveInside(StreamingAssetsFolder(), rest);
  }
  std::string_view path = devicePath;
  if (path.starts_with(kFileScheme)) path.remove_prefix(kFileScheme.size());
  if (!path.starts_with('/')) {
    throw PathError("device path " + QuotedPath(devicePath) + " is not absolute");
  }
  while (path.starts_with('/'))
    path.remove_prefix(1);
  try {
    return ResolveInside(deviceFolder_, path);
  } catch (const PathError&) {
    throw PathError("device path " + QuotedPath(devicePath) + " leaves the device");
  }
}

std::string DeviceFiles::ToDevice(const fs::path& hostPath) const {
  if (!IsInside(deviceFolder_, hostPath)) {
    throw PathError("host path \"" + hostPath.string() + "\" is not on the device");
  }
  // Both sides are normalised, so with the device folder "/tmp/phone" the host path
  // "/tmp/phone/data/./x" gives "/data/x". A file in the default streaming-assets folder comes
  // back as a "/data/app/..." path, not as a "jar:" one.
  const fs::path relative =
      hostPath.lexically_normal().lexically_relative(deviceFolder_.lexically_normal());
  if (relative == ".") return "/";
  return "/" + relative.generic_string();
}

}  // namespace qm::files
