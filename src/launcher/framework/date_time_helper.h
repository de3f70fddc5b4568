#pragma once

// A date helper for the game module. Any thread.

#include <cstdint>

#include "platform/time/date_time.h"

namespace Builtin::Common {

class DateTimeHelper {
 public:
  // Whole seconds since 1970-01-01 00:00 UTC of `value` taken as universal time.
  static std::int32_t UnixStamp(const qm::DateTime& value);
};

}  // namespace Builtin::Common
