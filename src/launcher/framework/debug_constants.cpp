#include "launcher/framework/debug_constants.h"

#include <cstdint>
#include <functional>

#include "platform/base/errors.h"
#include "platform/files/preferences.h"
#include "platform/text/culture.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace Builtin::Common::detail {

namespace {

qm::text::CultureInfo Culture() {
  return qm::text::DeviceCulture::Current().Culture();
}

// The field and the kind it wants, never the value given.
[[noreturn]] void ThrowFormat(const ConstantField& field, std::string_view kind) {
  throw qm::ArgumentError("The value of " + field.name + " is not a valid " + std::string(kind));
}

}  // namespace

void Initialization(const std::vector<std::string>& names,
                    const std::function<const std::vector<ConstantField>&()>& table) {
  auto& preferences = qm::files::Preferences::Current();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string stored = preferences.GetString(names[i]);
    if (stored.empty()) continue;
    SetValue(table().at(i), stored);
  }
}

const ConstantField* GetField(const std::vector<ConstantField>& fields, std::string_view key) {
  for (const auto& field : fields) {
    if (qm::text::EqualsIgnoreCase(field.name, key)) return &field;
  }
  return nullptr;
}

std::string ValueText(const ConstantField& field) {
  switch (field.kind) {
    case ConstantKind::Boolean:
      return std::string(qm::text::BoolText(*static_cast<const bool*>(field.pointer)));
    case ConstantKind::Int32:
      return std::to_string(*static_cast<const std::int32_t*>(field.pointer));
    case ConstantKind::Float:
      return qm::text::FormatFloat(*static_cast<const float*>(field.pointer), Culture());
    case ConstantKind::Double:
      return qm::text::FormatDouble(*static_cast<const double*>(field.pointer), Culture());
    case ConstantKind::Text:
      return *static_cast<const std::string*>(field.pointer);
    case ConstantKind::Other:
      break;
  }
  return {};
}

void SetValue(const ConstantField& field, std::string_view value) {
  if (value.empty()) return;
  const auto culture = Culture();
  // Converted first: a text that does not parse changes and stores nothing.
  auto assign = [&]() -> std::function<void()> {
    auto* target = field.pointer;
    switch (field.kind) {
      case ConstantKind::Boolean: {
        const auto parsed = qm::text::ParseBool(value);
        if (!parsed) ThrowFormat(field, "Boolean");
        return [target, v = *parsed] { *static_cast<bool*>(target) = v; };
      }
      case ConstantKind::Int32: {
        const auto parsed = qm::text::ParseInt32(value, culture);
        if (!parsed) ThrowFormat(field, "32-bit integer");
        return [target, v = *parsed] { *static_cast<std::int32_t*>(target) = v; };
      }
      case ConstantKind::Float: {
        const auto parsed = qm::text::ParseFloat(value, culture);
        if (!parsed) ThrowFormat(field, "float");
        return [target, v = *parsed] { *static_cast<float*>(target) = v; };
      }
      case ConstantKind::Double: {
        const auto parsed = qm::text::ParseDouble(value, culture);
        if (!parsed) ThrowFormat(field, "double");
        return [target, v = *parsed] { *static_cast<double*>(target) = v; };
      }
      case ConstantKind::Text:
        return [target, v = std::string(value)] { *static_cast<std::string*>(target) = v; };
      case ConstantKind::Other:
        break;
    }
    return nullptr;
  }();
  if (assign) {
    if (field.isConstant) {
      throw qm::InvalidOperationError(field.name + " is a constant and cannot be assigned");
    }
    assign();
  }
  auto& preferences = qm::files::Preferences::Current();
  preferences.SetString(field.name, value);
  preferences.Save();
}

void CleanAll(const std::vector<ConstantField>& fields) {
  auto& preferences = qm::files::Preferences::Current();
  for (const auto& field : fields)
    preferences.DeleteKey(field.name);
  preferences.Save();
}

}  // namespace Builtin::Common::detail
