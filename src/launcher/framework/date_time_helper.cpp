#include "launcher/framework/date_time_helper.h"

namespace Builtin::Common {

std::int32_t DateTimeHelper::UnixStamp(const qm::DateTime& value) {
  const std::int64_t ticks = value.ToUniversalTime().Ticks();
  return static_cast<std::int32_t>((ticks - qm::DateTime::kUnixEpochTicks) / 10'000'000);
}

}  // namespace Builtin::Common
