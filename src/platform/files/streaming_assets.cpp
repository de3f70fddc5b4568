/*
 * Resolves a streaming-asset path to a host path, then opens, reads or tests the file there. The
 * two read functions turn exceptions into a result with `error` set, while `OpenStreamingAsset`
 * lets them through to its caller.
 */
#include "platform/files/streaming_assets.h"

#include <filesystem>

#include "platform/files/device_files.h"
#include "platform/files/file_error.h"
#include "platform/files/safe_path.h"

namespace qm::files {

namespace fs = std::filesystem;

namespace {

fs::path HostPathOf(std::string_view path) {
  auto& device = DeviceFiles::Current();
  // Full streaming-assets paths are translated by the device; anything else is taken as relative,
  // so an absolute path of another kind makes `ResolveInside` throw.
  if (device.IsStreamingAssetsPath(path)) return device.ToHost(path);
  return ResolveInside(device.StreamingAssetsFolder(), path);
}

}  // namespace

FileReader OpenStreamingAsset(std::string_view path) {
  return FileReader(HostPathOf(path));
}

AssetBytes ReadStreamingAssetBytes(std::string_view path) {
  AssetBytes result;
  try {
    result.bytes = ReadFileBytes(HostPathOf(path));
  } catch (const std::exception& failure) {
    result.bytes.clear();
    result.error = true;
    result.errorText = failure.what();
  }
  return result;
}

AssetText ReadStreamingAssetText(std::string_view path) {
  AssetText result;
  try {
    result.text = ReadFileText(HostPathOf(path));
  } catch (const std::exception& failure) {
    result.text.clear();
    result.error = true;
    result.errorText = failure.what();
  }
  return result;
}

bool StreamingAssetExists(std::string_view path) {
  try {
    std::error_code error;
    return fs::is_regular_file(HostPathOf(path), error);
  } catch (const PathError&) {
    // A refused path counts as a missing file; other exceptions still reach the caller.
    return false;
  }
}

}  // namespace qm::files
