#pragma once

// The two sides of the SDK's persistent data: `IDataAgent` over the key-value preferences store,
// `IFileAgent` over files. Objects are stored as JSON values; `DataHelper` binds records on top.
// Paths are device paths ("/data/data/<package>/files/...").
// Implementations answer on the calling thread, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"

namespace Quillmarsh::Services::Core::Libs {

class IDataAgent {
 public:
  virtual ~IDataAgent() = default;

  virtual bool HasKey(const std::string& key) = 0;
  virtual void SetInt(const std::string& key, std::int32_t value) = 0;
  virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) = 0;
  // Absent for a missing key or an empty text; the JSON reader's error for bad text.
  virtual std::optional<qm::json::Value> GetObjectValue(const std::string& key) = 0;
  // Stored as indented JSON text.
  virtual void SetObjectValue(const std::string& key, const qm::json::Value& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void Save() = 0;
  // Deletes every key of the store, also those that other code wrote.
  virtual void DeleteData() = 0;
};

class IFileAgent {
 public:
  virtual ~IFileAgent() = default;

  virtual std::string InternalPersistentPath() = 0;
  virtual void WriteFile(const std::string& path, const std::string& contents) = 0;
  virtual std::string ReadFile(const std::string& path) = 0;
  virtual void WriteByte(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
  virtual std::vector<std::uint8_t> ReadByte(const std::string& path) = 0;
  virtual void WriteObjectValue(const qm::json::Value& value, const std::string& path) = 0;
  // Absent for an empty file.
  virtual std::optional<qm::json::Value> ReadObjectValue(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual void DeleteFile(const std::string& path) = 0;
};

}  // namespace Quillmarsh::Services::Core::Libs
