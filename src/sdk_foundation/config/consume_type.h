#pragma once

// How a store product is used up. The pay agents' base class takes it over; its number is what
// the Java side receives. Any thread.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace ZaraDuz::Agent {

enum class ConsumeType : std::int32_t { Consumable = 0, UnConsumable = 1, Subscription = 2 };
QM_ENUM_NAMES(ConsumeType, Consumable, UnConsumable, Subscription)

}  // namespace ZaraDuz::Agent
