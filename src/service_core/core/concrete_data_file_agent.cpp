/*
 * Maps key-value calls onto the current `Preferences` store and file calls onto host files found
 * through the current `DeviceFiles`. Writes first pass `WriteTarget`, which resolves the path,
 * applies the rule for text or bytes and creates the parent folders; only a path it grants reaches
 * `ReplaceFile`. Reads choose between the streaming-asset reader and plain host files by the path.
 * Objects travel as JSON on top of the string and text calls, and there an empty text stands for
 * no object.
 */
#include "service_core/core/concrete_data_file_agent.h"

#include <filesystem>
#include <optional>

#include "platform/base/console.h"
#include "platform/files/atomic_file.h"
#include "platform/files/device_files.h"
#include "platform/files/file_error.h"
#include "platform/files/file_reader.h"
#include "platform/files/preferences.h"
#include "platform/files/streaming_assets.h"
#include "platform/java/java_bridge.h"
#include "service_core/core/json_helper.h"

namespace Quillmarsh::Services::Core::Libs {

namespace {

namespace files = qm::files;

// Asked for on each call and not held, so the agent follows whichever store is current.
files::Preferences& Store() {
  return files::Preferences::Current();
}

files::DeviceFiles& Device() {
  return files::DeviceFiles::Current();
}

// Where a write to `path` lands, checked on the path as resolved on the host (dots, spellings
// and links below the device folder), or none after the error line.
std::optional<std::filesystem::path> WriteTarget(const std::string& path, bool bytes) {
  std::filesystem::path host;
  try {
    // A path that cannot be resolved counts as a refused write here. `ReadFile`, `ReadByte`,
    // `Exists` and `DeleteFile` call `ToHost` without a handler, so there the `PathError` reaches
    // the caller.
    host = Device().ToHost(path);
  } catch (const files::PathError& error) {
    qm::Log::Error(std::string("Write refused: ") + error.what());
    return std::nullopt;
  }
  if (bytes) {
    if (!Device().WritesBelowPersistentData(host)) {
      qm::Log::Error("无法在非编辑器平台中向persistentDataPath以外的路径写入数据");
      return std::nullopt;
    }
  } else if (Device().LandsInStreamingAssets(host)) {
    qm::Log::Error("无法在非编辑器平台中向streamingAssetsPath写入数据");
    return std::nullopt;
  }
  // Runs after the checks, so a refused write leaves no new folders behind. This overload throws
  // when a folder cannot be made.
  std::filesystem::create_directories(host.parent_path());
  return host;
}

}  // namespace

bool ConcreteDataFileAgent::HasKey(const std::string& key) {
  return Store().HasKey(key);
}
void ConcreteDataFileAgent::SetInt(const std::string& key, std::int32_t value) {
  Store().SetInt(key, value);
}
std::int32_t ConcreteDataFileAgent::GetInt(const std::string& key, std::int32_t defaultValue) {
  return Store().GetInt(key, defaultValue);
}
void ConcreteDataFileAgent::SetString(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
}
std::string ConcreteDataFileAgent::GetString(const std::string& key,
                                             const std::string& defaultValue) {
  return Store().GetString(key, defaultValue);
}
void ConcreteDataFileAgent::SetFloat(const std::string& key, float value) {
  Store().SetFloat(key, value);
}
float ConcreteDataFileAgent::GetFloat(const std::string& key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}

std::optional<qm::json::Value> ConcreteDataFileAgent::GetObjectValue(const std::string& key) {
  const auto text = Store().GetString(key, "");
  // A missing key and a stored "" look alike here: both give no value and never reach the parser.
  if (text.empty()) return std::nullopt;
  return JsonHelper::Instance().ParseJson<qm::json::Value>(text);
}

void ConcreteDataFileAgent::SetObjectValue(const std::string& key, const qm::json::Value& value) {
  // Objects share the string entries: `GetString` with the same key returns the JSON, and
  // `SetString` there replaces the object.
  Store().SetString(key, JsonHelper::Instance().ToJson(value, true));
}

void ConcreteDataFileAgent::DeleteKey(const std::string& key) {
  Store().DeleteKey(key);
}
void ConcreteDataFileAgent::Save() {
  Store().Save();
}
void ConcreteDataFileAgent::DeleteData() {
  Store().DeleteAll();
  // Saves at once, unlike `DeleteKey` and the setters, which leave `Save` to the caller.
  Store().Save();
}

std::string ConcreteDataFileAgent::InternalPersistentPath() {
  try {
    auto& java = qm::java::JavaBridge::Current();
    const auto activity = java.CurrentActivity();
    // Both throws in this block serve only to reach the handler below, so a missing object ends
    // like a failed Java call: one error line, then the persistent-data path.
    if (!activity) throw qm::MissingObjectError("there is no current activity");
    const auto folder = java.Call<qm::java::JavaObject>(activity, "getFilesDir");
    if (!folder) throw qm::MissingObjectError("the activity has no files directory");
    return java.Call<std::string>(folder, "getAbsolutePath");
  } catch (...) {
    qm::Log::Error("InternalPersistentPath: " + qm::DescribeException(std::current_exception()));
    return Device().PersistentDataPath();
  }
}

void ConcreteDataFileAgent::WriteFile(const std::string& path, const std::string& contents) {
  // Writes to the path that was checked instead of resolving `path` again, so the check and the
  // write concern the same place.
  if (const auto host = WriteTarget(path, false)) files::ReplaceFile(*host, contents);
}

std::string ConcreteDataFileAgent::ReadFile(const std::string& path) {
  if (Device().IsStreamingAssetsPath(path)) {
    auto read = files::ReadStreamingAssetText(path);
    // A failed asset read does not throw: it is logged, and the caller gets the text as the reader
    // left it.
    if (read.error) qm::Log::Error("ReadFile " + path + ": " + read.errorText);
    // The move is needed because `read.text` is a member, which a plain return would copy.
    return std::move(read.text);
  }
  return files::ReadFileText(Device().ToHost(path));
}

void ConcreteDataFileAgent::WriteByte(const std::string& path,
                                      const std::vector<std::uint8_t>& bytes) {
  if (const auto host = WriteTarget(path, true)) {
    files::ReplaceFile(*host, std::span<const std::uint8_t>(bytes));
  }
}

std::vector<std::uint8_t> ConcreteDataFileAgent::ReadByte(const std::string& path) {
  if (Device().IsStreamingAssetsPath(path)) {
    auto read = files::ReadStreamingAssetBytes(path);
    if (read.error) qm::Log::Error("ReadByte " + path + ": " + read.errorText);
    return std::move(read.bytes);
  }
  return files::ReadFileBytes(Device().ToHost(path));
}

void ConcreteDataFileAgent::WriteObjectValue(const qm::json::Value& value,
                                             const std::string& path) {
  // Passes through `WriteFile`, so the rule for text applies and not the narrower one for bytes.
  WriteFile(path, JsonHelper::Instance().ToJson(value, true));
}

std::optional<qm::json::Value> ConcreteDataFileAgent::ReadObjectValue(const std::string& path) {
  const auto text = ReadFile(path);
  if (text.empty()) return std::nullopt;
  return JsonHelper::Instance().ParseJson<qm::json::Value>(text);
}

bool ConcreteDataFileAgent::Exists(const std::string& path) {
  std::error_code error;
  // With the error code a failed lookup gives false instead of an exception; a folder gives false
  // as well.
  return std::filesystem::is_regular_file(Device().ToHost(path), error);
}

void ConcreteDataFileAgent::DeleteFile(const std::string& path) {
  // The error is dropped, so deleting a file that is not there passes silently.
  std::error_code error;
  std::filesystem::remove(Device().ToHost(path), error);
}

}  // namespace Quillmarsh::Services::Core::Libs
