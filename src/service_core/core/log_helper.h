#pragma once

// The SDK's tagged log: `LogHelper` is the process-wide facade over a replaceable `ILog` agent,
// which the service core sets once to a `ConcreteLog` (records kept in memory and, while
// `IsShowLog` is on, echoed to the console). Without an agent, logging does nothing and the
// searches find nothing.
//
// Any thread may log and search; the agent is swapped under a lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service_core/core/capabilities.h"
#include "service_core/core/log_data.h"
#include "service_core/core/singleton.h"

namespace Quillmarsh::Services::Core::Libs {

using LogList = std::optional<std::vector<std::string>>;

class ILog {
 public:
  virtual ~ILog() = default;

  virtual void ShowLog(std::string_view data, LogType logType) = 0;
  virtual void Log(std::string_view data) = 0;
  virtual void Log(std::string_view data, std::string_view tag) = 0;
  virtual void Log(std::string_view data, std::int32_t tag) = 0;
  virtual void LogWarning(std::string_view message) = 0;
  virtual void LogWarning(std::string_view message, std::string_view tag) = 0;
  virtual void LogWarning(std::string_view message, std::int32_t tag) = 0;
  virtual void LogError(std::string_view message) = 0;
  virtual void LogError(std::string_view message, std::string_view tag) = 0;
  virtual void LogError(std::string_view message, std::int32_t tag) = 0;
  virtual LogList GetAllLog() = 0;
  virtual void ClearLog() = 0;
  virtual void AddLog(std::string_view data, LogType logType, std::string_view tag1,
                      std::int32_t tag2) = 0;
  // Appends the records of a JSON array as they are, without echo.
  virtual void ReadLog(std::string_view data) = 0;
  // True with the texts of the matching records, oldest first.
  virtual bool FindLog(std::string_view keyword, LogList& result) = 0;
  virtual bool FindTagLog(std::string_view tag, LogList& result) = 0;
  virtual bool FindTagLog(std::int32_t tag, LogList& result) = 0;
};

// `Init` is refused, with an error through the current agent, when an agent is set and `force` is
// false.
class LogHelper : public Singleton<LogHelper>, public ILog, public InitOnce<std::shared_ptr<ILog>> {
 public:
  // The console echo of `ConcreteLog`; off until the service core turns it on.
  static bool IsShowLog();
  static void SetIsShowLog(bool value);

  void ShowLog(std::string_view data, LogType logType) override;
  void Log(std::string_view data) override;
  void Log(std::string_view data, std::string_view tag) override;
  void Log(std::string_view data, std::int32_t tag) override;
  void LogWarning(std::string_view message) override;
  void LogWarning(std::string_view message, std::string_view tag) override;
  void LogWarning(std::string_view message, std::int32_t tag) override;
  void LogError(std::string_view message) override;
  void LogError(std::string_view message, std::string_view tag) override;
  void LogError(std::string_view message, std::int32_t tag) override;
  // Absent without an agent.
  LogList GetAllLog() override;
  void ClearLog() override;
  void AddLog(std::string_view data, LogType logType, std::string_view tag1,
              std::int32_t tag2) override;
  void ReadLog(std::string_view data) override;
  // Without an agent: false, with an empty list.
  bool FindLog(std::string_view keyword, LogList& result) override;
  bool FindTagLog(std::string_view tag, LogList& result) override;
  bool FindTagLog(std::int32_t tag, LogList& result) override;

 private:
  friend class Singleton<LogHelper>;
  LogHelper() = default;

  void OnRepeatedInit(const std::tuple<std::shared_ptr<ILog>>& kept) override;
  std::shared_ptr<ILog> Agent() const { return AgentAt<0>(); }

  std::atomic<bool> isShowLog_{false};
};

}  // namespace Quillmarsh::Services::Core::Libs
