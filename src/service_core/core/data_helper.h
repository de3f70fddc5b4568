#pragma once

// The process-wide facade of the SDK's persistent data: preferences and files, each forwarded to
// a replaceable agent. The service core initialises it once with one `ConcreteDataFileAgent` for
// both sides. A facade call before `Init` throws `InvalidOperationError`.
//
// Any thread; the agents are swapped under a lock.

#include <memory>

#include "platform/json/binder.h"
#include "service_core/core/capabilities.h"
#include "service_core/core/data_agent.h"
#include "service_core/core/singleton.h"

namespace Quillmarsh::Services::Core::Libs {

// `Init` is refused with a logged error when initialised already and `force` is false.
class DataHelper : public Singleton<DataHelper>,
                   public InitOnce<std::shared_ptr<IDataAgent>, std::shared_ptr<IFileAgent>>,
                   public IDataAgent,
                   public IFileAgent {
 public:
  bool HasKey(const std::string& key) override;
  void SetInt(const std::string& key, std::int32_t value) override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) override;
  void SetString(const std::string& key, const std::string& value) override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
  void SetFloat(const std::string& key, float value) override;
  float GetFloat(const std::string& key, float defaultValue = 0) override;
  std::optional<qm::json::Value> GetObjectValue(const std::string& key) override;
  void SetObjectValue(const std::string& key, const qm::json::Value& value) override;
  void DeleteKey(const std::string& key) override;
  void Save() override;
  void DeleteData() override;

  std::string InternalPersistentPath() override;
  void WriteFile(const std::string& path, const std::string& contents) override;
  std::string ReadFile(const std::string& path) override;
  void WriteByte(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
  std::vector<std::uint8_t> ReadByte(const std::string& path) override;
  void WriteObjectValue(const qm::json::Value& value, const std::string& path) override;
  std::optional<qm::json::Value> ReadObjectValue(const std::string& path) override;
  bool Exists(const std::string& path) override;
  void DeleteFile(const std::string& path) override;

  // Records over the object forms: absent when missing, empty or null.
  template <class T>
  std::optional<T> GetObject(const std::string& key) {
    return Bind<T>(GetObjectValue(key));
  }
  template <class T>
  void SetObject(const std::string& key, const T& value) {
    SetObjectValue(key, qm::json::ToValue(value));
  }
  template <class T>
  void WriteObject(const T& value, const std::string& path) {
    WriteObjectValue(qm::json::ToValue(value), path);
  }
  template <class T>
  std::optional<T> ReadObject(const std::string& path) {
    return Bind<T>(ReadObjectValue(path));
  }

 private:
  friend class Singleton<DataHelper>;
  DataHelper() = default;

  template <class T>
  static std::optional<T> Bind(const std::optional<qm::json::Value>& value) {
    if (!value || value->IsNull()) return std::nullopt;
    T out{};
    qm::json::FromValueInto(*value, out);
    return out;
  }

  void OnRepeatedInit(
      const std::tuple<std::shared_ptr<IDataAgent>, std::shared_ptr<IFileAgent>>& kept) override;
  std::shared_ptr<IDataAgent> Data() const;
  std::shared_ptr<IFileAgent> Files() const;
};

}  // namespace Quillmarsh::Services::Core::Libs
