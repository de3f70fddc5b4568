#include "service_core/core/json_converters.h"

namespace Quillmarsh::Services::Core {

namespace {

void AddLongAsString(qm::json::Options& options) {
  options.AddConverter<std::int64_t>(
      [](const qm::json::Value& value, qm::json::Context& context) {
        return qm::json::detail::ReadSigned(value, context,
                                            std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max());
      },
      [](const std::int64_t& value, qm::json::Context&) {
        return qm::json::Value(std::to_string(value));
      });
}

}  // namespace

void LongToStringConverter::AddTo(qm::json::Options& options) {
  AddLongAsString(options);
}

void ValueToStringConverter::AddTo(qm::json::Options& options) {
  AddLongAsString(options);
}

void NumericDictionaryConverter::FailKey(const qm::json::Context& context, std::string_view key,
                                         std::string_view typeName) {
  std::string message = "failed to parse json property " + std::string(key);
  if (!typeName.empty()) message += " into " + std::string(typeName);
  throw qm::json::ShapeError(message, context.Path());
}

}  // namespace Quillmarsh::Services::Core
