#pragma once

// One record of the SDK's in-memory log: level, a text tag, a number tag, the text and the time
// it was made (Unix seconds). A plain value; any thread.

#include <cstdint>
#include <string>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Core::Libs {

enum class LogType : std::int32_t { Log = 0, Warning = 1, Error = 2 };
QM_ENUM_NAMES(LogType, Log, Warning, Error)

struct LogData {
  LogType logType = LogType::Log;
  std::string Tag1{};      // "" when none
  std::int32_t Tag2 = -1;  // -1 when none
  std::string data{};
  std::int64_t UnixTick = 0;

  const std::string& ToString() const { return data; }

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("logType", &LogData::logType).ByNumber(),
                       qm::json::Optional("Tag1", &LogData::Tag1),
                       qm::json::Optional("Tag2", &LogData::Tag2),
                       qm::json::Optional("data", &LogData::data),
                       qm::json::Optional("UnixTick", &LogData::UnixTick))
          .Named("Quillmarsh.Services.Core.Libs.LogData");
};

}  // namespace Quillmarsh::Services::Core::Libs
