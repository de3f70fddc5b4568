#pragma once

// What MQTT 5 allows in the PUBLISH and SUBSCRIBE packets that this client sends, checked before
// anything is sent, so that a request the broker or the library would refuse fails alone and at
// once. Any thread. A bad topic or filter throws `ProtocolError` (topic_checks.h); the rest
// throws `ArgumentError` naming the field.
//
// PUBLISH: QoS 0, 1 or 2; a content type of at most 65535 bytes; the whole packet within MQTT's
// largest remaining length, 268435455 bytes. SUBSCRIBE: QoS and retain handling 0, 1 or 2; a
// subscription identifier, when there is one, from 1 to 268435455.

#include <cstddef>
#include <cstdint>

#include "platform/mqtt/mqtt_types.h"

namespace qm::mqtt {

inline constexpr std::uint32_t kMaxSubscriptionIdentifier = 268435455;
inline constexpr std::size_t kMaxRemainingLength = 268435455;

void CheckPublishMessage(const ApplicationMessage& message);
void CheckSubscribeRequest(const SubscribeRequest& request);

}  // namespace qm::mqtt
