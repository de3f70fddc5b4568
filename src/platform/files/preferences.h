#pragma once

// The key-value preferences store: whole numbers, floats and texts by key, as the game and the
// SDK keep small settings between runs. Changes live in memory until `Save` (also called when the
// runtime ends). The store is one JSON file below the device folder, replaced whole and private
// to its owner.
//
// A damaged file is never overwritten: it is renamed aside, a warning names both files, and the
// store starts empty. Any thread; calls are serialised by a lock.
//
// A runtime slot: `Preferences::Current()`. Values may be secrets (tokens): they are never logged.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace qm {
class Runtime;
}

namespace qm::files {

class Preferences {
 public:
  static constexpr std::string_view kFileName = "preferences.json";

  // Loads the file below the runtime's device folder.
  explicit Preferences(Runtime& runtime);
  // Loads `file`; a test or a tool may name it.
  explicit Preferences(std::filesystem::path file);
  static Preferences& Current();

  // A key holds one kind of value; reading it as another kind gives the default.
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file when anything changed. False, with an error logged, when it cannot.
  bool Save();
  // Saves when the runtime ends.
  void Stop();

  const std::filesystem::path& File() const { return file_; }

 private:
  using Stored = std::variant<std::int32_t, float, std::string>;

  void Load();
  void SetAside(const std::string& reason);
  void Put(std::string_view key, Stored value);

  const std::filesystem::path file_;
  std::mutex saveMutex_;
  mutable std::mutex mutex_;
  std::map<std::string, Stored, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace qm::files
