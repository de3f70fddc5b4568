#pragma once

// The simulated phone's storage. The game and the SDK speak of device paths, as a phone reports
// them ("/data/data/<package>/files", the engine's persistent and streaming-assets paths); the
// runtime keeps them all below its device folder. `ToHost` turns a device path into the host
// path below the device folder, and refuses a path that would leave it.
//
// A runtime slot: `DeviceFiles::Current()`. Any thread; the embedder sets the package name and
// the streaming-assets folder before the game starts.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qm {
class Runtime;
}

namespace qm::files {

class DeviceFiles {
 public:
  explicit DeviceFiles(Runtime& runtime);
  static DeviceFiles& Current();

  // The app's package identifier, such as "com.quillmarsh.sample": the settings' `packageId`
  // unless set here. Throws `ArgumentError` for a name that is not letters, digits, "_" and ".",
  // since it becomes part of every device path.
  void SetPackageName(std::string name);
  std::string PackageName() const;

  // The host folder that holds the files packed into the app. By default a folder below the
  // device folder; the desktop host points it at a sample distribution.
  void SetStreamingAssetsFolder(std::filesystem::path hostFolder);
  std::filesystem::path StreamingAssetsFolder() const;

  // Device paths, as the phone reports them.
  std::string DataPath() const;             // "/data/data/<package>"
  std::string FilesPath() const;            // "/data/data/<package>/files"
  std::string PersistentDataPath() const;   // "/storage/emulated/0/Android/data/<package>/files"
  std::string StreamingAssetsPath() const;  // "jar:file:///data/app/<package>/base.apk!/assets"

  // True when `path` is the streaming-assets path or lies below it.
  bool IsStreamingAssetsPath(std::string_view path) const;

  // Where a write lands, judged on a host path (from `ToHost`) as it resolves: ".." climbs,
  // other spellings of one place, and symbolic links as the disk stands now. A write may stay
  // below the persistent-data path only through no link below it; one lands in the streaming
  // assets through any link that leads there.
  bool WritesBelowPersistentData(const std::filesystem::path& host) const;
  bool LandsInStreamingAssets(const std::filesystem::path& host) const;

  // The host path of a device path. Accepts an absolute device path, the same as a "file://"
  // URL, and a path below the streaming-assets path. Throws `PathError` for a relative path, one
  // that climbs out of the device with "..", or one that holds a NUL.
  std::filesystem::path ToHost(std::string_view devicePath) const;

  // The device path of a host path below the device folder (the inverse of `ToHost`). Throws
  // `PathError` for a host path outside it.
  std::string ToDevice(const std::filesystem::path& hostPath) const;

  const std::filesystem::path& DeviceFolder() const { return deviceFolder_; }

 private:
  const std::filesystem::path deviceFolder_;
  mutable std::mutex mutex_;
  std::optional<std::string> package_;
  std::filesystem::path streamingFolder_;  // empty: the default below the device folder
};

}  // namespace qm::files
