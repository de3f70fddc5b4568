#pragma once

// The standard data and file agent: preferences through the runtime's preferences store, files
// below the simulated device's storage. Text may be written anywhere but into the streaming
// assets, bytes only below the persistent-data path, both judged by where the path resolves
// ("..", other spellings and links included, and bytes through no link below that path); a
// refused write logs an error and returns.
//
// Any thread. Reads of streaming assets block the calling thread until the read is done.

#include "service_core/core/data_agent.h"

namespace Quillmarsh::Services::Core::Libs {

class ConcreteDataFileAgent : public IDataAgent, public IFileAgent {
 public:
  bool HasKey(const std::string& key) override;
  void SetInt(const std::string& key, std::int32_t value) override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) override;
  void SetString(const std::string& key, const std::string& value) override;
  std::string GetString(const std::string& key, const std::string& defaultValue) override;
  void SetFloat(const std::string& key, float value) override;
  float GetFloat(const std::string& key, float defaultValue) override;
  std::optional<qm::json::Value> GetObjectValue(const std::string& key) override;
  void SetObjectValue(const std::string& key, const qm::json::Value& value) override;
  void DeleteKey(const std::string& key) override;
  void Save() override;
  void DeleteData() override;

  // The activity's files directory, or the persistent-data path when Java cannot say.
  std::string InternalPersistentPath() override;
  void WriteFile(const std::string& path, const std::string& contents) override;
  std::string ReadFile(const std::string& path) override;
  void WriteByte(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
  std::vector<std::uint8_t> ReadByte(const std::string& path) override;
  void WriteObjectValue(const qm::json::Value& value, const std::string& path) override;
  std::optional<qm::json::Value> ReadObjectValue(const std::string& path) override;
  bool Exists(const std::string& path) override;
  void DeleteFile(const std::string& path) override;
};

}  // namespace Quillmarsh::Services::Core::Libs
