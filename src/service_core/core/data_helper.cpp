#include "service_core/core/data_helper.h"

#include "platform/base/errors.h"
#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Core::Libs {

namespace {
constexpr std::string_view kRepeatedInit =
    "请勿重复设置数据代理，如果需要重置代理，请将force参数改为true强制设置，重复设置数据代理可能造"
    "成当前数据状态丢失";
}

void DataHelper::OnRepeatedInit(
    const std::tuple<std::shared_ptr<IDataAgent>, std::shared_ptr<IFileAgent>>&) {
  LogHelper::Instance().LogError(kRepeatedInit);
}

std::shared_ptr<IDataAgent> DataHelper::Data() const {
  auto agent = AgentAt<0>();
  if (!agent) throw qm::InvalidOperationError("DataHelper is used before Init");
  return agent;
}

std::shared_ptr<IFileAgent> DataHelper::Files() const {
  auto agent = AgentAt<1>();
  if (!agent) throw qm::InvalidOperationError("DataHelper is used before Init");
  return agent;
}

bool DataHelper::HasKey(const std::string& key) {
  return Data()->HasKey(key);
}
void DataHelper::SetInt(const std::string& key, std::int32_t value) {
  Data()->SetInt(key, value);
}
std::int32_t DataHelper::GetInt(const std::string& key, std::int32_t defaultValue) {
  return Data()->GetInt(key, defaultValue);
}
void DataHelper::SetString(const std::string& key, const std::string& value) {
  Data()->SetString(key, value);
}
std::string DataHelper::GetString(const std::string& key, const std::string& defaultValue) {
  return Data()->GetString(key, defaultValue);
}
void DataHelper::SetFloat(const std::string& key, float value) {
  Data()->SetFloat(key, value);
}
float DataHelper::GetFloat(const std::string& key, float defaultValue) {
  return Data()->GetFloat(key, defaultValue);
}
std::optional<qm::json::Value> DataHelper::GetObjectValue(const std::string& key) {
  return Data()->GetObjectValue(key);
}
void DataHelper::SetObjectValue(const std::string& key, const qm::json::Value& value) {
  Data()->SetObjectValue(key, value);
}
void DataHelper::DeleteKey(const std::string& key) {
  Data()->DeleteKey(key);
}
void DataHelper::Save() {
  Data()->Save();
}
void DataHelper::DeleteData() {
  Data()->DeleteData();
}

std::string DataHelper::InternalPersistentPath() {
  return Files()->InternalPersistentPath();
}
void DataHelper::WriteFile(const std::string& path, const std::string& contents) {
  Files()->WriteFile(path, contents);
}
std::string DataHelper::ReadFile(const std::string& path) {
  return Files()->ReadFile(path);
}
void DataHelper::WriteByte(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  Files()->WriteByte(path, bytes);
}
std::vector<std::uint8_t> DataHelper::ReadByte(const std::string& path) {
  return Files()->ReadByte(path);
}
void DataHelper::WriteObjectValue(const qm::json::Value& value, const std::string& path) {
  Files()->WriteObjectValue(value, path);
}
std::optional<qm::json::Value> DataHelper::ReadObjectValue(const std::string& path) {
  return Files()->ReadObjectValue(path);
}
bool DataHelper::Exists(const std::string& path) {
  return Files()->Exists(path);
}
void DataHelper::DeleteFile(const std::string& path) {
  Files()->DeleteFile(path);
}

}  // namespace Quillmarsh::Services::Core::Libs
