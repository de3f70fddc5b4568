#pragma once

// Developer overrides of a settings class T's public fields, kept in the preferences store under
// each field's exact name as text. T derives from `DebugConstants<T>` and lists its fields, in
// declaration order, as a table (`static const std::vector<ConstantField>& Fields()`), whose
// pointers reach the live values (reading the table completes T's set-up), and gives the same
// names without the set-up (`static std::vector<std::string> FieldNames()`). Texts convert by the
// field's kind with the device culture's number formats; a text that does not parse throws
// `ArgumentError`, and a constant field cannot be assigned (`InvalidOperationError`); in both
// cases nothing is stored. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Builtin::Common {

enum class ConstantKind { Boolean, Int32, Float, Double, Text, Other };

struct ConstantField {
  std::string name;
  ConstantKind kind;
  // The value: bool, std::int32_t, float, double or std::string by `kind`.
  void* pointer;
  // Declared constant: readable, never assigned.
  bool isConstant;
};

namespace detail {
// The shared machinery, over one table.
// Reads the override of each name; only a stored one asks for the table (and so T's set-up).
void Initialization(const std::vector<std::string>& names,
                    const std::function<const std::vector<ConstantField>&()>& table);
const ConstantField* GetField(const std::vector<ConstantField>& fields, std::string_view key);
std::string ValueText(const ConstantField& field);
void SetValue(const ConstantField& field, std::string_view value);
void CleanAll(const std::vector<ConstantField>& fields);
}  // namespace detail

template <class T>
class DebugConstants {
 public:
  // Applies every stored override, in table order. The first text that does not parse ends the
  // pass with its exception; the fields after it keep their values. Without any stored
  // override, T's set-up waits for the first use of a setting.
  static void Initialization() { detail::Initialization(T::FieldNames(), &Table); }

  // The first field whose name equals `key`, ignoring case; null when none does. The pointer
  // stays valid while the runtime lives.
  static const ConstantField* GetField(std::string_view key) {
    return detail::GetField(Table(), key);
  }
  static bool Exists(std::string_view key) { return GetField(key) != nullptr; }
  // The value's text form ("True", "2", "10", the text); none for an unknown key.
  static std::optional<std::string> GetValue(std::string_view key) {
    const ConstantField* field = GetField(key);
    if (!field) return std::nullopt;
    return GetValue(*field);
  }
  static std::string GetValue(const ConstantField& field) { return detail::ValueText(field); }
  // Nothing for an empty value or an unknown key.
  static void SetValue(std::string_view key, std::string_view value) {
    if (value.empty()) return;
    if (const ConstantField* field = GetField(key)) SetValue(*field, value);
  }
  // Converts and assigns, then stores the text under the field's exact name and saves the
  // store (also for a kind that is not assigned).
  static void SetValue(const ConstantField& field, std::string_view value) {
    detail::SetValue(field, value);
  }
  // Deletes every field's stored override and saves the store; running values stay.
  static void CleanAll() { detail::CleanAll(Table()); }

 private:
  static const std::vector<ConstantField>& Table() { return T::Fields(); }
};

}  // namespace Builtin::Common
