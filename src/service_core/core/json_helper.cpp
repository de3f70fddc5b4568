#include "service_core/core/json_helper.h"

#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "service_core/core/data_helper.h"

namespace Quillmarsh::Services::Core::Libs {

std::string ConcreteJson::ToJson(const qm::json::Value& data, bool isPretty) {
  return qm::json::Write(data, isPretty ? qm::json::Format::Indented : qm::json::Format::Compact);
}

std::optional<qm::json::Value> ConcreteJson::ParseJson(std::string_view json) {
  return qm::json::ParseOrAbsent(json);
}

void ConcreteJson::SaveJson(const qm::json::Value& obj, const std::string& filePath,
                            bool isPretty) {
  DataHelper::Instance().WriteFile(filePath, ToJson(obj, isPretty));
}

std::optional<qm::json::Value> ConcreteJson::LoadJson(const std::string& filePath) {
  return ParseJson(DataHelper::Instance().ReadFile(filePath));
}

void JsonHelper::Inject(std::shared_ptr<IJson> json) {
  std::lock_guard lock(mutex_);
  json_ = std::move(json);
}

std::shared_ptr<IJson> JsonHelper::Json() const {
  std::lock_guard lock(mutex_);
  return json_;
}

}  // namespace Quillmarsh::Services::Core::Libs
