/*
 * Collects log records in memory and echoes them to the console. The `Log`, `LogWarning` and
 * `LogError` overloads all end in `AddLog`, with "" or -1 for a tag they lack. `ReadLog` appends
 * records from JSON without echoing them. The searches share `Find`; they and `GetAllLog` hand out
 * copies of the texts, which outlive a `ClearLog`.
 */
#include "service_core/core/concrete_log.h"

#include "platform/base/console.h"
#include "platform/time/date_time.h"
#include "service_core/core/json_helper.h"
#include "service_core/core/time_util.h"

namespace Quillmarsh::Services::Core::Libs {

void ConcreteLog::ShowLog(std::string_view data, LogType logType) {
  switch (logType) {
    case LogType::Error:
      qm::Log::Error(data);
      break;
    case LogType::Warning:
      qm::Log::Warning(data);
      break;
    default:
      qm::Log::Info(data);
      break;
  }
}

void ConcreteLog::Log(std::string_view data) {
  AddLog(data, LogType::Log, "", -1);
}
void ConcreteLog::Log(std::string_view data, std::string_view tag) {
  AddLog(data, LogType::Log, tag, -1);
}
void ConcreteLog::Log(std::string_view data, std::int32_t tag) {
  AddLog(data, LogType::Log, "", tag);
}
void ConcreteLog::LogWarning(std::string_view message) {
  AddLog(message, LogType::Warning, "", -1);
}
void ConcreteLog::LogWarning(std::string_view message, std::string_view tag) {
  AddLog(message, LogType::Warning, tag, -1);
}
void ConcreteLog::LogWarning(std::string_view message, std::int32_t tag) {
  AddLog(message, LogType::Warning, "", tag);
}
void ConcreteLog::LogError(std::string_view message) {
  AddLog(message, LogType::Error, "", -1);
}
void ConcreteLog::LogError(std::string_view message, std::string_view tag) {
  AddLog(message, LogType::Error, tag, -1);
}
void ConcreteLog::LogError(std::string_view message, std::int32_t tag) {
  AddLog(message, LogType::Error, "", tag);
}

LogList ConcreteLog::GetAllLog() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  texts.reserve(logDatas_.size());
  for (const auto& record : logDatas_)
    texts.push_back(record.data);
  // An empty log gives an empty list, whereas a search that misses gives an absent one.
  return texts;
}

void ConcreteLog::ClearLog() {
  std::lock_guard lock(mutex_);
  logDatas_.clear();
}

void ConcreteLog::AddLog(std::string_view data, LogType logType, std::string_view tag1,
                         std::int32_t tag2) {
  LogData record{.logType = logType,
                 .Tag1 = std::string(tag1),
                 .Tag2 = tag2,
                 .data = std::string(data),
                 .UnixTick = TimeUtil::Unix(qm::DateTime::Now())};
  {
    std::lock_guard lock(mutex_);
    // Stores a copy, since `record` is still needed for the echo.
    logDatas_.push_back(record);
  }
  // Runs after the lock is released: the mutex is not recursive, so console code that logs through
  // this agent again would otherwise block itself.
  if (LogHelper::IsShowLog()) ShowLog(record.ToString(), logType);
}

void ConcreteLog::ReadLog(std::string_view data) {
  // Parsed before the lock is taken, so unreadable text throws with the list unchanged and other
  // threads do not wait for the parser.
  auto records = JsonHelper::Instance().ParseJson<std::vector<LogData>>(std::string(data));
  std::lock_guard lock(mutex_);
  for (auto& record : records)
    logDatas_.push_back(std::move(record));
}

template <class Match>
bool ConcreteLog::Find(Match match, LogList& result) {
  std::vector<std::string> found;
  {
    std::lock_guard lock(mutex_);
    for (const auto& record : logDatas_) {
      // `match` runs under the lock and so must not call back into this agent.
      if (match(record)) found.push_back(record.data);
    }
  }
  if (found.empty()) {
    result.reset();
    return false;
  }
  result = std::move(found);
  return true;
}

bool ConcreteLog::FindLog(std::string_view keyword, LogList& result) {
  // An empty keyword matches every record, because `find` then returns 0.
  return Find([&](const LogData& r) { return r.data.find(keyword) != std::string::npos; }, result);
}

bool ConcreteLog::FindTagLog(std::string_view tag, LogList& result) {
  return Find([&](const LogData& r) { return r.Tag1 == tag; }, result);
}

bool ConcreteLog::FindTagLog(std::int32_t tag, LogList& result) {
  // Searching for -1 finds the records added without a number, including those with a text tag.
  return Find([&](const LogData& r) { return r.Tag2 == tag; }, result);
}

}  // namespace Quillmarsh::Services::Core::Libs
