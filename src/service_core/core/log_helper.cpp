#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Core::Libs {

namespace {
constexpr std::string_view kRepeatedInit =
    "请勿重复设置log代理，如果需要重置代理，请将force参数改为true强制设置，重置log代理可能造成当前"
    "日志数据丢失";
}

void LogHelper::OnRepeatedInit(const std::tuple<std::shared_ptr<ILog>>& kept) {
  if (const auto& current = std::get<0>(kept)) current->LogError(kRepeatedInit);
}

bool LogHelper::IsShowLog() {
  return Instance().isShowLog_.load();
}

void LogHelper::SetIsShowLog(bool value) {
  Instance().isShowLog_.store(value);
}

void LogHelper::ShowLog(std::string_view data, LogType logType) {
  if (auto agent = Agent()) agent->ShowLog(data, logType);
}
void LogHelper::Log(std::string_view data) {
  if (auto agent = Agent()) agent->Log(data);
}
void LogHelper::Log(std::string_view data, std::string_view tag) {
  if (auto agent = Agent()) agent->Log(data, tag);
}
void LogHelper::Log(std::string_view data, std::int32_t tag) {
  if (auto agent = Agent()) agent->Log(data, tag);
}
void LogHelper::LogWarning(std::string_view message) {
  if (auto agent = Agent()) agent->LogWarning(message);
}
void LogHelper::LogWarning(std::string_view message, std::string_view tag) {
  if (auto agent = Agent()) agent->LogWarning(message, tag);
}
void LogHelper::LogWarning(std::string_view message, std::int32_t tag) {
  if (auto agent = Agent()) agent->LogWarning(message, tag);
}
void LogHelper::LogError(std::string_view message) {
  if (auto agent = Agent()) agent->LogError(message);
}
void LogHelper::LogError(std::string_view message, std::string_view tag) {
  if (auto agent = Agent()) agent->LogError(message, tag);
}
void LogHelper::LogError(std::string_view message, std::int32_t tag) {
  if (auto agent = Agent()) agent->LogError(message, tag);
}

LogList LogHelper::GetAllLog() {
  if (auto agent = Agent()) return agent->GetAllLog();
  return std::nullopt;
}

void LogHelper::ClearLog() {
  if (auto agent = Agent()) agent->ClearLog();
}

void LogHelper::AddLog(std::string_view data, LogType logType, std::string_view tag1,
                       std::int32_t tag2) {
  if (auto agent = Agent()) agent->AddLog(data, logType, tag1, tag2);
}

void LogHelper::ReadLog(std::string_view data) {
  if (auto agent = Agent()) agent->ReadLog(data);
}

bool LogHelper::FindLog(std::string_view keyword, LogList& result) {
  if (auto agent = Agent()) return agent->FindLog(keyword, result);
  result.emplace();
  return false;
}

bool LogHelper::FindTagLog(std::string_view tag, LogList& result) {
  if (auto agent = Agent()) return agent->FindTagLog(tag, result);
  result.emplace();
  return false;
}

bool LogHelper::FindTagLog(std::int32_t tag, LogList& result) {
  if (auto agent = Agent()) return agent->FindTagLog(tag, result);
  result.emplace();
  return false;
}

}  // namespace Quillmarsh::Services::Core::Libs
