#pragma once

// The standard log agent: records kept in memory in the order added, without limit until
// `ClearLog`, each echoed to the console while `LogHelper::IsShowLog()` is on. Any thread; the
// list is locked.

#include <mutex>
#include <vector>

#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Core::Libs {

class ConcreteLog : public ILog {
 public:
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
  LogList GetAllLog() override;
  void ClearLog() override;
  void AddLog(std::string_view data, LogType logType, std::string_view tag1,
              std::int32_t tag2) override;
  // Throws the JSON reader's error for text that is not an array of records.
  void ReadLog(std::string_view data) override;
  // A miss leaves `result` absent.
  bool FindLog(std::string_view keyword, LogList& result) override;
  bool FindTagLog(std::string_view tag, LogList& result) override;
  bool FindTagLog(std::int32_t tag, LogList& result) override;

 private:
  template <class Match>
  bool Find(Match match, LogList& result);

  std::mutex mutex_;
  std::vector<LogData> logDatas_;
};

}  // namespace Quillmarsh::Services::Core::Libs
