#pragma once

// The official vacation and working-day calendar, as downloaded and as kept on the device:
// rest periods as (first day, number of days) and single working days, each a midnight in UTC+8
// in Unix seconds. Compact JSON: {"VacationDays":[{"Item1":..,"Item2":..}],"WorkingDays":[..]}.

#include <cstdint>
#include <vector>

#include "platform/json/fields.h"

namespace Quillmarsh::RealName::Wrapper {

namespace json = qm::json;

struct VacationDay {
  std::int64_t Item1 = 0;   // Unix seconds of the first rest day
  std::uint16_t Item2 = 0;  // consecutive rest days

  static constexpr auto kFields = json::Fields(json::Optional("Item1", &VacationDay::Item1),
                                               json::Optional("Item2", &VacationDay::Item2))
                                      .Named("Quillmarsh.RealName.Wrapper.VacationDay");
};

struct VacationAndWorkdayConfig {
  std::vector<VacationDay> VacationDays;
  std::vector<std::int64_t> WorkingDays;

  static constexpr auto kFields =
      json::Fields(json::Optional("VacationDays", &VacationAndWorkdayConfig::VacationDays),
                   json::Optional("WorkingDays", &VacationAndWorkdayConfig::WorkingDays))
          .Named("Quillmarsh.RealName.Wrapper.VacationAndWorkdayConfig");
};

}  // namespace Quillmarsh::RealName::Wrapper
