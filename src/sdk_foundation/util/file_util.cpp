/*
 * Sorts file calls by device path. Reads compare the path's text with the streaming-assets prefix
 * and go to the engine's asset reader on a match; other reads go through `HostPath` to the file
 * system. Writes resolve the host path first and put their guard on that result. The internal
 * files directory is the exception: it is asked of the Android activity over the Java bridge.
 */
#include "sdk_foundation/util/file_util.h"

#include "platform/base/console.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/engine/device_port.h"
#include "platform/files/atomic_file.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "platform/files/streaming_assets.h"
#include "platform/java/java_bridge.h"

namespace ZaraDuz::Util {

namespace fs = std::filesystem;
namespace files = qm::files;

namespace {

// The exception carries the host path, while its message names the device path the caller passed.
// A folder counts as missing, since only a regular file passes.
fs::path ExistingHostFile(std::string_view path) {
  fs::path host = FileUtil::HostPath(path);
  if (!fs::is_regular_file(host)) {
    throw FileNotFoundError(host, "Could not find file '" + std::string(path) + "'");
  }
  return host;
}

bool StartsWithPath(std::string_view path, std::string_view prefix) {
  // Every text starts with an empty prefix, so without the first test an unset prefix would send
  // all reads to the asset reader.
  return !prefix.empty() && path.starts_with(prefix);
}

}  // namespace

std::string FileUtil::InternalPersistentPath() {
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    const auto activity = bridge.CurrentActivity();
    // A null activity or folder is raised as an exception so that it shares the fallback below
    // with a failing Java call.
    if (!activity) throw qm::MissingObjectError("there is no current activity");
    const auto folder = bridge.Call<qm::java::JavaObject>(activity, "getFilesDir");
    if (!folder) throw qm::MissingObjectError("the activity has no files directory");
    return bridge.Call<std::string>(folder, "toString");
  } catch (...) {
    qm::Log::Error("InternalPersistentPath: " + qm::DescribeException(std::current_exception()));
    return qm::engine::PersistentDataPath();
  }
}

bool FileUtil::IsStreamingAssetsPath(std::string_view path) {
  return StartsWithPath(path, files::DeviceFiles::Current().StreamingAssetsPath());
}

fs::path FileUtil::HostPath(std::string_view path) {
  return files::DeviceFiles::Current().ToHost(path);
}

std::string FileUtil::ReadFile(std::string_view path) {
  if (IsStreamingAssetsPath(path)) return files::ReadStreamingAssetText(path).text;
  return files::ReadFileText(ExistingHostFile(path));
}

std::vector<std::uint8_t> FileUtil::ReadByte(std::string_view path) {
  if (IsStreamingAssetsPath(path)) return files::ReadStreamingAssetBytes(path).bytes;
  return files::ReadFileBytes(ExistingHostFile(path));
}

bool FileUtil::Exists(std::string_view path) {
  // A path that cannot be resolved or examined counts as absent.
  try {
    if (IsStreamingAssetsPath(path)) return files::StreamingAssetExists(path);
    return fs::is_regular_file(HostPath(path));
  } catch (const std::exception&) {
    return false;
  }
}

// Both judge where the path resolves, not how it is spelled.
void FileUtil::WriteFile(std::string_view path, std::string_view contents) {
  const auto host = HostPath(path);
  if (files::DeviceFiles::Current().LandsInStreamingAssets(host)) {
    qm::Log::Error("无法在非编辑器平台中向streamingAssetsPath写入数据");
    return;
  }
  files::ReplaceFile(host, contents);
}

void FileUtil::WriteByte(std::string_view path, std::span<const std::uint8_t> contents) {
  const auto host = HostPath(path);
  // Stricter than the guard in `WriteFile`: a path outside both the streaming assets and the
  // persistent data passes there but is refused here.
  if (!files::DeviceFiles::Current().WritesBelowPersistentData(host)) {
    qm::Log::Error("无法在非编辑器平台中向persistentDataPath以外的路径写入数据");
    return;
  }
  files::ReplaceFile(host, contents);
}

std::string FileUtil::GetMD5HashFromFile(std::string_view fileName) {
  if (!Exists(fileName)) return {};
  const auto digest = qm::crypto::HashFile(qm::crypto::DigestKind::Md5, HostPath(fileName));
  // `HttpDownload` sends this text as its If-None-Match value, so a change of letter case here
  // changes the request.
  return qm::crypto::ToHex(digest, qm::crypto::HexCase::Upper);
}

}  // namespace ZaraDuz::Util
