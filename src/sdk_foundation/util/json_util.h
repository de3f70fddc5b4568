#pragma once

// JSON text and JSON files for the SDK, plain or DES-enciphered as Base64 text (see
// `EncryptHandler`). Writing is always indented, with nulls written. Reading uses the process's
// reading settings (`JsonReadSettings`): the "$type" member of a value read as an interface
// picks among the record types registered for that interface, and nothing else; an unknown
// name is a read error.
//
// A type is serializable when it has a JSON form and does not declare
// `static constexpr bool kSerializable = false;`. Writing a type that is not serializable logs an
// error and writes nothing; a file is never overwritten with empty content.
//
// Any thread; file operations block on the file system.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/json/binder.h"
#include "sdk_foundation/util/file_util.h"

namespace ZaraDuz::Util {

template <class T>
constexpr bool IsSerializable() {
  if constexpr (requires { T::kSerializable; }) {
    return T::kSerializable;
  } else {
    return true;
  }
}

// The short name of a type for messages: its record name's last part, else the C++ name.
template <class T>
std::string TypeShortName() {
  constexpr auto name = qm::json::RecordShortName<T>();
  if constexpr (!name.empty()) {
    return std::string(name);
  } else {
    return typeid(T).name();
  }
}

// The reading settings of `JsonUtil`, a runtime slot. Register the record types that a "$type"
// member may name at start-up, before the reads that need them; any thread may read.
class JsonReadSettings {
 public:
  static JsonReadSettings& Current() { return qm::Slot<JsonReadSettings>(); }

  std::shared_ptr<const qm::json::Options> Options() const {
    std::lock_guard lock(mutex_);
    return options_;
  }

  // Lets "$type" name `Concrete` (under its record name, or `name`) where an `Interface` is read.
  template <class Interface, class Concrete>
  void RegisterType(std::string name = {}) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<qm::json::Options>(*options_);
    next->AddType<Interface, Concrete>(std::move(name));
    options_ = std::move(next);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const qm::json::Options> options_ = std::make_shared<qm::json::Options>();
};

class JsonUtil {
 public:
  // Indented whatever `isPretty` says; empty text (and an error log) for a type that is not
  // serializable.
  template <class T>
  static std::string ToJson(const T& data, bool isPretty = false) {
    static_cast<void>(isPretty);
    if constexpr (!IsSerializable<T>()) {
      LogNotSerializable(TypeShortName<T>());
      return {};
    } else {
      return qm::json::Write(data, {.format = qm::json::Format::Indented});
    }
  }
  static std::string ToJson(const qm::json::Value& data, bool isPretty = false);

  // None for the literal null. Parse errors throw (`json::SyntaxError`, `json::ShapeError`).
  template <class T>
  static std::optional<T> ParseJson(std::string_view json, std::string_view source = {}) {
    if constexpr (!IsSerializable<T>()) {
      qm::Log::Error("Serialized Type should be serializable");
      throw qm::InvalidOperationError("Unable to cast the parsed value to " + TypeShortName<T>());
    } else {
      const auto options = Settings(source);
      const auto value = qm::json::Parse(json, options->source);
      if (value.IsNull()) return std::nullopt;
      return qm::json::FromValue<T>(value, *options);
    }
  }
  static qm::json::Value ParseJson(std::string_view json);

  // Writes nothing (and logs) for a type that is not serializable.
  template <class T>
  static void SaveJson(const T& obj, std::string_view filePath, bool isPretty = false) {
    if constexpr (!IsSerializable<T>()) {
      LogNotSerializable(TypeShortName<T>());
    } else {
      FileUtil::WriteFile(filePath, ToJson(obj, isPretty));
    }
  }

  // None (and an error log) for an empty file. Read and parse failures throw.
  template <class T>
  static std::optional<T> LoadJson(std::string_view filePath) {
    const std::string text = FileUtil::ReadFile(filePath);
    if (text.empty()) {
      LogEmpty(filePath);
      return std::nullopt;
    }
    return ParseJson<T>(text, filePath);
  }
  static std::optional<qm::json::Value> LoadJson(std::string_view filePath);

  // Enciphers the indented JSON with `secret`. A failure to encipher is logged and nothing is
  // written; a failure to write throws.
  template <class T>
  static void SaveJsonWithCrypt(const T& obj, std::string_view filePath, std::string_view secret) {
    if constexpr (!IsSerializable<T>()) {
      LogNotSerializable(TypeShortName<T>());
    } else {
      WriteEnciphered(ToJson(obj), filePath, secret);
    }
  }

  // Never throws: none for an empty, undecipherable or unparsable file, with an error log; none
  // without a log for a file that does not exist.
  template <class T>
  static std::optional<T> LoadJsonWithCrypt(std::string_view filePath, std::string_view secret) {
    try {
      const auto plain = ReadDeciphered(filePath, secret);
      if (!plain) return std::nullopt;
      return ParseJson<T>(*plain, filePath);
    } catch (const FileNotFoundError&) {
      return std::nullopt;
    } catch (...) {
      LogLoadFailure(filePath, std::current_exception());
      return std::nullopt;
    }
  }
  // The free value; logs every failure, a missing file included.
  static std::optional<qm::json::Value> LoadJsonWithCrypt(std::string_view filePath,
                                                          std::string_view secret);

 private:
  static std::shared_ptr<const qm::json::Options> Settings(std::string_view source);
  static void LogNotSerializable(const std::string& typeName);
  static void LogEmpty(std::string_view filePath);
  static void LogLoadFailure(std::string_view filePath, const std::exception_ptr& error);
  static void WriteEnciphered(const std::string& json, std::string_view filePath,
                              std::string_view secret);
  // The deciphered text; none (and a log) when the file or its plaintext is empty.
  static std::optional<std::string> ReadDeciphered(std::string_view filePath,
                                                   std::string_view secret);
};

}  // namespace ZaraDuz::Util
