#pragma once

// The settings of one read or write: layout, null and enumeration policy, the source named in
// messages, converters by type, and the closed registry of types that a "$type" member may name.
// Fill it on one thread, then share it read-only with any thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/type_identity.h"
#include "platform/json/writer.h"

namespace qm::json {

class Context;
class Value;

struct Options {
  Format format = Format::Compact;
  // Nulls of fields whose own rule is `Default`. Free values are written as they are.
  Nulls nulls = Nulls::Write;
  // Enumerations of fields whose own rule is `Default` are written by name.
  bool enumsByName = false;
  // Values read through the "$type" registry are written with their "$type" member.
  bool writeTypeNames = false;
  // Named in error messages: the file or message that the text came from.
  std::string source{};

  // Type-erased forms; `Options::Add...` in binder.h make them from typed functions.
  struct Converter {
    std::function<void(const Value&, void* out, Context&)> read;
    std::function<Value(const void* in, Context&)> write;  // may be empty: the binder writes
  };
  struct TypeEntry {
    std::string name;
    const std::type_info* type;
    // Returns a pointer to the declared interface, erased.
    std::function<std::shared_ptr<void>(const Value&, Context&)> read;
    // Takes a pointer to the declared interface, erased.
    std::function<Value(const void* in, Context&)> write;
  };

  // `read` replaces the binder's reading of every `T`; `write`, when given, its writing.
  template <class T>
  Options& AddConverter(std::function<T(const Value&, Context&)> read,
                        std::function<Value(const T&, Context&)> write = {});

  // Lets a "$type" member name `Concrete` where `std::shared_ptr<Interface>` is read. `name`
  // defaults to the record's full name. Only registered names are accepted.
  template <class Interface, class Concrete>
  Options& AddType(std::string name = {});

  const Converter* FindConverter(const std::type_info& type) const;
  const std::vector<TypeEntry>* FindTypes(const std::type_info& interface) const;
  bool HasConverters() const { return !converters.empty(); }

  // By type identity (platform/base/type_identity.h).
  void AddConverter(const std::type_info& type, Converter converter);
  void AddType(const std::type_info& interface, TypeEntry entry);

  // Public so that the options stay an aggregate: `{.format = Format::Indented}`. Fill them
  // through the functions above.
  std::unordered_map<TypeKey, Converter, TypeKeyHash> converters{};
  std::unordered_map<TypeKey, std::vector<TypeEntry>, TypeKeyHash> types{};
};

}  // namespace qm::json
