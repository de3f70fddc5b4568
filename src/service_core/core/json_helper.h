#pragma once

// The SDK's JSON facade. `IJson` turns free JSON values into text and back (and into files);
// `JsonHelper` is the process-wide facade over the injected implementation, and binds records
// through their field tables on both sides of it. The service core injects a `ConcreteJson`.
// Without an implementation the facade logs an error and gives defaults; it never throws then.
//
// Any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/console.h"
#include "platform/json/binder.h"
#include "service_core/core/capabilities.h"
#include "service_core/core/log_helper.h"
#include "service_core/core/singleton.h"

namespace Quillmarsh::Services::Core::Libs {

class IJson {
 public:
  virtual ~IJson() = default;

  virtual std::string ToJson(const qm::json::Value& data, bool isPretty) = 0;
  // Absent for text without a JSON value (empty or blank).
  virtual std::optional<qm::json::Value> ParseJson(std::string_view json) = 0;
  virtual void SaveJson(const qm::json::Value& obj, const std::string& filePath, bool isPretty) = 0;
  virtual std::optional<qm::json::Value> LoadJson(const std::string& filePath) = 0;
};

// Over the platform's JSON reader and writer. Errors of the reader reach the caller.
class ConcreteJson : public IJson {
 public:
  std::string ToJson(const qm::json::Value& data, bool isPretty) override;
  std::optional<qm::json::Value> ParseJson(std::string_view json) override;
  // Through `DataHelper::WriteFile` and `ReadFile`.
  void SaveJson(const qm::json::Value& obj, const std::string& filePath, bool isPretty) override;
  std::optional<qm::json::Value> LoadJson(const std::string& filePath) override;
};

class JsonHelper : public Singleton<JsonHelper>, public Inject<std::shared_ptr<IJson>> {
 public:
  void Inject(std::shared_ptr<IJson> json);
  void InjectWith(std::shared_ptr<IJson> json) override { Inject(std::move(json)); }

  template <class T>
  std::string ToJson(const T& data, bool isPretty = false) {
    auto json = Json();
    if (!json) {
      LogHelper::Instance().LogError("ToJson fail, IJson is null");
      return "";
    }
    return json->ToJson(qm::json::ToValue(data), isPretty);
  }

  // JSON null and text without a value give the default of T.
  template <class T>
  T ParseJson(const std::string& text) {
    auto json = Json();
    if (!json) {
      LogHelper::Instance().LogError("ParseJson fail, IJson is null");
      return T{};
    }
    return FromParsed<T>(json->ParseJson(text));
  }

  template <class T>
  void SaveJson(const T& obj, const std::string& filePath, bool isPretty = false) {
    auto json = Json();
    if (!json) {
      LogHelper::Instance().LogError("SaveJson fail, IJson is null");
      return;
    }
    json->SaveJson(qm::json::ToValue(obj), filePath, isPretty);
  }

  template <class T>
  T LoadJson(const std::string& filePath) {
    auto json = Json();
    if (!json) {
      LogHelper::Instance().LogError("LoadJson fail, IJson is null");
      return T{};
    }
    return FromParsed<T>(json->LoadJson(filePath));
  }

 private:
  friend class Singleton<JsonHelper>;
  JsonHelper() = default;

  template <class T>
  static T FromParsed(const std::optional<qm::json::Value>& value) {
    if (!value || value->IsNull()) return T{};
    T out{};
    qm::json::FromValueInto(*value, out);
    return out;
  }

  std::shared_ptr<IJson> Json() const;

  mutable std::mutex mutex_;
  std::shared_ptr<IJson> json_;
};

struct ConcreteJsonExtension {
  // Reads `json` as T (it parses, despite its name); any failure is logged as an exception and
  // gives `defaultValue`.
  template <class T>
  static T ToJsonOrDefault(std::string_view json, T defaultValue) {
    try {
      auto value = qm::json::ParseOrAbsent(json);
      if (!value || value->IsNull()) return defaultValue;
      T out{};
      qm::json::FromValueInto(*value, out);
      return out;
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "ToJsonOrDefault");
      return defaultValue;
    }
  }
};

}  // namespace Quillmarsh::Services::Core::Libs
