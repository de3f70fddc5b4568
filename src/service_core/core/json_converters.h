#pragma once

// JSON converters that service clients add to their settings: 64-bit integers written as decimal
// strings (for peers that lose precision past 2^53), and maps keyed by enumerations or integers
// written with text keys and read back from names (any case) or numbers. Reading a 64-bit integer
// keeps the reader's own rule, which takes numbers and numeric strings.
//
// A converter is registered per type, so `NumericDictionaryConverter::AddTo<Map>` names each map
// type that a client reads or writes. Fill the options on one thread; any thread reads them.

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/json/binder.h"

namespace Quillmarsh::Services::Core {

struct LongToStringConverter {
  static void AddTo(qm::json::Options& options);
};

// The same rule as `LongToStringConverter`, under the name the payment client uses.
struct ValueToStringConverter {
  static void AddTo(qm::json::Options& options);
};

struct NumericDictionaryConverter {
  using LongValueTypeDictionary = std::map<std::string, std::int64_t>;
  using IntValueTypeDictionary = std::map<std::string, std::int32_t>;

  template <class Map>
  static void AddTo(qm::json::Options& options) {
    using K = typename Map::key_type;
    static_assert(std::is_enum_v<K> || (std::is_integral_v<K> && !std::is_same_v<K, bool>),
                  "for maps keyed by an enumeration or an integer");
    options.AddConverter<Map>(&Read<Map>, &Write<Map>);
  }

  // "Int32", "UInt16", ...: the key type's name in messages.
  template <class K>
  static std::string_view KeyTypeName();

 private:
  [[noreturn]] static void FailKey(const qm::json::Context& context, std::string_view key,
                                   std::string_view typeName);

  template <class K>
  static K ReadKey(std::string_view text, const qm::json::Context& context) {
    if constexpr (std::is_enum_v<K>) {
      if (auto parsed = qm::ParseEnum<K>(text, /*ignoreCase=*/true)) return *parsed;
      FailKey(context, text, {});
    } else {
      if constexpr (sizeof(K) > 1) {
        K value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (!text.empty() && error == std::errc{} && end == text.data() + text.size()) {
          return value;
        }
      }
      FailKey(context, text, KeyTypeName<K>());
    }
  }

  template <class Map>
  static Map Read(const qm::json::Value& value, qm::json::Context& context) {
    Map out;
    if (value.IsNull()) return out;
    if (!value.IsObject()) context.Fail("expected an object");
    for (const auto& member : value.AsObject()) {
      qm::json::Context::Step step(context, member.key);
      auto key = ReadKey<typename Map::key_type>(member.key, context);
      auto mapped = qm::json::Decode<typename Map::mapped_type>(member.value, context);
      if (!out.emplace(std::move(key), std::move(mapped)).second) {
        FailKey(context, member.key, {});
      }
    }
    return out;
  }

  template <class Map>
  static qm::json::Value Write(const Map& in, qm::json::Context& context) {
    qm::json::Object object;
    for (const auto& [key, element] : in) {
      std::string text;
      if constexpr (std::is_enum_v<typename Map::key_type>) {
        text = qm::EnumName(key);
      } else {
        text = std::to_string(key + 0);
      }
      qm::json::Context::Step step(context, text);
      object.Set(text, qm::json::Encode(element, context));
    }
    return qm::json::Value(std::move(object));
  }
};

template <class K>
std::string_view NumericDictionaryConverter::KeyTypeName() {
  if constexpr (std::is_signed_v<K>) {
    if constexpr (sizeof(K) == 1) return "SByte";
    if constexpr (sizeof(K) == 2) return "Int16";
    if constexpr (sizeof(K) == 4) return "Int32";
    return "Int64";
  } else {
    if constexpr (sizeof(K) == 1) return "Byte";
    if constexpr (sizeof(K) == 2) return "UInt16";
    if constexpr (sizeof(K) == 4) return "UInt32";
    return "UInt64";
  }
}

}  // namespace Quillmarsh::Services::Core
